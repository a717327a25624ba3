/*
 * Checks and converts JSON values for the model's readers and writers, and holds the text forms of
 * UUIDs and dates. The keyed readers fetch a member, then hand it to a converter that throws
 * DecodeError naming the key; the optional ones return nothing for a missing or null member but
 * still throw on a wrong type. UUIDs and dates each have a reader and a writer on plain character
 * buffers, and the QString versions wrap these, so both routes accept and produce the same text.
 * Dates are written in UTC with whole seconds, and only moments that can be written back are read.
 */
#include "model/Json.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QVarLengthArray>

namespace json {

namespace {

QString keyText(const char* key) {
    return QString::fromLatin1(key);
}

// Marked as not returning, so callers can go on to use the checked value without an else branch.
[[noreturn]] void fail(const QString& message) {
    throw DecodeError(message);
}

[[noreturn]] void wrongType(const char* what, const char* expected) {
    fail(QStringLiteral("%1: expected %2").arg(keyText(what), QString::fromLatin1(expected)));
}

// A null member counts as present here; it then fails the type check, as in "title: expected a
// string".
QJsonValue required(const QJsonObject& o, const char* key) {
    const auto it = o.constFind(keyText(key));
    if (it == o.constEnd())
        fail(QStringLiteral("missing key \"%1\"").arg(keyText(key)));
    return it.value();
}

// Reads `count` decimal digits at `pos`; -1 when any of them is not a digit.
int digits(const char* text, qsizetype pos, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

constexpr qint64 epochJulianDay = 2440588; // 1970-01-01
// 0001-01-01T00:00:00Z and 9999-12-31T23:59:59Z in seconds since 1970.
constexpr qint64 firstWritableSecond = -62135596800;
constexpr qint64 lastWritableSecond = 253402300799;

} // namespace

QString uuidText(const QUuid& id) {
    char text[36];
    writeUuid(text, id);
    return QString::fromLatin1(text, 36);
}

// Writes exactly 36 characters and no terminating zero, so `out` needs room for 36.
void writeUuid(char* out, const QUuid& id) {
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = id.toRfc4122();
    int at = 0;
    for (int i = 0; i < 16; ++i) {
        // The dashes go before bytes 4, 6, 8 and 10, which puts them at characters 8, 13, 18 and
        // 23, where readUuid expects them.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out[at++] = '-';
        const auto b = static_cast<unsigned char>(bytes.at(i));
        // High half first: the byte 0xA7 becomes "A7".
        out[at++] = hex[b >> 4];
        out[at++] = hex[b & 15];
    }
}

std::optional<QUuid> uuidFromText(const QString& text) {
    // Checked before the copy, since `latin` holds just 36 characters.
    if (text.size() != 36)
        return std::nullopt;
    char latin[36];
    for (qsizetype i = 0; i < 36; ++i) {
        const char16_t c = text.at(i).unicode();
        // Without this test the cast would cut U+0141 down to 0x41, and a foreign letter would
        // pass as the hex digit A.
        if (c >= 0x80)
            return std::nullopt;
        latin[i] = char(c);
    }
    return readUuid(latin, 36);
}

std::optional<QUuid> readUuid(const char* text, qsizetype size) {
    // Exactly 8-4-4-4-12 hex digits; QUuid alone would also take braces.
    if (size != 36)
        return std::nullopt;
    unsigned char bytes[16];
    // Counts hex digits, not characters, so the dashes do not upset the pairing into bytes.
    int at = 0;
    for (qsizetype i = 0; i < 36; ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-')
                return std::nullopt;
            continue;
        }
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            return std::nullopt;
        // The first digit of a pair assigns its byte and the second adds the low half. `bytes`
        // starts uninitialised, so this order matters; the 32 digits fill all 16 bytes.
        if (at % 2 == 0)
            bytes[at / 2] = static_cast<unsigned char>(v << 4);
        else
            bytes[at / 2] |= static_cast<unsigned char>(v);
        ++at;
    }
    return QUuid::fromRfc4122(QByteArrayView(bytes, 16));
}

QString dateText(const QDateTime& moment) {
    char text[20];
    if (!writeDate(text, moment))
        throw EncodeError(QStringLiteral("date out of range"));
    return QString::fromLatin1(text, 20);
}

bool writeDate(char* buf, const QDateTime& moment) {
    // Written by hand: a save formats hundreds of thousands of dates, and the
    // generic formatting path dominated the whole save.
    if (!moment.isValid())
        return false;
    // Both divisions round down, also before 1970, where plain division would round towards zero.
    // For -1 ms, secs is -1, days is -1 and secOfDay is 86399: 1969-12-31T23:59:59Z.
    const qint64 ms = moment.toMSecsSinceEpoch();
    const qint64 secs = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000); // floor: fractions dropped
    qint64 days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
    const qint64 secOfDay = secs - days * 86400;
    // Civil date from days since 1970-01-01 (proleptic Gregorian).
    days += 719468;
    // The shifted day count starts at 1 March of year 0, so a leap day falls at the end of its
    // counted year. An era is 400 years, always 146097 days; `doe` is the day within it, 0 to
    // 146096.
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 doe = days - era * 146097;
    // The year within the era, 0 to 399. The corrections take out the leap days, so that dividing
    // by 365 does not run ahead.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months are numbered from March as 0. For 1970-01-01, doe is 135080, yoe 369 and doy 306; mp
    // is then 10, which gives day 1, month 1 and, as January belongs to the next civil year, 369 +
    // 1600 + 1 = 1970.
    const qint64 mp = (5 * doy + 2) / 153;
    const qint64 day = doy - (153 * mp + 2) / 5 + 1;
    const qint64 month = mp < 10 ? mp + 3 : mp - 9;
    const qint64 year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    // The year has exactly four places. Nothing has been written to `buf` before this point, so a
    // refused date leaves it untouched.
    if (year < 1 || year > 9999)
        return false;
    auto put = [buf](int at, qint64 value, int width) {
        // Fills from the right and pads with zeros: 3 in width 2 becomes "03".
        for (int i = width - 1; i >= 0; --i) {
            buf[at + i] = char('0' + value % 10);
            value /= 10;
        }
    };
    put(0, year, 4);
    buf[4] = '-';
    put(5, month, 2);
    buf[7] = '-';
    put(8, day, 2);
    buf[10] = 'T';
    // A secOfDay of 3725 is written as 01:02:05.
    put(11, secOfDay / 3600, 2);
    buf[13] = ':';
    put(14, secOfDay / 60 % 60, 2);
    buf[16] = ':';
    put(17, secOfDay % 60, 2);
    buf[19] = 'Z';
    return true;
}

std::optional<QDateTime> dateFromText(const QString& text) {
    // Every character of a date is ASCII; anything else fails below anyway.
    QVarLengthArray<char, 32> latin(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Refused before the cast, which could otherwise turn a foreign character into a digit or
        // separator.
        if (c >= 0x80)
            return std::nullopt;
        latin[i] = char(c);
    }
    return readDate(latin.data(), latin.size());
}

// Fractional seconds are refused, as the date decoder of the original data
// files did: every file we write has whole seconds, and accepting more would
// let a hand-edited file load here but nowhere else. A moment that falls
// outside the years 1 to 9999 once its offset is applied is refused too: it
// could be read but never written back.
std::optional<QDateTime> readDate(const char* text, qsizetype size) {
    // yyyy-MM-ddTHH:mm:ss = 19 characters, then the zone.
    if (size < 20)
        return std::nullopt;
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    // The length check above guarantees these 19 characters. A part with a non-digit comes back as
    // -1 and is caught below.
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    // QDate knows the month lengths and leap years, so 2023-02-29 is refused. A leap second,
    // written as 60, is refused as well.
    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;

    int offsetSeconds = 0;
    const char* zone = text + 19;
    const qsizetype zoneSize = size - 19;
    if (zoneSize == 1 && zone[0] == 'Z') {
        offsetSeconds = 0;
    } else {
        const char sign = zone[0];
        if (sign != '+' && sign != '-')
            return std::nullopt;
        // Both stay -1 for a zone of another shape, such as "+05", so the range check below
        // refuses it too.
        int oh = -1, om = -1;
        if (zoneSize == 6 && zone[3] == ':') {
            oh = digits(zone, 1, 2);
            om = digits(zone, 4, 2);
        } else if (zoneSize == 5) {
            oh = digits(zone, 1, 2);
            om = digits(zone, 3, 2);
        }
        if (oh < 0 || om < 0 || oh > 23 || om > 59)
            return std::nullopt;
        offsetSeconds = (oh * 3600 + om * 60) * (sign == '-' ? -1 : 1);
    }
    // The offset is subtracted to reach UTC: 10:00:00+05:30 has an offset of 19800 seconds and
    // becomes 04:30:00Z.
    const qint64 secs =
        (date.toJulianDay() - epochJulianDay) * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
    if (secs < firstWritableSecond || secs > lastWritableSecond)
        return std::nullopt;
    // The result is in UTC and the offset from the text is not kept, so the date is written back
    // with "Z".
    return QDateTime::fromMSecsSinceEpoch(secs * 1000, Qt::UTC);
}

QJsonObject object(const QJsonValue& value, const char* what) {
    if (!value.isObject())
        wrongType(what, "an object");
    return value.toObject();
}

QJsonArray array(const QJsonValue& value, const char* what) {
    if (!value.isArray())
        wrongType(what, "an array");
    return value.toArray();
}

QString toString(const QJsonValue& v, const char* what) {
    if (!v.isString())
        wrongType(what, "a string");
    return v.toString();
}

bool toBoolean(const QJsonValue& v, const char* what) {
    if (!v.isBool())
        wrongType(what, "true or false");
    return v.toBool();
}

qint64 toInteger(const QJsonValue& v, const char* what) {
    if (!v.isDouble())
        wrongType(what, "an integer");
    // toInteger gives the default for a fraction or a value beyond qint64;
    // two different defaults tell that apart from a real value. An integral
    // value written with a fraction part ("3.0") is still that integer.
    const qint64 a = v.toInteger(0);
    const qint64 b = v.toInteger(1);
    if (a != b)
        wrongType(what, "an integer");
    return a;
}

// Whole numbers pass too, since Qt reports every JSON number as a double.
double toNumber(const QJsonValue& v, const char* what) {
    if (!v.isDouble())
        wrongType(what, "a number");
    return v.toDouble();
}

QUuid toUuid(const QJsonValue& v, const char* what) {
    // Two different errors can come from here: a value that is no string fails inside toString,
    // and a string of the wrong form fails below.
    const auto id = uuidFromText(toString(v, what));
    if (!id)
        wrongType(what, "a UUID");
    return *id;
}

QDateTime toDate(const QJsonValue& v, const char* what) {
    const auto moment = dateFromText(toString(v, what));
    if (!moment)
        wrongType(what, "an ISO-8601 date");
    return *moment;
}

// The key serves both for the lookup and as the name in the error message; the readers below work
// alike.
QString string(const QJsonObject& o, const char* key) {
    return toString(required(o, key), key);
}
bool boolean(const QJsonObject& o, const char* key) {
    return toBoolean(required(o, key), key);
}
qint64 integer(const QJsonObject& o, const char* key) {
    return toInteger(required(o, key), key);
}
double number(const QJsonObject& o, const char* key) {
    return toNumber(required(o, key), key);
}
QUuid uuid(const QJsonObject& o, const char* key) {
    return toUuid(required(o, key), key);
}
QDateTime date(const QJsonObject& o, const char* key) {
    return toDate(required(o, key), key);
}
QJsonArray array(const QJsonObject& o, const char* key) {
    return array(required(o, key), key);
}
QJsonObject object(const QJsonObject& o, const char* key) {
    return object(required(o, key), key);
}

std::optional<QJsonValue> present(const QJsonObject& o, const char* key) {
    const auto it = o.constFind(keyText(key));
    // Null is treated as absent only for optional members.
    if (it == o.constEnd() || it.value().isNull())
        return std::nullopt;
    return it.value();
}

std::optional<QString> optString(const QJsonObject& o, const char* key) {
    // A member that is there with the wrong type throws; it is not taken as absent.
    if (const auto v = present(o, key))
        return toString(*v, key);
    return std::nullopt;
}

std::optional<bool> optBoolean(const QJsonObject& o, const char* key) {
    if (const auto v = present(o, key))
        return toBoolean(*v, key);
    return std::nullopt;
}

std::optional<qint64> optInteger(const QJsonObject& o, const char* key) {
    if (const auto v = present(o, key))
        return toInteger(*v, key);
    return std::nullopt;
}

std::optional<double> optNumber(const QJsonObject& o, const char* key) {
    if (const auto v = present(o, key))
        return toNumber(*v, key);
    return std::nullopt;
}

std::optional<QUuid> optUuid(const QJsonObject& o, const char* key) {
    if (const auto v = present(o, key))
        return toUuid(*v, key);
    return std::nullopt;
}

std::optional<QDateTime> optDate(const QJsonObject& o, const char* key) {
    if (const auto v = present(o, key))
        return toDate(*v, key);
    return std::nullopt;
}

// QJsonObject keeps its keys sorted, so the order in which members were inserted does not affect
// the bytes. The data file's own encoder promises the same bytes, so a change of format here
// concerns it too.
QByteArray encodeDocument(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

QJsonObject decodeDocument(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        fail(QStringLiteral("invalid JSON at offset %1: %2").arg(error.offset).arg(error.errorString()));
    // Valid JSON with an array at the top is refused here.
    if (!doc.isObject())
        fail(QStringLiteral("the document is not a JSON object"));
    return doc.object();
}

} // namespace json
