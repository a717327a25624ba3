#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

class I2cDevice;

// One DDC/CI channel to an external monitor: MCCS get and set requests over
// its I2C bus. All traffic of one monitor is serialised; writes are
// coalesced, one pending value per code.
class DDC : public std::enable_shared_from_this<DDC> {
public:
    enum class VCP : quint8 { brightness = 0x10, contrast = 0x12, volume = 0x62, mute = 0x8D };
    static std::optional<VCP> vcp(quint8 code);

    using Sleep = std::function<void(int ms)>;

    DDC(std::shared_ptr<I2cDevice> device, QString name);
    QString name() const { return name_; }

    // (current, maximum); blocks until the exchange ends, so never on the
    // main thread. None when the monitor does not answer or reports a
    // maximum of 0.
    std::optional<std::pair<quint16, quint16>> read(VCP code);
    // Returns at once; the newest value per code is sent by a drain job.
    void write(VCP code, quint16 value);
    // One request with up to four attempts; an empty reply expects none.
    bool transact(const QByteArray& payload, QByteArray& reply);

    // [0x80 | (n + 1), n, payload..., checksum].
    static QByteArray packet(const QByteArray& payload);
    static bool replyValid(const QByteArray& reply);

    // A set request that got no answer marks the channel unavailable: writes
    // are dropped from then on (a fresh channel comes with the next refresh).
    bool unavailable() const { return unavailable_; }
    // Called once, on the drain's thread, when the channel becomes unavailable.
    void setOnUnavailable(std::function<void()> callback) { onUnavailable_ = std::move(callback); }

    void setSleep(Sleep sleep) { sleep_ = std::move(sleep); }
    // The drain has nothing left to send (tests).
    bool idle();

    static constexpr quint8 chip = 0x37;
    static constexpr quint8 hostAddress = 0x51;
    static constexpr int attempts = 4;

private:
    void drain();

    std::shared_ptr<I2cDevice> device_;
    QString name_;
    std::mutex io_; // the channel's serial queue: one exchange at a time
    std::mutex lock_;
    QMap<VCP, quint16> pending_;
    bool draining_ = false;
    std::atomic<bool> unavailable_ = false;
    std::function<void()> onUnavailable_;
    Sleep sleep_;
};
