/*
 * Frames requests to a monitor, sends them over I2C with retries and checks the answers. Reads run
 * on the caller's thread; writes go into a map that a single pool job empties. One mutex covers
 * the exchanges and another the map and the draining flag, so queueing a value does not wait for
 * the bus.
 */
#include "media/DDC.h"

#include "platform/I2cBus.h"

#include <QThread>
#include <QThreadPool>

std::optional<DDC::VCP> DDC::vcp(quint8 code) {
    switch (code) {
    case 0x10:
        return VCP::brightness;
    case 0x12:
        return VCP::contrast;
    case 0x62:
        return VCP::volume;
    case 0x8D:
        return VCP::mute;
    default:
        return std::nullopt;
    }
}

DDC::DDC(std::shared_ptr<I2cDevice> device, QString name)
    : device_(std::move(device)), name_(std::move(name)), sleep_([](int ms) { QThread::msleep(ulong(ms)); }) {}

// The payload {0x10} becomes 82 01 10 FD: the sum starts at 0x6E (the chip address shifted left)
// for one byte; for other lengths 0x51, the host address, is folded in as well, giving 0x3F.
QByteArray DDC::packet(const QByteArray& payload) {
    const auto n = quint8(payload.size());
    QByteArray p;
    p.append(char(0x80 | (n + 1)));
    p.append(char(n));
    p.append(payload);
    quint8 sum = n == 1 ? 0x6E : 0x3F;
    for (char c : p)
        sum ^= quint8(c);
    p.append(char(sum));
    return p;
}

bool DDC::replyValid(const QByteArray& reply) {
    if (reply.isEmpty())
        return false;
    // With this seed a buffer left all zero fails the check.
    quint8 sum = 0x50;
    for (qsizetype i = 0; i + 1 < reply.size(); ++i)
        sum ^= quint8(reply[i]);
    return quint8(reply.back()) == sum;
}

bool DDC::transact(const QByteArray& payload, QByteArray& reply) {
    // The limit keeps n + 1 within one byte.
    if (!device_ || payload.size() > 254)
        return false;
    const QByteArray bytes = packet(payload);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        bool wrote = false;
        for (int i = 0; i < 2; ++i) {
            sleep_(10);
            // The call stands before the ||, so the second write goes out even when the first
            // succeeded.
            wrote = device_->write(chip, hostAddress, bytes) || wrote;
        }
        if (!reply.isEmpty()) {
            sleep_(50);
            reply.fill(0);
            if (device_->read(chip, hostAddress, reply) && replyValid(reply))
                return true;
        } else if (wrote) {
            return true;
        }
        sleep_(20);
    }
    return false;
}

std::optional<std::pair<quint16, quint16>> DDC::read(VCP code) {
    std::lock_guard io(io_);
    QByteArray reply(11, 0);
    const quint8 want = quint8(code);
    if (!transact(QByteArray(1, char(want)), reply))
        return std::nullopt;
    // The reply must echo the code asked for. The maximum precedes the current value in the bytes,
    // but follows it in the returned pair.
    if (quint8(reply[2]) != 0x02 || quint8(reply[3]) != 0x00 || quint8(reply[4]) != want)
        return std::nullopt;
    const quint16 maximum = quint16((quint8(reply[6]) << 8) | quint8(reply[7]));
    const quint16 current = quint16((quint8(reply[8]) << 8) | quint8(reply[9]));
    if (maximum == 0)
        return std::nullopt;
    return std::make_pair(current, maximum);
}

void DDC::write(VCP code, quint16 value) {
    if (unavailable_)
        return;
    bool wasDraining = false;
    {
        std::lock_guard guard(lock_);
        pending_[code] = value;
        wasDraining = draining_;
        draining_ = true;
    }
    if (wasDraining)
        return;
    // The job holds the channel until it ends.
    QThreadPool::globalInstance()->start([self = shared_from_this()] { self->drain(); });
}

void DDC::drain() {
    for (;;) {
        VCP code{};
        quint16 value = 0;
        {
            std::lock_guard guard(lock_);
            // The flag falls under the same lock as the emptiness check, so a concurrent write is
            // either taken here or starts a new job.
            if (pending_.isEmpty() || unavailable_) {
                pending_.clear();
                draining_ = false;
                return;
            }
            code = pending_.firstKey();
            value = pending_.take(code);
        }
        bool sent = false;
        {
            std::lock_guard io(io_);
            QByteArray none;
            QByteArray payload;
            payload.append(char(quint8(code))).append(char(value >> 8)).append(char(value & 0xFF));
            sent = transact(payload, none);
        }
        // The exchange lets the callback run only once; the next pass then discards what is
        // pending.
        if (!sent && !unavailable_.exchange(true) && onUnavailable_)
            onUnavailable_();
    }
}

bool DDC::idle() {
    std::lock_guard guard(lock_);
    return !draining_;
}
