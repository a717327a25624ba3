#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

// Tracked time of a room task: banked seconds plus the running stretch.
struct Tracked {
    double total = 0;
    std::optional<QDateTime> since; // set while running
    QDateTime stamp;
    bool operator==(const Tracked&) const = default;
};

// The workroom timer running for this user.
struct RoomTimer {
    QString title;
    Tracked tracked;
    bool operator==(const RoomTimer&) const = default;
};

// Holds the room timer shown beside the notch. Inert: the workrooms engine
// sets it; until then there is none.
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
