/*
 * Tests the shared controls in two ways: synthetic pointer events followed by a look at the values
 * a control would draw with, and painting into images whose pixels are then examined. Hover and
 * press values move over time, so tests wait for them with settle() before they compare. The
 * switch's animation is instead put at chosen moments by hand. Symbol and text tests rely on the
 * installed fonts Material Icons, Inter and Quicksand. Images from render() have two pixels to
 * each unit of widget size, which matters wherever a pixel is addressed.
 */
#include "ui/Controls.h"
#include "support/MotionFrames.h"
#include "support/WidgetTesting.h"
#include "ui/Spring.h"
#include "ui/SettingsRows.h"
#include "ui/Symbols.h"
#include <QLabel>
#include <QTextLayout>
#include <memory>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

using namespace widgettest;

namespace {

const QColor tint(0x74, 0xC0, 0xFC);

// Hover and press values ease with a spring: wait until they settle.
template <typename F> void settle(F value, double target) {
    // Polls until the value is within 0.001 of the target. A failed ASSERT leaves only this
    // function, so the calling test goes on with its next check.
    ASSERT_TRUE(spinUntil([&] { return std::abs(value() - target) < 1e-3; }, 3000))
        << "stuck at " << value() << ", expected " << target;
}

} // namespace

TEST(Symbols, EveryNamedSymbolHasAGlyph) {
    // Fatal, so that a machine without the font stops here with the reason.
    ASSERT_TRUE(Symbols::available()) << "Material Icons font not installed";
    for (auto it = Symbols::table().cbegin(); it != Symbols::table().cend(); ++it)
        EXPECT_FALSE(Symbols::glyph(it.key()).isEmpty())
            << it.key().toStdString() << " -> " << it.value().toStdString();
    EXPECT_TRUE(Symbols::glyph("no.such.symbol").isEmpty());
}

TEST(Symbols, DrawsInTheRequestedColourAndNothingForUnknownNames) {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        // The inner block ends the painter before the image is read; the same pattern returns in
        // the later painting tests.
        QPainter p(&image);
        Symbols::draw(p, QRectF(0, 0, 32, 32), "no.such.symbol", 24, QFont::Bold, Qt::red);
    }
    EXPECT_EQ(litPixels(image), 0);
    {
        QPainter p(&image);
        Symbols::draw(p, QRectF(0, 0, 32, 32), "sun.max.fill", 24, QFont::Bold, Qt::red);
    }
    EXPECT_GT(litPixels(image), 50);
    // The centre lies well inside the disc, away from smoothed edges, so the colour must be
    // exactly the requested one.
    EXPECT_EQ(QColor(image.pixel(16, 16)), QColor(Qt::red)); // the sun's disc
}

// The outlines are read from the icon font's TrueType file; they draw the
// same pixels as the font Qt finds by its family.
TEST(Symbols, DrawTheGlyphsOfTheInstalledIconFont) {
    ASSERT_TRUE(Symbols::available()) << "Material Icons font not installed";
    struct Case {
        const char* name;
        double size;
        QFont::Weight weight;
    };
    const Case cases[] = {
        {"gearshape", 14, QFont::Normal},  {"folder", 11, QFont::Normal},   {"mic.fill", 17.5, QFont::Bold},
        {"paperplane", 24, QFont::Medium}, {"chart.bar", 9, QFont::DemiBold}, {"sidebar.left", 32, QFont::Normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.size));
        const QImage drawn = Symbols::pixmap(c.name, c.size, c.weight, Qt::white).toImage();

        // The same glyph through the font list.
        const QString glyph = Symbols::glyph(c.name);
        const QFont font = Symbols::iconFont(c.size);
        QPainterPath path;
        // The path starts on the baseline at the origin, and the translation below moves it to the
        // middle of the image.
        path.addText(0, 0, font, glyph);
        const QFontMetricsF metrics(font);
        QImage expected(drawn.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF rect(QPointF(0, 0), QSizeF(drawn.size()));
            // Centres the advance width across and the span from ascent to descent down. With an
            // ascent of 20 and a descent of 4 the baseline goes 8 below the centre, so the span
            // reaches 12 to each side.
            p.translate(rect.center().x() - metrics.horizontalAdvance(glyph) / 2,
                        rect.center().y() + (metrics.ascent() - metrics.descent()) / 2);
            p.fillPath(path, Qt::white);
            // The icon's weight is made by stroking its outline, in proportion to the size: 17.5
            // in bold gets a line of 0.875, 24 in medium one of 0.48, and normal weight none.
            const double stroke = c.weight >= QFont::Bold       ? c.size * 0.05
                                  : c.weight >= QFont::DemiBold ? c.size * 0.035
                                  : c.weight >= QFont::Medium   ? c.size * 0.02
                                                                : 0.0;
            if (stroke > 0) {
                QPen pen(Qt::white, stroke);
                pen.setJoinStyle(Qt::RoundJoin);
                p.strokePath(path, pen);
            }
        }
        // Counts the covered pixels, because two blank images would otherwise agree perfectly.
        int inked = 0;
        int worst = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                // Both images are white on transparent, so alpha alone carries the coverage. A
                // difference of one step in 255 is let through as rounding.
                const int a = qAlpha(drawn.pixel(x, y));
                inked += a > 0;
                worst = std::max(worst, std::abs(a - qAlpha(expected.pixel(x, y))));
            }
        }
        EXPECT_GT(inked, 0);
        EXPECT_LE(worst, 1);
    }
}

TEST(Symbols, TabularDigitsHaveOneWidth) {
    const QFont f = Symbols::systemFont(11, QFont::DemiBold);
    EXPECT_DOUBLE_EQ(Symbols::tabularWidth("11:11", f), Symbols::tabularWidth("00:00", f));
    EXPECT_EQ(f.family(), "Inter");
    EXPECT_EQ(f.pixelSize(), 11);
}

// Each call measures in the font it is given, whatever font came before
// (one running time asks for one font in every frame, and other texts for others).
TEST(Symbols, TabularWidthsFollowTheFontOfEachCall) {
    // Both fonts start out as the same value and part only at setPixelSize(), so a width
    // remembered for one must not be handed out for the other.
    QFont changed = Symbols::systemFont(12, QFont::DemiBold);
    const QFont twelve = changed;
    changed.setPixelSize(30);
    const QFont fonts[] = {twelve, Symbols::systemFont(20, QFont::Bold), changed,
                           Symbols::systemFont(11.5, QFont::Normal), twelve};
    // The second round asks for every font again after others have been measured, and the 12-pixel
    // font follows itself where the rounds meet.
    for (int round = 0; round < 2; ++round) {
        for (const QFont& font : fonts) {
            // A QFont set in points reports -1 as its pixel size and the other way round, so the
            // trace prints both.
            SCOPED_TRACE(testing::Message() << font.pixelSize() << " px " << font.pointSizeF() << " pt");
            const QFontMetricsF m(font);
            // Every digit gets the width of the widest one, while the colon keeps its own. If the
            // widest digit took 7 and the colon 3, "10:41" would be 4 * 7 + 3 = 31 wide.
            double cell = 0;
            for (char d = '0'; d <= '9'; ++d)
                cell = std::max(cell, m.horizontalAdvance(QChar(d)));
            EXPECT_DOUBLE_EQ(Symbols::tabularWidth("10:41", font), 4 * cell + m.horizontalAdvance(':'));
        }
    }
}

TEST(Symbols, TheRoundedDesignTakesARoundedFace) {
    // scripts/install-deps installs Quicksand, the first face looked for.
    const QFont rounded = Symbols::systemFont(13, QFont::Bold, true);
    // QFontInfo tells which family was really found; QFont::family() would only repeat the one
    // asked for.
    EXPECT_EQ(QFontInfo(rounded).family(), "Quicksand");
    EXPECT_EQ(rounded.weight(), QFont::Bold);
    EXPECT_EQ(rounded.pixelSize(), 13);
    EXPECT_EQ(QFontInfo(Symbols::systemFont(13, QFont::Bold)).family(), "Inter");
    // The theme's styles name the design too; plain unless they ask.
    const struct {
        Theme::TextStyle style;
        const char* family;
    } styles[] = {
        {{12, QFont::DemiBold, Theme::Design::rounded}, "Quicksand"},
        {{32, QFont::DemiBold, Theme::Design::rounded}, "Quicksand"},
        {{12, QFont::DemiBold}, "Inter"},
        {Theme::type::body, "Inter"},
    };
    for (const auto& c : styles) {
        const QFont f = Theme::font(c.style);
        EXPECT_EQ(QFontInfo(f).family(), c.family) << c.style.size;
        EXPECT_EQ(f.weight(), c.style.weight);
    }
}

TEST(IconButton, InactiveShowsNoCircleUntilHovered) {
    IconButton b("gearshape.fill", false, tint, 13, "Settings", 28, {});
    b.show();
    EXPECT_EQ(b.size(), QSize(28, 28));
    EXPECT_EQ(b.toolTip(), "Settings");
    EXPECT_EQ(b.circleColor().alpha(), 0);
    EXPECT_NEAR(b.symbolColor().alphaF(), 0.55, 0.01);
    EXPECT_DOUBLE_EQ(b.drawScale(), 1.0);

    enter(b);
    EXPECT_TRUE(b.hovered());
    // The colours and the scale are blended by this amount, so they are compared only once it has
    // reached its end.
    settle([&] { return b.hoverAmount(); }, 1.0);
    EXPECT_NEAR(b.circleColor().alphaF(), 0.09, 0.01);
    EXPECT_NEAR(b.symbolColor().alphaF(), 0.95, 0.01);
    EXPECT_NEAR(b.drawScale(), 1.08, 1e-3);

    leave(b);
    settle([&] { return b.hoverAmount(); }, 0.0);
    EXPECT_EQ(b.circleColor().alpha(), 0);
}

TEST(IconButton, ActiveKeepsCircleAndTintWhileHovered) {
    IconButton b("gearshape.fill", true, tint, 13, "", 28, {});
    b.show();
    enter(b);
    settle([&] { return b.hoverAmount(); }, 1.0);
    // Hovering adds only the growth here: the circle keeps its own opacity and the symbol the
    // plain tint.
    EXPECT_NEAR(b.circleColor().alphaF(), 0.15, 0.01);
    EXPECT_EQ(b.symbolColor(), tint);
    EXPECT_NEAR(b.drawScale(), 1.08, 1e-3);
}

TEST(IconButton, PressedAndHoveredScalesToBoth) {
    int clicks = 0;
    IconButton b("gearshape.fill", false, tint, 13, "", 28, [&] { ++clicks; });
    b.show();
    enter(b);
    mouse(b, QEvent::MouseButtonPress, QPointF(14, 14));
    // The two scales multiply: 1.08 * 0.88 is about 0.95. The click counts at the release, after
    // which the scale returns to the hovered 1.08, since the pointer is still inside.
    settle([&] { return b.drawScale(); }, 1.08 * 0.88);
    EXPECT_EQ(clicks, 0);
    mouse(b, QEvent::MouseButtonRelease, QPointF(14, 14));
    EXPECT_EQ(clicks, 1);
    settle([&] { return b.drawScale(); }, 1.08);
}

TEST(IconButton, OnlyTheCircleIsClickable) {
    int clicks = 0;
    IconButton b("gearshape.fill", false, tint, 13, "", 28, [&] { ++clicks; });
    b.show();
    // The circle has its centre at (14, 14) and a radius of 14. This point is about 18.4 away from
    // the centre, the next one 12.
    click(b, QPointF(1, 1)); // the square's corner, outside the circle
    EXPECT_EQ(clicks, 0);
    click(b, QPointF(14, 2));
    EXPECT_EQ(clicks, 1);
    // A press released outside is no click.
    mouse(b, QEvent::MouseButtonPress, QPointF(14, 14));
    mouse(b, QEvent::MouseButtonRelease, QPointF(60, 60));
    EXPECT_EQ(clicks, 1);
}

TEST(Chip, SizeFollowsContent) {
    Chip plain("All", std::nullopt, false, tint, {});
    Chip withSymbol("All", QString("checklist"), false, tint, {});
    EXPECT_EQ(plain.height(), 24);
    const QFontMetricsF m(Symbols::systemFont(11.5, QFont::Medium));
    // The text's advance plus a fixed 20, rounded up to whole pixels so that the text is not cut.
    // The symbol adds a whole 15 before the rounding, which is why the difference below is exact.
    EXPECT_EQ(plain.width(), int(std::ceil(20 + m.horizontalAdvance("All"))));
    EXPECT_EQ(withSymbol.width() - plain.width(), 15); // 10-point symbol, 5 between
}

TEST(Chip, BorderOnlyWhenSelected) {
    int clicks = 0;
    Chip c("Work", std::nullopt, false, tint, [&] { ++clicks; });
    c.show();
    enter(c);
    settle([&] { return c.hoverAmount(); }, 1.0);
    EXPECT_EQ(c.borderColor().alpha(), 0);
    EXPECT_NEAR(c.fillColor().alphaF(), 0.10, 0.01);
    EXPECT_NEAR(c.contentColor().alphaF(), 0.90, 0.01);
    // Nothing settles between this call and the checks, so selection has to change the colours at
    // once, and it has to win over the hover that is still on.
    c.setSelected(true);
    EXPECT_EQ(c.contentColor(), tint);
    EXPECT_NEAR(c.fillColor().alphaF(), 0.20, 0.01);
    EXPECT_NEAR(c.borderColor().alphaF(), 0.35, 0.01);
    mouse(c, QEvent::MouseButtonPress, QPointF(c.width() / 2.0, 12));
    settle([&] { return c.pressStyle().scale(); }, 0.88);
    mouse(c, QEvent::MouseButtonRelease, QPointF(c.width() / 2.0, 12));
    EXPECT_EQ(clicks, 1);
}

TEST(ToggleSwitch, FlipsAtOnceUnlessAskedToMoveAndThenOnlyOnScreen) {
    QWidget window;
    auto* plain = new ToggleSwitch(&window);
    auto* moving = new ToggleSwitch(&window);
    moving->move(40, 0);
    moving->animateToggle(springQuick());
    window.resize(80, 20);
    window.show();
    // Without the opt-in a flip is drawn at once, as every other page has it.
    plain->setChecked(true);
    EXPECT_DOUBLE_EQ(plain->onAmount(), 1.0);
    // A switch without the opt-in does not even own an animation object.
    EXPECT_EQ(plain->findChild<QVariantAnimation*>(QStringLiteral("switchOn")), nullptr);

    // A click slides the knob and blends the track on the spring.
    click(*moving);
    ASSERT_TRUE(moving->isChecked());
    QVariantAnimation* knob = motionframes::named(*moving, "switchOn");
    ASSERT_TRUE(motionframes::running(knob));
    QList<QImage> frames;
    // Start, an eighth of the way and end. The middle moment has to differ from both neighbours,
    // which shows that the knob really passes through places in between.
    for (const int ms : {0, knob->duration() / 8, knob->duration()}) {
        motionframes::at(knob, ms);
        frames << motionframes::frame(*moving, QStringLiteral("controls"),
                                      QStringLiteral("toggle-switch-%1").arg(ms));
    }
    EXPECT_NE(frames[0], frames[1]);
    EXPECT_NE(frames[1], frames[2]);
    motionframes::expectSpring(knob, springQuick(), 0, 1);
    EXPECT_DOUBLE_EQ(moving->onAmount(), 1.0);
    // Code turning it off moves it too; a spring past its end stays in the track.
    moving->setChecked(false);
    ASSERT_TRUE(motionframes::running(knob));
    motionframes::expectSpring(knob, springQuick(), 1, 0);
    // A spring swings past its target, here below 0, and such values must not carry the knob out
    // of its track.
    for (const int ms : motionframes::moments(knob)) {
        motionframes::at(knob, ms);
        EXPECT_GE(moving->onAmount(), 0.0);
        EXPECT_LE(moving->onAmount(), 1.0);
    }
    // Hidden, it lands at once.
    window.hide();
    moving->setChecked(true);
    EXPECT_FALSE(motionframes::running(knob));
    EXPECT_DOUBLE_EQ(moving->onAmount(), 1.0);
}

TEST(SectionLabel, ShowsUpperCase) {
    SectionLabel l("Today");
    EXPECT_EQ(l.shownText(), "TODAY");
    EXPECT_EQ(SectionLabel::font().pixelSize(), 10);
    EXPECT_NEAR(SectionLabel::font().letterSpacing(), 1.3, 0.01);
}

TEST(ProgressRing, DrawnFractionIsClamped) {
    struct Case {
        double progress;
        double fraction;
    };
    // The fraction has a floor of 0.001, so that zero and negative progress still leave a mark,
    // and a ceiling of 1 for an overrun. Only the first element names Case, which fixes the type
    // of the list for the other braces.
    for (const Case c : {Case{0.5, 0.5}, {0, 0.001}, {-1, 0.001}, {1.7, 1.0}, {1, 1.0}})
        EXPECT_DOUBLE_EQ(ProgressRing::drawnFraction(c.progress), c.fraction) << c.progress;
}

TEST(ProgressRing, HalfRunsFromTopToBottomOnTheRight) {
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        ProgressRing::paint(p, QRectF(0, 0, 100, 100), 0.5, Qt::white, 8);
    }
    // White on black, so one channel is enough as brightness. With a ring 8 wide, the middle of
    // the band runs 4 pixels inside the edge, hence the coordinates 4 and 96.
    const auto level = [&](int x, int y) { return qRed(image.pixel(x, y)); };
    EXPECT_GT(level(96, 50), 200); // 3 o'clock: progress, full colour
    EXPECT_LT(level(4, 50), 100);  // 9 o'clock: track only
    // The track has to be dim but present: below 100, so that it is no progress, and above 20, so
    // that it is not the bare ground.
    EXPECT_GT(level(4, 50), 20);
    EXPECT_GT(level(50, 96), 200); // 6 o'clock: the end of the arc
}

TEST(ProgressRing, ZeroIsADotAtTheTop) {
    for (double progress : {0.0, -1.0}) {
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        {
            QPainter p(&image);
            ProgressRing::paint(p, QRectF(0, 0, 100, 100), progress, Qt::white, 8);
        }
        // Both values come down to the smallest fraction, a bright spot at twelve o'clock, while
        // three o'clock shows only the track.
        EXPECT_GT(qRed(image.pixel(50, 4)), 200) << progress;
        EXPECT_LT(qRed(image.pixel(96, 50)), 100) << progress;
    }
}

TEST(Card, ZeroPaddingPutsContentAgainstTheBorder) {
    auto* content = new QWidget;
    content->setFixedSize(40, 20);
    Card card(0, content);
    card.resize(200, 20);
    card.show();
    // The content keeps its 40 pixels at the left although the card is 200 wide.
    EXPECT_EQ(content->geometry(), QRect(0, 0, 40, 20));
    auto* padded = new QWidget;
    padded->setFixedSize(40, 20);
    Card roomy(12, padded);
    roomy.resize(200, roomy.sizeHint().height());
    roomy.show();
    // The content's 20 plus a padding of 12 above and below.
    EXPECT_EQ(roomy.height(), 44);
    EXPECT_EQ(padded->geometry().topLeft(), QPoint(12, 12));
}

TEST(AccentPill, PartsSitSideBySideAndEachClickNamesItsPart) {
    AccentPill pill;
    AccentPill::Part main;
    main.symbol = QStringLiteral("brain.head.profile");
    main.text = QStringLiteral("Focus 25m");
    // The part's own room before the dividing line; the menu part brings another 5 after it.
    main.trailing = 5;
    AccentPill::Part menu;
    menu.chevron = true;
    menu.leading = 5;
    menu.trailing = 8;
    pill.setParts({main, menu});
    pill.show();
    EXPECT_EQ(pill.height(), Theme::pill.height);
    const QRectF a = pill.partRect(0);
    const QRectF b = pill.partRect(1);
    // The dividing line lies between the parts, and the parts fill the pill.
    EXPECT_DOUBLE_EQ(b.left(), a.right() + 1);
    // A part with only a chevron is its leading room, the chevron and its trailing room. The pill
    // then ends where the last part ends, rounded up.
    EXPECT_DOUBLE_EQ(b.width(), 5 + Theme::pill.chevronSize + 8);
    EXPECT_EQ(pill.width(), int(std::ceil(b.right())));

    QList<int> clicked;
    QObject::connect(&pill, &AccentPill::partClicked, [&](int part) { clicked << part; });
    click(pill, a.center());
    click(pill, b.center());
    // A press that leaves its part before the release clicks nothing.
    mouse(pill, QEvent::MouseButtonPress, a.center());
    mouse(pill, QEvent::MouseButtonRelease, b.center());
    EXPECT_EQ(clicked, (QList<int>{0, 1}));
}

TEST(AccentPill, AccentAndNeutralColours) {
    const PillColors on = PillColors::accent(Theme::yellow);
    EXPECT_EQ(on.content, Theme::yellow);
    EXPECT_NEAR(on.fill.alphaF(), 0.15, 0.01);
    EXPECT_NEAR(on.hoverFill.alphaF(), 0.24, 0.01);
    EXPECT_NEAR(on.border.alphaF(), 0.30, 0.01);
    const PillColors off = PillColors::neutral();
    EXPECT_NEAR(off.content.alphaF(), 0.60, 0.01);
    EXPECT_EQ(off.border.alpha(), 0);

    AccentPill pill;
    pill.setColors(on);
    pill.show();
    enter(pill);
    EXPECT_TRUE(pill.hovered());
    // The two fills are 0.09 apart in opacity and settle() accepts 0.001, so the resting fill
    // cannot pass for the hovered one.
    settle([&] { return pill.fillColor().alphaF(); }, on.hoverFill.alphaF());
    leave(pill);
    settle([&] { return pill.fillColor().alphaF(); }, on.fill.alphaF());
}

TEST(QuietScrollArea, LetsTheGroundBelowShowThrough) {
    QWidget ground;
    ground.resize(100, 100);
    QPalette red = ground.palette();
    // A colour that neither the scroll area nor its content would paint by itself, so red in the
    // middle means that both let the ground through.
    red.setColor(QPalette::Window, Qt::red);
    ground.setPalette(red);
    ground.setAutoFillBackground(true);
    QScrollArea* area = quietScrollArea(&ground);
    auto* content = new QWidget;
    // Taller than the area's 100, so the content covers the whole view and the pixel checked lies
    // on it.
    content->setMinimumSize(100, 300);
    area->setWidget(content); // which turns the content's background on
    area->resize(100, 100);
    ground.show();
    const QImage image = ground.grab().toImage();
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::red));
}

// A leading symbol, or the spinner in its place, widens the capsule by its
// box and spacing; the spinner turns only while busy and shown. Disabled,
// the fill keeps its share of opacity.
TEST(CapsuleButton, ALeadingSymbolOrSpinnerWidensItAndTheSpinnerTurnsOnlyOnScreen) {
    // The ink is transparent so that the title leaves no mark on the pixel measured at the end.
    const Theme::CapsuleButtonStyle style{.text = {12, QFont::DemiBold},
                                          .ink = Qt::transparent,
                                          .fill = Qt::white,
                                          .height = 28,
                                          .padding = 14,
                                          .disabledFillShare = 0.5,
                                          .symbolSize = 10.5,
                                          .symbolBox = 12};
    CapsuleButton button(QStringLiteral("Save crop"), style, [] {});
    const int plain = button.sizeHint().width();
    button.setSymbol(QStringLiteral("crop"));
    // The symbol's box of 12 and a gap of 6; the symbol's own size of 10.5 does not enter. One
    // pixel is allowed for rounding.
    EXPECT_NEAR(button.sizeHint().width(), plain + 12 + 6, 1);
    button.setSymbol({});
    button.setBusy(true);
    EXPECT_NEAR(button.sizeHint().width(), plain + 12 + 6, 1);
    // Busy but not yet shown, so there is no spinner to turn.
    EXPECT_FALSE(button.spinning());
    button.show();
    EXPECT_TRUE(button.spinning());
    button.hide();
    EXPECT_FALSE(button.spinning());
    button.show();
    button.setBusy(false);
    EXPECT_FALSE(button.spinning());
    EXPECT_EQ(button.sizeHint().width(), plain);

    button.resize(button.sizeHint());
    button.setEnabled(false);
    const QImage image = render(button, "controls", "capsule-disabled");
    const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
    // White at half opacity over the black ground comes out as a middle grey.
    EXPECT_NEAR(middle.lightnessF(), 0.5, 0.02);
}

// What a style asks of the fill, ink and glow in each state: hovered, held
// down, disabled.
TEST(CapsuleButton, TheDrawnColoursFollowTheStateTheStyleNames) {
    Theme::CapsuleButtonStyle glow{
        .text = {12, QFont::DemiBold}, .ink = Qt::black, .fill = tint, .height = 30, .padding = 15};
    glow.disabledInk = whiteAt(0.35);
    glow.disabledFill = whiteAt(0.08);
    // Added to the fill's opacity on hover: 1 - 0.15 gives the 0.85 expected below.
    glow.hoverFillGain = -0.15;
    glow.shadowOpacity = 0.35;
    Theme::CapsuleButtonStyle glass{
        .text = {13, QFont::DemiBold}, .ink = Qt::white, .fill = whiteAt(0.12), .height = 32, .padding = 18};
    // While held down, the fill's opacity is multiplied by Theme::pressedDim. This style names no
    // colours for the disabled state, so its fill and ink stay the same there.
    glass.dimsWhenDown = true;
    glass.border = whiteAt(0.1);
    enum class State { rest, hovered, down, disabled };
    const struct Case {
        const char* name;
        // A reference, so both styles have to outlive the table.
        const Theme::CapsuleButtonStyle& style;
        State state;
        QColor fill;
        QColor ink;
        double shadowAlpha;
    } cases[] = {
        {"glow at rest", glow, State::rest, tint, Qt::black, 0.35},
        {"glow hovered", glow, State::hovered, withOpacity(tint, 0.85), Qt::black, 0.35},
        {"glow disabled", glow, State::disabled, whiteAt(0.08), whiteAt(0.35), 0},
        {"glass held down", glass, State::down, whiteAt(0.12 * Theme::pressedDim), Qt::white, 0},
        {"glass disabled keeps its ink", glass, State::disabled, whiteAt(0.12), Qt::white, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapsuleButton button(QStringLiteral("Clean"), c.style, [] {});
        button.resize(button.sizeHint());
        button.show();
        if (c.state == State::hovered) {
            enter(button);
            settle([&] { return button.hoverAmount(); }, 1.0);
        } else if (c.state == State::down) {
            // No release follows, so the button is still down when its colours are read.
            mouse(button, QEvent::MouseButtonPress, QPointF(10, 10));
            ASSERT_TRUE(button.isDown());
        } else if (c.state == State::disabled) {
            button.setEnabled(false);
        }
        // Opacity is compared with a tolerance and the colour exactly; rgb() leaves the alpha out,
        // so the two checks do not overlap.
        EXPECT_NEAR(button.drawnFill().color().alphaF(), c.fill.alphaF(), 0.01);
        EXPECT_EQ(button.drawnFill().color().rgb(), c.fill.rgb());
        EXPECT_EQ(button.drawnInk(), c.ink);
        EXPECT_NEAR(button.drawnShadow().alphaF(), c.shadowAlpha, 0.01);
    }
}

// The glow's room lies below the capsule, which keeps its height at the top.
TEST(CapsuleButton, TheGlowsRoomLiesBelowTheCapsule) {
    Theme::CapsuleButtonStyle style{
        .text = {12, QFont::DemiBold}, .ink = Qt::black, .fill = Qt::white, .height = 30, .padding = 15};
    style.shadowRoom = 4;
    style.scalesWhenDown = false;
    CapsuleButton button(QStringLiteral("Scan"), style, [] {});
    // The capsule's 30 and the 4 for the glow.
    EXPECT_EQ(button.sizeHint().height(), 34);
    button.resize(button.sizeHint());
    const QImage image = render(button, "controls", "capsule-glow-room");
    const int x = image.width() / 2;
    EXPECT_EQ(image.pixelColor(x, 1), QColor(Qt::white));      // the capsule's top
    // Row 32 of the widget, doubled for the image: past the capsule's 30 and inside the extra 4.
    EXPECT_EQ(image.pixelColor(x, 2 * 32), QColor(Qt::black)); // below it
}

// A badge shows its title and takes no pointer.
TEST(CapsuleButton, ABadgeTakesNoPointer) {
    const Theme::CapsuleButtonStyle style{
        .text = {10.5, QFont::DemiBold}, .ink = Qt::white, .fill = whiteAt(0.08), .height = 19, .padding = 7};
    QWidget card;
    CapsuleButton* badge = capsuleBadge(QStringLiteral("Max"), style, &card);
    // The badge has to come back already sized, with no layout to do it.
    EXPECT_EQ(badge->size(), badge->sizeHint());
    // Pointer events pass through to the widget below, and no cursor of its own may suggest a
    // click.
    EXPECT_TRUE(badge->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(badge->testAttribute(Qt::WA_SetCursor));
}

TEST(ControlsRender, EachControlDrawsSomething) {
    struct Shot {
        QString name;
        std::function<QWidget*()> make;
        QSize size;
    };
    // Each entry holds a function and not a widget, so a control exists only while its own turn
    // lasts. An empty size means that the size is not checked.
    const QList<Shot> shots{
        {"icon-button",
         [] { return new IconButton("gearshape.fill", false, tint, 13, "", 28, {}); },
         {28, 28}},
        {"icon-button-active",
         [] { return new IconButton("music.note", true, tint, 13, "", 28, {}); },
         {28, 28}},
        {"chip", [] { return new Chip("All", std::nullopt, false, tint, {}); }, {}},
        {"chip-selected", [] { return new Chip("Work", QString("checklist"), true, tint, {}); }, {}},
        {"section-label", [] { return new SectionLabel("Today"); }, {}},
        {"key-cap", [] { return new KeyCap("⌃⌥K"); }, {}},
        {"progress-ring", [] { return new ProgressRing(0.3, tint, 3); }, {}},
        {"card", [] { return new Card(12, new SectionLabel("Inside")); }, {}},
        {"card-ground", [] { return new Card(Theme::detailCard); }, {}},
        {"toggle-switch-on",
         [] {
             auto* t = new ToggleSwitch;
             t->setChecked(true);
             return t;
         },
         {26, 15}},
        {"menu-button",
         [] {
             auto* m = new MenuButton([](QWidget* parent) { return new QMenu(parent); });
             m->setLabel(QStringLiteral("Work"));
             m->setDot(tint);
             return m;
         },
         {}},
        {"accent-pill",
         [] {
             auto* p = new AccentPill;
             AccentPill::Part part;
             part.symbol = QStringLiteral("sun.max.fill");
             part.text = QStringLiteral("Awake");
             part.number = QStringLiteral("25m");
             part.chevron = true;
             p->setParts({part});
             p->setColors(PillColors::accent(Theme::yellow));
             return p;
         },
         {}},
    };
    for (const Shot& s : shots) {
        // make() returns a bare new widget without a parent; the unique_ptr takes it over and
        // deletes it at the end of the round.
        std::unique_ptr<QWidget> w(s.make());
        // The ring and the cards get a size from outside; the others are drawn at the size they
        // ask for.
        if (s.name == "progress-ring" || s.name.startsWith("card")) {
            w->resize(s.name.startsWith("card") ? 160 : 40, 40);
        } else {
            w->resize(w->sizeHint());
        }
        if (s.size.isValid()) {
            EXPECT_EQ(w->size(), s.size) << s.name.toStdString();
        }
        const QImage image = render(*w, "controls", s.name);
        // Twice the widget's size in each direction, as render() draws two pixels to a unit.
        EXPECT_EQ(image.size(), w->size() * 2) << s.name.toStdString();
        EXPECT_GT(litPixels(image), 20) << s.name.toStdString();
    }
}

// A wrapped settings note never ends on one word alone on its last line
// ("… hidden from" / "it.").
TEST(SettingsNote, TheLastLineHoldsMoreThanOneWord) {
    const QString text = QStringLiteral(
        "On X11 every program can read what is on screen, so no window can be hidden from it.");
    std::unique_ptr<QLabel> note(settingsLook::explanation(text));
    // The note may differ from its source only in some spaces having become no-break spaces, which
    // hold the last words together.
    EXPECT_EQ(note->text().replace(QChar(0x00A0), u' '), text);
    // Goes through many widths, because which word falls on the last line changes with each of
    // them.
    for (int width = 120; width <= 480; width += 2) {
        QTextLayout layout(note->text(), note->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine last;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width has to be set before the next createLine(), since it decides where this
            // line ends and the next begins. An invalid line marks the end of the text, so the
            // last valid one is kept.
            line.setLineWidth(width);
            last = line;
        }
        layout.endLayout();
        // A note that fits on one line has no last line to leave short.
        if (layout.lineCount() < 2)
            continue;
        const QString tail = note->text().mid(last.textStart(), last.textLength()).trimmed();
        // Either kind of space inside the trimmed line proves that it holds at least two words.
        EXPECT_TRUE(tail.contains(u' ') || tail.contains(QChar(0x00A0)))
            << width << ": last line \"" << tail.toStdString() << "\"";
    }
}
