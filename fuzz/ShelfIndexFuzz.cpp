#include "FuzzSupport.h"

#include "platform/Clock.h"
#include "shelf/ShelfStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

class FixedClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 12, 28), QTime(6, 0), QTimeZone::utc()); }
};

} // namespace

// The shelf's index file ("shelf.json"): each entry read strictly must be
// written back as the same entry, and a store opened on the file keeps only
// entries that read and name a file that is there; a file it cannot read is
// set aside, never lost.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    for (const QJsonValue& value : document.array()) {
        const std::optional<ShelfItem> item = shelfItemFromJson(value);
        if (!item)
            continue;
        FUZZ_CHECK(!item->path.isEmpty() && !item->id.isNull());
        const std::optional<ShelfItem> back = shelfItemFromJson(toJson(*item));
        FUZZ_CHECK(back && *back == *item);
    }

    static const FixedClock clock;
    QTemporaryDir base;
    FUZZ_CHECK(base.isValid());
    const QString index = QDir(base.path()).filePath(QStringLiteral("shelf.json"));
    {
        QFile file(index);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    ShelfStore store;
    store.open(base.path(), clock);
    for (const ShelfItem& item : store.items())
        FUZZ_CHECK(QFileInfo::exists(item.path));
    // The file is still there, or a copy of it beside.
    QFile kept(index);
    FUZZ_CHECK(kept.open(QIODevice::ReadOnly) && kept.readAll() == bytes);
    return 0;
}
