#include "platform/linux/PortalGlobalShortcuts.h"

#include "platform/linux/Portal.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QPointer>

namespace {

// One shortcut as the portal takes and gives it: (sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(PortalShortcut)

const QString PortalGlobalShortcuts::interface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

PortalGlobalShortcuts::PortalGlobalShortcuts(QDBusConnection bus, QObject* parent)
    : GlobalShortcuts(parent), bus_(std::move(bus)) {
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    if (!bus_.isConnected()) {
        state_ = State::unavailable;
        return;
    }
    bus_.connect(portal::service, portal::objectPath, interface, QStringLiteral("Activated"), this,
                 SLOT(onActivated(QDBusMessage)));
    QPointer<PortalGlobalShortcuts> self(this);
    portal::version(bus_, interface, this, [self](uint version) {
        if (!self)
            return;
        self->setState(version > 0 ? State::available : State::unavailable);
        if (version > 0 && self->wanted_)
            self->start();
    });
}

PortalGlobalShortcuts::~PortalGlobalShortcuts() {
    portal::closeSession(bus_, session_);
}

void PortalGlobalShortcuts::setState(State state) {
    if (state_ == state)
        return;
    state_ = state;
    Q_EMIT stateChanged();
}

void PortalGlobalShortcuts::bind(const QList<Shortcut>& shortcuts) {
    if (wanted_ == shortcuts && (state_ == State::bound || state_ == State::binding))
        return;
    wanted_ = shortcuts;
    if (state_ != State::checking && state_ != State::unavailable)
        start();
}

void PortalGlobalShortcuts::start() {
    // A new list goes into a new session: a session's shortcuts are bound once.
    portal::closeSession(bus_, session_);
    session_.clear();
    triggers_.clear();
    const quint64 generation = ++generation_;
    setState(State::binding);
    QPointer<PortalGlobalShortcuts> self(this);
    const QVariantMap options{{QStringLiteral("session_handle_token"), portal::newToken()}};
    portal::request(
        bus_, interface, QStringLiteral("CreateSession"), {}, options, this,
        [self, generation](uint response, const QVariantMap& results) {
            if (!self || generation != self->generation_)
                return;
            const QString session = portal::handleText(results.value(QStringLiteral("session_handle")));
            if (response != portal::success || session.isEmpty()) {
                self->setState(State::failed);
                return;
            }
            self->session_ = session;
            QList<PortalShortcut> list;
            for (const Shortcut& s : *self->wanted_) {
                QVariantMap properties{{QStringLiteral("description"), s.description}};
                if (!s.preferredTrigger.isEmpty())
                    properties.insert(QStringLiteral("preferred_trigger"), s.preferredTrigger);
                list.append({s.id, properties});
            }
            portal::request(
                self->bus_, interface, QStringLiteral("BindShortcuts"),
                {QVariant::fromValue(QDBusObjectPath(session)), QVariant::fromValue(list), QString()}, {},
                self, [self, generation](uint response, const QVariantMap& results) {
                    if (!self || generation != self->generation_)
                        return;
                    if (response != portal::success) {
                        self->setState(State::failed);
                        return;
                    }
                    const auto bound =
                        qdbus_cast<QList<PortalShortcut>>(results.value(QStringLiteral("shortcuts")));
                    for (const PortalShortcut& s : bound)
                        self->triggers_.insert(
                            s.id, s.properties.value(QStringLiteral("trigger_description")).toString());
                    self->setState(State::bound);
                });
        });
}

void PortalGlobalShortcuts::onActivated(const QDBusMessage& message) {
    // (session, shortcut id, timestamp, options)
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 2 || state_ != State::bound)
        return;
    const QString session = portal::handleText(arguments[0]);
    const QString id = arguments[1].toString();
    if (session == session_ && !id.isEmpty())
        Q_EMIT activated(id);
}

GlobalShortcuts& GlobalShortcuts::system() {
    // Lives as long as the process, like its session.
    static auto* shortcuts = new PortalGlobalShortcuts(QDBusConnection::sessionBus());
    return *shortcuts;
}
