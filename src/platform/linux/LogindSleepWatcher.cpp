#include "platform/linux/LogindSleepWatcher.h"

#include "platform/FirstFrame.h"

#include <QPointer>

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

namespace {

// Connecting to the system bus waits for its answer: it is done once the
// first frame is on screen, and logind's signal is relayed from then on.
class FirstFrameSleepWatcher final : public SleepWatcher {
public:
    FirstFrameSleepWatcher() {
        QPointer<FirstFrameSleepWatcher> self(this);
        whenFirstFrameShown([self] {
            if (!self)
                return;
            auto* logind = new LogindSleepWatcher(QDBusConnection::systemBus(), self);
            connect(logind, &SleepWatcher::willSleep, self, &SleepWatcher::willSleep);
            connect(logind, &SleepWatcher::didWake, self, &SleepWatcher::didWake);
        });
    }
};

} // namespace

SleepWatcher& SleepWatcher::system() {
    // Lives as long as the process, past the application object.
    static auto* watcher = new FirstFrameSleepWatcher();
    return *watcher;
}
