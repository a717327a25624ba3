#pragma once

#include "platform/FrameClock.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class Calendars;
class Clock;
class Store;

// One calendar event as the sign's alerts need it.
struct SignEvent {
    // Equal for the same event at the same start, different otherwise.
    QString key;
    QString title;
    QDateTime start;
    bool allDay = false;
    bool cancelled = false;
    bool operator==(const SignEvent&) const = default;
};

// Decides over time what the notch sign shows: it ends a message after its
// seconds, announces the next calendar event inside the lead time as a
// temporary alert, and puts the user's own message back when an alert ends.
// It only reads and writes the sign's settings through the store. Main
// thread only.
class MessageScheduler : public QObject {
    Q_OBJECT
public:
    // The events starting in [from, to] of every calendar, given to `answer`
    // at once or later; none while the calendars may not be read.
    using Answer = std::function<void(const std::optional<QList<SignEvent>>& events)>;
    using Events = std::function<void(const QDateTime& from, const QDateTime& to, Answer answer)>;
    // The longest lead looked ahead, in minutes (a week): a larger stored
    // number would overflow the window's seconds.
    static constexpr qint64 longestEventLead = 7 * 24 * 60;
    // How far past the window a read of the calendars reaches, so that the
    // polls after it are answered from it.
    static constexpr qint64 keptBeyondSeconds = 3600;

    MessageScheduler(Store& store, const Clock& clock, Events events, QObject* parent = nullptr);
    // Over the desktop's calendars (calendarEvents), answering while the
    // scheduler lives.
    MessageScheduler(Store& store, const Clock& clock, Calendars& calendars, QObject* parent = nullptr);

    // The events of the desktop's calendars in each window, read from the
    // window's start (not the day or week a page has loaded, so an event past
    // midnight is seen) to an hour past its end; that read answers the later
    // windows within it until the calendars change. The events called off are
    // marked. Answers stop once `context` is gone.
    static Events calendarEvents(Calendars& calendars, QObject* context);

    // Shows `text` at once as an alert about something due at `end`, keeping
    // the user's message aside until the alert ends.
    void announce(const QString& text, const QDateTime& end);

    // The calendar poll: announces at most one event not announced yet.
    void tick();
    static constexpr int pollIntervalMs = 15'000;

    // The pending hide's delay in seconds, from when it was set; none when
    // the sign stays up.
    std::optional<double> countdown() const { return countdown_; }
    // The hide's end: switches the sign off. The countdown's timer calls it.
    void endCountdown();

    bool showingAlert() const { return alert_.has_value(); }
    // The calendar poll runs only while event alerts are on.
    bool polling() const { return poll_.isActive(); }

    // Quitting: an alert on the sign gives way to the user's own message, so
    // the data file keeps that rather than the alert.
    void prepareForQuit();

private:
    struct Shown {
        bool on = false;
        QString text;
        qint64 seconds = 0;
        bool operator==(const Shown&) const = default;
    };
    struct Alert {
        QString text;
        QDateTime end;
    };
    struct Before {
        QString text;
        bool on = false;
    };

    static Shown shownOf(const Store& store);
    void published();
    void apply(const Shown& shown);
    void restore();
    void announceNext(const std::optional<QList<SignEvent>>& found);
    void startCountdown(double seconds);
    void cancelCountdown();

    Store& store_;
    const Clock& clock_;
    Events events_;
    Shown last_;
    // On the frame clock, so that its looks share the store's wake-ups.
    FrameClock::Timer poll_{pollIntervalMs, pollIntervalMs / 5, [this] { tick(); }};
    QTimer hide_;
    std::optional<double> countdown_;
    QSet<QString> announced_;
    quint64 request_ = 0;
    std::optional<Alert> alert_;
    std::optional<Before> before_;
};
