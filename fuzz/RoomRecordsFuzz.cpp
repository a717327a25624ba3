#include "FuzzSupport.h"

#include "workrooms/RoomRecords.h"

#include <QByteArray>
#include <QJsonDocument>

// A workroom's records as a peer sent them or a topic kept them: any bytes,
// read as JSON. A room read writes back to the same room, and what a
// received room keeps is stamped no later than now and its tolerance.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!doc.isObject())
        return 0;
    const QDateTime now(QDate(2026, 6, 10), QTime(14, 0), Qt::UTC);
    if (const std::optional<N2NRoom> room = rooms::roomFromJson(doc.object())) {
        const std::optional<N2NRoom> again = rooms::roomFromJson(rooms::toJson(*room));
        FUZZ_CHECK(again.has_value());
        FUZZ_CHECK(rooms::toJson(*again) == rooms::toJson(*room));
        for (const std::optional<QString>& sender : {std::optional<QString>(), std::optional<QString>(QStringLiteral("ann"))})
            rooms::received(*room, now, sender);
    }
    if (const std::optional<N2NRoom> stored = rooms::storedRoom(doc.object(), now))
        FUZZ_CHECK(rooms::storedRoom(rooms::toJson(*stored), now).has_value());
    return 0;
}
