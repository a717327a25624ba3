#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>

#include <gtest/gtest.h>

#include "VaultFixture.h"
#include "passwords/AutoFill.h"
#include "platform/KeyPoster.h"
#include "platform/Pasteboard.h"
#include "platform/linux/QtPasteboard.h"
#include "services/ClipboardMonitor.h"
#include "support/FakeWorkspace.h"
#include "support/X11Client.h"

#include <atomic>
#include <thread>

namespace {

// Another application's text field: a window of its own connection that
// turns every key press into text at once, as a client that keeps up does.
class TextFieldClient {
public:
    TextFieldClient() : display_(XOpenDisplay(nullptr)) {
        if (!display_)
            return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 10, 10, 200, 40, 0, 0, 0);
        XSelectInput(display_, window_, KeyPressMask | StructureNotifyMask);
        XMapWindow(display_, window_);
        XSync(display_, False);
        reader_ = std::thread([this] { read(); });
    }
    ~TextFieldClient() {
        if (!display_)
            return;
        stop_ = true;
        close();
        reader_.join();
        XCloseDisplay(display_);
    }

    Window window() const { return window_; }
    QString text() const {
        QMutexLocker lock(&mutex_);
        return text_;
    }
    // Gone, as when its application quit.
    void close() {
        X11Client other;
        if (window_ && other.display) {
            XDestroyWindow(other.display, window_);
            XSync(other.display, False);
        }
    }

private:
    void read() {
        while (!stop_) {
            while (XPending(display_)) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == MappingNotify) {
                    XRefreshKeyboardMapping(&event.xmapping);
                } else if (event.type == KeyPress) {
                    char bytes[16];
                    KeySym symbol = NoSymbol;
                    XLookupString(&event.xkey, bytes, sizeof bytes, &symbol, nullptr);
                    QMutexLocker lock(&mutex_);
                    if (symbol == XK_Tab) {
                        text_ += u'\t';
                    }
                    else if ((symbol & 0xff000000) == 0x01000000) {
                        const char32_t point = char32_t(symbol & 0xffffff);
                        text_ += QString::fromUcs4(&point, 1);
                    }
                    else if (symbol >= 0x20 && symbol <= 0xff) {
                        text_ += QChar(char16_t(symbol));
                    }
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    Display* display_;
    Window window_ = 0;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    mutable QMutex mutex_;
    QString text_;
};

// A vault, the text field in front with the keyboard, and the real key poster.
class X11FillTest : public ::testing::Test, public VaultFixture {
public:
    void SetUp() override {
        if (!hasTestDisplay())
            GTEST_SKIP() << "needs the Xvfb of tests/support/xvfb.sh";
        ASSERT_TRUE(field.window());
        focus(field);
        ASSERT_TRUE(keys.canPostKeys());
        ASSERT_TRUE(waitUntil([&] { return keys.activeWindow() == quint64(field.window()); }));
        vault->unlock();
    }

    FakeWorkspace workspace;
    QStringList toasts;
    AutoFill::Notch notch{.toast = [this](const QString& t) { toasts << t; }, .collapse = [] {}};
    TextFieldClient field;
    KeyPoster& keys = KeyPoster::system();

    void focus(const TextFieldClient& field) {
        WindowInfo w;
        w.id = field.window();
        w.ownerPid = 4242;
        w.ownerIdentifier = QStringLiteral("firefox");
        workspace.windowList = QList<WindowInfo>{w};
        workspace.front = RunningApp{4242, QStringLiteral("firefox")};
        X11Client focus;
        XSetInputFocus(focus.display, field.window(), RevertToPointerRoot, CurrentTime);
        XSync(focus.display, False);
    }
};

TEST_F(X11FillTest, TypesUserNameTabAndPasswordThroughXTest) {
    X11FillTest& f = *this;

    AutoFill fill(AutoFill::Services{keys, Pasteboard::system(), f.workspace, f.clock}, *f.vault);
    // More than one chunk of 16 units, with letters outside Latin-1 and a
    // character outside the Basic Multilingual Plane.
    const QString password = QStringLiteral("Pässwörd-ÆØÅ-ñ-€-日本-🔑-0123456789-xyz");
    const Credential login = f.vault->upsert(f.login(QStringLiteral("Shop"), {}, QStringLiteral("zoë"), password));
    fill.rememberFrontApp();
    ASSERT_EQ(fill.fillTarget()->window, quint64(field.window()));
    fill.fill(login, fill.fillTarget(), AutoFill::Mode::both, f.notch);
    const QString expected = QStringLiteral("zoë\t") + password;
    EXPECT_TRUE(waitUntil([&] { return field.text() == expected; }, 5000)) << field.text().toStdString();
    EXPECT_TRUE(f.toasts.isEmpty());
    EXPECT_TRUE(f.vault->items().at(0).lastFilledAt);

    // The spare key codes are given back: nothing of the password stays in the keymap.
    X11Client probe;
    int low = 0, high = 0, per = 0;
    XDisplayKeycodes(probe.display, &low, &high);
    KeySym* map = XGetKeyboardMapping(probe.display, KeyCode(low), high - low + 1, &per);
    bool leftover = false;
    for (int i = 0; i < (high - low + 1) * per; ++i)
        leftover |= map[i] == KeySym(0x1000000 + 0x65E5); // 日
    XFree(map);
    EXPECT_FALSE(leftover);
}

TEST_F(X11FillTest, TargetGoneCopiesAConcealedEntryThatClearsAfter45Seconds) {
    X11FillTest& f = *this;
    Pasteboard& clipboard = Pasteboard::system();
    // Our clipboard history, watching the same clipboard as another program would.
    QtPasteboard watched(QGuiApplication::clipboard());
    ClipboardMonitor history(watched, f.clock);

    AutoFill fill(AutoFill::Services{keys, clipboard, f.workspace, f.clock}, *f.vault);
    const Credential login = f.vault->upsert(f.login(QStringLiteral("Shop"), {}, QStringLiteral("ann"), QStringLiteral("s3cret")));
    fill.rememberFrontApp();
    fill.fill(login, fill.fillTarget(), AutoFill::Mode::both, f.notch);
    field.close();
    f.workspace.windowList = QList<WindowInfo>{};
    ASSERT_TRUE(waitUntil([&] { return !fill.fillPending(); }));

    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_EQ(f.toasts, QStringList{QStringLiteral("Password copied · the app you were in is gone")});
    EXPECT_EQ(clipboard.text(), QStringLiteral("s3cret"));
    EXPECT_EQ(clipboard.data(QString::fromLatin1(Pasteboard::passwordManagerHintType)), QByteArray("secret"));
    history.poll();
    EXPECT_TRUE(history.items().isEmpty());

    f.clock.advance(44);
    fill.clearIfDue();
    EXPECT_EQ(clipboard.text(), QStringLiteral("s3cret"));
    f.clock.advance(1);
    fill.clearIfDue();
    EXPECT_NE(clipboard.text(), std::optional<QString>(QStringLiteral("s3cret")));

    // An ordinary copy is one the history keeps.
    clipboard.writeText(QStringLiteral("plain"));
    history.poll();
    EXPECT_EQ(history.items().size(), 1);
}

} // namespace
