#include "platform/linux/XdgDesktopEntries.h"

#include "platform/DesktopFile.h"
#include "platform/NamedFile.h"
#include "platform/linux/GioLibrary.h"
#include "platform/linux/GText.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QScopeGuard>
#include <QStandardPaths>

#include <algorithm>

namespace {

struct Parsed {
    DesktopEntry entry;
    // Listed at all: not Hidden, and read by GIO, which refuses what is no
    // application or names a program (TryExec, Exec) that is not installed.
    bool shown = false;
    bool noDisplay = false;
    QStringList onlyShowIn;
    QStringList notShowIn;
};

// The [Desktop Entry] group of a file as GIO reads it; names in the locale's
// language (ll_CC, then ll), else the plain Name.
Parsed parse(const QString& path, const QLocale& locale) {
    Parsed parsed;
    parsed.entry.path = path;
    const GioLibrary& gio = GioLibrary::get();
    if (!gio.complete)
        return parsed;
    // Read by us, so a FIFO or a huge file among the entries holds nothing;
    // an entry with its names in every language is some tens of kilobytes.
    const std::optional<QByteArray> bytes = namedFile::read(path, qint64(1) << 20);
    if (!bytes)
        return parsed;
    GKeyFile* keys = g_key_file_new();
    const auto freeKeys = qScopeGuard([keys] { g_key_file_unref(keys); });
    if (!g_key_file_load_from_data(keys, bytes->constData(), gsize(bytes->size()), G_KEY_FILE_KEEP_TRANSLATIONS,
                                   nullptr))
        return parsed;
    GDesktopAppInfo* info = gio.g_desktop_app_info_new_from_keyfile(keys);
    if (!info)
        return parsed;
    const auto freeInfo = qScopeGuard([&gio, info] { gio.g_object_unref(info); });
    parsed.shown = !gio.g_desktop_app_info_get_is_hidden(info);
    parsed.noDisplay = gio.g_desktop_app_info_get_nodisplay(info);
    parsed.onlyShowIn = gtext::takeList(gio.g_desktop_app_info_get_string_list(info, "OnlyShowIn", nullptr));
    parsed.notShowIn = gtext::takeList(gio.g_desktop_app_info_get_string_list(info, "NotShowIn", nullptr));
    if (const char* exec = gio.g_app_info_get_commandline(asAppInfo(info)))
        parsed.entry.exec = QString::fromUtf8(exec);
    parsed.entry.icon = gtext::take(gio.g_desktop_app_info_get_string(info, "Icon"));
    parsed.entry.startupWMClass = QString::fromUtf8(gio.g_desktop_app_info_get_startup_wm_class(info));
    parsed.entry.name = gtext::take(g_key_file_get_locale_string(keys, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_NAME,
                                                          locale.name().toUtf8().constData(), nullptr));
    return parsed;
}

} // namespace

XdgDesktopEntries::XdgDesktopEntries(QStringList folders, QLocale locale, QStringList desktops)
    : folders_(std::move(folders)), locale_(std::move(locale)), desktops_(std::move(desktops)) {}

QStringList XdgDesktopEntries::sessionDesktops() {
    return desktopFile::sessionDesktops();
}

QStringList XdgDesktopEntries::sessionFolders() {
    // Highest precedence first: the user's own folder, then the system's,
    // then Flatpak's exports where the session does not list them itself.
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    QStringList dataDirs = qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts);
    if (dataDirs.isEmpty())
        dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    QStringList roots{home};
    roots += dataDirs;
    for (const QString& flatpak : QStringList{home + QStringLiteral("/flatpak/exports/share"),
                                   QStringLiteral("/var/lib/flatpak/exports/share")}) {
        if (!roots.contains(flatpak) && !roots.contains(flatpak + u'/'))
            roots.append(flatpak);
    }
    QStringList folders;
    for (QString root : roots) {
        while (root.size() > 1 && root.endsWith(u'/'))
            root.chop(1);
        const QString folder = root + QStringLiteral("/applications");
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

bool XdgDesktopEntries::foldersChanged() const {
    for (auto it = stamps_.constBegin(); it != stamps_.constEnd(); ++it) {
        if (QFileInfo(it.key()).lastModified() != it.value())
            return true;
    }
    for (const QString& folder : folders_) {
        if (!stamps_.contains(folder) && QFileInfo(folder).isDir())
            return true; // a folder that was not there before
    }
    return false;
}

void XdgDesktopEntries::scan() const {
    stamps_.clear();
    byId_.clear();
    byClass_.clear();
    byClassFold_.clear();
    byIdFold_.clear();
    menu_.clear();
    QSet<QString> seen; // ids already decided, hidden ones included
    for (const QString& folder : folders_) {
        const QDir root(folder);
        if (!root.exists())
            continue;
        stamps_.insert(folder, QFileInfo(folder).lastModified());
        QStringList files;
        QDirIterator it(folder, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info = it.fileInfo();
            if (info.isDir())
                stamps_.insert(path, info.lastModified());
            else if (path.endsWith(u".desktop"))
                files.append(path);
        }
        std::sort(files.begin(), files.end());
        for (const QString& path : files) {
            QString id = root.relativeFilePath(path);
            id.chop(int(qstrlen(".desktop")));
            id.replace(u'/', u'-');
            if (seen.contains(id))
                continue;
            seen.insert(id);
            Parsed parsed = parse(path, locale_);
            if (!parsed.shown)
                continue;
            parsed.entry.id = id;
            if (!parsed.noDisplay && desktopFile::shownOn(parsed.onlyShowIn, parsed.notShowIn, desktops_))
                menu_.append(id);
            if (!parsed.entry.startupWMClass.isEmpty()) {
                byClass_.insert(parsed.entry.startupWMClass, id);
                byClassFold_.insert(parsed.entry.startupWMClass.toLower(), id);
            }
            byIdFold_.insert(id.toLower(), id);
            byId_.insert(id, std::move(parsed.entry));
        }
    }
    indexed_ = true;
}

void XdgDesktopEntries::ensureIndex() const {
    if (!indexed_)
        scan();
}

template <typename Lookup> std::optional<DesktopEntry> XdgDesktopEntries::find(Lookup lookup) const {
    ensureIndex();
    if (auto found = lookup())
        return found;
    if (!foldersChanged())
        return std::nullopt;
    scan();
    return lookup();
}

std::optional<DesktopEntry> XdgDesktopEntries::forWindowClass(const QString& windowClass) const {
    if (windowClass.isEmpty())
        return std::nullopt;
    return find([&]() -> std::optional<DesktopEntry> {
        const QString folded = windowClass.toLower();
        QString id = byClass_.value(windowClass);
        if (id.isEmpty())
            id = byClassFold_.value(folded);
        if (id.isEmpty())
            id = byIdFold_.value(folded);
        if (id.isEmpty())
            return std::nullopt;
        return byId_.value(id);
    });
}

std::optional<DesktopEntry> XdgDesktopEntries::forId(const QString& id) const {
    return find([&]() -> std::optional<DesktopEntry> {
        const auto it = byId_.constFind(id);
        if (it == byId_.constEnd())
            return std::nullopt;
        return *it;
    });
}

QList<DesktopEntry> XdgDesktopEntries::applications() const {
    ensureIndex();
    if (foldersChanged())
        scan();
    QStringList ids = menu_;
    std::sort(ids.begin(), ids.end());
    QList<DesktopEntry> list;
    list.reserve(ids.size());
    for (const QString& id : ids)
        list.append(byId_.value(id));
    return list;
}

QList<DesktopEntry> DesktopEntries::readApplications() {
    return XdgDesktopEntries(XdgDesktopEntries::sessionFolders()).applications();
}

QIcon DesktopEntries::icon(const DesktopEntry& entry) {
    if (entry.icon.isEmpty())
        return {};
    if (QDir::isAbsolutePath(entry.icon)) {
        // Drawn from the main thread: a FIFO named by an entry would hold it.
        const QFileInfo file(entry.icon);
        return file.isFile() && file.size() <= (qint64(16) << 20) ? QIcon(entry.icon) : QIcon();
    }
    return QIcon::fromTheme(entry.icon);
}

DesktopEntries& DesktopEntries::system() {
    // Lives as long as the process.
    static auto* entries = new XdgDesktopEntries(XdgDesktopEntries::sessionFolders());
    return *entries;
}

std::unique_ptr<DesktopEntries> DesktopEntries::inFolders(const QStringList& folders) {
    return std::make_unique<XdgDesktopEntries>(folders);
}

QStringList DesktopEntries::sessionFolders() {
    return XdgDesktopEntries::sessionFolders();
}

QStringList DesktopEntries::autostartFolders() {
    QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        home = QDir::homePath() + QStringLiteral("/.config");
    QStringList roots{home};
    QStringList dirs;
    for (const QString& dir : qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir))
            dirs << dir;
    roots += dirs.isEmpty() ? QStringList{QStringLiteral("/etc/xdg")} : dirs;
    QStringList folders;
    for (QString root : roots) {
        while (root.size() > 1 && root.endsWith(u'/'))
            root.chop(1);
        if (!folders.contains(root + QStringLiteral("/autostart")))
            folders << root + QStringLiteral("/autostart");
    }
    return folders;
}
