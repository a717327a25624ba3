/*
 * Runs AutoFill against fake key, clipboard and window services, and checks what it types, what it
 * copies instead and when a copied secret is cleared. FillFixture joins the fakes over an unlocked
 * vault with a browser window in front. A filling test remembers the front app, calls fill with a
 * target and lets the typing delay pass before it looks at the keys or the clipboard. Two clocks
 * are at work: the typing delay passes in real time through the event loop, while fill stamps and
 * clipboard expiry follow the fake clock, which the tests move by hand.
 */
#include "VaultFixture.h"
#include "passwords/AutoFill.h"
#include "support/FakeKeyPoster.h"
#include "support/FakePasteboard.h"
#include "support/FakeWorkspace.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {

// Waits in real time while running the event loop. A plain sleep would block the thread, and a
// delayed fill waiting on that loop would not run.
void wait(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

constexpr quint64 browserWindow = 0x500001;

// Members are built in declaration order after the base, so the vault, the clock and the three
// fakes exist before fill is made from them. The notch callbacks capture this, so a copied or
// moved fixture would still report into the old one.
struct FillFixture : VaultFixture {
    FakeKeyPoster keys;
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    AutoFill fill{AutoFill::Services{keys, pasteboard, workspace, clock}, *vault};
    QStringList toasts;
    int collapses = 0;
    AutoFill::Notch notch{.toast = [this](const QString& t) { toasts << t; }, .collapse = [this] { ++collapses; }};

    FillFixture() {
        vault->unlock();
        openWindow(browserWindow, QStringLiteral("firefox"), 4242);
    }
    // The key poster, the front app and the window list must agree on one window, so they are set
    // together. The window list is replaced, while the key poster's set keeps earlier ids until
    // closeWindow removes them.
    void openWindow(quint64 id, const QString& identifier, qint64 pid) {
        keys.windows.insert(id);
        keys.active = id;
        workspace.front = RunningApp{pid, identifier};
        WindowInfo w;
        w.id = id;
        w.ownerPid = pid;
        w.ownerIdentifier = identifier;
        workspace.windowList = QList<WindowInfo>{w};
    }
    void closeWindow(quint64 id) {
        keys.windows.remove(id);
        workspace.windowList = QList<WindowInfo>{};
        // Another window may have become active since, and its focus must survive this close.
        if (keys.active == id)
            keys.active.reset();
    }
    // Checks that a fill is pending before and gone after the delay, with 100 ms to spare for a
    // slow event loop. A failed ASSERT here returns from this helper but not from the calling
    // test, whose later checks still run.
    void waitForTyping() {
        ASSERT_TRUE(fill.fillPending());
        wait(AutoFill::typingDelayMs + 100);
        ASSERT_FALSE(fill.fillPending());
    }
};

// Without a user name, mode both drops the tab too, so "pw" is typed and not "\tpw". An empty
// password types nothing yet still counts as a fill and gets its time stamp.
TEST(AutoFillTest, WhatEachModeTypes) {
    struct Case {
        const char* name;
        QString username, password;
        AutoFill::Mode mode;
        QString typed;
    };
    const Case cases[] = {
        {"both", QStringLiteral("ann"), QStringLiteral("pw"), AutoFill::Mode::both, QStringLiteral("ann\tpw")},
        {"both without a user name", {}, QStringLiteral("pw"), AutoFill::Mode::both, QStringLiteral("pw")},
        {"password", QStringLiteral("ann"), QStringLiteral("pw"), AutoFill::Mode::password, QStringLiteral("pw")},
        {"username", QStringLiteral("ann"), QStringLiteral("pw"), AutoFill::Mode::username, QStringLiteral("ann")},
        {"empty password", QStringLiteral("ann"), {}, AutoFill::Mode::password, {}},
    };
    for (const Case& c : cases) {
        FillFixture f;
        const Credential stored = f.vault->upsert(f.login(QStringLiteral("Shop"), {}, c.username, c.password));
        // Moves time on from the moment of saving, so the stamp checked below must come from the
        // fill.
        f.clock.advance(5);
        f.fill.rememberFrontApp();
        f.fill.fill(stored, f.fill.fillTarget(), c.mode, f.notch);
        // The notch collapses inside the call to fill, before the delay, so that the target window
        // can have the focus when typing starts.
        EXPECT_EQ(f.collapses, 1) << c.name;
        f.waitForTyping();
        EXPECT_EQ(f.keys.typedText(), c.typed) << c.name;
        EXPECT_TRUE(std::all_of(f.keys.typed.begin(), f.keys.typed.end(),
                                [](const FakeKeyPoster::Typed& t) { return t.window == browserWindow; }));
        EXPECT_EQ(f.vault->items().at(0).lastFilledAt, f.clock.now()) << c.name;
        EXPECT_FALSE(f.pasteboard.plain) << c.name;
    }
}

// A fill that can't reach its window leaves the password on the clipboard, concealed, with a toast
// giving the reason. Mode both copies the password alone, without the user name, and the login is
// not stamped as filled.
TEST(AutoFillTest, CopiesInsteadWhenTypingCannotReachTheWindow) {
    struct Case {
        const char* name;
        std::function<void(FillFixture&)> meanwhile;
        bool withTarget;
        QString toast;
    };
    const Case cases[] = {
        {"target closed", [](FillFixture& f) { f.closeWindow(browserWindow); }, true,
         QStringLiteral("Password copied · the app you were in is gone")},
        {"another window in front",
         [](FillFixture& f) {
             // The browser window stays in the set, so it still exists and has merely lost the
             // front. That sets this case apart from a closed target, which has its own toast.
             f.keys.windows.insert(0x700001);
             f.keys.active = 0x700001;
         },
         true, QStringLiteral("Password copied · another window came to the front")},
        {"no target", [](FillFixture&) {}, false, QStringLiteral("Password copied · no app to type into")},
    };
    for (const Case& c : cases) {
        FillFixture f;
        const Credential stored = f.vault->upsert(f.login(QStringLiteral("Shop"), {}, QStringLiteral("ann")));
        f.fill.rememberFrontApp();
        f.fill.fill(stored, c.withTarget ? f.fill.fillTarget() : std::nullopt, AutoFill::Mode::both, f.notch);
        // Runs after fill has returned but before the delay ends, so the window must be checked
        // when typing is due and not just when the fill is asked for. A missing target is likewise
        // reported after the delay.
        c.meanwhile(f);
        f.waitForTyping();
        EXPECT_TRUE(f.keys.typed.isEmpty()) << c.name;
        EXPECT_EQ(f.pasteboard.plain, QStringLiteral("secret")) << c.name;
        EXPECT_TRUE(f.pasteboard.isConcealed()) << c.name;
        EXPECT_EQ(f.toasts, QStringList{c.toast}) << c.name;
        EXPECT_FALSE(f.vault->items().at(0).lastFilledAt) << c.name;
    }
}

TEST(AutoFillTest, WithoutKeyPostingThePasswordIsCopiedWhateverTheMode) {
    FillFixture f;
    // With no way to post keys, fill decides at once: nothing is left pending, the notch stays
    // open, and even mode username copies the password.
    f.keys.xtest = false;
    const Credential stored = f.vault->upsert(f.login(QStringLiteral("Shop"), {}, QStringLiteral("ann")));
    f.fill.rememberFrontApp();
    f.fill.fill(stored, f.fill.fillTarget(), AutoFill::Mode::username, f.notch);
    EXPECT_FALSE(f.fill.fillPending());
    EXPECT_EQ(f.collapses, 0);
    EXPECT_EQ(f.pasteboard.plain, QStringLiteral("secret"));
    EXPECT_EQ(f.toasts, QStringList{QStringLiteral("Password copied · this desktop doesn't let tallyo type for you")});
}

TEST(AutoFillTest, QuittingBeforeTheDelayTypesNothing) {
    FillFixture f;
    const Credential stored = f.vault->upsert(f.login(QStringLiteral("Shop")));
    {
        // A second AutoFill over the same fakes, destroyed with its fill still pending. Waiting
        // past the delay then shows that the pending work went with it and doesn't touch the freed
        // object.
        AutoFill shortLived(AutoFill::Services{f.keys, f.pasteboard, f.workspace, f.clock}, *f.vault);
        shortLived.rememberFrontApp();
        shortLived.fill(stored, shortLived.fillTarget(), AutoFill::Mode::both, f.notch);
    }
    wait(AutoFill::typingDelayMs + 100);
    EXPECT_TRUE(f.keys.typed.isEmpty());
}

TEST(AutoFillTest, RememberingTheFrontApp) {
    FillFixture f;
    f.fill.rememberFrontApp();
    const auto first = f.fill.fillTarget();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->window, browserWindow);
    EXPECT_TRUE(AutoFill::isBrowser(*first));
    EXPECT_EQ(AutoFill::displayName(*first), QStringLiteral("Firefox"));

    // Ourselves in front, or nothing: the previous target stays.
    f.openWindow(0x900001, QStringLiteral("tallyo"), QCoreApplication::applicationPid());
    f.fill.rememberFrontApp();
    EXPECT_EQ(f.fill.fillTarget(), first);
    f.keys.active.reset();
    f.workspace.front.reset();
    f.fill.rememberFrontApp();
    EXPECT_EQ(f.fill.fillTarget(), first);

    f.openWindow(0x600001, QStringLiteral("kitty"), 77);
    f.fill.rememberFrontApp();
    EXPECT_EQ(f.fill.fillTarget()->window, 0x600001u);
    EXPECT_FALSE(AutoFill::isBrowser(*f.fill.fillTarget()));
    EXPECT_TRUE(f.fill.liveTarget());
    // liveTarget looks at the open windows on each call, so the same remembered target is live
    // before the close and not after it.
    f.closeWindow(0x600001);
    EXPECT_FALSE(f.fill.liveTarget());
}

TEST(AutoFillTest, SiteFromTheWindowTitle) {
    VaultFixture v;
    const QList<Credential> logins = {
        v.login(QStringLiteral("Work mail"), QStringLiteral("https://mail.corp.example")),
        v.login(QStringLiteral("GitHub"), QStringLiteral("github.com")),
        v.login(QStringLiteral("Bank"), QStringLiteral("https://www.mybank.example/login")),
    };
    struct Case {
        const char* title;
        std::optional<QString> host;
    };
    const Case cases[] = {
        {"Sign in to GitHub · GitHub — Mozilla Firefox", QStringLiteral("github.com")},
        {"Welcome | mybank — Mozilla Firefox", QStringLiteral("mybank.example")},
        {"Bank statements - Chromium", QStringLiteral("mybank.example")},
        {"mail.corp.example/inbox - Chromium", QStringLiteral("mail.corp.example")},
        {"shop.example.org/cart — Mozilla Firefox", QStringLiteral("shop.example.org")},
        {"Githubbers united - Chromium", std::nullopt},
        {"New Tab - Chromium", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoFill::hostFromTitle(QString::fromUtf8(c.title), logins), c.host) << c.title;
}

TEST(AutoFillTest, CopiedSecretClearsAfter45SecondsOnlyWhileStillOurs) {
    FillFixture f;
    f.fill.copy(QStringLiteral("first"));
    f.clock.advance(30);
    f.fill.copy(QStringLiteral("second"));
    // The times add up as 30 + 15 = 45 s for the first copy and 15 s for the second. Another 29 s
    // make the second 44 s old, and one more reaches the limit, where it is cleared at exactly 45
    // s.
    f.clock.advance(15);
    f.fill.clearIfDue(); // 45 s after the first copy: the second is not due
    EXPECT_EQ(f.pasteboard.plain, QStringLiteral("second"));
    f.clock.advance(29);
    f.fill.clearIfDue();
    EXPECT_EQ(f.pasteboard.plain, QStringLiteral("second"));
    f.clock.advance(1);
    f.fill.clearIfDue();
    EXPECT_FALSE(f.pasteboard.plain);
    EXPECT_EQ(f.pasteboard.clears, 1);

    // Another program's copy in between is left alone.
    f.fill.copy(QStringLiteral("third"));
    f.pasteboard.offerText(QStringLiteral("theirs"));
    f.clock.advance(45);
    f.fill.clearIfDue();
    EXPECT_EQ(f.pasteboard.plain, QStringLiteral("theirs"));

    // A plain copy of a user name is never cleared.
    f.fill.copy(QStringLiteral("fourth"));
    // Takes the place of a secret that is due within the 60 s below, so the plain copy must also
    // drop that secret's pending clear.
    f.fill.copyPlain(QStringLiteral("ann"));
    f.clock.advance(60);
    f.fill.clearIfDue();
    EXPECT_EQ(f.pasteboard.plain, QStringLiteral("ann"));
    EXPECT_FALSE(f.pasteboard.isConcealed());
}

} // namespace
