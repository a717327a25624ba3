/*
 * Checks questions such as "3pm london to tokyo" from the typed text to the finished answer, with
 * the fixture's moment in June 2026 and its London calendar as the user's side. Tables of inputs
 * go through TimeZones::answer, whose result carries one instant, the target and source zones and
 * a label for each. Further tests take single steps: splitting the text, finding a zone, writing a
 * label and formatting the hour and weekday. Expected instants are written in UTC, so a wrong
 * offset shows up as a wrong hour.
 */
#include "QuickEntryFixture.h"

#include "model/TimeZones.h"

#include <ostream>

// GoogleTest prints values in a failed expectation through PrintTo. Having both zones and both
// labels on one line shows which part of an answer differs.
void PrintTo(const TimeZones::Answer& a, std::ostream* os) {
    *os << "{" << show(a.date) << " in " << a.zone.id().toStdString() << " «" << a.label.toStdString()
        << "» from " << a.from.id().toStdString() << " «" << a.fromLabel.toStdString() << "»}";
}

namespace {

class TimeZonesTest : public QuickEntryTest {
protected:
    static QTimeZone z(const char* id) { return QTimeZone(id); }
    // Builds an expected value; the code under test is reached as TimeZones::answer. The target
    // comes before the source in both pairs, so swapped arguments still compile and only turn the
    // direction round.
    TimeZones::Answer answer(const QDateTime& date, const char* zone, const char* from, const char* label,
                             const char* fromLabel) const {
        return TimeZones::Answer{date, z(zone), z(from), QString::fromUtf8(label),
                                 QString::fromUtf8(fromLabel)};
    }
};

TEST_F(TimeZonesTest, Answers) {
    const QDateTime threePm = utc(2026, 6, 10, 14, 0); // 15:00 in London
    // Abbreviations follow the place's clock on the day: "noon pst" in June is noon at UTC-7,
    // hence 19:00 UTC and not 20:00. A given time needs two different zones, so "3pm here to here"
    // has no answer, while "utc to gmt" has one although the clocks agree. Without a source place
    // the label is "your time", but a typed "here" is labelled "HERE".
    const struct {
        const char* text;
        std::optional<TimeZones::Answer> expected;
    } rows[] = {
        {"time in tokyo", answer(now, "Asia/Tokyo", "Europe/London", "Tokyo", "your time")},
        {"  Now in New York ", answer(now, "America/New_York", "Europe/London", "New York", "your time")},
        // The current-time form has no same-zone rule.
        {"time in local", answer(now, "Europe/London", "Europe/London", "Local", "your time")},
        {"time in narnia", std::nullopt},
        {"3pm in local", std::nullopt},
        {"3pm here to here", std::nullopt},
        {"3pm in tokyo", answer(threePm, "Asia/Tokyo", "Europe/London", "Tokyo", "your time")},
        {"3 pm in tokyo", answer(threePm, "Asia/Tokyo", "Europe/London", "Tokyo", "your time")},
        {"3 PM IN TOKYO", answer(threePm, "Asia/Tokyo", "Europe/London", "Tokyo", "your time")},
        {"15:00 in tokyo", answer(threePm, "Asia/Tokyo", "Europe/London", "Tokyo", "your time")},
        {"3pm  in tokyo", answer(threePm, "Asia/Tokyo", "Europe/London", "Tokyo", "your time")},
        {"15 in tokyo", std::nullopt},
        {"3pm london to tokyo", answer(threePm, "Asia/Tokyo", "Europe/London", "Tokyo", "London")},
        {"3pm here in tokyo", answer(threePm, "Asia/Tokyo", "Europe/London", "Tokyo", "HERE")},
        {"3pm your time in tokyo", std::nullopt},
        {"3pm in narnia", std::nullopt},
        {"3pm narnia to tokyo", std::nullopt},
        {"13pm in tokyo", std::nullopt},
        {"noon pst to ist",
         answer(utc(2026, 6, 10, 19, 0), "Asia/Kolkata", "America/Los_Angeles", "IST", "PST")},
        {"9:30 am berlin to tokyo",
         answer(utc(2026, 6, 10, 7, 30), "Asia/Tokyo", "Europe/Berlin", "Tokyo", "Berlin")},
        {"midnight utc to gmt", answer(utc(2026, 6, 10, 0, 0), "GMT", "UTC", "GMT", "UTC")},
        {"7am sf to nyc",
         answer(utc(2026, 6, 10, 14, 0), "America/New_York", "America/Los_Angeles", "NYC", "SF")},
        {"time", std::nullopt},
        {"", std::nullopt},
    };
    // Comparing whole optionals covers rows with and without an answer in one expectation, and the
    // quoted text names the row that failed.
    for (const auto& row : rows)
        EXPECT_EQ(TimeZones::answer(QString::fromUtf8(row.text), now, cal), row.expected)
            << "«" << row.text << "»";
}

TEST_F(TimeZonesTest, TheUsersDateEvenWhenItIsTomorrowThere) {
    const QDateTime lateEvening = at(2026, 6, 10, 23, 30); // already 07:30 on 11 June in Tokyo
    // 23:30 in London is still 10 June, so 9am is taken on 10 June in Tokyo, which is 00:00 UTC
    // that day. Starting from Tokyo's own date would give an instant 24 hours later.
    EXPECT_EQ(TimeZones::answer("9am tokyo to london", lateEvening, cal),
              answer(utc(2026, 6, 10, 0, 0), "Europe/London", "Asia/Tokyo", "London", "Tokyo"));
}

TEST_F(TimeZonesTest, DaylightSavingDays) {
    // New York is on summer time from 8 March, London only from 29 March: four hours apart.
    const QDateTime march = at(2026, 3, 10, 12, 0);
    // New York is at UTC-4 by then, so 9am is 13:00 UTC. Its winter offset of five hours would
    // give 14:00.
    EXPECT_EQ(TimeZones::answer("9am new york to london", march, cal),
              answer(utc(2026, 3, 10, 13, 0), "Europe/London", "America/New_York", "London", "New York"));
    // 02:30 does not exist in Berlin on 29 March: the next existing time, 03:00 summer time.
    const QDateTime springForward = at(2026, 3, 29, 12, 0);
    // Summer time in Berlin is UTC+2, so the 03:00 that replaces the missing 02:30 is 01:00 UTC.
    EXPECT_EQ(TimeZones::answer("2:30am berlin to tokyo", springForward, cal),
              answer(utc(2026, 3, 29, 1, 0), "Asia/Tokyo", "Europe/Berlin", "Tokyo", "Berlin"));
    // Sydney in June is on standard time (+10), in January on summer time (+11).
    EXPECT_EQ(TimeZones::answer("9am aest to utc", now, cal)->date, utc(2026, 6, 9, 23, 0));
    // The same words give 23:00 UTC in June and 22:00 in January, both on the day before: "aest"
    // stands for Sydney's clock on the date, not for a fixed offset of ten hours.
    EXPECT_EQ(TimeZones::answer("9am aest to utc", at(2026, 1, 10, 12, 0), cal)->date,
              utc(2026, 1, 9, 22, 0));
}

TEST_F(TimeZonesTest, PlacesAndAbbreviationsThatNameTwoZones) {
    // The zone that "here", "My Time" and "local" resolve to. "your time" is a label for answers
    // and finds no zone when typed.
    const QTimeZone here = cal.timeZone();
    const struct {
        const char* place;
        const char* zone; // empty: none
    } rows[] = {
        // The place words come first, whatever else these abbreviations name
        // (Israel or Ireland, Bangladesh, China or Cuba, South Georgia).
        {"ist", "Asia/Kolkata"},
        {"IST", "Asia/Kolkata"},
        {"bst", "Europe/London"},
        {"cst", "America/Chicago"},
        {"gst", "Asia/Dubai"},
        {"est", "America/New_York"},
        {"mumbai", "Asia/Kolkata"},
        {"san francisco", "America/Los_Angeles"},
        {"kst", "Asia/Seoul"},
        {"NZDT", "Pacific/Auckland"},
        {"tokyo", "Asia/Tokyo"},
        {"new york", "America/New_York"},
        {"New York", "America/New_York"},
        {"buenos aires", "America/Argentina/Buenos_Aires"},
        {"  LONDON ", "Europe/London"},
        {"here", "Europe/London"},
        {"My Time", "Europe/London"},
        {"local", "Europe/London"},
        {"narnia", ""},
        {"your time", ""},
        {"", ""},
    };
    for (const auto& row : rows) {
        // The "none" fallback turns a missing zone into an ordinary mismatch, so the empty
        // optional is not dereferenced.
        const auto zone = TimeZones::zone(QString::fromUtf8(row.place), here);
        if (!*row.zone)
            EXPECT_FALSE(zone) << row.place;
        else
            EXPECT_EQ(zone ? zone->id() : QByteArray("none"), QByteArray(row.zone)) << row.place;
    }
}

TEST_F(TimeZonesTest, Labels) {
    // In these rows a text of up to four letters goes to capitals as a whole ("rome", "la"), and a
    // longer one gets a capital per word with the rest in lower case. The length is that of the
    // whole text: "my time" becomes "My Time", not "MY Time". Outer spaces go and inner runs
    // shrink to one.
    const struct {
        const char* place;
        const char* label;
    } rows[] = {
        {"new york", "New York"},
        {"SAN FRANCISCO", "San Francisco"},
        {"local", "Local"},
        {"pst", "PST"},
        {"la", "LA"},
        {"rome", "ROME"},
        {"here", "HERE"},
        {"  new   york ", "New York"},
        {"écoLE", "École"},
        {"my time", "My Time"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TimeZones::label(QString::fromUtf8(row.place)), QString::fromUtf8(row.label)) << row.place;
}

TEST_F(TimeZonesTest, AnswerRowTexts) {
    const Calendar berlin = calendarOf("Europe/Berlin", "en_US");
    const QLocale& us = berlin.locale();
    // 11pm on Wednesday 10 June in Berlin is 21:00 UTC, which is 6:00 on Thursday in Tokyo. The
    // weekday is given only when the two dates differ.
    const auto late = TimeZones::answer("11pm in tokyo", now, berlin);
    ASSERT_TRUE(late);
    EXPECT_EQ(TimeZones::formatHour(late->date, late->zone, us), "6:00 AM");
    EXPECT_EQ(TimeZones::formatHour(late->date, late->from, us), "11:00 PM");
    EXPECT_EQ(TimeZones::formatWeekday(late->date, late->from, late->zone, us), "Thu");
    EXPECT_EQ(TimeZones::formatHour(late->date, late->zone, QLocale("en_GB")), "06:00");

    const auto sameDay = TimeZones::answer("3pm in tokyo", now, berlin);
    ASSERT_TRUE(sameDay);
    EXPECT_EQ(TimeZones::formatWeekday(sameDay->date, sameDay->from, sameDay->zone, us), std::nullopt);
    // Westward the day can fall behind, too.
    const auto west = TimeZones::answer("1am in la", now, berlin);
    // 1am on Wednesday in Berlin is 23:00 UTC on Tuesday, or 16:00 on Tuesday in Los Angeles.
    ASSERT_TRUE(west);
    EXPECT_EQ(TimeZones::formatWeekday(west->date, west->from, west->zone, us), "Tue");
}

TEST_F(TimeZonesTest, SplitsTheQuestion) {
    using G = TimeZones::GivenTime;
    // The parentheses around G{...} are needed because the preprocessor would otherwise split the
    // macro's arguments at the commas inside the braces.
    EXPECT_EQ(TimeZones::splitGivenTime("3pm london to tokyo"), (G{"3pm", "london", "tokyo"}));
    EXPECT_EQ(TimeZones::splitGivenTime("3pm in tokyo"), (G{"3pm", std::nullopt, "tokyo"}));
    // A second space leaves a source that is present but empty, unlike the nullopt above. The
    // answer table expects the user's own zone for both.
    EXPECT_EQ(TimeZones::splitGivenTime("3pm  in tokyo"), (G{"3pm", QString(), "tokyo"}));
    EXPECT_EQ(TimeZones::splitGivenTime("3 pm in tokyo"), (G{"3 pm", std::nullopt, "tokyo"}));
    EXPECT_EQ(TimeZones::splitGivenTime("15:00 in tokyo"), (G{"15:00", std::nullopt, "tokyo"}));
    EXPECT_EQ(TimeZones::splitGivenTime("9:30 am new york to tokyo"), (G{"9:30 am", "new york", "tokyo"}));
    // "a m" is not read as "am": the time ends after "a", and "m" is left as the source place.
    EXPECT_EQ(TimeZones::splitGivenTime("3 a m in tokyo"), (G{"3 a", "m", "tokyo"}));
    // Separator words can also be places: the first "in" is the source, the first "to" divides,
    // and the last "to" is the target.
    EXPECT_EQ(TimeZones::splitGivenTime("noon in to to"), (G{"noon", "in", "to"}));
    EXPECT_FALSE(TimeZones::splitGivenTime("123 in tokyo"));
    EXPECT_FALSE(TimeZones::splitGivenTime("3pm in tokyo\nx"));
    EXPECT_EQ(TimeZones::splitNow("time in  new york"), "new york");
    EXPECT_FALSE(TimeZones::splitNow("timein tokyo"));
}

TEST_F(TimeZonesTest, LongInputsStayLinear) {
    const QString spaces(200'000, u' ');
    // A matcher that tried each way of dividing both runs of spaces would face about 200,000 times
    // 200,000 combinations and seem to hang. The expectation itself only checks that no answer
    // comes back.
    EXPECT_FALSE(TimeZones::answer("3pm" + spaces + "x" + spaces + "y", now, cal));
    QString tos = "3pm";
    // Each repeated "to" is one more possible divider between source and target.
    for (int i = 0; i < 50'000; ++i)
        tos += " to";
    EXPECT_FALSE(TimeZones::answer(tos + " 1\n", now, cal));
    EXPECT_FALSE(TimeZones::answer("time in" + spaces + QString(100'000, u'x'), now, cal));
}

} // namespace
