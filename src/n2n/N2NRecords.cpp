/*
 * Converts the messaging records to JSON and back, and holds the checked readers for numbers,
 * dates, Base64 and text that these conversions rest on. Reading is nested: readState calls
 * topicFromJson, which calls memberFromJson and messageFromJson. A record reader answers nullopt
 * when a required value is missing or has the wrong type, and its caller then drops or counts that
 * record. The writers mirror the readers and leave out optionals that are unset, so absence
 * survives a round trip. A key added to a writer therefore needs its reader changed too.
 */
#include "n2n/N2NRecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTextBoundaryFinder>

#include <array>
#include <cmath>

namespace n2n {

namespace {

// 1 January 2001 00:00:00 UTC in seconds since 1970.
constexpr qint64 referenceEpoch = 978307200;

// Indexed by the numeric value of N2NMessage::Kind, so the order must match the enum: chat has the
// value 5 and kindNames[5] is "chat". A new last kind without a name here would make kindName read
// past the end.
constexpr std::array kindNames{"join", "here",  "leave", "reset", "rekey", "chat",
                               "notch", "react", "part",  "room",  "sync"};

// An absent key yields an undefined value, which is not a string, so missing and mistyped both end
// in nullopt. An empty string passes.
std::optional<QString> text(const QJsonObject& json, const char* key) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// An optional key: absent is fine, present must have the right type.
template <typename T, typename Read>
bool optionalField(const QJsonObject& json, const char* key, std::optional<T>& out, Read read) {
    const QJsonValue value = json.value(QLatin1String(key));
    // A JSON null is not undefined, so it goes on to the reader; readBool and readString both
    // refuse it.
    if (value.isUndefined())
        return true;
    std::optional<T> parsed = read(value);
    if (!parsed)
        return false;
    // Reached only with a good value, so out stays untouched when the key is absent or refused.
    out = std::move(parsed);
    return true;
}

std::optional<bool> readBool(const QJsonValue& value) {
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<QString> readString(const QJsonValue& value) {
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

// For example, 1.5 seconds into 2001 is 978307201500 ms since 1970; less 978307200000 that leaves
// 1500 ms, so 1.5.
double referenceSeconds(const QDateTime& date) {
    return double(date.toMSecsSinceEpoch() - referenceEpoch * 1000) / 1000.0;
}

QDateTime fromReferenceSeconds(double seconds) {
    // Rounding instead of truncating restores the millisecond that referenceSeconds wrote, even if
    // the double lies just below it. The integer conversion needs a bounded input, which
    // dateFromJson ensures: 1e12 seconds are 1e15 ms, well inside 64 bits.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)) + referenceEpoch * 1000,
                                          Qt::UTC);
}

std::optional<qint64> wholeNumber(const QJsonValue& value, qint64 limit) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The bound is on the magnitude: with a limit of 10, both 10 and -10 pass, while 3.5 and 11
    // are refused.
    if (!std::isfinite(number) || std::floor(number) != number || std::fabs(number) > double(limit))
        return std::nullopt;
    return qint64(number);
}

std::optional<QDateTime> dateFromJson(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const double seconds = value.toDouble();
    if (!std::isfinite(seconds) || std::fabs(seconds) > largestDateSeconds)
        return std::nullopt;
    return fromReferenceSeconds(seconds);
}

std::optional<QByteArray> strictBase64(const QString& text) {
    const QByteArray ascii = text.toLatin1();
    // toLatin1 replaces characters outside Latin-1, so comparing the result with the original text
    // catches them. The length test refuses "QQ", which lacks its two pads, before any decoding.
    // Empty text passes and gives empty bytes.
    if (ascii.size() % 4 != 0 || QString::fromLatin1(ascii) != text)
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // The decoder accepts a missing pad; the round trip does not.
    if (decoded.decoded.toBase64() != ascii)
        return std::nullopt;
    return decoded.decoded;
}

QString cutCharacters(const QString& text, int limit) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // Steps from one grapheme end to the next, so a letter with a combining accent counts once
    // although it takes two QChars. A text that ends before the limit makes the finder return -1
    // and comes back whole.
    while (finder.toNextBoundary() != -1) {
        if (++count == limit)
            return text.left(finder.position());
    }
    return text;
}

QString trimmed(const QString& text) {
    return text.trimmed();
}

QString kindName(N2NMessage::Kind kind) {
    return QString::fromLatin1(kindNames[size_t(kind)]);
}

std::optional<N2NMessage::Kind> kindFromName(const QString& name) {
    // The inverse of kindName: an exact, case-sensitive match whose index is the enum value.
    for (size_t i = 0; i < kindNames.size(); ++i) {
        if (name == QLatin1String(kindNames[i]))
            return N2NMessage::Kind(i);
    }
    return std::nullopt;
}

QJsonObject toJson(const N2NMember& member) {
    QJsonObject json{{"id", member.id}, {"name", member.name}};
    if (member.ka)
        json.insert("ka", *member.ka);
    return json;
}

std::optional<N2NMember> memberFromJson(const QJsonObject& json) {
    N2NMember member;
    auto id = text(json, "id");
    auto name = text(json, "name");
    // ka may be missing, but a ka that is not a string rejects the whole member.
    if (!id || !name || !optionalField(json, "ka", member.ka, readString))
        return std::nullopt;
    member.id = *id;
    member.name = *name;
    return member;
}

QJsonObject toJson(const N2NMessage& message) {
    QJsonObject json{{"id", message.id},
                     {"kind", kindName(message.kind)},
                     {"from", message.from},
                     {"name", message.name},
                     {"text", message.text},
                     {"date", referenceSeconds(message.date)}};
    // Left out when unset; writing a null would make messageFromJson refuse the message.
    if (message.failed)
        json.insert("failed", *message.failed);
    // An empty map is still written, as {}, and reads back as an empty map, which does not compare
    // equal to an unset one.
    if (message.reactions) {
        QJsonObject reactions;
        for (auto it = message.reactions->begin(); it != message.reactions->end(); ++it)
            reactions.insert(it.key(), it.value());
        json.insert("reactions", reactions);
    }
    return json;
}

std::optional<N2NMessage> messageFromJson(const QJsonObject& json) {
    N2NMessage message;
    auto id = text(json, "id");
    auto kind = text(json, "kind");
    auto from = text(json, "from");
    auto name = text(json, "name");
    auto body = text(json, "text");
    const std::optional<QDateTime> date = dateFromJson(json.value("date"));
    if (!id || !kind || !from || !name || !body || !date)
        return std::nullopt;
    // An unknown kind rejects the message; it does not fall back to the default, chat.
    auto parsedKind = kindFromName(*kind);
    if (!parsedKind || !optionalField(json, "failed", message.failed, readBool))
        return std::nullopt;
    const QJsonValue reactions = json.value("reactions");
    if (!reactions.isUndefined()) {
        if (!reactions.isObject())
            return std::nullopt;
        QMap<QString, QString> map;
        const QJsonObject object = reactions.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // One value that is not a string rejects the whole message, not just that reaction.
            if (!it.value().isString())
                return std::nullopt;
            map.insert(it.key(), it.value().toString());
        }
        message.reactions = map;
    }
    message.id = *id;
    message.kind = *parsedKind;
    message.from = *from;
    message.name = *name;
    message.text = *body;
    message.date = *date;
    return message;
}

QJsonObject toJson(const N2NTopic& topic) {
    QJsonArray members;
    for (const N2NMember& member : topic.members)
        members.append(toJson(member));
    QJsonArray messages;
    for (const N2NMessage& message : topic.messages)
        messages.append(toJson(message));
    QJsonObject json{{"id", topic.id},           {"name", topic.name},         {"joined", referenceSeconds(topic.joined)},
                     {"members", members},       {"messages", messages},       {"unread", topic.unread}};
    if (topic.removed)
        json.insert("removed", *topic.removed);
    if (topic.announced)
        json.insert("announced", *topic.announced);
    if (topic.room)
        json.insert("room", *topic.room);
    return json;
}

std::optional<N2NTopic> topicFromJson(const QJsonObject& json, int* skipped) {
    N2NTopic topic;
    auto id = text(json, "id");
    auto name = text(json, "name");
    const std::optional<QDateTime> joined = dateFromJson(json.value("joined"));
    const QJsonValue members = json.value("members");
    const QJsonValue messages = json.value("messages");
    const std::optional<qint64> unread = wholeNumber(json.value("unread"), largestCount);
    // Both lists must be present, though they may be empty: an undefined value is not an array, so
    // a missing key ends here too.
    if (!id || !name || !joined || !members.isArray() || !messages.isArray() || !unread)
        return std::nullopt;
    if (!optionalField(json, "removed", topic.removed, readBool) ||
        !optionalField(json, "announced", topic.announced, readBool))
        return std::nullopt;
    const QJsonValue room = json.value("room");
    if (!room.isUndefined()) {
        if (!room.isObject())
            return std::nullopt;
        topic.room = room.toObject();
    }
    // Added to skipped only at the end. A kept topic with one bad member and two bad messages adds
    // 3; a topic rejected above adds nothing, and readState counts it as one.
    int left = 0;
    for (const QJsonValue& value : members.toArray()) {
        auto member = value.isObject() ? memberFromJson(value.toObject()) : std::nullopt;
        if (member)
            topic.members.append(*member);
        else
            ++left;
    }
    for (const QJsonValue& value : messages.toArray()) {
        auto message = value.isObject() ? messageFromJson(value.toObject()) : std::nullopt;
        if (message)
            topic.messages.append(*message);
        else
            ++left;
    }
    if (skipped)
        *skipped += left;
    topic.id = *id;
    topic.name = *name;
    topic.joined = *joined;
    // Fits an int because wholeNumber has bounded it by largestCount.
    topic.unread = int(*unread);
    return topic;
}

QByteArray inviteToJson(const N2NInvite& invite) {
    QJsonObject json{{"v", invite.v},
                     {"kind", invite.kind},
                     {"name", invite.name},
                     {"key", QString::fromLatin1(invite.key.toBase64())},
                     {"from", invite.from}};
    if (invite.room)
        json.insert("room", *invite.room);
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

std::optional<N2NInvite> inviteFromJson(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject json = document.object();
    N2NInvite invite;
    auto kind = text(json, "kind");
    auto name = text(json, "name");
    auto key = text(json, "key");
    auto from = text(json, "from");
    const std::optional<qint64> v = wholeNumber(json.value("v"), largestCount);
    if (!v || !kind || !name || !key || !from ||
        *kind != QLatin1String("jorv-n2n-invite") || !optionalField(json, "room", invite.room, readBool))
        return std::nullopt;
    auto keyBytes = strictBase64(*key);
    // Measured after decoding: 32 bytes arrive as 44 Base64 characters, the last one a pad.
    if (!keyBytes || keyBytes->size() != 32)
        return std::nullopt;
    invite.v = int(*v);
    invite.kind = *kind;
    invite.name = *name;
    invite.key = *keyBytes;
    invite.from = *from;
    return invite;
}

// Keeps whatever can be read and reports the rest through damaged. Only input that does not parse
// as a JSON object gives up at once with an empty state.
LoadedState readState(const QByteArray& bytes) {
    LoadedState loaded;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        loaded.damaged = true;
        return loaded;
    }
    const QJsonObject json = document.object();
    const QJsonValue topics = json.value("topics");
    // No early return: toArray() then gives an empty array, so the loop does nothing and since is
    // still read.
    if (!topics.isArray())
        loaded.damaged = true;
    int skipped = 0;
    for (const QJsonValue& value : topics.toArray()) {
        auto topic = value.isObject() ? topicFromJson(value.toObject(), &skipped) : std::nullopt;
        if (topic)
            loaded.state.topics.append(*topic);
        else
            ++skipped;
    }
    const QJsonValue since = json.value("since");
    // A missing since is normal and leaves the cursor unset. One that is present but unusable,
    // such as 1.5 or null, counts as damage.
    if (const std::optional<qint64> cursor = wholeNumber(since, largestEpochSeconds))
        loaded.state.since = cursor;
    else if (!since.isUndefined())
        ++skipped;
    if (skipped > 0)
        loaded.damaged = true;
    return loaded;
}

QByteArray writeState(const State& state) {
    QJsonArray topics;
    for (const N2NTopic& topic : state.topics)
        topics.append(toJson(topic));
    QJsonObject json{{"topics", topics}};
    // A double holds whole numbers exactly up to 2^53, about 9e15, so a cursor within
    // largestEpochSeconds survives the round trip.
    if (state.since)
        json.insert("since", double(*state.since));
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

} // namespace n2n

// A kind not listed here, such as here or sync, counts as non-system, and so will a new one until
// it is added.
bool N2NMessage::isSystem() const {
    return kind == Kind::join || kind == Kind::leave || kind == Kind::reset || kind == Kind::rekey;
}
