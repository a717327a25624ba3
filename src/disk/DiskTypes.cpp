/*
 * Turns the enums of the disk records into names, titles, colours and kinds by extension, and does
 * the sums and orderings over clean-up groups, duplicate sets and whole reports. Lookups read
 * fixed tables, while the record methods work their figures out again from their lists on each
 * call. These build on one another: DiskReport::totalSafe walks groupsSafe, which orders by
 * CleanGroup::total, and DupGroup::reclaimable walks removable.
 */
#include "disk/DiskTypes.h"

#include "ui/Format.h"
#include "ui/Theme.h"

#include <QSet>

#include <algorithm>

namespace DiskKinds {

const QList<DiskKind>& all() {
    static const QList<DiskKind> kinds{DiskKind::developer, DiskKind::apps,      DiskKind::images,
                                       DiskKind::media,     DiskKind::documents, DiskKind::archives,
                                       DiskKind::cache,     DiskKind::other};
    return kinds;
}

QString rawValue(DiskKind kind) {
    // There is no default case, so a compiler that checks switches can point out a kind added
    // later; other leaves the switch for the return below.
    switch (kind) {
    case DiskKind::developer:
        return QStringLiteral("developer");
    case DiskKind::apps:
        return QStringLiteral("apps");
    case DiskKind::images:
        return QStringLiteral("images");
    case DiskKind::media:
        return QStringLiteral("media");
    case DiskKind::documents:
        return QStringLiteral("documents");
    case DiskKind::archives:
        return QStringLiteral("archives");
    case DiskKind::cache:
        return QStringLiteral("cache");
    case DiskKind::other:
        break;
    }
    return QStringLiteral("other");
}

QString title(DiskKind kind) {
    switch (kind) {
    case DiskKind::developer:
        return QStringLiteral("Developer");
    case DiskKind::apps:
        return QStringLiteral("Apps");
    case DiskKind::images:
        return QStringLiteral("Images");
    case DiskKind::media:
        return QStringLiteral("Video & audio");
    case DiskKind::documents:
        return QStringLiteral("Documents");
    case DiskKind::archives:
        return QStringLiteral("Archives");
    case DiskKind::cache:
        return QStringLiteral("Cache & log");
    case DiskKind::other:
        break;
    }
    return QStringLiteral("Other");
}

QColor color(DiskKind kind) {
    switch (kind) {
    case DiskKind::developer:
        return Theme::green;
    case DiskKind::apps:
        return Theme::blue;
    case DiskKind::images:
        return Theme::shareBlue;
    case DiskKind::media:
        return Theme::pink;
    case DiskKind::documents:
        return Theme::yellow;
    case DiskKind::archives:
        return Theme::lavender;
    case DiskKind::cache:
        return Theme::trackedOrange;
    case DiskKind::other:
        break;
    }
    return Theme::grey(0.55);
}

std::optional<DiskKind> byExtension(const QString& lowerExtension) {
    // Filled by the lambda on the first call. C++ guards that initialisation between threads, and
    // afterwards the table is only read.
    static const QHash<QString, DiskKind> table = [] {
        QHash<QString, DiskKind> t;
        auto add = [&t](DiskKind kind, std::initializer_list<const char*> names) {
            for (const char* n : names)
                t.insert(QString::fromLatin1(n), kind);
        };
        add(DiskKind::images, {"jpg", "jpeg", "png", "heic", "heif", "gif", "webp", "tif", "tiff", "raw",
                               "cr2", "cr3", "nef", "arw", "dng", "psd", "svg", "bmp", "avif"});
        add(DiskKind::media, {"mov", "mp4", "m4v", "mkv", "avi", "webm", "mp3", "m4a", "wav", "aif", "aiff",
                              "flac", "aac", "ogg", "caf"});
        add(DiskKind::documents, {"pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "key", "pages",
                                  "numbers", "txt", "md", "rtf", "csv", "epub"});
        add(DiskKind::archives,
            {"zip", "dmg", "iso", "pkg", "tar", "gz", "tgz", "rar", "7z", "xz", "bz2", "img", "sparseimage"});
        return t;
    }();
    const auto it = table.constFind(lowerExtension);
    // The match is exact: "jpg" gives images, while "JPG", ".jpg" and "tar.gz" give nothing.
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace DiskKinds

namespace CleanGroups {

const QList<CleanGroupID>& all() {
    static const QList<CleanGroupID> ids{
        CleanGroupID::nodeModules, CleanGroupID::buildArtifacts, CleanGroupID::xcode,
        CleanGroupID::android,     CleanGroupID::caches,         CleanGroupID::diskImages,
        CleanGroupID::largeMedia,  CleanGroupID::oldDownloads,   CleanGroupID::untouched};
    return ids;
}

namespace {
struct GroupText {
    const char* raw;
    const char* title;
    const char* detail;
    const char* symbol;
};

const GroupText& text(CleanGroupID id) {
    static const GroupText texts[] = {
        {"nodeModules", "node_modules", "JavaScript dependencies \u00b7 reinstall with npm i", "shippingbox"},
        {"buildArtifacts", "Build artifacts", "target, build, dist, .next, __pycache__ and friends",
         "hammer"},
        {"xcode", "Xcode & simulators", "DerivedData, device support and simulator caches", "iphone"},
        {"android", "Android & Gradle", "SDK system images, AVDs and Gradle caches", "cpu"},
        {"caches", "Caches & logs", "Application caches and log files", "arrow.triangle.2.circlepath"},
        {"diskImages", "Disk images", "Installers and mountable images", "opticaldiscdrive"},
        {"largeMedia", "Large media", "Video and audio files over 100 MB", "film"},
        {"oldDownloads", "Old downloads", "In Downloads, not opened in 90 days", "arrow.down.circle"},
        {"untouched", "Untouched for a year", "Not opened or changed since last year", "moon.zzz"},
    };
    // The enum value is the row index, so the rows must keep the order of CleanGroupID: caches is
    // 4 and reads the fifth row. A new id needs its row at the same place.
    return texts[int(id)];
}
} // namespace

QString rawValue(CleanGroupID id) {
    return QString::fromLatin1(text(id).raw);
}
QString title(CleanGroupID id) {
    return QString::fromUtf8(text(id).title);
}
QString detail(CleanGroupID id) {
    // UTF-8, because some details hold a middle dot; the raw names and symbols are plain ASCII, so
    // Latin-1 is enough for them.
    return QString::fromUtf8(text(id).detail);
}
QString symbol(CleanGroupID id) {
    return QString::fromLatin1(text(id).symbol);
}
// Goes by position in the enum: 0 to 4 (nodeModules to caches) are safe, diskImages at 5 and later
// are not. Moving or inserting an id can therefore change what counts as safe.
bool isSafe(CleanGroupID id) {
    return int(id) <= int(CleanGroupID::caches);
}

} // namespace CleanGroups

qint64 CleanGroup::total() const {
    qint64 sum = 0;
    for (const DiskItem& item : items)
        sum += item.size;
    return sum;
}

// Clones add nothing: of three 5 MB files whose third is a clone, only the second counts, which
// gives 5 MB.
qint64 DupGroup::reclaimable() const {
    qint64 sum = 0;
    for (const DupFile& f : removable())
        sum += f.size;
    return sum;
}

QList<DupFile> DupGroup::removable() const {
    QList<DupFile> out;
    // Starts at 1 because the first file is the one that stays; a set of one file, or an empty
    // one, gives an empty list.
    for (qsizetype i = 1; i < files.size(); ++i)
        if (!files[i].clone)
            out.append(files[i]);
    return out;
}

QList<CleanGroup> DiskReport::groupsSafe(bool safe) const {
    QList<CleanGroup> out;
    for (const CleanGroup& g : groups)
        if (!g.items.isEmpty() && CleanGroups::isSafe(g.id) == safe)
            out.append(g);
    // Sorts copies, so the report's own list keeps its order, and the stable sort leaves groups of
    // equal total in that order.
    std::stable_sort(out.begin(), out.end(),
                     [](const CleanGroup& a, const CleanGroup& b) { return a.total() > b.total(); });
    return out;
}

qint64 DiskReport::totalSafe(bool safe) const {
    // A path listed in two groups counts once: a 200 MB video in both largeMedia and oldDownloads
    // adds 200 MB, not 400.
    QSet<QString> seen;
    qint64 sum = 0;
    for (const CleanGroup& g : groupsSafe(safe))
        for (const DiskItem& item : g.items)
            if (!seen.contains(item.path)) {
                seen.insert(item.path);
                sum += item.size;
            }
    return sum;
}

// The pointer leads into this report's own list, so it holds only while the report lives and its
// groups stay unchanged; null means the id is not there.
const CleanGroup* DiskReport::group(CleanGroupID id) const {
    for (const CleanGroup& g : groups)
        if (g.id == id)
            return &g;
    return nullptr;
}

namespace DiskText {

QString formatBytes(qint64 bytes) {
    return formatFileSize(bytes);
}

QString abbreviatePath(const QString& path, const QString& home) {
    if (path == home)
        return QStringLiteral("~");
    // The added slash keeps "/home/anna" from matching the home "/home/ann". With an empty home
    // the prefix would be just "/", and every absolute path would gain a "~", hence the first
    // test.
    if (!home.isEmpty() && path.startsWith(home + u'/'))
        return u'~' + path.mid(home.size());
    return path;
}

QString lastComponent(const QString& path) {
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole text comes back;
    // a path ending in a slash gives an empty text.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString parentFolder(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    // "/home/ann" has its last slash at 5 and gives "/home"; "/etc" (0) and a bare name (-1) both
    // give "/".
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QStringList hexString(const QByteArray& digest) {
    QStringList out;
    out.reserve(digest.size());
    // char may be signed, so the byte passes through unsigned char first; otherwise 0xff would be
    // widened to ffffffff instead of ff.
    for (const char c : digest)
        out.append(QString::asprintf("%02x", unsigned(static_cast<unsigned char>(c))));
    return out;
}

} // namespace DiskText
