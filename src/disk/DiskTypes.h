#pragma once

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

#include <atomic>
#include <functional>
#include <optional>

// The records the disk scan, the duplicate finder, the page model and the
// disk pages share. Sizes are allocated sizes (blocks × 512), never lengths.

// Where a file's bytes belong in the storage breakdown.
enum class DiskKind { developer, apps, images, media, documents, archives, cache, other };

namespace DiskKinds {
const QList<DiskKind>& all();
QString rawValue(DiskKind kind);
QString title(DiskKind kind);
QColor color(DiskKind kind);
// Lower-case extensions without the dot; nothing for an unknown one.
std::optional<DiskKind> byExtension(const QString& lowerExtension);
} // namespace DiskKinds

// The nine clean-up groups, in report order; the first five are safe.
enum class CleanGroupID {
    nodeModules,
    buildArtifacts,
    xcode,
    android,
    caches,
    diskImages,
    largeMedia,
    oldDownloads,
    untouched,
};

namespace CleanGroups {
const QList<CleanGroupID>& all();
QString rawValue(CleanGroupID id);
QString title(CleanGroupID id);
QString detail(CleanGroupID id);
QString symbol(CleanGroupID id);
bool isSafe(CleanGroupID id);
} // namespace CleanGroups

struct DiskItem {
    QString path;
    qint64 size = 0;
    int count = 1;
    bool operator==(const DiskItem&) const = default;
};

struct CleanGroup {
    CleanGroupID id = CleanGroupID::nodeModules;
    QList<DiskItem> items; // largest first
    qint64 total() const;
    bool operator==(const CleanGroup&) const = default;
};

struct DupFile {
    QString path;
    qint64 size = 0;
    // A later copy that shares its blocks with the first copy: removing it frees nothing.
    bool clone = false;
    bool operator==(const DupFile&) const = default;
};

struct DupGroup {
    QList<DupFile> files; // never empty; the first stays
    QString id() const { return files.isEmpty() ? QString() : files.first().path; }
    qint64 reclaimable() const;
    // The copies after the first that are not clones.
    QList<DupFile> removable() const;
    bool operator==(const DupGroup&) const = default;
};

struct DupCandidate {
    QString path;
    qint64 size = 0;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 born = 0; // creation time, seconds since 1970
    // The content's length (st_size); `size` is what the file takes on disk,
    // less for a sparse file.
    qint64 length = 0;
    bool operator==(const DupCandidate&) const = default;
};

struct DiskReport {
    QDateTime date = QDateTime::currentDateTimeUtc();
    double duration = 0;
    qint64 volumeTotal = 0;
    qint64 volumeFree = 0;
    qint64 measured = 0;
    qint64 files = 0;
    qint64 folders = 0;
    qint64 unreadable = 0;
    QMap<DiskKind, qint64> byKind;
    QList<CleanGroup> groups; // all nine, in CleanGroupID order
    QList<DiskItem> largestFolders;
    QList<DiskItem> biggestFiles;
    QList<DupCandidate> candidates;

    // Groups with items that are (not) safe, largest total first, ties in report order.
    QList<CleanGroup> groupsSafe(bool safe) const;
    // Their item sizes, each path once.
    qint64 totalSafe(bool safe) const;
    const CleanGroup* group(CleanGroupID id) const;
};

// A request for the user's consent, shown by the confirmation card.
struct DiskConfirm {
    QUuid id = QUuid::createUuid();
    QString title;
    QString detail;
    QString button;
    bool destructive = false;
    std::optional<QColor> tint;
    std::function<void()> action;
};

// Stops a scan and the duplicate search started under it; goes from false to
// true once.
class CancelFlag {
public:
    bool stop() const { return stop_.load(std::memory_order_relaxed); }
    void raise() { stop_.store(true, std::memory_order_relaxed); }

private:
    std::atomic<bool> stop_{false};
};

namespace DiskText {
// The shared byte text of the disk pages and the app manager: "1 byte",
// "999 bytes", "12 KB", "1.5 MB", "1.1 GB" (decimal units).
QString formatBytes(qint64 bytes);
// The home folder as "~", a path below it as "~/...", any other unchanged.
QString abbreviatePath(const QString& path, const QString& home);
// The last component of a path, and the folder holding it ("/" at the top).
QString lastComponent(const QString& path);
QString parentFolder(const QString& path);
// Each byte as two lower-case hex digits.
QStringList hexString(const QByteArray& digest);
} // namespace DiskText
