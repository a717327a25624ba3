#pragma once

#include "model/Json.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <optional>

// One clipping of the clipboard history: a text, an image or a list of files.
struct ClipItem {
    enum class Kind { text, image, files };

    QUuid id;
    Kind kind = Kind::text;
    QString text;      // kind text: exactly as copied, not trimmed
    QImage image;      // kind image: as the clipboard offered it
    QList<QUrl> files; // kind files: local file URLs, never empty
    QDateTime date;    // recorded, or last copied back while unpinned (UTC)
    bool pinned = false;

    static ClipItem makeText(QString text, QDateTime date);
    static ClipItem makeImage(QImage image, QDateTime date);
    static ClipItem makeFiles(QList<QUrl> files, QDateTime date);

    bool operator==(const ClipItem&) const = default;
};

// A pinned clipping as the pins file keeps it: exactly one of text, png and
// paths is present.
struct SavedPin {
    QUuid id;
    QDateTime date;
    std::optional<QString> text;
    std::optional<QByteArray> png;
    std::optional<QStringList> paths;
    bool operator==(const SavedPin&) const = default;
};

// "id" upper-case UUID text, "date" seconds since 2001-01-01 00:00 UTC (with
// fraction), "png" Base64; absent fields left out.
QJsonObject toJson(const SavedPin& pin);
// Strict: "id" and "date" required, every present field of its type (null
// counts as absent); throws DecodeError.
template <> SavedPin fromJson<SavedPin>(const QJsonValue& v);

// The record of a clipping; nothing for an image that cannot be encoded as
// PNG.
std::optional<SavedPin> savedPin(const ClipItem& item);
// The pinned clipping of a record: text first, then non-empty paths, then an
// image that decodes; nothing when none of them is there.
std::optional<ClipItem> pinnedClip(const SavedPin& pin);
