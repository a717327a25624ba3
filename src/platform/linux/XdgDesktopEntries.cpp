#include "platform/linux/XdgDesktopEntries.h"

#include "platform/DesktopFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace {

struct Parsed {
    DesktopEntry entry;
    bool application = false;
    bool hidden = false;
    bool noDisplay = false;
    QStringList onlyShowIn;
    QStringList notShowIn;
};

QStringList desktopList(const QString& value) {
    return value.split(u';', Qt::SkipEmptyParts);
}

// The [Desktop Entry] group of a file; names in the locale's language
// (ll_CC, then ll), else the plain Name.
Parsed parse(const QString& path, const QLocale& locale) {
    Parsed parsed;
    parsed.entry.path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return parsed;
    const QHash<QString, QString> keys = desktopFile::entryKeys(file.readAll());
    const auto value = [&](const QString& key) { return desktopFile::unescape(keys.value(key)); };
    const QString full = locale.name(); // "de_DE"
    const QString language = full.section(u'_', 0, 0);
    parsed.application = value(QStringLiteral("Type")) == u"Application";
    parsed.hidden = value(QStringLiteral("Hidden")) == u"true";
    parsed.noDisplay = value(QStringLiteral("NoDisplay")) == u"true";
    parsed.onlyShowIn = desktopList(value(QStringLiteral("OnlyShowIn")));
    parsed.notShowIn = desktopList(value(QStringLiteral("NotShowIn")));
    parsed.entry.exec = value(QStringLiteral("Exec"));
    parsed.entry.icon = value(QStringLiteral("Icon"));
    parsed.entry.startupWMClass = value(QStringLiteral("StartupWMClass"));
    for (const QString& key : {QStringLiteral("Name[%1]").arg(full), QStringLiteral("Name[%1]").arg(language),
                               QStringLiteral("Name")}) {
        parsed.entry.name = value(key);
        if (!parsed.entry.name.isEmpty())
            break;
    }
    return parsed;
}

} // namespace

XdgDesktopEntries::XdgDesktopEntries(QStringList folders, QLocale locale, QStringList desktops)
    : folders_(std::move(folders)), locale_(std::move(locale)), desktops_(std::move(desktops)) {}

QStringList XdgDesktopEntries::sessionDesktops() {
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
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
            if (parsed.hidden || !parsed.application)
                continue;
            parsed.entry.id = id;
            const auto shownHere = [&](const QStringList& list) {
                return std::any_of(list.begin(), list.end(),
                                   [&](const QString& d) { return desktops_.contains(d, Qt::CaseInsensitive); });
            };
            if (!parsed.noDisplay && (parsed.onlyShowIn.isEmpty() || shownHere(parsed.onlyShowIn)) &&
                !shownHere(parsed.notShowIn))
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
    if (QDir::isAbsolutePath(entry.icon))
        return QFileInfo::exists(entry.icon) ? QIcon(entry.icon) : QIcon();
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
