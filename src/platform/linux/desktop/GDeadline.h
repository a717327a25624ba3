#pragma once

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace desktop_glib {

// A cancellable that a watchdog thread cancels when the deadline passes, so a
// synchronous libsecret call on the caller's thread cannot hang it.
//
// The deadline stands for a service that does not answer. While the service
// has answered with a prompt the user is working through, it is held: the
// wait is the user's, and the deadline runs whole again once they answer.
class Deadline {
public:
    explicit Deadline(std::chrono::milliseconds limit)
        : limit_(limit), due_(std::chrono::steady_clock::now() + limit), cancellable_(g_cancellable_new()) {
        g_object_set_qdata(G_OBJECT(cancellable_), quark(), this);
        watchdog_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            while (!finished_) {
                if (held_ > 0) {
                    changed_.wait(lock);
                } else if (changed_.wait_until(lock, due_) == std::cv_status::timeout && !finished_ &&
                           held_ == 0 && std::chrono::steady_clock::now() >= due_) {
                    g_cancellable_cancel(cancellable_);
                    return;
                }
            }
        });
    }
    ~Deadline() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        changed_.notify_one();
        watchdog_.join();
        // libsecret may keep the cancellable a while; it no longer names us.
        g_object_set_qdata(G_OBJECT(cancellable_), quark(), nullptr);
        g_object_unref(cancellable_);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    GCancellable* cancellable() const { return cancellable_; }

    // Holds the deadline of the call that owns `cancellable` (none when it
    // has no deadline) for this object's life.
    class Hold {
    public:
        explicit Hold(GCancellable* cancellable)
            : deadline_(cancellable
                            ? static_cast<Deadline*>(g_object_get_qdata(G_OBJECT(cancellable), quark()))
                            : nullptr) {
            if (deadline_)
                deadline_->hold(true);
        }
        ~Hold() {
            if (deadline_)
                deadline_->hold(false);
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        Deadline* deadline_;
    };

private:
    static GQuark quark() { return g_quark_from_static_string("tallyo-deadline"); }

    void hold(bool on) {
        {
            std::lock_guard lock(mutex_);
            if (on) {
                ++held_;
            } else if (--held_ == 0) {
                due_ = std::chrono::steady_clock::now() + limit_;
            }
        }
        changed_.notify_one();
    }

    const std::chrono::milliseconds limit_;
    std::chrono::steady_clock::time_point due_;
    GCancellable* cancellable_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool finished_ = false;
    int held_ = 0;
    std::thread watchdog_;
};

} // namespace desktop_glib
