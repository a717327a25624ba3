/*
 * Keeps the display awake for as long as a mode asks, using the first system mechanism that
 * accepts. KeepAwake has at most one hold: set() drops the old one, acquires a new one and, for a
 * timed mode, starts a timer that calls set() again with the off mode. SessionDisplayInhibitor
 * tries its ways in order and remembers which one granted each hold, so that the release goes back
 * to it. Inhibitors hand out their own ids, with 0 meaning refused, and keep the real cookie or
 * descriptor behind them.
 */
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

// Limits each blocking call. The screen saver functions may try two paths in turn, so one request
// can hold up the calling thread for about six seconds.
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
        // An error, a timeout or a reply of another type all make the reply invalid, and the next
        // path is tried.
        const QDBusReply<quint32> reply = bus.call(call, QDBus::Block, busTimeoutMs);
        if (reply.isValid())
            return reply.value();
    }
    return std::nullopt;
}

// The cookie does not say which path granted it, so both are tried until one answers without an
// error.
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

// The lock lasts as long as the descriptor stays open, so the caller owns the result and ends the
// inhibition by closing it. Returns -1 when the bus, the call or the duplication fails.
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

quint32 ScreenSaverInhibitor::acquire(const QString& name) {
    const std::optional<quint32> cookie = screenSaverInhibit(name);
    // The service chooses the cookie and might choose 0, which callers would read as a refusal;
    // handing out an id of our own avoids the clash.
    return cookie ? cookies_.add(*cookie) : 0;
}

void ScreenSaverInhibitor::release(quint32 id) {
    if (const std::optional<quint32> cookie = cookies_.take(id))
        screenSaverUninhibit(*cookie);
}

LogindIdleInhibitor::~LogindIdleInhibitor() {
    for (quint32 id : descriptors_.ids())
        release(id);
}

quint32 LogindIdleInhibitor::acquire(const QString& name) {
    const int fd = logindIdleInhibit(name);
    // Descriptor 0 is a valid one, so only negative values count as failure.
    return fd >= 0 ? descriptors_.add(fd) : 0;
}

void LogindIdleInhibitor::release(quint32 id) {
    if (const std::optional<int> fd = descriptors_.take(id))
        ::close(*fd);
}

DisplaySleepInhibitor::~DisplaySleepInhibitor() {
    if (!holds_.isEmpty())
        sleep_.resume();
}

quint32 DisplaySleepInhibitor::acquire(const QString&) {
    // The holds share one suspension: the first acquires it and later ones are only counted. If
    // suspending fails nothing is stored, so the next acquire() tries again.
    if (holds_.isEmpty() && !sleep_.suspend())
        return 0;
    return holds_.add(true);
}

void DisplaySleepInhibitor::release(quint32 id) {
    // Only the release that empties the list resumes display sleep. With two holds, the first
    // release changes nothing; an id that is not held stops at take() and cannot resume a second
    // time.
    if (holds_.take(id) && holds_.isEmpty())
        sleep_.resume();
}

// The ways are borrowed, not owned: they must outlive this object, whose destructor still releases
// through them.
SessionDisplayInhibitor::SessionDisplayInhibitor(QList<DisplayInhibitor*> ways) : ways_(std::move(ways)) {}

SessionDisplayInhibitor& SessionDisplayInhibitor::shared() {
    // The order of these statics matters. They are destroyed in reverse, so `inhibitor` goes first
    // and can still release its holds through the three ways. The list order is also the order of
    // preference.
    static ScreenSaverInhibitor screenSaver;
    static LogindIdleInhibitor logind;
    static DisplaySleepInhibitor server(DisplaySleep::system());
    static SessionDisplayInhibitor inhibitor({&screenSaver, &logind, &server});
    return inhibitor;
}

SessionDisplayInhibitor::~SessionDisplayInhibitor() {
    for (quint32 id : holds_.ids())
        release(id);
}

quint32 SessionDisplayInhibitor::acquire(const QString& name) {
    for (DisplayInhibitor* way : std::as_const(ways_)) {
        // The id given out is not the way's own. If the first way returns 0 and the second returns
        // 7, the second way and 7 are stored together, and the caller gets the id of that pair.
        if (const quint32 held = way->acquire(name))
            return holds_.add(Hold{way, held});
    }
    return 0;
}

void SessionDisplayInhibitor::release(quint32 id) {
    if (const std::optional<Hold> hold = holds_.take(id))
        hold->way->release(hold->id);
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

// Stopping the timer keeps the timeout of an earlier mode from ending a later one. Setting
// assertion_ back to 0 makes a repeated call harmless, so set() and the destructor can call this
// in any state.
void KeepAwake::releaseAll() {
    timer_.stop();
    if (assertion_ != 0) {
        inhibitor_.release(assertion_);
        assertion_ = 0;
    }
}

// The single path for every change of mode, the timer's expiry included. The old hold is released
// before the new one is requested, so even setting the same mode again acquires afresh and
// restarts its time.
void KeepAwake::set(const Mode& mode) {
    releaseAll();
    mode_ = mode;
    until_.reset();
    if (!mode.isOff()) {
        assertion_ = inhibitor_.acquire(QString::fromLatin1(inhibitName));
        // The mode goes back to off before changed() is emitted, so listeners that read the state
        // never see a mode without a hold. The notice follows, and no timer is started.
        if (assertion_ == 0) {
            // Show what is true: nothing keeps the display awake.
            mode_ = Mode::offMode();
            Q_EMIT changed();
            notices_->post(refusedMessage());
            return;
        }
        if (mode.kind == Mode::Kind::minutes) {
            // 90 minutes become 5,400,000 ms. A negative count becomes 0, which fires on the next
            // turn of the event loop, and the upper bound keeps the value within the int that the
            // timer takes.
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
