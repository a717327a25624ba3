/*
 * Tests the Affirmations model without a page: when a line falls due, which line comes next, how
 * long it stays, how entered text is cleaned up and how large the banner must be. Time enters only
 * through tick(), which takes the seconds passed and the seconds idle, so an hour runs in a loop.
 * Lines come from a deck built from the stored list; showNext() puts one on display and dismiss()
 * takes it down. The random source and the canShow gate are replaceable members, which lets tests
 * fix the shuffle or hold a line back. Text and size checks use static functions and need no
 * store.
 */
#include "reminders/Affirmations.h"
#include "model/Store.h"
#include "support/StoreEnvironment.h"

#include <QFontMetricsF>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Affirmations holds a plain pointer to the store, so it is declared after it and destroyed before
// it.
struct Rotation : ::testing::Test {
    StoreEnvironment env;
    std::unique_ptr<Store> store = std::make_unique<Store>(env.services());
    Affirmations affirmations;

    void SetUp() override { affirmations.setStore(store.get()); }
    void settings(const std::function<void(Preferences&)>& change) {
        Preferences p = store->settings();
        change(p);
        store->setSettings(p);
    }
    // Collects the next n lines, dismissing each before asking for another. When there is nothing
    // to show, an empty string takes the place, so the result still has n entries.
    QStringList shown(int n) {
        QStringList out;
        for (int i = 0; i < n; ++i) {
            affirmations.showNext();
            out << affirmations.current().value_or("");
            affirmations.dismiss();
        }
        return out;
    }
};

TEST(AffirmationPacks, FiveInOrderWithTheirLines) {
    const QList<Affirmations::Pack>& packs = Affirmations::packs();
    ASSERT_EQ(packs.size(), 5);
    // Order is part of the contract, because packs are also addressed by index: the colour below
    // belongs to index 2, Focus.
    const QStringList names{"Calm", "Confidence", "Focus", "Gratitude", "Self-kindness"};
    const QList<int> counts{7, 7, 7, 6, 7};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(packs[i].name, names[i]);
        EXPECT_EQ(packs[i].lines.size(), counts[i]);
    }
    EXPECT_EQ(packs[4].lines.last(), "Good enough is good enough.");
    EXPECT_EQ(packs[2].color(), QColor(0x74, 0xC0, 0xFC));
    EXPECT_EQ(Affirmations::starterAffirmations().size(), 20);
}

TEST_F(Rotation, TicksCountActiveTimeOnlyAndShowAfterTheInterval) {
    settings([](Preferences& p) {
        p.affirmationsOn = true;
        p.affirmationMinutes = 60;
    });
    // 359 ticks of 10 seconds make 3590 of the 3600 needed. The tick with 120 seconds idle adds
    // nothing, so 10 remain; 119 seconds idle still counts as active, and that tick completes the
    // hour. Showing the line sets the elapsed time back to 0.
    for (int i = 0; i < 359; ++i)
        affirmations.tick(10, 0);
    affirmations.tick(10, 120); // away: nothing counts
    EXPECT_FALSE(affirmations.current());
    EXPECT_EQ(affirmations.secondsUntilNext(), 10);
    affirmations.tick(10, 119);
    ASSERT_TRUE(affirmations.current());
    EXPECT_EQ(affirmations.elapsed(), 0);
    affirmations.tick(10, 0); // a banner shows: nothing counts
    EXPECT_EQ(affirmations.elapsed(), 0);
}

TEST_F(Rotation, TheGateHoldsTheLineUntilItOpens) {
    settings([](Preferences& p) {
        p.affirmationsOn = true;
        p.affirmationMinutes = 0; // counts as one minute
    });
    bool open = false;
    affirmations.canShow = [&] { return open; };
    // Six ticks of 10 seconds fill the one minute. The line is then due but held:
    // secondsUntilNext() stays at 0, and the first tick after the gate opens shows it without a
    // new wait.
    for (int i = 0; i < 6; ++i)
        affirmations.tick(10, 0);
    EXPECT_FALSE(affirmations.current());
    EXPECT_EQ(affirmations.secondsUntilNext(), 0);
    open = true;
    affirmations.tick(10, 0);
    EXPECT_TRUE(affirmations.current());
}

TEST_F(Rotation, OffOrEmptyNeverCounts) {
    // The fixture's settings start with affirmations off, so there is no next time at all, which
    // is nullopt and not 0.
    affirmations.tick(10, 0);
    EXPECT_EQ(affirmations.elapsed(), 0);
    EXPECT_EQ(affirmations.secondsUntilNext(), std::nullopt);
    settings([](Preferences& p) {
        p.affirmationsOn = true;
        p.affirmations.clear();
    });
    affirmations.tick(10, 0);
    EXPECT_EQ(affirmations.elapsed(), 0);
    affirmations.showNext();
    EXPECT_FALSE(affirmations.current());
}

TEST_F(Rotation, OrderModeCyclesAndContinuesAfterTheLastShown) {
    settings([](Preferences& p) {
        p.affirmations = {"A", "B", "C"};
        p.affirmationShuffle = false;
    });
    EXPECT_EQ(shown(5), (QStringList{"A", "B", "C", "A", "B"}));
    // A change of order mode rebuilds the deck after the line shown last.
    settings([](Preferences& p) { p.affirmations = {"A", "B", "C"}; });
    // The fifth line shown was B, so C follows. Writing the same list again doesn't lose the
    // place.
    EXPECT_EQ(affirmations.nextLine(store->settings()), "C");
    // Any edit restarts at the first line.
    affirmations.add("D");
    // Without the restart, C would come first here.
    EXPECT_EQ(shown(2), (QStringList{"A", "B"}));
}

TEST_F(Rotation, ShuffleUsesEveryLineOnceAndNeverRepeatsAcrossADeck) {
    settings([](Preferences& p) { p.affirmations = {"A", "B", "C", "D"}; });
    // A source that always puts the deck back in list order makes the
    // reshuffle start with the line just shown.
    affirmations.random = [](int bound) { return bound - 1; };
    const QStringList first = shown(4);
    // Four showings with four different values mean that no line was skipped or repeated within
    // the deck.
    EXPECT_EQ(QSet<QString>(first.begin(), first.end()).size(), 4);
    const QStringList next = shown(4);
    EXPECT_NE(next.first(), first.last());
    EXPECT_EQ(QSet<QString>(next.begin(), next.end()).size(), 4);

    affirmations.random = [](int bound) { return int(QRandomGenerator::global()->bounded(bound)); };
    // With two lines, a repeat could only come where one deck ends and the next begins. Forty
    // showings pass 19 such seams, so the lines have to alternate strictly.
    settings([](Preferences& p) { p.affirmations = {"A", "B"}; });
    QString last;
    for (const QString& line : shown(40)) {
        EXPECT_NE(line, last);
        last = line;
    }
    // A single line has to follow itself, so the rule against repeats gives way.
    settings([](Preferences& p) { p.affirmations = {"Only"}; });
    EXPECT_EQ(shown(3), (QStringList{"Only", "Only", "Only"}));
}

TEST_F(Rotation, ShowTrimsAndHoldsForTheReadingTime) {
    affirmations.show("  \n ");
    EXPECT_FALSE(affirmations.current());
    affirmations.show("  Breathe \n");
    EXPECT_EQ(affirmations.current(), "Breathe");
    // Milliseconds: the 10 second setting outweighs the reading time of a single word.
    EXPECT_EQ(affirmations.hideInterval(), 10'000);
    affirmations.dismiss();
    EXPECT_EQ(affirmations.hideInterval(), std::nullopt);

    // The result is the larger of the least time and a reading time. Soft style takes 3 seconds
    // plus a third per word: 21 words give 3 + 7 = 10, above the least of 5, while one word stays
    // under 10. The LED case is also one word, yet needs 13.8, so there the time grows with the
    // length of the text.
    const struct {
        QString line;
        bool led;
        qint64 least;
        double seconds;
    } cases[] = {
        {"Breathe", false, 10, 10},
        {QString(40, u'x'), true, 10, 13.8},
        {"one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen "
         "seventeen eighteen nineteen twenty twenty-one",
         false, 5, 3 + 21 / 3.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Affirmations::displaySeconds(c.line, c.led, c.least), c.seconds)
            << c.line.toStdString();
}

TEST(AffirmationText, Tidy) {
    // List markers and surrounding quotes are stripped. A number is a marker only when a dot or
    // bracket follows it, so "2026 was" stays whole. If nothing is left, the result is nullopt.
    const struct {
        QString in;
        std::optional<QString> out;
    } cases[] = {
        {"  1) Breathe.", "Breathe."},
        {"\u2022 \u201CI am enough.\u201D", "I am enough."},
        {"2026 was a good year", "2026 was a good year"},
        {"---", std::nullopt},
        {"\t* 'quoted' ", "quoted"},
        {"12. Twelve", "Twelve"},
        {"   ", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Affirmations::tidy(c.in), c.out) << c.in.toStdString();
    // Splits at Windows and Unix line ends and at the Unicode line separator, and drops blank
    // lines. Duplicates stay in; add() is what removes them.
    EXPECT_EQ(Affirmations::lines("- one\r\n2. Two\n\n* one\u2028ONE"),
              (QStringList{"one", "Two", "one", "ONE"}));
}

TEST_F(Rotation, AddRemoveReplace) {
    settings([](Preferences& p) { p.affirmations.clear(); });
    // Returns how many lines were new. Four survive tidying, but the later "one" and "ONE" match
    // the first, which leaves 2.
    EXPECT_EQ(affirmations.add("- one\n2. Two\n\n* one\nONE"), 2);
    EXPECT_EQ(store->settings().affirmations, (QStringList{"one", "Two"}));
    affirmations.showNext();
    // Taken after a line was shown, so that a rebuilt deck would differ from it. An add that does
    // bring new lines restarts the rotation.
    const QStringList deck = affirmations.deck();
    EXPECT_EQ(affirmations.add("TWO\nOne"), 0);
    EXPECT_EQ(affirmations.deck(), deck) << "nothing new leaves the deck alone";

    // Writing the settings directly can store duplicates, which add() would refuse. remove() takes
    // out both copies of A and also hides it.
    settings([](Preferences& p) { p.affirmations = {"A", "B", "A"}; });
    affirmations.show("A");
    affirmations.remove("A");
    EXPECT_EQ(store->settings().affirmations, QStringList{"B"});
    EXPECT_FALSE(affirmations.current());

    affirmations.replace("B", "  B, better  ");
    EXPECT_EQ(store->settings().affirmations, QStringList{"B, better"});
    // Replacing an unknown line changes nothing, while replacing a known one with blank text
    // removes it.
    affirmations.replace("missing", "X");
    EXPECT_EQ(store->settings().affirmations, QStringList{"B, better"});
    affirmations.replace("B, better", " \n ");
    EXPECT_TRUE(store->settings().affirmations.isEmpty());
}

TEST(AffirmationsWithoutStore, OnlyShowingWorks) {
    Affirmations a;
    // With no list to work on, add() reports 0 and ticks do nothing, but show() still works and
    // falls back to 10 seconds. remove() still takes a matching line off display.
    EXPECT_EQ(a.add("One"), 0);
    a.tick(10, 0);
    a.showNext();
    EXPECT_FALSE(a.current());
    a.show("Hello");
    EXPECT_EQ(a.current(), "Hello");
    EXPECT_EQ(a.hideInterval(), 10'000);
    a.remove("Hello");
    EXPECT_FALSE(a.current());
}

TEST(AffirmationSize, OneLineWrappedAndOverflowing) {
    // The width a text needs on one line, rounded up to whole pixels plus one.
    const auto oneLine = [](const QString& text) {
        return std::ceil(QFontMetricsF(Affirmations::bannerFont()).horizontalAdvance(text)) + 1;
    };
    const Affirmations::BannerSize small = Affirmations::size("Be kind");
    EXPECT_EQ(small.width, 340);
    EXPECT_EQ(small.height, 38);
    const QString medium = "Progress, not perfection. One thing at a time.";
    // 76 is the room beside the text, and 340 the least width a banner gets.
    EXPECT_EQ(Affirmations::size(medium).width, std::max(oneLine(medium) + 76, 340.0));

    const QString two =
        "I have done hard things before and I can do this one too, one small and careful step at "
        "a time, today.";
    // Makes sure the sample really is too wide for one line in the font at hand, since the checks
    // below assume that it wraps.
    ASSERT_GT(oneLine(two) + 76, 560);
    const Affirmations::BannerSize wrapped = Affirmations::size(two);
    EXPECT_EQ(wrapped.height, 2 * Affirmations::lineHeight() + 22);
    // The widest banner is 560, which leaves 560 - 76 = 484 for text. The chosen width is narrower
    // where possible but needs no more lines than 484 would; 3 pixels less would already add one.
    EXPECT_LE(Affirmations::textHeight(two, wrapped.textWidth), Affirmations::textHeight(two, 484));
    EXPECT_GT(Affirmations::textHeight(two, wrapped.textWidth - 3), Affirmations::textHeight(two, 484));
    EXPECT_FALSE(Affirmations::overflows(two));

    // Height stops at three lines. Longer text doesn't grow the banner further and is reported by
    // overflows() instead.
    const QString five = QStringList(12, "A sentence that goes on.").join(' ');
    const Affirmations::BannerSize tall = Affirmations::size(five);
    EXPECT_EQ(tall.height, 3 * Affirmations::lineHeight() + 22);
    EXPECT_LE(tall.width, 560);
    EXPECT_TRUE(Affirmations::overflows(five));
}

} // namespace
