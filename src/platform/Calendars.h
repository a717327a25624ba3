#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// One calendar of the desktop's calendar store (a personal calendar, an
// online account's calendar, a subscribed feed).
struct CalendarInfo {
    QString id;
    QString name;
    QString colorHex; // "#RRGGBB"; empty when the calendar has no colour
    bool operator==(const CalendarInfo&) const = default;
};

// One occurrence of an event: a repeating event gives one per repetition.
struct CalendarOccurrence {
    // The event's identifier, unique across calendars (the calendar's id and
    // the event's own, joined); shared by the occurrences of one event. Empty
    // when the event has none.
    QString eventId;
    // Absent when the event has no title at all; an empty title stays empty.
    std::optional<QString> title;
    QDateTime start; // UTC
    QDateTime end;   // UTC
    bool allDay = false;
    QString calendarId; // empty when the event belongs to no calendar
    bool cancelled = false; // the organiser called it off (STATUS:CANCELLED)
    bool operator==(const CalendarOccurrence&) const = default;

    // Whether it lies in the window [start, end): it begins before the end
    // and ends after the start; an event without length counts at its start.
    bool overlaps(const QDateTime& windowStart, const QDateTime& windowEnd) const;
};

// What one read of a window gave: the calendars as they were then and the
// occurrences in the window, in the store's order.
struct CalendarSnapshot {
    QList<CalendarInfo> calendars;
    QList<CalendarOccurrence> occurrences;
    bool operator==(const CalendarSnapshot&) const = default;
};

// The desktop's calendar store, read-only. Every call returns at once; the
// answers arrive later as signals on the thread that owns the object, and
// each request gets exactly one answer (an unresponsive store fails at a
// deadline rather than never).
class Calendars : public QObject {
    Q_OBJECT
public:
    enum class Access {
        unknown, // not asked yet, or the first answer has not come
        granted, // the store answered
        denied,  // the store did not answer
    };

    using QObject::QObject;
    ~Calendars() override = default;

    // The last answer of the store.
    virtual Access access() const = 0;
    // Asks the store again; probed() follows with the answer.
    virtual void probe() = 0;
    // Reads the occurrences overlapping [start, end) of every calendar, with
    // repetitions expanded; returns the request's number, which fetched() or
    // fetchFailed() will carry.
    virtual quint64 fetch(const QDateTime& start, const QDateTime& end) = 0;
    // Opens the place where the user sets up calendars; does nothing when
    // there is none.
    virtual void openSettings() = 0;

    // Evolution Data Server on the session bus.
    static Calendars& system();

Q_SIGNALS:
    // An answer to probe(); access() holds it. Sent even when it did not change.
    void probed();
    void fetched(quint64 request, const CalendarSnapshot& snapshot);
    void fetchFailed(quint64 request);
    // Something in the store changed: an event, a calendar, its colour.
    void changed();
};

Q_DECLARE_METATYPE(CalendarSnapshot)

// Reads [start, end) of `calendars` once: `done` gets the snapshot, or none
// when the read failed. Nothing is called once `context` is gone.
void fetchOnce(Calendars& calendars, const QDateTime& start, const QDateTime& end, QObject* context,
               std::function<void(const std::optional<CalendarSnapshot>&)> done);
