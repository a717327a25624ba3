/*
 * Stands in for display hardware in memory: a DDC/CI monitor, outputs with gamma tables, I2C
 * buses, a backlight and a sound output. The monitor works as a two-step exchange, where a write
 * names the code and a later read builds the reply for it. Bus locations and backlight levels are
 * keyed by output id, so a test describing one display uses the same id in both. The monitor
 * guards its calls with a lock; the other fakes hold plain public state.
 */
#pragma once

#include "platform/Backlight.h"
#include "platform/DisplayOutputs.h"
#include "platform/I2cBus.h"
#include "platform/SoundOutput.h"

#include <QHash>
#include <QMap>

#include <atomic>
#include <mutex>

// A monitor on the far end of an I2C bus that speaks DDC/CI: it answers get
// requests from its table of (current, maximum) per code and applies set
// requests. It records every write and read; `silent` makes it answer
// nothing, `corrupt` spoils the next replies' checksums.
class FakeI2cMonitor final : public I2cDevice {
public:
    struct Value {
        quint16 current;
        quint16 maximum;
    };

    bool write(quint8 chip, quint8 dataAddress, const QByteArray& data) override {
        std::lock_guard guard(lock);
        writes.append(data);
        lastChip = chip;
        lastDataAddress = dataAddress;
        // The write is already recorded at this point, so a refused one still shows in `writes`
        // but changes no value.
        if (silent || failWrites)
            return false;
        // A set request: [0x84, 0x03, code, hi, lo, checksum].
        if (data.size() == 6 && quint8(data[1]) == 0x03) {
            const quint8 code = quint8(data[2]);
            // High byte first: hi 0x01 and lo 0x2C give 0x012C, which is 300.
            const quint16 v = quint16((quint8(data[3]) << 8) | quint8(data[4]));
            // Recorded even for a code the table lacks; the contains() check keeps operator[] from
            // adding that code.
            sets.append({code, v});
            if (values.contains(code))
                values[code].current = v;
        }
        // The code of a get request stays in `asked` until the next one, so repeated reads answer
        // the same code.
        if (data.size() == 4 && quint8(data[1]) == 0x01)
            asked = quint8(data[2]);
        return true;
    }

    bool read(quint8, quint8, QByteArray& buffer) override {
        std::lock_guard guard(lock);
        ++reads;
        // The caller must size the buffer to 11: ten reply bytes and the checksum.
        if (silent || !values.contains(asked) || buffer.size() != 11)
            return false;
        const Value v = values.value(asked);
        const char reply[] = {char(0x6E),
                              char(0x88),
                              char(0x02),
                              char(resultCode),
                              char(asked),
                              0,
                              char(v.maximum >> 8),
                              char(v.maximum & 0xFF),
                              char(v.current >> 8),
                              char(v.current & 0xFF)};
        // The checksum is the XOR of the ten bytes, seeded with 0x50. Code 0x10 with maximum 100,
        // current 50 and result 0 gives 0xF2.
        quint8 sum = 0x50;
        for (char c : reply)
            sum ^= quint8(c);
        buffer = QByteArray(reply, 10);
        // Inverting the sum guarantees a mismatch. Each spoiled reply uses up one count, so 2
        // spoils two replies and the third is good.
        buffer.append(char(corruptReplies > 0 ? sum ^ 0xFF : sum));
        if (corruptReplies > 0)
            --corruptReplies;
        return true;
    }

    std::mutex lock;
    QHash<quint8, Value> values;
    QList<QByteArray> writes;
    QList<QPair<quint8, quint16>> sets;
    int reads = 0;
    quint8 asked = 0;
    quint8 lastChip = 0;
    quint8 lastDataAddress = 0;
    quint8 resultCode = 0;
    int corruptReplies = 0;
    // Atomic, so it can be flipped without taking `lock` while another thread reads or writes.
    std::atomic<bool> silent = false;
    std::atomic<bool> failWrites = false;
};

class FakeDisplayOutputs final : public DisplayOutputs {
public:
    QList<DisplayOutput> outputs() override { return list; }
    int gammaCapacity(quint32 id) override { return capacity.value(id, 0); }
    std::optional<GammaTables> transfer(quint32 id) override {
        ++captures;
        if (!tables.contains(id))
            return std::nullopt;
        return tables.value(id);
    }
    void setTransfer(quint32 id, const GammaTables& t) override { tables.insert(id, t); }
    void restoreTransfers() override {
        ++restores;
        // Replaces the whole map, so a table set for an id that `system` lacks is gone afterwards.
        tables = system;
    }
    void change() { Q_EMIT outputsChanged(); }

    QList<DisplayOutput> list;
    QHash<quint32, int> capacity;
    QHash<quint32, GammaTables> tables; // what the outputs show now
    QHash<quint32, GammaTables> system; // what a restore gives back
    int captures = 0;
    int restores = 0;
};

class FakeI2cBuses final : public I2cBuses {
public:
    QMap<QString, std::shared_ptr<I2cDevice>> discover() override { return buses; }
    std::optional<QString> locationName(const DisplayOutput& output) override {
        const auto it = locations.constFind(output.id);
        return it == locations.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    QMap<QString, std::shared_ptr<I2cDevice>> buses;
    QHash<quint32, QString> locations;
};

class FakeBacklight final : public Backlight {
public:
    bool supported(const DisplayOutput& output) override { return levels.contains(output.id); }
    std::optional<double> read(const DisplayOutput& output) override {
        const auto it = levels.constFind(output.id);
        return it == levels.constEnd() ? std::nullopt : std::optional<double>(*it);
    }
    void set(const DisplayOutput& output, double level) override {
        // Inserts an unknown id too, after which supported() is true for it.
        levels.insert(output.id, level);
        sets.append(level);
    }
    QHash<quint32, double> levels;
    QList<double> sets;
};

class FakeSoundOutput final : public SoundOutput {
public:
    Transport outputTransport() override { return transport; }
    Transport transport;
};
