/*
 * Checks the unit converter from the typed text to the finished answer row. split() cuts a query
 * into number, source and target, convert() turns it into a value with the target's display
 * symbol, and Calculator::format writes that value for the bar. Most tests walk a table of texts
 * and name the failing one in the message. The last test feeds very long inputs that are costly
 * for a matcher that tries every split.
 */
#include "QuickEntryFixture.h"

#include "model/Calculator.h"
#include "model/UnitConverter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(UnitConverter, Converts) {
    // Commas in a number are dropped wherever they stand, so "1,5 m" is 15 m and gives 1500 cm.
    // Unit names match in either case, while the symbol returned has one fixed spelling.
    const struct {
        const char* text;
        double value;
        const char* symbol;
    } rows[] = {
        {"5 km in mi", 3.106855961186669, "mi"},
        {"5 KM in MI", 3.106855961186669, "mi"},
        {"5km to m", 5000, "m"},
        {"  5 km as m  ", 5000, "m"},
        {"8 fl oz in ml", 236.5882365, "mL"},
        {"8 floz in cup", 1, "cup"},
        {"5' in cm", 152.4, "cm"},
        {"5\" in cm", 12.7, "cm"},
        {"12 in in cm", 30.48, "cm"},
        {"1 m in in", 39.37007874015748, "in"},
        {"1 m into in", 39.37007874015748, "in"},
        {"-40 c in f", -40, "°F"},
        {"100 °C in k", 373.15, "K"},
        {"100 f to c", 37.77777777777778, "°C"},
        {"0 k in °f", -459.67, "°F"},
        {"1,000 m in km", 1, "km"},
        {"1,5 m in cm", 1500, "cm"},
        {".5 kg in g", 500, "g"},
        {"2 hours into min", 120, "min"},
        {"90 min in h", 1.5, "hr"},
        {"1 gal in l", 3.785411784, "L"},
        {"3 tsp in tbsp", 1, "tbsp"},
        {"100 km/h in mph", 62.13711922373339, "mph"},
        {"10 m/s in kmh", 36, "km/h"},
        {"1 gb in mb", 1000, "MB"},
        {"1 acre in m²", 4046.8564224, "m²"},
        {"1 ha in sqft", 107639.1041670972, "ft²"},
        {"14 st in lb", 196, "lb"},
        {"1 lb in oz", 16, "oz"},
        {"2 mi in km in m", 0, ""}, // the target «km in m» is no unit: see below
    };
    for (const auto& row : rows) {
        const auto got = UnitConverter::convert(QString::fromUtf8(row.text));
        // A row without a symbol expects a refusal. It has to leave the loop here, because there
        // is no result to read below.
        if (!*row.symbol) {
            EXPECT_FALSE(got) << row.text;
            continue;
        }
        ASSERT_TRUE(got) << row.text;
        // The tolerance grows with the value: about 3e-9 for 3.1 miles and about 1e-4 for 107639
        // square feet. Below 1 it stays at 1e-9.
        EXPECT_NEAR(got->value, row.value, 1e-9 * std::max(1.0, std::abs(row.value))) << row.text;
        EXPECT_EQ(got->symbol, QString::fromUtf8(row.symbol)) << row.text;
    }
}

TEST(UnitConverter, NoAnswer) {
    // Among the refusals are a unit converted to itself, units of different kinds, a missing or
    // malformed number, and text left over after the target. The last text has hundreds of digits
    // and must also give no answer.
    for (const char* text :
         {"5 km tom", "5 km in km", "5 km in kg", "5 parsecs in km", "5 km", "km in mi", "1.2.3 km in mi",
          "- km in mi", "5 in cm", "5 km in 3 mi", "5 c in k f", "", "5 km\tin mi x2", "5 m2 in ft2",
          "1000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
          "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
          "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
          "0000000000000000000000000000000000000000000000000000000 km in mm"})
        EXPECT_FALSE(UnitConverter::convert(QString::fromUtf8(text))) << text;
}

TEST(UnitConverter, SplitsAtTheFirstConnectorTheRestAccepts) {
    using Query = UnitConverter::Query;
    // The first "in" cannot be the connector, since no source unit would stand before it, so the
    // second one is taken. With "5 in cm" there is no second one, and the split fails.
    EXPECT_EQ(UnitConverter::split("12 in in cm"), (Query{"12", "in", "cm"}));
    EXPECT_EQ(UnitConverter::split("8 fl oz in ml"), (Query{"8", "fl oz", "ml"}));
    EXPECT_EQ(UnitConverter::split("5km  into   mi"), (Query{"5", "km", "mi"}));
    // split() does not look units up: it cuts at the first "in" and hands on "km in m", which
    // convert() then refuses. The number likewise stays raw text, commas and sign included.
    EXPECT_EQ(UnitConverter::split("2 mi in km in m"), (Query{"2", "mi", "km in m"}));
    EXPECT_EQ(UnitConverter::split("-1,5.2°c to k"), (Query{"-1,5.2", "°c", "k"}));
    EXPECT_FALSE(UnitConverter::split("5 in cm"));
}

TEST(UnitConverter, AnswerRowOfTheBar) {
    // Six significant digits below 10^12, every integer digit from there on.
    const struct {
        const char* text;
        const char* title;
    } rows[] = {
        {"5 km in mi", "3.10686 mi"},
        {"999.9994 km in m", "999,999 m"},
        {"999.9996 km in m", "1,000,000 m"},
        {"1000 km in m", "1,000,000 m"},
        {"1 mi in mm", "1,609,340 mm"},
        {"-1 mi in mm", "-1,609,340 mm"},
        {"-0.0001 mi in mm", "-160.934 mm"},
        {"987654321 m in mm", "987,654,000,000 mm"},
        {"1 tb in b", "1,000,000,000,000 B"},
        {"1609344 km in mm", "1,609,344,000,000 mm"},
    };
    for (const auto& row : rows) {
        const auto got = UnitConverter::convert(QString::fromUtf8(row.text));
        ASSERT_TRUE(got) << row.text;
        // 999.9994 km is 999,999.4 m and rounds down to 999,999, while 999,999.6 m rounds up to a
        // seventh digit. A mile's 1,609,344 mm lose their last digit to the six-digit limit. The
        // locale is fixed so that the grouping does not depend on the machine.
        EXPECT_EQ(Calculator::format(got->value, true, 6, QLocale("en_US")) + " " + got->symbol,
                  QString::fromUtf8(row.title))
            << row.text;
    }
}

TEST(UnitConverter, LongInputsStayLinear) {
    // A backtracking matcher needs quadratic time or worse on these.
    const QString spaces(200'000, u' ');
    // No time is measured; a slow matcher shows by the test hanging. This text has no connector at
    // all, and the next one has a connector but a target ending in a digit.
    EXPECT_FALSE(UnitConverter::convert("1 a" + spaces + "b"));
    EXPECT_FALSE(UnitConverter::convert("1 a" + spaces + "in" + spaces + "b1"));
    // Each further " in" is another place where the text could be split, 50,000 of them in all.
    QString ins = "1 in";
    for (int i = 0; i < 50'000; ++i)
        ins += " in";
    EXPECT_FALSE(UnitConverter::convert(ins + " 1"));
    EXPECT_FALSE(UnitConverter::convert(ins + " cm")); // «in in ... in» is no unit
}

} // namespace
