/*
 * Checks QuickDraft::parseReminder, which turns a line opening with a reminder phrase into a title
 * and a moment to fire, or into nothing when no usable time is found. The table runs against the
 * fixture's Wednesday 14:00 in London. A clock time that has passed moves to the next day only if
 * no day was typed, and the last test repeats that move in Berlin across the night the clocks go
 * forward.
 */
#include "QuickEntryFixture.h"

#include "model/QuickDraft.h"

#include <ostream>

// This stays outside the anonymous namespace so that GoogleTest can find it through the type of
// its argument, also when the request sits inside an optional.
void PrintTo(const ReminderRequest& r, std::ostream* os) {
    *os << "{«" << r.title.toStdString() << "» at " << show(r.fire) << "}";
}

namespace {

using ReminderRequestTest = QuickEntryTest;

// A day without a time fires at 9:00, so "today" at 14:00 gives nothing. A duration counts from
// now even beside a day: "tomorrow in 2h" is 16:00 on the 10th. The first time found is used and
// later ones stay in the title, as in "In 10m x". One leading "to" is dropped, the first letter is
// raised, and an empty title becomes "Reminder".
TEST_F(ReminderRequestTest, Requests) {
    const struct {
        const char* input;
        // An empty optional means that the line must not produce a reminder.
        std::optional<ReminderRequest> expected;
    } rows[] = {
        {"remind me in 10 min to stretch", ReminderRequest{"Stretch", at(2026, 6, 10, 14, 10)}},
        {"rem 2h call mom", ReminderRequest{"Call mom", at(2026, 6, 10, 16, 0)}},
        {"remind me in 1h30 to stretch", ReminderRequest{"Stretch", at(2026, 6, 10, 15, 30)}},
        {"remind me in 90 minutes to stretch", ReminderRequest{"Stretch", at(2026, 6, 10, 15, 30)}},
        {"remind me 1.5 hours stand up", ReminderRequest{"Stand up", at(2026, 6, 10, 15, 30)}},
        {"remind me at 5pm call mom", ReminderRequest{"Call mom", at(2026, 6, 10, 17, 0)}},
        // 9:00 has passed today.
        {"remind me at 9am call mom", ReminderRequest{"Call mom", at(2026, 6, 11, 9, 0)}},
        {"remind me noon lunch", ReminderRequest{"Lunch", at(2026, 6, 11, 12, 0)}},
        {"remind me tomorrow to submit report", ReminderRequest{"Submit report", at(2026, 6, 11, 9, 0)}},
        {"Remind Me tomorrow at 7:30pm", ReminderRequest{"Reminder", at(2026, 6, 11, 19, 30)}},
        {"remind me friday 8am gym", ReminderRequest{"Gym", at(2026, 6, 12, 8, 0)}},
        {"remind me today to call", std::nullopt},   // 09:00 today has passed
        {"remind me wed at 9am call", std::nullopt}, // a time on a typed day is not moved
        {"remind me to call mom", std::nullopt},
        {"remind me at 9 call mom", std::nullopt}, // a bare number is no time
        {"remind me in 5 to stretch", std::nullopt},
        {"remind me tomorrow in 2h to pay", ReminderRequest{"Pay", at(2026, 6, 10, 16, 0)}},
        {"remind me to buy Milk at 6pm", ReminderRequest{"Buy Milk", at(2026, 6, 10, 18, 0)}},
        {"remind me in 10 min To stretch", ReminderRequest{"Stretch", at(2026, 6, 10, 14, 10)}},
        {"remind me at 5pm in 10m x", ReminderRequest{"In 10m x", at(2026, 6, 10, 17, 0)}},
        {"reminder stretch", std::nullopt},
        {"rem", std::nullopt},
        {"remind me", std::nullopt},
        {"", std::nullopt},
        // The comma keeps «tomorrow,» from being a day word; 08:00 has passed today.
        {"remind me tomorrow, 8am", ReminderRequest{"Tomorrow,", at(2026, 6, 11, 8, 0)}},
        {"remind me at 10m drink", ReminderRequest{"Drink", at(2026, 6, 10, 14, 10)}},
        {"remind me in 5pm ship", ReminderRequest{"Ship", at(2026, 6, 10, 17, 0)}},
        {"remind me to to go in 1 h", ReminderRequest{"To go", at(2026, 6, 10, 15, 0)}},
        {"remind me 2:00pm now", ReminderRequest{"Now", at(2026, 6, 11, 14, 0)}}, // exactly now is not later
        {"rem 10 min élan", ReminderRequest{"Élan", at(2026, 6, 10, 14, 10)}},
        {"remind me 0 min x", std::nullopt},
        // Too far ahead for any calendar the data file can hold.
        {"remind me 99999999999h x", std::nullopt},
        {"remind me 99999999999 hours x", std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(QuickDraft::parseReminder(QString::fromUtf8(row.input), now, cal), row.expected)
            << "«" << row.input << "»";
}

TEST_F(ReminderRequestTest, PassedTimeMovesToTomorrowAcrossDaylightSaving) {
    const Calendar berlin = calendarOf("Europe/Berlin", "de_DE");
    // At 14:00 on the day before the change, both 2:30am and 1pm have passed, so both requests
    // move to the 29th.
    const QDateTime saturday = berlin.moment(QDate(2026, 3, 28), QTime(14, 0));
    // 02:30 tomorrow does not exist: the next existing time, 03:00 summer time.
    const auto reminder = QuickDraft::parseReminder("remind me 2:30am water plants", saturday, berlin);
    // The assertion ends the test here, before an empty optional could be dereferenced.
    ASSERT_TRUE(reminder);
    // 03:00 summer time is two hours ahead of UTC, hence 01:00.
    EXPECT_EQ(reminder->fire, utc(2026, 3, 29, 1, 0)) << show(reminder->fire);
    // And a passed 15:00 moves to tomorrow's 15:00, which is 23 hours away.
    const auto afternoon = QuickDraft::parseReminder("remind me 1pm x", saturday, berlin);
    ASSERT_TRUE(afternoon);
    // 13:00 summer time on the 29th is 11:00 UTC. Adding 24 hours to 13:00 on the 28th, which is
    // 12:00 UTC, would give 14:00 local time instead.
    EXPECT_EQ(afternoon->fire, utc(2026, 3, 29, 11, 0)) << show(afternoon->fire);
}

} // namespace
