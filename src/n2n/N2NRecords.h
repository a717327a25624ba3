#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The value records of messaging and their JSON forms. Dates are seconds since
// 1 January 2001 in JSON; bytes standard Base64 with padding.

struct N2NMember {
    QString id = {}; // Base64 of the member's Ed25519 public key
    QString name = {}; // display name as last received
    std::optional<QString> ka = std::nullopt; // Base64 of its X25519 public key
    bool operator==(const N2NMember&) const = default;
};

struct N2NMessage {
    enum class Kind { join, here, leave, reset, rekey, chat, notch, react, part, room, sync };

    QString id = {};
    Kind kind = Kind::chat;
    QString from = {};
    QString name = {};
    QString text = {};
    QDateTime date = {};
    std::optional<bool> failed = std::nullopt;
    std::optional<QMap<QString, QString>> reactions = std::nullopt;

    bool isSystem() const;
    bool operator==(const N2NMessage&) const = default;
};

struct N2NTopic {
    QString id = {};
    QString name = {};
    QDateTime joined = {};
    QList<N2NMember> members = {};
    QList<N2NMessage> messages = {};
    int unread = 0;
    std::optional<bool> removed = std::nullopt;
    std::optional<bool> announced = std::nullopt;
    // The workroom, kept as it was read so it survives every save whole.
    std::optional<QJsonObject> room = std::nullopt;
    bool operator==(const N2NTopic&) const = default;
};

struct N2NInvite {
    int v = 1;
    QString kind = QStringLiteral("jorv-n2n-invite");
    QString name = {};
    QByteArray key = {};
    QString from = {};
    std::optional<bool> room = std::nullopt;
    bool operator==(const N2NInvite&) const = default;
};

namespace n2n {

inline constexpr int historyLimit = 300;
inline constexpr int nameLimit = 40;
inline constexpr int chatLimit = 4000;
inline constexpr int notchLimit = 140;

enum class Link { off, connecting, live, retrying };

QString kindName(N2NMessage::Kind kind);
std::optional<N2NMessage::Kind> kindFromName(const QString& name);

// Seconds since 1 January 2001, the records' date form.
double referenceSeconds(const QDateTime& date);
QDateTime fromReferenceSeconds(double seconds);

// Bounds of the numbers read from files and peers, which arrive as doubles:
// outside them a conversion to an integer (or to milliseconds) is undefined.
inline constexpr qint64 largestCount = 1'000'000'000;             // versions, counts, part numbers
inline constexpr qint64 largestEpochSeconds = 1'000'000'000'000'000; // the relay's times and cursor
inline constexpr double largestDateSeconds = 1e12;                   // dates, either side of their epoch
// The whole number the value holds when it is one within ±limit.
std::optional<qint64> wholeNumber(const QJsonValue& value, qint64 limit);
// A record's date, when it is a number of seconds within the bound.
std::optional<QDateTime> dateFromJson(const QJsonValue& value);

// Standard Base64 with padding, strictly: any other character, a missing pad
// or a line break fails.
std::optional<QByteArray> strictBase64(const QString& text);

// The first `limit` user-perceived characters of the text.
QString cutCharacters(const QString& text, int limit);
// Trimmed of white space and line breaks at both ends.
QString trimmed(const QString& text);

QJsonObject toJson(const N2NMember& member);
std::optional<N2NMember> memberFromJson(const QJsonObject& json);
QJsonObject toJson(const N2NMessage& message);
std::optional<N2NMessage> messageFromJson(const QJsonObject& json);
QJsonObject toJson(const N2NTopic& topic);
// Lenient about lines: a member or line that cannot be read is left out and
// counted in `skipped`; a topic whose own fields cannot be read gives nothing.
std::optional<N2NTopic> topicFromJson(const QJsonObject& json, int* skipped = nullptr);
QByteArray inviteToJson(const N2NInvite& invite);
// Strict: the marker, a 32-byte key and every required key.
std::optional<N2NInvite> inviteFromJson(const QByteArray& bytes);

// The content of "n2n.json".
struct State {
    QList<N2NTopic> topics;
    std::optional<qint64> since;
    bool operator==(const State&) const = default;
};

struct LoadedState {
    State state;
    // Something in the file could not be read (it was left out), so the
    // file must not be overwritten before it is set aside.
    bool damaged = false;
};
LoadedState readState(const QByteArray& bytes);
QByteArray writeState(const State& state);

} // namespace n2n
