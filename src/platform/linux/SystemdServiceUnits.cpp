/*
 * Lists, queries, enables, disables and stops systemd units through blocking D-Bus calls to the
 * manager on the bus given at construction. Requests go through call(), and ok() tells a method
 * reply from an error, a missing connection included. A change takes several calls in a row, and
 * the returned bool speaks for just one of them.
 */
#include "platform/linux/SystemdServiceUnits.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QFileInfo>

namespace {

const QString service = QStringLiteral("org.freedesktop.systemd1");
const QString path = QStringLiteral("/org/freedesktop/systemd1");
const QString manager = QStringLiteral("org.freedesktop.systemd1.Manager");
constexpr int timeoutMs = 10000;

bool ok(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

SystemdServiceUnits::SystemdServiceUnits(QDBusConnection bus) : bus_(std::move(bus)) {}

QDBusMessage SystemdServiceUnits::call(const QString& method, const QList<QVariant>& arguments) const {
    if (!bus_.isConnected())
        return QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.Disconnected"), {});
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, manager, method);
    message.setArguments(arguments);
    return bus_.call(message, QDBus::Block, timeoutMs);
}

std::optional<QList<UnitFile>> SystemdServiceUnits::list() {
    const QDBusMessage reply = call(QStringLiteral("ListUnitFiles"), {});
    if (!ok(reply) || reply.arguments().isEmpty())
        return std::nullopt;
    QList<UnitFile> units;
    // Qt hands over an array of structures undecoded, so it is read here in wire order: the file's
    // path, then its state.
    const QDBusArgument argument = reply.arguments().first().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString file;
        QString state;
        argument.beginStructure();
        argument >> file >> state;
        argument.endStructure();
        // The unit's name is the last part of the path: /usr/lib/systemd/user/a.service gives
        // a.service.
        units.append({QFileInfo(file).fileName(), file, state});
    }
    argument.endArray();
    return units;
}

std::optional<QString> SystemdServiceUnits::state(const QString& name) {
    const QDBusMessage reply = call(QStringLiteral("GetUnitFileState"), {name});
    if (!ok(reply) || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().first().toString();
}

bool SystemdServiceUnits::enable(const QString& name) {
    // The flags are runtime and force: the links outlast a reboot, and a conflicting link makes
    // the call fail instead of being replaced.
    if (!ok(call(QStringLiteral("EnableUnitFiles"), {QStringList{name}, false, false})))
        return false;
    call(QStringLiteral("Reload"), {});
    // Already running or not startable now: it still starts with the next session.
    call(QStringLiteral("StartUnit"), {name, QStringLiteral("replace")});
    return true;
}

bool SystemdServiceUnits::disable(const QString& name) {
    if (!ok(call(QStringLiteral("DisableUnitFiles"), {QStringList{name}, false})))
        return false;
    call(QStringLiteral("Reload"), {});
    call(QStringLiteral("StopUnit"), {name, QStringLiteral("replace")});
    return true;
}

// Unlike disable(), this disables the unit even when stopping it failed. True means that systemd
// accepted the stop job, not that the unit has ended.
bool SystemdServiceUnits::stop(const QString& name) {
    const bool stopped = ok(call(QStringLiteral("StopUnit"), {name, QStringLiteral("replace")}));
    call(QStringLiteral("DisableUnitFiles"), {QStringList{name}, false});
    return stopped;
}

ServiceUnits& ServiceUnits::user() {
    // Made on first use and never deleted, so the reference stays valid during static destruction.
    static auto* units = new SystemdServiceUnits(QDBusConnection::sessionBus());
    return *units;
}

ServiceUnits& ServiceUnits::systemManager() {
    static auto* units = new SystemdServiceUnits(QDBusConnection::systemBus());
    return *units;
}
