/*
 * Moves the pointer of the X server over controls of the running program and checks which tips
 * appear while none of its windows is active. The fixture starts the program in the test process
 * for each test, so the tests find widgets through the panel, drive the state through the models
 * and read QToolTip directly. Pointer moves go through a separate X client and reach the widgets
 * as ordinary input. One test expects Qt's tips on the notch, a banner and the open panel; the
 * other expects a rail button to show its own label and no tip.
 */
#include "app/AppDelegate.h"

#include "app/NotchController.h"
#include "app/NotchWindow.h"
#include "app/TabButton.h"
#include "app/TabRail.h"
#include "backdrop/BackdropView.h"
#include "reminders/AffirmationBanner.h"
#include "reminders/Affirmations.h"
#include "studio/RecordingControlsRow.h"
#include "studio/ScreenRecorder.h"
#include "support/TestModels.h"
#include "support/WidgetTesting.h"
#include "tool/NotchModel.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QToolTip>

#include <optional>

#include "DesktopRun.h"
#include "support/X11Client.h"

namespace {

// The program on the test display, its windows never made active: the
// pointer rests on a control and the tip Qt itself shows is looked for.
class X11ToolTipsTest : public ::testing::Test, protected DesktopRun {
protected:
    void SetUp() override {
        if (!hasTestDisplay() || QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs the Xvfb of tests/support/xvfb.sh";
        ASSERT_TRUE(x.display);
        markOnboarded();
        ASSERT_TRUE(start(desktopServices(Clock::system())));
    }
    // Ends the program here, while the fixture's other members still exist.
    void TearDown() override { delegate.reset(); }

    // Rests the pointer on `global` (coming from a point beside it, as a hand
    // does) and waits for the tip; the tip's text, or nothing.
    std::optional<QString> tipAt(QPoint global, const QString& expected) {
        // A tip left from an earlier control could otherwise satisfy the wait below.
        QToolTip::hideText();
        // Stopping 3 px to the left first makes the last step a real movement, even if the pointer
        // already rested on the target.
        x.moveTo(global.x() - 3, global.y());
        spinFor(100);
        x.moveTo(global.x(), global.y());
        // On a timeout the text that did show is returned, so the failed comparison prints it;
        // nullopt means that no tip was up at all.
        if (!waitUntil([&] { return QToolTip::isVisible() && QToolTip::text() == expected; }, 5000))
            return QToolTip::isVisible() ? std::optional<QString>(QToolTip::text()) : std::nullopt;
        return QToolTip::text();
    }

    // Qt shows tips in a top-level widget of a private class, which can only be recognised by its
    // name. The image is null when no tip is up.
    static QImage shownTip() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible())
                return w->grab().toImage();
        return {};
    }

    X11Client x;
};

} // namespace

TEST_F(X11ToolTipsTest, TheNotchThePanelAndABannerShowTheirTipsWithoutTheKeyboard) {
    NotchPanel& panel = delegate->notch()->panel();
    ASSERT_TRUE(waitUntil([&] { return x.viewable(Window(panel.winId())); }));
    // Parks the pointer well below the notch, so that nothing is hovered before the test asks for
    // it.
    x.moveTo(960, 900);
    spinFor(300);

    // The closed notch: the discard pill of a running recording.
    ScreenRecorder& recorder = delegate->models()->get<ScreenRecorder>();
    // Setting the phase is enough to bring up the strip.
    recorder.setPhase(ScreenRecorder::Phase::recording());
    // The strip may be deleted when the phase goes back to idle. The QPointer then turns null,
    // which the wait after that accepts as well as a hidden strip.
    QPointer<RecordingControlsRow> strip;
    ASSERT_TRUE(waitUntil([&] {
        for (RecordingControlsRow* r : panel.findChildren<RecordingControlsRow*>())
            if (r->isVisible())
                strip = r;
        return strip != nullptr;
    }));
    spinFor(800); // settled under the notch
    std::optional<QPoint> discard;
    // The strip answers for its tips by position, so the pill is searched for along the middle
    // line, from the left. The target lies 4 px past the first hit, off the pill's edge: a hit at
    // 20 gives 24.
    for (int px = 0; px < strip->width() && !discard; ++px)
        if (strip->toolTipAt(QPointF(px, strip->height() / 2.0)) == "Discard this recording")
            discard = QPoint(px + 4, strip->height() / 2);
    ASSERT_TRUE(discard);
    EXPECT_EQ(tipAt(strip->mapToGlobal(*discard), "Discard this recording"), "Discard this recording");
    widgettest::saved(shownTip(), "tooltips", "notch-discard");
    // Checked right after the tip was up, since a tip shown by an active window would prove
    // nothing here.
    EXPECT_FALSE(QApplication::activeWindow()) << "the tip showed without the keyboard";
    recorder.setPhase(ScreenRecorder::Phase::idle());
    x.moveTo(960, 900);
    // The strip goes with the recording, and its tip with it.
    ASSERT_TRUE(waitUntil([&] { return (!strip || !strip->isVisible()) && !QToolTip::isVisible(); }));

    // A banner under the closed notch.
    ASSERT_TRUE(waitUntil([&] { return delegate->affirmationsMayShow(); }));
    delegate->affirmations()->show("Progress, not perfection.");
    AffirmationBanner* banner = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (AffirmationBanner* b : panel.findChildren<AffirmationBanner*>())
            if (b->isVisible())
                banner = b;
        return banner != nullptr;
    }));
    spinFor(800);
    EXPECT_EQ(tipAt(banner->mapToGlobal(banner->rect().center()), "Click to dismiss"), "Click to dismiss");
    widgettest::saved(shownTip(), "tooltips", "banner-affirmation");
    EXPECT_FALSE(delegate->model()->expanded()) << "resting on the banner does not open the panel";
    x.moveTo(960, 900);

    // The open panel: the Backdrop's play button.
    delegate->model()->expand(NotchModel::Tab::backdrop);
    BackdropView* page = nullptr;
    // Looked up anew in each round, because the page may not exist yet when the panel starts to
    // open.
    ASSERT_TRUE(waitUntil([&] {
        page = panel.findChild<BackdropView*>();
        return page && page->isVisible();
    }));
    QAbstractButton* play = nullptr;
    // The start of the tip is enough to pick the button; the whole text is compared with
    // playHelp() below.
    for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
        if (b->toolTip().startsWith("Play / pause"))
            play = b;
    ASSERT_TRUE(play);
    // The panel is still moving while it opens. The button's screen position is taken after this
    // pause, or the pointer would rest beside it.
    spinFor(800);
    const QString help = page->playHelp();
    EXPECT_EQ(tipAt(play->mapToGlobal(play->rect().center()), help), help);
    widgettest::saved(shownTip(), "tooltips", "panel-backdrop-play");
    EXPECT_TRUE(delegate->model()->expanded());
}

TEST_F(X11ToolTipsTest, ARailButtonShowsItsNameOnceWithNoTipOverIt) {
    NotchPanel& panel = delegate->notch()->panel();
    ASSERT_TRUE(waitUntil([&] { return x.viewable(Window(panel.winId())); }));
    delegate->model()->expand(NotchModel::Tab::today);
    TabRail* rail = nullptr;
    // The rail can be visible before it has buttons, so the wait asks for both.
    ASSERT_TRUE(waitUntil([&] {
        rail = panel.findChild<TabRail*>();
        return rail && rail->isVisible() && !rail->buttons().isEmpty();
    }));
    TabButton* passwords = nullptr;
    for (TabButton* b : rail->buttons())
        if (b->tab() == NotchModel::Tab::passwords)
            passwords = b;
    ASSERT_TRUE(passwords);
    ASSERT_TRUE(waitUntil([&] { return passwords->isVisible(); }));
    spinFor(800);
    const QPoint centre = passwords->mapToGlobal(passwords->rect().center());
    // The same approach from the side as in tipAt(), which cannot be used here because it waits
    // for a tip to appear.
    x.moveTo(centre.x() - 2, centre.y());
    spinFor(100);
    x.moveTo(centre.x(), centre.y());
    ASSERT_TRUE(waitUntil([&] { return passwords->showsLabel(); }));
    // Long past the wait after which the tips above showed.
    EXPECT_FALSE(waitUntil([] { return QToolTip::isVisible(); }, 2500)) << QToolTip::text().toStdString();
    // The label must outlast the 2.5 s spent watching for a tip, so the button is still hovered
    // and the missing tip means something.
    EXPECT_TRUE(passwords->showsLabel());
    EXPECT_EQ(passwords->labelTitle(), "Passwords");
}
