/*
 * Runs ClipboardMonitor over the real clipboard of an X server, with xclip or a SelectionOwner
 * playing the other application. A test notes the pasteboard's change count, lets the other side
 * take the selection, waits until the monitor has caught up, and then looks at items(). The text
 * travels between X clients on request, so its owner must stay alive and able to answer while
 * someone reads it. Without a test display the tests are skipped.
 */
#include "platform/linux/QtPasteboard.h"
#include "services/ClipboardMonitor.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>

#include <atomic>
#include <map>
#include <string>
#include <thread>

#include <poll.h>

#include "support/X11Client.h"

namespace {

// Another application holding the CLIPBOARD selection with the targets it
// offers, served from a thread and a connection of its own (the monitor's
// reads block the test's thread until they are answered).
class SelectionOwner {
public:
    // Returns only once the selection is held, so a test can wait for the change straight away.
    explicit SelectionOwner(std::map<std::string, QByteArray> targets) : targets_(std::move(targets)) {
        thread_ = std::thread([this] { run(); });
        while (!owning_)
            std::this_thread::yield();
    }
    // The thread notices the flag after its current poll, within about 20 ms, and gives the
    // selection up as it closes its connection.
    ~SelectionOwner() {
        stop_ = true;
        thread_.join();
    }
    // The running thread holds a pointer to this object, so it cannot be copied.
    SelectionOwner(const SelectionOwner&) = delete;
    SelectionOwner& operator=(const SelectionOwner&) = delete;

private:
    void run() {
        Display* d = XOpenDisplay(nullptr);
        // The window is never mapped; it exists to own the selection and to receive the requests
        // for it.
        const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
        XSetSelectionOwner(d, clipboard, w, CurrentTime);
        // Waits until the server has processed the change of owner; without it the flag could be
        // set while the request was still in Xlib's buffer.
        XSync(d, False);
        owning_ = true;
        while (!stop_) {
            // Empties Xlib's own queue before sleeping, since events already read from the socket
            // would not wake poll.
            while (XPending(d)) {
                XEvent event;
                XNextEvent(d, &event);
                if (event.type == SelectionRequest)
                    serve(d, event.xselectionrequest);
            }
            pollfd fd{ConnectionNumber(d), POLLIN, 0};
            ::poll(&fd, 1, 20);
        }
        XDestroyWindow(d, w);
        XCloseDisplay(d);
    }
    // Answers one request: the data goes into a property on the requestor's window, and a
    // SelectionNotify then tells it where to look.
    void serve(Display* d, const XSelectionRequestEvent& request) {
        // Zeroed, so the property starts as None, which tells the requestor that the target is
        // refused. It is filled in only after data has been written.
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = d;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        // Old clients may send no property; by convention the target's atom then serves as its
        // name.
        const Atom property = request.property != None ? request.property : request.target;
        char* name = XGetAtomName(d, request.target);
        const std::string target = name ? name : "";
        if (name)
            XFree(name);
        if (target == "TARGETS") {
            // Format 32 data is passed to Xlib as an array of longs, which is what Atom is, so the
            // vector can be handed over as it stands on 64-bit systems too.
            std::vector<Atom> atoms{XInternAtom(d, "TARGETS", False)};
            for (const auto& [type, data] : targets_)
                atoms.push_back(XInternAtom(d, type.c_str(), False));
            XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
            reply.property = property;
        } else if (const auto it = targets_.find(target); it != targets_.end()) {
            XChangeProperty(d, request.requestor, property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(it->second.constData()),
                            int(it->second.size()));
            reply.property = property;
        }
        // Sent for unknown targets as well, because a requestor without any reply would wait until
        // it gave up.
        XSendEvent(d, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
        XFlush(d);
    }

    std::map<std::string, QByteArray> targets_;
    // Both flags cross threads: the worker sets owning_ for the constructor, and the destructor
    // sets stop_ for the worker.
    std::atomic<bool> owning_ = false;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

// Offers the same text under several usual target names, so a reader finds it whichever of them it
// asks for.
std::map<std::string, QByteArray> textTargets(const QByteArray& text) {
    return {{"UTF8_STRING", text}, {"text/plain;charset=utf-8", text}, {"text/plain", text}};
}

struct X11ClipboardFixture : ::testing::Test {
    TempDir dir;
    ManualClock clock;
    std::unique_ptr<QtPasteboard> pasteboard;
    std::unique_ptr<ClipboardMonitor> monitor;

    void SetUp() override {
        // The skip leaves SetUp early with both pointers null, and the body of the test does not
        // run.
        if (!hasTestDisplay() || QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs the Xvfb of tests/support/xvfb.sh";
        pasteboard = std::make_unique<QtPasteboard>(QGuiApplication::clipboard());
        monitor = std::make_unique<ClipboardMonitor>(*pasteboard, clock);
        monitor->configure(dir.file("pinned-clips.json"));
        monitor->start();
    }
    // The next change of the clipboard, and the poll after it.
    bool changeHandled(qint64 before) {
        // `before` must be read before the other side takes the selection. Waiting for lastChange
        // as well means that an item missing afterwards was turned down, not simply still unread.
        return waitUntil([&] { return pasteboard->changeCount() > before; }) &&
               waitUntil([&] { return monitor->lastChange() == pasteboard->changeCount(); });
    }
};

TEST_F(X11ClipboardFixture, TextCopiedByXclipIsRecordedWithinThePollIntervalAndItsPinOutlivesTheMonitor) {
    const qint64 before = pasteboard->changeCount();
    QProcess xclip;
    // With -quiet xclip stays in the foreground, so killing this process really ends the owner of
    // the selection.
    xclip.start(QStringLiteral("xclip"), {"-quiet", "-selection", "clipboard", "-i"});
    ASSERT_TRUE(xclip.waitForStarted());
    xclip.write("copied in a terminal");
    // xclip reads to the end of its input before it takes the selection.
    xclip.closeWriteChannel();

    ASSERT_TRUE(waitUntil([&] { return pasteboard->changeCount() > before; }));
    QElapsedTimer sinceCopy;
    sinceCopy.start();
    ASSERT_TRUE(
        waitUntil([&] { return !monitor->items().isEmpty(); }, ClipboardMonitor::pollIntervalMs + 500));
    EXPECT_LE(sinceCopy.elapsed(), ClipboardMonitor::pollIntervalMs + 500);
    EXPECT_EQ(monitor->items().at(0).text, QStringLiteral("copied in a terminal"));
    EXPECT_FALSE(monitor->timer().isActive()); // nothing runs at rest

    monitor->togglePin(monitor->items().at(0).id);
    xclip.kill();
    xclip.waitForFinished();

    // This monitor is never started, so its one item can come only from the file of pins.
    ClipboardMonitor restarted(*pasteboard, clock);
    restarted.configure(dir.file("pinned-clips.json"));
    ASSERT_EQ(restarted.items().size(), 1);
    EXPECT_EQ(restarted.items().at(0).text, QStringLiteral("copied in a terminal"));
    EXPECT_TRUE(restarted.items().at(0).pinned);
}

TEST_F(X11ClipboardFixture, APasswordManagersSecretIsNotRecorded) {
    qint64 before = pasteboard->changeCount();
    {
        SelectionOwner manager(textTargets("not a secret"));
        ASSERT_TRUE(changeHandled(before));
        ASSERT_EQ(monitor->items().size(), 1); // the same client without the hint is recorded
    }
    // Read again, since the first owner's change already exceeds the old value and would end the
    // wait at once.
    before = pasteboard->changeCount();
    auto secret = textTargets("hunter2");
    // The hint is one more target beside the text, which is still offered and readable, so the
    // hint alone makes the difference.
    secret.emplace("x-kde-passwordManagerHint", "secret");
    SelectionOwner manager(secret);
    ASSERT_TRUE(changeHandled(before));
    ASSERT_EQ(monitor->items().size(), 1);
    EXPECT_EQ(monitor->items().at(0).text, QStringLiteral("not a secret"));
}

TEST_F(X11ClipboardFixture, ACopiedClippingIsWhatOtherApplicationsPaste) {
    const qint64 before = pasteboard->changeCount();
    SelectionOwner other(textTargets("from another application"));
    ASSERT_TRUE(changeHandled(before));
    ASSERT_EQ(monitor->items().size(), 1);

    ASSERT_TRUE(monitor->copy(monitor->items().at(0)));
    QProcess paste;
    paste.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-o"});
    // xclip now asks this very process for the text, so a wait that blocked the thread, such as
    // waitForFinished, would keep it from being answered.
    ASSERT_TRUE(waitUntil([&] { return paste.state() == QProcess::NotRunning; }));
    EXPECT_EQ(paste.readAllStandardOutput(), "from another application");
    monitor->poll();
    EXPECT_EQ(monitor->items().size(), 1); // our own write is not a new clipping
}

} // namespace
