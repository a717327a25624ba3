#pragma once

#include "platform/AppSources.h"
#include "platform/ServiceUnits.h"

#include <QStringList>

#include <mutex>

// Flatpak installations the test fills; removals and updates are recorded
// and answered with `succeeds`.
class FakeFlatpaks final : public Flatpaks {
public:
    QList<FlatpakApp> installed() override {
        std::lock_guard<std::mutex> lock(mutex);
        return apps;
    }
    bool uninstall(const FlatpakApp& app) override {
        std::lock_guard<std::mutex> lock(mutex);
        removed << app.id;
        // Matches on both id and user, so with the same app installed for the user and system-wide
        // only the requested one goes. A refused removal leaves the list as it was.
        if (succeeds)
            apps.removeIf([&](const FlatpakApp& a) { return a.id == app.id && a.user == app.user; });
        return succeeds;
    }
    QList<FlatpakUpdate> updates() override {
        std::lock_guard<std::mutex> lock(mutex);
        return available;
    }
    bool update(const QString& id, bool) override {
        std::lock_guard<std::mutex> lock(mutex);
        // Only the id is recorded, and the available list keeps its entry, so a later updates()
        // still offers it unless the test changes the list.
        updated << id;
        return succeeds;
    }

    // Not recursive: a test that holds it to read or fill the fields must let go before calling
    // one of the methods that lock it.
    std::mutex mutex;
    QList<FlatpakApp> apps;
    QList<FlatpakUpdate> available;
    QStringList removed;
    QStringList updated;
    bool succeeds = true;
};

// A package database and PackageKit the test fills.
class FakePackages final : public Packages {
public:
    QHash<QString, DistributionPackage> owners(const QStringList& files) override {
        QHash<QString, DistributionPackage> found;
        // Files without an entry in byFile are left out of the result rather than mapped to an
        // empty package.
        for (const QString& file : files)
            if (byFile.contains(file))
                found.insert(file, byFile.value(file));
        return found;
    }
    bool remove(const QString& name) override {
        std::lock_guard<std::mutex> lock(mutex);
        removed << name;
        return succeeds;
    }
    std::optional<QList<PackageUpdate>> updates() override {
        std::lock_guard<std::mutex> lock(mutex);
        return available;
    }
    bool update(const QString& id) override {
        std::lock_guard<std::mutex> lock(mutex);
        updated << id;
        return succeeds;
    }
    bool refresh() override {
        std::lock_guard<std::mutex> lock(mutex);
        ++refreshes;
        return refreshSucceeds;
    }
    bool download(const QString& id) override {
        std::lock_guard<std::mutex> lock(mutex);
        downloaded << id;
        return succeeds;
    }

    std::mutex mutex;
    QHash<QString, DistributionPackage> byFile;
    // Starts as an empty list, meaning no updates; the test sets nullopt for the separate case of
    // no answer.
    std::optional<QList<PackageUpdate>> available = QList<PackageUpdate>{};
    QStringList removed;
    QStringList updated;
    QStringList downloaded;
    int refreshes = 0;
    // Separate from succeeds, so a test can fail the refresh while installs and downloads still
    // work, or the reverse.
    bool refreshSucceeds = true;
    bool succeeds = true;
};

// A systemd manager whose unit files the test lists; every call is recorded.
class FakeServiceUnits final : public ServiceUnits {
public:
    std::optional<QList<UnitFile>> list() override {
        std::lock_guard<std::mutex> lock(mutex);
        return units;
    }
    std::optional<QString> state(const QString& name) override {
        std::lock_guard<std::mutex> lock(mutex);
        for (const UnitFile& u : *units)
            if (u.name == name)
                return u.state;
        return std::nullopt;
    }
    bool enable(const QString& name) override { return change(QStringLiteral("enable ") + name, "enabled"); }
    bool disable(const QString& name) override {
        return change(QStringLiteral("disable ") + name, "disabled");
    }
    // Ends in the same "disabled" state as disable; only the recorded call tells the two apart.
    bool stop(const QString& name) override { return change(QStringLiteral("stop ") + name, "disabled"); }

    std::mutex mutex;
    std::optional<QList<UnitFile>> units = QList<UnitFile>{};
    QStringList calls;
    bool succeeds = true;

private:
    bool change(const QString& call, const char* state) {
        // The lock is taken here and not in enable, disable or stop, because locking the mutex
        // twice on one thread would hang.
        std::lock_guard<std::mutex> lock(mutex);
        calls << call;
        if (!succeeds)
            return false;
        // Takes everything after the first space: "enable foo.service" gives "foo.service". A name
        // that matches no unit changes nothing but still counts as success.
        const QString name = call.section(u' ', 1);
        if (units)
            for (UnitFile& u : *units)
                if (u.name == name)
                    u.state = QLatin1String(state);
        return true;
    }
};
