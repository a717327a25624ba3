#include "FuzzSupport.h"

#include "n2n/N2NRecords.h"
#include "n2n/N2NWire.h"
#include "platform/Crypto.h"

#include <cmath>

// What messaging reads from outside: an invite file someone handed over, the
// state file as any program may have left it, a peer's payload and sealed
// body, the inner record of a chunked line, a rotation's keys blob, the
// compressed content of a set of parts and a line of the relay's stream. The
// first byte picks the reader; the rest is its input.

namespace {

QByteArray fixed(char start) {
    QByteArray bytes;
    for (int i = 0; i < 32; ++i)
        bytes.append(char(start + i));
    return bytes;
}

const QByteArray topicKey = fixed(0);
const QByteArray identity = fixed(0x40);
const QByteArray agreement = fixed(0x60);
const QByteArray otherAgreement = fixed(0x20);

QString base64(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64());
}

void invite(const QByteArray& bytes) {
    const std::optional<N2NInvite> read = n2n::inviteFromJson(bytes);
    if (!read)
        return;
    FUZZ_CHECK(read->key.size() == 32);
    FUZZ_CHECK(n2n::inviteFromJson(n2n::inviteToJson(*read)) == read);
}

void stateFile(const QByteArray& bytes) {
    const n2n::LoadedState loaded = n2n::readState(bytes);
    for (const N2NTopic& topic : loaded.state.topics) {
        FUZZ_CHECK(topic.joined.isValid());
        for (const N2NMessage& line : topic.messages)
            FUZZ_CHECK(line.date.isValid());
    }
    // What was read is written whole and reads back the same.
    const n2n::LoadedState again = n2n::readState(n2n::writeState(loaded.state));
    FUZZ_CHECK(!again.damaged);
    FUZZ_CHECK(again.state == loaded.state);
}

void payload(const QByteArray& bytes) {
    std::optional<n2n::Payload> read = n2n::payloadFromJson(bytes);
    if (read) {
        FUZZ_CHECK(std::isfinite(read->ts));
        FUZZ_CHECK(n2n::payloadFromJson(n2n::payloadToJson(*read)) == read);
        // Sealed by this computer, it opens to the same payload.
        read->from = *crypto::ed25519PublicKey(identity);
        const std::optional<QString> body = n2n::seal(*read, topicKey, identity);
        FUZZ_CHECK(body);
        FUZZ_CHECK(n2n::open(*body, topicKey) == read);
        FUZZ_CHECK(!n2n::open(*body, fixed(1)));
    }
    // The bytes as a body from the relay.
    if (const std::optional<n2n::Payload> opened = n2n::open(QString::fromUtf8(bytes), topicKey))
        FUZZ_CHECK(opened->from.size() == 32);
}

void inner(const QByteArray& bytes) {
    const std::optional<n2n::Inner> read = n2n::innerFromJson(bytes);
    if (read)
        FUZZ_CHECK(n2n::innerFromJson(n2n::innerToJson(*read)) == read);
}

void keysBlob(const QByteArray& bytes) {
    const QString me = base64(*crypto::ed25519PublicKey(identity));
    const QString other = base64(*crypto::ed25519PublicKey(fixed(0x10)));
    // The bytes as a blob from a peer.
    if (const std::optional<QByteArray> key = n2n::unwrapTopicKey(bytes, me, agreement))
        FUZZ_CHECK(key->size() == 32);
    // A blob made for two, with one byte changed where the input says: this
    // computer gets the key or nothing, never another key.
    if (bytes.size() < 34)
        return;
    const QByteArray newKey = bytes.left(32);
    const std::optional<QByteArray> blob =
        n2n::wrapTopicKey(newKey, {{other, *crypto::x25519PublicKey(otherAgreement)},
                                   {me, *crypto::x25519PublicKey(agreement)}});
    FUZZ_CHECK(blob);
    FUZZ_CHECK(n2n::unwrapTopicKey(*blob, me, agreement) == newKey);
    QByteArray changed = *blob;
    const qsizetype at = qsizetype((quint8(bytes[32]) << 8 | quint8(bytes[33])) % changed.size());
    changed[at] = char(changed[at] ^ (bytes.size() > 34 ? (bytes[34] | 1) : 1));
    const std::optional<QByteArray> opened = n2n::unwrapTopicKey(changed, me, agreement);
    FUZZ_CHECK(!opened || opened == newKey);
}

void inflate(const QByteArray& bytes) {
    if (bytes.size() < 2)
        return;
    const qsizetype limit = qsizetype(quint8(bytes[0]) << 8 | quint8(bytes[1])) * 16;
    const std::optional<QByteArray> out = n2n::inflateRaw(bytes.mid(2), limit);
    if (!out)
        return;
    FUZZ_CHECK(out->size() <= limit);
    const std::optional<QByteArray> packed = n2n::deflateRaw(*out);
    FUZZ_CHECK(packed);
    FUZZ_CHECK(n2n::inflateRaw(*packed, out->size()) == out);
}

void relayLine(const QByteArray& bytes) {
    const std::optional<n2n::RelayMessage> event = n2n::relayMessageFromJson(bytes);
    if (event)
        FUZZ_CHECK(event->time >= -n2n::largestEpochSeconds && event->time <= n2n::largestEpochSeconds);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    switch (data[0] % 7) {
    case 0: invite(bytes); break;
    case 1: stateFile(bytes); break;
    case 2: payload(bytes); break;
    case 3: inner(bytes); break;
    case 4: keysBlob(bytes); break;
    case 5: inflate(bytes); break;
    case 6: relayLine(bytes); break;
    }
    return 0;
}
