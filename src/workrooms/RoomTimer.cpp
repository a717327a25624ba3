/*
 * Keeps the current room timer and signals only when its value really changes.
 */
#include "workrooms/RoomTimer.h"

RoomTimers::RoomTimers(QObject* parent) : QObject(parent) {}

void RoomTimers::setRoomTimer(const std::optional<RoomTimer>& timer) {
    if (roomTimer_ == timer)
        return;
    roomTimer_ = timer;
    Q_EMIT roomTimerChanged();
}
