/*
 * Checks how pack turns a line into one sealed body or several parts, and how reassemble joins
 * parts back into one payload. Content is serialised, deflated, cut into slices and sealed slice
 * by slice; the tests open the bodies with the topic's key and hand the parts on. Reassembly holds
 * state between calls, so the order of the calls, the sender, the part count and the clock all
 * affect the result.
 */
#include "n2n/N2NHarness.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using Kind = N2NMessage::Kind;

namespace {

// Random base-36 digits, which deflate cannot shrink much, so the length of the text carries over
// into the number of parts. One number gives at most 13 digits, and the last one may overshoot,
// hence the cut.
QString noise(int length) {
    QString text;
    while (text.size() < length)
        text += QString::number(QRandomGenerator::global()->generate64(), 36);
    return text.left(length);
}

struct ChunkHarness : N2NHarness {
    QString id = createTopic();
    // Read once, right after the topic is made, so it opens only bodies sealed under that first
    // key.
    QByteArray key = keyOf(id);
    Peer bea;

    // A line as this computer would write it, with a new id each time, ready for pack.
    N2NMessage line(const QString& text, Kind kind = Kind::chat) {
        return N2NMessage{.id = n2n::newUuidText(), .kind = kind, .from = n2n->myID(), .name = "Ada", .text = text,
                          .date = env.clock.now()};
    }
    // Expects each body to open with the topic's key, and keeps their order.
    QList<n2n::Payload> opened(const QStringList& bodies) {
        QList<n2n::Payload> out;
        for (const QString& body : bodies)
            out << *n2n::open(body, key);
        return out;
    }
    // A part as a peer would send it.
    n2n::Payload part(const QString& whole, int index, int count, const QByteArray& data, const Peer& from) {
        // Index, count and data are taken as given, so a test can build parts that break the
        // limits. Each call has its own payload id; only whole ties the parts together.
        n2n::Payload p = from.payload(Kind::part, {}, id, env.clock.now());
        p.whole = whole;
        p.part = index;
        p.parts = count;
        p.data = data;
        return p;
    }
};

TEST(ChunkTest, BodiesUpToTheLimitGoWholeAndLongerOnesInParts) {
    ChunkHarness h;
    // Find the longest text whose body still goes whole, by growing it.
    auto goesWhole = [&](int length) {
        // Counting bodies is not enough: well compressed content can also go as a single part, so
        // the kind is checked too.
        const auto bodies = h.n2n->pack(h.line(QString(length, QLatin1Char('a'))), std::nullopt, h.id);
        return bodies && bodies->size() == 1 && h.opened(*bodies)[0].kind == Kind::chat;
    };
    // Grown one letter at a time, so fits ends as the exact last length that goes whole.
    int fits = 1000;
    ASSERT_TRUE(goesWhole(fits));
    while (goesWhole(fits + 1))
        ++fits;
    const auto whole = *h.n2n->pack(h.line(QString(fits, QLatin1Char('a'))), std::nullopt, h.id);
    // Base64 grows in fours, so the longest whole body is the limit itself.
    EXPECT_EQ(whole.first().size(), n2n::bodyLimit);
    const N2NMessage longer = h.line(QString(fits + 3, QLatin1Char('a')));
    const auto split = *h.n2n->pack(longer, std::nullopt, h.id);
    const auto parts = h.opened(split);
    ASSERT_EQ(parts.size(), 1); // the repeated letter compresses into one part
    EXPECT_EQ(parts[0].kind, Kind::part);
    EXPECT_EQ(parts[0].whole, longer.id);
    EXPECT_EQ(parts[0].parts, 1);
    // The part has an id of its own, and the line's id travels in whole.
    EXPECT_NE(parts[0].id, longer.id);
}

TEST(ChunkTest, PartsAreFullSlicesAndReassembleInAnyOrder) {
    ChunkHarness h;
    // Neither input compresses well. The noise holds 64 random bits in about 13 digits, some 1850
    // bytes in 3000 digits, and the data adds 2000. With slices of at most 1200 bytes, three hold
    // only 3600, so at least four are needed.
    const QByteArray data = crypto::randomBytes(2000);
    const N2NMessage line = h.line(noise(3000), Kind::room);
    const QStringList bodies = *h.n2n->pack(line, data, h.id);
    QList<n2n::Payload> parts = h.opened(bodies);
    ASSERT_GE(parts.size(), 4);
    for (int i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].part, i);
        EXPECT_EQ(parts[i].parts, parts.size());
        // The last slice holds the remainder and may be shorter, so its size is not checked.
        if (i + 1 < parts.size()) {
            EXPECT_EQ(parts[i].data->size(), n2n::sliceSize);
        }
    }
    // A fresh service reassembles, as the receiver would: 2, 0, 0 again, 1, 3…
    N2NHarness receiver;
    const QString sender = h.n2n->myID();
    // After the swap the parts arrive as 2, 1, 0, 3 and so on, and the loop hands in part 1 twice.
    std::swap(parts[0], parts[2]);
    std::optional<n2n::Payload> result;
    for (int i = 0; i < parts.size(); ++i) {
        if (i == 1) {
            EXPECT_FALSE(receiver.n2n->reassemble(parts[1], sender)); // the copy of part 0 replaces it
        }
        result = receiver.n2n->reassemble(parts[i], sender);
        // A result before the last part would mean that the repeated part was counted as a new
        // one.
        if (i + 1 < parts.size()) {
            EXPECT_FALSE(result) << i;
        }
    }
    ASSERT_TRUE(result);
    EXPECT_EQ(result->id, line.id);
    EXPECT_EQ(result->kind, Kind::room);
    EXPECT_EQ(result->text, line.text);
    EXPECT_EQ(result->data, data);
    // The joined payload must look like one that was sent whole, with no part fields left on it.
    EXPECT_FALSE(result->whole || result->part || result->parts);
    EXPECT_EQ(result->ts, parts.last().ts);
}

TEST(ChunkTest, ContentBeyondFortyEightPartsIsRefused) {
    ChunkHarness h;
    const N2NMessage line = h.line("x", Kind::room);
    // Forty-eight slices of 1200 bytes hold 57,600, and random bytes do not compress, so 58,000
    // cannot fit. Pack itself shows the toast.
    EXPECT_FALSE(h.n2n->pack(line, crypto::randomBytes(58000), h.id));
    EXPECT_EQ(h.toasts.last(), "That's too long to send");
    // Needs at least 35 slices of 1200 bytes: well past 30, yet within the 48 allowed.
    const auto most = h.n2n->pack(line, crypto::randomBytes(42000), h.id);
    ASSERT_TRUE(most);
    EXPECT_LE(most->size(), n2n::mostParts);
    EXPECT_GT(most->size(), 30);
}

TEST(ChunkTest, PartsFailingTheirChecksAreIgnored) {
    ChunkHarness h;
    const QString whole = n2n::newUuidText();
    struct Case {
        const char* what;
        int part, parts, bytes;
    };
    // Each row breaks one bound by the smallest step where it can: 49 parts against 48, index 2 of
    // 2 where 1 is the last, 1201 bytes against 1200.
    const Case cases[] = {
        {"49 parts", 0, 49, 10},
        {"part equal to parts", 2, 2, 10},
        {"negative part", -1, 2, 10},
        {"1201 bytes", 0, 2, 1201},
        {"no parts", 0, 0, 10},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(h.n2n->reassemble(h.part(whole, c.part, c.parts, QByteArray(c.bytes, 'a'), h.bea), h.bea.id()))
            << c.what;

    // A single valid part completes a set of one.
    const QByteArray packed = *n2n::deflateRaw(n2n::innerToJson({Kind::chat, "hi", std::nullopt}));
    EXPECT_TRUE(h.n2n->reassemble(h.part(whole, 0, 1, packed, h.bea), h.bea.id()));
    // Content that is itself a part never comes out.
    const QByteArray nested = *n2n::deflateRaw(n2n::innerToJson({Kind::part, "", std::nullopt}));
    EXPECT_FALSE(h.n2n->reassemble(h.part(whole, 0, 1, nested, h.bea), h.bea.id()));
}

TEST(ChunkTest, SetsAreKeptPerSenderAndExpire) {
    ChunkHarness h;
    Peer cy;
    const QString whole = n2n::newUuidText();
    const QByteArray packed = *n2n::deflateRaw(n2n::innerToJson({Kind::chat, "together", std::nullopt}));
    // Splitting at size / 2 on both sides leaves no gap or overlap, also when the size is odd.
    const QByteArray first = packed.left(packed.size() / 2);
    const QByteArray second = packed.mid(packed.size() / 2);

    EXPECT_FALSE(h.n2n->reassemble(h.part(whole, 0, 2, first, h.bea), h.bea.id()));
    EXPECT_FALSE(h.n2n->reassemble(h.part(whole, 1, 2, second, cy), cy.id())); // another sender's set
    // A part that claims a set of three must neither complete nor spoil Bea's set of two, which
    // the next call finishes.
    EXPECT_FALSE(h.n2n->reassemble(h.part(whole, 1, 3, second, h.bea), h.bea.id())); // another count
    auto done = h.n2n->reassemble(h.part(whole, 1, 2, second, h.bea), h.bea.id());
    ASSERT_TRUE(done);
    EXPECT_EQ(done->text, "together");

    // Completing the set used it up: the same whole id starts again from nothing, and one half
    // gives no result.
    EXPECT_FALSE(h.n2n->reassemble(h.part(whole, 0, 2, first, h.bea), h.bea.id()));
    // After an hour the first half is dropped, so the second finds no partner, although the same
    // pair completed a set above.
    h.env.clock.advance(3600);
    EXPECT_FALSE(h.n2n->reassemble(h.part(whole, 1, 2, second, h.bea), h.bea.id())); // the old set is gone
}

} // namespace
