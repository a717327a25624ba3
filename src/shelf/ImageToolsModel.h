#pragma once

#include "platform/ImageEngine.h"
#include "shelf/ShelfStore.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// What the convert & compress panel shows and proposes, apart from its widgets.
struct ImageToolsModel {
    QList<ShelfItem> items;
    QHash<QUuid, ImageInfo> infos;
    QList<ImageFormat> writable;
    ImageOptions options;
    bool keepOriginal = false;

    static constexpr int sizeChoices[] = {3840, 2560, 1600, 1024};
    static constexpr int estimateSample = 6;
    static constexpr double estimateDelay = 0.18;

    std::optional<ImageInfo> firstInfo() const;
    qint64 totalBytes() const;
    int largestSide() const;
    bool anyAlpha() const;
    QSet<ImageFormat> sourceFormats() const;
    bool changesFormat() const;
    // The format the panel opens on.
    ImageFormat proposedFormat() const;

    QString headerTitle() const;
    QString buttonTitle() const;
    QString formatNote() const;
    bool formatNoteWarns() const;
    QList<int> sizeOptions() const;
    QString originalChipTitle() const;
    QString description() const; // the line under the name or the count

    static QString qualityHint(double quality);
    static QString losslessNote(ImageFormat format);

    // The estimate from the sample's encoded sizes (the first items, in order).
    qint64 extrapolate(const QList<qint64>& sampleOut) const;
};

// Shared texts of sizes and size changes.
namespace SizeText {
// The file-style byte count ("1.2 MB").
QString bytes(qint64 count);
// Whole percent of 1 − after ÷ before, halves away from zero.
qint64 percentSmaller(double fraction);
// "−35%" (U+2212) or "+12%".
QString change(qint64 percent);
} // namespace SizeText
