/*
 * Works out the figures, proposals and texts of the convert & compress panel from the items, their
 * probed headers, the writable formats and the current options. Nothing is cached: the queries
 * read the fields afresh, so a change to them shows at the next call. An item may lack an entry in
 * infos, and the queries then skip it or fall back on the file itself. The titles, notes and size
 * choices build on a few shared queries over the items, such as sourceFormats and largestSide.
 */
#include "shelf/ImageToolsModel.h"

#include "shelf/ImageFormats.h"
#include "ui/Format.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>

std::optional<ImageInfo> ImageToolsModel::firstInfo() const {
    if (items.isEmpty() || !infos.contains(items.first().id))
        return std::nullopt;
    return infos.value(items.first().id);
}

qint64 ImageToolsModel::totalBytes() const {
    qint64 total = 0;
    // An unprobed item still counts with its file size, or with 0 when that is unknown too.
    for (const ShelfItem& item : items)
        total += infos.contains(item.id) ? infos.value(item.id).bytes : item.fileSize().value_or(0);
    return total;
}

// 0 stands for an unknown size; sizeOptions and originalChipTitle both read it that way.
int ImageToolsModel::largestSide() const {
    int side = 0;
    for (const ShelfItem& item : items)
        if (infos.contains(item.id))
            side = std::max({side, infos.value(item.id).width, infos.value(item.id).height});
    return side;
}

bool ImageToolsModel::anyAlpha() const {
    for (const ShelfItem& item : items)
        if (infos.contains(item.id) && infos.value(item.id).hasAlpha)
            return true;
    return false;
}

// Duplicates collapse, so two or more entries mean mixed sources. Items of unknown format are left
// out, and the set can be empty.
QSet<ImageFormat> ImageToolsModel::sourceFormats() const {
    QSet<ImageFormat> formats;
    for (const ShelfItem& item : items)
        if (infos.contains(item.id) && infos.value(item.id).format)
            formats.insert(*infos.value(item.id).format);
    return formats;
}

// Mixed sources count as a change whatever the target: PNG and JPEG going to JPEG is a conversion,
// JPEG alone going to JPEG a compression. An empty set counts as a change too.
bool ImageToolsModel::changesFormat() const {
    return sourceFormats() != QSet<ImageFormat>{options.format};
}

ImageFormat ImageToolsModel::proposedFormat() const {
    // Mixed sources go to JPEG unless one has transparency, which JPEG would turn white.
    if (sourceFormats().size() >= 2) {
        if (!anyAlpha())
            return ImageFormat::jpeg;
        return writable.contains(ImageFormat::heic) ? ImageFormat::heic : ImageFormat::png;
    }
    return ImageFormats::suggested(firstInfo(), writable);
}

QString ImageToolsModel::headerTitle() const {
    return items.size() == 1 ? QStringLiteral("Convert & compress")
                             : QStringLiteral("Convert & compress ") + QString::number(items.size()) +
                                   QStringLiteral(" images");
}

QString ImageToolsModel::buttonTitle() const {
    const QString count = items.size() >= 2 ? u' ' + QString::number(items.size()) : QString();
    if (changesFormat())
        return QStringLiteral("Convert") + count + QStringLiteral(" to ") +
               ImageFormats::label(options.format);
    return QStringLiteral("Compress") + count;
}

bool ImageToolsModel::formatNoteWarns() const {
    return options.format == ImageFormat::jpeg && anyAlpha();
}

QString ImageToolsModel::formatNote() const {
    return ImageFormats::blurb(options.format) +
           (formatNoteWarns() ? QStringLiteral(" · transparent areas become white") : QString());
}

QList<int> ImageToolsModel::sizeOptions() const {
    QList<int> list;
    const int largest = largestSide();
    // Only sizes strictly below the largest image are offered: a largest side of 2560 leaves 1600
    // and 1024. An unknown size offers every choice.
    for (int s : sizeChoices)
        if (largest == 0 || s < largest)
            list.append(s);
    return list;
}

QString ImageToolsModel::originalChipTitle() const {
    const int largest = largestSide();
    return largest >= 1 ? QStringLiteral("Original · ") + QString::number(largest) + QStringLiteral("px")
                        : QStringLiteral("Original");
}

// Empty for a single image without a probe, which lets the panel leave the line out.
QString ImageToolsModel::description() const {
    if (items.size() == 1) {
        const std::optional<ImageInfo> info = firstInfo();
        if (!info)
            return {};
        const QString format = info->format ? ImageFormats::label(*info->format)
                                            : QFileInfo(items.first().path).suffix().toUpper();
        return QString::number(info->width) + QStringLiteral(" × ") + QString::number(info->height) +
               QStringLiteral(" · ") + format + QStringLiteral(" · ") + SizeText::bytes(info->bytes);
    }
    QStringList labels;
    for (ImageFormat f : sourceFormats())
        labels.append(ImageFormats::label(f));
    // A QSet has no fixed order; sorting keeps the text stable.
    labels.sort();
    return labels.join(QStringLiteral(", ")) + QStringLiteral(" · ") + SizeText::bytes(totalBytes());
}

// Each bound belongs to the step above it: 0.65 is already Balanced, 0.83 already High quality.
QString ImageToolsModel::qualityHint(double q) {
    if (q < 0.4)
        return QStringLiteral("Smallest file, visible artifacts");
    if (q < 0.65)
        return QStringLiteral("Small file, fine for chat and previews");
    if (q < 0.83)
        return QStringLiteral("Balanced: looks the same, much smaller");
    if (q < 0.94)
        return QStringLiteral("High quality");
    return QStringLiteral("Maximum quality, biggest file");
}

QString ImageToolsModel::losslessNote(ImageFormat format) {
    return ImageFormats::label(format) +
           QStringLiteral(" is lossless, so quality doesn't apply. Shrink the size below to save space.");
}

qint64 ImageToolsModel::extrapolate(const QList<qint64>& sampleOut) const {
    qint64 out = 0;
    for (qint64 n : sampleOut)
        out += n;
    qint64 in = 0;
    const qsizetype sampled = std::min<qsizetype>(items.size(), estimateSample);
    for (qsizetype i = 0; i < sampled; ++i)
        if (infos.contains(items[i].id))
            in += infos.value(items[i].id).bytes;
    // Past the sample size the result is scaled by input bytes. If the sample shrinks from 12 MB
    // to 3 MB and all items hold 40 MB, the estimate is 3 × 40 ÷ 12 = 10 MB. The check on in
    // avoids a division by zero.
    if (items.size() > estimateSample && in != 0)
        return qint64(double(out) * double(totalBytes()) / double(in));
    return out;
}

namespace SizeText {

QString bytes(qint64 count) {
    // The one file-size rule of every page.
    return formatFileSize(count);
}

qint64 percentSmaller(double fraction) {
    return qint64(std::round(fraction * 100.0));
}

// A positive percent means a smaller file, hence the minus sign; 0 takes this branch too.
QString change(qint64 percent) {
    if (percent >= 0)
        return QStringLiteral("\u2212") + QString::number(percent) + u'%';
    return u'+' + QString::number(-percent) + u'%';
}

} // namespace SizeText
