/*
 * Turns payloads into the text the relay carries and reads them back. seal() serialises, signs,
 * encrypts and encodes; open() undoes those steps in reverse and returns a payload only if each
 * one succeeds. Both start from the topic key, from which the topic id and the encryption key are
 * derived under separate labels. A rotation hands a new topic key to chosen members through
 * wrapTopicKey() and unwrapTopicKey(), which must agree byte for byte on the blob's layout. Apart
 * from the constant labels the functions share no state, and malformed input gives nothing rather
 * than a partial result.
 */
#include "n2n/N2NWire.h"

#include "platform/Crypto.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <zlib.h>

#include <cmath>

namespace n2n {

// Distinct labels keep values derived from the same key unrelated: the topic id is visible to the
// relay, yet tells nothing about the seal key. Both ends must use identical bytes, so changing a
// label cuts off members who still have the old one.
const QByteArray topicIdLabel = QByteArrayLiteral("tallyo-topic-1");
const QByteArray sealLabel = QByteArrayLiteral("tallyo-seal-1");
const QByteArray rekeyLabel = QByteArrayLiteral("tallyo-rekey-1");

namespace {

QString base64(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64());
}

// Refuses valid JSON whose top level is an array, as well as empty input, which is a parse error.
std::optional<QJsonObject> parseObject(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// A Base64 field: absent is fine (nothing), anything but strict Base64 fails.
bool bytesField(const QJsonObject& json, const char* key, std::optional<QByteArray>& out) {
    const QJsonValue value = json.value(QLatin1String(key));
    // Undefined means the key is missing. An explicit null is a different value and fails the
    // string check below.
    if (value.isUndefined())
        return true;
    if (!value.isString())
        return false;
    out = strictBase64(value.toString());
    return out.has_value();
}

bool stringField(const QJsonObject& json, const char* key, std::optional<QString>& out) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isUndefined())
        return true;
    if (!value.isString())
        return false;
    // An empty string counts as present, so it is kept apart from a missing key.
    out = value.toString();
    return true;
}

bool wholeField(const QJsonObject& json, const char* key, std::optional<int>& out) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isUndefined())
        return true;
    // The limit is applied before the value is narrowed to int, and a number with a fraction is
    // refused rather than rounded.
    const std::optional<qint64> number = wholeNumber(value, largestCount);
    if (!number)
        return false;
    out = int(*number);
    return true;
}

} // namespace

// Unset optional fields are left out instead of written as null, because the readers accept a
// missing key but refuse null.
QByteArray payloadToJson(const Payload& p) {
    QJsonObject json{{"v", p.v},         {"id", p.id},     {"topic", p.topic}, {"kind", kindName(p.kind)},
                     {"from", base64(p.from)}, {"name", p.name}, {"text", p.text}, {"ts", p.ts}};
    if (p.ka)
        json.insert("ka", base64(*p.ka));
    if (p.keys)
        json.insert("keys", base64(*p.keys));
    if (p.drop)
        json.insert("drop", QJsonArray::fromStringList(*p.drop));
    if (p.re)
        json.insert("re", *p.re);
    if (p.data)
        json.insert("data", base64(*p.data));
    if (p.whole)
        json.insert("whole", *p.whole);
    if (p.part)
        json.insert("part", *p.part);
    if (p.parts)
        json.insert("parts", *p.parts);
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

// All or nothing: a missing required field, a wrong type or a bad optional field rejects the whole
// payload. Unknown keys are ignored.
std::optional<Payload> payloadFromJson(const QByteArray& bytes) {
    auto object = parseObject(bytes);
    if (!object)
        return std::nullopt;
    const QJsonObject& json = *object;
    Payload p;
    const QJsonValue v = json.value("v");
    const QJsonValue id = json.value("id");
    const QJsonValue topic = json.value("topic");
    const QJsonValue kind = json.value("kind");
    const QJsonValue from = json.value("from");
    const QJsonValue name = json.value("name");
    const QJsonValue text = json.value("text");
    const QJsonValue ts = json.value("ts");
    const std::optional<qint64> version = wholeNumber(v, largestCount);
    // The time becomes milliseconds and then a record's date.
    if (!version || !id.isString() || !topic.isString() || !kind.isString() || !from.isString() ||
        !name.isString() || !text.isString() || !ts.isDouble() || !std::isfinite(ts.toDouble()) ||
        std::fabs(ts.toDouble()) > largestTimestamp)
        return std::nullopt;
    // An unknown kind is refused here. The length of the sender's key isn't looked at until open()
    // checks for 32 bytes.
    auto parsedKind = kindFromName(kind.toString());
    auto fromBytes = strictBase64(from.toString());
    if (!parsedKind || !fromBytes)
        return std::nullopt;
    // The fields are written straight into p, which may be half filled when one fails; that does
    // no harm, as p is then dropped.
    if (!bytesField(json, "ka", p.ka) || !bytesField(json, "keys", p.keys) || !stringField(json, "re", p.re) ||
        !bytesField(json, "data", p.data) || !stringField(json, "whole", p.whole) ||
        !wholeField(json, "part", p.part) || !wholeField(json, "parts", p.parts))
        return std::nullopt;
    const QJsonValue drop = json.value("drop");
    if (!drop.isUndefined()) {
        if (!drop.isArray())
            return std::nullopt;
        // An empty array gives a list that is set but empty, unlike a missing key, which leaves
        // drop unset. A single item that isn't a string rejects the payload.
        QStringList ids;
        for (const QJsonValue& item : drop.toArray()) {
            if (!item.isString())
                return std::nullopt;
            ids << item.toString();
        }
        p.drop = ids;
    }
    p.v = int(*version);
    p.id = id.toString();
    p.topic = topic.toString();
    p.kind = *parsedKind;
    p.from = *fromBytes;
    p.name = name.toString();
    p.text = text.toString();
    p.ts = ts.toDouble();
    return p;
}

QByteArray innerToJson(const Inner& inner) {
    QJsonObject json{{"kind", kindName(inner.kind)}, {"text", inner.text}};
    if (inner.data)
        json.insert("data", base64(*inner.data));
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

// Follows the payload's rules on a smaller record: kind and text are required, data may be missing
// but not malformed.
std::optional<Inner> innerFromJson(const QByteArray& bytes) {
    auto object = parseObject(bytes);
    if (!object)
        return std::nullopt;
    const QJsonValue kind = object->value("kind");
    const QJsonValue text = object->value("text");
    if (!kind.isString() || !text.isString())
        return std::nullopt;
    Inner inner;
    auto parsedKind = kindFromName(kind.toString());
    if (!parsedKind || !bytesField(*object, "data", inner.data))
        return std::nullopt;
    inner.kind = *parsedKind;
    inner.text = text.toString();
    return inner;
}

std::optional<RelayMessage> relayMessageFromJson(const QByteArray& line) {
    auto event = parseObject(line);
    if (!event)
        return std::nullopt;
    const std::optional<qint64> time = wholeNumber(event->value("time"), largestEpochSeconds);
    const QJsonValue kind = event->value("event");
    // The stream also carries events that aren't messages, such as ntfy's open and keepalive; they
    // end here like malformed lines.
    if (!time || !kind.isString() || kind.toString() != QLatin1String("message"))
        return std::nullopt;
    const QJsonValue topic = event->value("topic");
    const QJsonValue message = event->value("message");
    if (!topic.isString() || !message.isString())
        return std::nullopt;
    return RelayMessage{*time, topic.toString(), message.toString()};
}

QString topicID(const QByteArray& topicKey) {
    const QByteArray mac = crypto::hmacSha256(topicKey, topicIdLabel);
    // Sixteen bytes make 32 hex digits, so an id has 36 characters with its prefix. Whoever holds
    // the key computes the same id, and the relay can't work back from it to the key.
    return QStringLiteral("n2n-") + QString::fromLatin1(mac.left(16).toHex());
}

std::optional<QByteArray> sealKey(const QByteArray& topicKey) {
    return crypto::hkdfSha256(topicKey, {}, sealLabel, 32);
}

std::optional<QString> seal(const Payload& payload, const QByteArray& topicKey, const QByteArray& identityKey) {
    // Serialised once: the same bytes are signed and sent, so the signature can't drift from the
    // content.
    const QByteArray p = payloadToJson(payload);
    auto signature = crypto::ed25519Sign(identityKey, p);
    auto key = sealKey(topicKey);
    // ChaCha20-Poly1305 must not see the same nonce twice under one key, and a topic's messages
    // share their key, so each call draws a new one.
    const QByteArray nonce = crypto::randomBytes(12);
    // A nonce of the wrong length means the random source failed; nothing is sealed then.
    if (!signature || !key || nonce.size() != 12)
        return std::nullopt;
    // The payload travels as Base64 inside the record rather than as nested JSON. Parsing and
    // writing nested JSON again could change its bytes, and the signature would no longer match.
    const QByteArray signedJson =
        QJsonDocument(QJsonObject{{"p", base64(p)}, {"s", base64(*signature)}}).toJson(QJsonDocument::Compact);
    auto box = crypto::chachaPolySeal(*key, nonce, signedJson);
    if (!box)
        return std::nullopt;
    return base64(nonce + *box);
}

std::optional<Payload> open(const QString& body, const QByteArray& topicKey) {
    auto combined = strictBase64(body.trimmed());
    // 12 bytes of nonce and 16 of tag are the least a sealed body can hold. Exactly 28 means an
    // empty plaintext, which gets past this check but fails as JSON further on.
    if (!combined || combined->size() < 28)
        return std::nullopt;
    auto key = sealKey(topicKey);
    if (!key)
        return std::nullopt;
    auto plain = crypto::chachaPolyOpen(*key, combined->left(12), combined->mid(12));
    // Decryption fails for another topic's key and for a body changed on the way.
    if (!plain)
        return std::nullopt;
    auto signedRecord = parseObject(*plain);
    if (!signedRecord)
        return std::nullopt;
    const QJsonValue p = signedRecord->value("p");
    const QJsonValue s = signedRecord->value("s");
    if (!p.isString() || !s.isString())
        return std::nullopt;
    auto pBytes = strictBase64(p.toString());
    auto sBytes = strictBase64(s.toString());
    if (!pBytes || !sBytes)
        return std::nullopt;
    auto payload = payloadFromJson(*pBytes);
    // The verifying key is inside the payload, so it has to be parsed first, but nothing is
    // returned until the signature over the received bytes holds. This proves which key signed,
    // not that its owner is a member.
    if (!payload || payload->from.size() != 32 || !crypto::ed25519Verify(payload->from, *pBytes, *sBytes))
        return std::nullopt;
    return payload;
}

std::optional<QByteArray> rekeyKey(const QByteArray& sharedSecret, const QByteArray& ephemeralPublic,
                                   const QByteArray& recipientPublic) {
    // The order of the two public keys is part of the format; swapping them on one side gives a
    // different wrap key and the entry won't open.
    return crypto::hkdfSha256(sharedSecret, ephemeralPublic + recipientPublic, rekeyLabel, 32);
}

// Expects a 32-byte newKey, since unwrapTopicKey() counts on entries of 68 bytes. One recipient
// that fails drops the whole blob, so nobody is left out unnoticed. Sixteen recipients give 32 +
// 16 × 68 = 1120 bytes.
std::optional<QByteArray> wrapTopicKey(const QByteArray& newKey, const QList<Recipient>& recipients) {
    const QByteArray ephemeral = crypto::randomBytes(32);
    auto ephemeralPublic = crypto::x25519PublicKey(ephemeral);
    if (!ephemeralPublic)
        return std::nullopt;
    // One ephemeral key serves all the entries. The wrap keys still differ, because the shared
    // secret and the recipient's public key both go into them.
    QByteArray blob = *ephemeralPublic;
    for (const Recipient& recipient : recipients) {
        auto id = strictBase64(recipient.id);
        if (!id || id->size() < 8)
            return std::nullopt;
        auto shared = crypto::x25519SharedSecret(ephemeral, recipient.ka);
        if (!shared)
            return std::nullopt;
        auto wrap = rekeyKey(*shared, *ephemeralPublic, recipient.ka);
        const QByteArray nonce = crypto::randomBytes(12);
        if (!wrap || nonce.size() != 12)
            return std::nullopt;
        auto box = crypto::chachaPolySeal(*wrap, nonce, newKey);
        if (!box)
            return std::nullopt;
        // An entry is 8 bytes of tag, 12 of nonce, 32 of key and 16 of authentication tag: 68 in
        // all.
        blob += id->left(8) + nonce + *box;
    }
    return blob;
}

std::optional<QByteArray> unwrapTopicKey(const QByteArray& blob, const QString& myID,
                                         const QByteArray& agreementPrivate) {
    // Valid sizes are 32, 100, 168 and so on. A blob of 32 bytes has no entries and ends with
    // nothing after the loop.
    if (blob.size() < 32 || (blob.size() - 32) % 68 != 0)
        return std::nullopt;
    auto id = strictBase64(myID);
    if (!id || id->size() < 8)
        return std::nullopt;
    const QByteArray tag = id->left(8);
    const QByteArray ephemeralPublic = blob.left(32);
    if (!crypto::x25519ValidPublicKey(ephemeralPublic))
        return std::nullopt;
    for (qsizetype at = 32; at < blob.size(); at += 68) {
        // The tag only finds the entry; opening it is the proof. The first match decides, and if
        // it fails to open no later entry is tried.
        if (blob.mid(at, 8) != tag)
            continue;
        auto shared = crypto::x25519SharedSecret(agreementPrivate, ephemeralPublic);
        // Must come out equal to the public key the sender had for this member, since it goes into
        // the wrap key.
        auto ownPublic = crypto::x25519PublicKey(agreementPrivate);
        if (!shared || !ownPublic)
            return std::nullopt;
        auto wrap = rekeyKey(*shared, ephemeralPublic, *ownPublic);
        if (!wrap)
            return std::nullopt;
        // Skips the 8-byte tag and takes the 60 bytes after it: nonce, then sealed key with its
        // authentication tag.
        const QByteArray entry = blob.mid(at + 8, 60);
        auto key = crypto::chachaPolyOpen(*wrap, entry.left(12), entry.mid(12));
        if (!key || key->size() != 32)
            return std::nullopt;
        return key;
    }
    return std::nullopt;
}

std::optional<QByteArray> deflateRaw(const QByteArray& data) {
    z_stream stream{};
    // Negative window bits select raw DEFLATE without zlib's header and checksum; inflateRaw() has
    // to pass the same value.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // deflateBound() gives the worst-case size, so one call with Z_FINISH can complete. Any result
    // but Z_STREAM_END is therefore a failure, not a request for more room.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), '\0');
    // zlib declares its input pointer without const but doesn't write through it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const uLong written = stream.total_out;
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        return std::nullopt;
    out.resize(qsizetype(written));
    return out;
}

std::optional<QByteArray> inflateRaw(const QByteArray& data, qsizetype limit) {
    // Zeroed fields make zlib use its own allocator and tell it that no input is waiting yet.
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    QByteArray out;
    char buffer[16384];
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        // Errors break out of the loop instead of returning, so that inflateEnd() below still
        // frees the stream.
        if (result != Z_OK && result != Z_STREAM_END)
            break;
        const qsizetype produced = qsizetype(sizeof buffer - stream.avail_out);
        // Stop as soon as the cap is passed rather than inflating the rest.
        if (out.size() + produced > limit) {
            result = Z_DATA_ERROR;
            break;
        }
        out.append(buffer, produced);
        // No input left and nothing produced means no further round could make progress, so the
        // loop has to end here.
        if (result == Z_OK && produced == 0 && stream.avail_in == 0) {
            result = Z_BUF_ERROR; // truncated stream
            break;
        }
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END)
        return std::nullopt;
    return out;
}

QString newUuidText() {
    // QUuid writes its hex digits in lower case.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace n2n
