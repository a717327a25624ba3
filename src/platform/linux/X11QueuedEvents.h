#pragma once

#include <functional>

class QObject;
typedef struct _XDisplay Display;

// Waiting for a reply reads whatever the server sent before it, which the
// socket then no longer announces. Each call that talks to the server looks
// at what it left queued once it is done (an `After` in its scope), rather
// than a look at every pass of the event loop, which would cost the resting
// program each wake-up.
class X11QueuedEvents {
public:
    // `display` is the owner's connection as it stands when a call ends.
    X11QueuedEvents(QObject* owner, Display* const& display, std::function<void()> read)
        : owner_(owner), display_(display), read_(std::move(read)) {}

    // Reads them, once, at the event loop's next turn, if Xlib holds any.
    void readSoon() const;

    class After {
    public:
        explicit After(const X11QueuedEvents& events) : events_(events) {}
        ~After() { events_.readSoon(); }
        After(const After&) = delete;
        After& operator=(const After&) = delete;

    private:
        const X11QueuedEvents& events_;
    };

private:
    QObject* owner_;
    Display* const& display_;
    std::function<void()> read_;
    mutable bool queued_ = false;
};
