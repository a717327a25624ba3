/*
 * Builds random short texts from fragments and asserts that a scanner and its reference pattern
 * return the same result, including when both find nothing. Where the two differ on purpose, the
 * loop skips the text or checks the scanner alone. The generator has a fixed seed in each test, so
 * a mismatch comes back on the next run with the same standard library, and the first one ends
 * that test and prints its text.
 */
#include "ReferencePatterns.h"

#include "model/TextScan.h"

#include <gtest/gtest.h>

#include <random>

// The hand-written scanners against the patterns they stand for, on many short
// texts built from the pieces those patterns care about.

namespace {

// Joins zero to seven randomly chosen pieces, repeats allowed, so empty texts come up as well.
// Each call to next() advances the generator, which makes the sequence depend on the seed and on
// the number and order of the pieces.
class Texts {
public:
    explicit Texts(std::initializer_list<const char16_t*> pieces, unsigned seed) : rng_(seed) {
        for (const char16_t* p : pieces)
            pieces_.push_back(QString::fromUtf16(p));
    }
    QString next() {
        QString s;
        const int count = std::uniform_int_distribution<int>(0, 7)(rng_);
        // Both bounds are inclusive, hence size() - 1. The list must hold at least one piece, or
        // the range would be invalid.
        std::uniform_int_distribution<qsizetype> pick(0, pieces_.size() - 1);
        for (int i = 0; i < count; ++i)
            s += pieces_[pick(rng_)];
        return s;
    }

private:
    std::mt19937 rng_;
    QStringList pieces_;
};

constexpr int kRounds = 20'000;

TEST(ScannerEquivalence, TimeOfDay) {
    // Pieces such as ":7" and "x" produce near misses, which both sides must refuse alike.
    Texts texts({u"1", u"2", u"5", u"12", u"0", u"9", u":", u":30", u":7", u" ", u"\t", u"a", u"p", u"m",
                 u"am", u"PM", u"noon", u"x"},
                1);
    for (int i = 0; i < kRounds; ++i) {
        const QString t = texts.next();
        ASSERT_EQ(quickentry::parseTime(t), reference::parseTime(t)) << "«" << t.toStdString() << "»";
    }
}

TEST(ScannerEquivalence, Duration) {
    Texts texts({u"1", u"2",   u"30",   u".", u".5",  u" ",    u"\t",  u"h",    u"H", u"r",
                 u"s", u"our", u"ours", u"m", u"min", u"mins", u"ute", u"utes", u"x", u"-"},
                2);
    for (int i = 0; i < kRounds; ++i) {
        const QString t = texts.next();
        // The pattern allows a decimal point only in front of an h, so it finds nothing in "1.5",
        // which the estimate reader takes as a plain number.
        if (quickentry::readDecimal(t))
            continue; // read as plain minutes before the pattern
        ASSERT_EQ(quickentry::parseEstimate(t), reference::parseEstimatePattern(t))
            << "«" << t.toStdString() << "»";
    }
}

TEST(ScannerEquivalence, OrdinalDay) {
    // The punctuation and the lone "t" exercise the token cleaning and the broken suffixes.
    Texts texts({u"1", u"3", u"0", u"31", u"st", u"nd", u"RD", u"th", u"t", u".", u",", u";", u" ", u"x"}, 3);
    for (int i = 0; i < kRounds; ++i) {
        const QString t = texts.next();
        ASSERT_EQ(quickentry::ordinalDay(t), reference::ordinalDay(t)) << "«" << t.toStdString() << "»";
    }
}

TEST(ScannerEquivalence, UnitQuestion) {
    Texts texts({u"5",    u"-",     u",", u".", u" ", u"  ", u"\t", u"km", u"in", u"IN", u"to", u"as",
                 u"into", u"fl oz", u"°", u"²", u"'", u"\"", u"/",  u"m",  u"1",  u"x",  u"\n"},
                4);
    for (int i = 0; i < kRounds; ++i) {
        const QString t = texts.next().trimmed();
        const auto expected = reference::unitQuery(t);
        const auto got = UnitConverter::split(t);
        // A source unit of spaces alone names nothing; the scanner does not report it.
        if (expected && expected->from.trimmed().isEmpty()) {
            // The pattern's unit class includes the space, so "5  in km" with two spaces matches
            // with a single space as its source unit.
            ASSERT_FALSE(got) << "«" << t.toStdString() << "»";
            // The comparison below would fail here, since the pattern has a result and the scanner
            // has none.
            continue;
        }
        ASSERT_EQ(got, expected) << "«" << t.toStdString() << "»";
    }
}

TEST(ScannerEquivalence, TimeQuestions) {
    Texts texts({u"3",  u"12", u":00",  u":",        u"am", u"pm", u"a",  u"p",    u"m",   u" ", u"  ",
                 u"\t", u"\n", u"noon", u"midnight", u"in", u"to", u"IN", u"time", u"now", u"x", u"tokyo"},
                5);
    for (int i = 0; i < kRounds; ++i) {
        const QString t = texts.next().trimmed();
        // Both question scanners get the same text, so each also sees lines meant for the other
        // and must refuse them whenever its pattern does.
        ASSERT_EQ(TimeZones::splitGivenTime(t), reference::givenTime(t)) << "«" << t.toStdString() << "»";
        ASSERT_EQ(TimeZones::splitNow(t), reference::timeNow(t)) << "«" << t.toStdString() << "»";
    }
}

} // namespace
