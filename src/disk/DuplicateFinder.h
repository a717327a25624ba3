#pragma once

#include "disk/DiskTypes.h"

#include <functional>
#include <optional>

// The exact-duplicate search over a scan's candidates: same length, then the
// SHA-256 of the first 16 KiB, of the last 16 KiB, and of the whole file.
namespace DuplicateFinder {

using Group = QList<DupCandidate>;
using Progress = std::function<void(const QString& step, int done, int of)>;
// Whether `copy` already shares its blocks with `original`; nothing when unknown.
using SharedBlocks = std::function<std::optional<bool>(const QString& original, const QString& copy)>;

constexpr qint64 probeBytes = 16384;

// The lower-case hex SHA-256 of up to `count` bytes at `offset` (negative:
// back from the end); nothing when the file cannot be opened, positioned or
// read, or holds no bytes there.
std::optional<QString> hashFile(const QString& path, qint64 offset, qint64 count);
// The digest of the whole file, read in 1 MiB blocks.
std::optional<QString> hashWhole(const QString& path);

QList<Group> hashStage(const QString& step, const QList<Group>& groups, const CancelFlag& cancel,
                       const Progress& progress, qint64 probe = probeBytes);
QList<Group> tailStage(const QString& step, const QList<Group>& groups, const CancelFlag& cancel,
                       const Progress& progress, qint64 probe = probeBytes);
QList<Group> fullHashStage(const QString& step, const QList<Group>& groups, const CancelFlag& cancel,
                           const Progress& progress);

// The candidates of equal content length, two or more to a group, each
// file once however many names it has; the first stage's input.
QList<Group> lengthGroups(const QList<DupCandidate>& candidates);

// The sets of identical files, largest reclaimable first; each set's oldest
// file first (shorter path on a tie).
QList<DupGroup> runPipeline(const QList<DupCandidate>& candidates, const CancelFlag& cancel,
                            const Progress& progress, const SharedBlocks& sharedBlocks);

} // namespace DuplicateFinder
