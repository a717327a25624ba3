#pragma once

#include <QList>
#include <QString>

#include <optional>

// One unit file a systemd manager knows.
struct UnitFile {
    QString name;  // "sync-agent.service"
    QString path;  // its file
    QString state; // "enabled", "disabled", "static", "masked", ...
    bool operator==(const UnitFile&) const = default;
};

// A systemd manager over D-Bus: the user's own (`systemctl --user`) or the
// system's (read only here). Every call blocks briefly on the bus: call them
// off the main thread.
class ServiceUnits {
public:
    virtual ~ServiceUnits() = default;
    // Nothing when the manager cannot be reached.
    virtual std::optional<QList<UnitFile>> list() = 0;
    virtual std::optional<QString> state(const QString& name) = 0;
    // Enables the unit for later sessions and starts it now.
    virtual bool enable(const QString& name) = 0;
    // Disables the unit for later sessions and stops it now.
    virtual bool disable(const QString& name) = 0;
    // Stops the unit now and disables it; true when it is stopped.
    virtual bool stop(const QString& name) = 0;

    // The session bus's user manager and the system bus's manager.
    static ServiceUnits& user();
    static ServiceUnits& systemManager();
};
