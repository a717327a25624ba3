/*
 * Finds the installed applications and what each leaves in the home folder, and compares version
 * strings. scanApplications merges desktop entries, Flatpaks and AppImage files into one list,
 * setting for each app its origin and, where it applies, the lock on removal. leftovers then takes
 * one of these apps and matches its id, its name and its program against the usual per-user
 * folders. Both read the file system as they go and keep no state between calls. The version
 * comparison stands apart and works on text alone.
 */
#include "apps/InstalledApp.h"

#include "platform/AppSources.h"
#include "platform/DesktopEntries.h"
#include "platform/DiskUsage.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>

#include <sys/statvfs.h>

#include <algorithm>

// A leftover whose size could not be measured counts as 0, so the sum may be less than the real
// total.
qint64 InstalledApp::leftoverBytes() const {
    qint64 sum = 0;
    for (const Leftover& l : leftovers)
        sum += l.size.value_or(0);
    return sum;
}

// Either source may be null: the scan then lists no Flatpaks, or treats system entries as owned by
// no package.
AppSources AppSources::session(Flatpaks* flatpaks, Packages* packages) {
    const QString home = QDir::homePath();
    return {home,
            DesktopEntries::sessionFolders(),
            {home + QStringLiteral("/Applications"), home + QStringLiteral("/.local/bin")},
            flatpaks,
            packages};
}

namespace apps {

namespace {

// The scan skips this id both among desktop entries and among Flatpaks, so it never appears in the
// list.
const QString ownID = QStringLiteral("tallyo");

bool readOnlyVolume(const QString& path) {
    struct statvfs info {};
    // When statvfs fails, as for a path that is gone, the answer is false and the volume counts as
    // writable.
    return statvfs(QFile::encodeName(path).constData(), &info) == 0 && (info.f_flag & ST_RDONLY);
}

// The program an Exec line starts, found through PATH.
QString executableOf(const DesktopEntry& entry) {
    const auto arguments = DesktopEntries::execArguments(entry);
    if (!arguments || arguments->isEmpty())
        return {};
    QString program = arguments->first();
    // "env VAR=x program" starts the program after the assignments.
    if (QFileInfo(program).fileName() == QLatin1String("env")) {
        // The first argument without an equals sign is the program: "env A=1 B=2 viewer --size=3"
        // gives "viewer".
        for (qsizetype i = 1; i < arguments->size(); ++i) {
            if (!arguments->at(i).contains(u'=')) {
                program = arguments->at(i);
                break;
            }
        }
    }
    // A name with a slash is taken as a path; only a bare name is searched for.
    const QString found = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        return {};
    // Follows symbolic links to the real file. canonicalFilePath is empty for a file that does not
    // exist, and then the path as found is kept.
    const QString canonical = QFileInfo(found).canonicalFilePath();
    return canonical.isEmpty() ? found : canonical;
}

bool isFlatpakExport(const QString& path) {
    return path.contains(QLatin1String("/flatpak/exports/share/applications/"));
}

// "Obsidian-1.5.3.AppImage": name Obsidian, version 1.5.3.
void nameAppImage(InstalledApp& app, const QString& fileName) {
    // Cut by length, not by text, because the scan accepts the suffix in any case, such as
    // ".appimage".
    QString base = fileName.left(fileName.size() - qsizetype(strlen(".AppImage")));
    static const QRegularExpression versioned(
        QStringLiteral(R"(^(.+?)[-_]v?(\d+(?:\.\d+)+[^-_]*)(?:[-_].*)?$)"));
    // The name is matched as short as possible, up to the first separator followed by a number
    // with a dot in it. "my-tool_v2.0-x86_64" gives "my-tool" and "2.0", the rest being dropped.
    // "Tool-5" has no dotted number, so all of it is the name and the version stays unset.
    const QRegularExpressionMatch m = versioned.match(base);
    if (m.hasMatch()) {
        app.name = m.captured(1);
        app.version = m.captured(2);
    } else {
        app.name = base;
    }
    // The file offers no id of its own here, so the name doubles as one; leftovers then searches
    // by it in both ways.
    app.bundleID = app.name;
}

} // namespace

QString entryExecutable(const DesktopEntry& entry) {
    return executableOf(entry);
}

// Sorts the desktop entries into three groups: Flatpak exports, kept only to describe the Flatpaks
// later; the user's own, added at once; and system ones, which wait for their package owners. The
// result runs in the order user entries, system entries, Flatpaks, AppImages.
QList<InstalledApp> scanApplications(const AppSources& sources) {
    QList<InstalledApp> found;
    const QList<DesktopEntry> listed = DesktopEntries::inFolders(sources.applicationFolders)->applications();

    QHash<QString, DesktopEntry> flatpakEntries;
    QList<DesktopEntry> systemEntries;
    for (const DesktopEntry& entry : listed) {
        if (entry.id == ownID)
            continue;
        // Has to come before the home test, since a user's Flatpak exports lie below the home too.
        // Left in the list, they would show the same app twice.
        if (isFlatpakExport(entry.path)) {
            flatpakEntries.insert(entry.id, entry);
            continue;
        }
        // The slash keeps "/home/ann" from claiming files of "/home/anna".
        if (entry.path.startsWith(sources.home + u'/')) {
            InstalledApp app;
            app.path = entry.path;
            app.name = entry.name;
            app.bundleID = entry.id;
            app.origin = InstalledApp::Origin::entry;
            app.desktopFile = entry.path;
            app.icon = entry.icon;
            app.executable = executableOf(entry);
            app.locked = readOnlyVolume(entry.path);
            found.append(app);
        } else {
            systemEntries.append(entry);
        }
    }

    // Gathered first so that the owners are asked for in one call rather than once per entry.
    QStringList files;
    for (const DesktopEntry& entry : systemEntries)
        files.append(entry.path);
    const QHash<QString, DistributionPackage> owners =
        sources.packages ? sources.packages->owners(files) : QHash<QString, DistributionPackage>{};
    for (const DesktopEntry& entry : systemEntries) {
        InstalledApp app;
        app.path = entry.path;
        app.name = entry.name;
        app.bundleID = entry.id;
        app.desktopFile = entry.path;
        app.icon = entry.icon;
        app.executable = executableOf(entry);
        // An owned entry takes version and size from its package, and is locked when the package
        // is essential or the volume read-only.
        if (const auto it = owners.find(entry.path); it != owners.end()) {
            app.origin = InstalledApp::Origin::package;
            app.package = it->name;
            app.version = it->version;
            app.packageSize = it->installedSize;
            app.locked = it->essential || readOnlyVolume(entry.path);
        } else {
            // Neither a package nor the user's: nothing here can remove it.
            app.origin = InstalledApp::Origin::entry;
            app.locked = true;
        }
        found.append(app);
    }

    if (sources.flatpaks) {
        for (const FlatpakApp& flatpak : sources.flatpaks->installed()) {
            if (flatpak.id == ownID)
                continue;
            InstalledApp app;
            app.path = flatpak.deployDir;
            app.bundleID = flatpak.id;
            // An id without an exported entry gives an empty one here. The name then falls back to
            // the id's last part: "org.example.Maps" becomes "Maps".
            const DesktopEntry entry = flatpakEntries.value(flatpak.id);
            app.name = entry.name.isEmpty() ? flatpak.id.section(u'.', -1) : entry.name;
            app.icon = entry.icon;
            app.desktopFile = entry.path;
            app.version = flatpak.version;
            app.build = flatpak.commit;
            app.appStore = true;
            app.origin = InstalledApp::Origin::flatpak;
            app.userInstallation = flatpak.user;
            app.packageSize = flatpak.installedSize;
            found.append(app);
        }
    }

    for (const QString& folder : sources.appImageFolders) {
        // Looks at this folder only, not below it; a folder that does not exist gives an empty
        // list.
        const QFileInfoList files =
            QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& file : files) {
            const QString fileName = file.fileName();
            if (fileName.startsWith(u'.') ||
                !fileName.endsWith(QLatin1String(".AppImage"), Qt::CaseInsensitive))
                continue;
            InstalledApp app;
            app.path = file.absoluteFilePath();
            nameAppImage(app, fileName);
            app.origin = InstalledApp::Origin::appImage;
            app.executable = app.path;
            app.locked = readOnlyVolume(app.path);
            found.append(app);
        }
    }
    return found;
}

// Names too common to tie a folder to one app. Keep the words in lower case, since the lookup
// lowers the name first.
const QSet<QString>& genericWords() {
    static const QSet<QString> words{
        "app",  "apps",   "helper",    "update", "updater", "cache",   "caches", "logs",
        "data", "google", "microsoft", "adobe",  "apple",   "mozilla", "setup",  "installer",
    };
    return words;
}

namespace {

// The paths found, in order and without duplicates. Paths that do not exist are dropped here, so
// callers may offer mere guesses.
struct Finds {
    QList<QString> order;
    QHash<QString, QString> kinds;
    void add(const QString& path, const QString& kind) {
        if (kinds.contains(path) || !QFileInfo::exists(path))
            return;
        kinds.insert(path, kind);
        order.append(path);
    }
};

// The folders below the home where applications leave things, with the
// label each find gets. The first folder to find a path decides its kind.
struct Folder {
    const char* path;
    const char* kind;
    bool exactOnly; // the id itself, not id + "." + more
};
constexpr Folder idFolders[] = {
    {"/.var/app", "App data", true},
    {"/.config", "Settings", false},
    {"/.cache", "Caches", false},
    {"/.local/share", "Data", false},
    {"/.local/state", "State", false},
    {"/.config/autostart", "Autostart entry", false},
    {"/.config/systemd/user", "User unit", false},
};
constexpr Folder nameFolders[] = {
    {"/.config", "Settings", true},
    {"/.cache", "Caches", true},
    {"/.local/share", "Data", true},
    {"/.local/state", "State", true},
};

// The first two parts of a reverse-domain id, lower-cased, when the id has three or more.
QString ownerPrefix(const QString& id) {
    // "org.example.Maps" gives "org.example". With only two parts the prefix would be the whole
    // id, so it is left empty.
    const QStringList parts = id.split(u'.', Qt::SkipEmptyParts);
    if (parts.size() < 3)
        return {};
    return (parts[0] + u'.' + parts[1]).toLower();
}

} // namespace

// Collects in two passes, by id and then by name, and measures at the end, so a path found twice
// is measured once. installedIDs must include the app's own id, or the prefix is never used.
QList<Leftover> leftovers(const InstalledApp& app, const QString& home, const QStringList& installedIDs) {
    Finds finds;
    const QString id = app.bundleID;
    // A prefix shared with no other installed app is this app's own.
    QString prefix = ownerPrefix(id);
    if (!prefix.isEmpty()) {
        // The app counts itself, so exactly 1 means nobody else shares the prefix. With
        // "org.example.Maps" and "org.example.Clock" installed the count is 2, and the prefix is
        // cleared so that neither claims the other's files.
        const qsizetype sharing =
            std::count_if(installedIDs.begin(), installedIDs.end(),
                          [&](const QString& other) { return other.toLower().startsWith(prefix + u'.'); });
        if (sharing != 1)
            prefix.clear();
    }
    if (!id.isEmpty()) {
        for (const Folder& folder : idFolders) {
            const QString dir = home + QLatin1String(folder.path);
            // Hidden and system entries are listed too, as a leftover may be either.
            for (const QString& name : QDir(dir).entryList(
                     QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
                // The dot matters: for the id "org.example.Map", "org.example.Map.desktop" matches
                // but "org.example.Maps" does not.
                const bool byID = name == id || (!folder.exactOnly && name.startsWith(id + u'.'));
                // Ignores case, unlike the match by id, and applies in every folder of the list,
                // exactOnly or not.
                const bool byPrefix = !prefix.isEmpty() && name.toLower().startsWith(prefix + u'.');
                if (byID || byPrefix)
                    finds.add(dir + u'/' + name, QLatin1String(folder.kind));
            }
        }
    }
    // The app's own name, and the program's, as folders are often named.
    QStringList names{app.name};
    const QString program = QFileInfo(app.executable).fileName();
    // An AppImage's program is the downloaded file itself, whose name says nothing about its
    // folders.
    if (!program.isEmpty() && app.origin != InstalledApp::Origin::appImage)
        names.append(program);
    for (const QString& name : names) {
        // Very short or generic names would match folders of other programs, and a slash would
        // make the name a path to somewhere else.
        if (name.size() < 3 || genericWords().contains(name.toLower()) || name.contains(u'/'))
            continue;
        for (const Folder& folder : nameFolders)
            finds.add(home + QLatin1String(folder.path) + u'/' + name, QLatin1String(folder.kind));
    }
    QList<Leftover> result;
    for (const QString& path : finds.order)
        result.append({path, finds.kinds.value(path), allocatedSize(path)});
    // Largest first. Unmeasured finds count as 0 and go to the end; equal sizes keep the order in
    // which they were found.
    std::stable_sort(result.begin(), result.end(), [](const Leftover& a, const Leftover& b) {
        return a.size.value_or(0) > b.size.value_or(0);
    });
    return result;
}

// Walks both strings together, comparing runs of digits as numbers and anything else character by
// character; returns -1, 0 or 1. "1.10" is above "1.9", since 10 is more than 9. Digits stay text
// throughout, so a long number cannot overflow.
int compareNumeric(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // Compare by value: leading zeros dropped, then length, then digits.
            QStringView da = QStringView(a).mid(i, ei - i);
            QStringView db = QStringView(b).mid(j, ej - j);
            while (da.size() > 1 && da.front() == u'0')
                da = da.mid(1);
            while (db.size() > 1 && db.front() == u'0')
                db = db.mid(1);
            // Without leading zeros the longer run is the larger number; runs of equal length
            // compare digit by digit.
            if (da.size() != db.size())
                return da.size() < db.size() ? -1 : 1;
            if (const int c = da.compare(db); c != 0)
                return c < 0 ? -1 : 1;
            // Each side jumps past its own run, as the lengths may differ: "1.02" and "1.2"
            // compare equal.
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i].unicode() < b[j].unicode() ? -1 : 1;
        ++i;
        ++j;
    }
    // One string ran out while all before was equal, so the longer one ranks higher: "1.2.1" above
    // "1.2", and "1.2.0" as well.
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

bool isNewer(const QString& candidate, const QString& installed) {
    // An unknown version on either side is never reported as newer, and neither is an equal one.
    if (candidate.isEmpty() || installed.isEmpty())
        return false;
    return compareNumeric(candidate, installed) > 0;
}

} // namespace apps
