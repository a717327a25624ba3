#include "capture_bar/QuickCaptureView.h"

#include "CaptureFixture.h"
#include "capture_bar/FileSearchGuide.h"
#include "capture_bar/PowerRow.h"
#include "support/ManualAnimationDriver.h"
#include "ui/Spring.h"
#include "ui/SpringValue.h"
#include "ui/SymbolReplace.h"
#include "ui/Transition.h"

#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// The card on its own with its motions stepped by hand.
class CaptureMotionTest : public CaptureTest {
protected:
    void SetUp() override {
        CaptureTest::SetUp();
        view = std::make_unique<QuickCaptureView>(state, *engine, sources, [](const PowerItem&) {},
                                                  [](const ClipItem&) {});
        view->show();
        driver.advance(0);
    }
    void TearDown() override { view.reset(); }

    QScrollBar* bar() const { return view->findChild<QScrollArea*>()->verticalScrollBar(); }
    PowerRow* row(const QString& id) const {
        for (PowerRow* r : view->rows())
            if (r->item().id == id)
                return r;
        return nullptr;
    }
    static double sprung(const Spring& s, double from, double to, int ms) {
        return from + (to - from) * s.displacement(ms / 1000.0);
    }
    static int settleMs(const Spring& s) { return int(s.settleDuration() * 1000) + 20; }

    ManualAnimationDriver driver;
    CaptureState state;
    std::unique_ptr<QuickCaptureView> view;
};

} // namespace

// A selection below the visible rows scrolls just far enough to show it, on
// the quick spring; a selection already in view moves nothing.
TEST_F(CaptureMotionTest, TheListScrollsToTheSelectionOnTheQuickSpring) {
    for (int i = 0; i < 14; ++i)
        addClip(QStringLiteral("clipping %1").arg(i));
    view->refresh();
    ASSERT_EQ(view->rows().size(), 14);
    ASSERT_GT(bar()->maximum(), 0) << "more rows than the list shows";
    state.setSelection(2);
    driver.advance(0);
    EXPECT_FALSE(view->scrolling().moving()) << "row 2 is in view";
    EXPECT_EQ(bar()->value(), 0);

    driver.restart();
    state.setSelection(9);
    PowerRow* selected = view->rows().at(9);
    const int visible = bar()->pageStep();
    const int to = selected->geometry().bottom() + 1 - visible;
    ASSERT_GT(to, 0);
    EXPECT_EQ(view->scrollTarget(), to);
    ASSERT_TRUE(view->scrolling().moving());
    driver.advance(0);
    motiontest::frame(*view, "capture-scroll-start");
    EXPECT_EQ(bar()->value(), 0);
    int at = 0;
    for (const int ms : {60, 150}) {
        driver.advance(ms - at);
        at = ms;
        EXPECT_NEAR(bar()->value(), sprung(springQuick(), 0, to, ms), 1.0) << ms;
    }
    motiontest::frame(*view, "capture-scroll-middle");
    driver.advance(settleMs(springQuick()));
    EXPECT_FALSE(view->scrolling().moving());
    EXPECT_EQ(bar()->value(), to);
    motiontest::frame(*view, "capture-scroll-end");

    // Back up to the first row: it shows that row (its header may stay
    // above); out of range: nothing.
    driver.restart();
    state.setSelection(0);
    driver.advance(0);
    driver.advance(settleMs(springQuick()));
    EXPECT_EQ(bar()->value(), view->rows().first()->y());
    state.setSelection(40);
    EXPECT_FALSE(view->scrolling().moving());
}

// A confirmation cross-fades the caption, replaces the chevron by the check
// and springs the card to its shorter height, all on the snappy spring.
TEST_F(CaptureMotionTest, AConfirmationFadesTheCaptionAndSpringsTheCard) {
    addClip(QStringLiteral("one"));
    addClip(QStringLiteral("two"));
    state.setText(QStringLiteral("buy milk"));
    driver.advance(settleMs(springSnappy()));
    const int tall = view->height();
    ASSERT_FALSE(view->rows().isEmpty());

    driver.restart(); // a fresh clock for each motion after one that ended
    state.setAdded(QStringLiteral("Tracking now"));
    EXPECT_EQ(view->caption(), QStringLiteral("Tracking now"));
    EXPECT_TRUE(view->captionFade().moving());
    EXPECT_EQ(view->statusSymbol().symbol(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(view->statusSymbol().previous(), QStringLiteral("chevron.right"));
    ASSERT_TRUE(view->cardMoving());
    driver.advance(0);
    EXPECT_EQ(view->height(), tall) << "the card starts at its old height";
    motiontest::frame(*view, "capture-confirm-start");
    driver.advance(90);
    const double d = springSnappy().displacement(0.09);
    EXPECT_NEAR(view->captionFade().value(), d, 1e-9);
    EXPECT_NEAR(view->statusSymbol().progress(), d, 1e-9);
    motiontest::frame(*view, "capture-confirm-middle");
    driver.advance(settleMs(springSnappy()));
    EXPECT_FALSE(view->cardMoving());
    EXPECT_FALSE(view->captionFade().moving());
    EXPECT_FALSE(view->statusSymbol().replacing());
    const int shortHeight = view->height();
    EXPECT_LT(shortHeight, tall - 40);
    EXPECT_EQ(shortHeight, view->sizeHint().height());
    motiontest::frame(*view, "capture-confirm-end");

    // A mid-way height is the spring's, between the two.
    state.setAdded(std::nullopt);
    driver.advance(settleMs(springSnappy()));
    driver.restart();
    state.setAdded(QStringLiteral("Added to Today"));
    driver.advance(0);
    driver.advance(120);
    EXPECT_NEAR(view->height(), sprung(springSnappy(), tall, shortHeight, 120), 1.0);
}

// Pinning a clipping reorders the same rows: each slides from where it was
// drawn to its new place on the quick spring.
TEST_F(CaptureMotionTest, APinnedClippingSlidesToItsNewPlace) {
    addClip(QStringLiteral("alpha"));
    addClip(QStringLiteral("beta"));
    const ClipItem gamma = addClip(QStringLiteral("gamma"));
    view->refresh();
    const QString id = PowerEngine::clipRowId(gamma.id);
    ASSERT_NE(row(id), nullptr);
    const int from = row(id)->y();
    EXPECT_FALSE(view->reordering().moving());

    driver.restart();
    sources.togglePin(gamma.id);
    view->refresh();
    ASSERT_TRUE(view->reordering().moving());
    driver.advance(0);
    EXPECT_EQ(row(id)->y(), from) << "it starts where it was";
    motiontest::frame(*view, "capture-pin-start");
    // A selection that follows it rebuilds the rows without stopping them.
    state.setSelection(0);
    driver.advance(100);
    const int middle = row(id)->y();
    motiontest::frame(*view, "capture-pin-middle");
    driver.advance(settleMs(springQuick()));
    EXPECT_FALSE(view->reordering().moving());
    const int end = row(id)->y();
    ASSERT_NE(end, from) << "the pinned clipping has a new place";
    EXPECT_NEAR(middle, sprung(springQuick(), from, end, 100), 1.0);
    motiontest::frame(*view, "capture-pin-end");
    // Its end is where a list built afresh puts it.
    view->refresh();
    EXPECT_EQ(row(id)->y(), end);

    // New rows (typing) take their places at once.
    state.setText(QStringLiteral("al"));
    EXPECT_FALSE(view->reordering().moving());
}

// "f ?" brings the guide in with a fade while it moves down from the top,
// on the quick spring, under the divider and never over the field; it
// leaves the same way, and out of sight nothing moves.
TEST_F(CaptureMotionTest, TheGuideFadesInMovingDownAndLeavesTheWayItCame) {
    driver.restart();
    state.setText(QStringLiteral("f ?"));
    ASSERT_TRUE(view->guideShown());
    auto* guide = view->findChild<FileSearchGuide*>();
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(transitions::running(), 1) << "the guide arriving";
    driver.advance(0);
    const QList<QVariantAnimation*> moving = motiontest::running(*view, springQuick());
    ASSERT_EQ(moving.size(), 1);
    QList<QImage> frames;
    const int d = moving.first()->duration();
    for (const auto& [ms, name] : {std::pair{0, "start"}, {d / 8, "middle"}, {d, "end"}}) {
        motionframes::at(moving.first(), ms);
        frames << motiontest::frame(*view, QStringLiteral("capture-guide-in-%1").arg(QLatin1String(name)));
    }
    const auto part = [](const QImage& frame, int top, int bottom) {
        return frame.copy(QRect(0, top * 2, frame.width(), (bottom - top) * 2));
    };
    const int guideTop = guide->y();
    // Above the divider, which stands the layout's 12 points over the guide.
    const int above = guideTop - 12;
    // The guide's place brightens as it comes in; above it nothing changes.
    EXPECT_LT(widgettest::meanBrightness(part(frames[0], guideTop, view->height())),
              widgettest::meanBrightness(part(frames[1], guideTop, view->height())));
    EXPECT_LT(widgettest::meanBrightness(part(frames[1], guideTop, view->height())),
              widgettest::meanBrightness(part(frames[2], guideTop, view->height())));
    EXPECT_EQ(part(frames[0], 0, above), part(frames[1], 0, above));
    EXPECT_EQ(part(frames[1], 0, above), part(frames[2], 0, above));
    // Moving down from above its place, its last rows are not there yet.
    const int bottom = guide->geometry().bottom() + 1;
    EXPECT_EQ(part(frames[1], bottom - 20, bottom), part(frames[0], bottom - 20, bottom));
    EXPECT_NE(part(frames[2], bottom - 20, bottom), part(frames[0], bottom - 20, bottom));
    transitions::finishAll();
    EXPECT_EQ(transitions::running(), 0) << "nothing runs at rest";

    // Picking an example: the guide goes the way it came.
    state.setText(QStringLiteral("f on desktop"));
    EXPECT_FALSE(view->guideShown());
    EXPECT_EQ(transitions::running(), 1) << "the guide leaving";
    transitions::finishAll();

    // Hidden midway, it stops.
    state.setText(QStringLiteral("f ?"));
    EXPECT_EQ(transitions::running(), 1);
    view->hide();
    EXPECT_EQ(transitions::running(), 0);
    // Typed while hidden, it just shows.
    state.setText(QString());
    state.setText(QStringLiteral("f ?"));
    EXPECT_EQ(transitions::running(), 0);
}
