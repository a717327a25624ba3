#include "studio/ScreenRecorder.h"

#include <algorithm>

ScreenRecorder::ScreenRecorder(QObject* parent) : QObject(parent) {}

void ScreenRecorder::setPhase(const Phase& phase) {
    if (phase_ == phase)
        return;
    phase_ = phase;
    Q_EMIT phaseChanged();
    Q_EMIT changed();
}

void ScreenRecorder::setSegments(double banked, std::optional<QDateTime> openSince) {
    banked_ = banked;
    openSince_ = std::move(openSince);
    Q_EMIT changed();
}

double ScreenRecorder::elapsed(const QDateTime& at) const {
    double seconds = banked_;
    if (openSince_)
        seconds += std::max(0.0, double(openSince_->msecsTo(at)) / 1000.0);
    return seconds;
}
