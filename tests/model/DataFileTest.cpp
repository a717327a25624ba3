/*
 * Takes the json:: coder as the reference and holds the datafile:: coder to it, on a generated
 * history of several years, a fixture, random text and many odd documents. Faults are compared
 * too: both sides are run to an Outcome, and the error texts must match. decodeStreaming and
 * decodeInRuns are faster roads that may decline a document by returning nothing, while decode
 * must still reach the reference's verdict. Tests that care which road was taken therefore call
 * those two directly. datafile::Encoder, which keeps task texts between calls, is compared with a
 * plain encode of the same data.
 */
#include "LongHistory.h"
#include "SameDocument.h"

#include "model/DataFile.h"

#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

// The data file's streaming coder against the small files' coder: the same
// bytes out, the same documents in, the same verdict and error on faults.

namespace {

// Both decoders are handed this one moment, so the comparison never depends on the clock of the
// machine.
const QDateTime readingMoment(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);

// On success error is empty; on failure data is a default AppData and error holds the exception's
// text.
struct Outcome {
    bool ok = false;
    std::string error;
    AppData data;
};

// Only a DecodeError counts as a verdict; another exception leaves the helper and fails the test.
Outcome oldDecode(const QByteArray& bytes) {
    try {
        return {true, {}, appDataFromJson(json::decodeDocument(bytes), readingMoment)};
    } catch (const DecodeError& e) {
        return {false, e.what(), {}};
    }
}

Outcome newDecode(const QByteArray& bytes) {
    try {
        return {true, {}, datafile::decode(bytes, readingMoment)};
    } catch (const DecodeError& e) {
        return {false, e.what(), {}};
    }
}

// The reference decides what is right, so a caller needs no expected result. A failing ASSERT
// returns from this helper only, and the caller's loop goes on with its next case.
void expectSameOutcome(const QByteArray& bytes) {
    const Outcome before = oldDecode(bytes), after = newDecode(bytes);
    // When the verdicts differ just one side has an error, and this prints that one.
    ASSERT_EQ(after.ok, before.ok) << (before.ok ? after.error : before.error);
    EXPECT_EQ(after.error, before.error);
    if (before.ok) {
        EXPECT_TRUE(sameDocument(after.data, before.data));
    }
}

QByteArray oldEncode(const AppData& d) {
    return json::encodeDocument(toJson(d));
}

// A fixed zone and locale, so that the generated history is the same on each machine. The static
// is built on first use and then shared.
const Calendar& berlin() {
    static const Calendar cal(QTimeZone("Europe/Berlin"), QLocale(QLocale::English, QLocale::UnitedKingdom));
    return cal;
}

TEST(DataFile, FiveYearsEncodeToTheSameBytesAndDecodeToTheSameDocument) {
    const AppData history = longHistory(5, readingMoment, berlin());
    // Keeps the generator honest: were the history to shrink, the tests on it would still pass
    // while covering much less.
    ASSERT_EQ(history.tasks.size(), 10020);
    const QByteArray before = oldEncode(history);
    const QByteArray after = datafile::encode(history);
    EXPECT_GT(after.size(), 20'000'000);
    // The sizes are compared first, and the bytes with a plain ==, because EXPECT_EQ would print
    // both arrays of over 20 MB on a failure.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(after == before);
    // Calls decodeStreaming itself: had it declined the document, decode could still succeed and
    // the test would not notice.
    const auto streamed = datafile::decodeStreaming(after, readingMoment);
    ASSERT_TRUE(streamed);
    EXPECT_TRUE(sameDocument(*streamed, appDataFromJson(json::decodeDocument(before), readingMoment)));
}

TEST(DataFile, FixtureReadsAndReEncodesByteForByte) {
    QFile file(QStringLiteral(TALLYO_TEST_DATA_DIR "/model/fixtures/jorv.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const AppData d = datafile::decode(bytes, readingMoment);
    EXPECT_EQ(d.tasks.size(), 3);
    EXPECT_EQ(datafile::encode(d), bytes);
    expectSameOutcome(bytes);
}

TEST(DataFile, TextIsEscapedAsBefore) {
    // Random runs of every kind of UTF-16 unit: ASCII and control
    // characters, surrogates alone and in pairs, the rest of the plane.
    QRandomGenerator random(7);
    // Six kinds, equally likely. The second, 0x20 to 0x7F, includes the quote and the backslash;
    // the third, 0xD800 to 0xDFFF, gives high and low surrogates alike, so pairs arise by chance
    // and most stay alone; the fourth, 0x80 to 0x87F, crosses 0x800, where UTF-8 goes from two
    // bytes to three. The generator has a fixed seed, so a failing text comes back on the next
    // run.
    const auto unit = [&]() -> char16_t {
        switch (random.bounded(6)) {
        case 0:
            return char16_t(random.bounded(0x20));
        case 1:
            return char16_t(0x20 + random.bounded(0x60));
        case 2:
            return char16_t(0xD800 + random.bounded(0x800));
        case 3:
            return char16_t(0x80 + random.bounded(0x800));
        case 4:
            return random.bounded(2) ? u'\uFFFE' : u'\uFFFF';
        default:
            return char16_t(0x800 + random.bounded(0xF000));
        }
    };
    AppData d;
    for (int i = 0; i < 300; ++i) {
        QString text;
        // The length is drawn once, from 0 to 23, so empty texts occur as well.
        for (int k = int(random.bounded(24)); k > 0; --k)
            text.append(QChar(unit()));
        JorvTask t = JorvTask::make(text, readingMoment, readingMoment);
        // Doubling the text adds a seam: if it ends in a lone high surrogate and begins with a
        // lone low one, the two form a pair there.
        t.details = text + text;
        t.comments.append(TaskComment{QUuid::createUuid(), text, readingMoment});
        d.tasks.append(t);
        d.categories.append(TaskCategory::make(text, QStringLiteral("#000000")));
    }
    d.settings.userName = d.tasks.first().title;
    // The ids are random on each run, so both coders have to be given this same d; bytes of two
    // separately built documents would never match.
    const QByteArray bytes = oldEncode(d);
    EXPECT_TRUE(datafile::encode(d) == bytes);
    expectSameOutcome(bytes);
}

TEST(DataFile, NumbersAndOptionalFieldsAreWrittenAsBefore) {
    AppData d;
    // Values where number writers tend to differ: minus zero, 1e15 against 1e16 for the switch to
    // an exponent, 2 to the power 53 (9007199254740992) and the next double after it, which is 2
    // higher, and the smallest positive double, 5e-324. JSON has no form for NaN and infinity, so
    // there the new coder must simply write what the reference writes.
    const double estimates[] = {0.0,
                                -0.0,
                                1.0,
                                1500.0,
                                0.1,
                                1234.5,
                                1e15,
                                1e16,
                                9007199254740992.0,
                                9007199254740994.0,
                                -1e300,
                                1e-7,
                                5e-324,
                                std::nan(""),
                                INFINITY};
    for (const double e : estimates) {
        JorvTask t = JorvTask::make(QStringLiteral("E"), readingMoment, readingMoment);
        t.estimate = e;
        d.tasks.append(t);
    }
    // The opposite of the tasks above: the optional members are filled in, with dueHasTime set to
    // false, and one entry is finished while the other has no end.
    JorvTask full = JorvTask::make(QStringLiteral("Full"), readingMoment, readingMoment);
    full.categoryID = QUuid::createUuid();
    full.dueDate = readingMoment.addDays(1);
    full.dueHasTime = false;
    full.completedAt = readingMoment.addSecs(60);
    full.priority = Priority::high;
    full.entries = {TimeEntry::make(readingMoment, readingMoment.addSecs(90)),
                    TimeEntry::make(readingMoment)};
    d.tasks.append(full);
    d.version = 7;
    // lastSeen is tried both unset and set, as an absent member changes what is written around it.
    for (const bool withLastSeen : {false, true}) {
        d.lastSeen = withLastSeen ? std::optional(readingMoment) : std::nullopt;
        const QByteArray bytes = oldEncode(d);
        EXPECT_EQ(datafile::encode(d), bytes);
        expectSameOutcome(bytes);
    }
    const AppData empty;
    EXPECT_EQ(datafile::encode(empty), oldEncode(empty)) << "no tasks, no categories";

    // The invalid day must throw here as it does in toJson, instead of ending up in the file.
    AppData broken;
    broken.tasks = {JorvTask::make(QStringLiteral("Broken"), QDateTime(), readingMoment)};
    EXPECT_THROW(datafile::encode(broken), EncodeError);
}

// A document with one task: `taskExtra` goes at the end of the task's
// members, `extra` at the end of the document's.
QByteArray document(const QByteArray& taskExtra = {}, const QByteArray& extra = {}) {
    // Both arguments are put in right after a last member, so they must begin with a comma. Naming
    // a key that is already there makes a duplicate: an extra of `, "version": 7.0` gives a
    // document with two versions, 1 and then 7.0. The cases below also replace parts of this text
    // literally, so a change to its spacing or values can turn such a case into the plain document
    // without any failure.
    return R"({"version": 1, "tasks": [{"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "title": "T",)"
           R"( "details": "", "comments": [{"id": "6F9619FF-8B86-D011-B42D-00C04FC96400", "text": "c",)"
           R"( "date": "2026-03-02T09:00:00Z"}], "priority": 2, "day": "2026-03-02T00:00:00+01:00",)"
           R"( "createdAt": "2026-03-02T08:00:00Z", "entries": [{"id": "6F9619FF-8B86-D011-B42D-00C04FC96401",)"
           R"( "start": "2026-03-02T08:00:00Z", "end": "2026-03-02T08:30:00Z"}])" +
           taskExtra + R"(}], "categories": [], "settings": {"backdropPresets": []})" + extra + "}";
}

TEST(DataFile, OddDocumentsGetTheSameVerdictAndError) {
    // Nested lists of 600 and 1100 levels, one on each side of the depth at which reading is to
    // give up. The streaming reader must stop at the same depth as the reference, even inside a
    // member it doesn't know.
    const QByteArray deep = QByteArray(600, '[') + QByteArray(600, ']');
    const QByteArray tooDeep = QByteArray(1100, '[') + QByteArray(1100, ']');
    // No row says whether its document is valid: that is for the reference to decide, and the name
    // only labels the trace. What is checked is that both decoders agree, be it on a document or
    // on an error text.
    const struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"plain", document()},
        {"every optional key", document(R"(, "categoryID": "6F9619FF-8B86-D011-B42D-00C04FC96402",)"
                                        R"( "dueDate": "2026-03-04T17:00:00Z", "dueHasTime": true,)"
                                        R"( "estimate": 5400, "completedAt": "2026-03-02T09:00:00Z")")},
        {"optional keys null", document(R"(, "categoryID": null, "dueDate": null, "dueHasTime": null,)"
                                        R"( "estimate": null, "completedAt": null)",
                                        R"(, "lastSeen": null)")},
        {"lower-case id", document(R"(, "categoryID": "6f9619ff-8b86-d011-b42d-00c04fc96402")")},
        {"unknown members", document(R"(, "x": {"y": [1, -2.5e3, "z", null, true]})", R"(, "extra": [{}])")},
        {"escaped key", document(R"(, "\u0065stimate": 12)")},
        {"estimate as a fraction", document(R"(, "estimate": 5400.25)")},
        {"estimate -0", document(R"(, "estimate": -0)")},
        {"estimate huge", document(R"(, "estimate": 1e400)")},
        {"estimate tiny", document(R"(, "estimate": 1e-400)")},
        {"estimate as text", document(R"(, "estimate": "5400")")},
        {"number without a leading digit", document(R"(, "estimate": .5)")},
        {"integer written with a fraction", document(R"(, "x": 1)", R"(, "version": 7.0)")},
        {"version beyond 64 bits", document({}, R"(, "version": 12345678901234567890)")},
        {"priority out of range", document(R"(, "priority": 4)")},
        {"priority as a fraction", document(R"(, "priority": 1.5)")},
        {"duplicated task key", document(R"(, "title": "again")")},
        {"duplicated document key",
         document({}, R"(, "lastSeen": "2026-03-02T10:00:00Z", "lastSeen": null)")},
        {"duplicated settings key", document({}, R"(, "settings": {"focusMinutes": 5, "focusMinutes": 7})")},
        {"lastSeen with an offset", document({}, R"(, "lastSeen": "2026-03-02T10:00:00-05:30")")},
        {"lastSeen with a fraction", document({}, R"(, "lastSeen": "2026-03-02T10:00:00.5Z")")},
        {"year 10000 after the offset", document({}, R"(, "lastSeen": "9999-12-31T23:30:00-01:00")")},
        {"year 0 after the offset", document(R"(, "dueDate": "0001-01-01T00:30:00+01:00")")},
        {"title with escapes",
         document(R"(, "x": 0)").replace(R"("title": "T")", R"("title": "\u00e9\ud83d\ude00\/\t")")},
        {"lone high surrogate", document().replace(R"("title": "T")", R"("title": "\ud800")")},
        {"lone low surrogate", document().replace(R"("title": "T")", R"("title": "a\udc00")")},
        {"escaped NUL", document().replace(R"("title": "T")", R"("title": "a\u0000b")")},
        {"raw control character", document().replace(R"("title": "T")", "\"title\": \"a\x01\"")},
        {"invalid UTF-8", document().replace(R"("title": "T")", "\"title\": \"a\xff\"")},
        {"noncharacter", document().replace(R"("title": "T")", "\"title\": \"\xef\xbf\xbf\"")},
        {"missing entries", document().replace(R"("entries")", R"("entries_")")},
        {"entry without id", document().replace(R"({"id": "6F9619FF-8B86-D011-B42D-00C04FC96401",)", "{")},
        {"comments not a list",
         document(R"(, "x": 1)").replace(R"("comments": [)", R"("comments": 1, "c": [)")},
        {"title null", document().replace(R"("title": "T")", R"("title": null)")},
        {"reminder without id",
         document().replace(R"("settings": {"backdropPresets": []})",
                            R"("settings": {"backdropPresets": [], "customReminders": [{"title": "R"}]})")},
        {"deep unknown member", document({}, ", \"x\": " + deep)},
        {"too deep", document({}, ", \"x\": " + tooDeep)},
        {"settings not an object",
         document().replace(R"("settings": {"backdropPresets": []})", R"("settings": [])")},
        {"missing categories", document().replace(R"("categories": [], )", "")},
        {"task that is not an object", document().replace(R"("tasks": [{)", R"("tasks": [1, {)")},
        {"byte order mark", "\xef\xbb\xbf" + document()},
        {"surrounding white space", " \r\n\t" + document() + "\n "},
        {"trailing garbage", document() + " x"},
        {"NUL after the document", document() + QByteArray(1, '\0')},
        {"a list, not an object", "[" + document() + "]"},
        {"empty", ""},
        {"truncated", document().left(200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectSameOutcome(c.bytes);
    }
    // The forms our own files hold never need the slow road.
    for (const Case& c : {cases[0], cases[1], cases[2], cases[3], cases[4], cases[5], cases[6], cases[19]}) {
        // The rows are picked by position: 0 to 6 run from "plain" to "estimate as a fraction",
        // and 19 is "lastSeen with an offset". A new row has to go after these, or the numbers
        // here must move with it.
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(datafile::decodeStreaming(c.bytes, readingMoment));
    }
}

// The offset moves the year when the date is turned to UTC: 9999-12-31T23:30 at -01:00 is 00:30 on
// the first day of year 10000, and 0001-01-01T00:30 at +01:00 is 23:30 in year 0. Neither year
// fits the range of 0001 to 9999. With the offsets swapped the dates become 22:30 and 01:30 UTC on
// the same day, and are accepted.
TEST(DataFile, DatesThatCannotBeWrittenBackAreRefused) {
    EXPECT_FALSE(json::dateFromText(QStringLiteral("9999-12-31T23:30:00-01:00")));
    EXPECT_FALSE(json::dateFromText(QStringLiteral("0001-01-01T00:30:00+01:00")));
    EXPECT_TRUE(json::dateFromText(QStringLiteral("9999-12-31T23:30:00+01:00")));
    EXPECT_TRUE(json::dateFromText(QStringLiteral("0001-01-01T00:30:00-01:00")));
    EXPECT_THROW(
        datafile::decode(document({}, R"(, "lastSeen": "9999-12-31T23:30:00-01:00")"), readingMoment),
        DecodeError);
}

TEST(DataFile, EncoderReusesTheTextOfUnchangedTasksOnly) {
    AppData d = longHistory(1, readingMoment, berlin());
    // The stamps start empty and are filled in below. They run parallel to the tasks, one for each
    // at the same index, and tell the encoder whether a task's kept text still holds.
    datafile::Snapshot s{d.tasks, {}, d.categories, d.settings, d.lastSeen};
    for (qsizetype i = 0; i < d.tasks.size(); ++i)
        s.stamps.append(quint64(i + 1));
    datafile::Encoder encoder;
    // The first call finds nothing kept and has to write every task.
    EXPECT_TRUE(encoder.encode(s).joined() == datafile::encode(d));

    // One task changed (a new stamp), one removed, one added; new settings.
    s.tasks[3].title = QStringLiteral("Renamed");
    // The new stamp is what announces the new title; under the old one the encoder could reuse the
    // text with the former title. 100'000 lies far above the stamps given out so far, so it can't
    // be mistaken for one of them.
    s.stamps[3] = 100'000;
    s.tasks.removeAt(5);
    // Task and stamp must go together. Removing only the task would give each later task the stamp
    // of its neighbour.
    s.stamps.removeAt(5);
    s.tasks.append(JorvTask::make(QStringLiteral("Added"), readingMoment, readingMoment));
    s.stamps.append(100'001);
    s.settings.focusMinutes = 50;
    s.categories.removeLast();
    s.lastSeen = readingMoment.addSecs(60);
    // Brings the plain document to the same state as the snapshot, so that a full encode can serve
    // as the reference.
    d.tasks = s.tasks;
    d.settings = s.settings;
    d.categories = s.categories;
    d.lastSeen = s.lastSeen;
    EXPECT_TRUE(encoder.encode(s).joined() == datafile::encode(d));
    // Nothing changed since the last call, so the texts kept by it, the renamed and the added task
    // included, must again give the whole document.
    EXPECT_TRUE(encoder.encode(s).joined() == datafile::encode(d)) << "all from the cache";
}

} // namespace

// A document of several tasks, each given whole; `extra` ends the document.
QByteArray tasksDocument(const QList<QByteArray>& tasks, const QByteArray& extra = {}) {
    // The tasks come last here, one to a line; a case below puts them first. As in document(),
    // extra must begin with a comma.
    return R"({"categories": [], "settings": {"backdropPresets": []}, "version": 1,)"
           "\n  \"tasks\": [\n    " +
           tasks.join(",\n    ") + "\n  ]" + extra + "}";
}

// The number, padded to twelve digits, ends the id: task(3) gets ...000000000003, and its entry
// the same. Distinct ids and titles make a lost, doubled or misplaced task visible in the
// comparison. `members` must begin with a comma.
QByteArray task(int n, const QByteArray& members = {}) {
    const QByteArray id = QByteArray::number(n).rightJustified(12, '0');
    return R"({"id": "6F9619FF-8B86-D011-B42D-)" + id + R"(", "title": "Task )" + QByteArray::number(n) +
           R"(", "details": "", "comments": [], "priority": 1, "day": "2026-03-02T00:00:00Z",)"
           R"( "createdAt": "2026-03-02T08:00:00Z", "entries": [{"id": "6F9619FF-8B86-D011-B42D-)" +
           id + R"(", "start": "2026-03-02T08:00:00Z", "end": "2026-03-02T08:30:00Z"}])" + members + "}";
}

// Reading in runs means finding where tasks begin and end before they are parsed. The result must
// equal that of one pass, or there must be none at all; a partly read document is never
// acceptable.
TEST(DataFile, TasksReadInRunsAreThoseOfOnePass) {
    const QList<QByteArray> five = {task(1), task(2), task(3), task(4), task(5)};
    // `at` counts from zero and the tasks from one: withTask(2, ...) gives task(3) the extra
    // members and leaves the other four as they are.
    const auto withTask = [&](int at, const QByteArray& members) {
        QList<QByteArray> list = five;
        list[at] = task(at + 1, members);
        return tasksDocument(list);
    };
    // inRuns being false doesn't mean that the document is faulty. An empty tasks list and an
    // escaped "tasks" key are valid and are merely left to the other road. The rows that are true
    // hold the traps for a search by brackets: brackets, quotes and backslashes inside strings,
    // and a second "tasks" key deeper down.
    const struct Case {
        const char* name;
        QByteArray bytes;
        bool inRuns; // read in runs at all, rather than left to one pass
    } cases[] = {
        {"plain", tasksDocument(five), true},
        {"one task", tasksDocument({task(1)}), true},
        {"brackets, quotes and backslashes in text",
         withTask(2, R"(, "x": "} ] { [ \" \\\" \\", "y": "\\", "z": ["}", "\"{"])"), true},
        {"a tasks key deeper down", withTask(0, R"(, "x": {"tasks": [1, {"a": "]"}]})"), true},
        {"tasks after the rest", R"({"tasks": [)" + five.join(",") + R"(], "version": 1, "categories": [],)"
                                 R"( "settings": {"backdropPresets": []}})", true},
        {"no blanks at all", tasksDocument(five).replace("\n", "").replace(" ", ""), true},
        {"a fault in the last task", withTask(4, R"(, "priority": 9)"), false},
        {"a fault in the first task", withTask(0, R"(, "title": "again")"), false},
        {"no comma between tasks", tasksDocument({task(1), task(2) + task(3), task(4)}), false},
        {"a comma before the end", tasksDocument(five).replace("}\n  ]", "},\n  ]"), false},
        {"a task that is not an object", tasksDocument({task(1), "7", task(3)}), false},
        {"something before the first task", tasksDocument({"7", task(2), task(3)}), false},
        {"a list among the tasks", tasksDocument({task(1), "[]", task(3)}), false},
        {"two tasks arrays", tasksDocument(five, R"(, "tasks": [])"), false},
        {"the tasks key escaped", tasksDocument(five).replace(R"("tasks")", R"("t\u0061sks")"), false},
        {"no tasks", tasksDocument({}), false},
        {"a fault outside the tasks", tasksDocument(five, R"(, "version": 2.5)"), false},
        {"unclosed string", tasksDocument(five).replace(R"("Task 5")", R"("Task 5)"), false},
        {"truncated", tasksDocument(five).left(900), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Small documents: decodeStreaming reads them in one pass.
        const auto onePass = datafile::decodeStreaming(c.bytes, readingMoment);
        // With five tasks, 8 asks for more runs than there are tasks, and so does 2 for the
        // document with a single task. The number of runs must change neither the result nor
        // whether there is one.
        for (const int runs : {1, 2, 3, 8}) {
            SCOPED_TRACE(runs);
            const auto inRuns = datafile::decodeInRuns(c.bytes, readingMoment, runs);
            EXPECT_EQ(inRuns.has_value(), c.inRuns);
            if (inRuns) {
                // A document read in runs must be readable in one pass as well; otherwise the
                // split would let a fault through.
                ASSERT_TRUE(onePass);
                EXPECT_TRUE(sameDocument(*inRuns, *onePass));
            }
        }
        // Done for declined documents too: decode has to give the reference's document or its
        // error, whichever road it tried first.
        expectSameOutcome(c.bytes);
    }
}

TEST(DataFile, FiveYearsInRunsAreTheSameDocumentInTheSameOrder) {
    const AppData history = longHistory(5, readingMoment, berlin());
    const QByteArray bytes = datafile::encode(history);
    // The 10020 tasks divide evenly into 2 runs but not into 8 or 64: at 156 to a run, 64 runs
    // would leave 36 over. None of these may get lost at the seams.
    for (const int runs : {2, 8, 64}) {
        SCOPED_TRACE(runs);
        const auto inRuns = datafile::decodeInRuns(bytes, readingMoment, runs);
        ASSERT_TRUE(inRuns);
        // Compared with the history itself and not with another decoding, so this covers the way
        // out and back in.
        EXPECT_TRUE(sameDocument(*inRuns, history));
        // The sizes must match before last() is called, as an empty list has no last element. The
        // id of the last task then shows that the runs were joined in order.
        ASSERT_EQ(inRuns->tasks.size(), history.tasks.size());
        EXPECT_EQ(inRuns->tasks.last().id, history.tasks.last().id);
    }
}
