/*
 * Pins down how the whole document maps between AppData and JSON: which members are required,
 * which faults are refused, and that writing gives back the bytes that were read. Bytes become an
 * object through json::decodeDocument and then an AppData through fromJson; toJson and
 * json::encodeDocument go the other way. Most document tests start from a minimal valid object and
 * change one member, so that a refusal has a single cause, while the fixture file covers full
 * records. The last two tests check Pomodoro and AwayPrompt, which need no JSON.
 */
#include "SameDocument.h"

#include "model/AppData.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Times are given in UTC, so the expected dates and texts don't depend on the time zone of the
// machine.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// Just the four required members; lastSeen is the optional one and is left out.
QJsonObject minimalDocument() {
    return json::decodeDocument(R"({"version": 1, "tasks": [], "categories": [], "settings": {}})");
}

// decodeDocument gives an object, so a bare value is wrapped first: "1.5" is parsed as {"v": 1.5}
// and the member taken out again. The text must itself be valid JSON, or the helper fails before
// the code under test is reached.
QJsonValue value(const char* text) {
    return json::decodeDocument(QByteArray("{\"v\": ") + text + "}").value(QStringLiteral("v"));
}

TEST(AppDataJson, MinimalDocumentAndNoLastSeen) {
    const AppData d = fromJson<AppData>(minimalDocument());
    EXPECT_EQ(d.version, 1);
    EXPECT_TRUE(d.tasks.isEmpty());
    EXPECT_TRUE(d.categories.isEmpty());
    EXPECT_FALSE(d.lastSeen);
    const QJsonObject back = toJson(d);
    // An unset lastSeen is left out when writing, not written as null. QJsonObject lists its keys
    // sorted, hence the alphabetical order here.
    EXPECT_EQ(back.keys(), QStringList({"categories", "settings", "tasks", "version"}));

    // For an optional member null reads the same as absence. For the required ones both are
    // faults, as AnyFaultFailsTheWholeDocument shows.
    QJsonObject withNull = minimalDocument();
    withNull.insert(QStringLiteral("lastSeen"), QJsonValue::Null);
    EXPECT_FALSE(fromJson<AppData>(withNull).lastSeen);
}

TEST(AppDataJson, EmptySettingsReadAsDefaults) {
    const AppData d = fromJson<AppData>(minimalDocument());
    AppData expected;
    // The presets are taken over from the result, which leaves them out of the comparison; the
    // other settings must equal those of a new AppData.
    expected.settings.backdropPresets = d.settings.backdropPresets;
    EXPECT_EQ(d.settings, expected.settings);
}

TEST(AppDataJson, VersionIsReadButNotInterpreted) {
    QJsonObject seven = minimalDocument();
    seven.insert(QStringLiteral("version"), 7);
    seven.insert(QStringLiteral("lastSeen"), QStringLiteral("2026-03-02T09:00:00Z"));
    // Copied after lastSeen was set, so the two documents differ in the version alone. Once
    // a.version is set to 1 nothing else may differ: version 7 is neither refused nor read in
    // another way.
    QJsonObject one = seven;
    one.insert(QStringLiteral("version"), 1);
    AppData a = fromJson<AppData>(seven);
    EXPECT_EQ(a.version, 7);
    a.version = 1;
    EXPECT_TRUE(sameDocument(a, fromJson<AppData>(one)));
}

TEST(AppDataJson, AnyFaultFailsTheWholeDocument) {
    for (const char* key : {"version", "tasks", "categories", "settings"}) {
        QJsonObject o = minimalDocument();
        o.remove(QString::fromLatin1(key));
        EXPECT_THROW(fromJson<AppData>(o), DecodeError) << "without " << key;
        // The key was removed just above, so this puts it back with null as its only fault.
        o.insert(QString::fromLatin1(key), QJsonValue::Null);
        EXPECT_THROW(fromJson<AppData>(o), DecodeError) << key << " null";
    }
    // Each row is well-formed JSON with one wrong value, from the top level down to nested
    // records. A number with a fraction is no version, a record lacking some of its members is as
    // bad as one of the wrong type, and lastSeen must be a date text, not a count of seconds. No
    // row may be skipped or replaced by a default.
    struct Case {
        const char* key;
        const char* value;
    } cases[] = {
        {"version", R"("1")"},
        {"version", "1.5"},
        {"tasks", "{}"},
        {"tasks", R"([{"id": "0B4C2F4E-8D3A-4C36-9A55-1F0E2D3C4B5A", "title": "No details"}])"},
        {"categories", R"([{"id": "0B4C2F4E-8D3A-4C36-9A55-1F0E2D3C4B5A", "name": "Work"}])"},
        {"categories", R"(["Work"])"},
        {"settings", "[]"},
        {"settings", R"({"idleMinutes": "5"})"},
        {"settings", R"({"lastTaskID": "task-1"})"},
        {"settings", R"({"health": {"water": {"on": true}}})"},
        {"lastSeen", "1772409600"},
        {"lastSeen", R"("yesterday")"},
    };
    for (const auto& c : cases) {
        QJsonObject o = minimalDocument();
        o.insert(QString::fromLatin1(c.key), value(c.value));
        EXPECT_THROW(fromJson<AppData>(o), DecodeError) << c.key << " = " << c.value;
    }
    // The root itself must be an object; an empty list isn't taken for an empty document.
    EXPECT_THROW(fromJson<AppData>(QJsonValue(QJsonArray())), DecodeError);
}

TEST(AppDataJson, RoundTripThroughTheDocumentCoder) {
    AppData d;
    d.categories = {TaskCategory::make(QStringLiteral("Work"), TaskCategory::palette().at(0))};
    JorvTask t = JorvTask::make(QStringLiteral("Draft"), utc(2026, 3, 1, 23), utc(2026, 3, 1, 20, 15, 3));
    t.categoryID = d.categories[0].id;
    // One entry has an end and one is still open, so both forms go through the coder.
    t.entries = {TimeEntry::make(utc(2026, 3, 2, 8), utc(2026, 3, 2, 9)),
                 TimeEntry::make(utc(2026, 3, 2, 10))};
    d.tasks = {t};
    d.settings.lastTaskID = t.id;
    d.lastSeen = utc(2026, 3, 2, 10, 30);

    const QByteArray bytes = json::encodeDocument(toJson(d));
    const AppData back = fromJson<AppData>(json::decodeDocument(bytes));
    EXPECT_EQ(back.tasks, d.tasks);
    EXPECT_EQ(back.categories, d.categories);
    EXPECT_EQ(back.settings, d.settings);
    EXPECT_EQ(back.lastSeen, d.lastSeen);
    // Encoding the result again also catches what the comparisons above don't look at, such as the
    // version or the form in which a value is written.
    EXPECT_EQ(json::encodeDocument(toJson(back)), bytes);
}

// A default-constructed QDateTime is invalid. Reading refuses a document with a bad date as a
// whole, so one such task written out would make every other task unreadable too; the writer has
// to throw first.
TEST(AppDataJson, WritingAnInvalidDateFailsInsteadOfWritingAnUnreadableFile) {
    AppData d;
    d.tasks = {JorvTask::make(QStringLiteral("Broken"), QDateTime(), utc(2026, 3, 2))};
    EXPECT_THROW(toJson(d), EncodeError);
}

TEST(AppDataFixture, ReadsAndReEncodesByteForByte) {
    QFile file(QStringLiteral(TALLYO_TEST_DATA_DIR "/model/fixtures/jorv.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const AppData d = fromJson<AppData>(json::decodeDocument(bytes));
    // This holds only while the fixture is in the writer's own form, down to white space and key
    // order. A change in how documents are written shows up here first.
    EXPECT_EQ(json::encodeDocument(toJson(d)), bytes);

    // The fixture holds each kind of record; spot-check that they were read
    // as records and not just carried through.
    ASSERT_EQ(d.tasks.size(), 3);
    EXPECT_TRUE(d.tasks[0].isDone());
    EXPECT_EQ(d.tasks[0].comments.size(), 2);
    EXPECT_EQ(d.tasks[0].priority, Priority::high);
    EXPECT_TRUE(d.tasks[1].isRunning());
    EXPECT_FALSE(d.tasks[1].categoryID);
    EXPECT_EQ(d.tasks[2].dueHasTime, false);
    EXPECT_EQ(d.categories.size(), 4);
    EXPECT_EQ(d.settings.lastTaskID, d.tasks[1].id);
    // 2 to the power 62 doesn't fit in 32 bits, so the key code has to be kept as a 64-bit number
    // all the way.
    EXPECT_EQ(d.settings.shortcuts.value(QStringLiteral("toggleTimer")).keyCode, qint64(1) << 62);
    EXPECT_EQ(d.settings.health.value(QStringLiteral("water")), (HealthPref{true, 45}));
    QList<CustomReminder::Rule> rules;
    for (const CustomReminder& r : d.settings.customReminders)
        rules.append(r.rule);
    // The fixture has one reminder for each rule, in the order of allRules(), so a new rule needs
    // a reminder in the fixture as well.
    EXPECT_EQ(rules, CustomReminder::allRules());
    EXPECT_EQ(d.settings.telegramAllowedChats.size(), 2);
    EXPECT_EQ(d.settings.backdropPresets.size(), 2);
    EXPECT_EQ(d.lastSeen, utc(2026, 3, 2, 10, 41, 7));
}

TEST(Pomodoro, WindowAndEquality) {
    // `five` is five minutes past ten, so the window is 10:00 to 10:05.
    const QDateTime ten = utc(2026, 3, 2, 10), five = utc(2026, 3, 2, 10, 5);
    const QUuid task = QUuid::createUuid();

    EXPECT_EQ(Pomodoro::rest(ten, five).window(), std::pair(ten, five));
    EXPECT_EQ(Pomodoro::focus(task, ten, five).window(), std::pair(ten, five));
    EXPECT_FALSE(Pomodoro::idle().window());
    EXPECT_TRUE(Pomodoro::focus(std::nullopt, ten, five).isFocus());
    EXPECT_FALSE(Pomodoro::rest(ten, five).isFocus());
    EXPECT_FALSE(Pomodoro::idle().isFocus());

    // Kind, task and both times all count: a focus without a task differs from one with a task,
    // and from a rest over the same window.
    EXPECT_EQ(Pomodoro::focus(std::nullopt, ten, five), Pomodoro::focus(std::nullopt, ten, five));
    EXPECT_NE(Pomodoro::focus(std::nullopt, ten, five), Pomodoro::focus(task, ten, five));
    EXPECT_EQ(Pomodoro::focus(task, ten, five), Pomodoro::focus(task, ten, five));
    EXPECT_NE(Pomodoro::focus(task, ten, five), Pomodoro::focus(QUuid::createUuid(), ten, five));
    EXPECT_NE(Pomodoro::focus(std::nullopt, ten, five), Pomodoro::rest(ten, five));
    EXPECT_NE(Pomodoro::rest(ten, five), Pomodoro::rest(ten, utc(2026, 3, 2, 10, 6)));
    EXPECT_EQ(Pomodoro::idle(), Pomodoro());
    EXPECT_NE(Pomodoro::idle(), Pomodoro::rest(ten, five));
}

// Whole minutes, rounded down, but never below one: 119'999 ms is still 1, 120'000 ms is 2, and
// 3'599'000 ms is 59. No time at all, or an end before the start as after a clock set back, also
// gives 1.
TEST(AwayPrompt, MinutesAwayIsAtLeastOne) {
    const QDateTime since = utc(2026, 3, 2, 10);
    struct Case {
        qint64 msecs;
        qint64 minutes;
    } cases[] = {{20'000, 1}, {119'000, 1},  {119'999, 1},   {120'000, 2},
                 {0, 1},      {-300'000, 1}, {3'599'000, 59}};
    for (const auto& c : cases) {
        const AwayPrompt p{QUuid::createUuid(), since, since.addMSecs(c.msecs), false};
        EXPECT_EQ(p.minutesAway(), c.minutes) << c.msecs;
    }
}

} // namespace
