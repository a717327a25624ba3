#pragma once

#include "n2n/N2NRecords.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// What travels through the relay: the payload record, the signed and sealed
// body around it, the topic id, the keys blob of a rotation and the
// compression of large lines. Pure functions of their inputs.
namespace n2n {

// One message on the wire.
struct Payload {
    int v = 1;
    QString id;
    QString topic;
    N2NMessage::Kind kind = N2NMessage::Kind::chat;
    QByteArray from; // the sender's Ed25519 public key
    QString name;
    QString text;
    double ts = 0; // seconds since 1970
    std::optional<QByteArray> ka = std::nullopt;
    std::optional<QByteArray> keys = std::nullopt;
    std::optional<QStringList> drop = std::nullopt;
    std::optional<QString> re = std::nullopt;
    std::optional<QByteArray> data = std::nullopt;
    std::optional<QString> whole = std::nullopt;
    std::optional<int> part = std::nullopt;
    std::optional<int> parts = std::nullopt;
    bool operator==(const Payload&) const = default;
};

// A payload's time may lie this many seconds either side of 1970; its date
// then fits a record whatever the epoch.
inline constexpr double largestTimestamp = 1e11;

QByteArray payloadToJson(const Payload& payload);
std::optional<Payload> payloadFromJson(const QByteArray& bytes);

// The content of a chunked line before compression.
struct Inner {
    N2NMessage::Kind kind = N2NMessage::Kind::chat;
    QString text;
    std::optional<QByteArray> data = std::nullopt;
    bool operator==(const Inner&) const = default;
};
QByteArray innerToJson(const Inner& inner);
std::optional<Inner> innerFromJson(const QByteArray& bytes);

// One message event of the relay's stream.
struct RelayMessage {
    qint64 time = 0; // seconds since 1970
    QString topic;
    QString message;
    bool operator==(const RelayMessage&) const = default;
};
// The message event of one stream line; nothing for other events and for
// anything malformed.
std::optional<RelayMessage> relayMessageFromJson(const QByteArray& line);

// The fixed labels mixed into the derivations.
extern const QByteArray topicIdLabel; // 14 bytes
extern const QByteArray sealLabel;    // 13 bytes
extern const QByteArray rekeyLabel;   // 14 bytes

// "n2n-" and the first 16 bytes of HMAC-SHA256(key, topicIdLabel) in hex.
QString topicID(const QByteArray& topicKey);
std::optional<QByteArray> sealKey(const QByteArray& topicKey);

// Signs the payload's JSON with the identity key and seals the signed record
// under the topic's seal key: Base64 of nonce, ciphertext and tag.
std::optional<QString> seal(const Payload& payload, const QByteArray& topicKey, const QByteArray& identityKey);
// The payload of a body, or nothing for anything that does not open and check.
std::optional<Payload> open(const QString& body, const QByteArray& topicKey);

// The wrap key of one rotation entry.
std::optional<QByteArray> rekeyKey(const QByteArray& sharedSecret, const QByteArray& ephemeralPublic,
                                   const QByteArray& recipientPublic);

struct Recipient {
    QString id;   // member id (Base64)
    QByteArray ka; // X25519 public key
};
inline constexpr int recipientsPerBlob = 16;
// The keys blob: a fresh ephemeral public key, then per recipient an 8-byte
// tag and the new key sealed under the entry's wrap key.
std::optional<QByteArray> wrapTopicKey(const QByteArray& newKey, const QList<Recipient>& recipients);
std::optional<QByteArray> unwrapTopicKey(const QByteArray& blob, const QString& myID,
                                         const QByteArray& agreementPrivate);

// Raw DEFLATE (RFC 1951) both ways; inflating stops with nothing past `limit`
// bytes of output.
std::optional<QByteArray> deflateRaw(const QByteArray& data);
std::optional<QByteArray> inflateRaw(const QByteArray& data, qsizetype limit);

inline constexpr int bodyLimit = 3900;
inline constexpr int sliceSize = 1200;
inline constexpr int mostParts = 48;
inline constexpr qsizetype largestWhole = 999999;
inline constexpr double setLifetime = 3600;

// A new UUID in its upper-case 36-character form.
QString newUuidText();

} // namespace n2n
