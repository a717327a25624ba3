/*
 * Walks a folder tree and returns the entries that fit a query, newest first. Each entry passes
 * through tests on its name, then its type, then its date and size, and drops out at the first
 * that fails. The sort comes after the walk, so when the budget or a cancellation ends it early
 * the result is the newest of what was found, not of the whole tree.
 */
#include "capture_bar/DirectoryWalk.h"

#include "capture_bar/FileIndexQuery.h"

#include <QFile>
#include <QMimeDatabase>

#include <fts.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace DirectoryWalk {

namespace {

int byName(const FTSENT** a, const FTSENT** b) {
    return std::strcmp((*a)->fts_name, (*b)->fts_name);
}

struct FtsCloser {
    void operator()(FTS* fts) const { fts_close(fts); }
};

// Whole milliseconds: 5 s and 250000000 ns become 5250.
QDateTime modificationTime(const struct stat& st) {
    return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000,
                                          Qt::UTC);
}

} // namespace

bool isSkippedFolder(const QString& name) {
    static const QStringList names{"node_modules", ".git",    "DerivedData", ".build",
                                   "Pods",         "Library", "__pycache__", ".venv"};
    return names.contains(name);
}

QList<FileSearch::Hit> walk(const QString& scope, const FileQuery& query, const std::atomic_bool& cancelled,
                            const Budget& budget) {
    const QByteArray root = QFile::encodeName(scope);
    char* roots[] = {const_cast<char*>(root.constData()), nullptr};
    // FTS_NOCHDIR keeps the walk from changing the working directory, which all threads of the
    // process share. Sorting by name makes the order, and so what an item budget cuts off,
    // repeatable.
    std::unique_ptr<FTS, FtsCloser> fts(fts_open(roots, FTS_PHYSICAL | FTS_XDEV | FTS_NOCHDIR, byName));
    if (!fts)
        return {};

    QStringList terms;
    for (const QString& term : query.words + query.nameWords)
        terms.append(term.toLower());
    QStringList extensions;
    for (const QString& ext : query.exts)
        extensions.append(ext.toLower());
    QList<FileIndexQuery::MimeSet> types;
    for (const QString& identifier : query.types)
        if (const auto set = FileIndexQuery::mimeTypes(identifier))
            types.append(*set);
    const QMimeDatabase mimes;
    const auto deadline = std::chrono::steady_clock::now() + budget.time;

    QList<FileSearch::Hit> hits;
    qint64 seen = 0;
    while (FTSENT* entry = fts_read(fts.get())) {
        // Skips the root itself, so a hidden root can still be searched, and the second visit fts
        // makes to a folder after its contents.
        if (entry->fts_level == 0 || entry->fts_info == FTS_DP)
            continue;
        if (seen >= budget.items || hits.size() >= budget.hits)
            break;
        ++seen;
        // Looking only now and then keeps the clock reads cheap; a tree of fewer than 512 counted
        // entries is never stopped by time.
        if (seen % 512 == 0 &&
            (cancelled.load(std::memory_order_relaxed) || std::chrono::steady_clock::now() > deadline))
            break;

        const QString name = QFile::decodeName(entry->fts_name);
        // Unreadable folders and folders that form a cycle count as folders too.
        const bool isDir =
            entry->fts_info == FTS_D || entry->fts_info == FTS_DNR || entry->fts_info == FTS_DC;
        if (name.startsWith(u'.') || (isDir && isSkippedFolder(name))) {
            // Prunes the whole subtree; `continue` alone would still descend into it.
            if (isDir)
                fts_set(fts.get(), entry, FTS_SKIP);
            continue;
        }
        const QString lowered = name.toLower();
        // A folder that fails here or below is left out of the hits, but its contents are still
        // walked.
        if (!std::all_of(terms.cbegin(), terms.cend(), [&](const QString& t) { return lowered.contains(t); }))
            continue;
        if (!extensions.isEmpty()) {
            const qsizetype dot = lowered.lastIndexOf(u'.');
            // Only the last suffix counts: "a.tar.gz" matches "gz", not "tar.gz".
            if (dot < 0 || !extensions.contains(lowered.mid(dot + 1)))
                continue;
        }
        // An entry without file status can still match by name, but not by type, date or size.
        const bool hasStat = entry->fts_info != FTS_NS && entry->fts_info != FTS_NSOK && entry->fts_statp;
        const QString path = QFile::decodeName(entry->fts_path);
        QString mime;
        // Finding the type may mean reading the file, so it waits until the name tests have
        // passed.
        if (!types.isEmpty() || query.screenshots) {
            if (!hasStat)
                continue;
            mime = isDir ? QStringLiteral("inode/directory") : mimes.mimeTypeForFile(path).name();
        }
        if (!types.isEmpty() &&
            std::none_of(types.cbegin(), types.cend(), [&](const auto& set) { return set.matches(mime); }))
            continue;
        if (query.screenshots && !FileIndexQuery::isScreenshot(path, mime))
            continue;
        std::optional<QDateTime> modified;
        std::optional<qint64> size;
        if (hasStat) {
            modified = modificationTime(*entry->fts_statp);
            if (!isDir)
                size = qint64(entry->fts_statp->st_size);
        }
        if (query.since && (!modified || *modified < *query.since))
            continue;
        // Folders and unknown sizes count as 0 here, whereas an upper limit below rejects them
        // outright.
        if (query.minSize && !(size.value_or(0) > *query.minSize))
            continue;
        if (query.maxSize && !(size && *size < *query.maxSize))
            continue;
        hits.append({path, name, modified, size, isDir, false});
    }
    // Entries without a date count as the distant past.
    const auto key = [](const FileSearch::Hit& hit) {
        return hit.modified ? hit.modified->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    };
    std::stable_sort(hits.begin(), hits.end(),
                     [&](const FileSearch::Hit& a, const FileSearch::Hit& b) { return key(a) > key(b); });
    return hits;
}

} // namespace DirectoryWalk
