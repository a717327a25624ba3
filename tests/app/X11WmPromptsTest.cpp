// Prompts over the notch on a desktop whose windows openbox manages: ours
// open clear of the panel and above it, and another program's make the
// panel give way.

#include "app/AppDelegate.h"
#include "app/NotchController.h"
#include "app/NotchWindow.h"
#include "platform/Keychain.h"
#include "platform/linux/PamOwnerAuthentication.h"
#include "remote/AntiTheftConsentSheet.h"
#include "tool/NotchModel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "ui/WindowCard.h"

#include "DesktopRun.h"
#include "support/KeyringPrompt.h"
#include "support/X11Client.h"

namespace {

class X11WmPrompts : public ::testing::Test, protected DesktopRun {
protected:
    void SetUp() override {
        if (!hasTestDisplay() || !hasTestWindowManager() ||
            QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs the Xvfb and openbox of tests/support/xvfb.sh --wm";
        ASSERT_TRUE(x.display);
        // Far from the notch, so that nothing opens or closes by hover.
        x.moveTo(960, 1000);
        markOnboarded();
        ASSERT_TRUE(start(desktopServices(Clock::system())));
        model = delegate->model();
        panel = &delegate->notch()->panel();
        ASSERT_TRUE(waitUntil([&] { return x.viewable(Window(panel->winId())); }));
    }
    void TearDown() override { delegate.reset(); }

    // Opened by the program (as a hot key does), so the pointer's being
    // elsewhere does not close it.
    void openPanel() {
        model->expand(NotchModel::Tab::today);
        ASSERT_TRUE(waitUntil([&] { return model->expanded(); }));
        waitUntil([] { return false; }, 300);
    }

    // The notch as drawn now, in root coordinates.
    QRect drawnArea() const {
        const QSizeF size = model->panelSize();
        const QRect frame = NotchPanel::frameFor(model->screenFrame());
        return QRect(frame.left() + qRound((NotchPanel::panelWidth - size.width()) / 2), frame.top(),
                     qRound(size.width()), qRound(size.height()));
    }

    QRect frameRect(Window w) const {
        const Window top = x.topLevel(w);
        XWindowAttributes attributes;
        if (!top || !XGetWindowAttributes(x.display, top, &attributes))
            return {};
        return QRect(attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
                     attributes.height + 2 * attributes.border_width);
    }

    bool panelAbove(Window w) const { return x.stackIndex(Window(panel->winId())) > x.stackIndex(w); }

    X11Client x;
    NotchModel* model = nullptr;
    NotchPanel* panel = nullptr;
};

TEST_F(X11WmPrompts, OurPromptOpensBelowTheOpenPanelAndAboveIt) {
    // A normal window, to see the panel back above everything afterwards.
    const Window other = x.window(200, 100, 600, 400, 4242, "editor");
    x.activate(other);
    waitUntil([] { return false; }, 300);
    openPanel();

    // Parented inside the panel, as the settings page opens it.
    auto* sheet = new AntiTheftConsentSheet([](bool) {}, panel->contentView());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<AntiTheftConsentSheet> alive(sheet);
    sheet->open();
    const Window s = Window(sheet->winId());
    ASSERT_TRUE(waitUntil([&] { return x.viewable(s); }));
    const QRect drawn = drawnArea();
    EXPECT_TRUE(waitUntil([&] { return !panelAbove(s); })) << "the panel covers the prompt";
    const QRect frame = frameRect(s);
    EXPECT_FALSE(frame.intersects(drawn))
        << "frame at " << frame.y() << ", the notch down to " << drawn.bottom();
    EXPECT_GE(frame.top(), drawn.bottom());
    EXPECT_TRUE(QRect(0, 0, 1920, 1080).contains(frame));

    // The pointer goes to the prompt and clicks into it: the panel it
    // belongs to holds open, and it stays above the panel.
    const QPoint inside = frame.center();
    x.click(inside.x(), inside.y());
    waitUntil([] { return false; }, 1000);
    EXPECT_TRUE(model->expanded());
    EXPECT_TRUE(alive);
    EXPECT_FALSE(panelAbove(s));

    // Gone: the panel is above every other window again.
    sheet->reject();
    ASSERT_TRUE(waitUntil([&] { return !alive; }));
    EXPECT_TRUE(waitUntil([&] { return panelAbove(other); }));
}

// The owner check's window has no parent and holds nothing up, yet it is
// ours: over the open panel it opens clear of it and above it, and the panel
// holds open under it.
TEST_F(X11WmPrompts, TheOwnerCheckOpensBelowTheOpenPanelAndAboveIt) {
    AppDelegate::installOwnerPromptLook();
    // The passwords' page, whose unlock asks.
    model->expand(NotchModel::Tab::passwords);
    ASSERT_TRUE(waitUntil([&] { return model->expanded(); }));
    waitUntil([] { return false; }, 300);
    auto* prompt = new OwnerPromptWindow(QStringLiteral("unlock your passwords"));
    OwnerAuthentication::windowLook()(*prompt);
    QPointer<OwnerPromptWindow> alive(prompt);
    prompt->adjustSize();
    // Where the check puts it: the middle of the screen, under the panel.
    prompt->move(QPoint(960, 540) - prompt->rect().center());
    prompt->show();
    prompt->raise();
    prompt->activateWindow();
    const Window w = Window(prompt->winId());
    ASSERT_TRUE(waitUntil([&] { return x.viewable(w); }));
    const QRect drawn = drawnArea();
    EXPECT_TRUE(waitUntil([&] { return !panelAbove(w); })) << "the panel covers the prompt";
    const QRect frame = frameRect(w);
    // The card's shadow margin may reach under the panel; the card does not.
    const QRect card = frame.marginsRemoved(WindowCard::margins());
    EXPECT_GE(card.top(), drawn.bottom())
        << "card at " << card.y() << ", the notch down to " << drawn.bottom();
    waitUntil([] { return false; }, 500);
    EXPECT_TRUE(model->expanded()) << "the panel closed under its own prompt";
    // The whole screen as the user sees it, for a look.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QString dir = QStringLiteral(TALLYO_TEST_OUTPUT_DIR "/prompts");
        QDir().mkpath(dir);
        screen->grabWindow(0).save(dir + QStringLiteral("/owner-prompt-over-panel.png"));
    }
    // Its controls are the shared ones, not plain Qt buttons.
    EXPECT_FALSE(qobject_cast<QPushButton*>(prompt->unlockButton()));
    EXPECT_FALSE(qobject_cast<QPushButton*>(prompt->cancelButton()));
    prompt->close();
    OwnerAuthentication::setWindowLook({});
    OwnerAuthentication::setPromptControls({});
    delete alive.data();
}

// A window of another program that asks not to be covered.
struct ForeignPrompt {
    const char* name;
    const char* type;  // _NET_WM_WINDOW_TYPE, or none
    const char* state; // _NET_WM_STATE, or none
    bool transient;    // WM_TRANSIENT_FOR its own main window
};

TEST_F(X11WmPrompts, AnotherProgramsPromptMakesThePanelGiveWay) {
    const ForeignPrompt cases[] = {
        {"dialog", "_NET_WM_WINDOW_TYPE_DIALOG", nullptr, false},
        {"modal", nullptr, "_NET_WM_STATE_MODAL", false},
        {"transient", nullptr, nullptr, true},
    };
    const Window owner = x.window(100, 600, 400, 300, 5151, "keyring");
    for (const ForeignPrompt& c : cases) {
        SCOPED_TRACE(c.name);
        openPanel();
        const Window p = Window(panel->winId());
        ASSERT_TRUE(waitUntil([&] { return panelAbove(owner); }));

        // Where the open panel is, as a prompt centred on the top may be.
        const QRect drawn = drawnArea();
        const Window prompt =
            XCreateSimpleWindow(x.display, x.root, drawn.center().x() - 200, 20, 400, 200, 0, 0, 0);
        if (c.type)
            x.setLongs(prompt, "_NET_WM_WINDOW_TYPE", XA_ATOM, {x.atom(c.type)});
        if (c.state)
            x.setLongs(prompt, "_NET_WM_STATE", XA_ATOM, {x.atom(c.state)});
        if (c.transient)
            XSetTransientForHint(x.display, prompt, owner);
        XSizeHints hints{};
        hints.flags = USPosition | USSize;
        hints.x = drawn.center().x() - 200;
        hints.y = 20;
        hints.width = 400;
        hints.height = 200;
        XSetWMNormalHints(x.display, prompt, &hints);
        XMapWindow(x.display, prompt);
        XSync(x.display, False);
        ASSERT_TRUE(waitUntil([&] { return x.viewable(prompt); }));

        EXPECT_TRUE(waitUntil([&] { return !model->expanded(); })) << "the panel stayed open over it";
        EXPECT_TRUE(waitUntil([&] { return x.stackIndex(p) < x.stackIndex(prompt); }))
            << "the panel covers it";
        // Opened again while the prompt is up, the panel stays under it.
        model->expand(NotchModel::Tab::today);
        waitUntil([] { return false; }, 300);
        EXPECT_LT(x.stackIndex(p), x.stackIndex(prompt));

        // Gone: the usual rules again, the panel above every window.
        XDestroyWindow(x.display, prompt);
        XSync(x.display, False);
        EXPECT_TRUE(waitUntil(
            [&] { return panelAbove(owner) && x.stackIndex(p) > x.stackIndex(x.topLevel(owner)); }));
        x.activate(owner);
        waitUntil([] { return false; }, 300);
        EXPECT_TRUE(panelAbove(owner));
        model->collapse();
        ASSERT_TRUE(waitUntil([&] { return !model->expanded(); }));
    }
}

// The keyring's own prompt (a new keyring's password, on a desktop whose login
// keyring does not exist yet) is another program's window: while the first
// secret waits for it (no loop turned beneath the asker), the open panel makes
// way for it, and the secret is stored once the user answers
// (tests/support/with-secret-service.sh --fresh).
TEST_F(X11WmPrompts, TheKeyringsOwnPromptIsSeenAndAnswered) {
    if (!KeyringPromptAnswer::freshKeyring())
        GTEST_SKIP() << "needs with-secret-service.sh --fresh";
    openPanel();
    const Window p = Window(panel->winId());

    // Looked at while the store waits for the answer.
    Window prompt = 0;
    bool madeWay = false;
    bool covered = false;
    QElapsedTimer since;
    QTimer look;
    // The whole screen as the user sees it, for a look.
    const auto shoot = [](const QString& name) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QString dir = QStringLiteral(TALLYO_TEST_OUTPUT_DIR "/prompts");
            QDir().mkpath(dir);
            screen->grabWindow(0).save(dir + u'/' + name);
        }
    };
    shoot(QStringLiteral("keyring-prompt-before.png"));
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!prompt || !x.viewable(prompt)) {
            prompt = x.findClass(x.root, "Gcr-prompter");
            if (!prompt || !x.viewable(prompt))
                return;
            since.start();
        }
        if (since.elapsed() < 1500)
            return;
        const bool below = x.stackIndex(p) < x.stackIndex(prompt);
        madeWay = madeWay || (below && !model->expanded());
        if (since.elapsed() > 2500 && !(below || !model->expanded()))
            covered = true;
        if (since.elapsed() > 2500 && since.elapsed() < 2700)
            shoot(QStringLiteral("keyring-prompt-up.png"));
    });
    look.start(100);

    KeyringPromptAnswer answer(8, KeyringPromptAnswer::newPassword());
    ASSERT_TRUE(answer.started());
    const QString account = QStringLiteral("x11wm.first.secret");
    std::optional<bool> stored;
    QObject asker;
    keychainAddAsync(account, "first", KeychainAccessible::afterFirstUnlock, &asker,
                     [&stored](bool added) { stored = added; });
    EXPECT_TRUE(waitUntil([&] { return stored.has_value(); }, 30000));
    EXPECT_EQ(stored, std::optional<bool>(true));
    look.stop();
    EXPECT_NE(prompt, Window(0)) << "no prompt was seen";
    EXPECT_TRUE(madeWay) << "the open panel stayed over the keyring's prompt";
    EXPECT_FALSE(covered);
    EXPECT_EQ(keychainData(account), QByteArray("first"));
    keychainDelete(account);
}

} // namespace
