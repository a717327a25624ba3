#pragma once

#include "platform/Calendars.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Clock;

// One occurrence of a calendar event, read-only.
struct CalEvent {
    // The event's identifier (a new upper-case UUID when it has none), "-",
    // and the start as seconds since 1970 in the shortest text that reads
    // back as the same number, always with a fraction ("1781683200.0").
    QString id;
    QString title; // "Untitled" when the event has none; an empty title stays empty
    QDateTime start;
    QDateTime end;
    bool allDay = false;
    QColor color; // the calendar's, else the system blue

    bool operator==(const CalEvent&) const = default;

    static QString occurrenceId(const QString& eventId, const QDateTime& start);
};

// "JorvCalendarAccessChanged": calendar access may have changed. Program-wide.
class CalendarAccessNotice : public QObject {
    Q_OBJECT
public:
    static constexpr char name[] = "JorvCalendarAccessChanged";
    static CalendarAccessNotice& shared();
    void post() { Q_EMIT posted(); }

Q_SIGNALS:
    void posted();
};

// The program's read-only view of the user's calendars: whether they can be
// read, and the events of today or of the coming seven days, by start. Loads
// run off the main thread in the platform layer; only the newest load's
// answer is taken. Main thread only.
class CalendarModel : public QObject {
    Q_OBJECT
public:
    enum class Access { unknown, granted, denied };

    CalendarModel(Calendars& calendars, const Clock& clock, QObject* parent = nullptr);

    // The store's last answer: granted when it answered, denied when it did
    // not, unknown before its first answer.
    static Access currentAccess(const Calendars& calendars);
    // Asks the store again; `done` gets whether it answered. Then posts
    // "JorvCalendarAccessChanged", whatever the answer.
    static void requestFullAccess(Calendars& calendars, std::function<void(bool)> done = {});
    // Where the user sets up calendars.
    static void openPrivacySettings(Calendars& calendars);
    // The colour of events whose calendar has none.
    static QColor systemBlue();

    Access access() const { return access_; }
    // Sorted by start; equal starts keep the store's order.
    QList<CalEvent> events() const { return events_; }
    bool weekly() const { return weekly_; }

    // Opens where the user sets up this model's calendars.
    void openPrivacySettings() { openPrivacySettings(calendars_); }
    // Starts an access request and returns at once.
    void requestAccess();
    // Takes the flag when given; loads today's events (the next 7 days' when
    // weekly) while access is granted. Otherwise the events stay as they are.
    void refresh(std::optional<bool> weekly = std::nullopt);
    // The program became active: the user may have changed calendars or
    // their access meanwhile. Called on the application's activation.
    void applicationDidBecomeActive();

Q_SIGNALS:
    void accessChanged();
    void eventsChanged();

private:
    void rederiveAccess();
    void loaded(quint64 request, const CalendarSnapshot& snapshot);

    Calendars& calendars_;
    const Clock& clock_;
    Access access_;
    QList<CalEvent> events_;
    bool weekly_ = false;
    quint64 latest_ = 0; // the load whose answer counts; 0 when none runs
};
