/*
 * Checks how DDC frames monitor requests, retries reads and queues writes, using a fake I2C
 * monitor that records its traffic. A read hands its result straight back, while a write returns
 * at once and reaches the device on another thread, so the write tests wait for idle() before they
 * look at the recordings. Pauses go through a replaceable sleep function, so the tests can check
 * the timing without spending it.
 */
#include "media/DDC.h"
#include "support/FakeDisplays.h"
#include "support/WidgetTesting.h"

#include <gtest/gtest.h>

#include <QThread>

#include <condition_variable>
#include <numeric>

namespace {

// Takes ints so that values above 0x7F can be listed without a narrowing error; the cast to char
// keeps their eight bits.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

struct Channel {
    std::shared_ptr<FakeI2cMonitor> monitor = std::make_shared<FakeI2cMonitor>();
    std::shared_ptr<DDC> ddc = std::make_shared<DDC>(monitor, QStringLiteral("card0-HDMI-A-1"));
    std::mutex sleepLock;
    QList<int> sleeps;
    Channel() {
        // Records the pause and returns at once. The lock is needed because a queued write pauses
        // on a thread other than the test's.
        ddc->setSleep([this](int ms) {
            std::lock_guard guard(sleepLock);
            sleeps.append(ms);
        });
    }
    bool drained() {
        return widgettest::spinUntil([this] { return ddc->idle(); }, 5000);
    }
};

} // namespace

TEST(DDCPacket, GetAndSetRequestsCarryTheirLengthAndChecksum) {
    // The first byte is 0x81 plus the payload's length, so three bytes give 0x84. A get's checksum
    // is 0x6E ^ 0x82 ^ 0x01 ^ 0x10 = 0xFD; a set's also takes in the data address 0x51: 0x6E ^
    // 0x51 ^ 0x84 ^ 0x03 ^ 0x10 ^ 0x00 ^ 0x32 = 0x9A.
    struct Case {
        QByteArray payload;
        QByteArray packet;
    } cases[] = {
        {bytes({0x10}), bytes({0x82, 0x01, 0x10, 0xFD})},
        {bytes({0x10, 0x00, 0x32}), bytes({0x84, 0x03, 0x10, 0x00, 0x32, 0x9A})},
        // The get checksum seeds with the display's address alone.
        {bytes({0x62}), bytes({0x82, 0x01, 0x62, 0x6E ^ 0x82 ^ 0x01 ^ 0x62})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DDC::packet(c.payload).toHex(), c.packet.toHex());
}

TEST(DDCPacket, CodesMapOnlyTheFourFeatures) {
    EXPECT_EQ(DDC::vcp(0x10), DDC::VCP::brightness);
    EXPECT_EQ(DDC::vcp(0x8D), DDC::VCP::mute);
    // 0x11 lies between brightness (0x10) and contrast (0x12), so a plain range check would
    // wrongly accept it.
    EXPECT_FALSE(DDC::vcp(0x11).has_value());
}

TEST(DDCRead, ParsesTheFeatureReplyAfterTheFixedPauses) {
    Channel c;
    c.monitor->values.insert(0x10, {40, 100});
    const auto value = c.ddc->read(DDC::VCP::brightness);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->first, 40);
    EXPECT_EQ(value->second, 100);
    // Two writes of the get request to the display's address, then one read.
    ASSERT_EQ(c.monitor->writes.size(), 2);
    EXPECT_EQ(c.monitor->writes[0].toHex(), bytes({0x82, 0x01, 0x10, 0xFD}).toHex());
    EXPECT_EQ(c.monitor->lastChip, 0x37);
    EXPECT_EQ(c.monitor->lastDataAddress, 0x51);
    EXPECT_EQ(c.sleeps, (QList<int>{10, 10, 50}));
}

TEST(DDCRead, ACorruptReplyIsRetried) {
    Channel c;
    c.monitor->values.insert(0x12, {75, 100});
    c.monitor->corruptReplies = 2;
    const auto value = c.ddc->read(DDC::VCP::contrast);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->first, 75);
    EXPECT_EQ(c.monitor->reads, 3);
    // Two failed attempts of 10, 10 and 50 ms, each followed by 20 ms before the next; the third
    // succeeds and adds no such pause.
    EXPECT_EQ(c.sleeps, (QList<int>{10, 10, 50, 20, 10, 10, 50, 20, 10, 10, 50}));
}

// An intact reply that reports an error or a zero maximum is final after one read, while silence
// or corruption uses up four attempts.
TEST(DDCRead, RepliesThatGiveNoValue) {
    struct Case {
        const char* name;
        std::function<void(FakeI2cMonitor&)> setup;
        int reads;
    } cases[] = {
        {"error result", [](FakeI2cMonitor& m) { m.resultCode = 0x01; }, 1},
        {"maximum 0", [](FakeI2cMonitor& m) { m.values[0x10] = {5, 0}; }, 1},
        {"no answer", [](FakeI2cMonitor& m) { m.silent = true; }, 4},
        {"always corrupt", [](FakeI2cMonitor& m) { m.corruptReplies = 100; }, 4},
    };
    for (const Case& k : cases) {
        Channel c;
        c.monitor->values.insert(0x10, {40, 100});
        // Runs after the insert, so that the "maximum 0" case replaces the valid entry.
        k.setup(*c.monitor);
        EXPECT_FALSE(c.ddc->read(DDC::VCP::brightness).has_value()) << k.name;
        EXPECT_EQ(c.monitor->reads, k.reads) << k.name;
        // The 20 ms pause follows the last failure too: 4 * (10 + 10 + 50 + 20) = 360.
        if (k.reads == 4) {
            // Four attempts cost 360 ms of pauses, no more.
            EXPECT_EQ(std::accumulate(c.sleeps.begin(), c.sleeps.end(), 0), 360) << k.name;
            EXPECT_EQ(c.monitor->writes.size(), 8) << k.name;
        }
    }
}

namespace {

// A monitor whose first write blocks until the test lets it go, so writes
// pile up behind a request in flight.
class GatedMonitor final : public I2cDevice {
public:
    explicit GatedMonitor(std::shared_ptr<FakeI2cMonitor> inner) : inner_(std::move(inner)) {}
    bool write(quint8 chip, quint8 address, const QByteArray& data) override {
        std::unique_lock lock(m_);
        entered = true;
        cv_.notify_all();
        // Once opened, the gate stays open, so later writes pass straight through.
        cv_.wait(lock, [this] { return open_; });
        lock.unlock();
        return inner_->write(chip, address, data);
    }
    bool read(quint8 chip, quint8 address, QByteArray& buffer) override { return inner_->read(chip, address, buffer); }
    // The flag is kept, so this also returns when the write arrived before the wait began.
    void waitEntered() {
        std::unique_lock lock(m_);
        cv_.wait(lock, [this] { return entered; });
    }
    void open() {
        std::lock_guard lock(m_);
        open_ = true;
        cv_.notify_all();
    }

private:
    std::shared_ptr<FakeI2cMonitor> inner_;
    std::mutex m_;
    std::condition_variable cv_;
    bool entered = false;
    bool open_ = false;
};

} // namespace

TEST(DDCWrite, WritesWhileARequestIsInFlightKeepOnlyTheNewest) {
    auto monitor = std::make_shared<FakeI2cMonitor>();
    monitor->values.insert(0x10, {0, 100});
    auto gate = std::make_shared<GatedMonitor>(monitor);
    auto ddc = std::make_shared<DDC>(gate, QStringLiteral("bus"));
    ddc->setSleep([](int) {});
    ddc->write(DDC::VCP::brightness, 5);
    // Without this wait, 5 could still be queued when 10 arrives and be replaced by it.
    gate->waitEntered();
    for (quint16 v : {10, 20, 30})
        ddc->write(DDC::VCP::brightness, v);
    ddc->write(DDC::VCP::contrast, 60);
    gate->open();
    ASSERT_TRUE(widgettest::spinUntil([&] { return ddc->idle(); }, 5000));
    QList<QPair<quint8, quint16>> sent = monitor->sets;
    // Each set request goes out twice (the pair of writes of one attempt).
    sent.erase(std::unique(sent.begin(), sent.end()), sent.end());
    // 5, 30 and 60 remain; 10 and 20 were overtaken while waiting. Contrast has its own place in
    // the queue, and its order relative to 30 is left open.
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0], (QPair<quint8, quint16>{0x10, 5}));
    EXPECT_TRUE(sent.contains(QPair<quint8, quint16>{0x10, 30}));
    EXPECT_TRUE(sent.contains(QPair<quint8, quint16>{0x12, 60}));
    EXPECT_FALSE(ddc->unavailable());
}

TEST(DDCWrite, AMonitorThatStopsAnsweringIsMarkedUnavailableAndLeftAlone) {
    Channel c;
    c.monitor->failWrites = true;
    std::atomic<int> lost = 0;
    c.ddc->setOnUnavailable([&] { ++lost; });
    c.ddc->write(DDC::VCP::brightness, 10);
    ASSERT_TRUE(c.drained());
    EXPECT_TRUE(c.ddc->unavailable());
    EXPECT_EQ(lost, 1);
    const qsizetype traffic = c.monitor->writes.size();
    EXPECT_EQ(traffic, 8); // four attempts of two writes, then nothing more
    for (quint16 v = 0; v < 50; ++v)
        c.ddc->write(DDC::VCP::brightness, v);
    ASSERT_TRUE(c.drained());
    EXPECT_EQ(c.monitor->writes.size(), traffic);
    // The callback fires on the change to unavailable, not again for each write dropped
    // afterwards.
    EXPECT_EQ(lost, 1);
}
