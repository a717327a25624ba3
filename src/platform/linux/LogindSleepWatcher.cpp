#include "platform/linux/LogindSleepWatcher.h"

LogindSleepWatcher::LogindSleepWatcher(QDBusConnection bus, QObject* parent) : SleepWatcher(parent) {
    if (!bus.isConnected())
        return;
    listening_ =
        bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                    QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                    SLOT(prepareForSleep(bool)));
}

void LogindSleepWatcher::prepareForSleep(bool sleeping) {
    if (sleeping)
        Q_EMIT willSleep();
    else
        Q_EMIT didWake();
}

SleepWatcher& SleepWatcher::system() {
    // Lives as long as the process, past the application object.
    static auto* watcher = new LogindSleepWatcher(QDBusConnection::systemBus());
    return *watcher;
}
