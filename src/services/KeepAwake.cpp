#include "services/KeepAwake.h"

#include "platform/Clock.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>

#include <algorithm>
#include <limits>

#include <unistd.h>

namespace {

constexpr int busTimeoutMs = 3000;

std::optional<quint32> screenSaverInhibit(const QString& name) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    const QString app = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("tallyo")
                                                                      : QCoreApplication::applicationName();
    for (const QString& path :
         {QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("/ScreenSaver")}) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.ScreenSaver"), path,
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("Inhibit"));
        call << app << name;
        const QDBusReply<quint32> reply = bus.call(call, QDBus::Block, busTimeoutMs);
        if (reply.isValid())
            return reply.value();
    }
    return std::nullopt;
}

void screenSaverUninhibit(quint32 cookie) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    for (const QString& path :
         {QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("/ScreenSaver")}) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.ScreenSaver"), path,
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("UnInhibit"));
        call << cookie;
        if (bus.call(call, QDBus::Block, busTimeoutMs).type() == QDBusMessage::ReplyMessage)
            return;
    }
}

int logindIdleInhibit(const QString& name) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return -1;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("idle") << name << QStringLiteral("Keeping the display awake")
         << QStringLiteral("block");
    const QDBusReply<QDBusUnixFileDescriptor> reply = bus.call(call, QDBus::Block, busTimeoutMs);
    if (!reply.isValid() || !reply.value().isValid())
        return -1;
    // The reply's descriptor closes with it: keep our own copy open.
    return ::dup(reply.value().fileDescriptor());
}

} // namespace

SessionDisplayInhibitor::SessionDisplayInhibitor() = default;

SessionDisplayInhibitor& SessionDisplayInhibitor::shared() {
    static SessionDisplayInhibitor inhibitor;
    return inhibitor;
}

SessionDisplayInhibitor::~SessionDisplayInhibitor() {
    const auto ids = holds_.keys();
    for (quint32 id : ids)
        release(id);
}

quint32 SessionDisplayInhibitor::acquire(const QString& name) {
    Hold hold;
    if (const auto cookie = screenSaverInhibit(name)) {
        hold.cookie = *cookie;
    } else {
        hold.fd = logindIdleInhibit(name);
        if (hold.fd < 0)
            return 0;
    }
    const quint32 id = nextId_++;
    if (nextId_ == 0)
        nextId_ = 1;
    holds_.insert(id, hold);
    return id;
}

void SessionDisplayInhibitor::release(quint32 id) {
    const auto it = holds_.constFind(id);
    if (it == holds_.constEnd())
        return;
    const Hold hold = *it;
    holds_.erase(it);
    if (hold.fd >= 0)
        ::close(hold.fd);
    else
        screenSaverUninhibit(hold.cookie);
}

KeepAwake::KeepAwake(DisplayInhibitor& inhibitor, const Clock& clock, QObject* parent)
    : QObject(parent), inhibitor_(inhibitor), clock_(clock), timer_(this) {
    timer_.setSingleShot(true);
    timer_.setObjectName(QStringLiteral("keepAwakeTimer"));
    // The timer is owned by this object, so it can never outlive it.
    connect(&timer_, &QTimer::timeout, this, [this] { set(Mode::offMode()); });
}

// Discarding the object does not release the hold by itself on the platform
// this was modelled on; here a destroyed KeepAwake would leak the hold with
// nothing left to release it, so let go of it.
KeepAwake::~KeepAwake() {
    releaseAll();
}

QString KeepAwake::refusedMessage() {
    return QStringLiteral("Could not keep the display awake: the system refused.");
}

void KeepAwake::releaseAll() {
    timer_.stop();
    if (assertion_ != 0) {
        inhibitor_.release(assertion_);
        assertion_ = 0;
    }
}

void KeepAwake::set(const Mode& mode) {
    releaseAll();
    mode_ = mode;
    until_.reset();
    if (!mode.isOff()) {
        assertion_ = inhibitor_.acquire(QString::fromLatin1(inhibitName));
        if (assertion_ == 0) {
            // Show what is true: nothing keeps the display awake.
            mode_ = Mode::offMode();
            Q_EMIT changed();
            if (onMessage)
                onMessage(refusedMessage());
            return;
        }
        if (mode.kind == Mode::Kind::minutes) {
            const qint64 ms = std::max<qint64>(0, mode.minutes) * 60 * 1000;
            until_ = clock_.now().addMSecs(mode.minutes * 60 * 1000);
            timer_.start(int(std::min<qint64>(ms, std::numeric_limits<int>::max())));
        }
    }
    Q_EMIT changed();
}

void KeepAwake::toggle() {
    set(mode_.isOff() ? Mode::indefiniteMode() : Mode::offMode());
}
