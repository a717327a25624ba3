/*
 * Binds the program's shortcuts through the desktop portal and reports a press as activated(). The
 * constructor asks for the interface's version, and until the answer comes bind() just stores the
 * wanted list. After that a new list goes through start(), which sends CreateSession and, from its
 * answer, BindShortcuts. state_ tells how far this has got, and generation_ ties an answer to the
 * start() that asked. onActivated() accepts signals for session_ while state_ is bound. declared()
 * reads the back-ends' description files beforehand, so system() can leave the portal alone.
 */
#include "platform/linux/PortalGlobalShortcuts.h"

#include "platform/linux/Portal.h"

#include "platform/NamedFile.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QFile>
#include <QPointer>

namespace {

// One shortcut as the portal takes and gives it: (sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

// Fields go out in signature order, s then a{sv}; the reader below has to take them in the same
// order.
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

// The macro must stand at global scope and before the QVariant::fromValue() and qdbus_cast uses
// further down.
Q_DECLARE_METATYPE(PortalShortcut)

const QString PortalGlobalShortcuts::interface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

PortalGlobalShortcuts::PortalGlobalShortcuts(QDBusConnection bus, bool declared, QObject* parent)
    : GlobalShortcuts(parent), bus_(std::move(bus)) {
    // Without these registrations QtDBus can't marshal the shortcut list that BindShortcuts
    // carries inside a QVariant.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    if (!declared || !bus_.isConnected()) {
        // Set directly, not by setState(): nobody can be connected to stateChanged() during
        // construction.
        state_ = State::unavailable;
        return;
    }
    // The match is on the portal's one object, not on a session, so onActivated() has to compare
    // the session itself.
    bus_.connect(portal::service, portal::objectPath, interface, QStringLiteral("Activated"), this,
                 SLOT(onActivated(QDBusMessage)));
    QPointer<PortalGlobalShortcuts> self(this);
    portal::version(bus_, interface, this, [self](uint version) {
        if (!self)
            return;
        self->setState(version > 0 ? State::available : State::unavailable);
        // A list given to bind() while state_ was still checking has waited in wanted_ and is
        // bound now.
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
    // The same list is skipped only while it is bound or on its way; after a failure, binding it
    // again makes a new attempt.
    if (wanted_ == shortcuts && (state_ == State::bound || state_ == State::binding))
        return;
    wanted_ = shortcuts;
    if (state_ != State::checking && state_ != State::unavailable)
        start();
}

// Needs wanted_ to be set, since the first answer dereferences it; bind() sets it before calling,
// and the version answer checks it.
void PortalGlobalShortcuts::start() {
    // A new list goes into a new session: a session's shortcuts are bound once.
    portal::closeSession(bus_, session_);
    session_.clear();
    triggers_.clear();
    // Both answers below compare this number. If list A starts as 1 and list B as 2 before A is
    // answered, A's answer still carries 1 and is dropped, so it can't overwrite B's session or
    // state.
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
            // A refused call comes back without results, so its handle is empty too; success
            // without a handle is just as useless, as BindShortcuts needs one.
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
                    // The map is filled from the answer, not from wanted_: a shortcut the portal
                    // leaves out has no entry, and one without a description gets an empty text.
                    const auto bound =
                        qdbus_cast<QList<PortalShortcut>>(results.value(QStringLiteral("shortcuts")));
                    for (const PortalShortcut& s : bound)
                        self->triggers_.insert(
                            s.id, s.properties.value(QStringLiteral("trigger_description")).toString());
                    // Set after the map is filled, because stateChanged() goes out from here and a
                    // listener may read triggers() at once.
                    self->setState(State::bound);
                });
        });
}

void PortalGlobalShortcuts::onActivated(const QDBusMessage& message) {
    // (session, shortcut id, timestamp, options)
    const QVariantList arguments = message.arguments();
    // Two arguments are needed, the session and the id; the timestamp and options behind them are
    // not read.
    if (arguments.size() < 2 || state_ != State::bound)
        return;
    const QString session = portal::handleText(arguments[0]);
    const QString id = arguments[1].toString();
    if (session == session_ && !id.isEmpty())
        Q_EMIT activated(id);
}

// Returns true at the first file that lists the interface and serves one of the desktops. A
// missing folder gives an empty list and so false.
bool PortalGlobalShortcuts::declared(const QString& portalsDir, const QStringList& desktops) {
    const QString wanted = QStringLiteral("org.freedesktop.impl.portal.GlobalShortcuts");
    const QDir dir(portalsDir);
    const QStringList files = dir.entryList({QStringLiteral("*.portal")}, QDir::Files | QDir::Readable);
    for (const QString& name : files) {
        // A portal's description is a few lines.
        QFile file;
        // The limit passed is 1 << 20, or 1048576 bytes. A file that won't open is passed over and
        // the others still decide.
        if (!namedFile::open(file, dir.filePath(name), qint64(1) << 20))
            continue;
        bool inPortal = false;
        QStringList interfaces;
        std::optional<QStringList> useIn;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.startsWith(u'[')) {
                // Keys count only inside this group: another heading switches reading off, and
                // lines before the first heading are ignored.
                inPortal = line == u"[portal]";
                continue;
            }
            const qsizetype eq = line.indexOf(u'=');
            if (!inPortal || eq < 0)
                continue;
            const QString key = line.left(eq).trimmed();
            // Empty parts are dropped, so the usual closing semicolon adds no value: "a;b;" gives
            // "a" and "b".
            const QStringList values = line.mid(eq + 1).split(u';', Qt::SkipEmptyParts);
            if (key == u"Interfaces")
                interfaces = values;
            else if (key == u"UseIn")
                useIn = values;
        }
        if (!interfaces.contains(wanted))
            continue;
        // The optional stays unset when there is no UseIn line; a line without values is treated
        // alike.
        if (!useIn || useIn->isEmpty())
            return true;
        // With XDG_CURRENT_DESKTOP "ubuntu:GNOME" the list is "ubuntu" and "GNOME", and a back-end
        // with "UseIn=gnome" matches the second, as case is ignored.
        for (const QString& desktop : desktops) {
            if (useIn->contains(desktop, Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

GlobalShortcuts& GlobalShortcuts::system() {
    // Lives as long as the process, like its session. Only a desktop one of
    // whose portal back-ends keeps shortcuts is asked; the portal read at
    // start would start every back-end, the screen cast's too, maybe before
    // what it needs is up.
    static auto* shortcuts = [] {
        const QString portals = qEnvironmentVariable("XDG_DESKTOP_PORTAL_DIR",
                                                     QStringLiteral("/usr/share/xdg-desktop-portal/portals"));
        const QStringList desktops =
            qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
        // Never deleted, so the destructor sends no D-Bus call while the process is tearing down
        // its statics.
        return new PortalGlobalShortcuts(QDBusConnection::sessionBus(),
                                         PortalGlobalShortcuts::declared(portals, desktops));
    }();
    return *shortcuts;
}
