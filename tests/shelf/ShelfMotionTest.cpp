/*
 * Drives the shelf's widgets through their animations with a clock turned by hand and checks the
 * drawn values against the spring formula at chosen moments. Each test sets up the animation
 * driver, then a shelf with a fake image engine and fake sharing, shows the view, triggers a
 * change and steps the driver. Card, panel and row motions are counted by transitions::running(),
 * while chips, rolls and the bounce are reached as animation objects of their own. Tests that need
 * a crop picture or an estimate first wait for the global thread pool, so real work is done before
 * animation time is stepped.
 */
#include "shelf/ImageCropPanel.h"
#include "shelf/ImageToolsPanel.h"
#include "shelf/SharingCorner.h"
#include "shelf/ShelfCard.h"
#include "shelf/ShelfView.h"

#include "support/FakeDeviceShare.h"
#include "support/FakeImageEngine.h"
#include "support/ManualAnimationDriver.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"
#include "support/WidgetTesting.h"

#include "ui/Chip.h"
#include "ui/Motion.h"
#include "ui/PressButton.h"
#include "ui/Spring.h"
#include "ui/SymbolMotion.h"
#include "ui/Theme.h"
#include "ui/Transition.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPauseAnimation>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

// The view comes last so that it is destroyed first, while the store, engine and sharing it was
// built on still exist.
struct Shelf {
    TempDir base, files;
    ManualClock clock;
    ShelfStore shelf;
    FakeImageEngine engine;
    FakeDeviceShare share;
    std::unique_ptr<ShelfView> view;

    Shelf() {
        shelf.open(base.path(), clock);
        shelf.setThumbnailer([](const QString&, const QSize&) { return QImage(); });
        share.isInstalled = true;
    }
    // Writes a real 120 × 90 picture and tells the fake engine the same facts about it. The save
    // must come before the size is read, or the recorded byte count would be 0, and the engine is
    // told of the path before add(), since a visible view may react to the new item at once.
    void image(const QString& name) {
        const QString path = files.file(name);
        QImage picture(120, 90, QImage::Format_RGB32);
        picture.fill(QColor(255, 140, 60));
        picture.save(path);
        engine.infos.insert(path, {120, 90, false, ImageFormat::png, QFileInfo(path).size()});
        shelf.add(path, false);
    }
    // The crop panel of the first item, once its picture has loaded.
    ImageCropPanel* openCrop() {
        view->openCrop(shelf.items()[0]);
        // Null if no panel opened, and possibly not loaded if ten seconds passed, so callers check
        // both before using it.
        ImageCropPanel* panel = view->cropPanel();
        if (panel)
            widgettest::spinUntil(
                [&] {
                    QThreadPool::globalInstance()->waitForDone(10);
                    return panel->loaded();
                },
                10'000);
        return panel;
    }
    ShelfView& build() {
        view = std::make_unique<ShelfView>(
            ShelfContext{shelf, engine, share, [](const QString&) {}, [] {}, [](bool) {}, {}, {}, {}});
        view->resize(680, 378);
        view->show();
        QCoreApplication::processEvents();
        return *view;
    }
};

// The value a spring carries from `from` to `to` at `ms` into its motion.
double sprung(const Spring& s, double from, double to, int ms) {
    // Springs take seconds, the tests count milliseconds. A displacement of 0.5 on the way from
    // 1.0 to 1.04 gives 1.02.
    return from + (to - from) * s.displacement(ms / 1000.0);
}

} // namespace

TEST(ShelfMotion, AHoveredCardLiftsAndItsButtonsGrowInOnTheQuickSpring) {
    ManualAnimationDriver driver;
    Shelf s;
    s.image("photo.png");
    s.image("logo.png");
    ShelfView& view = s.build();
    ShelfCard* card = view.cards()[0];
    const Spring& quick = springQuick();

    card->setHovered(true);
    // The zero step puts the new animations at their time 0 with nothing moved yet, so that later
    // steps add up to times on the spring.
    driver.advance(0);
    EXPECT_DOUBLE_EQ(card->tileScale(), 1.0);
    EXPECT_DOUBLE_EQ(ShelfCard::buttonReveal(card->removeButton()), 0.0);
    motiontest::frame(view, "shelf-card-hover-start");
    int at = 0;
    for (int ms : {60, 150}) {
        // advance() takes a step, not a moment: 60 first, then 150 − 60 = 90.
        driver.advance(ms - at);
        at = ms;
        EXPECT_NEAR(card->tileScale(), sprung(quick, 1.0, 1.04, ms), 1e-9) << ms;
        for (PressButton* b : card->actionButtons())
            EXPECT_NEAR(ShelfCard::buttonReveal(b), sprung(quick, 0.0, 1.0, ms), 1e-9) << ms;
    }
    motiontest::frame(view, "shelf-card-hover-middle");
    // The settling time is in seconds and the cast cuts off the fraction; the extra 20 ms make
    // sure the end is passed. From there the values are compared without the wider tolerance,
    // because a finished motion must land on its target.
    driver.advance(int(quick.settleDuration() * 1000) + 20);
    EXPECT_DOUBLE_EQ(card->tileScale(), 1.04);
    EXPECT_DOUBLE_EQ(ShelfCard::buttonReveal(card->removeButton()), 1.0);
    motiontest::frame(view, "shelf-card-hover-end");

    // Leaving: the buttons shrink away and are gone (no clicks) once they have.
    card->setHovered(false);
    driver.advance(0);
    driver.advance(60);
    // Still shown at 60 ms: hiding at the start of the way out would cut the shrinking off.
    EXPECT_FALSE(card->removeButton()->isHidden());
    EXPECT_NEAR(card->tileScale(), sprung(quick, 1.04, 1.0, 60), 1e-9);
    driver.advance(int(quick.settleDuration() * 1000) + 20);
    EXPECT_TRUE(card->removeButton()->isHidden());
    EXPECT_DOUBLE_EQ(card->tileScale(), 1.0);
}

TEST(ShelfMotion, TheSharingCornerGrowsUnderADragAndPulsesOnlyThen) {
    ManualAnimationDriver driver;
    Shelf s;
    s.image("photo.png");
    ShelfView& view = s.build();
    SharingCorner* corner = view.corner();
    ASSERT_TRUE(corner->isVisible());
    const Spring& quick = springQuick();

    struct Step {
        bool hover, targeted;
        double from, to;
    };
    // Hover lifts the icon to 1.08; a drag over it takes it to 1.2 from there.
    for (const Step& step : {Step{true, false, 1.0, 1.08}, Step{true, true, 1.08, 1.2}}) {
        // The second step starts at 1.08 because the first has settled there, so each spring is
        // measured from the value reached before it.
        SCOPED_TRACE(step.to);
        // Both steps hover, but the enter event is sent only once: by the second the corner
        // already counts as hovered.
        if (step.hover && !corner->hovered()) {
            QEnterEvent e(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
            QCoreApplication::sendEvent(corner, &e);
        }
        if (step.targeted)
            corner->setTargeted(true);
        driver.advance(0);
        driver.advance(60);
        EXPECT_NEAR(corner->iconScale(), sprung(quick, step.from, step.to, 60), 1e-9);
        driver.advance(int(quick.settleDuration() * 1000) + 20);
        EXPECT_DOUBLE_EQ(corner->iconScale(), step.to);
    }
    motiontest::frame(view, "shelf-corner-targeted");
    // The pulse dips the icon's opacity and comes back within its second.
    EXPECT_TRUE(corner->pulsing());
    // Ten steps of 100 ms cover a full second, and the lowest opacity met is kept, so the check
    // doesn't depend on where in the pulse the dip falls.
    double lowest = 1.0;
    for (int i = 0; i < 10; ++i) {
        driver.advance(100);
        lowest = std::min(lowest, corner->iconOpacity());
    }
    EXPECT_LT(lowest, 0.6);
    // It stops with the drag, and with the page going out of sight.
    corner->setTargeted(false);
    EXPECT_FALSE(corner->pulsing());
    EXPECT_DOUBLE_EQ(corner->iconOpacity(), 1.0);
    corner->setTargeted(true);
    EXPECT_TRUE(corner->pulsing());
    // The drag is still over the corner here, so hiding alone has to stop the pulse.
    view.hide();
    EXPECT_FALSE(corner->pulsing());
}

TEST(ShelfMotion, APanelGrowsInOverTheShelfAndTheCornerFadesAway) {
    ManualAnimationDriver driver;
    Shelf s;
    s.image("photo.png");
    s.image("logo.png");
    ShelfView& view = s.build();
    view.openTools(s.shelf.items());
    ASSERT_TRUE(view.toolsPanel());
    // The panel arriving and the corner leaving, each on the snappy spring.
    EXPECT_EQ(transitions::running(), 2);
    // The corner widget is hidden at once while its way out is still counted as running, so hidden
    // doesn't mean that the motion is over.
    EXPECT_TRUE(view.corner()->isHidden());
    const int settle = int(springSnappy().settleDuration() * 1000) + 20;
    driver.advance(0);
    motiontest::frame(view, "shelf-panel-open-start");
    driver.advance(90);
    motiontest::frame(view, "shelf-panel-open-middle");
    EXPECT_EQ(transitions::running(), 2);
    driver.advance(settle);
    QCoreApplication::processEvents();
    EXPECT_EQ(transitions::running(), 0);
    motiontest::frame(view, "shelf-panel-open-end");

    view.closeTools();
    EXPECT_EQ(transitions::running(), 2);
    EXPECT_FALSE(view.corner()->isHidden());
    driver.advance(0);
    driver.advance(settle);
    QCoreApplication::processEvents();
    EXPECT_EQ(transitions::running(), 0);
}

TEST(ShelfMotion, APresetMovesTheCropFrameOnTheQuickSpring) {
    ManualAnimationDriver driver;
    Shelf s;
    s.image("photo.png"); // 120 × 90
    ShelfView& view = s.build();
    ImageCropPanel* panel = s.openCrop();
    ASSERT_TRUE(panel && panel->loaded());
    // The driver starts over after the wait for the picture, before the motion to be measured
    // begins.
    driver.restart();
    const QRectF whole(0, 0, 120, 90);
    ASSERT_EQ(panel->shownCrop(), whole);

    panel->apply(CropGeometry::Aspect::square);
    // geometry() holds the target crop from the moment the preset is applied; shownCrop() is the
    // frame as drawn and catches up with it.
    const QRectF square = panel->geometry().crop;
    ASSERT_NE(square, whole);
    // The read-out takes the new size at once; the frame travels.
    EXPECT_EQ(panel->readout(), "90 × 90 px");
    driver.advance(0);
    EXPECT_EQ(panel->shownCrop(), whole);
    driver.advance(70);
    const double x = springQuick().displacement(0.07);
    // The width runs from 120 to 90: with x at 0.5 it would be 105. The left edge starts at 0, so
    // where it stands is simply a share of its final place.
    EXPECT_NEAR(panel->shownCrop().width(), 120 + (square.width() - 120) * x, 1e-9);
    EXPECT_NEAR(panel->shownCrop().left(), square.left() * x, 1e-9);
    motiontest::frame(view, "shelf-crop-preset-middle");
    driver.advance(int(springQuick().settleDuration() * 1000) + 20);
    EXPECT_EQ(panel->shownCrop(), square);

    // Reset in mid-flight of another preset starts from the frame as drawn.
    panel->apply(CropGeometry::Aspect::wide);
    driver.advance(0);
    driver.advance(40);
    // The frame is caught 40 ms into the move. After the reset, the zero step must show that same
    // rectangle: starting from either the old or the new preset would make the frame jump.
    const QRectF drawn = panel->shownCrop();
    panel->reset();
    driver.advance(0);
    EXPECT_EQ(panel->shownCrop(), drawn);
    driver.advance(int(springQuick().settleDuration() * 1000) + 20);
    EXPECT_EQ(panel->shownCrop(), whole);
}


TEST(ShelfMotion, ANewCardGrowsInOnTheSnappySpringAndTheOthersSlideWhenOneGoes) {
    ManualAnimationDriver driver;
    Shelf s;
    s.image("first.png");
    s.image("second.png");
    ShelfView& view = s.build();
    const int settle = int(springSnappy().settleDuration() * 1000) + 20;

    s.image("third.png");
    ASSERT_EQ(view.cards().size(), 3);
    EXPECT_EQ(transitions::running(), 1) << "only the new card moves";
    driver.advance(0);
    QList<QVariantAnimation*> in = motiontest::running(view, springSnappy());
    ASSERT_EQ(in.size(), 1);
    motiontest::frames(view, {in[0]}, "shelf-card-added");
    motionframes::expectSpring(in[0], springSnappy(), 0, 1);
    transitions::finishAll();

    // The first goes: it shrinks away and the two after it slide one cell back.
    driver.restart();
    s.shelf.remove(s.shelf.items()[0]);
    // The list of cards has shrunk at once, while the leaving card still has its motion to finish:
    // one going and two sliding make three.
    ASSERT_EQ(view.cards().size(), 2);
    EXPECT_EQ(transitions::running(), 3);
    driver.advance(0);
    QList<QVariantAnimation*> out = motiontest::running(view, springSnappy());
    ASSERT_EQ(out.size(), 3);
    motiontest::frames(view, out, "shelf-card-removed");
    // resume() acts only on a paused animation; it hands the three back to the driver, which then
    // carries them to their end.
    for (QVariantAnimation* a : out)
        a->resume();
    driver.advance(settle);
    QCoreApplication::processEvents();
    EXPECT_EQ(transitions::running(), 0);

    // Off screen the shelf changes without motion.
    view.hide();
    s.image("fourth.png");
    EXPECT_EQ(transitions::running(), 0);
}

TEST(ShelfMotion, ChangingTheConvertOptionsEasesTheChipsAndTheQualityRow) {
    ManualAnimationDriver driver;
    Shelf s;
    s.image("photo.png");
    ShelfView& view = s.build();
    view.openTools(s.shelf.items());
    ImageToolsPanel* panel = view.toolsPanel();
    ASSERT_TRUE(panel);
    driver.advance(0);
    driver.advance(int(springSnappy().settleDuration() * 1000) + 20);
    QCoreApplication::processEvents();
    transitions::finishAll();
    ASSERT_EQ(transitions::running(), 0);
    Chip* jpeg = nullptr;
    Chip* png = nullptr;
    for (Chip* chip : panel->findChildren<Chip*>()) {
        if (chip->title() == "JPEG")
            jpeg = chip;
        if (chip->title() == "PNG")
            png = chip;
    }
    ASSERT_TRUE(jpeg && png);
    ImageOptions o = panel->model().options;
    o.format = ImageFormat::jpeg;
    // JPEG is set and settled first to give the switch to PNG a known start, whatever format the
    // panel had proposed.
    panel->setOptions(o);
    driver.advance(0);
    driver.advance(int(springQuick().settleDuration() * 1000) + 20);
    QCoreApplication::processEvents();
    transitions::finishAll();
    ASSERT_TRUE(jpeg->selected());
    ASSERT_DOUBLE_EQ(jpeg->selectionAmount(), 1.0);

    // PNG is lossless: its chip eases in, JPEG's out, and the quality row fades away.
    driver.restart();
    o.format = ImageFormat::png;
    panel->setOptions(o);
    // The chips animate too but are not in this count, which is why they are looked up by object
    // name and ended by hand further down.
    EXPECT_EQ(transitions::running(), 1) << "the quality row leaving";
    QVariantAnimation* in = png->findChild<QVariantAnimation*>("chipSelection");
    QVariantAnimation* outgoing = jpeg->findChild<QVariantAnimation*>("chipSelection");
    ASSERT_TRUE(motionframes::running(in));
    ASSERT_TRUE(motionframes::running(outgoing));
    driver.advance(0);
    const QList<QVariantAnimation*> fade = motiontest::running(*panel, springQuick());
    ASSERT_FALSE(fade.isEmpty());
    // Drawn between the two looks while on the way.
    motionframes::at(in, 60);
    // The expected amount is the spring held between 0 and 1, since a spring may pass its target
    // on the way while a chip has only two looks to go between.
    const double amount = std::clamp(springQuick().displacement(0.06), 0.0, 1.0);
    EXPECT_NEAR(png->selectionAmount(), amount, 1e-6);
    EXPECT_GT(png->fillColor().alphaF(), 0.05f);
    EXPECT_LT(png->fillColor().alphaF(), 0.20f);
    // Every part of the change at one moment.
    motiontest::frames(*panel, QList<QVariantAnimation*>{in, outgoing} + fade, "shelf-convert-options");
    motionframes::expectSpring(in, springQuick(), 0, 1);
    motionframes::expectSpring(outgoing, springQuick(), 1, 0);
    // Moving an animation to its full duration stops it in its final state. The two chips need
    // this on their own; finishAll() then ends the row.
    in->setCurrentTime(in->duration());
    outgoing->setCurrentTime(outgoing->duration());
    transitions::finishAll();

    // Back to a lossy format, the row fades in.
    o.format = ImageFormat::jpeg;
    panel->setOptions(o);
    EXPECT_EQ(transitions::running(), 1) << "the quality row arriving";
    transitions::finishAll();
}

TEST(ShelfMotion, TheCropReadOutRollsToAPresetAndFollowsADragAtOnce) {
    ManualAnimationDriver driver;
    Shelf s;
    s.image("photo.png"); // 120 × 90
    s.build();
    ImageCropPanel* panel = s.openCrop();
    ASSERT_TRUE(panel && panel->loaded());
    transitions::finishAll();
    driver.restart();
    EXPECT_FALSE(panel->readoutRoll().rolling()) << "the size that loads just shows";
    EXPECT_EQ(panel->readoutRoll().text(), "120 × 90 px");

    panel->apply(CropGeometry::Aspect::square);
    ASSERT_TRUE(panel->readoutRoll().rolling());
    // A roll keeps both texts, the one leaving and the one coming in. The new one is already the
    // roll's text while the digits are still moving.
    EXPECT_EQ(panel->readoutRoll().previous(), "120 × 90 px");
    EXPECT_EQ(panel->readoutRoll().text(), "90 × 90 px");
    driver.advance(0);
    QVariantAnimation* roll = panel->findChild<QVariantAnimation*>("cropReadoutRoll");
    ASSERT_TRUE(roll);
    motiontest::frames(*panel, {roll}, "shelf-crop-readout-roll");
    motionframes::expectSpring(roll, springQuick(), 0, 1);
    roll->setCurrentTime(roll->duration());
    EXPECT_FALSE(panel->readoutRoll().rolling());

    // A drag of a corner changes the numbers without a roll.
    panel->geometry().resize(CropGeometry::Corner::bottomRight, QPointF(-10, -10), 1.0);
    // The geometry was edited directly, so changed() has to tell the panel. Unlike apply(), this
    // way updates the read-out without starting a roll.
    panel->changed();
    EXPECT_FALSE(panel->readoutRoll().rolling());
    EXPECT_EQ(panel->readoutRoll().text(), panel->readout());
}

TEST(ShelfMotion, TheEmptyShelfsSymbolHopsThenRestsWhileItShowsAndStopsWhenHidden) {
    ManualAnimationDriver driver;
    Shelf s;
    ShelfView& view = s.build();
    ASSERT_TRUE(view.emptyShown());
    Bounce* bounce = view.emptyBounce();
    ASSERT_TRUE(bounce->running());
    driver.advance(0);
    QVariantAnimation* hop = bounce->animation();
    const int hopMs = hop->duration();
    QList<QImage> frames;
    // The last moment is one millisecond before the end, because at the end the hop stops and its
    // rest begins.
    for (const auto& [ms, name] : {std::pair{0, "start"}, {hopMs / 4, "middle"}, {hopMs - 1, "end"}}) {
        driver.advance(ms - int(hop->currentTime()));
        EXPECT_NEAR(bounce->lift(), 4 * Bounce::hop(hop->currentTime() / 1000.0), 1e-9);
        frames << motiontest::frame(view, QStringLiteral("shelf-empty-bounce-%1").arg(QLatin1String(name)));
    }
    EXPECT_NE(frames[0], frames[1]) << "the symbol is up in the middle of its hop";
    // A rest of 2.5 s, then the next hop.
    driver.advance(10);
    EXPECT_EQ(hop->state(), QAbstractAnimation::Stopped);
    ASSERT_EQ(bounce->pause()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(bounce->pause()->duration(), 2500);
    // Jumping to the end of the pause ends it, and that is what starts the next hop.
    bounce->pause()->setCurrentTime(2500);
    EXPECT_EQ(hop->state(), QAbstractAnimation::Running);

    // Hidden with its page, nothing ticks; shown again, it hops again.
    view.hide();
    EXPECT_FALSE(bounce->running());
    view.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(bounce->running());
    // An item on the shelf hides the empty state and stops the hop.
    s.image("photo.png");
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.emptyShown());
    EXPECT_FALSE(bounce->running());
}

// A new estimate rolls the size-change badge's digits on the quick spring
// with the "≈ size" beside it; the badge is 10.5-point type with 6 points
// either side, 18 high.
TEST(ShelfMotion, TheEstimatesBadgeRollsItsDigitsWithTheSize) {
    ManualAnimationDriver driver;
    Shelf s;
    s.image("photo.png");
    const ShelfItem item = s.shelf.items()[0];
    const qint64 bytes = QFileInfo(item.path).size();
    s.engine.outputs.insert(item.path, QByteArray(bytes / 2, 'a'));
    ShelfView& view = s.build();
    view.openTools(s.shelf.items());
    ImageToolsPanel* panel = view.toolsPanel();
    ASSERT_TRUE(panel);
    driver.advance(0);
    driver.advance(int(springSnappy().settleDuration() * 1000) + 20);
    transitions::finishAll();
    // Measures once and waits for a result that differs from the last and is final. An estimate
    // equal to the last would keep the wait going up to its ten-second limit, so each call is
    // preceded by a different output size: 1/2, then 6/5, then 1/4 of the original.
    const auto estimate = [&] {
        const std::optional<qint64> before = panel->estimate();
        panel->measureNow();
        widgettest::spinUntil(
            [&] {
                QThreadPool::globalInstance()->waitForDone(10);
                QCoreApplication::processEvents();
                return panel->estimate() != before && !panel->estimating();
            },
            10'000);
    };
    estimate();
    QVariantAnimation* size = panel->findChild<QVariantAnimation*>("estimateRoll");
    QVariantAnimation* badge = panel->findChild<QVariantAnimation*>("estimateBadgeRoll");
    ASSERT_TRUE(size && badge);
    // The badge's animation belongs to an object that in turn belongs to the line widget, hence
    // two parents up; the line is what gets drawn and compared.
    QWidget* line = qobject_cast<QWidget*>(badge->parent()->parent());
    ASSERT_TRUE(line);
    motionframes::frame(*line, QStringLiteral("motion"), QStringLiteral("shelf-estimate-first"));
    EXPECT_FALSE(motionframes::running(badge)) << "the first estimate just shows";

    const QRectF pill = panel->estimateBadgeRect();
    const QFont type = Theme::font({10.5, QFont::Black, Theme::Design::rounded});
    EXPECT_NEAR(pill.width(), QFontMetricsF(type).horizontalAdvance(QStringLiteral("\u221250%")) + 12, 0.01);
    EXPECT_EQ(pill.height(), 18);
    EXPECT_EQ(panel->estimateBadgeFont(), type);

    // Larger than the original now: "−50%" rolls to "+20%".
    driver.restart();
    // Multiplied before dividing, since 6 / 5 alone would be 1 in whole numbers: 1000 bytes become
    // 1200.
    s.engine.outputs.insert(item.path, QByteArray(bytes * 6 / 5, 'a'));
    estimate();
    motionframes::frame(*line, QStringLiteral("motion"), QStringLiteral("shelf-estimate-change"));
    ASSERT_TRUE(motionframes::running(badge));
    ASSERT_TRUE(motionframes::running(size));
    driver.advance(0);
    QList<QImage> frames;
    const int d = badge->duration();
    for (const auto& [ms, name] : {std::pair{0, "start"}, {d / 4, "middle"}, {d, "end"}}) {
        // Size and badge are set to the same moment, so that each frame shows the line as it looks
        // at one time.
        motionframes::at(badge, ms);
        motionframes::at(size, ms);
        frames << motionframes::frame(*line, QStringLiteral("motion"),
                                      QStringLiteral("shelf-estimate-badge-%1").arg(QLatin1String(name)));
    }
    // The badge's part of the line changes between each moment.
    const QRect badgeArea =
        (pill.translated(-QPointF(line->mapTo(panel, QPoint(0, 0)))).toAlignedRect().adjusted(-2, 0, 40, 0)) &
        line->rect();
    // The area is in logical points while the captured image has two pixels per point: an area at
    // (10, 0) of 50 × 18 is cut out at (20, 0) as 100 × 36.
    const auto badgePart = [&](const QImage& f) {
        return f.copy(QRect(badgeArea.topLeft() * 2, badgeArea.size() * 2));
    };
    EXPECT_NE(badgePart(frames[0]), badgePart(frames[1]));
    EXPECT_NE(badgePart(frames[1]), badgePart(frames[2]));
    motionframes::expectSpring(badge, springQuick(), 0, 1);

    // Hidden, the digits stand at the new text.
    driver.restart();
    s.engine.outputs.insert(item.path, QByteArray(bytes / 4, 'a'));
    estimate();
    line->repaint();
    // The roll must be under way before the view is hidden, or the checks after it would pass
    // without hiding having stopped anything.
    ASSERT_TRUE(motionframes::running(badge));
    view.hide();
    EXPECT_FALSE(motionframes::running(badge));
    EXPECT_FALSE(motionframes::running(size));
}
