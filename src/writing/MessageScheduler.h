#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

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
    // The events starting in [from, to] of every calendar; none while the
    // calendars may not be read.
    using Events = std::function<std::optional<QList<SignEvent>>(const QDateTime& from, const QDateTime& to)>;

    MessageScheduler(Store& store, const Clock& clock, Events events, QObject* parent = nullptr);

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
    void startCountdown(double seconds);
    void cancelCountdown();

    Store& store_;
    const Clock& clock_;
    Events events_;
    Shown last_;
    QTimer poll_;
    QTimer hide_;
    std::optional<double> countdown_;
    QSet<QString> announced_;
    std::optional<Alert> alert_;
    std::optional<Before> before_;
};
