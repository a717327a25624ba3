/*
 * Makes clippings and carries pinned ones to JSON and back. Saving runs from savedPin to toJson,
 * loading from fromJson to pinnedClip. In between, SavedPin holds the content as a text, PNG bytes
 * or paths, and which of them is set takes the place of a kind field. Images are encoded and
 * decoded only in savedPin and pinnedClip, so both of these can end with nothing.
 */
#include "model/ClipItem.h"

#include <QBuffer>

#include <cmath>

namespace {

// 2001-01-01T00:00:00Z, the reference date of the pins file.
constexpr qint64 referenceMSecs = 978307200000LL;

} // namespace

namespace {

ClipItem fresh(ClipItem::Kind kind, QDateTime date) {
    ClipItem item;
    item.id = QUuid::createUuid();
    item.kind = kind;
    item.date = std::move(date);
    return item;
}

} // namespace

ClipItem ClipItem::makeText(QString text, QDateTime date) {
    ClipItem item = fresh(Kind::text, std::move(date));
    item.text = std::move(text);
    return item;
}

ClipItem ClipItem::makeImage(QImage image, QDateTime date) {
    ClipItem item = fresh(Kind::image, std::move(date));
    item.image = std::move(image);
    return item;
}

ClipItem ClipItem::makeFiles(QList<QUrl> files, QDateTime date) {
    ClipItem item = fresh(Kind::files, std::move(date));
    item.files = std::move(files);
    return item;
}

QJsonObject toJson(const SavedPin& pin) {
    QJsonObject o;
    o.insert(QStringLiteral("id"), json::uuidText(pin.id));
    // The difference is in milliseconds, so 90500 becomes 90.5; moments before 2001 come out
    // negative.
    o.insert(QStringLiteral("date"), double(pin.date.toMSecsSinceEpoch() - referenceMSecs) / 1000.0);
    if (pin.text)
        o.insert(QStringLiteral("text"), *pin.text);
    if (pin.png)
        o.insert(QStringLiteral("png"), QString::fromLatin1(pin.png->toBase64()));
    if (pin.paths)
        o.insert(QStringLiteral("paths"), QJsonArray::fromStringList(*pin.paths));
    return o;
}

template <> SavedPin fromJson<SavedPin>(const QJsonValue& v) {
    const QJsonObject o = json::object(v, "pin");
    SavedPin pin;
    pin.id = json::uuid(o, "id");
    const double seconds = json::number(o, "date");
    // The bound comes before the conversion: 1e11 seconds is 1e14 milliseconds, which fits qint64,
    // while llround has no defined result for NaN or a value too large.
    if (!std::isfinite(seconds) || std::abs(seconds) > 1e11)
        throw DecodeError(QStringLiteral("date: out of range"));
    // Rounding, not truncating, brings back the millisecond when seconds * 1000 lands just beside
    // it.
    pin.date = QDateTime::fromMSecsSinceEpoch(referenceMSecs + std::llround(seconds * 1000.0), Qt::UTC);
    pin.text = json::optString(o, "text");
    if (const auto png = json::optString(o, "png")) {
        // Without the abort flag Qt skips characters that are not Base64, and a damaged image
        // would pass as data.
        auto decoded =
            QByteArray::fromBase64Encoding(png->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw DecodeError(QStringLiteral("png: not Base64"));
        pin.png = std::move(*decoded);
    }
    if (const auto paths = json::present(o, "paths")) {
        QStringList list;
        for (const QJsonValue& p : json::array(*paths, "paths"))
            list.append(json::toString(p, "paths"));
        pin.paths = std::move(list);
    }
    return pin;
}

std::optional<SavedPin> savedPin(const ClipItem& item) {
    SavedPin pin;
    pin.id = item.id;
    pin.date = item.date;
    switch (item.kind) {
    case ClipItem::Kind::text:
        pin.text = item.text;
        break;
    case ClipItem::Kind::files: {
        QStringList paths;
        for (const QUrl& url : item.files)
            paths.append(url.toLocalFile());
        pin.paths = std::move(paths);
        break;
    }
    case ClipItem::Kind::image: {
        QByteArray png;
        QBuffer buffer(&png);
        // A failed encoding gives no record at all, rather than one without content.
        if (item.image.isNull() || !buffer.open(QIODevice::WriteOnly) || !item.image.save(&buffer, "PNG") ||
            png.isEmpty())
            return std::nullopt;
        pin.png = std::move(png);
        break;
    }
    }
    return pin;
}

std::optional<ClipItem> pinnedClip(const SavedPin& pin) {
    ClipItem item;
    item.id = pin.id;
    item.date = pin.date;
    // The record holds no pinned flag; coming from one is what makes the clipping pinned.
    item.pinned = true;
    // An empty text is still a text clipping, since only presence counts here; an empty path list
    // falls through to the image.
    if (pin.text) {
        item.kind = ClipItem::Kind::text;
        item.text = *pin.text;
    } else if (pin.paths && !pin.paths->isEmpty()) {
        item.kind = ClipItem::Kind::files;
        for (const QString& path : *pin.paths)
            item.files.append(QUrl::fromLocalFile(path));
    } else if (pin.png) {
        QImage image;
        if (!image.loadFromData(*pin.png))
            return std::nullopt;
        item.kind = ClipItem::Kind::image;
        item.image = std::move(image);
    } else {
        return std::nullopt;
    }
    return item;
}
