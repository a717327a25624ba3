/*
 * Counts the running transitions while the pages change, with an animation driver moved by hand in
 * place of real time. Each test makes a change on the vault or the browser, reads
 * transitions::running(), then advances the driver by a spring's settle time and reads it again. A
 * swap that still runs after the quick spring's time and has ended after the snappy one's is taken
 * to be on the snappy spring. One swap counts as two: the old page going and the new one coming.
 */
#include "VaultFixture.h"
#include "passwords/AutoFill.h"
#include "passwords/PasswordsView.h"
#include "passwords/VaultBrowser.h"
#include "support/FakeKeyPoster.h"
#include "support/FakePasteboard.h"
#include "support/FakeWorkspace.h"
#include "support/ManualAnimationDriver.h"
#include "support/ScriptedDialogs.h"

#include "ui/Spring.h"
#include "ui/Transition.h"

#include <gtest/gtest.h>

namespace {

constexpr quint64 browserWindow = 0x500001;

// The pages over a vault, a browser window in front and fake notch links.
struct PagesFixture : VaultFixture {
    FakeKeyPoster keys;
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    ScriptedDialogs dialogs;
    // The fill and the links are built from members above them and from the base's vault, so they
    // must stay below these: members are built in the order of declaration and go in reverse.
    AutoFill fill{AutoFill::Services{keys, pasteboard, workspace, clock}, *vault};
    QStringList toasts;
    QList<QUrl> opened;
    PasswordsLinks links{*vault,
                         fill,
                         clock,
                         dialogs,
                         [this](const QString& t) { toasts << t; },
                         [] {},
                         [] { return QStringLiteral("Ctrl+Alt+P"); },
                         [this](const QUrl& u) { opened << u; }};

    void frontWindow(const QString& identifier, const QString& title) {
        keys.windows.insert(browserWindow);
        keys.active = browserWindow;
        workspace.front = RunningApp{4242, identifier};
        WindowInfo w;
        w.id = browserWindow;
        w.ownerPid = 4242;
        w.ownerIdentifier = identifier;
        workspace.windowList = QList<WindowInfo>{w};
        workspace.titles.insert(browserWindow, title);
        fill.rememberFrontApp();
    }
    // Gives back the login as upsert() returned it, whose id the tests select by.
    Credential add(const QString& title, const QString& website, const QString& username = {}) {
        return vault->upsert(login(title, website, username, QStringLiteral("hunter2!Secret")));
    }
    std::unique_ptr<VaultBrowser> browser(QSize size = QSize(720, 360)) {
        auto b = std::make_unique<VaultBrowser>(links);
        b->resize(size);
        b->show();
        return b;
    }
};

// The spring's time is in seconds: 0.4 s becomes 400 + 20 = 420 ms. The extra 20 ms make up for
// the fraction int() cuts off and put the last frame past the end.
int settleMs(const Spring& s) {
    return int(s.settleDuration() * 1000) + 20;
}

// Runs the clock to `ms` past now and says how many transitions still run.
int runningAfter(ManualAnimationDriver& driver, int ms) {
    driver.advance(0);
    driver.advance(ms);
    // Whatever the last frame posted is handled before the count is read.
    QCoreApplication::processEvents();
    return transitions::running();
}

} // namespace

TEST(PasswordsMotion, TheFacesSwapWithAFadeOnTheSnappySpring) {
    ManualAnimationDriver driver;
    PagesFixture f;
    PasswordsView view(f.links);
    view.resize(720, 380);
    view.show();
    QCoreApplication::processEvents();

    f.vault->unlock();
    ASSERT_TRUE(view.browser());
    // The lock screen fading out, the browser fading in.
    EXPECT_EQ(transitions::running(), 2);
    driver.advance(0);
    motiontest::frame(view, "passwords-unlock-start");
    // These 110 ms are taken off the wait below, so that the total is the quick spring's own
    // settle time.
    driver.advance(110);
    motiontest::frame(view, "passwords-unlock-middle");
    // Still on its way where the quick spring would have settled.
    EXPECT_EQ(runningAfter(driver, settleMs(springQuick()) - 110), 2);
    EXPECT_EQ(runningAfter(driver, settleMs(springSnappy())), 0);
    motiontest::frame(view, "passwords-unlock-end");

    f.vault->lock();
    // The view gives up its browser at once, while the fade is still running.
    EXPECT_FALSE(view.browser());
    EXPECT_EQ(transitions::running(), 2);
    EXPECT_EQ(runningAfter(driver, settleMs(springSnappy())), 0);
}

TEST(PasswordsMotion, TheDetailFadesOnlyWhenItShowsAnotherLogin) {
    ManualAnimationDriver driver;
    PagesFixture f;
    f.vault->unlock();
    const Credential a =
        f.add(QStringLiteral("Alpha"), QStringLiteral("alpha.example"), QStringLiteral("ann"));
    const Credential b = f.add(QStringLiteral("Beta"), QStringLiteral("beta.example"), QStringLiteral("bob"));
    auto browser = std::make_unique<VaultBrowser>(f.links);
    browser->resize(720, 360);
    browser->show();
    QCoreApplication::processEvents();
    // Ends whatever coming on screen has started, so the counts below start from zero.
    transitions::finishAll();

    // A click on a row: the quick spring.
    ASSERT_EQ(browser->selection(), a.id);
    browser->select(b.id);
    EXPECT_EQ(transitions::running(), 2);
    driver.advance(0);
    driver.advance(90);
    motiontest::frame(*browser, "passwords-detail-middle");
    EXPECT_EQ(runningAfter(driver, settleMs(springQuick())), 0);

    // The same login again (its use time written): replaced in place.
    f.vault->touch();
    browser->select(b.id);
    EXPECT_EQ(transitions::running(), 0);

    // "New" opens the editor on the snappy spring.
    browser->startNew();
    EXPECT_EQ(transitions::running(), 2);
    EXPECT_EQ(runningAfter(driver, settleMs(springQuick())), 2);
    EXPECT_EQ(runningAfter(driver, settleMs(springSnappy())), 0);
    motiontest::frame(*browser, "passwords-editor-end");
    browser->select(a.id);
    EXPECT_EQ(transitions::running(), 2);
    transitions::finishAll();
}
