/*
 * Drives one JorvSprite per test with a clock moved by hand and a fake ticker whose state the test
 * shares, then checks when the sprite repaints, when its timer runs, what it draws and how pointer
 * events become callbacks. An event filter counts paint events, so a count means something only
 * after settle() has delivered the queued updates and the counter was zeroed. run() links the
 * parts: it advances the clock, fires the ticker when due, repeats the owner's setters and settles
 * after each step. The pointer tests add recording callbacks to the same fixture and send events
 * straight to the sprite.
 */
#include "mascot/JorvSprite.h"
#include "mascot/FakeTicker.h"
#include "mascot/JorvCharacter.h"
#include "support/EventCounter.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <memory>

namespace {

// Handling one event can post another, so the queue is worked through several times. The rounds
// are bounded, so a widget that keeps asking for updates cannot hang a test.
void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

class JorvSpriteFixture : public ::testing::Test {
protected:
    // The sprite owns the FakeTicker, while its state is shared, so tests can still read the
    // interval, starts and fires and trigger a tick themselves.
    JorvSpriteFixture()
        : ticker(std::make_shared<FakeTicker::State>()), sprite(clock, std::make_unique<FakeTicker>(ticker)) {
        sprite.resize(48, 36);
        sprite.installEventFilter(&counter);
    }

    // Zeroes the count last, so that the paints caused by showing the widget are not charged to
    // the test.
    void showSettled() {
        sprite.show();
        settle();
        counter.seen = 0;
    }

    // Moves simulated time on in small steps; the fake timer fires when its
    // interval has passed, and the owner sets unchanged inputs at its idle
    // pace of 4 per second, as the director does.
    void run(double seconds) {
        const double step = 0.005;
        double sinceOwner = 0.125; // half a beat off the timer, so extra redraws cannot hide in its frames
        // Rounded rather than truncated, because a quotient such as seconds / 0.005 may land just
        // under a whole number and lose a step.
        for (int i = 0; i < int(std::lround(seconds / step)); ++i) {
            clock.advance(step);
            sinceOwner += step;
            if (ticker->active) {
                ticker->sinceFire += step;
                // The small allowance absorbs the rounding error of summing many 0.005 steps;
                // without it a tick could slip one step late.
                if (ticker->sinceFire + 1e-9 >= ticker->interval) {
                    // Carries the overshoot into the next interval. At 30 per second a tick is due
                    // after 0.0333 s but noticed at 0.035 s; resetting to zero would stretch each
                    // interval to 0.035 s and give about 114 ticks in 4 s instead of 120.
                    ticker->sinceFire -= ticker->interval;
                    ++ticker->fires;
                    ticker->fire();
                }
            }
            if (sinceOwner + 1e-9 >= 0.25) {
                sinceOwner = 0;
                sprite.setMood(sprite.mood());
                sprite.setFacingRight(sprite.facingRight());
                sprite.setMasked(sprite.masked());
                sprite.setProp(sprite.prop());
                sprite.setCoatName(sprite.coatName());
            }
            // Settles in each step because Qt merges pending updates of a widget into one paint;
            // settling only at the end would hide surplus redraws.
            settle();
        }
    }

    // The clock and ticker state are declared before the sprite because members are built in this
    // order and the sprite's constructor takes both.
    ManualClock clock;
    std::shared_ptr<FakeTicker::State> ticker;
    JorvSprite sprite;
    EventCounter counter{QEvent::Paint};
};

TEST_F(JorvSpriteFixture, RedrawsNoFasterThanItsMoodsRate) {
    showSettled();
    for (const bool lowPower : {false, true}) {
        sprite.setLowPowerMode(lowPower);
        for (const JorvMood mood : allJorvMoods) {
            SCOPED_TRACE(std::to_string(int(mood)) + (lowPower ? " low power" : ""));
            sprite.setMood(mood);
            settle();
            // The change of mood may itself cause a paint, which does not belong to the timed
            // stretch.
            counter.seen = 0;
            ticker->fires = 0;
            const int rate = frameRate(mood, lowPower);
            run(4);
            if (rate == 0) {
                EXPECT_FALSE(ticker->active);
                EXPECT_EQ(counter.seen, 0);
                continue;
            }
            ASSERT_TRUE(ticker->active);
            EXPECT_NEAR(ticker->interval, 1.0 / rate, 1e-9);
            // One tick of slack, since the four seconds need not begin on a tick: at 30 per
            // second, 119 to 121 pass.
            EXPECT_NEAR(ticker->fires, 4 * rate, 1);
            // The owner's repeated setters run between ticks, so a setter that repainted for an
            // unchanged value would push the count over this limit.
            EXPECT_LE(counter.seen, 4 * rate);
            // Every timer fire does reach the screen.
            EXPECT_GE(counter.seen, 4 * rate - 1);
        }
    }
}

TEST_F(JorvSpriteFixture, KeepsATimerOnlyWhileItCanBeSeen) {
    EXPECT_FALSE(ticker->active); // never shown
    sprite.setMood(JorvMood::walking);
    EXPECT_FALSE(ticker->active);

    showSettled();
    EXPECT_TRUE(sprite.timerRunning());
    EXPECT_NEAR(ticker->interval, 1.0 / 30, 1e-9);

    // There is no settle() from here on: the timer has to stop and start within the call itself.
    sprite.hide();
    EXPECT_FALSE(ticker->active);
    sprite.show();
    EXPECT_TRUE(ticker->active);

    sprite.setPowerPaused(true);
    EXPECT_FALSE(ticker->active);
    sprite.setPowerPaused(false);
    EXPECT_TRUE(ticker->active);

    sprite.setLowPowerMode(true);
    EXPECT_NEAR(ticker->interval, 1.0 / 15, 1e-9);
    sprite.setLowPowerMode(false);
    EXPECT_NEAR(ticker->interval, 1.0 / 30, 1e-9);

    // The same mood again changes nothing; a new one restarts at its own rate.
    const int starts = ticker->starts;
    sprite.setMood(JorvMood::walking);
    EXPECT_EQ(ticker->starts, starts);
    sprite.setMood(JorvMood::happy);
    EXPECT_EQ(ticker->starts, starts + 1);
    EXPECT_NEAR(ticker->interval, 1.0 / 20, 1e-9);
}

TEST_F(JorvSpriteFixture, HidingTheCatRedrawsOnceAndStopsTheTimer) {
    showSettled();
    // The widget stays visible with this mood, so one paint is needed to clear the cat that was on
    // screen.
    sprite.setMood(JorvMood::hidden);
    settle();
    EXPECT_EQ(counter.seen, 1);
    EXPECT_FALSE(ticker->active);
    run(2);
    EXPECT_EQ(counter.seen, 1);

    sprite.setMood(JorvMood::sleeping);
    EXPECT_TRUE(ticker->active);
    EXPECT_NEAR(ticker->interval, 0.25, 1e-9);
}

TEST_F(JorvSpriteFixture, ConvertsTheCoatOnlyWhenItsNameChanges) {
    EXPECT_EQ(sprite.coat(), JorvCoat::named(QStringLiteral("tabby")));
    showSettled();
    sprite.setCoatName(QStringLiteral("tabby"));
    settle();
    EXPECT_EQ(counter.seen, 0);
    sprite.setCoatName(QStringLiteral("midnight"));
    EXPECT_EQ(sprite.coat(), JorvCoat::named(QStringLiteral("midnight")));
    // This name, with its capital S, yields the tabby coat rather than keeping midnight.
    sprite.setCoatName(QStringLiteral("Siamese"));
    EXPECT_EQ(sprite.coat(), JorvCoat::named(QStringLiteral("tabby")));
    // Both coat changes happen before events are processed, so they share a single paint.
    settle();
    EXPECT_EQ(counter.seen, 1);
}

// The sprite's own painting, on a transparent ground.
QImage paintSprite(JorvSprite& sprite) {
    QImage image(sprite.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Passing DrawChildren alone leaves out the window background that render() would otherwise
    // fill in, so any pixel with alpha comes from the cat.
    sprite.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Grows from an empty rectangle, so a fully transparent image returns an empty one.
QRect paintedBounds(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

TEST_F(JorvSpriteFixture, DrawsTheCanvasScaledToFitAtTheBottomCentre) {
    sprite.setMood(JorvMood::peeking);
    sprite.resize(96, 36);
    // Height limits the scale here: the 4:3 canvas becomes 48x36, and centring it in 96 leaves (96
    // - 48) / 2 = 24 on either side.
    const QRect wide = paintedBounds(paintSprite(sprite));
    EXPECT_TRUE(QRect(24, 0, 48, 36).contains(wide))
        << wide.x() << "," << wide.y() << " " << wide.width() << "x" << wide.height();
    // Containment alone would also accept a far too small drawing, hence the minimum size.
    EXPECT_GT(wide.height(), 30);

    sprite.resize(48, 72);
    // Now width is the limit: the canvas is 36 high and sits at the bottom, so it begins at 72 -
    // 36 = 36.
    const QRect tall = paintedBounds(paintSprite(sprite));
    EXPECT_TRUE(QRect(0, 36, 48, 36).contains(tall)) << tall.x() << "," << tall.y();
    EXPECT_GT(tall.width(), 36);

    sprite.setMood(JorvMood::hidden);
    EXPECT_TRUE(paintedBounds(paintSprite(sprite)).isEmpty());
}

TEST_F(JorvSpriteFixture, AsksForTheGazeOncePerRedraw) {
    int asked = 0;
    sprite.setLook([&] {
        ++asked;
        return QPointF(1, 0);
    });
    paintSprite(sprite);
    EXPECT_EQ(asked, 1);
    sprite.setMood(JorvMood::hidden);
    paintSprite(sprite);
    // The gaze is asked for even when the mood leaves nothing to draw.
    EXPECT_EQ(asked, 2);
}

// --- pointer -------------------------------------------------------------------

struct Events {
    int began = 0, clicks = 0, doubleClicks = 0;
    std::vector<QPointF> moved, ended;
};

// Returns whether the sprite kept the event: it starts out accepted, so false means it was ignored
// during delivery. `local` serves the hit test and `global` the drag. `buttons` is what remains
// held after the event, so releases pass NoButton.
bool send(JorvSprite& sprite, QEvent::Type type, QPointF local, QPointF global,
          Qt::MouseButtons buttons = Qt::LeftButton) {
    QMouseEvent event(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
    event.setAccepted(true);
    QCoreApplication::sendEvent(&sprite, &event);
    return event.isAccepted();
}

class JorvSpritePointer : public JorvSpriteFixture {
protected:
    JorvSpritePointer() {
        sprite.setOnDragBegan([this] { ++events.began; });
        sprite.setOnDragMoved([this](QPointF p) { events.moved.push_back(p); });
        sprite.setOnDragEnded([this](QPointF p) { events.ended.push_back(p); });
        sprite.setOnClick([this] { ++events.clicks; });
        sprite.setOnDoubleClick([this] { ++events.doubleClicks; });
    }
    Events events;
    const QPointF centre{24, 18};
};

TEST_F(JorvSpritePointer, TakesPressesOnlyInsideTheInsetOval) {
    EXPECT_TRUE(sprite.hitTest(centre));
    EXPECT_FALSE(sprite.hitTest(QPointF(1, 1)));                // a corner
    // The oval's left edge at mid-height is 0.14 * 48 = 6.72, so 6.22 misses and 7.22 hits.
    EXPECT_FALSE(sprite.hitTest(QPointF(0.14 * 48 - 0.5, 18))); // inside the left inset
    EXPECT_TRUE(sprite.hitTest(QPointF(0.14 * 48 + 0.5, 18)));
    // The top edge is 0.04 * 36 = 1.44, so 1.14 misses and 1.74 hits.
    EXPECT_FALSE(sprite.hitTest(QPointF(24, 0.04 * 36 - 0.3))); // above the top inset
    EXPECT_TRUE(sprite.hitTest(QPointF(24, 0.04 * 36 + 0.3)));

    EXPECT_FALSE(send(sprite, QEvent::MouseButtonPress, QPointF(1, 1), QPointF(101, 101)));
    EXPECT_TRUE(send(sprite, QEvent::MouseButtonPress, centre, QPointF(124, 118)));
    EXPECT_EQ(sprite.cursor().shape(), Qt::OpenHandCursor);
}

TEST_F(JorvSpriteFixture, LetsEveryPressThroughWithoutADragCallback) {
    // With this attribute Qt hands mouse events to whatever lies beneath the widget; it follows
    // the drag callback being set or cleared.
    EXPECT_TRUE(sprite.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(sprite.hitTest(QPointF(24, 18)));
    EXPECT_EQ(sprite.cursor().shape(), Qt::ArrowCursor);
    sprite.setOnDragBegan([] {});
    EXPECT_FALSE(sprite.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(sprite.cursor().shape(), Qt::OpenHandCursor);
    sprite.setOnDragBegan(nullptr);
    EXPECT_TRUE(sprite.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(sprite.hitTest(QPointF(24, 18)));
}

TEST_F(JorvSpritePointer, StartsADragOnlyBeyondFourPoints) {
    // Widget events carry whole-point positions: 4 exactly, then 4.12.
    send(sprite, QEvent::MouseButtonPress, centre, QPointF(100, 100));
    send(sprite, QEvent::MouseMove, centre + QPointF(4, 0), QPointF(104, 100));
    // Distance counts from the press, not from the previous move: this point is 4 from the press
    // but about 5.66 from the last position.
    send(sprite, QEvent::MouseMove, centre + QPointF(0, -4), QPointF(100, 96));
    EXPECT_EQ(events.began, 0);
    EXPECT_TRUE(events.moved.empty());
    EXPECT_FALSE(QGuiApplication::overrideCursor());

    send(sprite, QEvent::MouseMove, centre + QPointF(4, 1), QPointF(104, 101));
    EXPECT_EQ(events.began, 1);
    ASSERT_EQ(events.moved.size(), 1u); // moved in the same event
    EXPECT_EQ(events.moved[0], QPointF(104, 101));
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);

    send(sprite, QEvent::MouseMove, centre + QPointF(30, 5), QPointF(130, 105));
    EXPECT_EQ(events.began, 1);
    EXPECT_EQ(events.moved.size(), 2u);

    // The release position differs from the last move on purpose, to show that the end callback
    // gets the release's own point. A press that became a drag must not also count as a click.
    send(sprite, QEvent::MouseButtonRelease, centre + QPointF(30, 5), QPointF(131, 106), Qt::NoButton);
    ASSERT_EQ(events.ended.size(), 1u);
    EXPECT_EQ(events.ended[0], QPointF(131, 106));
    EXPECT_EQ(events.clicks, 0);
    EXPECT_FALSE(QGuiApplication::overrideCursor());

    // A move without a press that started on the cat does nothing.
    send(sprite, QEvent::MouseMove, centre + QPointF(20, 0), QPointF(200, 100));
    EXPECT_EQ(events.began, 1);
}

TEST_F(JorvSpritePointer, ADoubleClickClicksOnceThenDoubleClicks) {
    const QPointF global(100, 100);
    send(sprite, QEvent::MouseButtonPress, centre, global);
    send(sprite, QEvent::MouseButtonRelease, centre, global, Qt::NoButton);
    EXPECT_EQ(events.clicks, 1);
    EXPECT_EQ(events.doubleClicks, 0);
    // Qt sends a double-click event in place of the second press, so the release that follows must
    // not add a second click.
    send(sprite, QEvent::MouseButtonDblClick, centre, global);
    EXPECT_EQ(events.doubleClicks, 1);
    send(sprite, QEvent::MouseButtonRelease, centre, global, Qt::NoButton);
    EXPECT_EQ(events.clicks, 1);
    EXPECT_EQ(events.doubleClicks, 1);
    EXPECT_TRUE(events.ended.empty());
}

TEST_F(JorvSpritePointer, ShowsTheMenuItsOwnerBuildsEachTime) {
    showSettled();
    int built = 0;
    sprite.setContextMenu([&] {
        ++built;
        auto menu = std::make_unique<QMenu>();
        menu->addAction(QStringLiteral("Let Jorv roam"));
        return menu;
    });
    QContextMenuEvent outside(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(101, 101));
    QCoreApplication::sendEvent(&sprite, &outside);
    EXPECT_FALSE(outside.isAccepted());
    EXPECT_EQ(built, 0);

    QContextMenuEvent inside(QContextMenuEvent::Mouse, QPoint(24, 18), QPoint(124, 118));
    QCoreApplication::sendEvent(&sprite, &inside);
    EXPECT_EQ(built, 1);
    // The popup is already open when sendEvent returns, so the sprite must show it without
    // blocking; a modal exec() would stall the test.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Let Jorv roam"));
    menu->close();
    // Lets the closing finish, so the last check for an active popup cannot see this menu.
    settle();

    // An owner may return no menu; the event is then left unaccepted, as for a point outside the
    // oval.
    sprite.setContextMenu([] { return std::unique_ptr<QMenu>(); });
    QContextMenuEvent none(QContextMenuEvent::Mouse, QPoint(24, 18), QPoint(124, 118));
    QCoreApplication::sendEvent(&sprite, &none);
    EXPECT_FALSE(none.isAccepted());
    EXPECT_FALSE(QApplication::activePopupWidget());
}

} // namespace
