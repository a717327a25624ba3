#include "model/FeatureFile.h"

#include "platform/NamedFile.h"
#include "platform/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

FeatureFile::FeatureFile(QString path) : path_(std::move(path)) {}

std::optional<QByteArray> FeatureFile::read() {
    damaged_ = false;
    if (path_.isEmpty() || !QFileInfo::exists(path_))
        return std::nullopt;
    // A FIFO, a device or a file past the bound is never waited on, and is
    // kept like a damaged one.
    std::optional<QByteArray> bytes = namedFile::read(path_, maxBytes);
    if (!bytes)
        damaged_ = true;
    return bytes;
}

bool FeatureFile::writeAtomically(const QString& path, const QByteArray& bytes, bool ownerOnly) {
    // The old file is replaced only once the new one is complete on disk.
    if (ownerOnly)
        return privateFile::writeAtomically(path, bytes);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size())
        return false; // the unfinished copy is discarded with `file`
    return file.commit();
}

FeatureFile::Written FeatureFile::write(const QByteArray& bytes, const QDateTime& now) {
    Written result;
    if (path_.isEmpty())
        return result;
    if (damaged_ && QFileInfo::exists(path_)) {
        const QFileInfo info(path_);
        const QDir folder = info.absoluteDir();
        const QString stem = info.completeBaseName() + QStringLiteral("-unreadable-") +
                             QString::number(now.toSecsSinceEpoch());
        const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
        QString aside = folder.filePath(stem + suffix);
        for (int n = 2; QFileInfo::exists(aside); ++n)
            aside = folder.filePath(stem + QStringLiteral("-%1").arg(n) + suffix);
        if (!QFile::rename(path_, aside)) {
            result.blocked = true;
            return result;
        }
        result.keptAt = aside;
    }
    damaged_ = false;
    // The damaged file keeps the mode an earlier run may have left open.
    if (result.keptAt)
        privateFile::tighten(*result.keptAt);
    result.written = writeAtomically(path_, bytes, true);
    return result;
}
