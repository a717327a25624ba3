#include "ui/Motion.h"

#include "support/MotionFrames.h"
#include "ui/Symbols.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using motionframes::at;
using motionframes::expectSpring;

TEST(SpringAnimation, FollowsAnySpringFromStartToEnd) {
    // The shared springs and one of a page's own: an under-damped countdown
    // spring, critical and over-damped ones.
    const Spring springs[] = {springSnappy(), springQuick(), {0.35, 0.7}, {0.5, 1.0}, {0.4, 1.6}};
    for (const Spring& s : springs) {
        SCOPED_TRACE(s.response);
        SpringAnimation a(s);
        a.setStartValue(10.0);
        a.setEndValue(110.0);
        expectSpring(&a, s, 10.0, 110.0);
        // Under-damped springs carry past the end on the way.
        if (s.dampingFraction < 1) {
            double peak = 0;
            for (int ms = 0; ms < a.duration(); ms += 5)
                peak = std::max(peak, at(&a, ms));
            EXPECT_GT(peak, 110.0);
        }
    }
}

TEST(SpringValue, SpringsOnScreenAndJumpsOffScreen) {
    QWidget owner;
    owner.resize(40, 40);
    SpringValue v(&owner, springQuick(), 4);
    int steps = 0;
    QObject::connect(&v, &SpringValue::changed, [&] { ++steps; });

    // Off screen there is nothing to watch: straight to the target, nothing runs.
    v.setTarget(7);
    EXPECT_EQ(v.value(), 7);
    EXPECT_FALSE(v.moving());
    EXPECT_GT(steps, 0);

    owner.show();
    v.setTarget(4);
    EXPECT_TRUE(v.moving());
    expectSpring(v.animation(), springQuick(), 7, 4);
    EXPECT_DOUBLE_EQ(v.value(), 4);

    // Retargeted mid-way it starts from where it stands.
    owner.hide();
    v.setTarget(7);
    owner.show();
    v.setTarget(4);
    const double mid = at(v.animation(), 60);
    v.setTarget(7);
    EXPECT_DOUBLE_EQ(v.animation()->startValue().toDouble(), mid);
    v.finish();
    EXPECT_EQ(v.value(), 7);
    EXPECT_FALSE(v.moving());
}

TEST(Pulse, RunsOnlyWhileActiveAndOnScreen) {
    struct Case {
        bool active;
        bool shown;
        bool runs;
    } cases[] = {{false, false, false}, {false, true, false}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        QWidget owner;
        Pulse pulse(&owner);
        pulse.setActive(c.active);
        if (c.shown)
            owner.show();
        EXPECT_EQ(pulse.running(), c.runs) << c.active << c.shown;
        if (!c.runs) {
            EXPECT_EQ(pulse.opacity(), 1.0);
        }
    }

    QWidget owner;
    Pulse pulse(&owner);
    owner.show();
    pulse.setActive(true);
    ASSERT_TRUE(pulse.running());
    // Full, dimmest at the half period, full again; the loop never ends by itself.
    EXPECT_EQ(pulse.animation()->loopCount(), -1);
    for (const auto& [ms, opacity] : {std::pair{0, 1.0},
                                      {Pulse::periodMs / 4, (1.0 + Pulse::low) / 2},
                                      {Pulse::periodMs / 2, Pulse::low},
                                      {Pulse::periodMs * 3 / 4, (1.0 + Pulse::low) / 2}}) {
        at(pulse.animation(), ms);
        EXPECT_NEAR(pulse.opacity(), opacity, 1e-9) << ms;
    }

    // Hidden, it stops; shown again while active, it starts over.
    owner.hide();
    EXPECT_FALSE(pulse.running());
    owner.show();
    EXPECT_TRUE(pulse.running());
    pulse.setActive(false);
    EXPECT_FALSE(pulse.running());
    EXPECT_EQ(pulse.opacity(), 1.0);
}

TEST(DigitRoll, RollsOnlyTheChangedCharactersInItsDirection) {
    struct Case {
        DigitRoll::Direction direction;
        double sign; // where the new text comes from: +1 below, -1 above
    } cases[] = {{DigitRoll::Direction::up, 1.0}, {DigitRoll::Direction::down, -1.0}};
    for (const Case& c : cases) {
        QWidget owner;
        owner.resize(200, 60);
        DigitRoll roll(springSnappy(), c.direction, &owner);
        roll.setText("Recording in 3…");
        // The first text and any text off screen just appear.
        EXPECT_FALSE(roll.rolling());
        owner.show();
        roll.setText("Recording in 2…", false);
        EXPECT_FALSE(roll.rolling());
        roll.setText("Recording in 1…");
        ASSERT_TRUE(roll.rolling());
        EXPECT_EQ(roll.previous(), "Recording in 2…");

        SpringAnimation* a = roll.animation();
        at(a, 0);
        EXPECT_DOUBLE_EQ(roll.incomingOffset(), c.sign);
        const double t = a->duration() / 8 / 1000.0;
        at(a, a->duration() / 8);
        EXPECT_NEAR(roll.incomingOffset(), c.sign * (1 - springSnappy().displacement(t)), 1e-9);
        expectSpring(a, springSnappy(), 0, 1);
        EXPECT_FALSE(roll.rolling());
        EXPECT_EQ(roll.incomingOffset(), 0);
        EXPECT_TRUE(roll.previous().isEmpty());
    }
}

// A roll may end early only once the rest of it moves a text by less than
// half a device pixel and fades it by less than a step: never while the new
// text is still coming in, later where pixels are smaller, and for good.
TEST(DigitRoll, WhatIsLeftIsBelowResolutionOnlyOnceTheSpringHasAllButSettled) {
    QWidget owner;
    owner.resize(200, 60);
    owner.show();
    DigitRoll roll(springQuick(), DigitRoll::Direction::up, &owner);
    roll.setText("00:00");
    roll.setText("00:01");
    ASSERT_TRUE(roll.rolling());
    SpringAnimation* a = roll.animation();
    int arrived = 0; // the first moment the new text is all but fully in
    while (springQuick().displacement(arrived / 1000.0) < 1 - 1.0 / 256)
        ++arrived;
    // The first moment from which what is left is below resolution.
    const auto firstBelow = [&](int pixelSize, double ratio) {
        QFont font;
        font.setPixelSize(pixelSize);
        int first = -1;
        for (int ms = 0; ms < a->duration(); ++ms) {
            at(a, ms);
            const bool below = roll.leftBelowResolution(font, ratio);
            if (below && first < 0)
                first = ms;
            EXPECT_TRUE(first < 0 || below) << pixelSize << " px at " << ratio << ": " << ms << " ms";
        }
        return first;
    };
    const int small = firstBelow(12, 1);
    const int sharp = firstBelow(12, 2);
    const int large = firstBelow(24, 1);
    EXPECT_GE(small, arrived);
    EXPECT_LT(small, a->duration() / 2) << "the spring's wobble after it is not played";
    EXPECT_GT(sharp, small);
    EXPECT_GT(large, small);
    EXPECT_LT(sharp, a->duration());

    // Ended there, it rests on the new text.
    at(a, small);
    roll.finish();
    EXPECT_FALSE(roll.rolling());
    EXPECT_TRUE(roll.previous().isEmpty());
    EXPECT_EQ(roll.progress(), 1.0);
    EXPECT_FALSE(roll.leftBelowResolution(QFont(), 1));
}

// A roll laid out at its start serves each of its moments: the slots moved
// and faded by the progress then are the pieces drawn then.
TEST(DigitRoll, ARollLaidOutOnceGivesThePiecesOfEachMoment) {
    QWidget owner;
    owner.resize(200, 60);
    owner.show();
    const QFont font = Symbols::systemFont(12, QFont::DemiBold);
    const QPointF origin(17.25, 3.5);
    const struct {
        const char* from;
        const char* to;
        DigitRoll::Direction direction;
        qsizetype drawnAlready;
    } cases[] = {
        {"00:09", "00:10", DigitRoll::Direction::up, 0},
        {"00:09", "00:10", DigitRoll::Direction::down, 3},
        {"9:59", "10:00", DigitRoll::Direction::up, 0},
        {"1:11", "1:11", DigitRoll::Direction::up, 2}, // at rest
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << " from " << c.drawnAlready);
        DigitRoll roll(springQuick(), c.direction, &owner);
        roll.setText(c.from);
        roll.setText(c.to);
        SpringAnimation* a = roll.animation();
        if (roll.rolling())
            at(a, 0);
        const QList<DigitRoll::Slot> laid = roll.tabularSlots(origin, font, c.drawnAlready);
        const double line = DigitRoll::rollLine(font);
        bool moved = false;
        for (const int ms : {0, 16, 48, 120, 300}) {
            if (roll.rolling())
                at(a, ms);
            QList<DigitRoll::Piece> pieces;
            for (const DigitRoll::Slot& slot : laid)
                pieces.append(roll.piece(slot, line));
            const QList<DigitRoll::Piece> drawn = roll.tabularPieces(origin, font, c.drawnAlready);
            EXPECT_EQ(pieces, drawn) << ms << " ms";
            moved = moved || std::any_of(drawn.begin(), drawn.end(),
                                         [&](const DigitRoll::Piece& p) { return p.at.y() != origin.y(); });
        }
        EXPECT_EQ(moved, QString(c.from) != QString(c.to)) << "the roll's pieces move";
    }
}

// Mid-roll the shared prefix stays put: only the pixels right of it change.
TEST(DigitRoll, TheSharedPrefixStaysWhileTheRestMoves) {
    QWidget owner;
    owner.resize(200, 60);
    owner.show();
    DigitRoll roll(springSnappy(), DigitRoll::Direction::down, &owner);
    roll.setText("12:30");
    roll.setText("12:31");
    auto draw = [&] {
        QImage image(200, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter p(&image);
        QFont font;
        font.setPixelSize(30);
        p.setFont(font);
        p.setPen(Qt::white);
        roll.paint(p, QPointF(10, 40));
        return image;
    };
    at(roll.animation(), roll.animation()->duration() / 4);
    const QImage mid = draw();
    roll.animation()->setCurrentTime(roll.animation()->duration());
    const QImage end = draw();
    QFont font;
    font.setPixelSize(30);
    const int prefix = int(QFontMetricsF(font).horizontalAdvance("12:3")) + 10;
    EXPECT_EQ(mid.copy(0, 0, prefix - 2, 60), end.copy(0, 0, prefix - 2, 60));
    EXPECT_NE(mid.copy(prefix, 0, 200 - prefix, 60), end.copy(prefix, 0, 200 - prefix, 60));
}

} // namespace
