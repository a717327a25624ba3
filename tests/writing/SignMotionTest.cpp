#include "writing/MessageView.h"

#include "model/Store.h"
#include "support/MotionFrames.h"
#include "support/StoreEnvironment.h"

#include <gtest/gtest.h>

namespace {

using motionframes::at;
using motionframes::expectSpring;

// A quick pick and the scheduler switch the sign inside springSnappy, so the
// show button cross-fades; its own press switches it at once.
TEST(SignMotion, TheShowButtonCrossFadesOnlyForChangesMadeElsewhere) {
    StoreEnvironment env;
    Store store{env.services()};
    MessageView page(store, MessageView::Calendar{
                                .access = [] { return MessageView::Calendar::Access::granted; },
                                .requestAccess = [] {},
                                .openPrivacySettings = [] {},
                            });
    page.resize(680, 330);
    page.show();
    QVariantAnimation* look = motionframes::named(page, "showButtonLook");

    page.pickPreset(QStringLiteral("Back in 5"));
    ASSERT_TRUE(store.settings().messageOn);
    ASSERT_TRUE(motionframes::running(look));
    for (const auto& [ms, name] :
         {std::pair{0, "start"}, {look->duration() / 8, "early"}, {look->duration() / 4, "middle"}}) {
        at(look, ms);
        motionframes::frame(page, "motion/writing",
                            QStringLiteral("show-button-%1").arg(QLatin1String(name)));
    }
    expectSpring(look, springSnappy(), 0, 1);

    page.toggleShown();
    EXPECT_FALSE(store.settings().messageOn);
    EXPECT_FALSE(motionframes::running(look));

    // The scheduler's countdown ending is a change made elsewhere.
    store.updateSettings([](Preferences& p) { p.messageOn = true; });
    EXPECT_TRUE(motionframes::running(look));
}

} // namespace
