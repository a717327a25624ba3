#pragma once

#include "workrooms/RoomRecords.h"

#include <QObject>
#include <QString>

#include <optional>

// The workroom timer running for this user.
struct RoomTimer {
    QString title;
    Tracked tracked;
    bool operator==(const RoomTimer&) const = default;
};

// Holds the room timer shown beside the notch; the workrooms keep it in step
// with the topics.
class RoomTimers : public QObject {
    Q_OBJECT
public:
    explicit RoomTimers(QObject* parent = nullptr);

    std::optional<RoomTimer> roomTimer() const { return roomTimer_; }
    void setRoomTimer(const std::optional<RoomTimer>& timer);

Q_SIGNALS:
    void roomTimerChanged();

private:
    std::optional<RoomTimer> roomTimer_;
};
