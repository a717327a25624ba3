/*
 * Gives queued callers one shared outcome, from the service or a timer.
 */
#include "platform/Location.h"

#include <QPointer>
#include <QTimer>

void Location::fetch(double timeoutSeconds, Done done) {
    if (!authorized()) {
        QTimer::singleShot(0, this, [done] { done(std::nullopt); });
        return;
    }
    waiters_.append(std::move(done));
    requestOnce();
    QPointer<Location> self(this);
    QTimer::singleShot(int(timeoutSeconds * 1000), this, [self] {
        if (self)
            self->finish(std::nullopt);
    });
}

void Location::finish(std::optional<Fix> fix) {
    // Emptied before the calls, so a callback that asks again through fetch() joins a fresh list.
    const QList<Done> taken = std::exchange(waiters_, {});
    for (const Done& done : taken)
        done(fix);
}
