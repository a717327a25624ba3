/*
 * Checks two animated swaps: one symbol replaced by another, and digits rolling to a new text.
 * Both follow a spring, stepped here by a manual driver, and come to rest on the new content. The
 * symbol is checked through its state, with its owner shown and hidden; the digits by painting
 * into images and comparing them with the plain tabular text.
 */
#include "ui/Motion.h"
#include "ui/Spring.h"
#include "ui/SymbolReplace.h"
#include "ui/Symbols.h"

#include "support/ManualAnimationDriver.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// `draw` into a white-on-black image of `size`.
QImage drawn(QSize size, const std::function<void(QPainter&)>& draw) {
    // A fixed size, background and pen make two drawings comparable pixel by pixel.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setPen(Qt::white);
    draw(p);
    return image;
}

// Takes the columns from `from` up to but not including `to`, over the full height.
QImage columns(const QImage& image, int from, int to) {
    return image.copy(from, 0, to - from, image.height());
}

} // namespace

TEST(SymbolReplace, ReplacesOnItsSpringOnlyOnScreenAndTakesAColourAtOnce) {
    ManualAnimationDriver driver;
    QWidget owner;
    owner.resize(40, 40);
    SymbolReplace replace(springSnappy(), &owner);
    replace.setSymbol(QStringLiteral("play.fill"), Qt::white);
    EXPECT_FALSE(replace.replacing()) << "the first symbol stands";

    owner.show();
    driver.advance(0);
    // The same symbol in another colour is no replacement, so no run starts and there is nothing
    // to wait for.
    replace.setSymbol(QStringLiteral("play.fill"), Qt::red);
    EXPECT_FALSE(replace.replacing()) << "a colour alone changes at once";
    replace.setSymbol(QStringLiteral("pause.fill"), Qt::black);
    ASSERT_TRUE(replace.replacing());
    EXPECT_EQ(replace.previous(), QStringLiteral("play.fill"));
    // The zero step fixes the starting time of the run, so the next 100 ms are measured from here.
    driver.advance(0);
    EXPECT_EQ(replace.incomingScale(), SymbolReplace::smallest);
    driver.advance(100);
    const double d = springSnappy().displacement(0.1);
    EXPECT_NEAR(replace.progress(), d, 1e-9);
    // The scale runs from smallest to 1 along the spring; after 100 ms about 0.44 of that way is
    // done.
    EXPECT_NEAR(replace.incomingScale(), SymbolReplace::smallest + (1 - SymbolReplace::smallest) * d, 1e-9);
    // The 100 ms already passed come on top, so this step ends beyond the settle time.
    driver.advance(int(springSnappy().settleDuration() * 1000));
    EXPECT_FALSE(replace.replacing());
    EXPECT_EQ(replace.incomingScale(), 1.0);

    // Hidden while it replaces: the new symbol stands at once.
    replace.setSymbol(QStringLiteral("play.fill"), Qt::white);
    // The owner must still be visible here, or the hide below would have no run to cut short.
    ASSERT_TRUE(replace.replacing());
    owner.hide();
    EXPECT_FALSE(replace.replacing());
    EXPECT_EQ(replace.progress(), 1.0);
    EXPECT_TRUE(replace.previous().isEmpty());

    replace.setSymbol(QStringLiteral("pause.fill"), Qt::white);
    EXPECT_FALSE(replace.replacing()) << "off screen nothing moves";
    EXPECT_EQ(replace.symbol(), QStringLiteral("pause.fill"));
}

// Of two texts of one length only the changed cells move; the others are
// drawn exactly as the plain tabular text.
TEST(DigitRoll, TabularRollMovesOnlyTheChangedCells) {
    ManualAnimationDriver driver;
    QWidget owner;
    owner.resize(120, 40);
    owner.show();
    int repaints = 0;
    DigitRoll roll(springSnappy(), DigitRoll::Direction::up, &owner);
    // The hook stands in for repainting the owner and lets the test count how often the roll asks
    // to be drawn.
    roll.repaint = [&] { ++repaints; };
    roll.setText(QStringLiteral("01:05"));
    EXPECT_EQ(repaints, 1);
    roll.setText(QStringLiteral("01:06"));
    EXPECT_EQ(repaints, 2) << "the start of a roll draws once";
    ASSERT_TRUE(roll.rolling());
    driver.advance(0);
    // Stops in mid-roll, so the last digit is painted away from its resting place.
    driver.advance(90);
    EXPECT_GT(repaints, 2) << "each step asks the hook, not the whole owner";

    const QFont font = Symbols::systemFont(16, QFont::DemiBold);
    const QSize size(120, 40);
    const QImage rolling = drawn(size, [&](QPainter& p) { roll.paintTabular(p, QPointF(4, 10), font); });
    const QImage still =
        drawn(size, [&](QPainter& p) { Symbols::drawTabular(p, QPointF(4, 10), QStringLiteral("01:06"), font); });
    // The last cell starts after the drawing offset of 4 plus the width of the four unchanged
    // cells. The comparison of the still part ends one column earlier, so rounding and soft edges
    // at the border don't matter.
    const int changed = 4 + int(Symbols::tabularWidth(QStringLiteral("01:0"), font));
    EXPECT_EQ(columns(rolling, 0, changed - 1), columns(still, 0, changed - 1)) << "01:0 stands";
    EXPECT_NE(columns(rolling, changed, size.width()), columns(still, changed, size.width()))
        << "the last digit is on its way";

    // Texts of other lengths roll as a whole; at rest the plain text shows.
    roll.setText(QStringLiteral("1:00:00"));
    // Five characters against seven leave no matching cells. The new text also arrives while the
    // last digit is still rolling, and a roll must be running afterwards.
    EXPECT_TRUE(roll.rolling());
    // A little more than the settle time, since the conversion to int cuts off the fraction of a
    // millisecond.
    driver.advance(int(springSnappy().settleDuration() * 1000) + 20);
    EXPECT_FALSE(roll.rolling());
    EXPECT_EQ(drawn(size, [&](QPainter& p) { roll.paintTabular(p, QPointF(4, 10), font); }),
              drawn(size, [&](QPainter& p) {
                  Symbols::drawTabular(p, QPointF(4, 10), QStringLiteral("1:00:00"), font);
              }));
}
