#include "ui/Colors.h"

#include <gtest/gtest.h>

namespace {

struct HexCase {
    QString text;
    int red, green, blue;
};

TEST(ColorFromHex, ReadsTheLow24BitsOfAScannedHexNumber) {
    const HexCase cases[] = {
        {"#FF8787", 255, 135, 135},
        {"FF8787", 255, 135, 135},
        {"#ff8787", 255, 135, 135},
        {"#FFD43B#", 255, 212, 59},
        {"##FFD43B##", 255, 212, 59},
        {"0xFFD43B", 255, 212, 59},
        {"0XFFD43B", 255, 212, 59},
        {"#0xFFD43B", 255, 212, 59},
        // No shorthand expansion and no alpha: the plain number's low 24 bits.
        {"#FFF", 0, 15, 255},
        {"#FF8787CC", 135, 135, 204},
        {"12345G", 1, 35, 69},
        {"FF87 87", 0, 255, 135},
        // Sixteen digits still fit in 64 bits.
        {"123456789ABCDEF0", 188, 222, 240},
        // White space is skipped before the number, but "#" is trimmed only at the ends.
        {" \t\nFF8787", 255, 135, 135},
        {" #FF8787", 0, 0, 0},
        {"", 0, 0, 0},
        {"#", 0, 0, 0},
        {"xyz", 0, 0, 0},
        {"0x", 0, 0, 0},
        {"-FF8787", 0, 0, 0},
        // Non-ASCII digits are not hex digits.
        {QString::fromUtf8("\uFF11\uFF12"), 0, 0, 0},
    };
    for (const auto& c : cases) {
        const QColor color = colorFromHex(c.text);
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(color.spec(), QColor::Rgb);
        EXPECT_EQ(color.red(), c.red);
        EXPECT_EQ(color.green(), c.green);
        EXPECT_EQ(color.blue(), c.blue);
        EXPECT_EQ(color.alpha(), 255);
    }
}

TEST(ColorFromHex, NumbersTooLargeFor64BitsSaturateToWhite) {
    // 17 and 40 digits: the scanner saturates at 2^64-1 instead of wrapping.
    for (const QString& text :
         {QString("10000000000000000"), QString(40, u'1'), QString("#1FFFFFFFFFFFFF000000")}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(colorFromHex(text), QColor(255, 255, 255));
    }
    // Exactly 2^64-1 is no overflow and reads the same.
    EXPECT_EQ(colorFromHex("FFFFFFFFFFFFFFFF"), QColor(255, 255, 255));
}

TEST(PriorityColor, NoneIsFullyTransparentOthersTheirTint) {
    EXPECT_EQ(priorityColor(Priority::none).alpha(), 0);
    for (Priority p : {Priority::low, Priority::medium, Priority::high}) {
        const QColor color = priorityColor(p);
        EXPECT_EQ(color, colorFromHex(priorityColorHex(p)));
        EXPECT_EQ(color.alpha(), 255);
    }
    EXPECT_EQ(priorityColor(Priority::high), QColor(255, 135, 135));
}

} // namespace
