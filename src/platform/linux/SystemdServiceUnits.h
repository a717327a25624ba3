/*
 * Controls unit files through the bus connection that the constructor gets.
 */
#pragma once

#include "platform/ServiceUnits.h"

#include <QDBusConnection>

// A systemd manager (org.freedesktop.systemd1) on one bus.
class SystemdServiceUnits final : public ServiceUnits {
public:
    explicit SystemdServiceUnits(QDBusConnection bus);
    std::optional<QList<UnitFile>> list() override;
    std::optional<QString> state(const QString& name) override;
    bool enable(const QString& name) override;
    bool disable(const QString& name) override;
    bool stop(const QString& name) override;

private:
    // Waits for the reply or the timeout; a bus that is not connected gives an error message at
    // once.
    QDBusMessage call(const QString& method, const QList<QVariant>& arguments) const;
    QDBusConnection bus_;
};
