/*
 * Tests the running total of cleared bytes and its milestones on fake defaults and a manual clock.
 * Cleared takes its numbers from the defaults and record() writes them back, so a test can plant
 * values before building one, or build a second one on the same defaults to act as a restart. The
 * cases cover crossing milestones, the texts shown, and stored or added numbers that are out of
 * range.
 */
#include "disk/Cleared.h"

#include "support/FakeUserDefaults.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

TEST(Cleared, MilestonesRiseWithTheTotalAndOnlyTheLargestCrossed) {
    struct Case {
        qint64 before;
        qint64 added;
        std::optional<qint64> milestone;
    };
    // 500 MB plus 11.5 GB makes 12 GB, which passes 1, 5 and 10 GB at once, and only the 10 is
    // reported. 4 GB plus 1 GB lands exactly on 5 GB and counts as crossed, while one byte on top
    // of 5 GB crosses nothing new.
    const Case cases[] = {
        {0, 300'000'000, std::nullopt},
        {300'000'000, 800'000'000, 1'000'000'000},
        {500'000'000, 11'500'000'000, 10'000'000'000},
        {4'000'000'000, 1'000'000'000, 5'000'000'000},
        {5'000'000'000, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        FakeUserDefaults defaults;
        // Planted before Cleared is built. The total is stored as a double, which is exact for
        // whole numbers of this size, so the sums below can be compared for equality.
        defaults.values["cleared.bytes"] = double(c.before);
        ManualClock clock;
        Cleared cleared(defaults, clock);
        cleared.record(c.added, 0, 1);
        EXPECT_EQ(cleared.milestone(), c.milestone);
        EXPECT_EQ(cleared.bytes(), c.before + c.added);
    }
}

TEST(Cleared, TheFirstClearingSaysNothingLaterOnesTheTotal) {
    FakeUserDefaults defaults;
    ManualClock clock;
    Cleared cleared(defaults, clock);
    EXPECT_EQ(cleared.record(300'000'000, 0, 2), std::nullopt);
    EXPECT_EQ(cleared.since(), clock.now());
    // 300 MB and 800 MB make 1.1 GB, which also passes the first milestone, so 1e9 is stored as
    // pending.
    EXPECT_EQ(cleared.record(800'000'000, 0, 1), QString("1.1 GB cleared with tallyo"));
    EXPECT_EQ(defaults.values.value("cleared.bytes").toDouble(), 1'100'000'000.0);
    EXPECT_EQ(defaults.values.value("cleared.milestone").toDouble(), 1e9);
    // Nothing of a clearing below one byte counts, not even its app.
    EXPECT_EQ(cleared.record(0, 1, 0), std::nullopt);
    EXPECT_EQ(cleared.apps(), 0);
}

TEST(Cleared, AMilestoneStaysPendingAcrossRestartsUntilDismissed) {
    FakeUserDefaults defaults;
    ManualClock clock;
    {
        // The inner scope ends this object, so the next one knows only what the defaults hold.
        Cleared cleared(defaults, clock);
        cleared.record(2'000'000'000, 0, 1);
    }
    Cleared again(defaults, clock);
    EXPECT_EQ(again.milestone(), 1'000'000'000);
    // Dismissing removes the stored milestone but not the total, as the third object shows.
    again.dismissMilestone();
    EXPECT_FALSE(defaults.values.contains("cleared.milestone"));
    Cleared third(defaults, clock);
    EXPECT_EQ(third.milestone(), std::nullopt);
    EXPECT_EQ(third.bytes(), 2'000'000'000);
}

TEST(Cleared, SummaryListsWhatWasCleared) {
    FakeUserDefaults defaults;
    // Noon UTC on this day falls in 2026 in every time zone, so the year in the "since" part does
    // not depend on the machine.
    ManualClock clock(QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC));
    Cleared cleared(defaults, clock);
    // The two records add up to 2.5 MB, one app and three items, which tries the singular and the
    // plural wording.
    cleared.record(1'500'000, 1, 0);
    cleared.record(1'000'000, 0, 3);
    const QStringList parts = cleared.summary().split(" \u00b7 ");
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], "2.5 MB cleared with tallyo");
    EXPECT_TRUE(parts[1].startsWith("since ")) << parts[1].toStdString();
    EXPECT_TRUE(parts[1].contains("2026"));
    EXPECT_EQ(parts[2], "1 app removed");
    EXPECT_EQ(parts[3], "3 items trashed");
}

TEST(Cleared, StoredNonsenseReadsAsNothingAndSumsSaturate) {
    FakeUserDefaults defaults;
    // Converting an infinite double to an integer is undefined in C++, so it has to be caught
    // before the conversion; the total then reads as 0.
    defaults.values["cleared.bytes"] = std::numeric_limits<double>::infinity();
    defaults.values["cleared.milestone"] = -5.0;
    ManualClock clock;
    Cleared cleared(defaults, clock);
    EXPECT_EQ(cleared.bytes(), 0);
    EXPECT_EQ(cleared.milestone(), std::nullopt);
    cleared.record(std::numeric_limits<qint64>::max(), 0, 1);
    // The total is already the largest qint64. Adding 10 would overflow, so it must stay where it
    // is.
    cleared.record(10, 0, 1);
    EXPECT_EQ(cleared.bytes(), std::numeric_limits<qint64>::max());
}
