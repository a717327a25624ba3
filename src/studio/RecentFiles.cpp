/*
 * Reads a folder's plain files in one pass, drops those with other extensions, sorts the rest
 * newest first and returns at most the asked number as absolute paths.
 */
#include "studio/RecentFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

QStringList newestFiles(const QString& folder, const QStringList& extensions, int limit) {
    if (folder.isEmpty())
        return {};
    QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files, QDir::NoSort);
    // Suffixes are lowered and carry no dot before they are compared, so the given extensions must
    // look like "mp4"; ".mp4" or "MP4" would match nothing.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const QFileInfo& f) { return !extensions.contains(f.suffix().toLower()); }),
                  entries.end());
    auto created = [](const QFileInfo& f) {
        QDateTime t = f.birthTime();
        if (!t.isValid())
            t = f.lastModified();
        // A file with no usable time counts as the epoch and so sorts behind the dated ones.
        return t.isValid() ? t : QDateTime::fromMSecsSinceEpoch(0);
    };
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const QFileInfo& a, const QFileInfo& b) { return created(a) > created(b); });
    QStringList list;
    // A limit of zero or less gives an empty list.
    for (qsizetype i = 0; i < std::min<qsizetype>(limit, entries.size()); ++i)
        list << entries[i].absoluteFilePath();
    return list;
}
