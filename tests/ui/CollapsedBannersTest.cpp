/*
 * Checks which banners a set of switches puts on the list, in what order from top to bottom, and
 * with what height, insets and transition.
 */
#include "ui/CollapsedBanners.h"

#include <gtest/gtest.h>

namespace {

using K = CollapsedBanner::Kind;

// Keeps only the kinds, so that a comparison of order does not depend on heights or insets.
QList<K> kinds(const QList<CollapsedBanner>& banners) {
    QList<K> out;
    for (const auto& b : banners)
        out << b.kind;
    return out;
}

TEST(CollapsedBanners, NoneWhenNothingIsOn) {
    EXPECT_TRUE(collapsedBanners({}).isEmpty());
}

TEST(CollapsedBanners, AllAtOnceKeepTheirTopToBottomOrder) {
    const BannerInput all{true, true, true, true, true, true, true, true, true};
    EXPECT_EQ(kinds(collapsedBanners(all)),
              (QList<K>{K::notchSign, K::lyrics, K::affirmation, K::reminder, K::unlockPrompt, K::callOffer,
                        K::captions, K::recordingControls, K::toast}));
}

TEST(CollapsedBanners, FramesOfSignUnlockAndToast) {
    BannerInput in;
    in.showsMessage = in.lockPrompt = in.toast = in.reminderDue = true;
    const auto list = collapsedBanners(in);
    // Four switches give four banners. A fatal check, because the lines below index up to 3.
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0].height, 22);
    EXPECT_EQ(list[0].insets, QMarginsF(18, 4, 18, 4));
    EXPECT_EQ(list[0].transition, CollapsedBanner::Transition::fade);
    EXPECT_EQ(list[1].kind, K::reminder);
    // The reminder has no fixed height, unlike the three others here.
    EXPECT_FALSE(list[1].height.has_value());
    EXPECT_EQ(list[2].height, 118);
    EXPECT_EQ(list[3].height, 30);
    EXPECT_EQ(list[3].insets, QMarginsF(16, 0, 16, 0));
    EXPECT_EQ(list[3].transition, CollapsedBanner::Transition::blurReplace);
}

} // namespace
