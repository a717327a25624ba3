#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <optional>
#include <stdexcept>

// Shared JSON vocabulary of the data file: UUIDs as 36-character upper-case
// text (read in either case), dates as ISO-8601 UTC text with whole seconds,
// integers exact. Reading throws DecodeError; callers at the top (the store,
// the import) catch it and treat the whole document as unreadable.

struct DecodeError : std::runtime_error {
    explicit DecodeError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Writing a value that the reader could not take back (an invalid date, a
// year outside 1...9999). The saver drops the write rather than leave a file
// that would be set aside as unreadable at the next start.
struct EncodeError : std::runtime_error {
    explicit EncodeError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Each record header declares its specialisation next to the record.
template <class T> T fromJson(const QJsonValue& value);

namespace json {

QString uuidText(const QUuid& id);
std::optional<QUuid> uuidFromText(const QString& text);
// "yyyy-MM-ddTHH:mm:ssZ" in UTC, the fraction of a second dropped. Throws
// EncodeError for an invalid date or a year outside 1...9999.
QString dateText(const QDateTime& moment);
// "yyyy-MM-ddTHH:mm:ss" followed by "Z", "+HH:MM" or "+HHMM" (or "-"), whole
// seconds only; returns the moment in UTC.
std::optional<QDateTime> dateFromText(const QString& text);

// The same on bytes, for the data file's streaming reader and writer.
void writeUuid(char* out36, const QUuid& id);
std::optional<QUuid> readUuid(const char* text, qsizetype size);
// False for an invalid date or a year outside 1...9999.
bool writeDate(char* out20, const QDateTime& moment);
std::optional<QDateTime> readDate(const char* text, qsizetype size);

// Strict access. A missing key, or one whose value has another JSON type,
// throws. The optional forms return nothing for a missing key or null.
QJsonObject object(const QJsonValue& value, const char* what);
QJsonArray array(const QJsonValue& value, const char* what);
QString string(const QJsonObject& o, const char* key);
bool boolean(const QJsonObject& o, const char* key);
qint64 integer(const QJsonObject& o, const char* key);
double number(const QJsonObject& o, const char* key);
QUuid uuid(const QJsonObject& o, const char* key);
QDateTime date(const QJsonObject& o, const char* key);
QJsonArray array(const QJsonObject& o, const char* key);
QJsonObject object(const QJsonObject& o, const char* key);

// The value under the key when it is present and not null.
std::optional<QJsonValue> present(const QJsonObject& o, const char* key);
std::optional<QString> optString(const QJsonObject& o, const char* key);
std::optional<bool> optBoolean(const QJsonObject& o, const char* key);
std::optional<qint64> optInteger(const QJsonObject& o, const char* key);
std::optional<double> optNumber(const QJsonObject& o, const char* key);
std::optional<QUuid> optUuid(const QJsonObject& o, const char* key);
std::optional<QDateTime> optDate(const QJsonObject& o, const char* key);

// Value forms used inside arrays and maps.
QString toString(const QJsonValue& v, const char* what);
bool toBoolean(const QJsonValue& v, const char* what);
qint64 toInteger(const QJsonValue& v, const char* what);
double toNumber(const QJsonValue& v, const char* what);
QUuid toUuid(const QJsonValue& v, const char* what);
QDateTime toDate(const QJsonValue& v, const char* what);

// A list of records, each read with fromJson<T>.
template <class T> QList<T> list(const QJsonArray& a) {
    QList<T> out;
    out.reserve(a.size());
    for (const QJsonValue& v : a)
        out.append(fromJson<T>(v));
    return out;
}

template <class T, class F> QJsonArray arrayOf(const QList<T>& items, F&& toJsonFn) {
    QJsonArray a;
    for (const T& item : items)
        a.append(toJsonFn(item));
    return a;
}

// The document as the data file stores it: keys sorted, pretty-printed.
QByteArray encodeDocument(const QJsonObject& o);
// Any valid JSON object; throws DecodeError otherwise.
QJsonObject decodeDocument(const QByteArray& bytes);

} // namespace json
