/*
 * Drives the capture bar end to end: keys go in through an X connection of the test's own, and the
 * results are read from the store, the data file, the fake opener or a plain X window. The fixture
 * gives that window the keyboard before it starts the program, so each test begins with another
 * application in front. A test then opens the bar by its hot key, types a query and ends with
 * Return or Escape. The server and the program answer in their own time, so steps wait on a
 * condition before the next key is sent.
 */
#include "app/AppDelegate.h"

#include "StoreHarness.h"
#include "app/CapturePrivacy.h"
#include "app/Updater.h"
#include "capture_bar/PowerRow.h"
#include "capture_bar/QuickCaptureController.h"
#include "capture_bar/QuickCaptureView.h"
#include "platform/HotKeyCenter.h"
#include "platform/KeyPoster.h"
#include "platform/Screens.h"
#include "platform/Workspace.h"
#include "services/ClipboardMonitor.h"
#include "services/HotKeys.h"
#include "support/FakeCalendars.h"
#include "support/FakeDesktopEntries.h"
#include "support/FakeDisplayInhibitor.h"
#include "support/FakeOpener.h"
#include "support/FakePasteboard.h"
#include "support/FakePowerEvents.h"
#include "support/FakeUserDefaults.h"
#include "support/FakeWindowSharing.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QWidget>

#include "DesktopRun.h"
#include "support/X11Client.h"

namespace {

// The bar's main road on the fixture's X server: the real hot key, focus,
// key posting and screens; another client plays the application in front.
class X11QuickCaptureTest : public ::testing::Test, protected DesktopRun {
protected:
    void SetUp() override {
        if (!hasTestDisplay() || QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs the Xvfb of tests/support/xvfb.sh";
        ASSERT_TRUE(x.display);
        // The other application's window, with the keyboard.
        front = XCreateSimpleWindow(x.display, x.root, 100, 100, 300, 200, 0, 0, 0);
        // The server sends a client only the events it selected, so without KeyPressMask
        // frontKeys() would find nothing.
        XSelectInput(x.display, front, KeyPressMask | FocusChangeMask);
        XMapWindow(x.display, front);
        XSync(x.display, False);
        // XSetInputFocus fails with BadMatch on a window that is not viewable, so the mapping has
        // to be complete before the focus is set.
        ASSERT_TRUE(waitUntil([&] { return x.viewable(front); }));
        XSetInputFocus(x.display, front, RevertToPointerRoot, CurrentTime);
        XSync(x.display, False);

        markOnboarded();
        AppDelegate::Services services = desktopServices(Clock::system());
        // The paste test needs real key events to reach the front window, so the system's key
        // poster is used here. Opening a file stays with the fake, which the test reads back.
        services.keys = &KeyPoster::system();
        services.opener = &opener;
        ASSERT_TRUE(start(services));
        bar = delegate->captureBar();
        ASSERT_NE(bar, nullptr);
    }
    void TearDown() override {
        // The delegate lives in the base class, which is destroyed after this class's members. It
        // has to go here, while the opener it was given and the front window still exist.
        delegate.reset();
        // TearDown also runs after a skipped or failed SetUp, when there may be no window or no
        // display.
        if (front && x.display) {
            XDestroyWindow(x.display, front);
            XSync(x.display, False);
        }
    }

    Window focused() const {
        Window w = 0;
        int revert = 0;
        XGetInputFocus(x.display, &w, &revert);
        return w;
    }
    Window panel() const { return Window(bar->panel()->winId()); }
    // Returns once the bar's window is viewable and also holds the keyboard. Keys sent between
    // those two moments would go to the front window instead.
    void openBar() {
        x.type({XK_Shift_L, XK_Super_L, XK_space});
        ASSERT_TRUE(waitUntil([&] { return bar->visible() && x.viewable(panel()); }));
        ASSERT_TRUE(waitUntil([&] { return focused() == panel(); })) << "the keyboard is in the bar";
    }
    // Types the text key by key as a user would (US layout).
    void typeText(const QString& text) {
        for (const QChar c : text) {
            // Latin-1 keysyms equal their character codes, so 'w' (0x77) is already XK_w. Shift is
            // added for '#' and '!' alone, so the texts passed in keep to lower-case letters,
            // spaces and those two signs.
            const KeySym sym = c == u' ' ? XK_space : c == u'#' ? XK_numbersign : c == u'!' ? XK_exclam
                                                                                 : KeySym(c.unicode());
            if (c == u'#' || c == u'!')
                x.type({XK_Shift_L, sym});
            else
                x.type({sym});
        }
        // The whole text is compared, so the field must have been empty when typing began.
        ASSERT_TRUE(waitUntil([&] { return bar->state().text() == text; })) << bar->state().text().toStdString();
    }
    // A file that cannot be opened reads as empty, so a wait for some text in it simply goes on
    // until the first save.
    QByteArray dataFile() const {
        QFile f(h.dataPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The KeyPress events that reached the front window since the last call.
    QList<std::pair<KeySym, unsigned int>> frontKeys() const {
        QList<std::pair<KeySym, unsigned int>> keys;
        // The round trip brings in the events the server has already sent, so the loop below sees
        // them all.
        XSync(x.display, False);
        while (XPending(x.display)) {
            XEvent event;
            XNextEvent(x.display, &event);
            // Other events, such as focus changes, are taken off the queue and dropped. Index 0
            // gives the keysym without modifiers, so Control+V is reported as XK_v with
            // ControlMask in the state.
            if (event.type == KeyPress && event.xkey.window == front)
                keys << std::pair{XLookupKeysym(&event.xkey, 0), event.xkey.state};
        }
        return keys;
    }

    X11Client x;
    Window front = 0;
    FakeOpener opener;
    // Owned by the delegate and not valid after TearDown resets it.
    QuickCaptureController* bar = nullptr;
};

TEST_F(X11QuickCaptureTest, TheHotKeyOpensTheBarAndReturnAddsTheTypedTask) {
    x.moveTo(960, 500);
    openBar();
    // On the pointer's screen (the fixture's one 1920 × 1080), centred.
    EXPECT_EQ(bar->panel()->x() + bar->panel()->width() / 2, 960);

    typeText("write report tomorrow #work !!");
    x.type({XK_Return});
    // The title is searched for without its markers; "#work" and "!!" are checked below as a
    // category and medium priority.
    ASSERT_TRUE(waitUntil([&] { return dataFile().contains("write report"); }, 4000)) << "saved after the debounce";
    ASSERT_EQ(delegate->store()->tasks().size(), 1);
    const JorvTask task = delegate->store()->tasks()[0];
    EXPECT_EQ(task.priority, Priority::medium);
    EXPECT_TRUE(task.categoryID.has_value());
    EXPECT_FALSE(task.isRunning());
    ASSERT_TRUE(waitUntil([&] { return !bar->visible(); }));
    EXPECT_TRUE(waitUntil([&] { return focused() == front; })) << "the keyboard goes back";

    openBar();
    typeText("call bob");
    // Control+Return adds the task and starts it too, where plain Return left the first one not
    // running.
    x.type({XK_Control_L, XK_Return});
    ASSERT_TRUE(waitUntil([&] { return delegate->store()->tasks().size() == 2; }));
    EXPECT_TRUE(delegate->store()->tasks()[1].isRunning());
    EXPECT_TRUE(waitUntil([&] { return dataFile().contains("call bob"); }, 4000));
    ASSERT_TRUE(waitUntil([&] { return !bar->visible(); }));

    openBar();
    x.type({XK_Escape});
    EXPECT_TRUE(waitUntil([&] { return !bar->visible(); }));
    EXPECT_TRUE(waitUntil([&] { return focused() == front; }));
}

TEST_F(X11QuickCaptureTest, ReturnOnAClippingPastesItIntoTheWindowThatWasInFront) {
    pasteboard.offerText(QStringLiteral("zebra crossing"));
    // Polled by hand, so the clipping is in the list before the bar opens.
    delegate->clipboard().poll();
    ASSERT_EQ(delegate->clipboard().items().size(), 1);
    openBar();
    typeText("zebra");
    const QList<PowerItem> rows = bar->engine().items(bar->state().text());
    // The row is found by its action, as rows of other kinds may stand above it.
    const auto clip = std::find_if(rows.begin(), rows.end(),
                                   [](const PowerItem& r) { return r.action.kind == PowerItem::Action::Kind::paste; });
    ASSERT_NE(clip, rows.end());
    // One Down for each row above the clipping: at index 2 two presses take the selection from 0
    // to 2, and at index 0 none is sent.
    for (qsizetype i = 0; i < clip - rows.begin(); ++i)
        x.type({XK_Down});
    ASSERT_TRUE(waitUntil([&] { return bar->state().selection() == int(clip - rows.begin()); }));
    // Empties the queue, so what is received below was sent after this point.
    frontKeys();
    x.type({XK_Return});
    ASSERT_TRUE(waitUntil([&] { return !bar->visible(); }));
    EXPECT_EQ(pasteboard.text(), "zebra crossing");
    QList<std::pair<KeySym, unsigned int>> received;
    waitUntil([&] {
        received += frontKeys();
        return !received.isEmpty();
    });
    ASSERT_FALSE(received.isEmpty()) << "the front window got no keys";
    // The last key is the one to check, because the press of Control itself can come first. An
    // event's state holds the modifiers from just before it, so the press of V carries
    // ControlMask.
    EXPECT_EQ(received.last().first, KeySym(XK_v));
    EXPECT_TRUE(received.last().second & ControlMask);
}

TEST_F(X11QuickCaptureTest, AFileQueryListsTheDownloadsFolderAndReturnOpensTheFile) {
    // A home of its own, with no index on the bus: the search walks it.
    TempDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Downloads")));
    // Of the three files only this one meets both halves of the query: the picture lacks the word
    // and the other report lies outside Downloads. A single row therefore shows that both
    // conditions were applied.
    const QString report = home.write(QStringLiteral("Downloads/report june.pdf"), "%PDF-1.4\n");
    home.write(QStringLiteral("Downloads/holiday.png"), "png");
    home.write(QStringLiteral("report elsewhere.pdf"), "%PDF-1.4\n");
    ScopedEnv homeVariable("HOME", home.path().toLocal8Bit());
    ScopedEnv config("XDG_CONFIG_HOME", home.file(QStringLiteral("config")).toLocal8Bit());

    openBar();
    typeText("f report in downloads");
    const QString id = QStringLiteral("file.") + report;
    ASSERT_TRUE(waitUntil(
        [&] {
            // Rows change while the search runs, so the count and the id are polled together; the
            // count comes first so that rows[0] exists.
            const QList<PowerRow*> rows = bar->view()->rows();
            return rows.size() == 1 && rows[0]->item().id == id;
        },
        5000))
        << "only the report in Downloads is listed";
    x.type({XK_Return});
    ASSERT_TRUE(waitUntil([&] { return !opener.opened.isEmpty(); }));
    EXPECT_EQ(opener.opened.last(), QUrl::fromLocalFile(report));
    EXPECT_TRUE(waitUntil([&] { return !bar->visible(); }));
}

} // namespace
