#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

struct DesktopEntry;

class Flatpaks;
class Packages;

// Something an application left in the user's folders.
struct Leftover {
    QString path;
    QString kind; // the label of the folder it was found in
    std::optional<qint64> size;
    bool operator==(const Leftover&) const = default;
};

// One installed application.
struct InstalledApp {
    // How it came onto the computer, which decides how it leaves.
    enum class Origin {
        package,  // a package of the distribution, removed through PackageKit
        flatpak,  // removed through libflatpak
        appImage, // a single file, moved to the Trash
        entry,    // only a desktop entry of the user's own, moved to the Trash
    };

    QString path; // identity: the Flatpak deploy folder, the AppImage, or the desktop entry
    QString name;
    QString bundleID; // the desktop id, the Flatpak id, or the AppImage's name
    QString version;
    QString build;
    bool appStore = false; // from a Flatpak remote (Flathub plays the store)
    bool locked = false;   // part of the system: never uninstalled here
    std::optional<QUrl> feedURL;
    std::optional<qint64> bundleSize;
    QList<Leftover> leftovers;
    Origin origin = Origin::entry;
    QString package = {};         // the distribution package
    bool userInstallation = true; // Flatpak: the user's installation
    QString desktopFile = {};
    QString icon = {};
    QString executable = {}; // the program its entry starts, resolved through PATH
    qint64 packageSize = 0;  // the package database's estimate

    bool operator==(const InstalledApp&) const = default;
    qint64 leftoverBytes() const;
    qint64 footprint() const { return bundleSize.value_or(0) + leftoverBytes(); }
};

// Where the installed applications are looked for.
struct AppSources {
    QString home;
    QStringList applicationFolders; // XDG "applications" folders, highest precedence first
    QStringList appImageFolders;    // ~/Applications and ~/.local/bin
    Flatpaks* flatpaks = nullptr;
    Packages* packages = nullptr;

    // The session's folders below `home`.
    static AppSources session(Flatpaks* flatpaks, Packages* packages);
};

namespace apps {

// The applications found now, in the order found; footprints not measured.
// The program's own entry is never listed.
QList<InstalledApp> scanApplications(const AppSources& sources);

// The program a desktop entry's Exec line starts, found through PATH, links
// resolved; empty when there is none.
QString entryExecutable(const DesktopEntry& entry);

// Words too common to name an application's folders by.
const QSet<QString>& genericWords();

// What `app` left below `home`, biggest first. `installedIDs` are the ids of
// every installed app, for the rule that a two-part prefix of the id owns
// the folders that start with it when no other app shares that prefix.
// Reads the file system only: safe on any thread.
QList<Leftover> leftovers(const InstalledApp& app, const QString& home, const QStringList& installedIDs = {});

// Numeric comparison of version texts: runs of digits by value, every other
// character by itself. True only when `candidate` orders after `installed`;
// false when either is empty.
bool isNewer(const QString& candidate, const QString& installed);
int compareNumeric(const QString& a, const QString& b);

} // namespace apps

namespace apps {

// A readable name for a reverse-domain label: fewer than three parts stay as
// they are; otherwise the second part capitalised and the rest, spaced.
QString displayName(const QString& label);
// The installed app a startup item belongs to: the one its program lies in,
// else the one whose id the label is or begins with (then a "."), else the
// only app whose id begins with the label's first two parts.
std::optional<InstalledApp> owner(const QString& label, const std::optional<QString>& program,
                                  const QList<InstalledApp>& apps);
// A desktop entry's [Desktop Entry] group with `key` set to `value` (added
// when missing), the rest of the file kept as it was.
QByteArray withEntryKey(const QByteArray& entry, const QString& key, const QString& value);

} // namespace apps
