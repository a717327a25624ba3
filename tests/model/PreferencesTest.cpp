/*
 * Checks how the preferences record is listed, filled with defaults, written to JSON and read
 * back. One field list drives the rest: the tests first tie it to the members of the struct and to
 * the key names, and then use those keys to compare records field by field. Comparisons mostly go
 * through compact JSON text, so that a failure names the key and shows both values. Built-in
 * presets get new ids in each record, so ids have to be aligned before two default records can be
 * equal. Reading also takes a moment, which stands in for times the data leaves out.
 */
#include "model/Preferences.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QSet>

#include <limits>
#include <string>
#include <vector>

namespace {

// Fixed, so that what is filled in from the moment of reading can be compared exactly.
const QDateTime readingMoment(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);

// A typo in a test's JSON is recorded as a failure but does not stop the test: doc.object() is
// then empty, and reading goes on with an object that has no keys.
QJsonObject object(const char* text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        ADD_FAILURE() << "bad test JSON: " << text;
    return doc.object();
}

// Goes straight from Qt's parser to the reader and leaves out json::decodeDocument; the round-trip
// test at the end covers the path through the data file.
Preferences read(const char* text) {
    return preferencesFromJson(object(text), readingMoment);
}

// Compact JSON text of any value; objects come out with sorted keys, so two
// equal values give equal texts and a failure shows both readably.
std::string compact(const QJsonValue& v) {
    // QJsonDocument takes only an array or an object at its top, so the value is wrapped in an
    // array and the two brackets are cut off again: 5 becomes [5] and then 5.
    const QByteArray array = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2).toStdString();
}

// Parses the expected text and writes it out again in the form compact() gives, so spacing and key
// order in a test's literal do not matter. The brackets are added because a bare value such as
// false or "123" is wrapped the same way there.
std::string compactText(const char* valueText) {
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + valueText + "]");
    // The size check catches a literal that holds more than one value, such as 1, 2, which the
    // added brackets would turn into a valid array.
    if (!doc.isArray() || doc.array().size() != 1)
        ADD_FAILURE() << "bad test JSON value: " << valueText;
    return compact(doc.array().at(0));
}

// What the record would store under one key, as text. Tests use it to compare single fields of
// different types in one loop.
std::string written(const Preferences& p, const QString& key) {
    return compact(toJson(p).value(key));
}

// Built-in presets get fresh ids for every record; this takes them from `like`.
Preferences withPresetIdsOf(Preferences p, const Preferences& like) {
    // Matches presets by position and stops at the shorter list. Names, symbols and mixes are left
    // alone, and so is a difference in length, so a comparison afterwards still sees those. The
    // record is passed by value, so the caller's own keeps its ids.
    for (qsizetype i = 0; i < p.backdropPresets.size() && i < like.backdropPresets.size(); ++i)
        p.backdropPresets[i].id = like.backdropPresets[i].id;
    return p;
}

// The moments have whole seconds, which is all that the date text in the file can hold.
QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// A record in which every field differs from its default.
Preferences nonDefault() {
    // Shared by the preset, the category map and the dayparts below, so that the references in the
    // record point to a preset that exists in it.
    const QUuid presetID = QUuid::createUuid();
    Preferences p;
    p.userName = QStringLiteral("Ada");
    p.onboarded = true;
    p.launchAtLogin = true;
    p.showJorv = false;
    p.jorvCoat = QStringLiteral("zebra");
    p.resumeLastTask = true;
    // Negative and zero numbers here and further down are deliberate: reading must give back what
    // was stored and not pull it into a sensible range.
    p.idleMinutes = -1;
    p.autoStopMinutes = 9007199254740993; // 2^53 + 1: no double can hold it
    p.focusMinutes = -10;
    p.breakMinutes = 0;
    p.liquidGlass = false;
    p.hoverToExpand = false;
    p.weeklyCalendar = true;
    // The smallest qint64, the other end of what an integer field can hold.
    p.clipboardLimit = std::numeric_limits<qint64>::min();
    p.health = {{QStringLiteral("water"), HealthPref{true, 45}},
                {QStringLiteral("nap"), HealthPref{false, 0}}};
    CustomReminder stand;
    stand.id = QUuid::createUuid();
    stand.title = QStringLiteral("Stand up");
    stand.rule = CustomReminder::Rule::weekdays;
    stand.time = utc(2026, 1, 5, 14, 30);
    stand.minutes = 15;
    stand.enabled = false;
    stand.colorHex = QStringLiteral("#112233");
    stand.nextFire = utc(2026, 3, 3, 14, 30);
    // The second reminder copies the first and then differs in id, rule and nextFire, so the
    // optional date is covered both set and empty.
    CustomReminder sip = stand;
    sip.id = QUuid::createUuid();
    sip.rule = CustomReminder::Rule::interval;
    sip.nextFire.reset();
    p.customReminders = {stand, sip};
    p.messageText = QStringLiteral("Back at 3");
    p.messageColor = QStringLiteral("neon");
    p.messageSpeed = 3;
    p.messageOn = true;
    p.messageSeconds = 0;
    p.messageEventAlerts = false;
    p.messageEventLead = 0;
    // A line break, quotes and a non-ASCII letter, which have to survive escaping and UTF-8 in the
    // file.
    p.prompterText = QStringLiteral("Line one\nLine \"two\" \u00e9");
    p.prompterFontSize = 12.5;
    // 0.1 has no exact binary form, so it comes back equal only if enough digits are written.
    p.prompterSpeed = 0.1;
    p.prompterWidth = -5.0;
    // A whole number in a field for fractions; it must come back as the same double however the
    // file spells it.
    p.prompterHeight = 1e9;
    p.aiClaudeLinked = true;
    p.aiResetAlerts = false;
    p.hideInFullscreen = false;
    p.hideFromCapture = false;
    p.displayChoice = QStringLiteral("main");
    p.lockedApps = {QStringLiteral("org.example.Mail"), QStringLiteral("org.example.Chat")};
    p.relockMinutes = 0;
    p.recCamera = false;
    p.recMic = false;
    p.recSystemAudio = true;
    p.recCountdown = false;
    p.recCameraID = QStringLiteral("cam-1");
    p.recMicID = QStringLiteral("mic-2");
    p.recBubble = 3;
    p.recBubbleSize = 180.5;
    p.meetingOffer = false;
    p.meetingCaptions = true;
    p.lyricsInNotch = true;
    p.meetingEchoCancel = false;
    p.meetingSummaries = false;
    p.meetingLanguage = QStringLiteral("de-DE");
    p.lastTaskID = QUuid::createUuid();
    // The second action name is not a known one. Entries like this must be kept, as must "teatime"
    // among the dayparts below.
    p.shortcuts = {{QStringLiteral("record"), HotKeyCombo{15, 768}},
                   {QStringLiteral("noSuchAction"), HotKeyCombo{1, HotKeyCombo::control}}};
    p.telegramEnabled = true;
    p.telegramOwnerChatID = QStringLiteral("42");
    p.telegramAllowedChats = {TelegramContact{QStringLiteral("-100"), QStringLiteral("Group")}};
    p.antiTheftConsented = true;
    p.antiTheftArmed = true;
    p.hiddenTools = {QStringLiteral("disk"), QStringLiteral("ai")};
    p.pinnedTools = {QStringLiteral("notes")};
    p.vaultLockMinutes = 1;
    p.n2nEnabled = true;
    p.n2nName = QStringLiteral("ada");
    // The second entry is a null QString. JSON knows only an empty string, but Qt treats the two
    // as equal, so the final comparison still holds.
    p.affirmations = {QStringLiteral("Breathe."), QString()};
    p.affirmationsOn = true;
    p.affirmationMinutes = 1;
    p.affirmationSeconds = 0;
    p.affirmationShuffle = false;
    p.affirmationStyle = QStringLiteral("led");
    p.snapMirror = false;
    p.snapTimer = 10;
    p.snapLight = false;
    p.backdropMix = {{QStringLiteral("waves"), 1.0}, {QStringLiteral("fan"), 0.0}};
    p.backdropVolume = 3.0;
    p.backdropPresets = {BackdropPreset{
        presetID, QStringLiteral("Mine"), QStringLiteral("star"), {{QStringLiteral("brown"), 0.5}}}};
    p.backdropFollowTimer = true;
    // Category ids are map keys here, so they are stored as text in the same upper-case form that
    // UUID values have in the file.
    p.backdropCategoryPresets = {{json::uuidText(QUuid::createUuid()), presetID}};
    p.backdropSchedule = true;
    p.backdropDayparts = {{QStringLiteral("morning"), presetID}, {QStringLiteral("teatime"), presetID}};
    p.backdropDuckMusic = false;
    p.backdropPauseForCalls = false;
    p.backdropPauseWhenAway = false;
    p.backdropReactions = false;
    p.backdropInNotch = false;
    return p;
}

// The field list.

TEST(PreferencesFields, TheFieldListVisitsEveryMemberOnceInDeclaredOrder) {
    // The test compares addresses, so it needs one object whose members stay in place while both
    // lists are made.
    Preferences p;
    // This binding stops compiling when a member is added or removed; the
    // field list (and with it reading, writing and the keys) must follow.
    auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21,
           f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41,
           f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54, f55, f56, f57, f58, f59, f60, f61,
           f62, f63, f64, f65, f66, f67, f68, f69, f70, f71, f72, f73, f74, f75, f76, f77, f78, f79, f80,
           f81] = p;
    // The members have different types, so their addresses are kept as untyped pointers. The order
    // is that of the binding, which is the order of declaration.
    const std::vector<const void*> members{
        &f0,  &f1,  &f2,  &f3,  &f4,  &f5,  &f6,  &f7,  &f8,  &f9,  &f10, &f11, &f12, &f13, &f14, &f15, &f16,
        &f17, &f18, &f19, &f20, &f21, &f22, &f23, &f24, &f25, &f26, &f27, &f28, &f29, &f30, &f31, &f32, &f33,
        &f34, &f35, &f36, &f37, &f38, &f39, &f40, &f41, &f42, &f43, &f44, &f45, &f46, &f47, &f48, &f49, &f50,
        &f51, &f52, &f53, &f54, &f55, &f56, &f57, &f58, &f59, &f60, &f61, &f62, &f63, &f64, &f65, &f66, &f67,
        &f68, &f69, &f70, &f71, &f72, &f73, &f74, &f75, &f76, &f77, &f78, &f79, &f80, &f81};

    std::vector<const void*> visited;
    // The field is taken by reference, because a copy would have an address of its own. Comparing
    // the whole lists shows a member that was skipped, visited twice or swapped with another.
    Preferences::forEachField(p, [&](const char*, const auto& field) { visited.push_back(&field); });
    EXPECT_EQ(visited, members);
}

TEST(PreferencesFields, CodingKeysAreTheFieldNamesInOrder) {
    const QStringList& keys = Preferences::CodingKeys::all();
    // 82 is the number of members bound as f0 to f81 above. It is an ASSERT because the lookups by
    // index below need a list that long.
    ASSERT_EQ(keys.size(), 82);
    // A set drops duplicates, so an equal size means that no key appears twice. Two fields under
    // one key would overwrite each other when written.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), 82);
    EXPECT_EQ(keys.first(), "userName");
    EXPECT_EQ(keys.at(3), "showJorv");
    // Spot checks by position: a field inserted before one of these shifts it, and the index here
    // has to move along.
    EXPECT_EQ(keys.at(49), "lastTaskID");
    EXPECT_EQ(keys.last(), "backdropInNotch");
}

TEST(PreferencesFields, KeysFromText) {
    // No text may belong to both sets of keys, since a legacy key must never be written as a
    // current one. Matching is exact, so IdleMinutes with a capital is unknown, and a dotted path
    // is no key either.
    struct Case {
        const char* text;
        bool coding;
        bool legacy;
    } cases[] = {
        {"idleMinutes", true, false}, {"backdropPauseForCalls", true, false},
        {"showCat", false, true},     {"waterReminder", false, true},
        {"walkMinutes", false, true}, {"IdleMinutes", false, false},
        {"", false, false},           {"health.water", false, false},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        // A match hands back the text itself, anything else gives an empty optional.
        EXPECT_EQ(Preferences::CodingKeys::fromText(text), c.coding ? std::optional(text) : std::nullopt)
            << c.text;
        EXPECT_EQ(Preferences::LegacyKeys::fromText(text), c.legacy ? std::optional(text) : std::nullopt)
            << c.text;
    }
    // The order is checked too, and the list is complete: adding a legacy key means extending it.
    EXPECT_EQ(Preferences::LegacyKeys::all(),
              (QStringList{"showCat", "waterReminder", "waterMinutes", "walkReminder", "walkMinutes"}));
}

// Defaults.

TEST(PreferencesDefaults, EveryDefaultAsTheTablesGiveIt) {
    // A second, independent copy of the defaults. Changing a default in the record must be matched
    // here, since users without a stored value get the new one.
    const QJsonObject expected = object(R"({
        "userName": "", "onboarded": false, "launchAtLogin": false, "showJorv": true, "jorvCoat": "tabby",
        "resumeLastTask": false, "idleMinutes": 5, "autoStopMinutes": 0, "focusMinutes": 25, "breakMinutes": 5,
        "liquidGlass": true, "hoverToExpand": true, "weeklyCalendar": false, "clipboardLimit": 25,
        "health": {}, "customReminders": [], "messageText": "", "messageColor": "amber", "messageSpeed": 1,
        "messageOn": false, "messageSeconds": 30, "messageEventAlerts": true, "messageEventLead": 10,
        "prompterText": "", "prompterFontSize": 30, "prompterSpeed": 40, "prompterWidth": 760,
        "prompterHeight": 440, "aiClaudeLinked": false, "aiResetAlerts": true, "hideInFullscreen": true,
        "hideFromCapture": true, "displayChoice": "auto", "lockedApps": [], "relockMinutes": 5,
        "recCamera": true, "recMic": true, "recSystemAudio": false, "recCountdown": true, "recCameraID": "",
        "recMicID": "", "recBubble": 1, "recBubbleSize": 210, "meetingOffer": true, "meetingCaptions": false,
        "lyricsInNotch": false, "meetingEchoCancel": true, "meetingSummaries": true, "meetingLanguage": "",
        "shortcuts": {}, "telegramEnabled": false, "telegramOwnerChatID": "", "telegramAllowedChats": [],
        "antiTheftConsented": false, "antiTheftArmed": false, "hiddenTools": [], "pinnedTools": [],
        "vaultLockMinutes": 5, "n2nEnabled": false, "n2nName": "", "affirmationsOn": false,
        "affirmationMinutes": 60, "affirmationSeconds": 10, "affirmationShuffle": true,
        "affirmationStyle": "soft", "snapMirror": true, "snapTimer": 0, "snapLight": true,
        "backdropMix": {"rain": 0.55, "fire": 0.3}, "backdropVolume": 0.7, "backdropFollowTimer": false,
        "backdropCategoryPresets": {}, "backdropSchedule": false, "backdropDayparts": {},
        "backdropDuckMusic": true, "backdropPauseForCalls": true, "backdropPauseWhenAway": true,
        "backdropReactions": true, "backdropInNotch": true
    })");
    const Preferences p;
    const QJsonObject out = toJson(p);
    // Compared as text, so a default of 30.0 in a fraction field equals the 30 written above. The
    // loop runs over the expected keys only; the count below is what catches a field that is
    // missing from the table.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(compact(out.value(it.key())), compact(it.value())) << it.key().toStdString();
    // The two long defaults, checked below, and the absent lastTaskID complete the 82.
    EXPECT_EQ(expected.size() + 2, out.size());
    // An empty lastTaskID is not written at all. The table's 79 keys plus the affirmations and the
    // presets therefore make the 81 keys of the output.
    EXPECT_FALSE(p.lastTaskID.has_value());
}

TEST(PreferencesDefaults, TheTwentyBuiltInAffirmations) {
    const Preferences p;
    const QStringList& lines = p.affirmations;
    // Stops the test if the count is wrong, as the lookups below would otherwise reach past the
    // end of the list.
    ASSERT_EQ(lines.size(), 20);
    EXPECT_EQ(lines.first(), "One thing at a time. This thing, right now.");
    EXPECT_EQ(lines.at(2), "I've done hard things before. I can do this one too.");
    EXPECT_EQ(lines.at(9), "Mistakes mean I'm learning.");
    EXPECT_EQ(lines.at(17), "I am capable, calm and ready.");
    EXPECT_EQ(lines.last(), "The best time to start is now.");
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(QChar(0x2019))) << line.toStdString();
        // Counting each line within the whole list finds a duplicate.
        EXPECT_EQ(lines.count(line), 1) << line.toStdString();
    }
}

TEST(PreferencesDefaults, TwoDefaultRecordsDifferOnlyByPresetIds) {
    const Preferences a;
    const Preferences b;
    // Equality includes the preset ids, and these are new in each record. Code that asks whether a
    // record still holds the defaults cannot simply compare it with a fresh one.
    EXPECT_FALSE(a == b);
    ASSERT_EQ(a.backdropPresets.size(), 8);
    EXPECT_EQ(a.backdropPresets.first().name, "Rainy café");
    EXPECT_EQ(a.backdropPresets.last().name, "Quiet fan");
    // Each pair is checked by itself, because the inequality above would already hold if a single
    // id differed.
    for (qsizetype i = 0; i < a.backdropPresets.size(); ++i)
        EXPECT_NE(a.backdropPresets[i].id, b.backdropPresets[i].id);
    // With the ids taken over, nothing else may differ, so the ids are the only part of a default
    // record that is not fixed.
    EXPECT_TRUE(withPresetIdsOf(b, a) == a);
}

// Writing.

TEST(PreferencesWriting, AllCurrentKeysAndLastTaskOnlyWhenPresent) {
    // The record starts without a last task, which is the one field whose key may be missing from
    // the output.
    Preferences p;
    QStringList withoutLastTask = Preferences::CodingKeys::all();
    withoutLastTask.removeOne(QStringLiteral("lastTaskID"));
    QStringList sorted = withoutLastTask;
    // QJsonObject returns its keys sorted, while CodingKeys::all() follows the declaration, so the
    // expected list is sorted before comparing.
    sorted.sort();
    EXPECT_EQ(toJson(p).keys(), sorted);

    const QUuid task = QUuid::createUuid();
    p.lastTaskID = task;
    const QJsonObject out = toJson(p);
    EXPECT_EQ(out.size(), 82);
    // The UUID is written in upper case and without braces, the form that the strict UUID reader
    // accepts.
    EXPECT_EQ(out.value("lastTaskID").toString(), task.toString(QUuid::WithoutBraces).toUpper());
}

TEST(PreferencesWriting, IntegersStayIntegersAndNumbersKeepFractions) {
    Preferences p;
    // 2^53 + 1. Stored as a double it would turn into 9007199254740992, and toInteger() below
    // would show the difference.
    p.idleMinutes = 9007199254740993;
    p.prompterSpeed = 0.1;
    const QJsonObject out = toJson(p);
    EXPECT_EQ(out.value("idleMinutes").toInteger(), 9007199254740993);
    EXPECT_EQ(out.value("prompterSpeed").toDouble(), 0.1);
}

// Reading.

TEST(PreferencesReading, EmptyObjectReadsAsTheDefaultsWithFreshPresetIds) {
    const Preferences defaults;
    // A missing key is no error: each absent field keeps its default, so files written before a
    // field existed still load.
    const Preferences p = read("{}");
    EXPECT_TRUE(withPresetIdsOf(p, defaults) == defaults);
    // The helper above hides the ids, so this shows that reading made new ones and did not reuse a
    // shared set.
    EXPECT_NE(p.backdropPresets.first().id, defaults.backdropPresets.first().id);
}

TEST(PreferencesReading, NullUnderEveryKeyReadsAsTheDefaults) {
    QJsonObject o;
    // The legacy keys are included because a null there must not start a carry-over: a null
    // waterReminder, for instance, leaves health empty.
    for (const QString& key : Preferences::CodingKeys::all() + Preferences::LegacyKeys::all())
        o.insert(key, QJsonValue::Null);
    const Preferences defaults;
    const Preferences p = preferencesFromJson(o, readingMoment);
    // Goes key by key first, so that a failure names the field. The presets are left out because
    // their ids differ between records; the comparison after the loop covers them.
    for (const QString& key : Preferences::CodingKeys::all()) {
        if (key != "backdropPresets") {
            EXPECT_EQ(written(p, key), written(defaults, key)) << key.toStdString();
        }
    }
    EXPECT_TRUE(withPresetIdsOf(p, defaults) == defaults);
}

TEST(PreferencesReading, NotAnObjectFails) {
    // The last value is a plain null. Under a key null means the default, but null in place of the
    // whole object is an error.
    for (const QJsonValue& v :
         {QJsonValue(QJsonArray{}), QJsonValue("settings"), QJsonValue(3), QJsonValue()})
        EXPECT_THROW(preferencesFromJson(v, readingMoment), DecodeError) << compact(v);
}

// A present key whose value the field cannot hold fails the whole object; so
// does a wrong legacy key, but only where the carry-over reads it.
TEST(PreferencesReading, WrongValuesFailTheWholeObject) {
    // Strings, booleans and numbers are not converted into each other, and 1.5 or 1e30 do not fit
    // an integer field. Entries inside maps and lists must be complete: a health entry without
    // minutes, a shortcut without modifiers or a null entry fails, though a null at the top level
    // would mean the default. waterMinutes as text fails here because waterReminder is set and the
    // carry-over therefore reads it.
    const char* cases[] = {
        R"({"idleMinutes": "5"})",
        R"({"idleMinutes": 1.5})",
        R"({"idleMinutes": 1e30})",
        R"({"focusMinutes": true})",
        R"({"userName": 3})",
        R"({"showJorv": 1})",
        R"({"showCat": "no"})",
        R"({"prompterWidth": "wide"})",
        R"({"lastTaskID": "not-a-uuid"})",
        R"({"lastTaskID": 7})",
        R"({"health": []})",
        R"({"health": {"water": {"on": true}}})",
        R"({"health": {"eyes": null}})",
        R"({"waterReminder": "yes"})",
        R"({"waterReminder": true, "waterMinutes": "45"})",
        R"({"walkReminder": 1})",
        R"({"customReminders": [{"rule": "sometimes"}]})",
        R"({"customReminders": {}})",
        R"({"shortcuts": {"record": {"keyCode": 1}}})",
        R"({"telegramOwnerChatID": 42})",
        R"({"telegramAllowedChats": [{"id": 42, "name": "Me"}]})",
        R"({"lockedApps": ["org.example.Mail", 1]})",
        R"({"hiddenTools": "disk"})",
        R"({"backdropMix": {"rain": "loud"}})",
        R"({"backdropPresets": [{"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "name": "x", "symbol": "y"}]})",
        R"({"backdropCategoryPresets": {"x": "nope"}})",
        R"({"backdropDayparts": {"morning": 1}})",
        // A sound first key does not save a broken last one.
        R"({"userName": "Ada", "backdropInNotch": "yes"})",
    };
    // Nothing is returned when reading throws, so a caller never sees a record that is half read.
    for (const char* text : cases)
        EXPECT_THROW(read(text), DecodeError) << text;
}

// Older keys carried into the current fields, and the settings they leave alone.
TEST(PreferencesReading, LegacyKeysAreCarriedOver) {
    // A legacy key counts only where the current one is missing or null, which is why a wrongly
    // typed showCat is harmless beside showJorv. For health this is decided per entry: a stored
    // walk stays while water is still filled in from its old keys. The reminder key decides
    // whether an entry is made; minutes alone make none, and missing minutes become 120 for water
    // and 60 for walking. An owner chat id that is not empty becomes the one allowed chat, and " "
    // counts as not empty because nothing is trimmed.
    struct Case {
        const char* input;
        // The one current field that the case looks at; the others are not compared.
        const char* key;
        const char* expected;
    } cases[] = {
        {R"({"showCat": false})", "showJorv", "false"},
        {R"({"showCat": null})", "showJorv", "true"},
        {R"({"showJorv": true, "showCat": false})", "showJorv", "true"},
        {R"({"showJorv": false, "showCat": true})", "showJorv", "false"},
        {R"({"showJorv": null, "showCat": false})", "showJorv", "false"},
        {R"({"showJorv": true, "showCat": "unread"})", "showJorv", "true"},

        {R"({"waterReminder": false})", "health", R"({"water": {"on": false, "minutes": 120}})"},
        {R"({"waterReminder": false, "waterMinutes": 45})", "health",
         R"({"water": {"on": false, "minutes": 45}})"},
        {R"({"waterReminder": true, "waterMinutes": null})", "health",
         R"({"water": {"on": true, "minutes": 120}})"},
        {R"({"waterReminder": true, "waterMinutes": -3})", "health",
         R"({"water": {"on": true, "minutes": -3}})"},
        {R"({"waterMinutes": 45})", "health", "{}"},
        {R"({"waterReminder": null, "waterMinutes": 45})", "health", "{}"},
        {R"({"walkReminder": true})", "health", R"({"walk": {"on": true, "minutes": 60}})"},
        {R"({"waterReminder": true, "walkReminder": false, "walkMinutes": 5})", "health",
         R"({"water": {"on": true, "minutes": 120}, "walk": {"on": false, "minutes": 5}})"},
        {R"({"health": {"water": {"on": true, "minutes": 10}}, "waterReminder": false, "waterMinutes": "unread"})",
         "health", R"({"water": {"on": true, "minutes": 10}})"},
        {R"({"health": {"walk": {"on": false, "minutes": 5}}, "waterReminder": true, "walkReminder": true})",
         "health", R"({"walk": {"on": false, "minutes": 5}, "water": {"on": true, "minutes": 120}})"},

        {R"({"telegramOwnerChatID": "123"})", "telegramAllowedChats",
         R"([{"id": "123", "name": "Linked chat"}])"},
        {R"({"telegramOwnerChatID": "123"})", "telegramOwnerChatID", R"("123")"},
        {R"({"telegramOwnerChatID": "123", "telegramAllowedChats": [{"id": "9", "name": "Me"}]})",
         "telegramAllowedChats", R"([{"id": "9", "name": "Me"}])"},
        {R"({"telegramOwnerChatID": "123", "telegramAllowedChats": null})", "telegramAllowedChats",
         R"([{"id": "123", "name": "Linked chat"}])"},
        // A list the user emptied stays empty (see AChatTheUserRemovedStaysRemoved).
        {R"({"telegramOwnerChatID": "123", "telegramAllowedChats": []})", "telegramAllowedChats", "[]"},
        {R"({"telegramOwnerChatID": " "})", "telegramAllowedChats",
         R"([{"id": " ", "name": "Linked chat"}])"},
        {R"({"telegramOwnerChatID": ""})", "telegramAllowedChats", "[]"},
        {R"({"telegramOwnerChatID": null})", "telegramAllowedChats", "[]"},
    };
    // Both sides are put into the same compact form, so the key order inside the expected health
    // objects has no effect.
    for (const Case& c : cases)
        EXPECT_EQ(written(read(c.input), QString::fromLatin1(c.key)), compactText(c.expected)) << c.input;
}

TEST(PreferencesReading, AnOldFileIsWrittenBackInTheCurrentForm) {
    const Preferences p = read(R"({"showCat": false, "waterReminder": true, "waterMinutes": 30,
                                  "walkReminder": false, "telegramOwnerChatID": "77", "idleMinutes": 9})");
    const QJsonObject out = toJson(p);
    // One less than the 82 fields, because the old data names no last task.
    EXPECT_EQ(out.size(), 81);
    // The old keys must go once their values are carried over. Otherwise the file would hold two
    // answers for one setting.
    for (const QString& legacyKey : Preferences::LegacyKeys::all())
        EXPECT_FALSE(out.contains(legacyKey)) << legacyKey.toStdString();
    EXPECT_EQ(compact(out.value("showJorv")), "false");
    // walkReminder came without walkMinutes, so its entry was completed with 60 and is stored that
    // way from now on.
    EXPECT_EQ(compact(out.value("health")), compactText(R"({"water": {"on": true, "minutes": 30},
                                                            "walk": {"on": false, "minutes": 60}})"));
    EXPECT_EQ(compact(out.value("telegramAllowedChats")),
              compactText(R"([{"id": "77", "name": "Linked chat"}])"));
    // A current key beside the old ones is read as usual and is not disturbed by the carry-over.
    EXPECT_EQ(compact(out.value("idleMinutes")), "9");
}

TEST(PreferencesReading, AChatTheUserRemovedStaysRemoved) {
    // No list is stored, so the owner's chat is carried over into it.
    Preferences p = read(R"({"telegramEnabled": true, "telegramOwnerChatID": "123"})");
    ASSERT_EQ(p.telegramAllowedChats.size(), 1);
    // The owner id stays set, so only the stored empty list can tell the next reading that the
    // chat was removed.
    p.telegramAllowedChats.clear();
    // Works because an empty list is written as [] and counts as present. If toJson left it out,
    // chat 123 would be added again on each start.
    const Preferences saved = preferencesFromJson(toJson(p), readingMoment);
    EXPECT_TRUE(saved.telegramAllowedChats.isEmpty());
    EXPECT_EQ(saved.telegramOwnerChatID, "123");
}

// Nothing is clamped, trimmed or checked against the known choices, and
// map entries under unknown keys survive; unknown members do not.
TEST(PreferencesReading, ValuesAreKeptAsStored) {
    // Each value is one that a check might be tempted to correct: a volume of 3, a negative
    // duration, an unknown style, spaces around a name. Empty lists and maps are stored values too
    // and must not be replaced by the built-in affirmations, mix or presets.
    struct Case {
        const char* key;
        const char* value;
    } cases[] = {
        {"backdropVolume", "3"},
        {"focusMinutes", "-10"},
        {"idleMinutes", "0"},
        {"clipboardLimit", "9223372036854775807"},
        {"affirmationStyle", R"("neon")"},
        {"jorvCoat", R"("zebra")"},
        {"userName", R"("  Ada  ")"},
        {"affirmations", "[]"},
        {"backdropMix", "{}"},
        {"backdropPresets", "[]"},
        {"health", R"({"nap": {"on": true, "minutes": 5}, "water": {"on": false, "minutes": 0}})"},
        {"shortcuts", R"({"noSuchAction": {"keyCode": 40, "modifiers": 768}})"},
        {"backdropDayparts", R"({"teatime": "6F9619FF-8B86-D011-B42D-00C04FC964FF"})"},
        {"backdropCategoryPresets", R"({"not a uuid": "6F9619FF-8B86-D011-B42D-00C04FC964FF"})"},
    };
    for (const Case& c : cases) {
        // Builds an object with just this key, for example {"focusMinutes": -10}, so no other
        // field can influence the result.
        const std::string input = std::string("{\"") + c.key + "\": " + c.value + "}";
        const Preferences p = read(input.c_str());
        EXPECT_EQ(written(p, QString::fromLatin1(c.key)), compactText(c.value)) << input;
    }

    // Key names are matched by exact case: "showcat" is not the legacy showCat, so showJorv keeps
    // its default of true. Unknown keys are dropped without an error, which means that saving
    // removes them from the file.
    const QJsonObject out = toJson(read(R"({"noSuchSetting": 1, "showcat": false, "n2nName": "x"})"));
    EXPECT_FALSE(out.contains("noSuchSetting"));
    EXPECT_FALSE(out.contains("showcat"));
    EXPECT_EQ(out.value("showJorv"), QJsonValue(true));
}

TEST(PreferencesReading, RemindersWithoutTimeTakeTheReadingMoment) {
    const Preferences p = read(R"({"customReminders": [{"title": "Stand"}]})");
    ASSERT_EQ(p.customReminders.size(), 1);
    EXPECT_EQ(p.customReminders.first().title, "Stand");
    // The title is read as given and only the missing time is filled in, with the moment passed to
    // the reader and not with the clock.
    EXPECT_EQ(p.customReminders.first().time, readingMoment);

    // fromJson takes no moment, so the time comes from the clock and can only be bracketed. One
    // second of slack on each side allows for a stored time with or without its milliseconds.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const Preferences now = fromJson<Preferences>(object(R"({"customReminders": [{}, {}]})"));
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);
    ASSERT_EQ(now.customReminders.size(), 2);
    EXPECT_GE(now.customReminders[0].time, before);
    EXPECT_LE(now.customReminders[0].time, after);
    // One moment for the whole object.
    EXPECT_EQ(now.customReminders[0].time, now.customReminders[1].time);
}

TEST(PreferencesRoundTrip, EveryFieldSurvivesTheDataFile) {
    const Preferences original = nonDefault();
    const Preferences defaults;
    // Goes all the way to bytes and back. Number formatting, escaping and the strict date and UUID
    // texts take part, which a comparison of JSON objects alone would not cover.
    const QByteArray file = json::encodeDocument(toJson(original));
    const Preferences back = preferencesFromJson(json::decodeDocument(file), readingMoment);

    // The first check guards the test itself: a field left at its default in nonDefault() would
    // pass even if it were never stored, since reading would fill in the same default. A new
    // member therefore has to be given a different value there.
    for (const QString& key : Preferences::CodingKeys::all()) {
        EXPECT_NE(written(original, key), written(defaults, key))
            << "not a changed field: " << key.toStdString();
        EXPECT_EQ(written(back, key), written(original, key)) << key.toStdString();
    }
    // Compares the records themselves as well, in case a difference does not show in the written
    // text.
    EXPECT_TRUE(back == original);
    // All 82 this time, because this record has a last task.
    EXPECT_EQ(toJson(back).size(), 82);
}

} // namespace
