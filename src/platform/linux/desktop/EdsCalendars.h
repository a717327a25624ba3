#pragma once

#include "platform/Calendars.h"

#include <QHash>

#include <chrono>
#include <functional>
#include <memory>

class QTimer;

// The calendars of Evolution Data Server, the desktop's calendar store (GNOME
// Calendar, Evolution and Online Accounts fill it): its source registry and
// calendar factory on the session bus.
//
// The library's calls block, so they run on one worker thread with its own
// GLib main context; answers come back to this object's thread by queued
// calls. Each request has a deadline kept on this object's thread: when it
// passes, the request is cancelled and answered as failed, whatever the
// worker is doing, so a hung service never holds up the caller.
class EdsCalendars final : public Calendars {
    Q_OBJECT
public:
    explicit EdsCalendars(std::chrono::milliseconds deadline = std::chrono::seconds(5),
                          QObject* parent = nullptr);
    ~EdsCalendars() override;

    Access access() const override { return access_; }
    void probe() override;
    quint64 fetch(const QDateTime& start, const QDateTime& end) override;
    void openSettings() override;

private:
    struct Worker;
    struct Pending;
    // Runs on the worker thread, with the request's GCancellable.
    using Job = std::function<void(Worker&, quint64 request, void* cancellable)>;
    // Runs `job` on the worker with a cancellable that the deadline cancels;
    // `failed` answers the request when the deadline passes first.
    quint64 submit(Job job, std::function<void(quint64)> failed);
    void finish(quint64 request);

    void answerProbe(quint64 request, bool answered);
    void answerFetch(quint64 request, std::optional<CalendarSnapshot> snapshot);

    std::chrono::milliseconds deadline_;
    std::shared_ptr<Worker> worker_;
    QHash<quint64, std::shared_ptr<Pending>> pending_;
    quint64 nextRequest_ = 1;
    Access access_ = Access::unknown;
};
