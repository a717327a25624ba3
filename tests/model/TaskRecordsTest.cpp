/*
 * Pins down how tasks, time entries, comments, categories and priorities behave, both as values in
 * memory and as JSON. Small builders at the top make UTC moments, entries and tasks, and the tests
 * compare results with figures worked out by hand. The current time is passed in as an explicit
 * now, so durations and overdue answers can be stated exactly. The overdue tests also depend on a
 * calendar, which a scoped object puts in place before the call. Several JSON tests start from one
 * minimal valid object and alter a single key at a time, so a failure points at that key.
 */
#include "model/JorvTask.h"
#include "model/TaskCategory.h"

#include "platform/Calendar.h"
#include "support/ScopedCalendar.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Hours, minutes and seconds default to zero, so utc(2026, 3, 2) is the midnight that starts the
// day, the form used for day bounds.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// Takes a wall-clock time in Berlin and returns the same moment in UTC: berlin(2026, 3, 2, 12) is
// 11:00 UTC, as winter time there is one hour ahead.
QDateTime berlin(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone("Europe/Berlin")).toUTC();
}

// Passing {} or std::nullopt as the end gives an open entry, one that is still running.
TimeEntry entry(const QDateTime& start, std::optional<QDateTime> end) {
    return TimeEntry::make(start, end);
}

// Replaces the entry list directly, so the entries keep exactly the order given here; isRunning
// depends on that order.
JorvTask taskWith(QList<TimeEntry> entries) {
    JorvTask t = JorvTask::make(QStringLiteral("Write"), utc(2026, 3, 2), utc(2026, 3, 2, 8));
    t.entries = std::move(entries);
    return t;
}

// A task object with every required key and no optional one.
QJsonObject minimalTaskJson() {
    // The id is in lower case, which lets a later test see that it is written back in upper case.
    return json::decodeDocument(R"({
        "id": "0b4c2f4e-8d3a-4c36-9a55-1f0e2d3c4b5a",
        "title": "Plan",
        "details": "",
        "comments": [],
        "priority": 0,
        "day": "2026-03-02T00:00:00Z",
        "createdAt": "2026-03-01T18:00:00Z",
        "entries": []
    })");
}

TEST(JorvTaskRunning, OnlyTheLastEntryCounts) {
    // An empty list has no last entry and must answer false.
    EXPECT_FALSE(taskWith({}).isRunning());
    EXPECT_TRUE(taskWith({entry(utc(2026, 3, 2, 9), utc(2026, 3, 2, 10)), entry(utc(2026, 3, 2, 11), {})})
                    .isRunning());

    // An earlier open entry does not make the task run, but it is still counted.
    const JorvTask t = taskWith(
        {entry(utc(2026, 3, 2, 9), std::nullopt), entry(utc(2026, 3, 2, 10), utc(2026, 3, 2, 10, 30))});
    // The last entry is closed, so the task is not running. At 12:00 the open entry from 09:00
    // still counts as 3 hours, and the closed one adds 30 minutes: 10800 + 1800 seconds.
    EXPECT_FALSE(t.isRunning());
    EXPECT_DOUBLE_EQ(t.totalSeconds(utc(2026, 3, 2, 12)), 3 * 3600.0 + 1800.0);
}

// Each entry is cut to the interval before it is added, and one with nothing left adds zero. In
// the row with three entries, 09:00 to 10:15 leaves 15 minutes after 10:00, the backwards entry
// leaves none, and 11:45 to 12:30 leaves 15 minutes before 12:00, hence 900 + 900.
TEST(JorvTaskSeconds, OverlapWithTheInterval) {
    const DateInterval tenToNoon{utc(2026, 3, 2, 10), utc(2026, 3, 2, 12)};
    const DateInterval wholeDay{utc(2026, 3, 2), utc(2026, 3, 3)};
    // Equals the start of tenToNoon, so an open entry from 09:00 stops just where that interval
    // begins and counts zero there.
    const QDateTime now = utc(2026, 3, 2, 10);
    struct Case {
        const char* name;
        QList<TimeEntry> entries;
        DateInterval interval;
        double expected;
    } cases[] = {
        {"no entries", {}, wholeDay, 0},
        {"straddles the start", {entry(utc(2026, 3, 2, 9), utc(2026, 3, 2, 11))}, tenToNoon, 3600},
        {"open entry counts up to now", {entry(utc(2026, 3, 2, 9, 30), {})}, wholeDay, 1800},
        {"covers the interval", {entry(utc(2026, 3, 2, 8), utc(2026, 3, 2, 13))}, tenToNoon, 7200},
        {"wholly before", {entry(utc(2026, 3, 2, 8), utc(2026, 3, 2, 9))}, tenToNoon, 0},
        {"wholly after", {entry(utc(2026, 3, 2, 12), utc(2026, 3, 2, 13))}, tenToNoon, 0},
        {"end before start", {entry(utc(2026, 3, 2, 11), utc(2026, 3, 2, 10, 30))}, tenToNoon, 0},
        {"open entry, now before the interval", {entry(utc(2026, 3, 2, 9), {})}, tenToNoon, 0},
        {"sums entries, skipping negative ones",
         {entry(utc(2026, 3, 2, 9), utc(2026, 3, 2, 10, 15)),
          entry(utc(2026, 3, 2, 11, 30), utc(2026, 3, 2, 11)),
          entry(utc(2026, 3, 2, 11, 45), utc(2026, 3, 2, 12, 30))},
         tenToNoon,
         900 + 900},
        {"fractions of a second",
         {entry(utc(2026, 3, 2, 10), utc(2026, 3, 2, 10).addMSecs(500))},
         tenToNoon,
         0.5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(taskWith(c.entries).seconds(c.interval, now), c.expected) << c.name;
}

// Unlike seconds, totalSeconds takes no interval and does not drop negative entries: 11:00 to
// 10:45 is minus 900 seconds, so the last sum is 3600 - 900 = 2700. The two methods therefore
// disagree on such data.
TEST(JorvTaskTotal, UnclampedSumUpToNow) {
    const QDateTime now = utc(2026, 3, 2, 12);
    EXPECT_DOUBLE_EQ(taskWith({}).totalSeconds(now), 0);
    EXPECT_DOUBLE_EQ(
        taskWith({entry(utc(2026, 3, 2, 9), utc(2026, 3, 2, 10)), entry(utc(2026, 3, 2, 11, 30), {})})
            .totalSeconds(now),
        3600 + 1800);
    // An entry ending before its start lowers the total.
    EXPECT_DOUBLE_EQ(taskWith({entry(utc(2026, 3, 2, 9), utc(2026, 3, 2, 10)),
                               entry(utc(2026, 3, 2, 11), utc(2026, 3, 2, 10, 45))})
                         .totalSeconds(now),
                     3600 - 900);
}

TEST(JorvTaskDeleteEntry, RemovesEveryEntryWithTheIdAndKeepsTheOrder) {
    TimeEntry a = entry(utc(2026, 3, 2, 9), utc(2026, 3, 2, 10));
    TimeEntry b = entry(utc(2026, 3, 2, 11), utc(2026, 3, 2, 12));
    TimeEntry c = entry(utc(2026, 3, 2, 13), {});
    TimeEntry bAgain = b; // a duplicated id, as a merged file could hold
    // The copy keeps b's id and sits after c, so a deletion that stopped at the first match would
    // leave it behind.
    bAgain.start = utc(2026, 3, 2, 14);
    JorvTask t = taskWith({a, b, c, bAgain});
    t.deleteEntry(b.id);
    EXPECT_EQ(t.entries, (QList<TimeEntry>{a, c}));
    // An id that no entry has must leave the list as it was.
    t.deleteEntry(QUuid::createUuid());
    EXPECT_EQ(t.entries, (QList<TimeEntry>{a, c}));
}

// Without a time, the due moment stands for its whole day in the calendar, and the task turns
// overdue at the next midnight. With a time, the limit is the moment itself and is strict:
// 15:00:00 is still on time, 15:00:01 is late. A completed task is not overdue, however late now
// is.
TEST(JorvTaskOverdue, DayAndTimeBoundaries) {
    ScopedCalendar scope("Europe/Berlin", "de_DE");
    struct Case {
        const char* name;
        std::optional<QDateTime> due;
        // Absent and false both mean a due date without a time; true has an effect only when due
        // is set as well.
        std::optional<bool> dueHasTime;
        bool done;
        QDateTime now;
        bool hasDueTime;
        bool overdue;
    } cases[] = {
        {"no due date", std::nullopt, std::nullopt, false, berlin(2030, 1, 1), false, false},
        {"has-time flag without a date", std::nullopt, true, false, berlin(2030, 1, 1), false, false},
        {"due today, last moment of today", berlin(2026, 3, 2, 12), std::nullopt, false,
         berlin(2026, 3, 2, 23, 59, 59), false, false},
        {"due today, first moment of tomorrow", berlin(2026, 3, 2, 12), std::nullopt, false,
         berlin(2026, 3, 3), false, true},
        {"day only even with the flag false", berlin(2026, 3, 2, 15), false, false, berlin(2026, 3, 2, 16),
         false, false},
        {"due 15:00, exactly 15:00", berlin(2026, 3, 2, 15), true, false, berlin(2026, 3, 2, 15), true,
         false},
        {"due 15:00, a second later", berlin(2026, 3, 2, 15), true, false, berlin(2026, 3, 2, 15, 0, 1), true,
         true},
        {"done is never overdue", berlin(2026, 3, 2, 15), true, true, berlin(2026, 4, 1), true, false},
    };
    for (const auto& c : cases) {
        JorvTask t = taskWith({});
        t.dueDate = c.due;
        t.dueHasTime = c.dueHasTime;
        if (c.done)
            t.completedAt = berlin(2026, 3, 2, 9);
        EXPECT_EQ(t.isDone(), c.done) << c.name;
        EXPECT_EQ(t.hasDueTime(), c.hasDueTime) << c.name;
        EXPECT_EQ(t.isOverdue(c.now), c.overdue) << c.name;
    }
}

// No due time is set, so the calendar decides on which day the due moment falls. In UTC that is 2
// March while now is 3 March, so the task is overdue; in Berlin both fall on 3 March, so it is
// not. Remembering an earlier answer in the task would break this.
TEST(JorvTaskOverdue, UsesTheCalendarAtTheMomentOfTheCall) {
    JorvTask t = taskWith({});
    t.dueDate = utc(2026, 3, 2, 23, 30); // 00:30 on 3 March in Berlin
    const QDateTime now = utc(2026, 3, 3, 0, 30);
    {
        ScopedCalendar scope("UTC", "en_GB");
        EXPECT_TRUE(t.isOverdue(now));
    }
    {
        ScopedCalendar scope("Europe/Berlin", "de_DE");
        EXPECT_FALSE(t.isOverdue(now));
        // A calendar passed as an argument wins over the one in scope.
        EXPECT_TRUE(t.isOverdue(now, Calendar(QTimeZone("UTC"), QLocale("en_GB"))));
    }
}

TEST(JorvTaskJson, FullRoundTrip) {
    // The text holds quotes, non-ASCII letters and a line break, and the estimate has a fraction,
    // so faulty escaping or rounding would show up in the final comparison.
    JorvTask t =
        JorvTask::make(QStringLiteral("Ship \"v2\" \u00b7 caf\u00e9"), utc(2026, 3, 2), utc(2026, 3, 1, 9));
    t.categoryID = QUuid::createUuid();
    t.details = QStringLiteral("line one\nline two");
    t.comments = {TaskComment::make(QStringLiteral("first"), utc(2026, 3, 1, 10)),
                  TaskComment::make(QStringLiteral("second"), utc(2026, 3, 1, 11))};
    t.priority = Priority::high;
    t.dueDate = utc(2026, 3, 4, 15);
    t.dueHasTime = true;
    t.estimate = 5400.5;
    t.completedAt = utc(2026, 3, 4, 14);
    t.entries = {entry(utc(2026, 3, 2, 9), utc(2026, 3, 2, 10)), entry(utc(2026, 3, 2, 11), std::nullopt)};

    const QJsonObject written = toJson(t);
    EXPECT_EQ(written.value(QStringLiteral("id")).toString(), json::uuidText(t.id));
    // The -1 is what toInteger returns for a value that is not an integer, so a priority written
    // as text would fail here.
    EXPECT_EQ(written.value(QStringLiteral("priority")).toInteger(-1), 3);
    // Goes through the encoded bytes instead of handing the object straight back, so the text form
    // is covered too.
    const JorvTask back = fromJson<JorvTask>(json::decodeDocument(json::encodeDocument(written)));
    EXPECT_EQ(back, t);
    EXPECT_TRUE(back.isRunning());
}

TEST(JorvTaskJson, OptionalKeysAreLeftOutAndReadAsAbsent) {
    const JorvTask t = fromJson<JorvTask>(minimalTaskJson());
    EXPECT_FALSE(t.categoryID);
    EXPECT_FALSE(t.dueDate);
    EXPECT_FALSE(t.dueHasTime);
    EXPECT_FALSE(t.estimate);
    EXPECT_FALSE(t.completedAt);
    // QUuid compares values, so letter case is irrelevant here; the text comparison further down
    // is what fixes upper case on output.
    EXPECT_EQ(t.id, QUuid::fromString(QStringLiteral("0B4C2F4E-8D3A-4C36-9A55-1F0E2D3C4B5A")));

    const QJsonObject back = toJson(t);
    QStringList keys = back.keys();
    // QJsonObject returns its keys sorted, hence the alphabetical list. An absent optional must
    // leave no key at all, not a null.
    EXPECT_EQ(keys,
              QStringList({"comments", "createdAt", "day", "details", "entries", "id", "priority", "title"}));
    EXPECT_EQ(back.value(QStringLiteral("id")).toString(),
              QStringLiteral("0B4C2F4E-8D3A-4C36-9A55-1F0E2D3C4B5A"));

    QJsonObject withNulls = minimalTaskJson();
    for (const char* key : {"categoryID", "dueDate", "dueHasTime", "estimate", "completedAt"})
        withNulls.insert(QString::fromLatin1(key), QJsonValue::Null);
    // On input, an explicit null for an optional key reads the same as a missing key.
    EXPECT_EQ(fromJson<JorvTask>(withNulls), t);
}

TEST(JorvTaskJson, EveryRequiredKeyIsRequired) {
    for (const char* key :
         {"id", "title", "details", "comments", "priority", "day", "createdAt", "entries"}) {
        QJsonObject o = minimalTaskJson();
        o.remove(QString::fromLatin1(key));
        EXPECT_THROW(fromJson<JorvTask>(o), DecodeError) << key;
        // Null is tried separately because, unlike for the optional keys, it must not pass as a
        // value here.
        o.insert(QString::fromLatin1(key), QJsonValue::Null);
        EXPECT_THROW(fromJson<JorvTask>(o), DecodeError) << key << " null";
    }
}

// Each row puts one value of the wrong type, form or range into a valid task. Reading is stricter
// than Qt's own parsing: QUuid::fromString accepts an id in braces, yet here it must throw. A bad
// comment or entry inside a list fails the whole task.
TEST(JorvTaskJson, WrongTypesFail) {
    struct Case {
        const char* key;
        const char* value; // JSON text
    } cases[] = {
        {"id", R"("not-a-uuid")"},
        {"id", R"("{0B4C2F4E-8D3A-4C36-9A55-1F0E2D3C4B5A}")"},
        {"title", "5"},
        {"details", "false"},
        {"comments", "{}"},
        {"comments", R"([{"id": "0B4C2F4E-8D3A-4C36-9A55-1F0E2D3C4B5A", "date": "2026-03-01T18:00:00Z"}])"},
        {"priority", "4"},
        {"priority", "-1"},
        {"priority", "2.5"},
        {"priority", R"("high")"},
        {"day", R"("2026-03-02")"},
        {"day", "1772409600"},
        {"createdAt", R"("2026-03-01T18:00:00.250Z")"},
        {"categoryID", R"("work")"},
        {"dueDate", "true"},
        {"dueHasTime", R"("yes")"},
        {"dueHasTime", "1"},
        {"estimate", R"("1800")"},
        {"completedAt", "0"},
        {"entries", R"([{"id": "0B4C2F4E-8D3A-4C36-9A55-1F0E2D3C4B5A"}])"},
        {"entries",
         R"([{"id": "0B4C2F4E-8D3A-4C36-9A55-1F0E2D3C4B5A", "start": "2026-03-02T09:00:00Z", "end": 5}])"},
        {"entries", R"(["2026-03-02T09:00:00Z"])"},
    };
    for (const auto& c : cases) {
        QJsonObject o = minimalTaskJson();
        // The value is a bare JSON fragment, so it is wrapped in an object, decoded and taken out
        // again with its JSON type intact: 2.5 becomes {"v": 2.5}.
        const QJsonObject holder = json::decodeDocument(QByteArray("{\"v\": ") + c.value + "}");
        o.insert(QString::fromLatin1(c.key), holder.value(QStringLiteral("v")));
        EXPECT_THROW(fromJson<JorvTask>(o), DecodeError) << c.key << " = " << c.value;
    }
}

TEST(JorvTaskJson, PriorityIsTheBareInteger) {
    for (Priority p : allPriorities()) {
        QJsonObject o = minimalTaskJson();
        o.insert(QStringLiteral("priority"), priorityRaw(p));
        EXPECT_EQ(fromJson<JorvTask>(o).priority, p);
    }
    QJsonObject o = minimalTaskJson();
    // The literal ties medium to its stored number. The loop above would still pass if two numbers
    // were swapped, because it takes them from priorityRaw.
    o.insert(QStringLiteral("priority"), 2);
    EXPECT_EQ(fromJson<JorvTask>(o).priority, Priority::medium);
}

TEST(TimeEntryJson, NullEndIsAnOpenEntry) {
    const TimeEntry e = fromJson<TimeEntry>(json::decodeDocument(
        R"({"id": "0b4c2f4e-8d3a-4c36-9a55-1f0e2d3c4b5a", "start": "2026-03-02T09:00:00Z", "end": null})"));
    EXPECT_TRUE(e.isRunning());
    // Null is accepted on input but not produced: an open entry is written without the key.
    EXPECT_FALSE(toJson(e).contains(QStringLiteral("end")));
    const TimeEntry closed = TimeEntry::make(utc(2026, 3, 2, 9), utc(2026, 3, 2, 10));
    EXPECT_EQ(fromJson<TimeEntry>(toJson(closed)), closed);
}

TEST(TaskCommentJson, StrictAndRoundTrips) {
    const TaskComment c = TaskComment::make(QStringLiteral("note"), utc(2026, 3, 2, 9));
    EXPECT_EQ(fromJson<TaskComment>(toJson(c)), c);
    for (const char* key : {"id", "text", "date"}) {
        QJsonObject o = toJson(c);
        o.remove(QString::fromLatin1(key));
        EXPECT_THROW(fromJson<TaskComment>(o), DecodeError) << key;
    }
    EXPECT_THROW(fromJson<TaskComment>(QJsonValue(QStringLiteral("note"))), DecodeError);
}

TEST(TaskCategory, EqualityCoversEveryField) {
    const TaskCategory a = TaskCategory::make(QStringLiteral("Work"), QStringLiteral("#4DABF7"));
    TaskCategory b = a;
    EXPECT_EQ(a, b);
    // b still has a's id and name, so the colour alone must make the two differ.
    b.colorHex = QStringLiteral("#69DB7C");
    EXPECT_NE(a, b);
    EXPECT_EQ(fromJson<TaskCategory>(toJson(a)), a);
    for (const char* key : {"id", "name", "colorHex"}) {
        QJsonObject o = toJson(a);
        o.remove(QString::fromLatin1(key));
        EXPECT_THROW(fromJson<TaskCategory>(o), DecodeError) << key;
    }
}

TEST(TaskCategory, DefaultsAreBuiltOncePerRun) {
    const QList<TaskCategory> first = TaskCategory::defaults();
    const QList<TaskCategory> second = TaskCategory::defaults();
    ASSERT_EQ(first.size(), 3);
    // Tasks refer to categories by id, so a default category that changed its id between calls
    // would no longer match them.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first[0].name, QStringLiteral("Work"));
    EXPECT_EQ(first[1].name, QStringLiteral("Personal"));
    EXPECT_EQ(first[2].name, QStringLiteral("Meetings"));
    EXPECT_NE(first[0].id, first[1].id);
    const QStringList& palette = TaskCategory::palette();
    ASSERT_EQ(palette.size(), 8);
    // The defaults must use the first palette colours in order, so reordering the palette breaks
    // this check.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(first[i].colorHex, palette[i]);
    EXPECT_EQ(palette.last(), QStringLiteral("#FF6B6B"));
}

TEST(Priority, RawValuesAndTitles) {
    EXPECT_EQ(allPriorities(),
              QList<Priority>({Priority::none, Priority::low, Priority::medium, Priority::high}));
    EXPECT_EQ(priorityFromRaw(2), Priority::medium);
    // 4 and -1 lie just outside the range and must give an empty optional, not the nearest
    // priority.
    EXPECT_FALSE(priorityFromRaw(4));
    EXPECT_FALSE(priorityFromRaw(-1));
    EXPECT_EQ(priorityTitle(Priority::none), QStringLiteral("None"));
    EXPECT_EQ(priorityTitle(Priority::high), QStringLiteral("High"));
    EXPECT_TRUE(priorityColorHex(Priority::none).isEmpty());
    EXPECT_EQ(priorityColorHex(Priority::low), QStringLiteral("#74C0FC"));
}

} // namespace
