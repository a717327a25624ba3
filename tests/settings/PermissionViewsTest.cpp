/*
 * Checks the two views of the permission registry, the list and the grid: which entries they show,
 * which control ends each entry, and how a change of status reaches the screen. A test sets
 * readings in the harness, refreshes the registry and reads the entries; presses on a chip go back
 * through the registry as requests. A shown view also refreshes by itself, which tests trigger
 * with tick() instead of waiting. Animated changes are stepped by hand with a manual driver, so
 * that frames can be taken at exact times.
 */
#include "settings/PermissionViews.h"

#include "SettingsTesting.h"
#include "support/ManualAnimationDriver.h"
#include "ui/SpringValue.h"
#include "ui/Transition.h"

#include <gtest/gtest.h>

namespace {

using Device = PermissionProbes::Device;

// Raw names in the order of the view's entries, so one comparison covers both which entries are
// there and how they are sorted.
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
    // Both views already exist, so the new entry has to appear through the registry's refresh
    // without building them again.
    h.permissions->refresh();
    // Stops the test before a missing entry or chip would be used as a null pointer.
    ASSERT_TRUE(list.entry(Permission::claude));
    ASSERT_TRUE(list.entry(Permission::claude)->action()->chip());
    EXPECT_EQ(list.entry(Permission::claude)->action()->chip()->title(), "Connect");
    EXPECT_EQ(list.entry(Permission::calendar)->action()->chip()->title(), "Allow");
}

// Each status and the control it ends its entry with.
TEST(PermissionViews, EachStatusHasItsControl) {
    // An empty chip or text means that the control must not be there, not that it goes unchecked.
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
             // With the flag set, the missing capture reads as denied. Such an entry has neither
             // chip nor text of its own.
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
        // A missing chip is turned into an empty title, so it compares equal to a case that
        // expects none.
        EXPECT_EQ(action->chip() ? action->chip()->title() : QString(), c.chip);
        EXPECT_EQ(action->text(), c.text);
        // The purpose stays in place for all of these statuses, refusals included.
        EXPECT_EQ(e->detail(), permissionInfo(c.permission).purpose);
    }
}

// The entry stands alone here, without a registry, and gets its status directly. The status's text
// takes the place of the purpose.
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
    // The third argument receives the sentences that requests answer with; here they are collected
    // as toasts.
    PermissionGrid grid(*h.store, *h.permissions, [&](const QString& text) { h.toasts << text; });

    widgettest::click(*grid.entry(Permission::claude)->action()->chip());
    EXPECT_TRUE(h.store->settings().aiClaudeLinked) << "the link is saved";
    EXPECT_EQ(h.permissions->statusOf(Permission::claude).kind, PermissionStatus::Kind::granted);
    // The registry and the store have the link at once, while the control gets up to half a second
    // to follow.
    widgettest::spinUntil([&] { return grid.entry(Permission::claude)->action()->text() == "Allowed"; }, 500);
    EXPECT_EQ(grid.entry(Permission::claude)->action()->text(), "Allowed");

    // No dialog for the location here: what to do, in one sentence.
    widgettest::click(*grid.entry(Permission::location)->action()->chip());
    // One toast in all, so linking Claude before it said nothing.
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
    // A plain refresh does not read the link saved in the store, so the entry stays at not asked
    // until the view is shown.
    EXPECT_EQ(h.permissions->statusOf(Permission::claude).kind, PermissionStatus::Kind::notAsked);
    list.show();
    EXPECT_TRUE(list.refreshing());
    EXPECT_EQ(h.permissions->statusOf(Permission::claude).kind, PermissionStatus::Kind::granted)
        << "the saved link is read as the view appears";
    // A change made elsewhere shows with the next tick.
    h.readings.keyPosting = false;
    // Stands in for the two-second timer, so the test need not wait for it.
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
    // The list is neither rebuilt nor shown in this test, so the hint has to follow the registry's
    // own changes.
    h.permissions->request(Permission::screen);
    EXPECT_TRUE(list.reopenHintShown());
    h.readings.screenCapture = true;
    h.permissions->refresh();
    EXPECT_FALSE(list.reopenHintShown());
}

TEST(PermissionViews, TheDenseListHasSmallerRows) {
    SettingsHarness h;
    // The last argument chooses the dense form: rows of 34 instead of 46.
    PermissionList dense(*h.store, *h.permissions, true);
    PermissionList roomy(*h.store, *h.permissions, false);
    EXPECT_EQ(dense.entries()[0]->height(), 34);
    EXPECT_EQ(roomy.entries()[0]->height(), 46);
}

// A status that changes on screen swaps the control with the quick spring:
// "Allowed" grows in as the chip fades, and the card's ground and border
// ease to the granted look. Out of sight it all changes at once.
TEST(PermissionViews, AStatusChangeOnScreenIsAnimated) {
    ManualAnimationDriver driver;
    SettingsHarness h;
    h.permissions->refresh();
    PermissionGrid grid(*h.store, *h.permissions);
    grid.resize(440, 420);
    grid.show();
    driver.advance(0);
    PermissionEntry* card = grid.entry(Permission::calendar);
    ASSERT_TRUE(card);
    ASSERT_EQ(card->action()->chip()->title(), "Allow");
    // The look runs from 0, not granted, to 1, granted; the card's ground and border follow it.
    EXPECT_EQ(card->grantedLook().value(), 0.0);
    // The first appearance is no change of status, so nothing may be moving yet.
    EXPECT_EQ(transitions::running(), 0);

    h.calendars.current = Calendars::Access::granted;
    grid.tick();
    EXPECT_EQ(card->action()->text(), "Allowed");
    EXPECT_EQ(transitions::running(), 2) << "the chip leaves as Allowed arrives";
    ASSERT_TRUE(card->grantedLook().moving());
    QList<QVariantAnimation*> moving = motiontest::running(*card, springQuick());
    // Two control transitions and one look, all on the quick spring. They are collected together
    // because each frame needs all three at the same instant.
    ASSERT_EQ(moving.size(), 3) << "the two controls and the card's look";
    // The end frame is taken 1 ms before the duration, while the animations are still under way.
    for (const auto& [ms, moment] : {std::pair{0, "start"}, {60, "middle"}, {moving[0]->duration() - 1, "end"}}) {
        for (QVariantAnimation* a : moving)
            motionframes::at(a, ms);
        motiontest::frame(*card, QStringLiteral("permission-card-") + QLatin1String(moment));
    }
    // The look goes from 0 to 1, so its value is the spring's displacement itself. The spring
    // counts in seconds: 60 ms is 0.06.
    EXPECT_NEAR(motionframes::at(card->grantedLook().animation(), 60), springQuick().displacement(0.06), 1e-9);
    // Placing the animations at fixed times has held them still; they must run again for the
    // driver to carry them to their end.
    for (QVariantAnimation* a : moving)
        a->resume();
    driver.advance(int(springQuick().settleDuration() * 1000) + 20);
    EXPECT_EQ(transitions::running(), 0);
    EXPECT_FALSE(card->grantedLook().moving());
    EXPECT_EQ(card->grantedLook().value(), 1.0);

    // The same refresh again moves nothing.
    grid.tick();
    EXPECT_EQ(transitions::running(), 0);

    grid.hide();
    h.calendars.current = Calendars::Access::denied;
    // Refreshed through the registry, since the hidden grid no longer does it. The new chip and
    // the look's 0.0 have to be there without the driver moving.
    h.permissions->refresh();
    EXPECT_EQ(card->action()->chip()->title(), "Open Settings");
    EXPECT_EQ(transitions::running(), 0);
    EXPECT_EQ(card->grantedLook().value(), 0.0);
}

// A list row swaps its control the same way.
TEST(PermissionViews, AListRowSwapsItsControlOnScreen) {
    ManualAnimationDriver driver;
    SettingsHarness h;
    h.permissions->refresh();
    PermissionList list(*h.store, *h.permissions, false);
    // Uses the list's own preferred height, so that the row is captured at its natural size.
    list.resize(520, list.sizeHint().height());
    list.show();
    driver.advance(0);
    PermissionEntry* row = list.entry(Permission::calendar);
    ASSERT_TRUE(row);
    h.calendars.current = Calendars::Access::granted;
    list.tick();
    EXPECT_EQ(row->action()->text(), "Allowed");
    // One control leaves while the other arrives, which makes two.
    EXPECT_EQ(transitions::running(), 2);
    driver.advance(0);
    motiontest::frame(*row, "permission-row-start");
    // The driver moves all running animations together here, so the frames need no placing one by
    // one: 0 ms, 60 ms, then past the settling time.
    driver.advance(60);
    motiontest::frame(*row, "permission-row-middle");
    driver.advance(int(springQuick().settleDuration() * 1000) + 20);
    EXPECT_EQ(transitions::running(), 0);
    motiontest::frame(*row, "permission-row-end");
}

} // namespace
