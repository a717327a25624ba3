/*
 * Decides whether an occurrence falls in a time window, and turns the signal-based reads of
 * Calendars into a single callback. fetchOnce starts a read, then filters the shared fetched and
 * fetchFailed signals by request number until its own answer comes.
 */
#include "platform/Calendars.h"

bool CalendarOccurrence::overlaps(const QDateTime& windowStart, const QDateTime& windowEnd) const {
    if (start >= windowEnd)
        return false;
    // For a window of 10:00 to 11:00, an event from 9:00 to 10:00 is out, yet one that starts and
    // ends at 10:00 is in.
    return end > windowStart || (end == start && start >= windowStart);
}

void fetchOnce(Calendars& calendars, const QDateTime& start, const QDateTime& end, QObject* context,
               std::function<void(const std::optional<CalendarSnapshot>&)> done) {
    // A listener of its own per read, gone with its answer or with `context`.
    auto* listener = new QObject(context);
    // Connecting after the call loses nothing, because answers arrive later as signals.
    const quint64 id = calendars.fetch(start, end);
    auto finish = [&calendars, listener, done = std::move(done)](const std::optional<CalendarSnapshot>& answer) {
        // Both connections go before `done` runs, so it cannot be called twice.
        QObject::disconnect(&calendars, nullptr, listener, nullptr);
        listener->deleteLater();
        done(answer);
    };
    QObject::connect(&calendars, &Calendars::fetched, listener,
                     [id, finish](quint64 request, const CalendarSnapshot& snapshot) {
                         if (request == id)
                             finish(snapshot);
                     });
    QObject::connect(&calendars, &Calendars::fetchFailed, listener, [id, finish](quint64 request) {
        if (request == id)
            finish(std::nullopt);
    });
}
