// The app lock's card in the Privacy settings, over the app lock itself.

#include "apps/AppLock.h"
#include "apps/AppLockLinks.h"
#include "apps/AppLockTool.h"
#include "model/Store.h"
#include "support/FakeOwnerAuthentication.h"
#include "support/FakeWorkspace.h"
#include "support/StoreEnvironment.h"
#include "support/ToolCards.h"
#include "support/WidgetTesting.h"
#include "ui/SettingsRows.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

using Result = OwnerAuthentication::Result;

// Fills in just the id, the process and the class; the other WindowInfo fields keep their
// defaults.
WindowInfo window(quint64 id, qint64 pid, const char* cls) {
    WindowInfo w;
    w.id = id;
    w.ownerPid = pid;
    w.ownerIdentifier = QString::fromLatin1(cls);
    return w;
}

// Members are built in the order declared and destroyed in reverse. The store takes its services
// from env, and the lock and the context hold on to members above them, so a new member belongs
// below whatever it refers to.
struct AppLockCard : ::testing::Test {
    StoreEnvironment env;
    Store store{env.services()};
    LockPrompts prompts;
    FakeWorkspace workspace;
    FakeOwnerAuthentication auth;
    AppLock lock{workspace, &auth, env.clock};
    // The usage page knows the editor by the name its entry had.
    AppLockLinks names{
        .appName = [](const QString& id) { return id == u"editor" ? QStringLiteral("Old Editor") : id; },
        .appIcon = [](const QString&) { return QIcon(); }};
    ToolModels models;
    NotchToolContext context{store, models, env.clock};
    int collapses = 0;

    void SetUp() override {
        workspace.windowList = QList<WindowInfo>{window(1, 101, "Editor"), window(2, 202, "Mail")};
        // Class "Editor" becomes the id "editor", which is the form lockedApps holds, so window 1
        // counts as the locked app's.
        lock.appIDForClass = [](const QString& cls) { return cls.toLower(); };
        lock.successLingerMs = 0;
        lock.failureLingerMs = 0;
        lock.rehideMs = 0;
        store.updateSettings([](Preferences& p) { p.lockedApps = {QStringLiteral("editor")}; });
        lock.attach(&store, &prompts);
        models.lend(&lock);
        // The template argument is spelled out so that the fake is lent as the interface Dialogs
        // and not as its own class.
        models.lend<Dialogs>(&env.dialogs);
        models.lend(&names);
    }
    std::unique_ptr<QWidget> card() {
        auto built = toolCard(appLockTool(), SettingsPane::privacy, context, [this] { ++collapses; });
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(built);
        if (built)
            built->show();
        return built;
    }
    // Finds a row by its accessible name, which is the app id and not the name shown. Null means
    // no such row, and the removal test waits for that.
    static QWidget* row(QWidget& card, const QString& id) {
        for (QWidget* w : card.findChildren<QWidget*>())
            if (w->accessibleName() == id)
                return w;
        return nullptr;
    }
};

TEST_F(AppLockCard, TheLockedAppsGoByTheUsagePagesNamesAndTheirRemovalAsksTheOwner) {
    auto built = card();
    QWidget* editor = row(*built, QStringLiteral("editor"));
    ASSERT_TRUE(editor);
    QStringList texts;
    for (QLabel* label : editor->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Old Editor"))) << texts.join(u',').toStdString();

    auth.result = Result::failed;
    // The row found above is clicked again further down, so a refused removal has to leave that
    // very widget in place.
    widgettest::click(*editor->findChild<RemoveButton*>());
    EXPECT_EQ(auth.reasons.size(), 1) << "the card goes through the lock, which asks";
    EXPECT_TRUE(lock.isLocked(QStringLiteral("editor")));

    auth.result = Result::success;
    widgettest::click(*editor->findChild<RemoveButton*>());
    // The lock drops the app first and the card follows, so each is waited for by itself.
    ASSERT_TRUE(widgettest::spinUntil([&] { return !lock.isLocked(QStringLiteral("editor")); }));
    ASSERT_TRUE(widgettest::spinUntil([&] { return !row(*built, QStringLiteral("editor")); }));
}

TEST_F(AppLockCard, TheMenuLocksARunningAppOrAsksForOneAfterClosingTheNotch) {
    auto built = card();
    ValueMenu* menu = nullptr;
    for (ValueMenu* m : built->findChildren<ValueMenu*>())
        if (m->valueText() == u"Lock an app")
            menu = m;
    ASSERT_TRUE(menu);
    menu->showMenu();
    QMenu* open = menu->openMenu();
    ASSERT_TRUE(open);
    // The editor is locked already; the mail has no name of its own.
    EXPECT_EQ(widgettest::menuTexts(open), (QStringList{"mail", "-", "Choose from Applications…"}));
    widgettest::menuAction(open, QStringLiteral("mail"))->trigger();
    EXPECT_TRUE(store.settings().lockedApps.contains(QStringLiteral("mail")));
    open->close();
    // The closed menu may be waiting for its deferred deletion. Delivering that here makes sure
    // that the menu opened next is a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // An empty answer stands for a cancelled dialog: the question still counts as asked, and the
    // notch still collapses once.
    env.dialogs.answerOpen(std::nullopt);
    menu->showMenu();
    ASSERT_TRUE(menu->openMenu());
    widgettest::menuAction(menu->openMenu(), QStringLiteral("Choose from Applications…"))->trigger();
    EXPECT_EQ(collapses, 1);
    EXPECT_EQ(env.dialogs.openRequests.size(), 1u);
}

} // namespace
