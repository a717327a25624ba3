/*
 * Tests the N2N wire format from the bottom up: key derivations, strict Base64, sealed message
 * bodies, the blob that hands out a new topic key, raw deflate, and the bounds on numbers read
 * from JSON. A body is built in layers: the payload JSON is signed, payload and signature are
 * wrapped in a second JSON object, and that is encrypted under a key derived from the topic key
 * and sent as Base64. seal() makes such bodies from a Payload, while sealRaw() repeats the steps
 * for arbitrary bytes, so that open() can be given payloads with a valid seal but odd contents.
 */
#include "n2n/N2NWire.h"

#include "platform/Crypto.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

using namespace n2n;

// Worked out independently of this code (HMAC and HKDF by hand in a script).
#define FROZEN_TOPIC_ID "32896e645ceeaf9e7e2a44683f6fb8cb"
#define FROZEN_SEAL_KEY "cf9cb8b6bf2d7a94e59d741a3b17dae236b74e5976d62753454492dbd5a48724"
#define FROZEN_REKEY_KEY "063cbabb8deb39a58e2082d87ea168a47bea58b5670df64115e9f402209891ec"

namespace {

// Returns count bytes that go up by one from start, so keys are the same on each run. counting(32,
// 1) is thus the topic key shifted by one: close to it, yet another key.
QByteArray counting(int count, int start = 0) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(char(start + i));
    return bytes;
}

const QByteArray topicKey = counting(32);
const QByteArray signer = counting(32, 0x40);

// The sender is the public half of signer. A body made from this sample must be signed with
// signer, or open() refuses it. The optional drop, part and parts are left unset, and tests that
// need them add them as JSON.
Payload sample() {
    Payload p;
    p.id = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
    p.topic = topicID(topicKey);
    p.kind = N2NMessage::Kind::chat;
    p.from = *crypto::ed25519PublicKey(signer);
    p.name = QStringLiteral("Ada");
    p.text = QStringLiteral("hello");
    p.ts = 1772442000.25;
    p.ka = *crypto::x25519PublicKey(counting(32, 0x80));
    return p;
}

// Signs and seals raw payload bytes, for payloads this system would never write.
QString sealRaw(const QByteArray& p, const QByteArray& signingKey = signer, const QByteArray& key = topicKey) {
    // The signature covers the exact payload bytes, which then travel as Base64 inside the outer
    // JSON. They are not parsed and written again on the way, as that could change the bytes and
    // break the signature.
    const QByteArray s = *crypto::ed25519Sign(signingKey, p);
    const QByteArray signedJson =
        QJsonDocument(QJsonObject{{"p", QString::fromLatin1(p.toBase64())}, {"s", QString::fromLatin1(s.toBase64())}})
            .toJson(QJsonDocument::Compact);
    // The 12-byte nonce goes in front of the ciphertext, where open() finds it again.
    const QByteArray nonce = crypto::randomBytes(12);
    return QString::fromLatin1(QByteArray(nonce + *crypto::chachaPolySeal(*sealKey(key), nonce, signedJson)).toBase64());
}

// Editing the JSON rather than the struct allows what a Payload cannot express, such as a missing
// text, an unknown kind or an extra key.
QByteArray editedPayload(const std::function<void(QJsonObject&)>& edit) {
    QJsonObject json = QJsonDocument::fromJson(payloadToJson(sample())).object();
    edit(json);
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

// Frozen: a change of a label or a derivation breaks every installation's
// conversation with every other, so these values must never move.
TEST(WireTest, DerivationsAreFrozen) {
    EXPECT_EQ(topicIdLabel.size(), 14);
    EXPECT_EQ(sealLabel.size(), 13);
    EXPECT_EQ(rekeyLabel.size(), 14);
    // These two labels have the same length, so the size checks alone would not notice one being
    // used for the other.
    EXPECT_NE(topicIdLabel, rekeyLabel);

    EXPECT_EQ(topicID(topicKey), QStringLiteral("n2n-%1").arg(FROZEN_TOPIC_ID));
    EXPECT_EQ(sealKey(topicKey)->toHex(), QByteArray(FROZEN_SEAL_KEY));
    // Three different inputs, so swapping two arguments would change the result as well.
    EXPECT_EQ(rekeyKey(QByteArray(32, 1), QByteArray(32, 2), QByteArray(32, 3))->toHex(), QByteArray(FROZEN_REKEY_KEY));

    const QString id = topicID(crypto::randomBytes(32));
    // 4 characters of prefix and 32 hex digits.
    EXPECT_EQ(id.size(), 36);
    EXPECT_TRUE(id.startsWith(QStringLiteral("n2n-")));
    EXPECT_EQ(id, id.toLower());
}

TEST(WireTest, StrictBase64) {
    struct Case {
        const char* text;
        // No value means refused. Empty bytes are a proper result, as the empty text shows, and
        // the two must not be mixed up.
        std::optional<QByteArray> bytes;
    };
    const Case cases[] = {
        {"QUJD", QByteArray("ABC")},
        {"QUI=", QByteArray("AB")},
        {"", QByteArray()},
        {"QUI", std::nullopt},    // missing pad
        {"QUI==", std::nullopt},  // too much pad
        {"QU\nJD", std::nullopt}, // a line break inside
        {"QUJD ", std::nullopt},
        {"QUJ-", std::nullopt}, // the URL alphabet
        {"QUJ=QUJD", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(strictBase64(QString::fromLatin1(c.text)), c.bytes) << c.text;
}

TEST(WireTest, SealedBodiesOpenToThePayload) {
    const Payload p = sample();
    const QString a = *seal(p, topicKey, signer);
    const QString b = *seal(p, topicKey, signer);
    EXPECT_NE(a, b); // a fresh nonce each time
    EXPECT_EQ(open(a, topicKey), p);
    EXPECT_EQ(open(b, topicKey), p);
    // White space around a body is accepted, while a line break inside one is refused in the next
    // test.
    EXPECT_EQ(open(QStringLiteral("  ") + a + QStringLiteral("\n"), topicKey), p);
}

TEST(WireTest, DamagedOrForgedBodiesDoNotOpen) {
    const QString body = *seal(sample(), topicKey, signer);
    QByteArray combined = QByteArray::fromBase64(body.toLatin1());
    QByteArray flipped = combined;
    // Byte 20 lies behind the 12-byte nonce, in the encrypted part. One flipped bit there is
    // enough for the authentication to fail.
    flipped[20] = char(flipped[20] ^ 0x01);
    const QByteArray other = counting(32, 1);
    // The payload signed by another key but claiming the sample's sender.
    const QString swapped = sealRaw(payloadToJson(sample()), counting(32, 0x41));
    // The cases fail at different layers. 27 bytes is one less than a 12-byte nonce and a 16-byte
    // authentication tag. The last three are sealed and correctly signed, so nothing but the
    // reading of the payload can refuse them. The swapped sender has a valid seal and a valid
    // signature, though by a key other than the one it names.
    const struct {
        const char* what;
        QString body;
        QByteArray key;
    } cases[] = {
        {"a line break inside the Base64", body.left(10) + QStringLiteral("\n") + body.mid(10), topicKey},
        {"27 bytes", QString::fromLatin1(QByteArray(27, 'x').toBase64()), topicKey},
        {"truncated", QString::fromLatin1(combined.left(combined.size() - 1).toBase64()), topicKey},
        {"a changed byte", QString::fromLatin1(flipped.toBase64()), topicKey},
        {"another topic key", body, other},
        {"a swapped sender", swapped, topicKey},
        {"not Base64", QStringLiteral("not base64!"), topicKey},
        {"an unknown kind", sealRaw(editedPayload([](QJsonObject& j) { j["kind"] = "wave"; })), topicKey},
        {"a missing text", sealRaw(editedPayload([](QJsonObject& j) { j.remove("text"); })), topicKey},
        {"a 31-byte sender",
         sealRaw(editedPayload([](QJsonObject& j) { j["from"] = QString::fromLatin1(QByteArray(31, 'a').toBase64()); })),
         topicKey},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(open(c.body, c.key)) << c.what;
}

TEST(WireTest, OptionalFieldsAreReadAsSent) {
    // An absent ka has to arrive as no value instead of failing the whole message.
    auto withoutKa = open(sealRaw(editedPayload([](QJsonObject& j) { j.remove("ka"); })), topicKey);
    ASSERT_TRUE(withoutKa);
    EXPECT_FALSE(withoutKa->ka);
    // A higher version is handed on to the caller as it came, not refused here.
    auto laterVersion = open(sealRaw(editedPayload([](QJsonObject& j) { j["v"] = 2; })), topicKey);
    ASSERT_TRUE(laterVersion);
    EXPECT_EQ(laterVersion->v, 2);
    // An empty list and no list are different answers: the first comes back as an empty
    // QStringList, the second, two checks below, as no value.
    auto emptyDrop = open(sealRaw(editedPayload([](QJsonObject& j) { j["drop"] = QJsonArray(); })), topicKey);
    ASSERT_TRUE(emptyDrop);
    EXPECT_EQ(emptyDrop->drop, QStringList());
    EXPECT_FALSE(open(sealRaw(payloadToJson(sample())), topicKey)->drop);
    EXPECT_TRUE(open(sealRaw(editedPayload([](QJsonObject& j) { j["unknown"] = 1; })), topicKey));
}

TEST(WireTest, KeysBlobReachesEachRecipientOnly) {
    const QByteArray newKey = crypto::randomBytes(32);
    QList<Recipient> recipients;
    QList<QByteArray> privates;
    for (int i = 0; i < 3; ++i) {
        // Each recipient has two unrelated key pairs: the id is an Ed25519 public key in Base64,
        // and the X25519 private key kept here is what unwraps the entry.
        privates << crypto::randomBytes(32);
        const QString id = QString::fromLatin1(crypto::ed25519PublicKey(crypto::randomBytes(32))->toBase64());
        recipients << Recipient{id, *crypto::x25519PublicKey(privates.last())};
    }
    const QByteArray blob = *wrapTopicKey(newKey, recipients);
    // 32 bytes at the front and 68 for each recipient, 236 in all for three. With no recipients
    // just the 32 remain, as checked further down.
    EXPECT_EQ(blob.size(), 32 + 68 * 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(unwrapTopicKey(blob, recipients[i].id, privates[i]), newKey) << i;

    const QString stranger = QString::fromLatin1(crypto::randomBytes(32).toBase64());
    EXPECT_FALSE(unwrapTopicKey(blob, stranger, crypto::randomBytes(32)));
    // The right tag with the wrong agreement key: that entry fails, no later one is tried.
    EXPECT_FALSE(unwrapTopicKey(blob, recipients[0].id, privates[1]));
    // 235 bytes no longer fit 32 plus a multiple of 68, so the blob is refused as a whole, even
    // for a recipient whose keys are right. 31 bytes do not even fill the front part.
    EXPECT_FALSE(unwrapTopicKey(blob.left(blob.size() - 1), recipients[0].id, privates[0]));
    EXPECT_FALSE(unwrapTopicKey(blob.left(31), recipients[0].id, privates[0]));
    EXPECT_EQ(wrapTopicKey(newKey, {})->size(), 32);

    // One unreadable id fails the whole wrap. Skipping it instead would leave that member without
    // the new key and nobody told.
    QList<Recipient> bad = recipients;
    bad[1].id = QStringLiteral("not base64");
    EXPECT_FALSE(wrapTopicKey(newKey, bad));
}

TEST(WireTest, InflateStopsAtItsCap) {
    // Exactly the cap must still inflate, and one byte more must fail. The result is either the
    // whole content or nothing, so half a stream gives no partial bytes.
    const QByteArray content(largestWhole, 'a');
    const QByteArray packed = *deflateRaw(content);
    EXPECT_EQ(inflateRaw(packed, largestWhole), content);
    const QByteArray more = *deflateRaw(QByteArray(largestWhole + 1, 'a'));
    EXPECT_FALSE(inflateRaw(more, largestWhole));
    EXPECT_FALSE(inflateRaw(packed.left(packed.size() / 2), largestWhole));
    EXPECT_FALSE(inflateRaw("not deflate at all", largestWhole));
    // Raw: no zlib header, so a zlib stream does not read.
    EXPECT_FALSE(inflateRaw(qCompress(QByteArray("abc")).mid(4), largestWhole));
}

// Numbers arrive as doubles; one beyond the integer it becomes was converted
// anyway (undefined, and a wrong count or version at best). Each reader takes
// a number up to its bound and refuses anything past it.
TEST(WireTest, NumbersPastTheirBoundsAreRefused) {
    const QString key64 = QString::fromLatin1(topicKey.toBase64());
    // True when the invite is read and its version comes back as the same number, so a value that
    // was clipped or wrapped on the way does not count as taken.
    auto invite = [&](double v) {
        const QJsonObject json{{"v", v}, {"kind", "jorv-n2n-invite"}, {"name", "Crew"}, {"key", key64}, {"from", "Bea"}};
        const auto read = inviteFromJson(QJsonDocument(json).toJson());
        return read && double(read->v) == v;
    };
    auto topic = [](const char* field, double value) {
        QJsonObject json{{"id", "n2n-00"}, {"name", "Crew"}, {"joined", 0}, {"members", QJsonArray()},
                         {"messages", QJsonArray()}, {"unread", 0}};
        json[QLatin1String(field)] = value;
        const LoadedState loaded =
            readState(QJsonDocument(QJsonObject{{"topics", QJsonArray{json}}}).toJson());
        // readState() drops a topic it cannot read and carries on, so a refusal shows as the
        // damaged flag or a missing topic, not as a failed call.
        if (loaded.damaged || loaded.state.topics.size() != 1)
            return false;
        const N2NTopic& t = loaded.state.topics[0];
        return QLatin1String(field) == "unread" ? double(t.unread) == value
                                                : referenceSeconds(t.joined) == value;
    };
    auto lineDate = [](double date) {
        const QJsonObject line{{"id", "1"}, {"kind", "chat"}, {"from", "QQ=="}, {"name", "Bea"}, {"text", "hi"},
                               {"date", date}};
        const auto read = messageFromJson(line);
        return read && referenceSeconds(read->date) == date;
    };
    auto since = [](double value) {
        const LoadedState loaded =
            readState(QJsonDocument(QJsonObject{{"topics", QJsonArray()}, {"since", value}}).toJson());
        // since is tested for presence first and compared second, so a stored 0 counts as a value
        // and not as absent.
        return !loaded.damaged && loaded.state.since && double(*loaded.state.since) == value;
    };
    auto payloadField = [](const char* field, double value) {
        // The sample has neither part nor parts, so both are set to a valid pair first. The field
        // under test is written last and replaces its own default.
        const auto read = payloadFromJson(editedPayload([&](QJsonObject& j) {
            j["part"] = 0;
            j["parts"] = 1;
            j[QLatin1String(field)] = value;
        }));
        if (!read)
            return false;
        const QLatin1String name(field);
        const double got = name == "v" ? read->v : name == "part" ? *read->part : name == "parts" ? *read->parts : read->ts;
        return got == value;
    };

    struct Case {
        const char* what;
        std::function<bool(double)> read;
        QList<double> taken, refused;
    };
    // 2147483648 is one past the largest 32-bit signed integer, 9.3e18 is just past the largest
    // 64-bit one (about 9.22e18), and the last two are far outside on either side.
    const QList<double> pastEveryInteger{2147483648.0, 9.3e18, 1e300, -1e300};
    // Bounds are inclusive: 1e9 is taken and 1e9 + 1 refused, although both would fit a 32-bit
    // integer. The times are not held to that size, so joined takes 2147483648 and has its limits
    // at 1e12 either way. All the values one past a bound are below 2^53, so a double holds them
    // exactly and the edge is really tested.
    const Case cases[] = {
        {"invite v", invite, {1, 1e9}, QList<double>{1e9 + 1} + pastEveryInteger},
        {"unread", [&](double v) { return topic("unread", v); }, {0, 1e9}, QList<double>{1e9 + 1} + pastEveryInteger},
        {"joined", [&](double v) { return topic("joined", v); }, {-1e12, 2147483648.0, 1e12}, {1e12 + 1, 9.2e15, 1e300, -1e300}},
        {"line date", lineDate, {0.5, -1e12, 1e12}, {-1e12 - 1, 9.2e15, 1e300, -1e300}},
        {"since", since, {0, 1e15}, {1e15 + 1, 9.3e18, 1e300, -1e300}},
        {"payload v", [&](double v) { return payloadField("v", v); }, {1, 1e9}, QList<double>{1e9 + 1} + pastEveryInteger},
        {"part", [&](double v) { return payloadField("part", v); }, {0}, QList<double>{1e9 + 1} + pastEveryInteger},
        {"parts", [&](double v) { return payloadField("parts", v); }, {1e9}, pastEveryInteger},
        {"ts", [&](double v) { return payloadField("ts", v); }, {1772442000.25, -1e11, 1e11}, {1e11 + 1, 9.3e15, 1e300, -1e300}},
    };
    for (const Case& c : cases) {
        for (double value : c.taken)
            EXPECT_TRUE(c.read(value)) << c.what << " " << value;
        for (double value : c.refused)
            EXPECT_FALSE(c.read(value)) << c.what << " " << value;
    }
}

} // namespace
