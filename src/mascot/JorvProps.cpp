/*
 * Draws the scene accessories around the mascot and its laptop in fixed design coordinates,
 * keeping no state between calls. Shapes are handed to still, fixed or moving as callbacks that
 * paint on the painter they are given; the raindrops alone are stroked straight onto p. Where a
 * part moves through moving, a value computed from t goes in as a Motion and the callback reads it
 * back as v[0]. Calls run back to front, so reordering them changes what covers what.
 */
#include "mascot/JorvParts.h"
#include "ui/Paint.h"

#include <cmath>

namespace JorvCharacter {

void drawProp(QPainter& p, BackdropScene prop, JorvMood mood, double t) {
    if (prop == BackdropScene::none)
        return;
    if (mood == JorvMood::held || mood == JorvMood::swat)
        return;
    // The resting head position of the pose.
    QPointF anchor(28, 12.6);
    // Only rain and focus follow this anchor; fire, cafe and night stand at constant coordinates.
    // A mood without a branch here keeps the default, and a pose whose head moves needs its anchor
    // changed too.
    if (mood == JorvMood::sleeping)
        anchor = QPointF(33.5, 24.6);
    else if (mood == JorvMood::typing)
        anchor = QPointF(28, 14);
    else if (mood == JorvMood::walking)
        anchor = QPointF(34.5, 12.4);
    const double hx = anchor.x();
    const double hy = anchor.y();

    switch (prop) {
    case BackdropScene::none:
        break;
    case BackdropScene::rain: {
        const double cx = hx - 7;
        // The clamp keeps the canopy from riding too high: walking gives 12.4 - 12 = 0.4, raised
        // to 0.6, while sleeping gives 12.6 and is left alone.
        const double y = std::max(hy - 12, 0.6);
        fixed(p, [&](QPainter& r) {
            QPainterPath canopy = newPath();
            canopy.moveTo(cx - 11, y + 6);
            canopy.quadTo(cx, y - 4.5, cx + 11, y + 6);
            double x = cx + 11;
            // Three scallops run right to left along the lower edge, each 22/3 wide, so x ends at
            // cx - 11, where the path began.
            for (int i = 0; i < 3; ++i) {
                canopy.quadTo(x - 11.0 / 3, y + 4.2, x - 22.0 / 3, y + 6);
                x -= 22.0 / 3;
            }
            canopy.closeSubpath();

            QPainterPath handle = newPath();
            // The handle starts just below the canopy's crown, at y + 0.75, and is stroked first
            // so that the canopy fill hides its upper end.
            handle.moveTo(cx, y + 1);
            handle.lineTo(cx + 3.5, hy + 13);
            handle.quadTo(cx + 4.8, hy + 15, cx + 6, hy + 13);
            stroke(r, handle, hex("#495057"), 0.8);
            r.fillPath(canopy,
                       linear(QPointF(cx, y - 2), QPointF(cx, y + 6), {hex("#74C0FC"), hex("#1971C2")}));
            stroke(r, canopy, withAlpha(hex("#0B4F8A"), 0.7), 0.45);
        });

        const double dropX[] = {2.5, 7.5, 41, 45.5};
        // The umbrella is already out by now; on a painter that is not drawn to directly, the
        // scene ends without drops.
        if (!drawingDirectly(p))
            break;
        for (int i = 0; i < 4; ++i) {
            // Drops are staggered by 8.3 and wrap at 32: at t = 1 the second is at 26 + 8.3 =
            // 34.3, which becomes 2.3.
            const double dy = std::fmod(26 * t + 8.3 * i, 32);
            stroke(p, segment(QPointF(dropX[i], dy), QPointF(dropX[i] - 0.5, dy + 2.2)),
                   withAlpha(hex("#A5D8FF"), 0.7), 0.55);
        }
        break;
    }
    case BackdropScene::fire: {
        if (mood == JorvMood::walking)
            break;
        still(p, [](QPainter& q) { paintGlow(q, QPointF(43, 31.2), 16, withAlpha(hex("#FF922B"), 0.22)); });
        // The logs' turns are their own: the frame's painter stays where it is.
        for (const auto& [dx, angle] : {std::pair{-1.4, 0.35}, std::pair{1.4, -0.35}}) {
            still(p, [dx, angle](QPainter& q) {
                q.save();
                q.translate(43 + dx, 34.2);
                rotate(q, angle);
                q.fillPath(roundedRect(-3.6, -0.9, 7.2, 1.8, 0.9), hex("#7A4A26"));
                q.restore();
            });
        }
        for (int i = 0; i < 3; ++i) {
            const double x = 41.2 + 1.8 * i;
            // The middle flame swings between 5.3 and 7.7 and the outer ones between 3.3 and 5.7,
            // so the height stays positive; 1.7 * i keeps them out of step.
            moving(p, {Motion{(i == 1 ? 6.5 : 4.5) + 1.2 * std::sin(9 * t + 1.7 * i), 1}},
                   [x](QPainter& r, const double* v) {
                       const double h = v[0];
                       QPainterPath flame = newPath();
                       flame.moveTo(x - 1.3, 33.4);
                       flame.quadTo(x - 1.6, 33.4 - h / 2, x, 33.4 - h);
                       flame.quadTo(x + 1.6, 33.4 - h / 2, x + 1.3, 33.4);
                       flame.closeSubpath();
                       r.fillPath(flame, linear(QPointF(x, 33.2), QPointF(x, 33.2 - h),
                                                {hex("#FFE066"), hex("#FF922B"), hex("#F03E3E")}));
                   });
        }
        break;
    }
    case BackdropScene::cafe: {
        if (mood == JorvMood::walking)
            break;
        // The ring goes first: the cup body, reaching x = 46, then covers its left part and leaves
        // a handle.
        still(p, [](QPainter& q) { stroke(q, ellipse(44.6, 30.4, 2.8, 3), hex("#F1E3CF"), 0.8); });
        still(p, [](QPainter& q) { q.fillPath(roundedRect(41.2, 29, 4.8, 5.6, 1), hex("#F1E3CF")); });
        still(p, [](QPainter& q) { q.fillPath(ellipse(41.4, 28.85, 4.4, 1.1), hex("#6F4E37")); });
        // The steam repeats with the phase of 3t.
        moving(p, {Motion{std::fmod(3 * t, 2 * pi), 0.6}}, [](QPainter& r, const double* v) {
            QPainterPath steam = newPath();
            // Both wisps share one path and one stroke; the shift of 2.0 makes them sway
            // differently.
            for (const auto& [x0, shift] : {std::pair{42.8, 0.0}, std::pair{44.4, 2.0}}) {
                steam.moveTo(x0, 28);
                for (int j = 1; j <= 5; ++j)
                    steam.lineTo(x0 + 0.6 * std::sin(v[0] + 0.9 * j + shift), 28 - 1.3 * j);
            }
            stroke(r, steam, whiteAt(0.4), 0.45);
        });
        break;
    }
    case BackdropScene::night: {
        fixed(p, [](QPainter& r) {
            r.save();
            QPainterPath cut;
            // Odd-even filling leaves out the overlap of the two circles. Filling only the first
            // circle through this clip gives a crescent, and the restore below drops the clip
            // again.
            cut.setFillRule(Qt::OddEvenFill);
            cut.addEllipse(QRectF(2.9, 1.9, 5.2, 5.2));
            cut.addEllipse(QRectF(5, 1.2, 4.6, 4.6));
            r.setClipPath(cut, Qt::IntersectClip);
            r.fillPath(ellipse(2.9, 1.9, 5.2, 5.2), hex("#FFF3BF"));
            r.restore();
        });
        const auto star = [&p](QPointF c, double alpha) {
            moving(p, {Motion{alpha, 0, 1}}, [c](QPainter& r, const double* v) {
                QPainterPath plus = newPath();
                plus.moveTo(c.x() - 1.1, c.y());
                plus.lineTo(c.x() + 1.1, c.y());
                plus.moveTo(c.x(), c.y() - 1.1);
                plus.lineTo(c.x(), c.y() + 1.1);
                stroke(r, plus, whiteAt(v[0]), 0.5);
            });
        };
        // Opacity runs from 0 to 0.9, never negative; the 2.4 offset keeps the two stars from
        // twinkling together.
        star(QPointF(11.5, 2.5), 0.45 + 0.45 * std::sin(2.2 * t));
        star(QPointF(2.2, 11), 0.45 + 0.45 * std::sin(2.2 * t + 2.4));
        break;
    }
    case BackdropScene::focus: {
        const auto bandPath = [hx, hy] {
            QPainterPath path = newPath();
            path.moveTo(hx - 8.4, hy - 1);
            path.quadTo(hx, hy - 16, hx + 8.4, hy - 1);
            return path;
        };
        // The same curve is stroked twice, wide and dark, then narrow and light, which leaves a
        // highlight along the band.
        still(p, [&](QPainter& q) { stroke(q, bandPath(), hex("#343A40"), 1.5); });
        still(p, [&](QPainter& q) { stroke(q, bandPath(), withAlpha(hex("#868E96"), 0.6), 0.5); });
        // The cups are centred 9 either side of the head and drawn after the band, covering its
        // ends at 8.4.
        for (const double d : {-9.0, 9.0}) {
            still(p, [=](QPainter& q) {
                q.fillPath(roundedRect(hx + d - 1.6, hy - 3, 3.2, 5.6, 1.4), hex("#343A40"));
            });
            still(p, [=](QPainter& q) {
                q.fillPath(ellipse(hx + d - 0.7, hy - 1.6, 1.4, 2.8), hex("#FF8787"));
            });
        }
        break;
    }
    }
}

void drawLaptop(QPainter& p, double t) {
    // One shape serves both fill and outline, so the two cannot drift apart. Its bottom, 25.2 +
    // 8.6 = 33.8, is where the deck begins.
    const auto lid = [] { return roundedRect(24.5, 25.2, 15, 8.6, 1.2); };
    still(p, [&lid](QPainter& q) {
        q.fillPath(lid(),
                   linear(QPointF(24, 25), QPointF(40, 34), {srgb(0.86, 0.87, 0.9), srgb(0.68, 0.7, 0.75)}));
    });
    fixed(p, [&lid](QPainter& q) { stroke(q, lid(), blackAt(0.25), 0.35); });
    // The deck goes before the light, which pulses: they do not touch.
    still(p, [](QPainter& q) {
        QPainterPath deck = newPath();
        deck.moveTo(22.5, 33.8);
        deck.lineTo(41.5, 33.8);
        deck.lineTo(40.5, 35.2);
        deck.lineTo(23.5, 35.2);
        deck.closeSubpath();
        q.fillPath(deck, srgb(0.62, 0.64, 0.69));
    });
    // The sine spans -1 to 1, so the opacity stays between 0.2 and 1 and the light never goes out
    // fully.
    moving(p, {Motion{std::sin(3 * t), 0, 0.4}}, [](QPainter& q, const double* v) {
        q.fillPath(ellipseAround(QPointF(32, 29.4), 1.8, 1.8), whiteAt(0.6 + 0.4 * v[0]));
    });
}

} // namespace JorvCharacter
