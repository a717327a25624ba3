/*
 * Measures folder trees and sorts what they hold into kinds, cleanable groups, biggest files and
 * largest folders. runScan() lists the top levels on the calling thread with prepareNode(), which
 * collects deeper folders as leaves; workers then walk these with fts. Rules::frame() judges a
 * folder by its path and its parent's frame, so parents must be framed before children, while
 * sizes flow the other way, from finished child to parent. Each Walker fills its own Partial
 * without locking, and merge() adds these up once the threads have been joined.
 */
#include "disk/DiskEngine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <fts.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DiskEngine {

namespace {

constexpr qint64 mib = 1048576;
// Files that take up less than this still count towards the totals, but visitFile() doesn't list
// them one by one.
constexpr qint64 smallestListed = 102400;

QString lastComponent(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

// The extension of a name, lower-cased; a leading dot alone is no extension.
QString lowerExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    // Covers both a name without a dot (-1) and one whose only dot comes first (0): ".bashrc" has
    // no extension, while "a.tar.GZ" gives "gz".
    if (dot <= 0)
        return {};
    return name.mid(dot + 1).toLower();
}

// The same for a file name in the walk, without building a QString.
std::string lowerExtension(const char* name) {
    const char* dot = std::strrchr(name, '.');
    if (!dot || dot == name)
        return {};
    std::string ext(dot + 1);
    // Lower-cases ASCII letters only, which is enough for the extensions looked up in kindTable()
    // and doesn't depend on the locale.
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return ext;
}

QString absoluteVariable(const QHash<QString, QString>& env, const char* name, const QString& fallback) {
    const QString value = env.value(QString::fromLatin1(name));
    // A variable that is unset, empty or relative gives the fallback. Cleaning the path drops a
    // trailing slash, which matters because the rules compare whole path strings.
    if (value.startsWith(u'/'))
        return QDir::cleanPath(value);
    return fallback;
}

} // namespace

Places Places::forHome(const QString& home, const QHash<QString, QString>& env) {
    Places p;
    p.home = home;
    p.data = absoluteVariable(env, "XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    p.config = absoluteVariable(env, "XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    p.cache = absoluteVariable(env, "XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
    p.state = absoluteVariable(env, "XDG_STATE_HOME", home + QStringLiteral("/.local/state"));
    p.downloads = home + QStringLiteral("/Downloads");
    return p;
}

Places Places::current(const QString& home) {
    QHash<QString, QString> env;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        env.insert(QString::fromLatin1(name), system.value(QString::fromLatin1(name)));
    Places p = forHome(home, env);
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // A download folder outside the home folder is not taken over, and the default from forHome()
    // stays. The slash in the test keeps a sibling such as "/home/ab" from passing for a part of
    // "/home/a".
    if (downloads.startsWith(home + u'/'))
        p.downloads = QDir::cleanPath(downloads);
    return p;
}

// Folders with these endings are treated as one item. The entries must be lower case, because
// frame() looks them up with the result of lowerExtension().
const QSet<QString>& packageExtensions() {
    static const QSet<QString> set{
        QStringLiteral("app"),           QStringLiteral("framework"),    QStringLiteral("bundle"),
        QStringLiteral("photoslibrary"), QStringLiteral("musiclibrary"), QStringLiteral("tvlibrary"),
        QStringLiteral("photolibrary"),  QStringLiteral("xcodeproj"),    QStringLiteral("xcworkspace"),
        QStringLiteral("xcassets"),      QStringLiteral("plugin"),       QStringLiteral("kext"),
        QStringLiteral("appex"),         QStringLiteral("xpc"),          QStringLiteral("fcpbundle"),
        QStringLiteral("logicx"),        QStringLiteral("band"),         QStringLiteral("imovielibrary"),
        QStringLiteral("rtfd"),          QStringLiteral("sparsebundle"), QStringLiteral("lproj"),
        QStringLiteral("mlmodelc"),      QStringLiteral("pages"),        QStringLiteral("key"),
        QStringLiteral("numbers"),       QStringLiteral("playground"),   QStringLiteral("dsym"),
    };
    return set;
}

// Folders that are one unit, never loose files, by their whole name.
const QSet<QString>& packageNames() {
    static const QSet<QString> set{QStringLiteral(".git")};
    return set;
}

const QSet<QString>& artifactFolders() {
    static const QSet<QString> set{
        QStringLiteral(".next"),       QStringLiteral(".nuxt"),         QStringLiteral(".svelte-kit"),
        QStringLiteral(".turbo"),      QStringLiteral(".parcel-cache"), QStringLiteral(".angular"),
        QStringLiteral("__pycache__"), QStringLiteral(".pytest_cache"), QStringLiteral(".mypy_cache"),
        QStringLiteral(".ruff_cache"),
    };
    return set;
}

// Folder names too common to be judged alone. They count as build output only when one of the
// listed files lies beside them: "target" next to Cargo.toml does, a lone "target" doesn't. A
// folder name should appear once, as frame() stops at the first entry that matches it.
const QList<std::pair<QString, QStringList>>& markerArtifacts() {
    static const QList<std::pair<QString, QStringList>> list{
        {QStringLiteral("target"), {QStringLiteral("Cargo.toml"), QStringLiteral("pom.xml")}},
        {QStringLiteral(".build"), {QStringLiteral("Package.swift")}},
        {QStringLiteral("build"),
         {QStringLiteral("package.json"), QStringLiteral("build.gradle"), QStringLiteral("build.gradle.kts"),
          QStringLiteral("CMakeLists.txt"), QStringLiteral("setup.py"), QStringLiteral("pyproject.toml")}},
        {QStringLiteral("dist"),
         {QStringLiteral("package.json"), QStringLiteral("setup.py"), QStringLiteral("pyproject.toml")}},
        {QStringLiteral(".gradle"),
         {QStringLiteral("build.gradle"), QStringLiteral("build.gradle.kts"),
          QStringLiteral("settings.gradle"), QStringLiteral("settings.gradle.kts")}},
    };
    return list;
}

const QSet<QString>& mediaExtensions() {
    static const QSet<QString> set{QStringLiteral("mov"), QStringLiteral("mp4"),  QStringLiteral("m4v"),
                                   QStringLiteral("mkv"), QStringLiteral("avi"),  QStringLiteral("webm"),
                                   QStringLiteral("mp3"), QStringLiteral("m4a"),  QStringLiteral("wav"),
                                   QStringLiteral("aif"), QStringLiteral("aiff"), QStringLiteral("flac")};
    return set;
}

const QSet<QString>& diskImageExtensions() {
    static const QSet<QString> set{QStringLiteral("dmg"), QStringLiteral("iso"), QStringLiteral("pkg"),
                                   QStringLiteral("img"), QStringLiteral("sparseimage")};
    return set;
}

// Works out the fixed paths and time limits once, so that frame() mostly needs lookups by whole
// path. The two limits lie 365 and 90 days before nowSeconds.
Rules::Rules(const Places& p, bool fullAccess, qint64 nowSeconds) : places(p) {
    Q_UNUSED(fullAccess); // no folder here is closed to the user's own programs
    const QString& h = p.home;
    libraries = {p.data, p.config, p.cache, p.state};
    downloads = p.downloads;
    skip = {p.data + QStringLiteral("/Trash")};
    devRoots = {h + QStringLiteral("/Android"),   h + QStringLiteral("/.gradle"),
                h + QStringLiteral("/.cargo"),    h + QStringLiteral("/.rustup"),
                h + QStringLiteral("/.m2"),       h + QStringLiteral("/.pub-cache"),
                h + QStringLiteral("/.cocoapods")};
    cacheRoots = {p.cache, h + QStringLiteral("/.npm")};
    appRoots = {p.data + QStringLiteral("/flatpak")};
    // Here the folders directly inside a listed path become items of the group, one for each; in
    // groupFolders below the listed folder is itself the item. So ~/.cache/foo is an item of its
    // own, while ~/.gradle/caches is a single one.
    groupParents = {
        {p.cache, CleanGroupID::caches},
        {h + QStringLiteral("/.npm"), CleanGroupID::caches},
        {h + QStringLiteral("/Android/Sdk/system-images"), CleanGroupID::android},
        {h + QStringLiteral("/.android/avd"), CleanGroupID::android},
    };
    groupFolders = {{h + QStringLiteral("/.gradle/caches"), CleanGroupID::android}};
    yearAgo = nowSeconds - 31536000;
    quarterAgo = nowSeconds - 7776000;
}

// Decides what a folder is from its path and the frame of its parent, with no sizes yet. Most
// flags are inherited, so a wrong parent frame would misjudge the whole tree below it. A null
// parent marks the root of a scan.
Frame Rules::frame(const QString& path, int depth, const Frame* p) const {
    Frame f;
    f.path = path;
    f.depth = depth;
    // A skipped folder returns before anything else is worked out. Neither prepareNode() nor
    // walk() goes into it, and its size is added to no parent.
    if (skip.contains(path)) {
        f.claimed = true;
        f.skipped = true;
        return f;
    }
    if (!p) {
        // A root other than the home folder holds installed programs.
        f.system = path != places.home;
        f.foreign = f.system;
        if (f.system)
            f.kind = DiskKind::apps;
        return f;
    }
    const QString name = lastComponent(path);
    const QString ext = lowerExtension(name);
    f.foreign = p->foreign;
    // Everything below a folder with a group counts as claimed and gets no group of its own. A
    // node_modules inside ~/.cache/foo is therefore part of foo and isn't offered a second time.
    f.claimed = p->claimed || p->group.has_value();
    f.library = p->library || libraries.contains(path);
    f.downloads = p->downloads || path == downloads;
    // The kind comes from the parent unless a more specific root replaces it. Developer and cache
    // roots override an inherited kind, whereas app roots fill it in only when there is none.
    f.kind = p->kind;
    if (devRoots.contains(path))
        f.kind = DiskKind::developer;
    if (cacheRoots.contains(path))
        f.kind = DiskKind::cache;
    if (appRoots.contains(path) && !f.kind)
        f.kind = DiskKind::apps;
    // Hidden folders count as system areas too, and the flag passes down to all their subfolders.
    // Files there are not collected as candidates, and they are listed among the biggest only from
    // 1 MiB.
    f.system = p->system || libraries.contains(path) || name.startsWith(u'.') || devRoots.contains(path) ||
               cacheRoots.contains(path);
    if (packageExtensions().contains(ext) || packageNames().contains(name)) {
        f.package = true;
        f.system = true;
        if (ext == u"app" && !f.kind)
            f.kind = DiskKind::apps;
    } else {
        f.package = p->package;
    }
    // Looks at the parent's package flag and not the folder's own, so a package can still be an
    // item of a group while nothing inside it can.
    if (!f.claimed && !p->package) {
        const QString parentPath = p->path;
        // The two path tables come before the test for system areas because their paths lie inside
        // such areas: the parent of ~/.gradle/caches is a developer root and so already system.
        // With the tests swapped these groups would stay empty.
        if (const auto it = groupParents.constFind(parentPath); it != groupParents.constEnd()) {
            f.group = *it;
        } else if (const auto g = groupFolders.constFind(path); g != groupFolders.constEnd()) {
            f.group = *g;
        } else if (p->system) {
            // no group inside system areas
        } else if (name == u"node_modules") {
            f.group = CleanGroupID::nodeModules;
            f.kind = DiskKind::developer;
            f.system = true;
        } else {
            bool artifact = artifactFolders().contains(name);
            // The disk is asked for marker files only when the name matches an entry, so ordinary
            // folders cost no extra lookups here.
            if (!artifact)
                for (const auto& [folder, markers] : markerArtifacts()) {
                    if (folder != name)
                        continue;
                    for (const QString& marker : markers)
                        if (QFileInfo::exists(parentPath + u'/' + marker)) {
                            artifact = true;
                            break;
                        }
                    break;
                }
            if (artifact) {
                f.group = CleanGroupID::buildArtifacts;
                f.kind = DiskKind::developer;
                f.system = true;
            }
        }
    }
    if (name == u".git")
        f.kind = DiskKind::developer;
    f.skipped = false;
    return f;
}

// Keeps the largest items without sorting at each offer. With a limit of 40 the list may grow to
// 80; the next item accepted makes it sort, cut back to 40 and raise the floor to the smallest
// size kept. From then on, items no larger than the floor are turned away at once.
void Top::offer(const DiskItem& item) {
    if (item.size <= floor && items.size() >= limit)
        return;
    const bool trim = items.size() >= 2 * limit;
    items.append(item);
    if (trim) {
        std::stable_sort(items.begin(), items.end(),
                         [](const DiskItem& a, const DiskItem& b) { return a.size > b.size; });
        items.resize(limit);
        floor = items.isEmpty() ? 0 : items.last().size;
    }
}

// The list may hold up to twice the limit between trims, so it is sorted and cut here on a copy.
// Read results through this and not straight from items.
QList<DiskItem> Top::sorted() const {
    QList<DiskItem> out = items;
    std::stable_sort(out.begin(), out.end(),
                     [](const DiskItem& a, const DiskItem& b) { return a.size > b.size; });
    if (out.size() > limit)
        out.resize(limit);
    return out;
}

// Picks up to eight folders, largest first, of which none contains another. If /a/b is taken, /a
// and /a/b/c are both passed over, but /a/bc is not, thanks to the slash added before comparing.
QList<DiskItem> largestFolders(QList<std::pair<QString, qint64>> folders) {
    std::stable_sort(folders.begin(), folders.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    QList<DiskItem> taken;
    for (const auto& [path, size] : folders) {
        if (taken.size() >= 8)
            break;
        bool nested = false;
        for (const DiskItem& t : taken)
            if (path.startsWith(t.path + u'/') || t.path.startsWith(path + u'/') || path == t.path) {
                nested = true;
                break;
            }
        if (!nested)
            taken.append({path, size, 1});
    }
    return taken;
}

// Adds up the partial results of all walkers. Counters and sizes are summed, while the ranked
// lists are sorted again, because one walker's top items say nothing about another's.
DiskReport merge(const QList<const Partial*>& partials) {
    DiskReport r;
    QHash<CleanGroupID, QList<DiskItem>> items;
    Top biggest(40);
    QList<std::pair<QString, qint64>> folders;
    for (const Partial* p : partials) {
        r.files += p->files;
        r.folders += p->folders;
        r.unreadable += p->unreadable;
        r.measured += p->measured;
        for (auto it = p->byKind.constBegin(); it != p->byKind.constEnd(); ++it)
            r.byKind[it.key()] += it.value();
        r.candidates += p->candidates;
        for (const CleanGroupID id : CleanGroups::all())
            if (const auto it = p->items.constFind(id); it != p->items.constEnd())
                items[id] += *it;
        // Goes through the unsorted items of each walker; what a walker has already turned away
        // can't come back here.
        for (const DiskItem& item : p->biggest.items)
            biggest.offer({item.path, item.size, 1});
        folders += p->folders_;
    }
    // Each known group gets an entry, also when it has no items, so the report's groups have the
    // same order after each scan.
    for (const CleanGroupID id : CleanGroups::all()) {
        CleanGroup g;
        g.id = id;
        g.items = items.value(id);
        std::stable_sort(g.items.begin(), g.items.end(),
                         [](const DiskItem& a, const DiskItem& b) { return a.size > b.size; });
        r.groups.append(g);
    }
    r.biggestFiles = biggest.sorted();
    r.largestFolders = largestFolders(std::move(folders));
    return r;
}

namespace {

// Counts of all walkers together, for the progress line.
class Tally {
public:
    explicit Tally(Progress report) : report_(std::move(report)) {}
    // Sums under the lock but calls the report after releasing it, so a slow callback doesn't hold
    // up the other walkers. The callback runs on the walkers' threads, possibly on several at
    // once.
    void add(qint64 files, qint64 bytes) {
        qint64 f, b;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            files_ += files;
            bytes_ += bytes;
            f = files_;
            b = bytes_;
        }
        if (report_)
            report_(f, b);
    }

private:
    std::mutex mutex_;
    qint64 files_ = 0;
    qint64 bytes_ = 0;
    Progress report_;
};

const std::unordered_map<std::string, DiskKind>& kindTable() {
    // Filled on first use and only read afterwards; C++ makes the initialisation of a local static
    // thread-safe, so walkers can share it. Keys are std::string to spare a QString for each file.
    // Each extension listed must be known to byExtension(), whose result is dereferenced
    // unchecked.
    static const std::unordered_map<std::string, DiskKind> table = [] {
        std::unordered_map<std::string, DiskKind> t;
        for (const char* ext :
             {"jpg", "jpeg", "png",  "heic", "heif", "gif",  "webp",       "tif",  "tiff", "raw",   "cr2",
              "cr3", "nef",  "arw",  "dng",  "psd",  "svg",  "bmp",        "avif", "mov",  "mp4",   "m4v",
              "mkv", "avi",  "webm", "mp3",  "m4a",  "wav",  "aif",        "aiff", "flac", "aac",   "ogg",
              "caf", "pdf",  "doc",  "docx", "xls",  "xlsx", "ppt",        "pptx", "key",  "pages", "numbers",
              "txt", "md",   "rtf",  "csv",  "epub", "zip",  "dmg",        "iso",  "pkg",  "tar",   "gz",
              "tgz", "rar",  "7z",   "xz",   "bz2",  "img",  "sparseimage"})
            t.emplace(ext, *DiskKinds::byExtension(QString::fromLatin1(ext)));
        return t;
    }();
    return table;
}

// A folder from the top levels of the scan. Children are held by pointer, so the raw pointers in
// the list of leaves stay valid while the tree grows. The parent's frame is kept as a copy, which
// lets a worker walk a leaf without touching the node above it.
struct Node {
    Frame frame;
    std::vector<std::unique_ptr<Node>> children;
    bool leaf = false;
    std::optional<Frame> parent;
};

// Gathers the results of one thread in its own partial, which is why nothing here needs a lock
// except the shared tally. A walker must not be used by two threads at the same time.
class Walker {
public:
    Walker(const Rules& rules, Tally& tally, const CancelFlag& cancel)
        : rules_(rules), tally_(tally), cancel_(cancel) {}

    Partial partial;

    // Adds one regular file to its folder's frame and to the partial's totals, then decides in
    // which lists it belongs. The totals come first, so files that return early below are still
    // measured.
    void visitFile(const char* name, const char* fullPath, const struct stat& st, Frame& frame) {
        // A file with several names is counted at the first one this walker meets. Device and
        // inode together form the key, since inode numbers repeat across file systems; files with
        // a single link don't go into the set at all.
        if (st.st_nlink >= 2) {
            const auto key = std::make_pair(quint64(st.st_dev), quint64(st.st_ino));
            if (hardLinks_.contains(key))
                return;
            hardLinks_.insert(key);
        }
        // Takes the space allocated, in units of 512 bytes, and not the length: a sparse file of 1
        // GiB holding 4 KiB of data may have 8 blocks and then counts as 4096.
        const qint64 size = qint64(st.st_blocks) * 512;
        partial.files += 1;
        partial.measured += size;
        frame.size += size;
        frame.count += 1;
        pendingFiles_ += 1;
        pendingBytes_ += size;
        if (pendingFiles_ >= 5000)
            flush();
        const std::string ext = lowerExtension(name);
        DiskKind kind = DiskKind::other;
        // The folder's kind wins over the extension, so a .png inside a cache counts as cache.
        // Extensions not in the table leave the file under other.
        if (frame.kind) {
            kind = *frame.kind;
        } else if (!ext.empty()) {
            const auto it = kindTable().find(ext);
            if (it != kindTable().end())
                kind = it->second;
        }
        partial.byKind[kind] += size;
        // Two thresholds: 1 MiB inside system areas, 100 KiB elsewhere. Returning here also saves
        // decoding the path of the many small files.
        if ((size < mib && frame.system) || size < smallestListed)
            return;
        const QString path = QFile::decodeName(fullPath);
        // Files inside a package are left out because finishFolder() offers the package as a
        // whole.
        if (size >= mib && !frame.package && !frame.foreign)
            partial.biggest.offer({path, size, 1});
        if (frame.system || frame.claimed || frame.group || name[0] == '.')
            return;
        // Carries both sizes, the allocated one second and the length last, along with device,
        // inode and creation time.
        partial.candidates.append(
            {path, size, quint64(st.st_dev), quint64(st.st_ino), bornOf(fullPath, st), qint64(st.st_size)});
        // The later of access and modification time, so a recently written file counts as used
        // even where access times aren't updated.
        const qint64 lastUsed = std::max<qint64>(st.st_atim.tv_sec, st.st_mtim.tv_sec);
        const QString qext = QString::fromStdString(ext);
        const DiskItem item{path, size, 1};
        // A file joins at most one of these three groups, tested in this order. The test for
        // untouched files after them stands alone, so a 200 MiB film unused for two years is
        // listed both as large media and as untouched.
        if (diskImageExtensions().contains(qext))
            partial.items[CleanGroupID::diskImages].append(item);
        else if (size >= 104857600 && mediaExtensions().contains(qext))
            partial.items[CleanGroupID::largeMedia].append(item);
        else if (frame.downloads && size >= mib && lastUsed < rules_.quarterAgo)
            partial.items[CleanGroupID::oldDownloads].append(item);
        if (lastUsed < rules_.yearAgo && size >= mib)
            partial.items[CleanGroupID::untouched].append(item);
    }

    // Called after a folder's contents have been added up, since the decisions here need its final
    // size. insidePackage tells whether the parent is already part of a package.
    void finishFolder(const Frame& f, bool insidePackage) {
        if (f.group && f.size >= 1)
            partial.items[*f.group].append({f.path, f.size, int(std::min<qint64>(f.count, INT32_MAX))});
        // Only the outermost package is offered as one big item. Folders within it inherit the
        // flag and would otherwise repeat parts of the same bytes.
        if (f.package) {
            if (!insidePackage && f.size >= mib && !f.foreign)
                partial.biggest.offer({f.path, f.size, 1});
            return;
        }
        // Leaves out folders that owe most of their size to one subfolder, where the subfolder
        // says more. At 100 MiB with a child of 70 the test is 60 > 70 and fails; with a largest
        // child of 40 the folder is listed, given at least 50 MiB and a depth of 1 to 5.
        if (f.depth >= 1 && f.depth <= 5 && f.size >= 52428800 && double(f.size) * 0.6 > double(f.maxChild))
            partial.folders_.append({f.path, f.size});
    }

    // Hands the counts gathered since the last call to the tally. Doing this once for 5000 files
    // keeps the walkers from contending for its lock; walk() and runScan() call it at the end for
    // the remainder.
    void flush() {
        if (pendingFiles_ >= 1) {
            tally_.add(pendingFiles_, pendingBytes_);
            pendingFiles_ = 0;
            pendingBytes_ = 0;
        }
    }

    // Walks one tree and returns the frame of its root with the totals. The stack holds the frames
    // of the open folders from the root down: a folder is pushed before its contents and popped
    // after them, so back() is the folder of the file being visited.
    Frame walk(const QString& root, const std::optional<Frame>& parent) {
        const int base = parent ? parent->depth + 1 : 0;
        Frame placeholder;
        placeholder.path = root;
        placeholder.depth = base;
        // Returned as it is when the tree can't be opened or the scan is cancelled before the root
        // is finished. Being marked as skipped, it adds no partial size to the folders above.
        placeholder.skipped = true;
        const QByteArray native = QFile::encodeName(root);
        char* paths[] = {const_cast<char*>(native.constData()), nullptr};
        // FTS_NOCHDIR is essential with several walkers, as the working directory belongs to the
        // whole process; it also keeps fts_path usable for statx(). FTS_PHYSICAL reports symbolic
        // links as such, so they are neither followed nor counted as files.
        FTS* fts = fts_open(paths, FTS_PHYSICAL | FTS_NOCHDIR | FTS_XDEV, nullptr);
        if (!fts)
            return placeholder;
        std::vector<Frame> stack;
        Frame result = placeholder;
        dev_t rootDevice = 0;
        bool haveRoot = false;
        while (!cancel_.stop()) {
            FTSENT* e = fts_read(fts);
            if (!e)
                break;
            switch (e->fts_info) {
            case FTS_D: {
                // The first folder takes the parent given by the caller, later ones the top of the
                // stack, so a leaf gets the same frame here as it did in prepareNode().
                const Frame* up = stack.empty() ? (parent ? &*parent : nullptr) : &stack.back();
                Frame f = rules_.frame(entryPath(e), base + int(e->fts_level), up);
                if (!haveRoot) {
                    rootDevice = e->fts_statp->st_dev;
                    haveRoot = true;
                } else if (e->fts_statp->st_dev != rootDevice) {
                    // Another file system mounted inside: not ours to count.
                    f.skipped = true;
                }
                if (f.skipped)
                    fts_set(fts, e, FTS_SKIP);
                else
                    partial.folders += 1;
                // Skipped folders are pushed as well, because fts still returns them once more as
                // FTS_DP. Leaving them out would make that visit pop the parent.
                stack.push_back(std::move(f));
                break;
            }
            case FTS_F:
                if (!stack.empty() && e->fts_statp)
                    visitFile(e->fts_name, e->fts_path, *e->fts_statp, stack.back());
                break;
            case FTS_DNR:
            case FTS_ERR:
                partial.unreadable += 1;
                // A folder that cannot be listed comes back once, in place of
                // its visit after the contents.
                if (e->fts_info == FTS_DNR && !stack.empty() && stack.back().path == entryPath(e))
                    finishTop(stack, parent, result);
                break;
            case FTS_DP:
                if (!stack.empty())
                    finishTop(stack, parent, result);
                break;
            default:
                break;
            }
        }
        flush();
        fts_close(fts);
        return result;
    }

    static QString entryPath(const FTSENT* e) {
        return QFile::decodeName(QByteArray(e->fts_path, int(e->fts_pathlen)));
    }

    // Closes the folder on top of the stack: lists it where it qualifies, then adds its size and
    // count to the parent. The last one has no parent on the stack and becomes the walk's result.
    void finishTop(std::vector<Frame>& stack, const std::optional<Frame>& parent, Frame& result) {
        Frame f = std::move(stack.back());
        stack.pop_back();
        if (!f.skipped) {
            // For the root of this walk the enclosing folder isn't on the stack, so the flag comes
            // from the frame the caller passed in.
            const bool insidePackage = !stack.empty() ? stack.back().package : (parent && parent->package);
            finishFolder(f, insidePackage);
        }
        if (stack.empty()) {
            result = std::move(f);
            return;
        }
        if (!f.skipped) {
            Frame& top = stack.back();
            top.size += f.size;
            top.count += f.count;
            top.maxChild = std::max(top.maxChild, f.size);
        }
    }

private:
    static qint64 bornOf(const char* path, const struct stat& st) {
        struct statx sx;
        // Not every file system records a creation time, so the returned mask has to be checked as
        // well as the call. The modification time stands in for it otherwise.
        if (statx(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
            return sx.stx_btime.tv_sec;
        return st.st_mtim.tv_sec;
    }

    Rules rules_;
    Tally& tally_;
    const CancelFlag& cancel_;
    QSet<std::pair<quint64, quint64>> hardLinks_;
    qint64 pendingFiles_ = 0;
    qint64 pendingBytes_ = 0;
};

// Lists the top levels on one thread and collects the folders to be walked in parallel. Files met
// on the way go straight to the given walker and into this node's frame. Each node keeps a copy of
// its parent's frame, so the frame's flags must be complete before the children are visited.
std::unique_ptr<Node> prepareNode(const QString& path, const std::optional<Frame>& parent,
                                  std::optional<dev_t> device, const Rules& rules, std::vector<Node*>& leaves,
                                  Walker& walker) {
    auto node = std::make_unique<Node>();
    const int depth = parent ? parent->depth + 1 : 0;
    node->frame = rules.frame(path, depth, parent ? &*parent : nullptr);
    node->parent = parent;
    if (node->frame.skipped)
        return node;
    // A folder at depth 3, such as ~/a/b/c, becomes a leaf, and so does one that is measured as a
    // unit. It isn't counted as a folder here, because walk() counts it when it enters.
    if (depth >= 3 || node->frame.group || node->frame.package || node->frame.claimed) {
        node->leaf = true;
        leaves.push_back(node.get());
        return node;
    }
    walker.partial.folders += 1;
    const QByteArray native = QFile::encodeName(path);
    DIR* dir = opendir(native.constData());
    if (!dir) {
        walker.partial.unreadable += 1;
        return node;
    }
    // This descriptor belongs to dir and is closed with it; fstatat() then resolves names against
    // the open folder and needs no full path.
    const int fd = dirfd(dir);
    while (dirent* d = readdir(dir)) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0)
            continue;
        struct stat st;
        if (fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // Drops entries on another file system, such as mount points. When the root's stat()
        // failed there is no device to compare with, and the check is left out for that level.
        if (device && st.st_dev != *device)
            continue;
        // For the root folder the prefix is empty, which gives "/usr" instead of "//usr". The
        // rules compare whole paths, so a doubled slash would match none of them.
        const QByteArray childNative = (path == u"/" ? QByteArray() : native) + '/' + QByteArray(d->d_name);
        if (S_ISDIR(st.st_mode)) {
            node->children.push_back(
                prepareNode(QFile::decodeName(childNative), node->frame, st.st_dev, rules, leaves, walker));
        } else if (S_ISREG(st.st_mode)) {
            walker.visitFile(d->d_name, childNative.constData(), st, node->frame);
        }
    }
    closedir(dir);
    return node;
}

// Adds up the prepared levels from the bottom, once the leaves have their totals. Leaves return at
// once because walk() has already called finishFolder() for them, and a second call would list
// them twice.
void finishNode(Node& node, Walker& walker) {
    if (node.leaf)
        return;
    for (auto& child : node.children) {
        finishNode(*child, walker);
        if (!child->frame.skipped) {
            node.frame.size += child->frame.size;
            node.frame.count += child->frame.count;
            node.frame.maxChild = std::max(node.frame.maxChild, child->frame.size);
        }
    }
    if (!node.frame.skipped)
        walker.finishFolder(node.frame, node.parent && node.parent->package);
}

} // namespace

// Runs a whole scan and returns when all workers are done. Cancelling stops the walks early, but
// the merged report of what was measured until then is still returned. The progress callback has
// to cope with calls from several threads.
DiskReport runScan(const Rules& rules, const QStringList& roots, const CancelFlag& cancel,
                   const Progress& progress, int workerCount) {
    QElapsedTimer elapsed;
    elapsed.start();
    Tally tally(progress);
    Walker builder(rules, tally, cancel);
    std::vector<Node*> leaves;
    std::vector<std::unique_ptr<Node>> tops;
    for (const QString& root : roots) {
        // Nothing on another file system than the root's is entered.
        struct stat st;
        std::optional<dev_t> device;
        if (::stat(QFile::encodeName(root).constData(), &st) == 0)
            device = st.st_dev;
        tops.push_back(prepareNode(root, std::nullopt, device, rules, leaves, builder));
    }
    // Folders with a group are walked first, then the shallower ones before the deeper. The order
    // decides only what is measured first, not how the sizes are added up.
    std::stable_sort(leaves.begin(), leaves.end(), [](const Node* a, const Node* b) {
        const bool ga = a->frame.group.has_value(), gb = b->frame.group.has_value();
        if (ga != gb)
            return ga;
        return a->frame.depth < b->frame.depth;
    });
    // hardware_concurrency() may return 0 when the number is unknown; the lower bound of 2 covers
    // that case.
    const int n = workerCount > 0 ? workerCount : std::max(2, int(std::thread::hardware_concurrency()));
    std::vector<std::unique_ptr<Walker>> walkers;
    for (int i = 0; i < n; ++i)
        walkers.push_back(std::make_unique<Walker>(rules, tally, cancel));
    std::atomic<size_t> next{0};
    auto work = [&](int i) {
        Walker& w = *walkers[size_t(i)];
        while (!cancel.stop()) {
            // Each index goes to exactly one worker, so no two of them write to the same node and
            // leaves needs no lock. The list must not change from here until the threads are
            // joined.
            const size_t index = next.fetch_add(1);
            if (index >= leaves.size())
                break;
            Node* leaf = leaves[index];
            leaf->frame = w.walk(leaf->frame.path, leaf->parent);
        }
    };
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread does the work of walker 0 itself; with n = 4 three
    // threads are started.
    for (int i = 1; i < n; ++i)
        threads.emplace_back(work, i);
    work(0);
    for (std::thread& t : threads)
        t.join();
    // Must follow the joins, since it reads the frames written by the workers. It also uses the
    // builder, which no worker touches.
    for (auto& top : tops)
        finishNode(*top, builder);
    // Reports the files counted while the top levels were listed, unless a full batch has already
    // sent them.
    builder.flush();
    QList<const Partial*> partials{&builder.partial};
    for (auto& w : walkers)
        partials.append(&w->partial);
    DiskReport r = merge(partials);
    r.duration = double(elapsed.nsecsElapsed()) / 1e9;
    return r;
}

} // namespace DiskEngine
