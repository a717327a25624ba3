#include "services/KeepAwake.h"

#include "platform/Clock.h"
#include "platform/DisplaySleep.h"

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

namespace {

// The next id of a counter that never hands out 0.
quint32 takeId(quint32& next) {
    const quint32 id = next++;
    if (next == 0)
        next = 1;
    return id;
}

} // namespace

quint32 ScreenSaverInhibitor::acquire(const QString& name) {
    const std::optional<quint32> cookie = screenSaverInhibit(name);
    if (!cookie)
        return 0;
    const quint32 id = takeId(nextId_);
    cookies_.insert(id, *cookie);
    return id;
}

void ScreenSaverInhibitor::release(quint32 id) {
    const auto it = cookies_.constFind(id);
    if (it == cookies_.constEnd())
        return;
    const quint32 cookie = *it;
    cookies_.erase(it);
    screenSaverUninhibit(cookie);
}

LogindIdleInhibitor::~LogindIdleInhibitor() {
    for (int fd : std::as_const(descriptors_))
        ::close(fd);
}

quint32 LogindIdleInhibitor::acquire(const QString& name) {
    const int fd = logindIdleInhibit(name);
    if (fd < 0)
        return 0;
    const quint32 id = takeId(nextId_);
    descriptors_.insert(id, fd);
    return id;
}

void LogindIdleInhibitor::release(quint32 id) {
    const auto it = descriptors_.constFind(id);
    if (it == descriptors_.constEnd())
        return;
    ::close(*it);
    descriptors_.erase(it);
}

DisplaySleepInhibitor::~DisplaySleepInhibitor() {
    if (!holds_.isEmpty())
        sleep_.resume();
}

quint32 DisplaySleepInhibitor::acquire(const QString&) {
    if (holds_.isEmpty() && !sleep_.suspend())
        return 0;
    const quint32 id = takeId(nextId_);
    holds_.insert(id);
    return id;
}

void DisplaySleepInhibitor::release(quint32 id) {
    if (!holds_.remove(id))
        return;
    if (holds_.isEmpty())
        sleep_.resume();
}

SessionDisplayInhibitor::SessionDisplayInhibitor(QList<DisplayInhibitor*> ways) : ways_(std::move(ways)) {}

SessionDisplayInhibitor& SessionDisplayInhibitor::shared() {
    static ScreenSaverInhibitor screenSaver;
    static LogindIdleInhibitor logind;
    static DisplaySleepInhibitor server(DisplaySleep::system());
    static SessionDisplayInhibitor inhibitor({&screenSaver, &logind, &server});
    return inhibitor;
}

SessionDisplayInhibitor::~SessionDisplayInhibitor() {
    const auto ids = holds_.keys();
    for (quint32 id : ids)
        release(id);
}

quint32 SessionDisplayInhibitor::acquire(const QString& name) {
    for (DisplayInhibitor* way : std::as_const(ways_)) {
        if (const quint32 held = way->acquire(name)) {
            const quint32 id = takeId(nextId_);
            holds_.insert(id, Hold{way, held});
            return id;
        }
    }
    return 0;
}

void SessionDisplayInhibitor::release(quint32 id) {
    const auto it = holds_.constFind(id);
    if (it == holds_.constEnd())
        return;
    const Hold hold = *it;
    holds_.erase(it);
    hold.way->release(hold.id);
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
