/*
 * Drives the motion of the reminders page, the affirmations page and their notch banners by hand,
 * and checks spring curves, end values and drawn frames. One fixture joins a Store to
 * Affirmations, the other joins a Store to Reminders under a fixed clock. A test makes a change
 * through these or through a widget event, looks up the animation that answers it by object name,
 * and then either seeks that animation or moves a ManualAnimationDriver. Widgets have to be on
 * screen before the change, because a hidden one lands at its end without animating. Transitions
 * still running count towards the next check, so tests finish them between steps.
 */
#include "model/Store.h"
#include "reminders/AffirmationBanner.h"
#include "reminders/Affirmations.h"
#include "reminders/AffirmationsView.h"
#include "reminders/HealthGrid.h"
#include "reminders/ReminderBanner.h"
#include "reminders/ReminderComposer.h"
#include "reminders/ReminderControls.h"
#include "reminders/ReminderRow.h"
#include "reminders/Reminders.h"
#include "reminders/RemindersView.h"
#include "support/ManualAnimationDriver.h"
#include "support/MotionFrames.h"
#include "support/StoreEnvironment.h"
#include "support/WidgetTesting.h"
#include "ui/Chip.h"
#include "ui/Colors.h"
#include "ui/DotMatrix.h"
#include "ui/MenuButton.h"
#include "ui/Motion.h"
#include "ui/RollingLabel.h"
#include "ui/SymbolMotion.h"
#include "ui/SymbolReplace.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ToggleSwitch.h"
#include "ui/Transition.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPauseAnimation>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

using motionframes::at;
using motionframes::expectSpring;
using motionframes::named;
using Kind = Reminders::Kind;
using Rule = CustomReminder::Rule;

// Passed with every picture drawn here, so the picture's own name is what tells it apart from
// those of the other tests.
const QString folder = QStringLiteral("motion/reminders");

// The notch's black under a banner, as the collapsed notch draws it.
struct Notch : QWidget {
    // The automatic fill takes its colour from the palette's Window role, so the flag and the role
    // are set together. The brightness comparisons further down count on this black ground.
    Notch() {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::black);
        setPalette(pal);
    }
};

// Members are destroyed in reverse order, so the affirmations go before the store they point to,
// and the store before the environment whose services it was built on. Keep the declarations in
// this order.
struct Banner : ::testing::Test {
    StoreEnvironment env;
    std::unique_ptr<Store> store = std::make_unique<Store>(env.services());
    Affirmations affirmations;
    // Affirmations gets a plain pointer; the fixture's unique_ptr stays the owner of the store.
    void SetUp() override { affirmations.setStore(store.get()); }
    // The page on screen, laid out.
    std::unique_ptr<AffirmationsView> page() {
        // The callback given here does nothing, as no test looks at what it receives. One turn of
        // the event loop after show() delivers the pending show and layout events, so sizes and
        // visibility can be read as soon as the page is returned. The caller owns the view, and as
        // a local it is gone before the fixture's store.
        auto view = std::make_unique<AffirmationsView>(*store, affirmations, env.clock, [](const QString&) {});
        view->resize(700, 380);
        view->show();
        QApplication::processEvents();
        return view;
    }
    // Edits a copy of the preferences and stores it whole, so the other settings keep their
    // values. A page or banner that already exists has to follow the change, which several tests
    // rely on by calling this after building one.
    void style(const char* name) {
        Preferences p = store->settings();
        p.affirmationStyle = QString::fromLatin1(name);
        store->setSettings(p);
    }
};

// The sign is stepped by calling advance(), so the text's position is checked against a step count
// and not against elapsed time.
TEST_F(Banner, TheLedLineScrollsOnTheSignsDisplayOnlyWhileShown) {
    style("led");
    Notch notch;
    AffirmationBanner banner(*store, affirmations, &notch);
    affirmations.show(QStringLiteral("I can do scary things."));
    // No layout joins the banner to its notch, so both get the same size by hand.
    banner.resize(banner.sizeHint());
    notch.resize(banner.sizeHint());
    DotMatrixView* sign = banner.sign();
    // The sign's own pink at its normal speed, 22 points high between 18-point sides.
    EXPECT_EQ(sign->text(), QStringLiteral("I can do scary things."));
    EXPECT_EQ(sign->ledColor(), DotMatrix::ledColor(QStringLiteral("pink")));
    EXPECT_EQ(sign->speed(), DotMatrix::speedOf(1));
    EXPECT_FALSE(sign->running()) << "nothing steps before the banner shows";
    notch.show();
    QApplication::processEvents();
    // The banner is 460 wide; 18 off each side leaves 424 for the display.
    EXPECT_EQ(sign->geometry(), QRect(18, 4, 460 - 36, 22));
    ASSERT_TRUE(sign->isVisible());
    EXPECT_TRUE(sign->running());

    // Start: the text stands just past the right edge; then it comes in and
    // moves left a dot column a step, and the whole line passes.
    const int cycle = sign->stepsPerCycle();
    QList<QImage> frames;
    QList<double> xs;
    // With a cycle of 300 steps the pictures are taken at steps 0, 100 and 200. The inner loop can
    // only step forwards, so the moments must stay in rising order.
    for (const auto& [step, name] : {std::pair{0, "start"}, {cycle / 3, "middle"}, {2 * cycle / 3, "end"}}) {
        // Steps on from wherever the sign stands, so a step taken since the last picture is not
        // counted twice.
        while (sign->step() < step)
            sign->advance();
        xs << sign->textX();
        frames << motionframes::frame(notch, folder, QStringLiteral("led-banner-%1").arg(QLatin1String(name)));
    }
    // Columns times pitch is the width of the display, so a text starting there has no column in
    // view yet.
    EXPECT_DOUBLE_EQ(xs[0], sign->columns() * sign->pitch());
    EXPECT_GT(xs[0], xs[1]);
    EXPECT_GT(xs[1], xs[2]);
    EXPECT_LT(xs[2], 0) << "the line's start has left at the left";
    // At the start the text has yet to come in, so fewer pixels are lit than a third of the way
    // through.
    EXPECT_EQ(widgettest::litPixels(frames[0]) < widgettest::litPixels(frames[1]), true);
    EXPECT_NE(frames[1], frames[2]);

    // The notch is hidden and not the banner: a child goes out of sight with its parent, and that
    // alone has to stop the sign.
    notch.hide();
    EXPECT_FALSE(sign->running());
    // The soft style has no display; its sparkle breathes instead.
    style("soft");
    notch.show();
    EXPECT_FALSE(sign->isVisible());
    EXPECT_TRUE(banner.sparkle()->running());
    notch.hide();
    EXPECT_FALSE(banner.sparkle()->running());
}

// No style is set here, so the test leans on the default being the soft one, the style that has
// the sparkle.
TEST_F(Banner, TheSoftSparkleBreathesAndTheCloseMarkFadesIn) {
    Notch notch;
    AffirmationBanner banner(*store, affirmations, &notch);
    affirmations.show(QStringLiteral("Let it be easy."));
    banner.resize(banner.sizeHint());
    notch.resize(banner.sizeHint());
    notch.show();
    QApplication::processEvents();
    QVariantAnimation* pulse = named(banner, "sparklePulse");
    ASSERT_TRUE(motionframes::running(pulse));
    // A cosine from full through Pulse::low and back, once a period.
    for (const auto& [ms, opacity] : {std::pair{0, 1.0}, {Pulse::periodMs / 2, Pulse::low}, {Pulse::periodMs, 1.0}}) {
        // A whole period is folded back to 0, because a loop's end is its start. The third pair
        // therefore seeks to 0 and expects full opacity again, while the second seeks to half a
        // period, where the cosine is at its lowest.
        at(pulse, ms % Pulse::periodMs);
        EXPECT_NEAR(banner.sparkle()->opacity(), opacity, 1e-9) << ms;
    }
    at(pulse, 0);
    const QImage bright = motionframes::frame(notch, folder, QStringLiteral("sparkle-start"));
    // A quarter of the period is halfway down the cosine, between full opacity and Pulse::low.
    at(pulse, Pulse::periodMs / 4);
    motionframes::frame(notch, folder, QStringLiteral("sparkle-middle"));
    at(pulse, Pulse::periodMs / 2);
    const QImage dim = motionframes::frame(notch, folder, QStringLiteral("sparkle-end"));
    EXPECT_LT(widgettest::meanBrightness(dim), widgettest::meanBrightness(bright));

    widgettest::enter(banner);
    QVariantAnimation* mark = named(banner, "closeMark");
    ASSERT_TRUE(motionframes::running(mark));
    expectSpring(mark, springQuick(), 0, 1);
    // closeMark() follows the animation, so it is read with the animation held at its end, where
    // the value must be exactly 1 with nothing left over from the spring.
    at(mark, mark->duration());
    EXPECT_DOUBLE_EQ(banner.closeMark(), 1.0);
}

TEST_F(Banner, ThePreviewScrollsTheSampleInTheLedStyle) {
    // The unique_ptr keeps the view alive, and the reference below lets the test use it like a
    // plain object. That reference hides the fixture's method of the same name, so the view has to
    // be made first. Other tests here follow the same pattern.
    const std::unique_ptr<AffirmationsView> shown = page();
    AffirmationsView& page = *shown;
    auto* sign = page.findChild<DotMatrixView*>(QStringLiteral("previewSign"));
    ASSERT_NE(sign, nullptr);
    EXPECT_FALSE(sign->isVisible());
    style("led");
    EXPECT_TRUE(sign->isVisible());
    EXPECT_TRUE(sign->running());
    EXPECT_EQ(sign->height(), 14);
    EXPECT_EQ(sign->ledColor(), DotMatrix::ledColor(QStringLiteral("pink")));
    // With affirmations switched off the preview rests at 0.6. The test of the timing controls
    // below checks the rise from 0.6 to 1 when they are switched on.
    EXPECT_EQ(sign->opacity(), 0.6) << "the rotation is off";
    EXPECT_FALSE(sign->text().isEmpty());
    // The text starts a full display width to the right and moves one column a step, so half the
    // columns bring its beginning to about the middle and the picture shows some of the line.
    for (int i = 0; i < sign->columns() / 2; ++i)
        sign->advance();
    widgettest::render(page, folder, "affirmations-preview-led");
    page.hide();
    EXPECT_FALSE(sign->running());
}

// Holds the store and the reminders as pointers, because the clock has to be set before either of
// them is built.
struct Motion : ::testing::Test {
    StoreEnvironment env;
    std::unique_ptr<Store> store;
    std::unique_ptr<Reminders> reminders;

    void SetUp() override {
        // A fixed time and zone give the same result on whatever day and machine the tests run.
        // Ten in the morning also leaves room for a reminder an hour ahead to fall on the same
        // day.
        env.clock.set(QDateTime(QDate(2026, 3, 2), QTime(10, 0), QTimeZone("Europe/Berlin")));
        store = std::make_unique<Store>(env.services());
        reminders = std::make_unique<Reminders>(*store, env.clock, env.sounds);
    }
    // The page on screen, laid out.
    std::unique_ptr<RemindersView> page() {
        auto view = std::make_unique<RemindersView>(*store, *reminders, env.clock);
        view->resize(700, 380);
        view->show();
        QApplication::processEvents();
        return view;
    }
    // Saves a daily reminder that is first due an hour from now. The colour index is the number of
    // reminders held before this one is saved, wrapped at six: the first gets colour 0, the second
    // colour 1, and a seventh would get colour 0 again.
    CustomReminder add(const QString& title) {
        CustomReminder r = CustomReminder::make(env.clock.now().addSecs(3600));
        r.title = title;
        r.rule = Rule::daily;
        r.colorHex = reminderPalette[store->settings().customReminders.size() % 6];
        reminders->save(r);
        return r;
    }
};

TEST_F(Motion, AHoveredTileGrowsOnSpringQuickAndItsFillRises) {
    HealthGrid grid(*store, *reminders);
    // The tiles grow under the pointer, so growRoom is added on both sides of the 236 points.
    grid.resize(236 + 2 * HealthTile::growRoom, 300);
    grid.show();
    QApplication::processEvents();
    // Tile 0 starts switched on and tile 2 switched off, so a single grid shows both looks.
    HealthTile* water = grid.tiles()[0];
    HealthTile* eyes = grid.tiles()[2];
    // The interval reads in the kind's colour while on, faint white while off.
    EXPECT_EQ(water->menu()->ink(), Reminders::color(Kind::water));
    EXPECT_EQ(eyes->menu()->ink(), whiteAt(0.4));
    EXPECT_EQ(water->menu()->decor().trailing, QStringLiteral("chevron.up.chevron.down"));

    widgettest::enter(*water);
    QVariantAnimation* hover = named(*water, "hover");
    ASSERT_TRUE(motionframes::running(hover));
    at(hover, 0);
    EXPECT_DOUBLE_EQ(water->scale(), 1.0);
    const QImage start = motionframes::frame(grid, folder, QStringLiteral("tile-hover-start"));
    // A spring covers most of its way early and spends the rest of its duration settling. An
    // eighth of the duration therefore looks like a midpoint, while half of it would look much
    // like the end.
    at(hover, hover->duration() / 8);
    const QImage middle = motionframes::frame(grid, folder, QStringLiteral("tile-hover-middle"));
    at(hover, hover->duration());
    EXPECT_DOUBLE_EQ(water->scale(), 1.02);
    const QImage end = motionframes::frame(grid, folder, QStringLiteral("tile-hover-end"));
    EXPECT_NE(start, middle);
    EXPECT_NE(middle, end);
    expectSpring(hover, springQuick(), 0, 1);
    widgettest::leave(*water);
    // Leaving runs the same animation object back from 1 to 0, so the pointer found on entering is
    // still the right one.
    ASSERT_TRUE(motionframes::running(hover));
    expectSpring(hover, springQuick(), 1, 0);
    // Out of sight the hover lands at once.
    grid.hide();
    widgettest::enter(*water);
    EXPECT_FALSE(motionframes::running(hover));
    EXPECT_DOUBLE_EQ(water->scale(), 1.02);
}

TEST_F(Motion, SwitchingAKindHopsItsIconAndReplacesItsMark) {
    HealthGrid grid(*store, *reminders);
    grid.resize(236 + 2 * HealthTile::growRoom, 300);
    grid.show();
    QApplication::processEvents();
    HealthTile* eyes = grid.tiles()[2];
    EXPECT_FALSE(eyes->iconBounce()->running()) << "the first look does not hop";
    // The starting mark is checked first, because the replacement below must name it as the
    // previous symbol.
    EXPECT_EQ(eyes->mark()->symbol(), QStringLiteral("circle"));

    widgettest::click(*eyes, QPointF(20, 20));
    ASSERT_TRUE(store->settings().health.value("eyes").on);
    QVariantAnimation* hop = eyes->iconBounce()->animation();
    ASSERT_TRUE(motionframes::running(hop));
    EXPECT_EQ(eyes->mark()->previous(), QStringLiteral("circle"));
    EXPECT_EQ(eyes->mark()->symbol(), QStringLiteral("checkmark.circle.fill"));
    // The hop follows springQuick's response to a tap: up to its height, back, a small rebound.
    for (const int ms : motionframes::moments(hop)) {
        at(hop, ms);
        // hop() takes seconds, hence the division, and 4 is the height of the tile's hop. At the
        // very end the lift must be exactly 0, whatever small remainder the curve would still give
        // there.
        const double expected = ms >= hop->duration() ? 0.0 : 4 * Bounce::hop(ms / 1000.0);
        EXPECT_NEAR(eyes->iconBounce()->lift(), expected, 1e-9) << ms;
    }
    QVariantAnimation* swap = named(*eyes, "symbolReplace");
    ASSERT_TRUE(motionframes::running(swap));
    // The first value is a divisor and not a time: 0 stands for the start, 4 for a quarter of the
    // duration and 1 for all of it. With a 400 ms hop the pictures fall at 0, 100 and 400 ms. The
    // hop and the mark are each divided by their own duration, so they need not be equally long.
    for (const auto& [share, name] : {std::pair{0, "start"}, {4, "middle"}, {1, "end"}}) {
        at(hop, share ? hop->duration() / share : 0);
        at(swap, share ? swap->duration() / share : 0);
        motionframes::frame(*eyes, folder, QStringLiteral("tile-switch-%1").arg(QLatin1String(name)));
    }
    expectSpring(swap, springQuick(), 0, 1);
    // Hidden, a switch neither hops nor animates the mark.
    grid.hide();
    widgettest::click(*eyes, QPointF(20, 20));
    EXPECT_FALSE(eyes->iconBounce()->running());
    // Progress 1 means the new mark stands alone, with nothing of the replaced one left to draw.
    EXPECT_DOUBLE_EQ(eyes->mark()->progress(), 1.0);
    EXPECT_EQ(eyes->mark()->symbol(), QStringLiteral("circle"));
}

TEST_F(Motion, TheDueBannersSymbolHopsOverAndOverWhileItShows) {
    // The driver is in place before the banner appears, so the first hop already runs on its
    // clock. Being declared first, it is also destroyed after the banner.
    ManualAnimationDriver driver;
    Preferences p = store->settings();
    p.health["water"] = HealthPref{true, 30};
    store->setSettings(p);
    // 180 ticks of 10 seconds make 1800 seconds, the 30 minutes set for water above, so the
    // reminder falls due with no real waiting.
    for (int i = 0; i < 180; ++i)
        reminders->tick(10, 0);
    ASSERT_TRUE(reminders->due());
    Notch notch;
    ReminderBanner banner(*reminders, &notch);
    banner.resize(420, 40);
    notch.resize(420, 40);
    Bounce* bounce = banner.bounce();
    EXPECT_FALSE(bounce->running());
    notch.show();
    QApplication::processEvents();
    ASSERT_TRUE(bounce->running());
    // A turn of no length comes first, so the hop just started stands at its beginning before time
    // is counted.
    driver.advance(0);
    const int hopMs = bounce->animation()->duration();
    QList<QImage> frames;
    // The last moment is one millisecond short of the end, because at the end the hop stops and
    // the rest takes over, leaving no curve to compare with.
    for (const auto& [ms, name] : {std::pair{0, "start"}, {hopMs / 4, "middle"}, {hopMs - 1, "end"}}) {
        // The driver takes a difference and not a time, so what has already passed is subtracted.
        // With a 400 ms hop the advances are 0, then 100, then 299. The banner's symbol hops 3
        // high, against 4 on a tile.
        driver.advance(ms - int(bounce->animation()->currentTime()));
        EXPECT_NEAR(bounce->lift(), 3 * Bounce::hop(bounce->animation()->currentTime() / 1000.0), 1e-9);
        frames << motionframes::frame(notch, folder, QStringLiteral("banner-bounce-%1").arg(QLatin1String(name)));
    }
    EXPECT_NE(frames[0], frames[1]);
    // After the hop, 1.5 s of rest; then it hops again.
    driver.advance(2);
    // The hop stood 1 ms before its end and 2 ms were added, so it has just run out.
    EXPECT_EQ(bounce->animation()->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(bounce->pause()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(bounce->pause()->duration(), ReminderBanner::bouncePauseMs);
    EXPECT_EQ(bounce->lift(), 0.0);
    // The rest is a pause (Qt times a lone pause by its own timer, without
    // frames); held at its end, the next hop starts.
    bounce->pause()->setCurrentTime(ReminderBanner::bouncePauseMs - 1);
    EXPECT_EQ(bounce->animation()->state(), QAbstractAnimation::Stopped);
    bounce->pause()->setCurrentTime(ReminderBanner::bouncePauseMs);
    EXPECT_EQ(bounce->animation()->state(), QAbstractAnimation::Running) << "the next hop";
    notch.hide();
    EXPECT_FALSE(bounce->running());
}

TEST_F(Motion, ARowsHoverSelectionAndTrashMoveAndANewRowSlidesIn) {
    add(QStringLiteral("Stand-up"));
    const std::unique_ptr<RemindersView> shown = page();
    RemindersView& page = *shown;
    ReminderRow* row = page.rows()[0];

    widgettest::enter(*row);
    EXPECT_TRUE(row->trash()->isVisible());
    EXPECT_GE(transitions::running(), 1) << "the trash fades in";
    QVariantAnimation* hover = named(*row, "hover");
    ASSERT_TRUE(motionframes::running(hover));
    expectSpring(hover, springQuick(), 0, 1);
    // Ends the fades still under way, so that the counts further down show the motion of their own
    // step and nothing older.
    transitions::finishAll();

    // Editing keeps the row and eases its ground and border in.
    page.edit(*reminders->reminder(row->reminder().id));
    // The same widget must still be there: a row built afresh would have no earlier look to ease
    // from, and the pointers held here would be stale.
    ASSERT_EQ(page.rows()[0], row);
    EXPECT_TRUE(row->selected());
    QVariantAnimation* selection = named(*row, "selection");
    ASSERT_TRUE(motionframes::running(selection));
    for (const auto& [ms, name] : {std::pair{0, "start"}, {selection->duration() / 8, "middle"},
                                   {selection->duration(), "end"}}) {
        at(selection, ms);
        motionframes::frame(*row, folder, QStringLiteral("row-select-%1").arg(QLatin1String(name)));
    }
    expectSpring(selection, springQuick(), 0, 1);
    page.reset();
    // The flag flips at once, while the ground and border follow on the spring.
    EXPECT_FALSE(row->selected());
    expectSpring(selection, springQuick(), 1, 0);

    widgettest::leave(*row);
    // The button already reports itself hidden while its fade may still run, so visibility tells
    // the state and transitions::running() the motion.
    EXPECT_FALSE(row->trash()->isVisible());
    transitions::finishAll();
    EXPECT_EQ(transitions::running(), 0);
    add(QStringLiteral("Stretch"));
    ASSERT_EQ(page.rows().size(), 2);
    EXPECT_EQ(transitions::running(), 1) << "only the new row arrives";
    transitions::finishAll();
    // The row removed is the last one, so no row below has to move up and the fade is the sole
    // transition.
    reminders->remove(page.rows()[1]->reminder().id);
    EXPECT_EQ(transitions::running(), 1) << "the removed row fades out";
    transitions::finishAll();
}

TEST_F(Motion, TheComposerCardBrightensOnFocus) {
    RemindersView page(*store, *reminders, env.clock);
    page.resize(700, 380);
    page.show();
    // Keyboard focus goes to a field in the active window, so the window is activated and its
    // events are handled before setFocus(). The second processEvents() lets the focus change
    // arrive before it is checked.
    page.activateWindow();
    QApplication::processEvents();
    ReminderComposer* composer = page.composer();
    composer->titleField()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(composer->focused());
    QVariantAnimation* focus = named(*composer, "focus");
    ASSERT_TRUE(motionframes::running(focus));
    for (const auto& [ms, name] :
         {std::pair{0, "start"}, {focus->duration() / 8, "middle"}, {focus->duration(), "end"}}) {
        at(focus, ms);
        motionframes::frame(*composer, folder, QStringLiteral("composer-focus-%1").arg(QLatin1String(name)));
    }
    expectSpring(focus, springQuick(), 0, 1);
}

TEST_F(Motion, TheDaySwitchsCapsuleSlidesToTheChoice) {
    const std::unique_ptr<RemindersView> shown = page();
    RemindersView& page = *shown;
    // Found by object name, so renaming the widget breaks this lookup; the ASSERT stops the test
    // before a null pointer is used.
    auto* day = page.composer()->findChild<SegmentedChoice*>(QStringLiteral("day"));
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->capsulePosition(), 0.0) << "Today stands selected, still";
    // The signal is emitted directly in place of a click, so what is tested is the page's answer
    // to it: the draft moves to tomorrow and the capsule follows.
    Q_EMIT day->picked(1);
    EXPECT_TRUE(page.draft().tomorrow);
    QVariantAnimation* slide = named(*day, "choice");
    ASSERT_TRUE(motionframes::running(slide));
    for (const auto& [ms, name] :
         {std::pair{0, "start"}, {slide->duration() / 8, "middle"}, {slide->duration(), "end"}}) {
        at(slide, ms);
        motionframes::frame(*day, folder, QStringLiteral("day-switch-%1").arg(QLatin1String(name)));
    }
    expectSpring(slide, springQuick(), 0, 1);
    EXPECT_EQ(day->capsulePosition(), 1.0);
}

// Needs none of the fixtures' helpers, so it builds its own environment, store and affirmations,
// in the order in which they depend on one another.
TEST(PacksMenu, ShowsItsSymbolAndChevronOnACapsule) {
    StoreEnvironment env;
    Store store(env.services());
    Affirmations affirmations;
    affirmations.setStore(&store);
    AffirmationsView page(store, affirmations, env.clock, [](const QString&) {});
    page.resize(700, 380);
    page.show();
    QApplication::processEvents();
    MenuButton* packs = page.packsMenu();
    EXPECT_EQ(packs->decor().leading, QStringLiteral("square.stack.3d.up.fill"));
    EXPECT_EQ(packs->decor().trailing, QStringLiteral("chevron.down"));
    EXPECT_EQ(packs->ink(), whiteAt(0.65));
    // 10 points each side around the symbol, "Packs" and the chevron, 4 apart.
    const double text = QFontMetricsF(*packs->decor().font).horizontalAdvance(QStringLiteral("Packs"));
    // The 20 is the two sides, the 8 the two gaps, and 2 * 8 a least width for the symbol and the
    // chevron. Text 34 wide asks for at least 78. The text is measured because its width depends
    // on the font, and the check is a lower bound because the symbols may be wider.
    EXPECT_GE(packs->sizeHint().width(), int(text + 20 + 8 + 2 * 8));
    EXPECT_EQ(packs->height(), 24);
    widgettest::render(*packs, folder, "packs-button");
}

// `moving` held together at the start, an eighth in and the end of the
// first, each moment drawn from `w` as <name>-start, -middle and -end.
QList<QImage> heldFrames(QWidget& w, const QList<QVariantAnimation*>& moving, const QString& name) {
    QList<QImage> out;
    // Laid out as the next turn of the event loop would, without running it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The list must not be empty, since the first animation sets the times for the others. They
    // are sought to the same millisecond and not to the same share: a first duration of 800 holds
    // them at 0, 100 and 800. Put first the one whose duration the others share. On return they
    // stand at the last moment, which the checks after a call build on.
    const int d = moving.first()->duration();
    for (const auto& [ms, moment] : {std::pair{0, "start"}, {d / 8, "middle"}, {d, "end"}}) {
        for (QVariantAnimation* a : moving)
            at(a, ms);
        out << motionframes::frame(w, folder, name + QStringLiteral("-") + QLatin1String(moment));
    }
    return out;
}

// One click moves two animations, the knob in the switch and the look of the row, and they are
// held together so that the pictures show them in step.
TEST_F(Motion, ARowsSwitchSlidesAndItsRowDimsInPlace) {
    add(QStringLiteral("Stand-up"));
    const std::unique_ptr<RemindersView> shown = page();
    RemindersView& page = *shown;
    ReminderRow* row = page.rows()[0];
    ToggleSwitch* toggle = row->onSwitch();
    EXPECT_EQ(toggle->tint(), Theme::brightGreen);
    EXPECT_DOUBLE_EQ(toggle->onAmount(), 1.0);

    widgettest::click(*toggle);
    ASSERT_FALSE(reminders->reminder(row->reminder().id)->enabled);
    // The row is shown anew rather than built again, so its switch can move.
    ASSERT_EQ(page.rows().size(), 1);
    ASSERT_EQ(page.rows()[0], row);
    EXPECT_FALSE(row->reminder().enabled);
    EXPECT_FALSE(page.editing()) << "the switch does not open the reminder";
    EXPECT_EQ(transitions::running(), 0) << "nothing arrives or leaves";
    QVariantAnimation* knob = named(*toggle, "switchOn");
    QVariantAnimation* look = named(*row, "onLook");
    ASSERT_TRUE(motionframes::running(knob));
    ASSERT_TRUE(motionframes::running(look));
    const QList<QImage> frames = heldFrames(*row, {knob, look}, QStringLiteral("row-switch"));
    EXPECT_NE(frames[0], frames[1]);
    EXPECT_NE(frames[1], frames[2]);
    // Switching off dims the row, so the first picture is the brighter one.
    EXPECT_GT(widgettest::meanBrightness(frames[0]), widgettest::meanBrightness(frames[2]));
    expectSpring(knob, springQuick(), 1, 0);
    expectSpring(look, springQuick(), 1, 0);
    EXPECT_DOUBLE_EQ(toggle->onAmount(), 0.0);
    auto* title = row->findChild<QLabel*>(QStringLiteral("title"));
    // The row's look stands at its end by now, so the title has its faint white of 0.45. Switched
    // on again it returns to 0.95, as checked below.
    EXPECT_EQ(title->palette().color(QPalette::WindowText), whiteAt(0.45));

    // Out of sight the switch lands at once.
    page.hide();
    // The click is sent straight to the widget, so it works on a hidden page too: the reminder
    // changes, and the knob and the row jump to their new state.
    widgettest::click(*toggle);
    ASSERT_TRUE(reminders->reminder(row->reminder().id)->enabled);
    EXPECT_FALSE(motionframes::running(knob));
    EXPECT_FALSE(motionframes::running(look));
    EXPECT_DOUBLE_EQ(toggle->onAmount(), 1.0);
    EXPECT_EQ(title->palette().color(QPalette::WindowText), whiteAt(0.95));
}

TEST_F(Motion, TheRuleChipsEaseToTheChoiceAndTakeANewColourWithTheDot) {
    const std::unique_ptr<RemindersView> shown = page();
    RemindersView& page = *shown;
    // A window of its own would grow to the page's wish as the detail row
    // changes; in the notch the page's width is given.
    page.setFixedWidth(page.width());
    ReminderComposer* composer = page.composer();
    // Chip 0 is the rule a new draft starts with, and chip 3 the one whose detail row differs from
    // it.
    Chip* once = composer->ruleChips()[0];
    Chip* interval = composer->ruleChips()[3];
    EXPECT_DOUBLE_EQ(once->selectionAmount(), 1.0);

    widgettest::click(*interval);
    ASSERT_EQ(page.draft().rule, Rule::interval);
    // The day switch, "at" and the time fade out as the menu and its note fade in.
    EXPECT_EQ(transitions::running(), 5);
    QVariantAnimation* in = named(*interval, "chipSelection");
    QVariantAnimation* out = named(*once, "chipSelection");
    ASSERT_TRUE(motionframes::running(in));
    ASSERT_TRUE(motionframes::running(out));
    const QList<QVariantAnimation*> moving = motiontest::running(*composer, springQuick());
    // The two chips' selections and the five fades share the quick spring. It is a lower bound, so
    // other motion on the same spring inside the composer does not fail the test.
    EXPECT_GE(moving.size(), 2 + 5);
    const QList<QImage> frames = heldFrames(*composer, moving, QStringLiteral("rule-chips"));
    EXPECT_NE(frames[0], frames[1]);
    EXPECT_NE(frames[1], frames[2]);
    expectSpring(in, springQuick(), 0, 1);
    expectSpring(out, springQuick(), 1, 0);
    // The fades are ended here so that the menu is looked at and drawn in its final state.
    transitions::finishAll();

    // The interval reads in green with its chevron.
    auto* menu = composer->findChild<MenuButton*>(QStringLiteral("interval"));
    ASSERT_TRUE(menu->isVisible());
    // The draft's interval has not been touched, so this is the value a new draft brings along.
    EXPECT_EQ(menu->label(), QStringLiteral("1h"));
    EXPECT_EQ(menu->ink(), Theme::mint);
    EXPECT_EQ(menu->decor().trailing, QStringLiteral("chevron.up.chevron.down"));
    EXPECT_EQ(menu->decor().trailingSize, 8);
    EXPECT_EQ(menu->decor().spacing, 4);
    widgettest::render(*menu, folder, "interval-menu");

    // The chips and the button pass through the colours with the dot.
    const QColor orange = colorFromHex(reminderPalette[0]);
    const QColor yellow = colorFromHex(reminderPalette[1]);
    EXPECT_EQ(interval->contentColor(), orange);
    widgettest::click(*composer->colorButton());
    QVariantAnimation* blend = named(*composer, "colourBlend");
    ASSERT_TRUE(motionframes::running(blend));
    at(blend, blend->duration() / 8);
    // Differing from both ends proves that the chip takes a blended colour on the way and does not
    // switch over at one moment.
    EXPECT_NE(interval->contentColor(), orange);
    EXPECT_NE(interval->contentColor(), yellow);
    motionframes::frame(*composer, folder, QStringLiteral("rule-chips-colour-middle"));
    expectSpring(blend, springQuick(), 0, 1);
    // The blend was last held an eighth in, so reading the final colour here counts on
    // expectSpring leaving the animation at its end. Several tests read end values straight after
    // that call in the same way.
    EXPECT_EQ(interval->contentColor(), yellow);
}

TEST_F(Banner, TheTimingMenusAreClearPinkChoicesAndTheSwitchBrightensTheRows) {
    const std::unique_ptr<AffirmationsView> shown = page();
    AffirmationsView& page = *shown;
    AffirmationControls* controls = page.controls();
    for (MenuButton* menu : {controls->everyMenu(), controls->staysMenu()}) {
        // The menu's name is added to the message, because both menus go through this loop and a
        // failure would not tell which one it was.
        EXPECT_EQ(menu->ink(), Theme::blush) << menu->objectName().toStdString();
        EXPECT_EQ(menu->decor().trailing, QStringLiteral("chevron.up.chevron.down"));
        EXPECT_EQ(menu->decor().trailingSize, 8);
        EXPECT_EQ(menu->decor().spacing, 4);
        const double text = QFontMetricsF(*menu->decor().font).horizontalAdvance(menu->label());
        // The first 4 is the gap before the chevron and the second a least width for the chevron
        // itself: a label 30 wide needs a menu of at least 38.
        EXPECT_GE(menu->width(), int(text + 4 + 4)) << "room for the chevron";
    }
    widgettest::render(*controls->everyMenu(), folder, "every-menu");
    widgettest::render(*controls->staysMenu(), folder, "stays-menu");

    ToggleSwitch* toggle = controls->onSwitch();
    EXPECT_EQ(toggle->tint(), Theme::pink);
    EXPECT_DOUBLE_EQ(controls->timingOpacity(), 0.45);
    // Affirmations start switched off, so one click turns them on.
    widgettest::click(*toggle);
    ASSERT_TRUE(store->settings().affirmationsOn);
    QVariantAnimation* knob = named(*toggle, "switchOn");
    QVariantAnimation* rows = named(*controls, "timingOpacity");
    QVariantAnimation* preview = named(*controls, "previewBright");
    for (QVariantAnimation* a : {knob, rows, preview})
        ASSERT_TRUE(motionframes::running(a));
    const QList<QImage> frames = heldFrames(*controls, {knob, rows, preview}, QStringLiteral("affirmations-switch"));
    EXPECT_LT(widgettest::meanBrightness(frames[0]), widgettest::meanBrightness(frames[2]));
    expectSpring(knob, springQuick(), 0, 1);
    // This animation carries the opacity itself, so it runs from 0.45 to 1, and the preview's from
    // 0.6 to 1. The knob's runs over a plain share from 0 to 1.
    expectSpring(rows, springQuick(), 0.45, 1);
    expectSpring(preview, springQuick(), 0.6, 1);
    EXPECT_DOUBLE_EQ(controls->timingOpacity(), 1.0);
}

TEST_F(Banner, ANewLineBlurReplacesTheSoftPreviewsOldOne) {
    const std::unique_ptr<AffirmationsView> shown = page();
    AffirmationsView& page = *shown;
    AffirmationControls* controls = page.controls();
    QWidget* line = controls->previewLine();
    // The animations are looked up from the line's parent, which holds both the banner's size and
    // the lines that come and go.
    QWidget* preview = line->parentWidget();
    ASSERT_TRUE(line->isVisible());
    // Ends whatever showing the page has set off, so that the count of two below belongs to the
    // new line alone.
    transitions::finishAll();

    affirmations.show(QStringLiteral("I am allowed to rest."));
    ASSERT_EQ(controls->previewText(), QStringLiteral("I am allowed to rest."));
    // The old line blurs away upwards as the new one sharpens in from below.
    EXPECT_EQ(transitions::running(), 2);
    // The banner shrinks from the two-line sample to the one-line line with it.
    QVariantAnimation* banner = named(*preview, "previewBanner");
    ASSERT_TRUE(motionframes::running(banner));
    QList<QVariantAnimation*> ghosts = motiontest::running(*preview, springSnappy());
    // The banner's resizing runs on the same spring and turns up in the search, so it is taken out
    // to leave the old line and the new one.
    ghosts.removeAll(banner);
    ASSERT_EQ(ghosts.size(), 2);
    // A line's animation comes first in the list, so its duration sets the moments for the banner
    // as well.
    const QList<QImage> frames = heldFrames(*preview, ghosts + QList{banner}, QStringLiteral("preview-line"));
    EXPECT_NE(frames[0], frames[1]);
    EXPECT_NE(frames[1], frames[2]);
    // Under the short banner's edge: the banner's black at the start, the ground at the end.
    const QPoint below(preview->width(), 2 * 50);
    EXPECT_LT(qGray(frames[0].pixel(below)) + 4, qGray(frames[2].pixel(below))) << "a shorter banner";
    for (QVariantAnimation* a : ghosts)
        expectSpring(a, springSnappy(), 0, 1);
    EXPECT_EQ(banner->duration(), std::lround(springSnappy().settleDuration() * 1000));
    // The direction alone is checked, because the heights depend on how the font breaks the
    // sample.
    EXPECT_GT(banner->startValue().toDouble(), banner->endValue().toDouble());
    transitions::finishAll();

    // The same line again changes nothing; the LED style scrolls instead.
    controls->onSwitch()->click();
    EXPECT_EQ(transitions::running(), 0);
    style("led");
    affirmations.show(QStringLiteral("Small steps count."));
    EXPECT_EQ(transitions::running(), 0);
    // Out of sight nothing moves.
    style("soft");
    page.hide();
    affirmations.show(QStringLiteral("I can begin again."));
    EXPECT_EQ(transitions::running(), 0);
}

TEST_F(Banner, AnAffirmationRowsHoverEasesAndNewLinesSlideIn) {
    Preferences p = store->settings();
    // Two known lines replace the default list, so the rows below can be addressed by index.
    p.affirmations = {QStringLiteral("I am calm."), QStringLiteral("I am kind.")};
    store->setSettings(p);
    // The LED preview, so that no new sample line blur-replaces beside the list.
    style("led");
    const std::unique_ptr<AffirmationsView> shown = page();
    AffirmationsView& page = *shown;
    AffirmationRow* row = page.rows()[0];

    widgettest::enter(*row);
    QVariantAnimation* hover = named(*row, "hover");
    ASSERT_TRUE(motionframes::running(hover));
    EXPECT_TRUE(row->buttons()->isVisible());
    EXPECT_EQ(transitions::running(), 1) << "the buttons fade in";
    // Searching the row by spring finds whatever moves in it, so a third animation on the quick
    // spring would fail the count.
    QList<QVariantAnimation*> moving = motiontest::running(*row, springQuick());
    ASSERT_EQ(moving.size(), 2) << "the ground and the buttons' fade";
    const QList<QImage> frames = heldFrames(*row, moving, QStringLiteral("affirmation-hover"));
    EXPECT_LT(widgettest::meanBrightness(frames[0]), widgettest::meanBrightness(frames[2]));
    expectSpring(hover, springQuick(), 0, 1);
    transitions::finishAll();
    widgettest::leave(*row);
    EXPECT_FALSE(row->buttons()->isVisible());
    EXPECT_EQ(transitions::running(), 1) << "the buttons fade out";
    expectSpring(hover, springQuick(), 1, 0);
    transitions::finishAll();

    // A new line slides in from the top; the rows that stay are the same rows.
    affirmations.add(QStringLiteral("I am here."));
    ASSERT_EQ(page.rows().size(), 3);
    EXPECT_EQ(page.rows()[0], row);
    EXPECT_EQ(transitions::running(), 1) << "only the new line arrives";
    // The search covers the whole page and so finds the header's roll too. removeIf() returns how
    // many entries it took out, so the next check both proves that there is one roll and leaves
    // the list's own motion behind.
    moving = motiontest::running(page, springSnappy());
    // The header's count rolls on the same spring; the list's motion is the rest.
    EXPECT_EQ(moving.removeIf([](QVariantAnimation* a) { return a->objectName() == "labelRoll"; }), 1);
    ASSERT_EQ(moving.size(), 1);
    heldFrames(page, moving, QStringLiteral("affirmation-arrive"));
    expectSpring(moving[0], springSnappy(), 0, 1);
    transitions::finishAll();
    // A line under the notch takes the sparkle in place.
    affirmations.show(QStringLiteral("I am calm."));
    EXPECT_EQ(page.rows()[0], row);
    EXPECT_TRUE(row->showing());
    // This line stands last, so no row below it has to close up and there is a fade and nothing
    // else.
    affirmations.remove(QStringLiteral("I am here."));
    EXPECT_EQ(transitions::running(), 1) << "the removed line fades out";
    transitions::finishAll();
    // Removing the first line, the next slides up into its place as it fades.
    AffirmationRow* next = page.rows()[1];
    // The place is noted before the removal. Afterwards pos() gives the new place at once, without
    // any time passing, while the slide towards it is counted as a transition of its own.
    const QPoint from = next->pos();
    affirmations.remove(QStringLiteral("I am calm."));
    // The list must hold the very same row object as before, since a rebuilt one could not slide
    // from its old place.
    ASSERT_EQ(page.rows(), QList<AffirmationRow*>{next});
    EXPECT_LT(next->pos().y(), from.y());
    EXPECT_EQ(transitions::running(), 2) << "the fade and the slide";
    moving = motiontest::running(page, springSnappy());
    EXPECT_EQ(moving.removeIf([](QVariantAnimation* a) { return a->objectName() == "labelRoll"; }), 1);
    ASSERT_EQ(moving.size(), 2);
    heldFrames(page, moving, QStringLiteral("affirmation-remove"));
    transitions::finishAll();
    // Editing a line and cancelling brings its row back without an arrival.
    page.beginEdit(QStringLiteral("I am kind."));
    page.cancelEdit();
    EXPECT_EQ(transitions::running(), 0);
}

} // namespace

// The header's "N in rotation" and the composer's line count roll their
// digits upwards as they grow; hidden, a roll ends at once.
TEST_F(Banner, TheAffirmationCountsRollUp) {
    // The rolls are timed by this driver, so 90 ms below are exactly 90 ms of animation. It is
    // created before the page, so that no animation of the page starts on another clock.
    ManualAnimationDriver driver;
    auto view = page();
    driver.advance(0);
    auto* header = view->findChild<RollingLabel*>(QStringLiteral("count"));
    auto* lines = view->findChild<RollingLabel*>(QStringLiteral("composerCount"));
    ASSERT_NE(header, nullptr);
    ASSERT_NE(lines, nullptr);
    // The default list has 20 lines, and the one added below makes 21.
    EXPECT_EQ(header->text(), "20 in rotation");
    EXPECT_FALSE(header->roll().rolling()) << "the first count stands";

    affirmations.add(QStringLiteral("I finish what I start"));
    EXPECT_EQ(view->headerCount(), "21 in rotation");
    ASSERT_TRUE(header->roll().rolling());
    EXPECT_EQ(header->roll().previous(), "20 in rotation");
    // From 20 to 21 the leading 2 stays, so one character stands and the roll begins at the
    // second.
    EXPECT_EQ(header->roll().standingHead(), 1) << "only the changed digit rolls";
    driver.advance(0);
    motionframes::frame(*header->parentWidget(), folder, "affirmations-count-start");
    driver.advance(90);
    // Counting up: the new digit rises from below.
    EXPECT_NEAR(header->roll().incomingOffset(), 1.0 - springSnappy().displacement(0.09), 1e-9);
    EXPECT_GT(header->roll().incomingOffset(), 0.0);
    motionframes::frame(*header->parentWidget(), folder, "affirmations-count-middle");
    // The conversion to int drops a fraction of a millisecond, so 20 more are added to be past the
    // end for certain.
    driver.advance(int(springSnappy().settleDuration() * 1000) + 20);
    EXPECT_FALSE(header->roll().rolling());
    motionframes::frame(*header->parentWidget(), folder, "affirmations-count-end");

    view->composerField()->setFocus();
    view->composerField()->setPlainText(QStringLiteral("Breathe"));
    EXPECT_EQ(view->composerCount(), "1 line");
    EXPECT_EQ(lines->roll().previous(), "Nothing to add yet");
    // The first roll has to finish before the text changes again, so that the next one starts from
    // a resting "1 line".
    driver.advance(int(springSnappy().settleDuration() * 1000) + 20);
    // The line break makes this two lines, and the label changes from the singular to the plural.
    view->composerField()->setPlainText(QStringLiteral("Breathe\nRest"));
    EXPECT_EQ(view->composerCount(), "2 lines");
    ASSERT_TRUE(lines->roll().rolling());
    EXPECT_EQ(lines->roll().previous(), "1 line");
    QWidget* footer = lines->parentWidget();
    driver.advance(0);
    motionframes::frame(*footer, folder, "composer-lines-start");
    driver.advance(90);
    EXPECT_GT(lines->roll().incomingOffset(), 0.0);
    motionframes::frame(*footer, folder, "composer-lines-middle");
    view->hide();
    EXPECT_FALSE(lines->roll().rolling());
    // The page is shown again so that the last picture can be drawn; the roll ended when it was
    // hidden.
    view->show();
    motionframes::frame(*footer, folder, "composer-lines-end");
}

// Used, the composer springs open on the quick spring: the editor grows from
// one line to four and the card with it, while the footer fades in moving
// down from the top of its place. Emptied, it closes the same way.
TEST_F(Banner, TheComposerSpringsOpenAndItsFooterComesDown) {
    ManualAnimationDriver driver;
    auto view = page();
    QPlainTextEdit* field = view->composerField();
    QWidget* footer = view->composerFooter();
    QWidget* card = field->parentWidget();
    ASSERT_EQ(footer->parentWidget(), card);
    // The spring's settling time in milliseconds, with 20 more to make up for the fraction lost in
    // the conversion.
    const int settle = int(springQuick().settleDuration() * 1000) + 20;
    // Closed: neither focused nor written in.
    field->clearFocus();
    driver.advance(0);
    driver.advance(settle);
    EXPECT_EQ(field->height(), AffirmationsView::collapsedHeight);
    EXPECT_FALSE(footer->isVisible());
    const int closedCard = card->height();
    // A footer that has never been laid out has no height yet, so its size hint stands in.
    const int footerHeight = footer->height() > 0 ? footer->height() : footer->sizeHint().height();
    // 10 above the editor, then the open editor, then a gap of 6.
    const int rest = 10 + AffirmationsView::expandedHeight + 6; // the footer's place, open

    // A snapshot of the values that move. The widgets change with every advance, so the start,
    // middle and end have to be copied to be compared afterwards.
    struct Look {
        int field, card, footerY;
        double opacity;
    };
    const auto look = [&] {
        return Look{field->height(), card->height(), footer->y(), view->footerOpacity()};
    };

    driver.restart();
    field->setPlainText(QStringLiteral("Breathe"));
    QVariantAnimation* expand = named(*view, "composerExpand");
    ASSERT_TRUE(motionframes::running(expand));
    EXPECT_TRUE(footer->isVisible());
    driver.advance(0);
    const Look start = look();
    motionframes::frame(*card, folder, QStringLiteral("composer-open-start"));
    // 60 ms is early enough for the spring to be strictly between its ends, which the comparisons
    // below need; at a later moment the values could already have reached the end or gone past it.
    driver.advance(60);
    const Look middle = look();
    motionframes::frame(*card, folder, QStringLiteral("composer-open-middle"));
    driver.advance(settle);
    const Look end = look();
    motionframes::frame(*card, folder, QStringLiteral("composer-open-end"));
    EXPECT_FALSE(motionframes::running(expand)) << "it stops at the end";

    EXPECT_EQ(start.field, AffirmationsView::collapsedHeight);
    EXPECT_EQ(start.card, closedCard);
    EXPECT_EQ(start.opacity, 0.0);
    // With a footer 24 high this is 24 above its resting place, so it comes down by its own height
    // while it fades in.
    EXPECT_EQ(start.footerY, rest - footerHeight) << "a footer's height above its place";
    EXPECT_GT(middle.field, start.field);
    EXPECT_LT(middle.field, AffirmationsView::expandedHeight);
    EXPECT_GT(middle.card, start.card);
    EXPECT_LT(middle.card, end.card);
    EXPECT_GT(middle.opacity, 0.0);
    EXPECT_LT(middle.opacity, 1.0);
    EXPECT_GT(middle.footerY, start.footerY);
    EXPECT_LT(middle.footerY, rest);
    EXPECT_EQ(end.field, AffirmationsView::expandedHeight);
    EXPECT_EQ(end.opacity, 1.0);
    EXPECT_EQ(end.footerY, rest);
    // The footer's place, its height and a margin of 10 below it make up the open card.
    EXPECT_EQ(end.card, rest + footerHeight + 10);
    // The animation object outlives its run, so its curve can still be checked after it has
    // stopped.
    motionframes::expectSpring(expand, springQuick(), 0, 1);

    // Emptied (and without the focus) it closes: the footer fades out going
    // up and is gone once closed.
    driver.restart();
    // Both calls are needed, because either text or focus keeps the composer open.
    field->clear();
    field->clearFocus();
    ASSERT_TRUE(motionframes::running(expand));
    driver.advance(0);
    driver.advance(60);
    const Look closing = look();
    // The footer has to stay visible while it fades and is hidden once the card is closed; hiding
    // it at the start would cut the fade off.
    EXPECT_TRUE(footer->isVisible());
    EXPECT_LT(closing.opacity, 1.0);
    EXPECT_LT(closing.footerY, rest);
    EXPECT_LT(closing.field, AffirmationsView::expandedHeight);
    driver.advance(settle);
    EXPECT_FALSE(footer->isVisible());
    EXPECT_EQ(field->height(), AffirmationsView::collapsedHeight);
    EXPECT_EQ(card->height(), closedCard);
    motionframes::expectSpring(expand, springQuick(), 1, 0);

    // Hidden midway, it lands open at once.
    driver.restart();
    field->setPlainText(QStringLiteral("Rest"));
    driver.advance(0);
    driver.advance(60);
    view->hide();
    EXPECT_FALSE(motionframes::running(expand));
    EXPECT_EQ(field->height(), AffirmationsView::expandedHeight);
    EXPECT_EQ(view->footerOpacity(), 1.0);
    EXPECT_EQ(view->composerExpansion(), 1.0);
}
