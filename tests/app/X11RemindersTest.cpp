/*
 * Takes one custom reminder from being saved, through its banner under the notch and a real click
 * on Done, to the data file written at the end. The program's clock is the test's own and moves
 * only when advanced, while waits for windows and animations pass in real time. The later stages
 * reuse the same running program for a reminder in the open panel and an affirmation under the
 * closed one, so each stage has to clear what it made due before the next.
 */
#include "app/AppDelegate.h"

#include "StoreHarness.h"
#include "app/CapturePrivacy.h"
#include "app/NotchController.h"
#include "support/TestModels.h"
#include "tool/NotchModel.h"
#include "app/NotchWindow.h"
#include "app/Updater.h"
#include "platform/HotKeyCenter.h"
#include "platform/Screens.h"
#include "platform/Workspace.h"
#include "reminders/AffirmationBanner.h"
#include "reminders/Affirmations.h"
#include "reminders/ReminderBanner.h"
#include "reminders/Reminders.h"
#include "services/HotKeys.h"
#include "support/FakeCalendars.h"
#include "support/FakeDesktopEntries.h"
#include "support/FakeDisplayInhibitor.h"
#include "support/FakePasteboard.h"
#include "support/FakePowerEvents.h"
#include "support/FakeUserDefaults.h"
#include "support/FakeWindowSharing.h"
#include "support/WidgetTesting.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "DesktopRun.h"
#include "support/X11Client.h"

namespace {

// The program on the test display with a clock the test moves, so a
// reminder's minute passes at once.
class X11RemindersTest : public ::testing::Test, protected DesktopRun {
protected:
    void SetUp() override {
        if (!hasTestDisplay() || QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs the Xvfb of tests/support/xvfb.sh";
        ASSERT_TRUE(x.display);
    }
    // The delegate belongs to the base class and would otherwise outlive the X connection declared
    // here.
    void TearDown() override { delegate.reset(); }

    void launch() {
        markOnboarded();
        ASSERT_TRUE(start(desktopServices(h.clock)));
    }

    X11Client x;
};

TEST_F(X11RemindersTest, AReminderDueAMinuteAfterStartIsAnsweredFromItsBanner) {
    launch();
    Reminders& reminders = delegate->models()->get<Reminders>();
    // Due exactly 60 s from now, the same step the clock is advanced by below, so the tick lands
    // on the due moment itself.
    CustomReminder call = CustomReminder::make(h.clock.now().addSecs(60));
    call.title = "Call the bakery";
    reminders.save(call);
    NotchPanel& panel = delegate->notch()->panel();
    ASSERT_TRUE(waitUntil([&] { return x.viewable(Window(panel.winId())); }));

    h.clock.advance(60);
    // The tick is called by hand with the new time, so the reminder is due on the next line
    // without waiting for a timer.
    delegate->activityTick(h.clock.now());
    ASSERT_TRUE(reminders.due());
    EXPECT_EQ(reminders.due()->message, "Call the bakery");
    // Comparing the whole list also catches a sound played twice.
    EXPECT_EQ(h.sounds.played, QStringList{"Blow"});
    EXPECT_FALSE(delegate->affirmationsMayShow()) << "a due reminder holds affirmations back";

    // The banner shows below the collapsed notch.
    ReminderBanner* banner = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // A banner can count as visible inside a hidden window, so its window is checked as well.
        for (ReminderBanner* b : panel.findChildren<ReminderBanner*>())
            if (b->isVisible() && b->window()->isVisible())
                banner = b;
        return banner != nullptr;
    }));
    EXPECT_FALSE(delegate->model()->expanded());
    // Once its arrival has settled, it sits under the notch, not over it.
    const int notchBottom = int(delegate->model()->metrics().height) - 1;
    // One pixel of overlap is allowed: a notch height of 32 gives 31, and a top edge at 31 or
    // lower down the screen passes. This counts from the top of the screen, where y is 0.
    EXPECT_TRUE(waitUntil([&] { return banner->mapToGlobal(QPoint(0, 0)).y() >= notchBottom; }, 2000))
        << banner->mapToGlobal(QPoint(0, 0)).y();
    // Lets the arrival finish before the height is measured and the picture taken.
    spinFor(600);
    EXPECT_EQ(banner->height(), ReminderBanner::bannerHeight);

    widgettest::render(panel, "reminders", "notch-collapsed-reminder");

    auto* done = banner->findChild<QAbstractButton*>("done");
    ASSERT_TRUE(done);
    // Qt's global position is used as X root pixels, which agree at a device pixel ratio of 1.
    const QPoint centre = done->mapToGlobal(done->rect().center());
    // The panel takes clicks only where the pointer rests over it.
    x.moveTo(centre.x(), centre.y());
    spinFor(400);
    EXPECT_FALSE(delegate->model()->expanded()) << "resting on the banner does not open the panel";
    x.click(centre.x(), centre.y());
    ASSERT_TRUE(waitUntil([&] { return !reminders.due(); }));

    // The open panel shows a due reminder at its foot, over the page.
    reminders.setDue(Reminders::Due::health(Reminders::Kind::stretch));
    delegate->model()->expand(NotchModel::Tab::reminders);
    ASSERT_TRUE(waitUntil([&] { return delegate->model()->expanded(); }));
    spinFor(900);
    widgettest::render(panel, "reminders", "notch-expanded-reminder");
    // Clears the due reminder, so that the open panel alone is what holds affirmations back in the
    // next check. Once the panel has collapsed, the same question has to give true.
    reminders.done();

    // An affirmation under the closed notch; the open panel holds it back.
    EXPECT_FALSE(delegate->affirmationsMayShow());
    delegate->model()->collapse();
    ASSERT_TRUE(waitUntil([&] { return !delegate->model()->expanded(); }));
    EXPECT_TRUE(delegate->affirmationsMayShow());
    delegate->affirmations()->show("Progress, not perfection.");
    ASSERT_TRUE(waitUntil([&] {
        const auto shown = panel.findChildren<AffirmationBanner*>();
        return std::any_of(shown.begin(), shown.end(), [](AffirmationBanner* b) { return b->isVisible(); });
    }));
    spinFor(600);
    widgettest::render(panel, "reminders", "notch-collapsed-affirmation");

    // Ending the program this way writes the data file, which is read straight afterwards with no
    // wait for a delayed save.
    delegate->applicationWillTerminate();
    QFile file(h.dataPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject data = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonArray saved = data["settings"].toObject()["customReminders"].toArray();
    // The stretch reminder was only set as due, never saved as a custom one, so a single entry is
    // expected.
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].toObject()["title"].toString(), "Call the bakery");
    // The default of true makes a missing "enabled" key fail the check instead of passing as
    // switched off.
    EXPECT_FALSE(saved[0].toObject()["enabled"].toBool(true)) << "Done switches a one-off reminder off";
}

} // namespace
