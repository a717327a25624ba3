/*
 * Feeds typed lines to QuickDraft::parse and compares the drafts with expected ones, while the
 * fixture holds the clock at Wednesday 10 June 2026, 14:00 in London. Expected drafts in the table
 * start from draft(), which sets only a title and today, and a row then changes just the fields
 * its input should set, so a tag that is missed or wrongly taken shows up as a difference. The
 * later tests pass other calendars to check date order and clock changes, feed in one very long
 * line, and call quickentry::allMeta directly.
 */
#include "QuickEntryFixture.h"

#include "model/QuickDraft.h"

#include <ostream>

// GoogleTest finds this overload by argument-dependent lookup when a comparison fails, so it must
// stay in the namespace of QuickDraft and not move into the anonymous one below. Times go through
// show() and print in UTC: the start of 10 June in London appears as 23:00 on 9 June.
void PrintTo(const QuickDraft& d, std::ostream* os) {
    *os << "{title «" << d.title.toStdString() << "», category "
        << (d.category ? "«" + d.category->toStdString() + "»" : "none") << ", priority " << int(d.priority)
        << ", day " << show(d.day) << ", due " << (d.due ? show(*d.due) : "none") << ", estimate "
        << (d.estimate ? std::to_string(*d.estimate) : "none") << "}";
}

namespace {

class QuickDraftTest : public QuickEntryTest {
protected:
    // The draft expected from a line in which nothing is recognised: the text as title, the start
    // of today as day, and the other fields at their defaults. A row whose input is all title uses
    // it unchanged.
    QuickDraft draft(const char* title) const {
        QuickDraft d;
        d.title = QString::fromUtf8(title);
        d.day = today;
        return d;
    }
};

TEST_F(QuickDraftTest, WorkedDrafts) {
    struct Row {
        const char* input;
        QuickDraft expected;
    };
    // The draft is taken by value, so the change works on a copy and the result can stand directly
    // inside a row's initializer.
    auto with = [](QuickDraft d, auto change) {
        change(d);
        return d;
    };
    // The rows are built inside the test body because day(), at() and today belong to the fixture
    // object. In the lambdas, d.day is the draft's field while day(...) is the fixture's helper.
    const Row rows[] = {
        {"buy milk tomorrow #home !", with(draft("buy milk"),
                                           [&](QuickDraft& d) {
                                               // The tag loses its # and the mark its place in the
                                               // title. One ! means low and three mean high. No
                                               // time is typed, so due stays empty even though a
                                               // day is set.
                                               d.category = "home";
                                               d.priority = Priority::low;
                                               d.day = day(2026, 6, 11);
                                           })},
        {"call mom at 5pm", with(draft("call mom"), [&](QuickDraft& d) { d.due = at(2026, 6, 10, 17, 0); })},
        // Already past, not moved to tomorrow.
        {"call mom 11am", with(draft("call mom"), [&](QuickDraft& d) { d.due = at(2026, 6, 10, 11, 0); })},
        {"review PR fri ~1h30 !!! #work", with(draft("review PR"),
                                               [&](QuickDraft& d) {
                                                   // The weekday counts forward from Wednesday the
                                                   // 10th, so fri is the 12th.
                                                   d.day = day(2026, 6, 12);
                                                   // Estimates are kept in seconds: 1h30 is 3600 + 30 *
                                                   // 60 = 5400.
                                                   d.estimate = 5400;
                                                   d.priority = Priority::high;
                                                   d.category = "work";
                                               })},
        // An unmarked weekday followed by ordinary words is part of the title.
        {"fri review PR", draft("fri review PR")},
        {"sat exam prep", draft("sat exam prep")},
        {"on fri review PR", with(draft("review PR"), [&](QuickDraft& d) { d.day = day(2026, 6, 12); })},
        {"@fri review PR", with(draft("review PR"), [&](QuickDraft& d) { d.day = day(2026, 6, 12); })},
        {"gym sat 7am #health", with(draft("gym"),
                                     [&](QuickDraft& d) {
                                         // Here sat is read as a day, unlike in "sat exam prep",
                                         // because only a time and a tag follow it.
                                         d.day = day(2026, 6, 13);
                                         // A typed time is placed on the typed day, so due falls
                                         // on the 13th and not on today.
                                         d.due = at(2026, 6, 13, 7, 0);
                                         d.category = "health";
                                     })},
        {"lunch at noon", with(draft("lunch"), [&](QuickDraft& d) { d.due = at(2026, 6, 10, 12, 0); })},
        {"lunch noon", draft("lunch noon")},
        {"pay rent 1/7", draft("pay rent 1/7")},
        {"pay rent by 1/7", with(draft("pay rent"), [&](QuickDraft& d) { d.day = day(2026, 7, 1); })},
        {"meet on 12 june 10:30", with(draft("meet"),
                                       [&](QuickDraft& d) {
                                           d.day = day(2026, 6, 12);
                                           d.due = at(2026, 6, 12, 10, 30);
                                       })},
        {"dentist 5 march 10:30", with(draft("dentist"),
                                       [&](QuickDraft& d) {
                                           // 5 March 2026 is already behind 10 June, so a date
                                           // typed without a year rolls on to 2027. The row "plan
                                           // 2026-03-05" names its year and therefore stays in the
                                           // past.
                                           d.day = day(2027, 3, 5);
                                           d.due = at(2027, 3, 5, 10, 30);
                                       })},
        {"submit report due friday",
         with(draft("submit report"), [&](QuickDraft& d) { d.day = day(2026, 6, 12); })},
        {"pay due", draft("pay due")},
        {"email @bob", draft("email @bob")},
        {"call @ 5pm", with(draft("call"), [&](QuickDraft& d) { d.due = at(2026, 6, 10, 17, 0); })},
        {"call @5pm", with(draft("call"), [&](QuickDraft& d) { d.due = at(2026, 6, 10, 17, 0); })},
        {"meeting 3pm 4pm",
         with(draft("meeting 4pm"), [&](QuickDraft& d) { d.due = at(2026, 6, 10, 15, 0); })},
        {"tomorrow next week", with(draft("next week"), [&](QuickDraft& d) { d.day = day(2026, 6, 11); })},
        {"#work #home task", with(draft("task"), [&](QuickDraft& d) { d.category = "home"; })},
        {"~30 ~1h task", with(draft("task"), [&](QuickDraft& d) { d.estimate = 3600; })},
        {"task ~0", draft("task ~0")},
        {"Task #Work", with(draft("Task"), [&](QuickDraft& d) { d.category = "Work"; })},
        {"call at 5", draft("call at 5")},
        {"call in 2 hours", draft("call in 2 hours")},
        {"tomorrow 5pm #work", with(draft(""),
                                    [&](QuickDraft& d) {
                                        d.day = day(2026, 6, 11);
                                        d.due = at(2026, 6, 11, 17, 0);
                                        d.category = "work";
                                    })},
        {"5pm tomorrow #work", with(draft(""),
                                    [&](QuickDraft& d) {
                                        d.day = day(2026, 6, 11);
                                        // The time comes before the day in this input, yet due
                                        // still lands on the 11th. The day must be settled before
                                        // the time is turned into a moment, or this would give
                                        // 17:00 on the 10th.
                                        d.due = at(2026, 6, 11, 17, 0);
                                        d.category = "work";
                                    })},
        {"", draft("")},
        {"   ", draft("")},
        // Tags that fit no rule stay in the title.
        {"# !!!! ~abc x", draft("# !!!! ~abc x")},
        {"fix !! bug !", with(draft("fix bug"), [&](QuickDraft& d) { d.priority = Priority::low; })},
        {"write   essay  in 3 days",
         with(draft("write essay"), [&](QuickDraft& d) { d.day = day(2026, 6, 13); })},
        {"call at at 5pm", with(draft("call at"), [&](QuickDraft& d) { d.due = at(2026, 6, 10, 17, 0); })},
        {"plan 2026-03-05", with(draft("plan"), [&](QuickDraft& d) { d.day = day(2026, 3, 5); })},
        {"gym sat 7am @home ~45m", with(draft("gym @home"),
                                        [&](QuickDraft& d) {
                                            // The word @home stays in the title, but it does not
                                            // stop sat from being read as a day.
                                            d.day = day(2026, 6, 13);
                                            d.due = at(2026, 6, 13, 7, 0);
                                            // 45 minutes are 45 * 60 = 2700 seconds.
                                            d.estimate = 2700;
                                        })},
        {"sat", with(draft(""), [&](QuickDraft& d) { d.day = day(2026, 6, 13); })},
        {"\tplan\t", draft("plan")},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch, and the message names the input that
    // failed.
    for (const Row& row : rows)
        EXPECT_EQ(QuickDraft::parse(QString::fromUtf8(row.input), now, cal), row.expected)
            << "«" << row.input << "»";
}

TEST_F(QuickDraftTest, NumericDatesFollowTheLocalesOrder) {
    // The zone is the same as in the fixture and only the locale differs. With the month first,
    // 1/7 is 7 January; the British calendar in the table above reads it as 1 July.
    const Calendar us = calendarOf("Europe/London", "en_US");
    const QuickDraft d = QuickDraft::parse("pay rent by 1/7", now, us);
    EXPECT_EQ(d.title, "pay rent");
    // 7 January 2026 has passed.
    EXPECT_EQ(d.day, us.startOfDay(QDate(2027, 1, 7))) << show(d.day);
}

// Expected moments are written in UTC, so they do not depend on the calendar being tested. Berlin
// is one hour ahead of UTC in winter and two in summer, which makes 03:00 summer time on 29 March
// 01:00 UTC.
TEST_F(QuickDraftTest, DueTimesOnDaylightSavingDays) {
    const Calendar berlin = calendarOf("Europe/Berlin", "de_DE");
    const QDateTime morning = berlin.moment(QDate(2026, 3, 28), QTime(10, 0));
    // 02:30 does not exist on 29 March: the next existing time, 03:00 summer time.
    EXPECT_EQ(QuickDraft::parse("call tomorrow 2:30", morning, berlin).due, utc(2026, 3, 29, 1, 0));
    // 02:30 happens twice on 25 October: the first one, still summer time.
    const QDateTime autumn = berlin.moment(QDate(2026, 10, 24), QTime(10, 0));
    // The first 02:30 is two hours ahead of UTC, hence 00:30. The second one would be 01:30 UTC.
    EXPECT_EQ(QuickDraft::parse("call tomorrow 2:30", autumn, berlin).due, utc(2026, 10, 25, 0, 30));
    // By 03:30 the clocks have gone back, so the offset is one hour and the result is 02:30 UTC.
    EXPECT_EQ(QuickDraft::parse("call tomorrow 3:30", autumn, berlin).due, utc(2026, 10, 25, 2, 30));
    // The planned day is the start of the local day, not 24 hours on.
    EXPECT_EQ(QuickDraft::parse("call in 2 days", morning, berlin).day, utc(2026, 3, 29, 22, 0));
}

TEST_F(QuickDraftTest, LongPastedLines) {
    // Weekday names followed by long runs of meta words make the all-meta rule
    // look far ahead; the whole line must still be read in one pass.
    QString line;
    // Each block holds fri, 500 meta words and an x, which makes about 25,000 words in all. The x
    // matters: it ends the run with an ordinary word, so fri does not count as a day.
    for (int block = 0; block < 50; ++block) {
        line += "fri";
        for (int k = 0; k < 100; ++k)
            line += " #a ~5 !! at 5pm";
        line += " x ";
    }
    const QuickDraft d = QuickDraft::parse(line, now, cal);
    // The tags and the first "at 5pm" are taken out, while fri and the second "at 5pm" stay. The
    // first time wins, as in "meeting 3pm 4pm", and it falls on today because no day was read.
    EXPECT_TRUE(d.title.startsWith("fri at 5pm"));
    EXPECT_EQ(d.due, at(2026, 6, 10, 17, 0));
    // This fails only if a reminder comes back with an empty title; no reminder at all also
    // passes. The && keeps the second call from being dereferenced when the first finds nothing.
    EXPECT_FALSE(QuickDraft::parseReminder("remind me " + line, now, cal).has_value() &&
                 QuickDraft::parseReminder("remind me " + line, now, cal)->title.isEmpty());
}

// The first argument is the index at which the check starts, and the answer covers every word from
// there to the end. This is the rule that decides whether an unmarked weekday is a day or part of
// the title.
TEST_F(QuickDraftTest, AllMetaRule) {
    const QStringList tokens{"gym", "sat", "7am", "#health", "~", "@x", "!!", "on", "noon"};
    EXPECT_TRUE(quickentry::allMeta(2, tokens));
    // Index 1 is sat itself, and a weekday is not meta. A reader standing on a weekday therefore
    // has to ask about the index after it.
    EXPECT_FALSE(quickentry::allMeta(1, tokens));
    // There are nine words, so index 9 is just past the end. Nothing left counts as all meta,
    // which fits a lone "sat" being read as a day.
    EXPECT_TRUE(quickentry::allMeta(9, tokens));
    EXPECT_TRUE(quickentry::allMeta(100, tokens));
    // Up to three marks make a priority; a fourth makes the word ordinary text.
    EXPECT_FALSE(quickentry::allMeta(0, {"!!!!"}));
    EXPECT_FALSE(quickentry::allMeta(0, {"tomorrow"})); // date words are not meta
}

} // namespace
