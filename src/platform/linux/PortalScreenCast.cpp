/*
 * Gets one PipeWire stream from the desktop portal by a chain of calls: CreateSession,
 * SelectSources, Start, then OpenPipeWireRemote, where the answer to one sends the next. session_
 * links the calls, and done_ waits for the outcome. A refusal at any step ends in fail(), which
 * closes the session and hands over the reason; success hands over the descriptor, node and size.
 * The descriptor stays in fd_ until stop(), which start() and the destructor also call.
 */
#include "platform/linux/PortalScreenCast.h"

#include "platform/linux/Portal.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QPointer>

#include <fcntl.h>
#include <unistd.h>

namespace {

// One stream of a started session: (ua{sv}).
struct PortalStream {
    quint32 node = 0;
    QVariantMap properties;
};

// Field order is the wire order, u then a{sv}, and the reader below mirrors it.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalStream& stream) {
    argument.beginStructure();
    argument << stream.node << stream.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalStream& stream) {
    argument.beginStructure();
    argument >> stream.node >> stream.properties;
    argument.endStructure();
    return argument;
}

// PortalSegment tells a user's refusal from other errors by comparing this text, so it must differ
// from the other reasons.
const QString cancelled = QStringLiteral("The screen was not shared");
const QString refused = QStringLiteral("The desktop did not share the screen");

// The size property, (ii).
QSize sizeOf(const QVariant& value) {
    // A nested D-Bus structure arrives still packed in a QDBusArgument. A missing property fails
    // this test and gives an invalid QSize of -1 by -1, which a caller can tell from a real size.
    if (!value.canConvert<QDBusArgument>())
        return {};
    const QDBusArgument argument = value.value<QDBusArgument>();
    int width = 0;
    int height = 0;
    argument.beginStructure();
    argument >> width >> height;
    argument.endStructure();
    return QSize(width, height);
}

} // namespace

Q_DECLARE_METATYPE(PortalStream)

const QString PortalScreenCast::interface = QStringLiteral("org.freedesktop.portal.ScreenCast");
// Copied during static initialization, which works because `cancelled` is defined earlier in the
// same source file.
const QString PortalScreenCast::declined = cancelled;

PortalScreenCast::PortalScreenCast(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    qDBusRegisterMetaType<PortalStream>();
    qDBusRegisterMetaType<QList<PortalStream>>();
}

PortalScreenCast::~PortalScreenCast() {
    stop();
}

// Leaves fd_ alone: it is below 0 wherever this is called, as start() has run stop() and
// openRemote() fails only without a descriptor.
void PortalScreenCast::fail(const QString& reason) {
    portal::closeSession(bus_, session_);
    session_.clear();
    // The callback is moved out and done_ emptied before the call, since the callback may call
    // start() again, as PortalSegment does for its retry, and that sets a new done_.
    if (Done done = std::move(done_)) {
        done_ = nullptr;
        done(std::nullopt, reason);
    }
}

void PortalScreenCast::start(uint sourceTypes, const QString& restoreToken, Done done) {
    // An earlier attempt is dropped silently: its callback is never called.
    stop();
    done_ = std::move(done);
    if (!bus_.isConnected()) {
        // Here `done` runs before start() returns, not on a later turn.
        fail(QStringLiteral("No session bus to reach the desktop portal"));
        return;
    }
    QPointer<PortalScreenCast> self(this);
    const QVariantMap options{{QStringLiteral("session_handle_token"), portal::newToken()}};
    portal::request(bus_, interface, QStringLiteral("CreateSession"), {}, options, this,
                    [self, sourceTypes, restoreToken](uint response, const QVariantMap& results) {
                        if (!self)
                            return;
                        self->session_ = portal::handleText(results.value(QStringLiteral("session_handle")));
                        if (response != portal::success || self->session_.isEmpty()) {
                            // Only the portal's cancelled code counts as the user's choice; other
                            // failures, even success without a session handle, give the general
                            // reason.
                            self->fail(response == portal::cancelled ? cancelled : refused);
                            return;
                        }
                        self->selectSources(sourceTypes, restoreToken);
                    });
}

void PortalScreenCast::selectSources(uint sourceTypes, const QString& restoreToken) {
    // A QVariant goes out with the D-Bus type of its C++ type, so the numbers must be uint: a
    // plain 2 would be sent as i where the portal expects u. The types are bits, so monitor and
    // window together make 3.
    QVariantMap options{
        {QStringLiteral("types"), sourceTypes},
        {QStringLiteral("multiple"), false},
        // The pointer drawn into the frames, as the X capture shows it.
        {QStringLiteral("cursor_mode"), uint(2)},
        // Kept while the program runs, so a resumed recording asks no more.
        {QStringLiteral("persist_mode"), uint(1)},
    };
    if (!restoreToken.isEmpty())
        options.insert(QStringLiteral("restore_token"), restoreToken);
    QPointer<PortalScreenCast> self(this);
    portal::request(bus_, interface, QStringLiteral("SelectSources"),
                    {QVariant::fromValue(QDBusObjectPath(session_))}, options, this,
                    [self](uint response, const QVariantMap&) {
                        if (!self)
                            return;
                        if (response != portal::success) {
                            self->fail(response == portal::cancelled ? cancelled : refused);
                            return;
                        }
                        self->startSession();
                    });
}

void PortalScreenCast::startSession() {
    QPointer<PortalScreenCast> self(this);
    portal::request(
        bus_, interface, QStringLiteral("Start"), {QVariant::fromValue(QDBusObjectPath(session_)), QString()},
        {}, this, [self](uint response, const QVariantMap& results) {
            if (!self)
                return;
            if (response != portal::success) {
                self->fail(response == portal::cancelled ? cancelled : refused);
                return;
            }
            const QString token = results.value(QStringLiteral("restore_token")).toString();
            // An answer without a token keeps the one from before.
            if (!token.isEmpty())
                self->restoreToken_ = token;
            const auto streams = qdbus_cast<QList<PortalStream>>(results.value(QStringLiteral("streams")));
            // Success with an empty list is still a failure, as there is no node to record.
            // Otherwise the first stream is taken, SelectSources having asked for a single one.
            if (streams.isEmpty()) {
                self->fail(refused);
                return;
            }
            self->openRemote(streams.first().node,
                             sizeOf(streams.first().properties.value(QStringLiteral("size"))));
        });
}

// Called directly rather than through portal::request(), because the descriptor comes in the
// method's own reply and not in a Response signal. The copy is numbered 3 or higher, clear of the
// standard streams, and closes on exec.
void PortalScreenCast::openRemote(quint32 node, QSize size) {
    QDBusMessage call = QDBusMessage::createMethodCall(portal::service, portal::objectPath, interface,
                                                       QStringLiteral("OpenPipeWireRemote"));
    call << QVariant::fromValue(QDBusObjectPath(session_)) << QVariantMap();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    QPointer<PortalScreenCast> self(this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [self, watcher, node, size] {
        // Deleted later, since this runs inside the watcher's own signal; if the cast goes first,
        // the watcher goes with it as its child.
        watcher->deleteLater();
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
        if (!self)
            return;
        // The first test catches an error reply, the second a reply whose descriptor is not
        // usable.
        if (!reply.isValid() || !reply.value().isValid()) {
            self->fail(refused);
            return;
        }
        // The reply's descriptor closes with it.
        self->fd_ = fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 3);
        if (self->fd_ < 0) {
            self->fail(refused);
            return;
        }
        if (Done done = std::move(self->done_)) {
            self->done_ = nullptr;
            // The receiver gets the descriptor's number, not its ownership: it is good until
            // stop().
            done(Stream{self->fd_, node, size}, QString());
        }
    });
}

// Calls no callback and keeps restoreToken_, so the token can still be read afterwards.
void PortalScreenCast::stop() {
    done_ = nullptr;
    portal::closeSession(bus_, session_);
    session_.clear();
    if (fd_ >= 0) {
        ::close(fd_);
        // Reset so that a second stop() can't close a number the system has since given to another
        // file.
        fd_ = -1;
    }
}
