#include "platform/SaveDebouncer.h"

#include <algorithm>

SaveDebouncer::SaveDebouncer(int quietMs, int limitMs, QObject* parent)
    : QObject(parent), quietMs_(quietMs), limitMs_(std::max(quietMs, limitMs)) {
    timer_.setSingleShot(true);
    // Precise: a coarse timer may slip by a twentieth of its interval, and the
    // limit is a promise about how much a kill can lose.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        firstChange_.invalidate();
        Q_EMIT due();
    });
}

void SaveDebouncer::schedule() {
    if (!timer_.isActive() || !firstChange_.isValid())
        firstChange_.start();
    const qint64 left = limitMs_ - firstChange_.elapsed();
    timer_.start(int(std::clamp<qint64>(left, 0, quietMs_)));
}

void SaveDebouncer::cancel() {
    timer_.stop();
    firstChange_.invalidate();
}
