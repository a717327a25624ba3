/*
 * Checks the time card of a task's detail page: its three tiles, its list of entries, its colours
 * and the deletion of entries. The page tests add a task with prepared entries to the harness's
 * store, open its page and read the card's texts and rows back. The clock is driven by hand from
 * 10:00 on 2 March, so durations are exact. The last test needs no page and checks the text of a
 * day alone.
 */
#include "tasks/DetailControls.h"
#include "tasks/TaskDetailView.h"
#include "tasks/TimeCard.h"
#include "ui/Colors.h"

#include "DetailHarness.h"

#include <QScrollArea>

#include <gtest/gtest.h>

using namespace widgettest;

namespace {

class TaskDetailTimeCard : public ::testing::Test, protected DetailHarness {
protected:
    TimeCard* openCard(const QUuid& id) {
        DetailContent* page = open(id);
        return page ? page->timeCard() : nullptr;
    }

    // Today, total and sessions in one list, so that a single comparison covers the three tiles
    // and a failure prints them together.
    static QStringList tiles(const TimeCard* card) {
        return {card->todayText(), card->totalText(), card->sessionsText()};
    }
};

} // namespace

TEST_F(TaskDetailTimeCard, ATaskWithoutEntriesShowsZerosAndTheEmptyText) {
    TimeCard* card = openCard(addTask("Fresh"));
    EXPECT_EQ(tiles(card), (QStringList{"0m", "0m", "0"}));
    EXPECT_TRUE(card->showsEmptyText());
    EXPECT_TRUE(card->rows().isEmpty());
    EXPECT_EQ(card->todayColor(), whiteAt(0.60));
}

TEST_F(TaskDetailTimeCard, ShortAndMidnightSpanningEntries) {
    // 30 seconds this morning.
    TimeCard* card = openCard(addTask("Blip", [&](JorvTask& t) {
        t.entries.append(TimeEntry::make(local(2, 9), local(2, 9).addSecs(30)));
    }));
    EXPECT_EQ(tiles(card), (QStringList{"<1m", "<1m", "1"}));
    ASSERT_EQ(card->rows().size(), 1);
    EXPECT_EQ(card->rows()[0]->durationText(), "<1m");
    EXPECT_FALSE(card->showsEmptyText());

    // 23:30 yesterday to 00:30 today: only the part after midnight is today's.
    card = openCard(addTask(
        "Late", [&](JorvTask& t) { t.entries.append(TimeEntry::make(local(1, 23, 30), local(2, 0, 30))); }));
    // The entry lasts 60 minutes, 30 on each side of midnight: today's tile gets 30m, while the
    // total, the row and the session count take it whole.
    EXPECT_EQ(tiles(card), (QStringList{"30m", "1h", "1"}));
    TimeEntryRow* row = card->rows()[0];
    EXPECT_EQ(row->dayText(), "1 Mar");
    EXPECT_EQ(row->rangeText(), "23:30 – 00:30");
    EXPECT_EQ(row->durationText(), "1h");
    EXPECT_EQ(row->dotColor(), whiteAt(0.18));
    EXPECT_TRUE(row->deleteButton()->isVisible());
    EXPECT_EQ(row->deleteButton()->toolTip(), "Delete this entry");
}

TEST_F(TaskDetailTimeCard, ARunningEntryIsOnTopInTheTintAndGrows) {
    const TaskCategory work = store->categories().first();
    const QUuid id = addTask("Live", [&](JorvTask& t) {
        t.categoryID = work.id;
        t.entries.append(TimeEntry::make(local(2, 8), local(2, 8, 30)));
    });
    store->toggleTimer(id);
    TimeCard* card = openCard(id);
    ASSERT_EQ(card->rows().size(), 2);
    TimeEntryRow* running = card->rows()[0];
    EXPECT_TRUE(running->entry().isRunning());
    EXPECT_EQ(running->rangeText(), "10:00 – now");
    EXPECT_EQ(running->dotColor(), colorFromHex(work.colorHex));
    EXPECT_FALSE(running->deleteButton()->isVisible());
    EXPECT_EQ(card->todayColor(), colorFromHex(work.colorHex));
    // At the moment of its start the running entry adds no time: 30m from 8:00 to 8:30, but
    // already two sessions.
    EXPECT_EQ(tiles(card), (QStringList{"30m", "30m", "2"}));

    clock.advance(20 * 60);
    // No refresh is called after the clock moves; 30 finished minutes and 20 running ones make
    // 50m, and the session count stays at 2.
    EXPECT_EQ(running->durationText(), "20m");
    EXPECT_EQ(tiles(card), (QStringList{"50m", "50m", "2"}));
}

TEST_F(TaskDetailTimeCard, ListsTheLatestTwentyEntriesNewestFirst) {
    const QUuid id = addTask("Busy", [&](JorvTask& t) {
        for (int i = 0; i < 25; ++i) {
            // Starts lie 30 minutes apart, from midnight to 12:00 on 1 March, and each entry lasts
            // 10 minutes, so none overlap.
            const QDateTime start = local(1, 0).addSecs(i * 1800);
            t.entries.append(TimeEntry::make(start, start.addSecs(600)));
        }
    });
    TimeCard* card = openCard(id);
    const JorvTask t = task(id);
    ASSERT_EQ(card->rows().size(), TimeCard::listedEntries);
    // The entries are stored oldest first, so row 0 must be entry 24, row 1 entry 23 and so on.
    for (int i = 0; i < TimeCard::listedEntries; ++i)
        EXPECT_EQ(card->rows()[i]->entry(), t.entries[24 - i]) << i;
    EXPECT_EQ(card->sessionsText(), "25");
    // The tiles count the unlisted entries too: 25 times 10 minutes is 250 minutes, or 4h 10m.
    EXPECT_EQ(card->totalText(), "4h 10m");
    EXPECT_EQ(card->entriesArea()->height(), TimeCard::entriesHeight);
}

TEST_F(TaskDetailTimeCard, DeletingEntriesFromTheirRows) {
    const QUuid id = addTask("Trim", [&](JorvTask& t) {
        t.entries.append(TimeEntry::make(local(2, 7), local(2, 7, 10)));
        t.entries.append(TimeEntry::make(local(2, 8), local(2, 8, 20)));
    });
    TimeCard* card = openCard(id);
    const TimeEntry newest = task(id).entries[1];
    click(*card->rows()[0]->deleteButton());
    ASSERT_EQ(task(id).entries.size(), 1);
    EXPECT_NE(task(id).entries[0], newest);
    EXPECT_EQ(tiles(card), (QStringList{"10m", "10m", "1"}));

    click(*card->rows()[0]->deleteButton());
    EXPECT_TRUE(task(id).entries.isEmpty());
    EXPECT_TRUE(card->showsEmptyText());
    EXPECT_EQ(tiles(card), (QStringList{"0m", "0m", "0"}));
    QApplication::processEvents(); // the clicked row goes once its click is over
    EXPECT_TRUE(card->rows().isEmpty());
}

TEST(TaskDetailTimeCardDays, TheDayFollowsTheLocale) {
    struct Case {
        const char* locale;
        const char* expected;
    };
    // Noon UTC is 13:00 in Berlin, far from midnight, so the zone doesn't shift the day and only
    // the locale makes the texts differ.
    const QDateTime moment(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
    for (const Case c : {Case{"en_GB", "2 Mar"}, Case{"en_US", "Mar 2"}, Case{"de_DE", "2. März"},
                         Case{"fr_FR", "2 mars"}, Case{"ja_JP", "3月2日"}}) {
        const Calendar calendar(QTimeZone("Europe/Berlin"), QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(TimeCard::dayText(moment, calendar), QString::fromUtf8(c.expected)) << c.locale;
    }
}
