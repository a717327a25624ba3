#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One application installed through Flatpak.
struct FlatpakApp {
    QString id;        // org.example.Editor
    QString version;   // the release its metadata names; may be empty
    QString origin;    // the remote it came from (flathub)
    QString deployDir; // the deployed files of the current commit
    qint64 installedSize = 0;
    bool user = true; // the user's installation, else the system's
    QString commit = {};
    bool operator==(const FlatpakApp&) const = default;
};

// A newer commit a remote offers for an installed app.
struct FlatpakUpdate {
    QString id;
    bool user = true;
    QString version; // may be empty when the remote's metadata has none
    bool operator==(const FlatpakUpdate&) const = default;
};

// The Flatpak installations of this computer (libflatpak, in the desktop
// library). Every call blocks: call them off the main thread.
class Flatpaks {
public:
    virtual ~Flatpaks() = default;
    virtual QList<FlatpakApp> installed() = 0;
    // A user installation removes without asking; a system one asks for an
    // administrator through polkit.
    virtual bool uninstall(const FlatpakApp& app) = 0;
    // Asks the remotes; nothing when none answers.
    virtual QList<FlatpakUpdate> updates() = 0;
    virtual bool update(const QString& id, bool user) = 0;
    // From any thread, as the program quits: the calls under way return at
    // once (nothing found, nothing done) and later ones do nothing.
    virtual void stopAll() {}

    // libflatpak's user and system installations; without the desktop library
    // nothing is installed and nothing can be changed.
    static Flatpaks& system();
};

// A package of the distribution.
struct DistributionPackage {
    QString name;
    QString version;
    qint64 installedSize = 0; // bytes, as the package database estimates them
    bool essential = false;   // required for the system to work: never removed here
    bool operator==(const DistributionPackage&) const = default;
};

struct PackageUpdate {
    QString name;
    QString installed;
    QString available;
    QString packageID; // PackageKit's "name;version;arch;repo"
    bool operator==(const PackageUpdate&) const = default;
};

// The distribution's packages: the package database for who owns a file,
// PackageKit over the system bus for changes (it asks for authentication
// itself). Every call blocks: call them off the main thread.
class Packages {
public:
    virtual ~Packages() = default;
    // The installed package of each of `files` that one owns.
    virtual QHash<QString, DistributionPackage> owners(const QStringList& files) = 0;
    virtual bool remove(const QString& name) = 0;
    virtual std::optional<QList<PackageUpdate>> updates() = 0;
    virtual bool update(const QString& packageID) = 0;
    // Fetches the package lists anew; false when that failed.
    virtual bool refresh() = 0;
    // Downloads a package for a later update without installing it.
    virtual bool download(const QString& packageID) = 0;

    static Packages& system();
};
