/*
 * Plays the part of another application that drags a file onto the notch, then checks that the
 * shelf lists the file, writes it to its index and finds it again after a restart. The program
 * runs inside the test process, so the drag source speaks XDND from a second thread over its own X
 * connection while the test thread waits. On that thread the steps are strictly ordered: own the
 * selection, find the window, announce the drag, wait for the status, drop, wait for the finish.
 * The outcome crosses back through members that the test reads once finished() is true.
 */
#include "support/TestModels.h"
#include "tool/NotchModel.h"
#include "model/Store.h"
#include "shelf/ShelfStore.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScreen>
#include <QUrl>

#include <atomic>
#include <thread>

#include "DesktopRun.h"

namespace {

// Another application dragging one file onto a window over XDND (version 5),
// from its own connection and thread: the program reads the drop's data
// while the test waits, so someone must be there to answer.
class XdndSource {
public:
    // A text/uri-list ends each URI with CRLF, so even this single entry carries one.
    XdndSource(const QString& path, QPoint at)
        : uris_((QUrl::fromLocalFile(path).toString() + "\r\n").toUtf8()), at_(at) {}
    // Destroying a joinable std::thread ends the process, and run() uses the members to its last
    // line, so the destructor waits for it. This also covers a test that leaves early on a failed
    // assertion.
    ~XdndSource() {
        if (thread_.joinable())
            thread_.join();
    }
    void start() {
        thread_ = std::thread([this] { run(); });
    }
    // Ask this before problem(): the string is not atomic, and it is settled only once this flag
    // reads true.
    bool finished() const { return finished_; }
    bool accepted() const { return accepted_; }
    std::string problem() const { return problem_; }

private:
    Atom atom(const char* name) { return XInternAtom(display_, name, False); }

    // The topmost mapped window at the point that takes drops.
    Window target() {
        Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (!XQueryTree(display_, root, &root, &parent, &children, &count))
            return 0;
        // XQueryTree lists children from bottom to top, so counting down meets the topmost first.
        // With three children it looks at 2, 1 and 0, and an empty list ends at once.
        for (unsigned int i = count; i-- > 0 && !found;) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable)
                continue;
            // These are children of the root, so their positions are already screen coordinates
            // and compare directly with at_.
            if (!QRect(a.x, a.y, a.width, a.height).contains(at_))
                continue;
            Atom type = 0;
            int format = 0;
            unsigned long n = 0, after = 0;
            unsigned char* data = nullptr;
            // Only the presence of the property counts, not the version in it. The call also
            // returns Success for a property that is not there, with no items, hence the test of
            // n.
            if (XGetWindowProperty(display_, children[i], atom("XdndAware"), 0, 1, False, AnyPropertyType,
                                   &type, &format, &n, &after, &data) == Success &&
                n > 0)
                found = children[i];
            if (data)
                XFree(data);
        }
        if (children)
            XFree(children);
        return found;
    }

    void message(Window to, const char* type, long l1, long l2, long l3, long l4) {
        // XDND messages carry five longs in format 32, and the first is the window the message
        // comes from, which lets the target answer it.
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.display = display_;
        e.xclient.window = to;
        e.xclient.message_type = atom(type);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(source_);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        e.xclient.data.l[4] = l4;
        XSendEvent(display_, to, False, NoEventMask, &e);
        XFlush(display_);
    }

    // Answers selection requests until `done` holds or 10 s passed.
    bool pump(const std::function<bool(const XEvent&)>& done) {
        // 2000 rounds of 5 ms make the 10 s. Events that are neither a selection request nor what
        // `done` looks for are dropped; those behind the match stay queued for the next call.
        for (int i = 0; i < 2000; ++i) {
            while (XPending(display_)) {
                XEvent e;
                XNextEvent(display_, &e);
                if (e.type == SelectionRequest) {
                    const XSelectionRequestEvent& r = e.xselectionrequest;
                    XEvent reply{};
                    reply.xselection.type = SelectionNotify;
                    reply.xselection.requestor = r.requestor;
                    reply.xselection.selection = r.selection;
                    reply.xselection.target = r.target;
                    reply.xselection.time = r.time;
                    // None tells the requestor that the conversion was refused. It is replaced
                    // only after data has been written to the property, so an unknown target still
                    // gets an answer and does not wait for one.
                    reply.xselection.property = None;
                    if (r.target == atom("text/uri-list") && r.property != None) {
                        XChangeProperty(display_, r.requestor, r.property, r.target, 8, PropModeReplace,
                                        reinterpret_cast<const unsigned char*>(uris_.constData()),
                                        int(uris_.size()));
                        reply.xselection.property = r.property;
                    } else if (r.target == atom("TARGETS") && r.property != None) {
                        const Atom targets[] = {atom("text/uri-list")};
                        // Xlib takes format 32 data as an array of longs, which is the size of an
                        // Atom, so the array goes in as it is.
                        XChangeProperty(display_, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                                        reinterpret_cast<const unsigned char*>(targets), 1);
                        reply.xselection.property = r.property;
                    }
                    XSendEvent(display_, r.requestor, False, NoEventMask, &reply);
                    XFlush(display_);
                } else if (done(e)) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Each path sets finished_ last, after problem_ and accepted_, so a reader that sees the flag
    // sees the final result.
    void run() {
        display_ = XOpenDisplay(nullptr);
        if (!display_) {
            problem_ = "no display";
            finished_ = true;
            return;
        }
        source_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        // The target fetches the dropped data by converting this selection, so it has an owner
        // before the first message goes out.
        XSetSelectionOwner(display_, atom("XdndSelection"), source_, CurrentTime);
        const Window to = target();
        if (!to) {
            problem_ = "no window takes drops there";
        } else {
            // The top byte holds the protocol version. Bit 0 stays clear, which says that the
            // types, three at most, are all in the message: here one and two empty places.
            message(to, "XdndEnter", 5L << 24, long(atom("text/uri-list")), 0, 0);
            // The point is packed with x in the high 16 bits and y in the low ones: (959, 8)
            // becomes 959 * 65536 + 8 = 62849032.
            message(to, "XdndPosition", 0, (long(at_.x()) << 16) | at_.y(), CurrentTime,
                    long(atom("XdndActionCopy")));
            auto isMessage = [this](const XEvent& e, const char* type) {
                return e.type == ClientMessage && e.xclient.message_type == atom(type);
            };
            // The event is copied out because the one pump() hands to the callback is gone when it
            // returns.
            XEvent status{};
            if (!pump([&](const XEvent& e) {
                    if (isMessage(e, "XdndStatus"))
                        status = e;
                    return isMessage(e, "XdndStatus");
                })) {
                problem_ = "no XdndStatus";
            } else if (!(status.xclient.data.l[1] & 1)) {
                // Bit 0 of this field is the target's consent. Without it no drop may follow, and
                // XdndLeave ends the drag instead.
                problem_ = "the drop was refused";
                message(to, "XdndLeave", 0, 0, 0, 0);
            } else {
                message(to, "XdndDrop", 0, CurrentTime, 0, 0);
                XEvent finished{};
                // Between the drop and XdndFinished the target asks for the URI list, and this
                // same pump() answers it. A wait that only looked for the message would leave the
                // target without its data.
                if (!pump([&](const XEvent& e) {
                        if (isMessage(e, "XdndFinished"))
                            finished = e;
                        return isMessage(e, "XdndFinished");
                    }))
                    problem_ = "no XdndFinished";
                else
                    accepted_ = finished.xclient.data.l[1] & 1;
            }
        }
        XDestroyWindow(display_, source_);
        XCloseDisplay(display_);
        finished_ = true;
    }

    QByteArray uris_;
    QPoint at_;
    Display* display_ = nullptr;
    Window source_ = 0;
    std::thread thread_;
    std::atomic<bool> finished_ = false;
    std::atomic<bool> accepted_ = false;
    // Empty when the exchange ran to its end, even if the target then reported failure; accepted_
    // tells those two apart.
    std::string problem_;
};

class X11ShelfTest : public ::testing::Test, protected DesktopRun {
protected:
    void SetUp() override {
        if (!hasTestDisplay() || QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs the Xvfb of tests/support/xvfb.sh";
    }
    void TearDown() override { delegate.reset(); }

    QString indexPath() const { return QDir(delegate->store()->dataFolder()).filePath("shelf.json"); }
    // A missing or unreadable index gives an empty list, as does one that is not a JSON array.
    // URLs are turned back into local paths to compare with the dropped one.
    QStringList indexedPaths() const {
        QFile f(indexPath());
        QStringList paths;
        if (!f.open(QIODevice::ReadOnly))
            return paths;
        for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).array())
            paths.append(QUrl(v.toObject().value("url").toString()).toLocalFile());
        return paths;
    }
};

} // namespace

TEST_F(X11ShelfTest, AFileDroppedOnTheNotchIsParkedAndSurvivesARestart) {
    TempDir files;
    const QString path = files.write("dropped report.txt", "numbers");
    markOnboarded();
    ASSERT_TRUE(start(desktopServices(Clock::system())));
    // The notch is the top centre of the screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The condition never holds, so this is a plain pause.
    waitUntil([] { return false; }, 500); // the panel is placed

    XdndSource drag(path, QPoint(screen.center().x(), screen.top() + 8));
    drag.start();
    ASSERT_TRUE(waitUntil([&] { return drag.finished(); }, 15000));
    // Compared as text, so a failure names the step at which the drag stopped.
    ASSERT_EQ(drag.problem(), "");
    EXPECT_TRUE(drag.accepted());
    const QList<ShelfItem> items = delegate->models()->get<ShelfStore>().items();
    ASSERT_EQ(items.size(), 1);
    // The item points at the dropped file where it lies, not at a copy.
    EXPECT_EQ(items[0].path, path);
    EXPECT_FALSE(items[0].owned);
    // The notch opened on the Shelf tab.
    EXPECT_TRUE(delegate->model()->expanded());
    EXPECT_EQ(delegate->model()->tab(), NotchModel::Tab::shelf);
    // Read from disk, not from the store, and before the reset below: indexPath() asks the running
    // delegate for its folder.
    EXPECT_EQ(indexedPaths(), QStringList{path});

    // A restart finds it again.
    delegate.reset();
    ASSERT_TRUE(start(desktopServices(Clock::system())));
    ASSERT_EQ(delegate->models()->get<ShelfStore>().items().size(), 1);
    EXPECT_EQ(delegate->models()->get<ShelfStore>().items()[0].path, path);
}
