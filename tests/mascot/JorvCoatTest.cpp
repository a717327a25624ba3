/*
 * Pins the colours of the named cat coats and the parsing of the colour strings. The lookup by
 * name is checked against a full table, then for its fallback to tabby, and the list of names is
 * checked against that lookup. The last test covers coatColor by itself, including malformed text.
 */
#include "mascot/JorvCoat.h"

#include <gtest/gtest.h>

namespace {

QRgb rgba(const QColor& c) {
    return c.rgba();
}
// The table holds six-digit colours with a zero alpha byte, while QColor::rgba() includes alpha:
// 0xEFA04E has to become 0xFFEFA04E to compare equal.
QRgb opaque(QRgb rgb) {
    return 0xFF000000u | rgb;
}

// Rows are filled by position, so a field added or moved here shifts the values in the table. A
// coat has a stripe, points or neither; no row has both.
struct CoatRow {
    const char* name;
    QRgb base, shade, light, bib, innerEar, irisLight, irisDark, nose, outline, whisker;
    std::optional<QRgb> stripe, points;
};

TEST(JorvCoat, EachNameHasItsTwelveColours) {
    const CoatRow rows[] = {
        {"tabby", 0xEFA04E, 0xCC7A2C, 0xF9CC8E, 0xFBF3E6, 0xF4A6B0, 0xB5DB63, 0x5E8F2A, 0xE77F8E, 0x6B3A17,
         0xFFFFFF, 0xB4622A, std::nullopt},
        {"silver", 0xAAB0BA, 0x858A95, 0xD3D6DC, 0xF2F3F5, 0xEBA7B2, 0xF3D26A, 0xB8862A, 0xD98A96, 0x3B3E45,
         0xFFFFFF, 0x5B606B, std::nullopt},
        {"snow", 0xF4F1EA, 0xD6CFC2, 0xFFFFFF, 0xFFFFFF, 0xF5B0BC, 0x9ED4F2, 0x3E86B8, 0xEE98A7, 0x8A8378,
         0xBDB6AA, std::nullopt, std::nullopt},
        {"midnight", 0x2F2E35, 0x1F1E24, 0x4A4953, 0x3C3B44, 0x6E4C58, 0xE4F07A, 0x8FA832, 0x4E3C44, 0x6A6977,
         0x9A99A6, std::nullopt, std::nullopt},
        {"siamese", 0xEFE4D2, 0xD6C3A6, 0xFBF6EC, 0xF8F1E5, 0x8C6B5F, 0x9CD0F5, 0x3A78BC, 0x3E2E28, 0x6E5A48,
         0xFFFFFF, std::nullopt, 0x4E3A2F},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const JorvCoat coat = JorvCoat::named(QString::fromLatin1(row.name));
        EXPECT_EQ(rgba(coat.base), opaque(row.base));
        EXPECT_EQ(rgba(coat.shade), opaque(row.shade));
        EXPECT_EQ(rgba(coat.light), opaque(row.light));
        EXPECT_EQ(rgba(coat.bib), opaque(row.bib));
        EXPECT_EQ(rgba(coat.innerEar), opaque(row.innerEar));
        EXPECT_EQ(rgba(coat.irisLight), opaque(row.irisLight));
        EXPECT_EQ(rgba(coat.irisDark), opaque(row.irisDark));
        EXPECT_EQ(rgba(coat.nose), opaque(row.nose));
        EXPECT_EQ(rgba(coat.outline), opaque(row.outline));
        EXPECT_EQ(rgba(coat.whisker), opaque(row.whisker));
        // Presence must agree before either value is read, so checking the row alone is enough to
        // dereference both.
        ASSERT_EQ(coat.stripe.has_value(), row.stripe.has_value());
        if (row.stripe) {
            EXPECT_EQ(rgba(*coat.stripe), opaque(*row.stripe));
        }
        ASSERT_EQ(coat.points.has_value(), row.points.has_value());
        if (row.points) {
            EXPECT_EQ(rgba(*coat.points), opaque(*row.points));
        }
    }
}

// Names match exactly: another case or a stray space gives the tabby coat, just as an unknown name
// does. The siamese check at the end would catch a lookup that returned tabby for everything.
TEST(JorvCoat, UnknownNamesAreTabbyAndCaseMatters) {
    const JorvCoat tabby = JorvCoat::named(QStringLiteral("tabby"));
    for (const char* name : {"", "Siamese", "SILVER", " snow", "midnight ", "calico"})
        EXPECT_EQ(JorvCoat::named(QString::fromLatin1(name)), tabby) << '"' << name << '"';
    EXPECT_NE(JorvCoat::named(QStringLiteral("siamese")), tabby);
}

// A name missing from the lookup would fall back to tabby and share its base colour, which the
// comparison of all ten pairs would reveal.
TEST(JorvCoat, PickerOffersTheFiveCoatsInOrder) {
    EXPECT_EQ(JorvCoat::names(), QStringList({"tabby", "silver", "snow", "midnight", "siamese"}));
    // Every name the picker offers is a coat of its own.
    for (qsizetype i = 0; i < JorvCoat::names().size(); ++i)
        for (qsizetype j = i + 1; j < JorvCoat::names().size(); ++j)
            EXPECT_NE(JorvCoat::named(JorvCoat::names()[i]).base, JorvCoat::named(JorvCoat::names()[j]).base);
}

// The text after the first character is read as one hexadecimal number, not as digit pairs.
// "#1234567" is 0x1234567, whose low 24 bits are 0x234567, and "#12" becomes 0x000012, a very dark
// blue. Text that is no number gives black.
TEST(CoatColor, ConvertsSixDigitHexAndFallsBackToBlack) {
    const struct {
        const char* text;
        QRgb expected;
    } cases[] = {
        {"#FFFFFF", 0xFFFFFFFF},
        {"#000000", 0xFF000000},
        {"#EFA04E", 0xFFEFA04E},
        {"#efa04e", 0xFFEFA04E},
        {"#GGGGGG", 0xFF000000},
        {"", 0xFF000000},
        {"#", 0xFF000000},
        // Only the low 24 bits of a longer number count.
        {"#1234567", 0xFF234567},
        {"#12", 0xFF000012},
        // The first character is dropped whatever it is.
        {"xEFA04E", 0xFFEFA04E},
    };
    for (const auto& c : cases) {
        const QColor color = coatColor(QString::fromLatin1(c.text));
        EXPECT_EQ(color.rgba(), c.expected) << c.text;
        // Comparing floats exactly is fine here, as full alpha is exactly 1. Black from the
        // fallback must be opaque too.
        EXPECT_EQ(color.alphaF(), 1.0f) << c.text;
    }
}

} // namespace
