/*
 * Checks the JSON layer that the data files pass through, from single values up to whole
 * documents. Texts of UUIDs and dates are written in one fixed form and read back strictly, where
 * a text that does not fit gives an empty optional. The typed accessors take a value out of an
 * object by key and throw DecodeError instead. Most accessor tests build their object with a small
 * parsing helper, which itself runs the document decoder, so those tests lean on the decoder
 * accepting plain objects.
 */
#include "model/Json.h"

#include <QJsonDocument>
#include <QTimeZone>

#include <limits>

#include <gtest/gtest.h>

namespace {

// Takes object text only: decodeDocument throws DecodeError for broken JSON and for any other
// top-level value.
QJsonObject parse(const char* text) {
    return json::decodeDocument(QByteArray(text));
}

// The id starts out in lower case and with braces, so both have to be changed by the writer and
// cannot pass by luck.
TEST(JsonUuid, WrittenUpperCaseWithoutBraces) {
    const QUuid id = QUuid::fromString(QStringLiteral("{3f2504e0-4f89-41d3-9a0c-0305e82c3301}"));
    EXPECT_EQ(json::uuidText(id), QStringLiteral("3F2504E0-4F89-41D3-9A0C-0305E82C3301"));
}

TEST(JsonUuid, ReadsOnlyTheExactHyphenatedForm) {
    const QUuid expected = QUuid::fromString(QStringLiteral("3F2504E0-4F89-41D3-9A0C-0305E82C3301"));
    // Letter case is free, the layout is not. The case 3F2504E04-F89-... has the right 36
    // characters but its first hyphen one place late, so a check of the length alone would let it
    // through; the neighbours with 35 and 37 characters test the length itself.
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"3F2504E0-4F89-41D3-9A0C-0305E82C3301", true},
        {"3f2504e0-4f89-41d3-9a0c-0305e82c3301", true},
        {"3f2504E0-4F89-41d3-9A0C-0305e82c3301", true},
        {"{3F2504E0-4F89-41D3-9A0C-0305E82C3301}", false},
        {"3F2504E04F8941D39A0C0305E82C3301", false},
        {"3F2504E0-4F89-41D3-9A0C-0305E82C330", false},
        {"3F2504E0-4F89-41D3-9A0C-0305E82C33011", false},
        {"3F2504E0-4F89-41D3-9A0C-0305E82C330G", false},
        {"3F2504E04-F89-41D3-9A0C-0305E82C3301", false},
        {" 3F2504E0-4F89-41D3-9A0C-0305E82C3301", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const auto id = json::uuidFromText(QString::fromLatin1(c.text));
        EXPECT_EQ(id.has_value(), c.ok) << c.text;
        // EXPECT_EQ does not stop the test, so the id is tested again here before it is
        // dereferenced.
        if (c.ok && id) {
            EXPECT_EQ(*id, expected) << c.text;
        }
    }
    // The all-zero UUID is a value like any other. QUuid uses the same null value to report a
    // failed parse, so a reader that judged success by isNull() would wrongly refuse this text.
    EXPECT_EQ(json::uuidFromText(QStringLiteral("00000000-0000-0000-0000-000000000000")), QUuid());
}

TEST(JsonDate, WrittenInUtcWithWholeSeconds) {
    // Berlin is two hours ahead of UTC in July, so 14:05:09.999 becomes 12:05:09. The 999
    // milliseconds are cut off, not rounded up to second 10.
    const QDateTime berlin(QDate(2026, 7, 1), QTime(14, 5, 9, 999), QTimeZone("Europe/Berlin"));
    EXPECT_EQ(json::dateText(berlin), QStringLiteral("2026-07-01T12:05:09Z"));
    // The year is padded to four digits: year 9 is written as 0009.
    EXPECT_EQ(json::dateText(QDateTime(QDate(9, 1, 2), QTime(3, 4, 5), Qt::UTC)),
              QStringLiteral("0009-01-02T03:04:05Z"));
}

TEST(JsonDate, WritingAnInvalidDateFails) {
    EXPECT_THROW(json::dateText(QDateTime()), EncodeError);
    // Qt holds the year 10000 as a valid date, but it needs five digits and so has no place in the
    // four-digit form.
    EXPECT_THROW(json::dateText(QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC)), EncodeError);
}

TEST(JsonDate, ReadsZuluAndNumericOffsets) {
    // Each accepted text names this same moment. With +01:00 one hour is taken off 10:30:15, with
    // -05:30 five and a half hours are added to 04:00:15, and 23:30:15-10:00 on 1 March crosses
    // midnight into 2 March.
    const QDateTime expected(QDate(2026, 3, 2), QTime(9, 30, 15), Qt::UTC);
    struct Case {
        const char* text;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"2026-03-02T09:30:15Z", expected},
        {"2026-03-02T10:30:15+01:00", expected},
        {"2026-03-02T04:00:15-05:30", expected},
        {"2026-03-02T11:30:15+0200", expected},
        {"2026-03-02T09:30:15-00:00", expected},
        {"2026-03-01T23:30:15-10:00", expected},
        // Whole seconds only, like the decoder the data files came from.
        {"2026-03-02T09:30:15.000Z", std::nullopt},
        {"2026-03-02T09:30:15.5Z", std::nullopt},
        {"2026-03-02T09:30:15", std::nullopt},
        {"2026-03-02T09:30Z", std::nullopt},
        {"2026-03-02", std::nullopt},
        {"2026-03-02 09:30:15Z", std::nullopt},
        {"2026-03-02t09:30:15z", std::nullopt},
        {"2026-13-02T09:30:15Z", std::nullopt},
        {"2026-02-30T09:30:15Z", std::nullopt},
        {"2026-03-02T24:00:00Z", std::nullopt},
        {"2026-03-02T09:60:00Z", std::nullopt},
        {"2026-03-02T09:30:60Z", std::nullopt},
        {"2026-03-02T09:30:15+24:00", std::nullopt},
        {"2026-03-02T09:30:15+01", std::nullopt},
        {"2026-03-02T09:30:15+01:0", std::nullopt},
        {"2026-03-02T09:30:15Z ", std::nullopt},
        {"+2026-03-02T09:30:15Z", std::nullopt},
        {"20260302T093015Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = json::dateFromText(QString::fromLatin1(c.text));
        EXPECT_EQ(got.has_value(), c.expected.has_value()) << c.text;
        if (got && c.expected) {
            EXPECT_EQ(*got, *c.expected) << c.text;
            // QDateTime compares moments, so a result kept in another offset would still be equal
            // above; the time spec needs its own check.
            EXPECT_EQ(got->timeSpec(), Qt::UTC) << c.text;
        }
    }
}

TEST(JsonDate, TextRoundTrip) {
    // Edges of the range: the epoch, the second before it (a negative count), a leap day and the
    // last second that a four-digit year can express.
    const QDateTime moments[] = {
        QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59), Qt::UTC),
        QDateTime(QDate(2024, 2, 29), QTime(12, 0, 1), Qt::UTC),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC),
    };
    for (const QDateTime& m : moments)
        EXPECT_EQ(json::dateFromText(json::dateText(m)), m) << json::dateText(m).toStdString();
}

TEST(JsonInteger, ExactThroughTheDocumentCoder) {
    // A double holds each whole number only up to 2^53. If the coder went through doubles, 2^53 +
    // 1 would come back as 2^53 and the largest qint64 as 2^63, which no longer fits.
    const qint64 values[] = {0,
                             -1,
                             qint64(1) << 53,
                             (qint64(1) << 53) + 1,
                             qint64(1) << 62,
                             std::numeric_limits<qint64>::max(),
                             std::numeric_limits<qint64>::min()};
    for (qint64 v : values) {
        QJsonObject o;
        o.insert(QStringLiteral("n"), v);
        const QJsonObject back = json::decodeDocument(json::encodeDocument(o));
        EXPECT_EQ(json::integer(back, "n"), v);
    }
}

TEST(JsonInteger, RejectsWhatIsNoInteger) {
    // 9223372036854775808 is 2^63, one more than the largest qint64, so it must be refused and not
    // wrapped or clamped. Strings and booleans are not converted, and a missing key is refused
    // like a wrong value.
    struct Case {
        const char* doc;
        std::optional<qint64> expected;
    } cases[] = {
        {R"({"n": 42})", 42},
        {R"({"n": -7})", -7},
        // An integral value with a fraction part written out is that integer.
        {R"({"n": 3.0})", 3},
        {R"({"n": 1e3})", 1000},
        {R"({"n": 1.5})", std::nullopt},
        {R"({"n": -0.25})", std::nullopt},
        {R"({"n": 9223372036854775808})", std::nullopt},
        {R"({"n": 1e300})", std::nullopt},
        {R"({"n": "42"})", std::nullopt},
        {R"({"n": true})", std::nullopt},
        {R"({"n": null})", std::nullopt},
        {R"({"n": [1]})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const auto& c : cases) {
        // Parsed outside EXPECT_THROW, so that a malformed test document is not mistaken for the
        // expected DecodeError of the accessor.
        const QJsonObject o = parse(c.doc);
        if (c.expected) {
            EXPECT_EQ(json::integer(o, "n"), *c.expected) << c.doc;
        } else {
            EXPECT_THROW(json::integer(o, "n"), DecodeError) << c.doc;
        }
    }
}

// A whole number such as 4 is fine where a fraction is allowed, but text that looks like a number
// is not converted.
TEST(JsonNumber, AcceptsAnyNumberOnly) {
    EXPECT_DOUBLE_EQ(json::number(parse(R"({"n": 1.25})"), "n"), 1.25);
    EXPECT_DOUBLE_EQ(json::number(parse(R"({"n": 4})"), "n"), 4.0);
    EXPECT_THROW(json::number(parse(R"({"n": "1.25"})"), "n"), DecodeError);
    EXPECT_THROW(json::number(parse(R"({"n": false})"), "n"), DecodeError);
    EXPECT_THROW(json::number(parse(R"({"n": null})"), "n"), DecodeError);
}

TEST(JsonAccess, RequiredKeysRejectMissingNullAndWrongType) {
    // One value of each kind, so that a wrong-type check can simply ask for a neighbour's key.
    const QJsonObject o = parse(R"({"s": "x", "b": true, "n": null, "a": [], "o": {},
                                   "u": "3F2504E0-4F89-41D3-9A0C-0305E82C3301", "d": "2026-01-01T00:00:00Z"})");
    EXPECT_EQ(json::string(o, "s"), QStringLiteral("x"));
    EXPECT_TRUE(json::boolean(o, "b"));
    EXPECT_TRUE(json::array(o, "a").isEmpty());
    EXPECT_TRUE(json::object(o, "o").isEmpty());
    EXPECT_THROW(json::string(o, "missing"), DecodeError);
    EXPECT_THROW(json::string(o, "n"), DecodeError);
    EXPECT_THROW(json::string(o, "b"), DecodeError);
    EXPECT_THROW(json::boolean(o, "s"), DecodeError);
    EXPECT_THROW(json::array(o, "o"), DecodeError);
    EXPECT_THROW(json::object(o, "a"), DecodeError);
    // Right JSON type, wrong content: "x" is a string but no UUID, and below the UUID text is a
    // string but no date. Both throw here, although the text readers report the same thing with an
    // empty optional.
    EXPECT_THROW(json::uuid(o, "s"), DecodeError);
    EXPECT_THROW(json::date(o, "u"), DecodeError);
    EXPECT_THROW(json::date(o, "b"), DecodeError);
}

// Only absence and null give an empty result. A present value of the wrong kind still throws, so
// damaged data is not taken for a setting that was left out.
TEST(JsonAccess, OptionalKeysTreatNullAsAbsentButNotWrongTypes) {
    const QJsonObject o = parse(R"({"n": null, "s": "x", "i": 5, "bad": 5.5})");
    EXPECT_FALSE(json::optString(o, "missing"));
    EXPECT_FALSE(json::optString(o, "n"));
    EXPECT_FALSE(json::optUuid(o, "n"));
    EXPECT_FALSE(json::optDate(o, "n"));
    // The key is in the object, yet null counts as not present.
    EXPECT_FALSE(json::present(o, "n"));
    EXPECT_EQ(json::optString(o, "s"), QStringLiteral("x"));
    EXPECT_EQ(json::optInteger(o, "i"), 5);
    EXPECT_THROW(json::optInteger(o, "bad"), DecodeError);
    EXPECT_THROW(json::optBoolean(o, "s"), DecodeError);
    EXPECT_THROW(json::optUuid(o, "s"), DecodeError);
    EXPECT_THROW(json::optDate(o, "s"), DecodeError);
    EXPECT_THROW(json::optNumber(o, "s"), DecodeError);
}

TEST(JsonDocument, DecodeRejectsInvalidJsonAndNonObjects) {
    // Broken syntax comes first, then valid JSON whose top level is no object, and last a complete
    // object with text left over behind it.
    const char* bad[] = {"", "{", "{\"a\": 1,}", "[1, 2]", "\"text\"", "42", "null", "{\"a\": 1} x"};
    for (const char* text : bad)
        EXPECT_THROW(json::decodeDocument(QByteArray(text)), DecodeError) << text;
    // Whitespace around the object is allowed, unlike other trailing text.
    EXPECT_EQ(json::decodeDocument(" {\"a\" : [ 1 ] }\n").value(QStringLiteral("a")).toArray().size(), 1);
}

TEST(JsonDocument, EncodeSortsKeysAndIndentsByFourSpaces) {
    // Keys are given out of order here and in the outer object. "categories" sorts before
    // "categoryID" because they first differ at "i" and "y".
    QJsonObject inner{{QStringLiteral("b"), 1}, {QStringLiteral("a"), true}};
    QJsonObject o{{QStringLiteral("zeta"), QStringLiteral("z")},
                  {QStringLiteral("categoryID"), 1},
                  {QStringLiteral("categories"), QJsonArray{inner}}};
    // Compared byte by byte, so the indent, the line breaks and the newline after the last brace
    // are all part of the format.
    EXPECT_EQ(json::encodeDocument(o), QByteArray("{\n"
                                                  "    \"categories\": [\n"
                                                  "        {\n"
                                                  "            \"a\": true,\n"
                                                  "            \"b\": 1\n"
                                                  "        }\n"
                                                  "    ],\n"
                                                  "    \"categoryID\": 1,\n"
                                                  "    \"zeta\": \"z\"\n"
                                                  "}\n"));
}

} // namespace
