#include "platform/AppSources.h"
#include "platform/NamedFile.h"
#include "platform/linux/DpkgStatus.h"
#include "platform/linux/PackageKitTransaction.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSet>
#include <QTimer>

#include <limits>

namespace {

// PackageKit's filter bitfields: "installed" and "none".
constexpr quint64 installedFilter = quint64(1) << 2;
constexpr quint64 noFilter = quint64(1) << 1;
constexpr quint64 onlyTrusted = quint64(1) << 1;
constexpr quint64 onlyDownload = quint64(1) << 3;

// dpkg's status file of a machine with every package of the archive is some
// hundreds of megabytes; a package's list of files, tens.
constexpr qint64 maxStatusBytes = qint64(1) << 30;
constexpr qint64 maxListBytes = qint64(256) << 20;

// The installed packages of dpkg's status file, read a line at a time.
QHash<QString, DistributionPackage> installedPackages(const QString& status) {
    QFile file;
    if (!namedFile::open(file, status, maxStatusBytes))
        return {};
    return readDpkgStatus(file);
}

class DebianPackages final : public Packages {
public:
    DebianPackages() {
        // The quit waits for the workers that wait on PackageKit.
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, &PackageKitTransaction::stopAll);
    }

    QHash<QString, DistributionPackage> owners(const QStringList& files) override {
        QHash<QString, DistributionPackage> found;
        const QSet<QString> wanted(files.begin(), files.end());
        if (wanted.isEmpty())
            return found;
        const QHash<QString, DistributionPackage> installed =
            installedPackages(QStringLiteral("/var/lib/dpkg/status"));
        const QDir info(QStringLiteral("/var/lib/dpkg/info"));
        for (const QString& list : info.entryList({QStringLiteral("*.list")}, QDir::Files)) {
            QFile file;
            if (!namedFile::open(file, info.filePath(list), maxListBytes))
                continue;
            const QString name = list.chopped(5).section(u':', 0, 0);
            if (!installed.contains(name))
                continue;
            for (const QString& owned : listedFiles(file, wanted))
                found.insert(owned, installed.value(name));
            if (found.size() == wanted.size())
                break;
        }
        return found;
    }

    bool remove(const QString& name) override {
        QDBusConnection bus = QDBusConnection::systemBus();
        PackageKitTransaction resolve(bus);
        if (!resolve.run(QStringLiteral("Resolve"), {QVariant::fromValue(installedFilter), QStringList{name}},
                         60000) ||
            resolve.packageIDs.isEmpty())
            return false;
        PackageKitTransaction removal(bus);
        // PackageKit asks for an administrator itself; give the owner time to answer.
        return removal.run(QStringLiteral("RemovePackages"),
                           {QVariant::fromValue(quint64(0)), resolve.packageIDs, false, false},
                           10 * 60 * 1000);
    }

    std::optional<QList<PackageUpdate>> updates() override {
        PackageKitTransaction transaction(QDBusConnection::systemBus());
        if (!transaction.run(QStringLiteral("GetUpdates"), {QVariant::fromValue(noFilter)}, 5 * 60 * 1000))
            return std::nullopt;
        const QHash<QString, DistributionPackage> installed =
            installedPackages(QStringLiteral("/var/lib/dpkg/status"));
        QList<PackageUpdate> updates;
        for (const QString& id : transaction.packageIDs)
            updates.append(packageUpdate(id, installed));
        return updates;
    }

    bool update(const QString& packageID) override {
        PackageKitTransaction transaction(QDBusConnection::systemBus());
        return transaction.run(QStringLiteral("UpdatePackages"),
                               {QVariant::fromValue(onlyTrusted), QStringList{packageID}}, 30 * 60 * 1000);
    }

    bool refresh() override {
        PackageKitTransaction transaction(QDBusConnection::systemBus());
        return transaction.run(QStringLiteral("RefreshCache"), {false}, 10 * 60 * 1000);
    }

    bool download(const QString& packageID) override {
        PackageKitTransaction transaction(QDBusConnection::systemBus());
        return transaction.run(QStringLiteral("UpdatePackages"),
                               {QVariant::fromValue(onlyTrusted | onlyDownload), QStringList{packageID}},
                               30 * 60 * 1000);
    }
};

} // namespace

QHash<QString, DistributionPackage> readDpkgStatus(QIODevice& status) {
    struct StatusEntry {
        DistributionPackage package;
        bool installed = false;
    };
    QHash<QString, DistributionPackage> packages;
    StatusEntry entry;
    const auto flush = [&] {
        if (entry.installed && !entry.package.name.isEmpty())
            packages.insert(entry.package.name, entry.package);
        entry = {};
    };
    while (!status.atEnd()) {
        const QByteArray raw = status.readLine();
        // A description's further lines begin with a space or a tab, and may
        // read like fields of their own.
        if (raw.startsWith(' ') || raw.startsWith('\t'))
            continue;
        const QByteArray line = raw.trimmed();
        if (line.isEmpty()) {
            flush();
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = line.left(colon);
        const QString value = QString::fromUtf8(line.mid(colon + 1).trimmed());
        if (key == "Package") {
            entry.package.name = value;
        } else if (key == "Status") {
            entry.installed = value.endsWith(QLatin1String(" installed"));
        } else if (key == "Version") {
            entry.package.version = value;
        } else if (key == "Installed-Size") {
            // Kibibytes; a size no disk holds is no estimate.
            const qint64 kib = value.toLongLong();
            entry.package.installedSize =
                kib > 0 && kib <= std::numeric_limits<qint64>::max() / 1024 ? kib * 1024 : 0;
        } else if (key == "Essential") {
            entry.package.essential = entry.package.essential || value == QLatin1String("yes");
        } else if (key == "Priority") {
            entry.package.essential = entry.package.essential || value == QLatin1String("required");
        }
    }
    flush();
    return packages;
}

QSet<QString> listedFiles(QIODevice& list, const QSet<QString>& wanted) {
    QSet<QString> listed;
    while (!list.atEnd()) {
        const QString line = QString::fromUtf8(list.readLine()).trimmed();
        if (wanted.contains(line))
            listed.insert(line);
    }
    return listed;
}

PackageUpdate packageUpdate(const QString& packageID, const QHash<QString, DistributionPackage>& installed) {
    const QString name = packageID.section(u';', 0, 0);
    return {name, installed.value(name).version, packageID.section(u';', 1, 1), packageID};
}

Packages& Packages::system() {
    static auto* packages = new DebianPackages();
    return *packages;
}
