#include "FuzzSupport.h"

#include "platform/linux/MprisPlayers.h"

#include <QDBusVariant>
#include <QStringList>
#include <QVariantMap>

#include <cmath>
#include <cstring>

namespace {

// Reads the input as a player's Player properties: D-Bus cannot be played
// here from raw bytes, so the bytes choose the keys, the value types (those
// a player may send, some wrapped in variants) and their contents.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    QString text() {
        const std::size_t length = std::min<std::size_t>(byte() % 48, size_ - std::min(at_, size_));
        const QString s = QString::fromUtf8(reinterpret_cast<const char*>(data_ + at_), qsizetype(length));
        at_ += length;
        return s;
    }
    template <typename T> T number() {
        T value{};
        if (at_ + sizeof value <= size_)
            std::memcpy(&value, data_ + at_, sizeof value);
        at_ += sizeof value;
        return value;
    }
    QString key() {
        static const char* keys[] = {"xesam:title", "xesam:artist", "xesam:album", "mpris:length",
                                     "mpris:artUrl", "mpris:trackid", "xesam:url", "PlaybackStatus",
                                     "Metadata", "Position", "Volume", "Rate"};
        const std::uint8_t b = byte();
        return b < 200 ? QString::fromLatin1(keys[b % std::size(keys)]) : text();
    }
    QVariant value(int depth = 0) {
        switch (byte() % (depth < 3 ? 10 : 8)) {
        case 0: return text();
        case 1: return QStringList{text(), text()};
        case 2: return number<qint64>();
        case 3: return number<quint64>();
        case 4: return number<double>();
        case 5: return bool(byte() & 1);
        case 6: return number<qint32>();
        case 7: return QByteArray(text().toUtf8());
        case 8: return QVariant::fromValue(QDBusVariant(value(depth + 1)));
        default: return map(depth + 1);
        }
    }
    QVariantMap map(int depth) {
        QVariantMap m;
        for (int n = byte() % 8; n > 0 && !done(); --n)
            m.insert(key(), value(depth));
        return m;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader reader(data, size);
    const QVariantMap properties = reader.map(0);
    const QVariantMap report = MprisPlayers::reportOf(properties);
    for (auto it = report.constBegin(); it != report.constEnd(); ++it) {
        if (it.key() == QStringLiteral("Total Time")) {
            const double total = it.value().toDouble();
            FUZZ_CHECK(std::isfinite(total) && total > 0);
        } else {
            FUZZ_CHECK(it.value().typeId() == QMetaType::QString);
        }
    }
    return 0;
}
