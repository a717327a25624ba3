/*
 * Checks that windows can be kept out of screen captures and shown again. CapturePrivacy sets a
 * sharing type on the application's windows through a WindowSharing layer, and a fake layer counts
 * reads and changes. After the first apply() it also watches for windows shown later. The last
 * test uses the X11 layer itself.
 */
#include "app/CapturePrivacy.h"
#include "platform/linux/X11WindowSharing.h"
#include "support/FakeWindowSharing.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <QWindow>

#include <memory>

namespace {

using Type = WindowSharing::Type;

// Lets the event loop run one pass and wait, as it does between events.
void passEventLoop() {
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

class CapturePrivacyTest : public ::testing::Test {
protected:
    // The vector holds pointers, so a reference returned earlier stays valid when a later call
    // makes the vector grow.
    QWindow& window() {
        windows_.push_back(std::make_unique<QWindow>());
        return *windows_.back();
    }

    FakeWindowSharing sharing;
    std::vector<std::unique_ptr<QWindow>> windows_;
};

TEST_F(CapturePrivacyTest, HidesEveryWindowAndLeavesExemptOnesAlone) {
    QWindow& panel = window();
    QWindow& bubble = window();
    CapturePrivacy privacy(sharing);
    // Exempting comes before apply(), so the bubble is passed over from the start and keeps
    // readOnly.
    privacy.exempt(&bubble);
    privacy.apply(true);
    EXPECT_EQ(sharing.sharingType(panel), Type::none);
    EXPECT_EQ(sharing.sharingType(bubble), Type::readOnly);
    EXPECT_TRUE(privacy.hidden());
}

TEST_F(CapturePrivacyTest, WindowsShownLaterAreHiddenAsTheyAreShown) {
    CapturePrivacy privacy(sharing);
    privacy.apply(true);
    QWindow& later = window();
    later.show();
    // No event loop pass follows show(), so the type must already be set while the window is being
    // shown.
    EXPECT_EQ(sharing.sharingType(later), Type::none);
}

TEST_F(CapturePrivacyTest, NothingIsReadWhileNoWindowIsShown) {
    window().show();
    CapturePrivacy privacy(sharing);
    privacy.apply(true);
    // The count is taken after apply() has done its own reads. Five passes of 20 ms each must add
    // none, which rules out polling.
    const int reads = sharing.reads;
    for (int i = 0; i < 5; ++i)
        passEventLoop();
    EXPECT_EQ(sharing.reads, reads);
}

TEST_F(CapturePrivacyTest, TurningItOffShowsWindowsThatWereMadeHidden) {
    CapturePrivacy privacy(sharing);
    privacy.apply(true);
    QWindow& made = window();
    made.show();
    ASSERT_EQ(sharing.sharingType(made), Type::none);
    // This window did not exist when hiding was turned on, yet turning it off must reach it too.
    privacy.apply(false);
    EXPECT_EQ(sharing.sharingType(made), Type::readOnly);
}

TEST_F(CapturePrivacyTest, OnlyWindowsThatDifferAreTouched) {
    window();
    window();
    CapturePrivacy privacy(sharing);
    privacy.apply(true);
    const int afterFirst = sharing.changes;
    // Two windows make two changes. A second apply(true) finds both at none already and leaves the
    // count at 2.
    EXPECT_EQ(afterFirst, 2);
    privacy.apply(true);
    passEventLoop();
    passEventLoop();
    EXPECT_EQ(sharing.changes, afterFirst);
    EXPECT_TRUE(privacy.observing());
}

TEST_F(CapturePrivacyTest, BeforeTheFirstCallWindowsKeepTheirType) {
    QWindow& panel = window();
    CapturePrivacy privacy(sharing);
    // Constructing the object is not enough to start watching; apply() does that.
    EXPECT_FALSE(privacy.observing());
    passEventLoop();
    EXPECT_EQ(sharing.changes, 0);
    EXPECT_EQ(sharing.sharingType(panel), Type::readOnly);
}

TEST_F(CapturePrivacyTest, AGoneExemptWindowExemptsNothingElse) {
    CapturePrivacy privacy(sharing);
    auto bubble = std::make_unique<QWindow>();
    // Only the address is kept, for comparison. A new window could be allocated at the same place
    // and must not inherit the exemption.
    QWindow* address = bubble.get();
    privacy.exempt(address);
    bubble.reset();
    EXPECT_FALSE(privacy.isExempt(address));
}

TEST(WindowSharingLayer, RemembersTheTypeOnTheWindow) {
    X11WindowSharing sharing;
    QWindow window;
    // A window that was never given a type reads as readOnly.
    EXPECT_EQ(sharing.sharingType(window), Type::readOnly);
    sharing.setSharingType(window, Type::none);
    EXPECT_EQ(sharing.sharingType(window), Type::none);
    sharing.setSharingType(window, Type::readOnly);
    EXPECT_EQ(sharing.sharingType(window), Type::readOnly);
}

} // namespace
