/*
 * Checks how small settings records are read from JSON, written back and compared, and when a
 * custom reminder next fires. JSON text is decoded into Qt JSON values, then turned into records;
 * custom reminders fill gaps with defaults, while health, hot key, chat and preset records throw
 * DecodeError on a missing key. The firing tests feed tables of cases to one helper, which
 * installs a calendar for a zone and locale before asking the reminder for its next time. That
 * calendar is shared state, so it has to be in place before a call that names no calendar.
 * Expected times are UTC instants, which keeps daylight saving arithmetic visible in the tables.
 */
#include "model/BackdropPreset.h"
#include "model/CustomReminder.h"
#include "model/HealthPref.h"
#include "model/HotKeyCombo.h"
#include "model/TelegramContact.h"

#include "platform/Calendar.h"
#include "support/ScopedCalendar.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// Takes a wall-clock reading in the zone and returns the instant in UTC. Callers here pass
// readings that occur exactly once in their zone; instants around a clock change are written with
// utc() instead, because a skipped or repeated local time would not name one clear instant.
QDateTime inZone(const char* zone, int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone(zone)).toUTC();
}

QJsonObject parse(const char* text) {
    return json::decodeDocument(QByteArray(text));
}

// Any JSON value, given as text.
QJsonValue value(const char* text) {
    // The decoder hands back an object, so the text is wrapped under a key and taken out again.
    // This lets a test supply an array or a scalar, which parse() could not return.
    return json::decodeDocument(QByteArray("{\"v\": ") + text + "}").value(QStringLiteral("v"));
}

// Builds on make(), so fields other than the rule keep whatever make() sets for that time.
CustomReminder reminder(CustomReminder::Rule rule, const QDateTime& time) {
    CustomReminder r = CustomReminder::make(time);
    r.rule = rule;
    return r;
}

// Used in failure messages: an empty optional prints as "absent" rather than being dereferenced.
// The ISO format leaves out milliseconds.
std::string text(const std::optional<QDateTime>& d) {
    return d ? d->toString(Qt::ISODate).toStdString() : std::string("absent");
}

// ---- reading and writing a custom reminder ----

TEST(CustomReminderJson, MissingKeysTakeTheDefaults) {
    // The moment of reading is passed in, so the default for a missing time can be compared
    // exactly instead of against a running clock.
    const QDateTime reading = utc(2026, 3, 2, 9, 15);
    const CustomReminder r = customReminderFromJson(parse(R"({"title": "Stand up"})"), reading);
    EXPECT_EQ(r.title, QStringLiteral("Stand up"));
    EXPECT_EQ(r.rule, CustomReminder::Rule::once);
    EXPECT_EQ(r.time, reading);
    EXPECT_EQ(r.minutes, 60);
    EXPECT_TRUE(r.enabled);
    EXPECT_EQ(r.colorHex, QStringLiteral("#FFA94D"));
    EXPECT_FALSE(r.nextFire);
    EXPECT_FALSE(r.id.isNull());
    // A missing id is replaced by a new one on each read, so two reads of id-less documents must
    // not yield the same reminder.
    EXPECT_NE(customReminderFromJson(parse("{}"), reading).id, r.id);

    const QJsonObject back = toJson(r);
    // QJsonObject sorts its keys, hence the alphabetical list. An unset nextFire is left out
    // rather than written as null, which gives seven keys; with it set, the next test counts
    // eight.
    EXPECT_EQ(back.keys(), QStringList({"colorHex", "enabled", "id", "minutes", "rule", "time", "title"}));
    EXPECT_EQ(back.value(QStringLiteral("rule")).toString(), QStringLiteral("once"));
}

TEST(CustomReminderJson, NullTakesTheDefaultAndPresentValuesWin) {
    const QDateTime reading = utc(2026, 3, 2, 9, 15);
    // An explicit null must behave like a missing key for each field, including id, where it must
    // not fail as a malformed UUID.
    const CustomReminder nulls = customReminderFromJson(
        parse(R"({"id": null, "title": null, "rule": null, "time": null, "minutes": null,
                  "enabled": null, "colorHex": null, "nextFire": null})"),
        reading);
    EXPECT_EQ(nulls.title, QStringLiteral("Reminder"));
    EXPECT_EQ(nulls.time, reading);
    EXPECT_EQ(nulls.minutes, 60);
    EXPECT_FALSE(nulls.nextFire);

    const CustomReminder r = customReminderFromJson(
        parse(R"({"id": "9a0c0305-e82c-3301-3f25-04e04f8941d3", "title": "Stretch", "rule": "interval",
                  "time": "2026-03-01T08:00:00Z", "minutes": 90, "enabled": false, "colorHex": "#4DABF7",
                  "nextFire": "2026-03-02T10:00:00+01:00"})"),
        reading);
    // The id is read from lower-case text but written in upper case, so comparing the texts needs
    // the upper-case form.
    EXPECT_EQ(json::uuidText(r.id), QStringLiteral("9A0C0305-E82C-3301-3F25-04E04F8941D3"));
    EXPECT_EQ(r.rule, CustomReminder::Rule::interval);
    EXPECT_EQ(r.time, utc(2026, 3, 1, 8));
    EXPECT_EQ(r.minutes, 90);
    EXPECT_FALSE(r.enabled);
    // The offset is applied on reading: 10:00 at +01:00 is 09:00 UTC.
    EXPECT_EQ(r.nextFire, utc(2026, 3, 2, 9));
    EXPECT_EQ(toJson(r).size(), 8);
    EXPECT_EQ(customReminderFromJson(toJson(r), reading), r);
}

TEST(CustomReminderJson, WrongTypesAndUnknownRulesFail) {
    // A present value is never coerced or replaced by a default. "Daily" fails because rule names
    // are case-sensitive, "60" and 7.5 because minutes must be a whole number, 0 because it is not
    // a boolean, and the time ending in .5Z because fractional seconds are rejected. The last
    // entry is an array where an object is required.
    const char* bad[] = {
        R"({"rule": "hourly"})",   R"({"rule": "Daily"})",
        R"({"rule": 1})",          R"({"minutes": "60"})",
        R"({"minutes": 7.5})",     R"({"enabled": "false"})",
        R"({"enabled": 0})",       R"({"title": 3})",
        R"({"colorHex": true})",   R"({"id": "reminder-1"})",
        R"({"time": "tomorrow"})", R"({"time": "2026-03-02T09:00:00.5Z"})",
        R"({"nextFire": 0})",      R"(["title"])",
    };
    for (const char* doc : bad)
        EXPECT_THROW(customReminderFromJson(value(doc), utc(2026, 3, 2)), DecodeError) << doc;
}

TEST(CustomReminderRule, RawValues) {
    // Going to the raw text and back for the whole list catches a rule that can be written but not
    // read.
    for (CustomReminder::Rule r : CustomReminder::allRules())
        EXPECT_EQ(CustomReminder::ruleFromRaw(CustomReminder::ruleRaw(r)), r);
    EXPECT_EQ(CustomReminder::allRules().size(), 4);
    EXPECT_EQ(CustomReminder::ruleRaw(CustomReminder::Rule::weekdays), QStringLiteral("weekdays"));
    EXPECT_FALSE(CustomReminder::ruleFromRaw(QStringLiteral("weekly")));
}

// ---- next firing ----

struct FireCase {
    const char* name;
    CustomReminder::Rule rule;
    // The once rule uses this as a full instant. Daily and weekdays take just its hour and minute,
    // as read in the calendar's zone, so the date may lie far in the past.
    QDateTime time;
    // Exclusive bound: a firing exactly at this instant does not count, and the search moves on to
    // the next one.
    QDateTime after;
    // Empty when the rule yields no date, as for a once reminder already reached or for the
    // interval rule.
    std::optional<QDateTime> expected;
};

void expectFires(const char* zone, const char* locale, std::initializer_list<FireCase> cases) {
    // Must outlive the loop, since nextFireAfter() is called without a calendar and falls back to
    // the current one.
    ScopedCalendar scope(zone, locale);
    for (const auto& c : cases) {
        const auto got = reminder(c.rule, c.time).nextFireAfter(c.after);
        EXPECT_EQ(got, c.expected) << zone << ": " << c.name << ": got " << text(got) << ", want "
                                   << text(c.expected);
    }
}

TEST(CustomReminderNextFire, OnceDailyWeekdaysInterval) {
    using R = CustomReminder::Rule;
    // Shorthand for Berlin wall-clock times. In the seconds case the reminder is stored at
    // 09:00:42 and asked at 09:00:10; if seconds counted, it would fire 32 seconds later, but the
    // expected answer is 09:00:00 the next day.
    auto b = [](int y, int mo, int d, int h, int mi, int s = 0) {
        return inZone("Europe/Berlin", y, mo, d, h, mi, s);
    };
    // 2 March 2026 is a Monday; 6 March a Friday.
    expectFires(
        "Europe/Berlin", "de_DE",
        {
            {"once, a minute before", R::once, b(2026, 3, 2, 9, 0), b(2026, 3, 2, 8, 59),
             b(2026, 3, 2, 9, 0)},
            {"once, exactly at", R::once, b(2026, 3, 2, 9, 0), b(2026, 3, 2, 9, 0), std::nullopt},
            {"once, past", R::once, b(2026, 3, 2, 9, 0), b(2026, 3, 3, 9, 0), std::nullopt},
            {"daily, exactly at", R::daily, b(2026, 1, 5, 9, 0), b(2026, 3, 2, 9, 0), b(2026, 3, 3, 9, 0)},
            {"daily, earlier", R::daily, b(2026, 1, 5, 9, 0), b(2026, 3, 2, 8, 0), b(2026, 3, 2, 9, 0)},
            {"daily ignores the seconds of time", R::daily, b(2026, 1, 5, 9, 0, 42), b(2026, 3, 2, 9, 0, 10),
             b(2026, 3, 3, 9, 0)},
            {"daily, across a year end", R::daily, b(2026, 1, 5, 7, 45), b(2026, 12, 31, 20, 0),
             b(2027, 1, 1, 7, 45)},
            {"weekdays, Friday after the time", R::weekdays, b(2026, 1, 5, 9, 0), b(2026, 3, 6, 10, 0),
             b(2026, 3, 9, 9, 0)},
            {"weekdays, Friday before the time", R::weekdays, b(2026, 1, 5, 9, 0), b(2026, 3, 6, 8, 0),
             b(2026, 3, 6, 9, 0)},
            {"weekdays, Saturday", R::weekdays, b(2026, 1, 5, 9, 0), b(2026, 3, 7, 12, 0),
             b(2026, 3, 9, 9, 0)},
            {"weekdays, Monday exactly at", R::weekdays, b(2026, 1, 5, 9, 0), b(2026, 3, 9, 9, 0),
             b(2026, 3, 10, 9, 0)},
            {"interval never has a date", R::interval, b(2026, 3, 2, 9, 0), b(2026, 3, 1, 0, 0),
             std::nullopt},
        });
}

TEST(CustomReminderNextFire, WeekendComesFromTheLocale) {
    using R = CustomReminder::Rule;
    // In Israel the weekend is Friday and Saturday: 5 March 2026 is a Thursday.
    auto j = [](int y, int mo, int d, int h, int mi) { return inZone("Asia/Jerusalem", y, mo, d, h, mi); };
    // From Thursday 10:00 the search passes Friday 6 and Saturday 7 March and lands on Sunday the
    // 8th. A fixed Monday-to-Friday week would answer Friday instead.
    expectFires("Asia/Jerusalem", "he_IL",
                {
                    {"Thursday after the time", R::weekdays, j(2026, 1, 5, 9, 0), j(2026, 3, 5, 10, 0),
                     j(2026, 3, 8, 9, 0)},
                    {"Friday", R::weekdays, j(2026, 1, 5, 9, 0), j(2026, 3, 6, 8, 0), j(2026, 3, 8, 9, 0)},
                });
}

TEST(CustomReminderNextFire, DaylightSavingInBerlin) {
    using R = CustomReminder::Rule;
    // 29 March 2026: 02:00 CET jumps to 03:00 CEST. 25 October 2026: 03:00 CEST
    // falls back to 02:00 CET, so 02:00-03:00 happens twice.
    const QDateTime at0230 = inZone("Europe/Berlin", 2026, 1, 5, 2, 30);
    // Winter 09:00 is 08:00 UTC, but after the spring change the same wall-clock time is 07:00
    // UTC. Adding 24 hours to the previous instant would drift by an hour.
    const QDateTime at0900 = inZone("Europe/Berlin", 2026, 1, 5, 9, 0);
    expectFires(
        "Europe/Berlin", "de_DE",
        {
            {"skipped 02:30 gives the next existing time", R::daily, at0230, utc(2026, 3, 28, 12),
             utc(2026, 3, 29, 1, 0)},
            {"just before the jump", R::daily, at0230, utc(2026, 3, 29, 0, 59, 59), utc(2026, 3, 29, 1, 0)},
            {"at the jump, the next day", R::daily, at0230, utc(2026, 3, 29, 1, 0), utc(2026, 3, 30, 0, 30)},
            {"09:00 keeps its wall-clock time", R::daily, at0900, utc(2026, 3, 28, 9), utc(2026, 3, 29, 7)},
            {"repeated 02:30: the first one", R::daily, at0230, utc(2026, 10, 24, 12),
             utc(2026, 10, 25, 0, 30)},
            {"repeated 02:30: not again the same night", R::daily, at0230, utc(2026, 10, 25, 0, 30),
             utc(2026, 10, 26, 1, 30)},
            {"between the two 02:30s", R::daily, at0230, utc(2026, 10, 25, 1, 0), utc(2026, 10, 26, 1, 30)},
            {"weekdays over the spring weekend", R::weekdays, at0900, utc(2026, 3, 27, 10),
             utc(2026, 3, 30, 7)},
            {"weekdays over the autumn weekend", R::weekdays, at0230, utc(2026, 10, 23, 10),
             utc(2026, 10, 26, 1, 30)},
        });
}

TEST(CustomReminderNextFire, DaylightSavingInNewYork) {
    using R = CustomReminder::Rule;
    // 8 March 2026: 02:00 EST jumps to 03:00 EDT. 1 November 2026: 02:00 EDT
    // falls back to 01:00 EST, so 01:00-02:00 happens twice.
    const QDateTime at0230 = inZone("America/New_York", 2026, 1, 5, 2, 30);
    // On 1 November 01:30 comes first in EDT, 05:30 UTC, then in EST, 06:30 UTC. Asking from 05:30
    // must skip the second and give 2 November.
    const QDateTime at0130 = inZone("America/New_York", 2026, 1, 5, 1, 30);
    const QDateTime at0900 = inZone("America/New_York", 2026, 1, 5, 9, 0);
    expectFires(
        "America/New_York", "en_US",
        {
            {"skipped 02:30", R::daily, at0230, utc(2026, 3, 7, 17), utc(2026, 3, 8, 7, 0)},
            {"after the skipped day", R::daily, at0230, utc(2026, 3, 8, 7, 0), utc(2026, 3, 9, 6, 30)},
            {"repeated 01:30: the first one (EDT)", R::daily, at0130, utc(2026, 10, 31, 17),
             utc(2026, 11, 1, 5, 30)},
            {"repeated 01:30: the second is skipped", R::daily, at0130, utc(2026, 11, 1, 5, 30),
             utc(2026, 11, 2, 6, 30)},
            {"weekdays from Friday over the DST weekend", R::weekdays, at0900, utc(2026, 3, 6, 15),
             utc(2026, 3, 9, 13)},
        });
}

TEST(CustomReminderNextFire, DayStartingAfterMidnight) {
    using R = CustomReminder::Rule;
    // Havana moves 00:00 to 01:00 on 8 March 2026: that day has no 00:30.
    const QDateTime at0030 = inZone("America/Havana", 2026, 1, 5, 0, 30);
    expectFires(
        "America/Havana", "en_US",
        {
            {"00:30 on the skipped midnight", R::daily, at0030, utc(2026, 3, 7, 12), utc(2026, 3, 8, 5, 0)},
            {"the day after", R::daily, at0030, utc(2026, 3, 8, 5, 0), utc(2026, 3, 9, 4, 30)},
        });
}

TEST(CustomReminderNextFire, UsesTheCurrentCalendarUnlessOneIsGiven) {
    // 08:00 UTC in January reads 09:00 in Berlin; in July Berlin's 09:00 is 07:00 UTC.
    const CustomReminder r = reminder(CustomReminder::Rule::daily, utc(2026, 1, 5, 8, 0));
    const Calendar berlin(QTimeZone("Europe/Berlin"), QLocale("de_DE"));
    const QDateTime after = utc(2026, 7, 1, 12);
    {
        ScopedCalendar scope("UTC", "en_GB");
        EXPECT_EQ(r.nextFireAfter(after), utc(2026, 7, 2, 8));
        // The calendar argument wins over the installed UTC one: Berlin's 09:00 in July is 07:00
        // UTC, against 08:00 for the call above.
        EXPECT_EQ(r.nextFireAfter(after, berlin), utc(2026, 7, 2, 7));
    }
    {
        ScopedCalendar scope("Europe/Berlin", "de_DE");
        EXPECT_EQ(r.nextFireAfter(after), utc(2026, 7, 2, 7));
    }
}

TEST(CustomReminderNextFire, StoredStateDoesNotMatter) {
    ScopedCalendar scope("Europe/Berlin", "de_DE");
    CustomReminder r = reminder(CustomReminder::Rule::daily, utc(2026, 1, 5, 8, 0));
    // Taken before the fields change, so the later call is compared with the same reminder in its
    // initial state. Being disabled or holding a cached nextFire in 2030 must not alter the
    // result.
    const auto expected = r.nextFireAfter(utc(2026, 3, 2, 12));
    r.enabled = false;
    r.minutes = 5;
    r.nextFire = utc(2030, 1, 1);
    EXPECT_EQ(r.nextFireAfter(utc(2026, 3, 2, 12)), expected);
}

// ---- health breaks, hot keys, chats ----

TEST(SmallRecordsJson, StrictReadingWithoutDefaults) {
    struct Case {
        const char* doc;
        // Tells which record types accept the document. Each row is read as all three types, so a
        // document valid for one also proves that the other two reject it.
        bool health, hotKey, chat;
    } cases[] = {
        {R"({"on": true, "minutes": 45})", true, false, false},
        {R"({"on": true})", false, false, false},
        {R"({"minutes": 45})", false, false, false},
        {R"({"on": "true", "minutes": 45})", false, false, false},
        {R"({"on": true, "minutes": 45.5})", false, false, false},
        {R"({"on": true, "minutes": null})", false, false, false},
        {R"({"keyCode": 40, "modifiers": 768})", false, true, false},
        {R"({"keyCode": 40})", false, false, false},
        {R"({"keyCode": "40", "modifiers": 768})", false, false, false},
        {R"({"keyCode": 40, "modifiers": false})", false, false, false},
        {R"({"id": "123456789", "name": "Phone"})", false, false, true},
        {R"({"id": 123456789, "name": "Phone"})", false, false, false},
        {R"({"id": "123456789"})", false, false, false},
        {R"({"name": "Phone"})", false, false, false},
    };
    for (const auto& c : cases) {
        const QJsonObject o = parse(c.doc);
        if (c.health) {
            EXPECT_EQ(fromJson<HealthPref>(o), (HealthPref{true, 45})) << c.doc;
        } else {
            EXPECT_THROW(fromJson<HealthPref>(o), DecodeError) << c.doc;
        }
        if (c.hotKey) {
            // The 768 in the document has to equal the command and shift flags combined.
            EXPECT_EQ(fromJson<HotKeyCombo>(o), (HotKeyCombo{40, HotKeyCombo::command | HotKeyCombo::shift}))
                << c.doc;
        } else {
            EXPECT_THROW(fromJson<HotKeyCombo>(o), DecodeError) << c.doc;
        }
        if (c.chat) {
            EXPECT_EQ(fromJson<TelegramContact>(o), (TelegramContact{"123456789", "Phone"})) << c.doc;
        } else {
            EXPECT_THROW(fromJson<TelegramContact>(o), DecodeError) << c.doc;
        }
    }
    // A bare boolean is not an object, so reading fails before any key is looked up.
    EXPECT_THROW(fromJson<HealthPref>(QJsonValue(true)), DecodeError);
}

TEST(SmallRecordsJson, IntegersSurviveTheDocumentCoderExactly) {
    // A double holds 53 significant bits, so 2^62 and 2^62 + 1 would both round to 2^62. Getting
    // them back distinct shows that the values stay 64-bit integers through encoding and decoding.
    const HotKeyCombo combo{qint64(1) << 62, (qint64(1) << 62) + 1};
    const QJsonObject doc{{QStringLiteral("combo"), toJson(combo)}};
    const QJsonObject back = json::decodeDocument(json::encodeDocument(doc));
    EXPECT_EQ(fromJson<HotKeyCombo>(back.value(QStringLiteral("combo"))), combo);

    // Minutes are not range-checked on reading, so a negative number comes back unchanged.
    const HealthPref h{false, -10};
    EXPECT_EQ(fromJson<HealthPref>(toJson(h)), h);
    const TelegramContact chat{QStringLiteral("-1001234567890"), QStringLiteral("Team")};
    EXPECT_EQ(fromJson<TelegramContact>(toJson(chat)), chat);
}

TEST(ShortcutAction, RawValuesAndTitlesInOrder) {
    const QStringList raws{"quickTask", "toggleTimer", "clipboard",  "passwords",
                           "keepAwake", "record",      "transcribe", "backdrop"};
    const QStringList titles{"Power tool",         "Start / stop timer",   "Clipboard",
                             "Passwords & fill",   "Keep awake",           "Start / stop recording",
                             "Transcribe meeting", "Play / pause Backdrop"};
    const auto& all = allShortcutActions();
    // Asserts rather than expects, because the loop uses the same index in raws and titles, which
    // hold eight entries.
    ASSERT_EQ(all.size(), 8);
    for (int i = 0; i < all.size(); ++i) {
        EXPECT_EQ(shortcutActionRaw(all[i]), raws[i]);
        EXPECT_EQ(shortcutActionTitle(all[i]), titles[i]);
        EXPECT_EQ(shortcutActionFromRaw(raws[i]), all[i]);
    }
    EXPECT_FALSE(shortcutActionFromRaw(QStringLiteral("QuickTask")));
}

// ---- Backdrop presets ----

TEST(BackdropPreset, BuiltInsInOrderWithFreshIds) {
    const QList<BackdropPreset> a = BackdropPreset::makeBuiltIn();
    const QList<BackdropPreset> b = BackdropPreset::makeBuiltIn();
    ASSERT_EQ(a.size(), 8);
    const QStringList names{"Rainy caf\u00e9", "Cabin",        "Deep focus", "Seaside",
                            "Night shift",     "Office hours", "Commute",    "Quiet fan"};
    // The loop compares ids at equal positions; the set also catches a repeat within a list or
    // across positions. Two lists of eight must give 16 distinct ids.
    QSet<QUuid> ids;
    for (int i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].name, names[i]);
        EXPECT_EQ(a[i].name, b[i].name);
        EXPECT_EQ(a[i].mix, b[i].mix);
        EXPECT_NE(a[i].id, b[i].id);
        ids.insert(a[i].id);
        ids.insert(b[i].id);
    }
    EXPECT_EQ(ids.size(), 16);
    EXPECT_EQ(a[0].symbol, QStringLiteral("cup.and.saucer.fill"));
    EXPECT_EQ(a[0].mix, (QMap<QString, double>{{"rain", 0.55}, {"cafe", 0.45}}));
    EXPECT_EQ(a[2].mix, (QMap<QString, double>{{"brown", 0.65}, {"focusBeats", 0.3}}));
    EXPECT_EQ(a[4].mix, (QMap<QString, double>{{"crickets", 0.45}, {"wind", 0.25}, {"rain", 0.25}}));
    EXPECT_EQ(a[7].symbol, QStringLiteral("fan.fill"));
    EXPECT_EQ(a[7].mix, (QMap<QString, double>{{"fan", 0.6}, {"pink", 0.25}}));
}

TEST(BackdropPreset, JsonIsStrict) {
    const BackdropPreset p = BackdropPreset::makeBuiltIn().at(1);
    const QJsonObject o = toJson(p);
    EXPECT_EQ(o.keys(), QStringList({"id", "mix", "name", "symbol"}));
    EXPECT_EQ(fromJson<BackdropPreset>(json::decodeDocument(json::encodeDocument(o))), p);
    // Unlike a custom reminder, a preset has no defaults, so removing any one of its four keys
    // must fail. Each pass edits its own copy and leaves the source object whole.
    for (const char* key : {"id", "name", "symbol", "mix"}) {
        QJsonObject missing = o;
        missing.remove(QString::fromLatin1(key));
        EXPECT_THROW(fromJson<BackdropPreset>(missing), DecodeError) << key;
    }
    QJsonObject badLevel = o;
    badLevel.insert(QStringLiteral("mix"), QJsonObject{{QStringLiteral("rain"), QStringLiteral("0.5")}});
    EXPECT_THROW(fromJson<BackdropPreset>(badLevel), DecodeError);
    // A null level is an error, not a silent zero or a dropped sound.
    QJsonObject nullLevel = o;
    nullLevel.insert(QStringLiteral("mix"), QJsonObject{{QStringLiteral("rain"), QJsonValue::Null}});
    EXPECT_THROW(fromJson<BackdropPreset>(nullLevel), DecodeError);
    QJsonObject badMix = o;
    badMix.insert(QStringLiteral("mix"), QJsonArray{0.5});
    EXPECT_THROW(fromJson<BackdropPreset>(badMix), DecodeError);
    // Levels are stored as given.
    QJsonObject loud = o;
    // An integer is accepted where a double is stored, and 3 is not clamped to some maximum.
    loud.insert(QStringLiteral("mix"), QJsonObject{{QStringLiteral("rain"), 3}});
    EXPECT_EQ(fromJson<BackdropPreset>(loud).mix.value(QStringLiteral("rain")), 3.0);
}

} // namespace
