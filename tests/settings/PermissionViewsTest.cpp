#include "settings/PermissionViews.h"

#include "SettingsTesting.h"

#include <gtest/gtest.h>

namespace {

using Device = PermissionProbes::Device;

QStringList shown(const PermissionView& view) {
    QStringList list;
    for (PermissionEntry* e : view.entries())
        list << permissionRaw(e->permission());
    return list;
}

TEST(PermissionViews, UnavailableEntriesAreLeftOutOfBoth) {
    SettingsHarness h;
    h.readings.camera = Device::none;
    h.permissions->refresh();
    PermissionList list(*h.store, *h.permissions, false);
    PermissionGrid grid(*h.store, *h.permissions);
    const QStringList expected{"calendar", "microphone", "screen", "accessibility", "media", "location"};
    EXPECT_EQ(shown(list), expected) << "no camera and no Claude Code";
    EXPECT_EQ(shown(grid), expected);

    // Installing the tool brings its entry, with Connect.
    h.readings.claudeInstalled = true;
    h.permissions->refresh();
    ASSERT_TRUE(list.entry(Permission::claude));
    ASSERT_TRUE(list.entry(Permission::claude)->action()->chip());
    EXPECT_EQ(list.entry(Permission::claude)->action()->chip()->title(), "Connect");
    EXPECT_EQ(list.entry(Permission::calendar)->action()->chip()->title(), "Allow");
}

// Each status and the control it ends its entry with.
TEST(PermissionViews, EachStatusHasItsControl) {
    struct Case {
        const char* what;
        std::function<void(SettingsHarness&)> set;
        Permission permission;
        QString chip; // empty: none
        QString text;
    };
    const QList<Case> cases{
        {"granted", [](SettingsHarness&) {}, Permission::microphone, {}, "Allowed"},
        {"not asked", [](SettingsHarness&) {}, Permission::calendar, "Allow", {}},
        {"calendar refused",
         [](SettingsHarness& h) { h.calendars.current = Calendars::Access::denied; },
         Permission::calendar,
         "Open Settings",
         {}},
        {"camera refused",
         [](SettingsHarness& h) { h.readings.camera = Device::notAllowed; },
         Permission::camera,
         "How to allow",
         {}},
        {"screen refused after asking",
         [](SettingsHarness& h) {
             h.readings.screenCapture = false;
             h.defaults.setBool(PermissionCenter::askedScreenRecordingKey, true);
         },
         Permission::screen,
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsHarness h;
        c.set(h);
        h.permissions->refresh();
        PermissionList list(*h.store, *h.permissions, true);
        PermissionEntry* e = list.entry(c.permission);
        ASSERT_TRUE(e);
        PermissionAction* action = e->action();
        EXPECT_EQ(action->chip() ? action->chip()->title() : QString(), c.chip);
        EXPECT_EQ(action->text(), c.text);
        EXPECT_EQ(e->detail(), permissionInfo(c.permission).purpose);
    }
}

TEST(PermissionViews, ALaterEntryShowsItsWaitingTextAndNoButton) {
    PermissionEntry entry(Permission::media, PermissionEntry::Shape::row, [] {});
    entry.setStatus(PermissionStatus::later(PermissionCenter::mediaLaterText()));
    EXPECT_EQ(entry.detail(), "Asks when you first control Music or Spotify");
    EXPECT_EQ(entry.action()->text(), "Later");
    EXPECT_FALSE(entry.action()->chip());
}

TEST(PermissionViews, PressingAChipRequestsThroughTheRegistry) {
    SettingsHarness h;
    h.readings.claudeInstalled = true;
    h.readings.locationService = false;
    h.permissions->refresh();
    PermissionGrid grid(*h.store, *h.permissions, [&](const QString& text) { h.toasts << text; });

    widgettest::click(*grid.entry(Permission::claude)->action()->chip());
    EXPECT_TRUE(h.store->settings().aiClaudeLinked) << "the link is saved";
    EXPECT_EQ(h.permissions->statusOf(Permission::claude).kind, PermissionStatus::Kind::granted);
    widgettest::spinUntil([&] { return grid.entry(Permission::claude)->action()->text() == "Allowed"; }, 500);
    EXPECT_EQ(grid.entry(Permission::claude)->action()->text(), "Allowed");

    // No dialog for the location here: what to do, in one sentence.
    widgettest::click(*grid.entry(Permission::location)->action()->chip());
    ASSERT_EQ(h.toasts.size(), 1);
    EXPECT_EQ(h.toasts[0], h.permissions->statusOf(Permission::location).text);

    widgettest::click(*grid.entry(Permission::calendar)->action()->chip());
    EXPECT_EQ(h.calendars.probes, 1);
}

TEST(PermissionViews, AShownViewRefreshesAtOnceAndEveryTwoSecondsUntilHidden) {
    SettingsHarness h;
    h.readings.claudeInstalled = true;
    h.store->updateSettings([](Preferences& s) { s.aiClaudeLinked = true; });
    h.permissions->refresh();
    PermissionList list(*h.store, *h.permissions, false);
    EXPECT_FALSE(list.refreshing());
    EXPECT_EQ(h.permissions->statusOf(Permission::claude).kind, PermissionStatus::Kind::notAsked);
    list.show();
    EXPECT_TRUE(list.refreshing());
    EXPECT_EQ(h.permissions->statusOf(Permission::claude).kind, PermissionStatus::Kind::granted)
        << "the saved link is read as the view appears";
    // A change made elsewhere shows with the next tick.
    h.readings.keyPosting = false;
    list.tick();
    EXPECT_EQ(list.entry(Permission::accessibility)->action()->chip()->title(), "How to allow");
    list.hide();
    EXPECT_FALSE(list.refreshing());
}

TEST(PermissionViews, TheReopenHintOnlyAfterAskingForScreenCapture) {
    SettingsHarness h;
    h.readings.screenCapture = false;
    h.permissions->refresh();
    PermissionList list(*h.store, *h.permissions, true);
    EXPECT_FALSE(list.reopenHintShown());
    h.permissions->request(Permission::screen);
    EXPECT_TRUE(list.reopenHintShown());
    h.readings.screenCapture = true;
    h.permissions->refresh();
    EXPECT_FALSE(list.reopenHintShown());
}

TEST(PermissionViews, TheDenseListHasSmallerRows) {
    SettingsHarness h;
    PermissionList dense(*h.store, *h.permissions, true);
    PermissionList roomy(*h.store, *h.permissions, false);
    EXPECT_EQ(dense.entries()[0]->height(), 34);
    EXPECT_EQ(roomy.entries()[0]->height(), 46);
}

} // namespace
