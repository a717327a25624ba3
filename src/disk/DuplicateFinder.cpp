/*
 * Narrows scan candidates to sets of identical files by ever costlier keys: content length, a hash
 * of the first bytes, one of the last bytes, then one of the whole file. Each hashing step hands
 * its key function to stage(), which splits every incoming group by key and passes on only buckets
 * of two or more. A file that yields no key drops out. runPipeline chains the steps in that order,
 * then sorts the sets; a cancelled stage returns no groups, which leaves later ones nothing to
 * read.
 */
#include "disk/DuplicateFinder.h"

#include "platform/Digest.h"
#include "platform/NamedFile.h"
#include "platform/ParallelFor.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace DuplicateFinder {

namespace {

struct Digest {
    void add(const char* data, qint64 size) { sha.add(data, size); }
    QString hex() { return QString::fromLatin1(sha.hex()); }
    Sha256 sha;
};

// The shared skeleton of the stages: files into buckets by `key`; buckets of
// two or more go on.
QList<Group> stage(const QString& step, const QList<Group>& groups, const CancelFlag& cancel,
                   const Progress& progress,
                   const std::function<std::optional<QString>(const DupCandidate&)>& key) {
    // The keys of every file first, read by a few workers at once (hashing
    // is the whole cost of a stage), then the buckets in file order.
    QList<const DupCandidate*> files;
    for (const Group& g : groups)
        for (const DupCandidate& c : g)
            files.append(&c);
    const int total = int(files.size());
    // One slot per file, sized up front, so each worker writes only its own and needs no lock for
    // it.
    std::vector<std::optional<QString>> keys(size_t(files.size()));
    std::mutex reporting;
    int done = 0;
    parallelFor(files.size(), [&](qsizetype i) {
        // A cancelled stage leaves the rest of its files unread.
        if (cancel.stop())
            return;
        keys[size_t(i)] = key(*files[i]);
        // The lock guards the shared count and keeps progress calls from overlapping; with 120
        // files they come at 50 and 100.
        std::lock_guard<std::mutex> lock(reporting);
        if (++done % 50 == 0 && progress)
            progress(step, done, total);
    });
    // Files left unread have no key and would pass for unreadable ones, so a cancelled stage gives
    // nothing rather than partial groups.
    if (cancel.stop())
        return {};
    QList<Group> out;
    size_t index = 0;
    for (const Group& g : groups) {
        // QHash has no fixed iteration order; this list keeps buckets in the order their first
        // file came.
        QList<QString> order;
        QHash<QString, Group> buckets;
        for (const DupCandidate& c : g) {
            // The index advances for a file without a key too, which keeps it in step with the
            // flattened list above.
            if (const std::optional<QString>& k = keys[index++]) {
                if (!buckets.contains(*k))
                    order.append(*k);
                buckets[*k].append(c);
            }
        }
        for (const QString& k : order)
            if (buckets[k].size() >= 2)
                out.append(buckets[k]);
    }
    return out;
}

} // namespace

std::optional<QString> hashFile(const QString& path, qint64 offset, qint64 count) {
    // The scan saw a regular file; what is there now may be a FIFO.
    QFile file;
    if (!namedFile::open(file, path, std::numeric_limits<qint64>::max()))
        return std::nullopt;
    if (offset < 0) {
        // A file shorter than the probe is read from its start: size 10000 with offset -16384
        // gives -6384, raised to 0.
        if (!file.seek(std::max<qint64>(file.size() + offset, 0)))
            return std::nullopt;
    } else if (offset > 0 && !file.seek(offset)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.read(count);
    // Empty means a failed read or no bytes there, so empty files drop out at the first hashing
    // stage.
    if (bytes.isEmpty())
        return std::nullopt;
    Digest d;
    d.add(bytes.constData(), bytes.size());
    return d.hex();
}

std::optional<QString> hashWhole(const QString& path) {
    QFile file;
    if (!namedFile::open(file, path, std::numeric_limits<qint64>::max()))
        return std::nullopt;
    Digest d;
    std::unique_ptr<char[]> block(new char[1048576]);
    for (;;) {
        const qint64 n = file.read(block.get(), 1048576);
        // A read error must not leave the digest of a partial file as a key.
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        d.add(block.get(), n);
    }
    return d.hex();
}

QList<Group> hashStage(const QString& step, const QList<Group>& groups, const CancelFlag& cancel,
                       const Progress& progress, qint64 probe) {
    return stage(step, groups, cancel, progress,
                 [probe](const DupCandidate& c) { return hashFile(c.path, 0, probe); });
}

QList<Group> tailStage(const QString& step, const QList<Group>& groups, const CancelFlag& cancel,
                       const Progress& progress, qint64 probe) {
    return stage(step, groups, cancel, progress, [probe](const DupCandidate& c) -> std::optional<QString> {
        // Files of one group share a length, so short ones all get the same key and stay together,
        // unread, for the full hash to judge. With a probe of 16384 the limit is 32768 bytes.
        if (c.length <= 2 * probe)
            return QStringLiteral("small");
        return hashFile(c.path, -probe, probe);
    });
}

QList<Group> fullHashStage(const QString& step, const QList<Group>& groups, const CancelFlag& cancel,
                           const Progress& progress) {
    return stage(step, groups, cancel, progress, [](const DupCandidate& c) { return hashWhole(c.path); });
}

QList<Group> lengthGroups(const QList<DupCandidate>& candidates) {
    // One path per file: its other names are the same bytes, not copies.
    QSet<std::pair<quint64, quint64>> seen;
    QList<qint64> lengths;
    QHash<qint64, Group> byLength;
    for (const DupCandidate& c : candidates) {
        // Inode numbers are unique only within one device, so the key needs both.
        const auto key = std::make_pair(c.device, c.inode);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        // By content length, not by blocks taken: a sparse copy takes fewer
        // blocks than its original, and equal block counts say nothing of
        // the content.
        if (!byLength.contains(c.length))
            lengths.append(c.length);
        byLength[c.length].append(c);
    }
    QList<Group> groups;
    for (const qint64 l : lengths)
        if (byLength[l].size() >= 2)
            groups.append(byLength[l]);
    return groups;
}

QList<DupGroup> runPipeline(const QList<DupCandidate>& candidates, const CancelFlag& cancel,
                            const Progress& progress, const SharedBlocks& sharedBlocks) {
    QList<Group> groups = lengthGroups(candidates);
    groups = hashStage(QStringLiteral("Checking the first bytes"), groups, cancel, progress);
    groups = tailStage(QStringLiteral("Checking the last bytes"), groups, cancel, progress);
    groups = fullHashStage(QStringLiteral("Confirming with SHA-256"), groups, cancel, progress);
    QList<DupGroup> sets;
    for (Group g : groups) {
        // The first file after sorting stands as the original that the others are checked against
        // for shared blocks.
        std::stable_sort(g.begin(), g.end(), [](const DupCandidate& a, const DupCandidate& b) {
            if (a.born != b.born)
                return a.born < b.born;
            return a.path.size() < b.path.size();
        });
        DupGroup set;
        for (qsizetype i = 0; i < g.size(); ++i) {
            // An unknown answer counts as not shared.
            bool clone = false;
            if (i > 0 && sharedBlocks)
                clone = sharedBlocks(g.first().path, g[i].path).value_or(false);
            set.files.append({g[i].path, g[i].size, clone});
        }
        if (set.files.size() >= 2)
            sets.append(set);
    }
    std::stable_sort(sets.begin(), sets.end(),
                     [](const DupGroup& a, const DupGroup& b) { return a.reclaimable() > b.reclaimable(); });
    return sets;
}

} // namespace DuplicateFinder
