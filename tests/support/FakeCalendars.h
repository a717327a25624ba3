#pragma once

#include "platform/Calendars.h"

#include <QList>

// A calendar store whose calendars and events the test sets. Requests wait
// until the test answers them, so it decides their order; a fetch answers
// with the occurrences overlapping its window, in the order given.
class FakeCalendars final : public Calendars {
public:
    struct Request {
        quint64 id;
        QDateTime start;
        QDateTime end;
    };

    Access access() const override { return current; }
    void probe() override { ++probes; }
    quint64 fetch(const QDateTime& start, const QDateTime& end) override {
        requests.append({next, start.toUTC(), end.toUTC()});
        return next++;
    }
    void openSettings() override { ++settingsOpened; }

    // Answers every waiting probe with `answer`.
    void answerProbes(Access answer) {
        current = answer;
        for (; probes > 0; --probes)
            Q_EMIT probed();
    }
    // Answers the request with the store's contents, or fails it.
    void answer(const Request& request, bool fail = false) {
        if (fail) {
            Q_EMIT fetchFailed(request.id);
            return;
        }
        CalendarSnapshot snapshot{calendars, {}};
        for (const CalendarOccurrence& o : occurrences) {
            if (o.overlaps(request.start, request.end))
                snapshot.occurrences.append(o);
        }
        Q_EMIT fetched(request.id, snapshot);
    }
    // Answers every waiting request, oldest first.
    void answerAll() {
        const QList<Request> waiting = std::exchange(requests, {});
        for (const Request& r : waiting)
            answer(r);
    }
    void announceChange() { Q_EMIT changed(); }

    Access current = Access::unknown;
    QList<CalendarInfo> calendars;
    QList<CalendarOccurrence> occurrences;
    QList<Request> requests;
    int probes = 0;
    int settingsOpened = 0;

private:
    quint64 next = 1;
};
