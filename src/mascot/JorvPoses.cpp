/*
 * Paints a cartoon cat with QPainter in a lying, a walking and several seated poses, from a time
 * t, a mood, a coat and a look direction. Each pose turns t into a few sines and phases and then
 * lays its parts over one another, so the order of the calls decides what covers what. The lying
 * and seated poses hand their changing numbers over as Motion values and read them back through v
 * in the same order, while the walking one draws nearly everything straight on p. All three end in
 * drawHeadPose, which paints around the origin, so the painter must first be moved to the head's
 * centre. Body parts use absolute coordinates instead, with y growing downward and the feet near y
 * = 33.
 */
#include "mascot/JorvParts.h"
#include "ui/Paint.h"

#include <QTextLayout>

#include <cmath>

namespace JorvCharacter {

namespace {

// The head and the swatting arm with their time-driven choices made.
void drawHeadPose(QPainter& p, JorvMood mood, const JorvCoat& coat, bool masked, bool blink, bool twitch,
                  double lookX, double lookY);
void drawArmSwing(QPainter& p, const JorvCoat& coat, QPointF shoulder, double swing);

// Six curved stripes `pitch` apart across a lying or sitting body, inside it.
void bodyStripes(QPainter& p, const QPainterPath& body, const QColor& color, QPointF from, QPointF control,
                 QPointF to, double pitch) {
    // The save and restore pair drops the body clip again, so parts drawn later are not cut off at
    // the body's edge.
    p.save();
    // Intersecting keeps a clip the painter already has, where a plain replacement would let
    // stripes show outside it.
    p.setClipPath(body, Qt::IntersectClip);
    QPainterPath stripes = newPath();
    for (int k = 0; k < 6; ++k) {
        // Only x shifts, so the stripes are parallel copies. With a pitch of 3.6 the last one lies
        // 18 units right of the first, and the clip trims whatever passes the body.
        const QPointF shift(pitch * k, 0);
        stripes.moveTo(from + shift);
        stripes.quadTo(control + shift, to + shift);
    }
    stroke(p, stripes, color, 1.3);
    p.restore();
}

// The eyes shut for the first 0.12 of each 4.7 units of time: t = 4.75 leaves 0.05 and blinks, t =
// 4.9 leaves 0.2 and does not. t must not be negative, because fmod keeps its sign and the
// remainder would then count as a blink. A sleeping cat has its eyes closed anyway, so it is left
// out.
bool blinking(JorvMood mood, double t) {
    return mood != JorvMood::sleeping && std::fmod(t, 4.7) < 0.12;
}
// The period differs from that of the blink, so the two drift apart instead of repeating as one
// fixed gesture.
bool twitching(double t) {
    return std::fmod(t, 5.7) < 0.16;
}

} // namespace

// --- poses ------------------------------------------------------------------------

void drawSleeping(QPainter& p, const JorvCoat& coat, bool masked, double t, double sx) {
    const double b = std::sin(1.6 * t); // breathing
    still(p, [](QPainter& q) { q.fillPath(ellipse(8, 33.7, 32, 2.6), blackAt(0.28)); });

    // The body's top edge moves half a unit with the breath.
    moving(p, {Motion{b, 0.5}}, [&coat](QPainter& r, const double* v) {
        const double h = 12 + 0.5 * v[0];
        // Half of the extra height is taken off through h / 2 and the other half through the 0.25
        // term, which holds the bottom edge at 34.4 while the top runs from 22.9 (v[0] = -1) to
        // 21.9 (v[0] = 1). Changing one factor without the other would make the cat lift off its
        // shadow.
        const QPainterPath body = ellipse(8, 28.4 - 0.25 * v[0] - h / 2, 28, h);
        r.fillPath(body, linear(QPointF(20, 22), QPointF(22, 35), {coat.shade, coat.base, coat.light}));
        if (coat.stripe)
            bodyStripes(r, body, withAlpha(*coat.stripe, 0.5), {9, 22.5}, {7.2, 25}, {10.5, 28.5}, 3.6);
        stroke(r, body, withAlpha(coat.outline, 0.35), 0.5);
    });

    fixed(p, [&coat](QPainter& r) {
        drawTail(r, coat, QPointF(9, 31), QPointF(8, 36), QPointF(26, 36.5), QPointF(36, 33.2), 4.2);
        drawPaw(r, coat, QPointF(38.6, 32.4));
    });

    // The head rises 0.2 units with the breath, less than the back's 0.5. The twitch travels as 0
    // or 1 because Motion carries doubles, and is turned back into a bool by comparing with 0. No
    // blink is passed, since the mood alone closes the eyes.
    moving(p, {Motion{b, 0.2}, Motion{double(twitching(t))}}, [&coat, masked](QPainter& r, const double* v) {
        r.save();
        r.translate(33.5, 24.6 - 0.2 * v[0]);
        rotate(r, -0.12);
        r.scale(0.95, 0.95);
        drawHeadPose(r, JorvMood::sleeping, coat, masked, false, v[1] != 0, 0, 0);
        r.restore();
    });

    // Two Z strokes half a cycle apart; sx keeps the letter readable when mirrored.
    for (const double phase : {0.0, 0.5}) {
        // q runs from 0 to 1 every 2.5 units of time and then starts again. Over that run the
        // letter's centre goes from (40, 17) to (45, 4), about 13.9 units, and its half size grows
        // from 1.1 to 2.3. The 0.85 equals the opacity it loses on the way, so the jump back to
        // the start happens while the letter is invisible.
        moving(p, {Motion{frac(0.4 * t + phase), 15, 0.85}}, [sx](QPainter& r, const double* v) {
            const double q = v[0];
            const double cx = 40 + 5 * q;
            const double cy = 17 - 13 * q;
            const double a = (2.2 + 2.4 * q) / 2;
            QPainterPath z = newPath();
            // sx multiplies only the offsets from cx, not cx itself. With sx = -1 on a mirrored
            // painter the letter reads the right way round, yet its path still rises on the
            // mirrored side.
            z.moveTo(cx - sx * a, cy - a);
            z.lineTo(cx + sx * a, cy - a);
            z.lineTo(cx - sx * a, cy + a);
            z.lineTo(cx + sx * a, cy + a);
            stroke(r, z, whiteAt(0.85 * (1 - q)), 0.9);
        });
    }
}

// Every part except the shadow depends on phi or w, so only the shadow goes through still. The
// body bobs on |cos(phi)|, which peaks twice per step cycle, once for each diagonal pair of legs.
void drawWalking(QPainter& p, const JorvCoat& coat, bool masked, double t, double lookX, double lookY) {
    const double phi = 13 * t; // step phase
    const double by = 23.2 - 0.7 * std::abs(std::cos(phi));
    // Half the rate of phi, so the tail sways once for two full step cycles.
    const double w = std::sin(6.5 * t);

    const auto leg = [&](double hip, double psi, const QColor& fur, bool far) {
        // A positive cosine is the swing: the foot is off the ground and moves forward. A negative
        // one is the stance: lift stays 0 and the foot slides back along y = 33.3 as the body
        // passes over it. At psi = 0 the foot is under the hip at its highest, y = 31.1; at psi =
        // pi it is under the hip again, on the ground.
        const double lift = std::max(std::cos(psi), 0.0);
        const QPointF foot(hip + 2.8 * std::sin(psi), 33.3 - 2.2 * lift);
        QPainterPath path = newPath();
        path.moveTo(hip, by + 3);
        path.quadTo((hip + foot.x()) / 2 + 1.4 * lift, (by + 3 + foot.y()) / 2, foot.x(), foot.y());
        // The wider stroke goes first and leaves a rim of 0.35 on either side of the fur stroke.
        // In the reverse order it would tint the whole leg.
        stroke(p, path, withAlpha(coat.outline, 0.35), 4.2);
        stroke(p, path, fur, 3.5);
        drawPaw(p, coat, foot);
        // A veil of the shade colour darkens the paw of a far leg, because drawPaw has no far
        // variant of its own.
        if (far)
            p.fillPath(ellipse(foot.x() - 2.5, foot.y() - 1.5, 5, 3), withAlpha(coat.shade, 0.35));
    };

    still(p, [](QPainter& q) { q.fillPath(ellipse(8, 33.7, 30, 2.6), blackAt(0.28)); });
    drawTail(p, coat, QPointF(11, by - 2.5), QPointF(5, by - 3), QPointF(2 + 0.8 * w, 12),
             QPointF(5 + 1.6 * w, 6.5), 4.4);

    // The far legs come before the body and the near ones after it, which is what puts the body
    // between them.
    leg(13.5, phi, coat.shade, true);
    leg(28.5, phi + pi, coat.shade, true);

    QPainterPath body = ellipse(8.5, by - 6.2, 26, 12.4);
    body.addEllipse(QRectF(24, by - 6.7, 11, 11));
    // Stroked before the fill, so that the fill lies over the inner half of the line and only the
    // outer half remains as a rim.
    stroke(p, body, withAlpha(coat.outline, 0.4), 1);
    p.fillPath(body, linear(QPointF(20, by - 6), QPointF(21, by + 6), {coat.shade, coat.base, coat.light}));

    p.save();
    // The clip serves the stripes, the dark rump and the pale belly alike, as all three reach past
    // the body. It has to be gone before the near legs, or they would be cut off at the belly.
    p.setClipPath(body, Qt::IntersectClip);
    if (coat.stripe) {
        QPainterPath stripes = newPath();
        for (int k = 0; k < 5; ++k) {
            stripes.moveTo(11 + 3.6 * k, by - 6.5);
            stripes.quadTo(9.5 + 3.6 * k, by - 3, 12.2 + 3.6 * k, by + 0.5);
        }
        stroke(p, stripes, withAlpha(*coat.stripe, 0.55), 1.3);
    }
    if (coat.points)
        p.fillPath(ellipse(6, by - 5, 8, 12), withAlpha(*coat.points, 0.35));
    p.fillPath(ellipse(13, by + 2.35, 18, 4.5), withAlpha(coat.bib, 0.55));
    p.restore();

    // Diagonal pairs move together: far back with near front.
    leg(16.5, phi + pi, coat.base, false);
    leg(31.5, phi, coat.base, false);

    p.fillPath(ruff(QPointF(33.5, by), 16, 9.0 / 11.0, 3.4, 4.4), coat.bib);

    const double hy = 12.4 - 0.42 * std::abs(std::cos(phi));
    // The collar is placed before the painter is moved and turned, so it follows the head's bob
    // but not its tilt.
    drawCollar(p, QPointF(34.5, hy));
    p.save();
    p.translate(34.5, hy);
    rotate(p, 0.03 * std::sin(phi));
    // The walking cat looks ahead, and only a little toward the pointer.
    drawHead(p, JorvMood::walking, coat, masked, t, 0.35 + 0.3 * lookX, 0.3 * lookY);
    p.restore();
}

void drawSeated(QPainter& p, JorvMood mood, const JorvCoat& coat, bool masked, double t, double lookX,
                double lookY, double sx) {
    // These are the values of a mood without a case of its own. Each case changes only what
    // differs, so a new mood still gets a complete seated cat. raise sets the height of the tail,
    // tilt is in radians as rotate receives it, and bob is negative for upward.
    double headX = 28, headY = 12.6, tilt = 0, bob = 0;
    double sway = std::sin(1.9 * t);
    double raise = 0.55, stretch = 0;
    switch (mood) {
    case JorvMood::peeking:
        headX = 28 + 1.3 * lookX;
        headY = 12.4 + 0.9 * lookY;
        tilt = -0.1 * lookX;
        break;
    case JorvMood::typing:
        headY = 14;
        bob = 0.2 * std::sin(8 * t);
        raise = 0.35;
        break;
    case JorvMood::stretching:
        raise = 0.9;
        // Maps the sine from -1..1 to 0..1. In the other moods stretch stays 0, and each term with
        // q below drops out.
        stretch = (std::sin(1.3 * t) + 1) / 2;
        break;
    case JorvMood::happy:
        bob = -3.2 * std::abs(std::sin(6.5 * t)); // hops
        sway = std::sin(10 * t);
        raise = 1;
        break;
    case JorvMood::confused:
        tilt = 0.22 + 0.06 * std::sin(1.5 * t);
        break;
    case JorvMood::held:
        headY = 12.1;
        sway = 1.5 * std::sin(3.2 * t + 1);
        // With raise at 0 the tail's end sits at y = 33 and the tail hangs; at 1, for the happy
        // cat, it stands up to y = 9.
        raise = 0;
        break;
    case JorvMood::swat:
        headX = 28.8;
        tilt = -0.06;
        sway = 1.4 * std::sin(8 * t);
        raise = 0.8;
        break;
    default:
        break;
    }
    const double q = stretch;
    // At full stretch the head goes 6 units forward and 7 down, from (28, 12.6) to (34, 19.6).
    const double hx = headX + 6 * q;
    const double hy = headY + bob + 7 * q;
    const double breath = 0.06 * std::sin(2.3 * t);

    // Only a stretching cat changes its outline (q) with time.
    const auto pose = [&p, mood](auto draw) {
        if (mood == JorvMood::stretching)
            draw(p);
        else
            still(p, draw);
    };
    // A held cat hangs in the air, so it casts no shadow on the ground.
    if (mood != JorvMood::held) {
        pose([q](QPainter& r) {
            const double w = 30 + 6 * q;
            r.fillPath(ellipse(24 - w / 2, 33.7, w, 2.6), blackAt(0.28));
        });
    }

    // 1.8 is the distance the tail's end moves per unit of sway, as in the 1.8 * v[0] below. The
    // second number of the other Motion entries follows the factors of their drawings in the same
    // way, so a changed factor belongs in both places.
    moving(p, {Motion{sway, 1.8}}, [&coat, q, raise](QPainter& r, const double* v) {
        drawTail(r, coat, QPointF(13, 30 - 3 * q), QPointF(4, 32 - 3 * q),
                 QPointF(1 + 1.2 * v[0], 34 - 16 * raise), QPointF(5 + 1.8 * v[0], 33 - 24 * raise - 3 * q),
                 4.6);
    });

    // Built only where a part is drawn, not for every frame from the caches.
    const auto haunch = [q] { return ellipseAround(QPointF(16.5, 28.3 - 3.5 * q), 17.5, 12.5); };
    // The chest rises and falls with the breath and the head's bob.
    moving(p, {Motion{0.4 * bob + breath, 1}}, [&coat, &haunch, q](QPainter& r, const double* v) {
        QPainterPath body = haunch();
        // With growing q the chest sinks, widens and flattens, from 14.8 by 18.2 to 18.8 by 12.2,
        // while the haunch rises 3.5 units. Together they make the bow of a stretching cat.
        body.addPath(ellipseAround(QPointF(25.5 + 4 * q, 24.8 + 4.5 * q + v[0]), 14.8 + 4 * q, 18.2 - 6 * q));
        stroke(r, body, withAlpha(coat.outline, 0.4), 1);
        r.fillPath(body, linear(QPointF(18, 14), QPointF(26, 35), {coat.shade, coat.base, coat.light}));

        if (coat.stripe)
            bodyStripes(r, body, withAlpha(*coat.stripe, 0.55), {8.5, 20}, {6.9, 24}, {10.7, 27.5}, 3.4);
    });

    pose([&coat, &haunch, q](QPainter& r) {
        r.save();
        r.setClipPath(haunch(), Qt::IntersectClip);
        r.fillPath(ellipse(13.5, 27 - 3.5 * q, 9, 6), withAlpha(coat.light, 0.35));
        r.restore();
    });

    // The ruff takes the same share of the bob as the chest, 1.28 units for a full hop of 3.2, so
    // the two stay together. The breath is too small to be followed here.
    moving(p, {Motion{0.4 * bob, 1}}, [&coat, q](QPainter& r, const double* v) {
        r.fillPath(ruff(QPointF(28 + 4 * q, 23.5 + 4 * q + v[0]), 18, 43.0 / 52.0, 3.8, 5.2), coat.bib);
    });

    const double xL = 24.8 + 7 * q;
    const double xR = 30.2 + 7 * q;
    if (mood == JorvMood::typing) {
        drawLaptop(p, t);
        for (const auto& [x, phase] : {std::pair{xL, 0.0}, std::pair{xR, 2.2}}) {
            // Clamping at 0 lets each paw rest on the keys at 26.4 for half of its cycle and then
            // lift by up to 1.1. The phase of 2.2 staggers the two paws, so they do not strike in
            // step.
            moving(p, {Motion{26.4 - 1.1 * std::max(std::sin(16 * t + phase), 0.0), 1}},
                   [&coat, x](QPainter& r, const double* v) { drawPaw(r, coat, QPointF(x, v[0])); });
        }
    } else {
        const auto frontLeg = [&](double x) {
            fixed(p, [&coat, q, x](QPainter& r) {
                // The top sinks by 5q and the height shrinks by the same 5q, so the lower end
                // stays at 33.4, in the middle of the paw. At q = 1 that is 29 + 4.4. The lower
                // bound of 3.6 equals the width, which leaves room for the corner radius of 1.8.
                r.fillPath(roundedRect(x - 1.8, 24 + 5 * q, 3.6, std::max(3.6, 9.4 - 5 * q), 1.8), coat.base);
                drawPaw(r, coat, QPointF(x, 33.4));
            });
        };
        frontLeg(xL);
        if (mood == JorvMood::swat) {
            // The raised arm takes the place of the right front leg. The paw shifts by 2.6 and 1.8
            // per unit of swing, about 3.2 along the diagonal, and 0.5 is the top opacity of the
            // motion ticks.
            moving(p, {Motion{std::sin(13 * t), 3.2, 0.5}}, [&coat, xR](QPainter& r, const double* v) {
                drawArmSwing(r, coat, QPointF(xR - 0.5, 23), v[0]);
            });
        } else {
            frontLeg(xR);
        }
    }

    // The ears' tips sit 12.5 units from the head's centre.
    moving(p,
           {Motion{hx, 1}, Motion{hy, 1}, Motion{tilt, 12.5}, Motion{double(blinking(mood, t))},
            Motion{double(twitching(t))}, Motion{lookX, 0.8}, Motion{lookY, 0.5}},
           [&coat, mood, masked](QPainter& r, const double* v) {
               drawCollar(r, QPointF(v[0], v[1]));
               r.save();
               r.translate(v[0], v[1]);
               rotate(r, v[2]);
               drawHeadPose(r, mood, coat, masked, v[3] != 0, v[4] != 0, v[5], v[6]);
               r.restore();
           });

    switch (mood) {
    case JorvMood::typing:
        still(p, [](QPainter& r) { paintGlow(r, QPointF(33, 22), 10, srgb(0.55, 0.8, 1.0, 0.22)); });
        break;
    case JorvMood::happy:
        // Two hearts on either side of the head rise, grow and fade.
        for (int i = 0; i < 2; ++i) {
            // The second heart runs half a cycle behind the first, so one is fresh while the other
            // fades. At ph = 1 the opacity is 0, which hides the jump back to the start.
            const double ph = frac(0.9 * t + 0.5 * i);
            const double x = hx - 11 - 2 * ph + 22 * i;
            const double y = hy - 6 - 10 * ph;
            const double s = 3 + 1.5 * ph;
            QPainterPath heart = newPath();
            heart.moveTo(x, y + 0.35 * s);
            // The curve ends at the left end of the first arc, and each arc ends where the next
            // piece begins. arcTo would otherwise add a straight line across the gap.
            heart.cubicTo(x - 0.2 * s, y + 0.15 * s, x - 0.5 * s, y + 0.05 * s, x - 0.5 * s, y - 0.15 * s);
            // Arcs from the left through the top: the lobes bulge upward.
            heart.arcTo(QRectF(x - 0.5 * s, y - 0.4 * s, 0.5 * s, 0.5 * s), 180, -180);
            heart.arcTo(QRectF(x, y - 0.4 * s, 0.5 * s, 0.5 * s), 180, -180);
            heart.cubicTo(x + 0.5 * s, y + 0.05 * s, x + 0.2 * s, y + 0.15 * s, x, y + 0.35 * s);
            p.fillPath(heart, srgb(1.0, 0.45, 0.58, 1 - ph));
        }
        break;
    case JorvMood::confused: {
        // Drawn in place: glyphs land on whole pixels, so a rounded position
        // could put the mark a pixel away from where it would be.
        if (!drawingDirectly(p))
            break;
        p.save();
        p.translate(hx + 11, hy - 12 + 0.8 * std::sin(3 * t));
        // Comes after the translate and before a draw centred on the origin, so the flip turns the
        // glyph around its own middle and leaves it in place.
        p.scale(sx, 1); // the glyph is never mirrored
        static const QString key = labelKey(QStringLiteral("?"), 9);
        std::optional<Label> cached = cachedLabel(key);
        // The label is built only when the cache has none under this key. Without a layout nothing
        // is drawn, but the restore below still runs.
        const Label mark = cached ? *cached : label(QStringLiteral("?"), key, 9);
        if (mark.layout)
            mark.layout->draw(&p, QPointF(-mark.size.width() / 2, -mark.size.height() / 2));
        p.restore();
        break;
    }
    default:
        break;
    }
}

// --- head -------------------------------------------------------------------------

QPainterPath headOutline() {
    QPainterPath path = newPath();
    for (int i = 0; i <= 40; ++i) {
        const double a = 2 * pi * i / 40;
        const double s = std::sin(a);
        const double c = std::cos(a);
        // Tufts of fur on the lower cheeks.
        const bool fringe = s > 0.1 && std::abs(c) > 0.45 && i % 2 == 0;
        // Even steps jut out and odd ones fall back, which gives three tufts per cheek. Step 4 (36
        // degrees) lands at about (7.8, 5.2) on the larger ellipse, step 5 (45 degrees) at about
        // (6.1, 5.6) on the smaller. The cosine test keeps the chin smooth.
        const double rx = fringe ? 9.7 : 8.6;
        const double ry = fringe ? 8.1 : 7.3;
        const QPointF point(c * rx, s * ry + (s > 0.1 ? 0.4 : 0.0));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

// Works out blink and twitch from t for callers that draw the head directly. drawSeated and
// drawSleeping work them out themselves, because there they must go through Motion.
void drawHead(QPainter& p, JorvMood mood, const JorvCoat& coat, bool masked, double t, double lookX,
              double lookY) {
    drawHeadPose(p, mood, coat, masked, blinking(mood, t), twitching(t), lookX, lookY);
}

namespace {

void drawHeadPose(QPainter& p, JorvMood mood, const JorvCoat& coat, bool masked, bool blink, bool twitch,
                  double lookX, double lookY) {
    const bool sleeping = mood == JorvMood::sleeping;

    // Moves both ear tips outward and down by the same amount, which flattens the ears. leftDrop
    // does so for the left ear alone: the confused cat's left tip goes from (-6.4, -10.8) to
    // (-8.6, -8.6). The twitch pushes the right tip only sideways.
    const double earBack = sleeping ? 1.6 : mood == JorvMood::swat ? 1.1 : 0.0;
    const double leftDrop = mood == JorvMood::confused ? 2.2 : 0.0;
    const double rightFlick = twitch ? 1.3 : 0.0;
    const QColor earBase = pointsOr(coat, coat.base);

    // 1. Ears, the left (negative x) one first.
    for (const double s : {-1.0, 1.0}) {
        const bool left = s < 0;
        const QPointF tip(s * (6.4 + earBack + (left ? leftDrop : rightFlick)),
                          -10.8 + earBack + (left ? leftDrop : 0));
        QPainterPath outer = newPath();
        outer.moveTo(8.2 * s, -2.2);
        outer.quadTo(8.6 * s, -7.5, tip.x(), tip.y());
        outer.quadTo(3.8 * s, -9.2, 1.8 * s, -6.2);
        outer.closeSubpath();
        p.fillPath(outer, vertical(-11, -4, {coat.shade, earBase}));
        stroke(p, outer, withAlpha(coat.outline, 0.4), 0.45);

        QPainterPath inner = newPath();
        inner.moveTo(6.9 * s, -3.6);
        // Derived from the outer tip, so the inner ear follows when the ear is laid back, dropped
        // or flicked.
        inner.quadTo(7.2 * s, -7, 0.93 * tip.x(), tip.y() + 2.1);
        inner.quadTo(4.3 * s, -8, 3.2 * s, -6);
        inner.closeSubpath();
        p.fillPath(inner, vertical(-9, -4, {withAlpha(coat.innerEar, 0.95), withAlpha(coat.innerEar, 0.55)}));

        QPainterPath strands = segment(QPointF(5.2 * s, -4.2), QPointF(5.8 * s, -7.4));
        strands.moveTo(4.3 * s, -4.2);
        strands.lineTo(4.4 * s, -6.4);
        stroke(p, strands, whiteAt(0.55), 0.3);
    }

    // 2. Head: dark crown, coat colour across the face, light chin.
    const QPainterPath outline = headOutline();
    QLinearGradient fur(QPointF(0, -7.5), QPointF(0, 7));
    fur.setColorAt(0, coat.shade);
    // Two stops of the same colour keep the band from about y = -2.7 to 2.2 flat, so the crown and
    // chin shades stay out of the middle of the face.
    fur.setColorAt(1.0 / 3, coat.base);
    fur.setColorAt(2.0 / 3, coat.base);
    fur.setColorAt(1, coat.light);
    p.fillPath(outline, fur);

    // 3. Colour-point mask around the muzzle, fading toward the ears.
    if (coat.points) {
        QRadialGradient mask = radial(QPointF(0, 2.4), QPointF(0, 1.5), 7.5);
        mask.setColorAt(0, *coat.points);
        mask.setColorAt(0.45, withAlpha(*coat.points, 0.75));
        // Fades to the same colour at zero opacity, so the mask has no visible edge where the
        // gradient ends inside the head.
        mask.setColorAt(1, withAlpha(*coat.points, 0));
        p.fillPath(outline, mask);
    }

    // 4. Tabby stripes on the forehead and cheeks.
    if (coat.stripe) {
        QPainterPath stripes = segment(QPointF(-2, -6.4), QPointF(-1.2, -3.8));
        stripes.moveTo(0, -7);
        stripes.lineTo(0, -4.2);
        stripes.moveTo(2, -6.4);
        stripes.lineTo(1.2, -3.8);
        for (const double s : {-1.0, 1.0}) {
            stripes.moveTo(8.4 * s, 0.4);
            stripes.quadTo(7 * s, 0.3, 5.6 * s, 1.1);
            stripes.moveTo(8.4 * s, 2.4);
            stripes.quadTo(7.2 * s, 2.3, 6 * s, 2.8);
        }
        stroke(p, stripes, withAlpha(*coat.stripe, 0.8), 0.85);
    }

    // 5. Outline.
    stroke(p, outline, withAlpha(coat.outline, 0.4), 0.45);

    // 6. Muzzle: whisker pads and chin.
    const QColor muzzle = coat.points ? blend(*coat.points, whiteAt(1.0), 0.25) : coat.bib;
    QPainterPath muzzlePath = ellipse(-4.15, 1.45, 4.5, 3.3);
    muzzlePath.addEllipse(QRectF(-0.35, 1.45, 4.5, 3.3));
    muzzlePath.addEllipse(QRectF(-1.6, 4.25, 3.2, 1.7));
    p.fillPath(muzzlePath, muzzle);

    // 7. Blush.
    if (mood == JorvMood::peeking || mood == JorvMood::happy) {
        QPainterPath blush = ellipse(-6.7, 1.85, 2.6, 1.3);
        blush.addEllipse(QRectF(4.1, 1.85, 2.6, 1.3));
        p.fillPath(blush, srgb(1, 0.5, 0.6, 0.35));
    }

    // 8. Night mask: a hood over the upper face and the ears.
    if (masked) {
        QPainterPath hood = newPath();
        hood.moveTo(-8.3, -4.4);
        hood.quadTo(0, -7.8, 8.3, -4.4);
        hood.lineTo(8.1, 1.1);
        hood.quadTo(4.4, 2.8, 1.1, 1.9);
        hood.lineTo(0, 2.6);
        hood.lineTo(-1.1, 1.9);
        hood.quadTo(-4.4, 2.8, -8.1, 1.1);
        hood.closeSubpath();
        // The ear pieces are separate closed triangles in the same path, so the hood and its ears
        // share one gradient and one rim.
        for (const double s : {-1.0, 1.0}) {
            hood.moveTo(1.6 * s, -6.2);
            hood.lineTo(2.6 * s, -9.6);
            hood.lineTo(3.6 * s, -5.9);
            hood.closeSubpath();
        }
        p.fillPath(hood, vertical(-9, 2, {srgb(0.2, 0.21, 0.26), srgb(0.07, 0.07, 0.09)}));
        stroke(p, hood, srgb(0.45, 0.5, 0.62, 0.6), 0.3);
    }

    // 9. Eyes, the carriers of the mood.
    for (const double s : {-1.0, 1.0}) {
        const double cx = 3.7 * s;
        // This test comes first, so a blink also closes the happy arcs and the slits of the night
        // mask. The curve passes halfway between its ends and its control point: the sleeping lid
        // sags to y = 0.3, the blinking one stays nearly flat at -0.15.
        if (sleeping || blink) {
            QPainterPath lid = newPath();
            lid.moveTo(cx - 1.9, -0.4);
            lid.quadTo(cx, sleeping ? 1.0 : 0.1, cx + 1.9, -0.4);
            // White on the hood, which is close to black; without the mask the coat's outline
            // colour draws the lid.
            stroke(p, lid, masked ? whiteAt(1.0) : coat.outline, 0.7);
            if (sleeping && !masked) {
                QPainterPath lashes = segment(QPointF(cx - 1.9, -0.4), QPointF(cx - 2.5, 0.1));
                lashes.moveTo(cx + 1.9, -0.4);
                lashes.lineTo(cx + 2.5, 0.1);
                stroke(p, lashes, coat.outline, 0.45);
            }
        } else if (mood == JorvMood::happy) {
            QPainterPath arc = newPath();
            arc.moveTo(cx - 1.8, 0.2);
            arc.quadTo(cx, -2.7, cx + 1.8, 0.2);
            stroke(p, arc, masked ? whiteAt(1.0) : coat.outline, 0.85);
        } else if (masked) {
            QPainterPath slit = newPath();
            // The offsets carry s, so both slits slant down toward the outside as mirror images.
            // They have no pupils, and the look direction has no effect here.
            slit.moveTo(cx - 2.1 * s, -1.4);
            slit.lineTo(cx + 2.2 * s, -0.6);
            slit.quadTo(cx, 1.1, cx - 2.1 * s, -1.4);
            slit.closeSubpath();
            p.fillPath(slit, whiteAt(0.95));
        } else {
            // h scales the curve's control points and is not the height itself. The opening is
            // about 0.715 * h, so 3.7 gives 2.65 and the confused cat's right eye, at 2.2, only
            // 1.57.
            const double h = (mood == JorvMood::confused && s > 0) ? 2.2 : mood == JorvMood::swat ? 2.9 : 3.7;
            QPainterPath eye = newPath();
            eye.moveTo(cx - 2.15, -0.5);
            eye.quadTo(cx, -0.75 * h - 0.5, cx + 2.15, -0.5);
            eye.quadTo(cx, 0.68 * h - 0.5, cx - 2.15, -0.5);
            eye.closeSubpath();

            p.save();
            // Keeps the iris, the pupil, its glints and the shadow of the lid inside the eye, also
            // when a wide pupil moves far to the side. The restore must come before the upper lid,
            // or the clip would cut away the outer half of its stroke.
            p.setClipPath(eye, Qt::IntersectClip);
            QRadialGradient iris = radial(QPointF(cx, -0.1), QPointF(cx, -0.5), 2.6);
            iris.setColorAt(0, coat.irisLight);
            iris.setColorAt(1, coat.irisDark);
            p.fillPath(eye, iris);

            double pupilWidth = 1.5;
            switch (mood) {
            case JorvMood::peeking:
                pupilWidth = 2.2;
                break;
            case JorvMood::typing:
                pupilWidth = 1.1;
                break;
            case JorvMood::held:
                pupilWidth = 2.8;
                break;
            case JorvMood::swat:
                pupilWidth = 2.5;
                break;
            default:
                break;
            }
            // Eyes lowered to the keyboard while typing.
            const QPointF pupil(cx + 0.8 * lookX,
                                -0.5 + 0.5 * lookY + (mood == JorvMood::typing ? 0.5 : 0.0));
            p.fillPath(ellipseAround(pupil, pupilWidth, 3.4), srgb(0.06, 0.06, 0.08));
            p.fillPath(ellipseAround(pupil + QPointF(-0.7, -0.9), 1.1, 1.1), whiteAt(0.95));
            p.fillPath(ellipseAround(pupil + QPointF(0.6, 0.6), 0.5, 0.5), whiteAt(0.7));
            p.fillPath(ellipse(cx - 2.5, -0.55 * h - 1.3, 5, 1.6), withAlpha(coat.outline, 0.25));
            p.restore();

            QPainterPath upperLid = newPath();
            upperLid.moveTo(cx - 2.15, -0.5);
            upperLid.quadTo(cx, -0.75 * h - 0.5, cx + 2.15, -0.5);
            stroke(p, upperLid, withAlpha(coat.outline, 0.9), 0.6);
        }
    }

    // 10. Nose with its highlight.
    QPainterPath nose = newPath();
    nose.moveTo(-1.15, 1.2);
    nose.quadTo(0, 0.8, 1.15, 1.2);
    nose.quadTo(0.9, 1.9, 0, 2.45);
    nose.quadTo(-0.9, 1.9, -1.15, 1.2);
    nose.closeSubpath();
    p.fillPath(nose, coat.nose);
    p.fillPath(ellipse(-0.7, 1.175, 0.7, 0.35), whiteAt(0.55));

    // 11. Mouth.
    QPainterPath mouth = segment(QPointF(0, 2.45), QPointF(0, 3.1));
    mouth.moveTo(-1.6, 3.2);
    mouth.quadTo(-0.8, 3.95, 0, 3.1);
    mouth.quadTo(0.8, 3.95, 1.6, 3.2);
    stroke(p, mouth, withAlpha(coat.outline, 0.85), 0.42);
    // An open mouth is painted over the lip line: a pink one for joy, and a larger dark one while
    // held.
    if (mood == JorvMood::happy)
        p.fillPath(ellipse(-0.65, 3.35, 1.3, 1.1), srgb(0.95, 0.45, 0.55));
    else if (mood == JorvMood::held)
        p.fillPath(ellipse(-0.75, 3.3, 1.5, 1.6), srgb(0.35, 0.12, 0.16));

    // 12. Whiskers.
    QPainterPath whiskers = newPath();
    for (const double s : {-1.0, 1.0}) {
        // Each triple gives the height at the muzzle, at the tip and at the control point between
        // them. The top whisker rises from 2.7 to 1.2 and the bottom one drops from 3.7 to 4.2, so
        // they fan out, and the tips at x = 11 reach past the fur.
        for (const auto& [y0, y1, yc] :
             {std::tuple{2.7, 1.2, 2.2}, std::tuple{3.2, 2.7, 3.0}, std::tuple{3.7, 4.2, 3.8}}) {
            whiskers.moveTo(2.9 * s, y0);
            whiskers.quadTo(7 * s, yc, 11 * s, y1);
        }
    }
    stroke(p, whiskers, withAlpha(coat.whisker, 0.7), 0.28);
}

} // namespace

// --- limbs -----------------------------------------------------------------------------

QPolygonF tailBand(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double width) {
    const Cubic curve{p0, p1, p2, p3};
    return band(curve, 0, 1, [width](double u) { return (width + (0.6 * width - width) * u) / 2; });
}

void drawTail(QPainter& p, const JorvCoat& coat, QPointF p0, QPointF p1, QPointF p2, QPointF p3,
              double width) {
    const Cubic curve{p0, p1, p2, p3};
    // Half the width at u, from width / 2 at the root down to 0.3 * width at the end. A tail of
    // 4.6 goes from 2.3 to 1.38.
    const auto halfWidth = [width](double u) { return (width + (0.6 * width - width) * u) / 2; };
    const QPainterPath tail = closedPath(band(curve, 0, 1, halfWidth));
    p.fillPath(tail, linear(p0, p3, {coat.base, coat.shade}));

    // A rim of the tail colour frames the tip band.
    if (coat.points || !coat.stripe) {
        const QPolygonF tip = band(curve, 0.72, 1, [width](double u) {
            return (0.8 * width + (0.6 * width - 0.8 * width) * u) / 2;
        });
        p.fillPath(closedPath(tip), coat.points.value_or(coat.light));
    }
    // The points colour wins over the stripe colour, and light is the fallback. Testing each
    // optional before reading it matters, as a coat may have neither.
    const QColor tipColor = coat.points ? *coat.points : coat.stripe ? *coat.stripe : coat.light;
    // The diameter equals the tail's full width at u = 1, so the disc rounds off the blunt end
    // without a step.
    p.fillPath(ellipseAround(p3, 0.6 * width, 0.6 * width), tipColor);

    if (coat.stripe) {
        for (const double u : {0.28, 0.46, 0.64, 0.82}) {
            // Going this far to either side of the curve makes each ring span the tail from edge
            // to edge, and rings get shorter with the taper.
            const QPointF offset = halfWidth(u) * curve.normal(u);
            stroke(p, segment(curve.at(u) + offset, curve.at(u) - offset), withAlpha(*coat.stripe, 0.7), 1.1);
        }
    }
    stroke(p, tail, withAlpha(coat.outline, 0.3), 0.4);
}

void drawPaw(QPainter& p, const JorvCoat& coat, QPointF centre) {
    const QPainterPath paw = ellipseAround(centre, 5, 3);
    p.fillPath(paw, pointsOr(coat, coat.bib));
    stroke(p, paw, withAlpha(coat.outline, 0.35), 0.4);
    const double x = centre.x();
    const double y = centre.y();
    QPainterPath toes = segment(QPointF(x - 0.9, y + 1.3), QPointF(x - 0.9, y + 0.3));
    toes.moveTo(x + 0.9, y + 1.3);
    toes.lineTo(x + 0.9, y + 0.3);
    stroke(p, toes, withAlpha(coat.outline, 0.45), 0.35);
}

// Meant to go under the head: in the middle the band passes at y + 7.6, about where the chin ends,
// so a head drawn afterwards covers part of it and the bell hangs out below.
void drawCollar(QPainter& p, QPointF headCentre) {
    const double x = headCentre.x();
    const double y = headCentre.y();
    QPainterPath collar = newPath();
    collar.moveTo(x - 5.8, y + 6.2);
    collar.quadTo(x, y + 9, x + 5.8, y + 6.2);
    stroke(p, collar, srgb(0.84, 0.25, 0.3), 1.5);

    // The off-centre start of the gradient gives the bell a highlight at its upper left.
    const QPointF bell(x + 0.3, y + 8.9);
    QRadialGradient shine = radial(bell + QPointF(-0.5, -0.6), bell, 1.5);
    shine.setColorAt(0, srgb(1, 0.9, 0.5));
    shine.setColorAt(1, srgb(0.8, 0.58, 0.16));
    p.fillPath(ellipseAround(bell, 2.7, 2.7), shine);
    stroke(p, segment(bell + QPointF(0, 0.3), bell + QPointF(0, 1.2)), srgb(0.4, 0.26, 0.05), 0.35);
}

// Uses the same sine as the swatting pose in drawSeated, so an arm drawn on its own swings at the
// same pace.
void drawArm(QPainter& p, const JorvCoat& coat, QPointF shoulder, double t) {
    drawArmSwing(p, coat, shoulder, std::sin(13 * t));
}

namespace {

// Takes the swing as a number from -1 to 1 instead of a time, so it can be fed from a Motion
// value. At 1 the paw is farthest out and up, at (x + 9.6, y - 8.8) from the shoulder; at -1 it is
// drawn in to (x + 4.4, y - 5.2).
void drawArmSwing(QPainter& p, const JorvCoat& coat, QPointF shoulder, double s) {
    const double x = shoulder.x();
    const double y = shoulder.y();
    const QPointF paw(x + 7 + 2.6 * s, y - 7 - 1.8 * s);

    QPainterPath arm = newPath();
    arm.moveTo(shoulder);
    arm.quadTo(x + 5, y + 1, paw.x(), paw.y());
    stroke(p, arm, withAlpha(coat.outline, 0.35), 4.3);
    stroke(p, arm, coat.base, 3.6);

    const QPainterPath palm = ellipseAround(paw, 5, 4.4);
    p.fillPath(palm, pointsOr(coat, coat.bib));
    stroke(p, palm, withAlpha(coat.outline, 0.4), 0.4);

    // The pads are placed relative to the paw and joined in one path, so they travel with the
    // swing and are filled in one go.
    QPainterPath beans = ellipseAround(paw + QPointF(0, 0.6), 2.2, 1.6);
    beans.addPath(ellipseAround(paw + QPointF(-1.4, -1.1), 0.95, 0.95));
    beans.addPath(ellipseAround(paw + QPointF(0, -1.4), 0.95, 0.95));
    beans.addPath(ellipseAround(paw + QPointF(1.4, -1.1), 0.95, 0.95));
    p.fillPath(beans, srgb(0.97, 0.6, 0.67));

    // Motion ticks flash at the ends of each swing.
    QPainterPath ticks = segment(paw + QPointF(3, -3), paw + QPointF(5, -4.2));
    ticks.moveTo(paw + QPointF(4.8, -1.2));
    ticks.lineTo(paw + QPointF(6.8, -2.4));
    stroke(p, ticks, whiteAt(0.5 * std::abs(s)), 0.5);
}

} // namespace

} // namespace JorvCharacter
