/*
 * Runs Calculator::evaluate on typed texts and Calculator::format on numbers, and compares them
 * with tables of expected results. Evaluation gives an empty optional both for text that is no
 * calculation and for one without a finite real result. Formatting takes the grouping, a digit
 * limit and the locale, while evaluation reads "." and "," the same way whatever the locale. The
 * last test joins the two, from typed text to the shown answer.
 */
#include "QuickEntryFixture.h"

#include "model/Calculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

// The date guard looks at the text before the spaces go: "1-2-3" gives nothing while "1 - 2 - 3"
// gives -4, though both are the same without spaces. A percent after "+" or "-" is a share of the
// total so far: "100+10%+10%" goes from 100 to 110 to 121. In "50+10%*2" the "*" turns the percent
// back into 0.1, so the result is 50 + 0.2. A lone "5%" counts as a calculation, a lone "42" does
// not.
TEST(Calculator, Evaluates) {
    const struct {
        const char* text;
        std::optional<double> value;
    } rows[] = {
        // Plain numbers are no calculation.
        {"42", std::nullopt},
        {"-5", std::nullopt},
        {"(7)", std::nullopt},
        {"+5", std::nullopt},
        {"+5+1", 6},
        {"5%", 0.05},
        {"", std::nullopt},
        {"12*4", 48},
        {"1,200 / 3", 400},
        // The date guard.
        {"2024-05-06", std::nullopt},
        {"1-2-3", std::nullopt},
        {"1--2", std::nullopt},
        {"1 - 2 - 3", -4},
        {"1-2-3+0", -4},
        {"(1-2)-3", -4},
        {"1 - -2", 3},
        {"5-3", 2},
        // Spaces go before reading.
        {"2 3+1", 24},
        {"1,000 × 3", 3000},
        {"10 ÷ 4", 2.5},
        {"10 − 4", 6},
        {"3x4", 12},
        {"3 x 4", 12},
        {"3X4", std::nullopt},
        {"2=2", std::nullopt},
        {"2\t+2", std::nullopt},
        {"sin(1)+1", std::nullopt},
        {"1/0", std::nullopt},
        {"0/0", std::nullopt},
        {"1/(2-2)", std::nullopt},
        {"0^-1", std::nullopt},
        {"(-8)^(1/3)", std::nullopt},
        {"9^9^9", std::nullopt},
        {"((1+2)", std::nullopt},
        {"(1+2))", std::nullopt},
        {"2)", std::nullopt},
        {"2(3)", std::nullopt},
        {"7%%", std::nullopt},
        {"1e5+1", std::nullopt},
        {"1.2.3+1", std::nullopt},
        {".+1", std::nullopt},
        {"1.+.5", 1.5},
        {"+", std::nullopt},
        {"1+", std::nullopt},
        {"*2", std::nullopt},
        // Powers are right-associative, and signs bind tighter than "^".
        {"2^3^2", 512},
        {"(2^3)^2", 64},
        {"-2^2", 4},
        {"2^-1", 0.5},
        {"2^-2^-1", std::pow(2, std::pow(-2, -1))},
        {"2+3*4", 14},
        {"(2+3)*4", 20},
        {"2*3^2", 18},
        {"10-4-3", std::nullopt},
        {"10-4+3", 9},
        {"64/4/2", 8},
        // Percent: a share of the running total, cleared by "*", "/" and parentheses.
        {"10%", 0.1},
        {"200+10%", 220},
        {"200-10%", 180},
        {"100+10%+10%", 121},
        {"200*10%", 20},
        {"50+10%*2", 50.2},
        {"50-10%*2", 49.8},
        {"200+(10%)", 200.1},
        {"200+-10%", 180},
        {"10%+5", 5.1},
        {"2^10%", std::pow(2, 0.1)},
        {"200+10%^2", 200.01},
        // "." and "," are always the decimal point and the grouping separator.
        {"1,5+1", 16},
    };
    for (const auto& row : rows) {
        const auto got = Calculator::evaluate(QString::fromUtf8(row.text));
        if (!row.value) {
            // The message is built only when the check fails, so an empty result is not
            // dereferenced here.
            EXPECT_FALSE(got) << row.text << " gave " << *got;
        } else {
            // Ends the test at the first missing value, so the line below can read `*got`; later
            // rows are then not tried.
            ASSERT_TRUE(got) << row.text;
            // The tolerance is relative from 1 upward and absolute below: 3e-9 for 3000, 1e-12 for
            // 0.05.
            EXPECT_NEAR(*got, *row.value, 1e-12 * std::max(1.0, std::abs(*row.value))) << row.text;
        }
    }
}

// The limit itself must still work and one level more must fail. In the sign run 200,001 is odd,
// so 2 becomes -2 and adding 1 gives -1.
TEST(Calculator, NestingIsBounded) {
    const int limit = Calculator::maxNesting;
    // nested(2) is "((1+1))". The sum inside is needed because a bracketed plain number is no
    // calculation and would give nothing at any depth.
    auto nested = [](int depth) -> QString { return QString(depth, u'(') + "1+1" + QString(depth, u')'); };
    EXPECT_EQ(Calculator::evaluate(nested(limit)), 2);
    EXPECT_FALSE(Calculator::evaluate(nested(limit + 1)));
    EXPECT_FALSE(Calculator::evaluate(nested(1'000'000)));
    // Long sign runs and power chains are read without recursion.
    EXPECT_EQ(Calculator::evaluate(QString(200'001, u'-') + "2+1"), -1);
    // Powers group from the right, so no step of this chain can be worked out before its end is
    // read.
    QString chain = "1";
    for (int i = 0; i < 100'000; ++i)
        chain += "^1";
    EXPECT_EQ(Calculator::evaluate(chain), 1);
    QString sum = "1";
    for (int i = 0; i < 100'000; ++i)
        sum += "+1";
    EXPECT_EQ(Calculator::evaluate(sum), 100'001);
}

// The limit counts significant digits, not decimals: zeros after the point are free, and 1609344
// at 6 digits becomes 1,609,340. Rounding can carry into a new group, as 999999.6 does. 4.9e-324
// is the smallest positive double; at one digit it rounds to a 5 in the 324th decimal place. In
// the row 1234567890123.456789 the digits after .456787 come from the nearest double,
// .456787109375. Negative zero loses its sign, tiny negative numbers keep theirs.
TEST(Calculator, Formats) {
    const QLocale en("en_US"), de("de_DE"), ch("de_CH"), in("en_IN");
    const struct {
        double value;
        bool grouping;
        int digits;
        // A reference, so the locales have to be declared before the table and outlive it.
        const QLocale& locale;
        std::string text;
    } rows[] = {
        {1.0 / 3, true, 12, en, "0.333333333333"},
        {2.0 / 3, true, 12, en, "0.666666666667"},
        {1200, true, 12, en, "1,200"},
        {1200, false, 12, en, "1200"},
        {3000, true, 12, en, "3,000"},
        {3000, false, 12, en, "3000"},
        {-1234.5, true, 12, en, "-1,234.5"},
        {0.000123456789012345, true, 12, en, "0.000123456789012"},
        {1.5e-20, true, 3, en, "0.000000000000000000015"},
        {4.9e-324, true, 1, en, "0." + std::string(323, '0') + "5"},
        {123456789012.6, true, 12, en, "123,456,789,013"},
        {999999999999.9, true, 12, en, "1,000,000,000,000"},
        {1e12 + 0.5, true, 12, en, "1,000,000,000,000.5"}, // no digit limit from 10^12 on
        {1234567890123.456789, true, 12, en, "1,234,567,890,123.4567871094"},
        {1e20, false, 12, en, "100000000000000000000"},
        {3.1068559611866697, true, 6, en, "3.10686"},
        // Integer digits past the limit are rounded away too, up to 10^12.
        {999999.4, true, 6, en, "999,999"},
        {999999.6, true, 6, en, "1,000,000"},
        {1000000, true, 6, en, "1,000,000"},
        {1609344, true, 6, en, "1,609,340"},
        {1609344, false, 6, en, "1609340"},
        {-1609344, true, 6, en, "-1,609,340"},
        {999999500000, true, 6, en, "1,000,000,000,000"},
        {1609344e6, true, 6, en, "1,609,344,000,000"},
        {-1e-15, true, 12, en, "-0.000000000000001"},
        {-1e-13, true, 1, en, "-0.0000000000001"},
        {-0.0, true, 12, en, "0"},
        {0, true, 12, en, "0"},
        {1234.5, true, 12, de, "1.234,5"},
        {1.0 / 3, true, 12, de, "0,333333333333"},
        {1234.5, false, 12, de, "1234,5"},
        {1234567.5, true, 12, ch, "1’234’567.5"},
        {1234567, true, 12, in, "12,34,567"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Calculator::format(row.value, row.grouping, row.digits, row.locale),
                  QString::fromStdString(row.text))
            << row.value << " in " << row.locale.name().toStdString();
    // evaluate() gives no value for "1/0", but format() can still be handed an infinity directly.
    EXPECT_EQ(Calculator::format(INFINITY, true, 12, en), "inf");
}

// One value is formatted twice, with grouping and without; the comma and the "×" of the input
// leave no trace in it.
TEST(Calculator, AnswerRowOfTheBar) {
    const QLocale en("en_US");
    const auto value = Calculator::evaluate("1,000 × 3");
    ASSERT_TRUE(value);
    EXPECT_EQ(Calculator::format(*value, true, 12, en), "3,000");
    EXPECT_EQ(Calculator::format(*value, false, 12, en), "3000");
}

} // namespace
