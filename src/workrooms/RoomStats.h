#pragma once

#include "workrooms/RoomRecords.h"

#include <QTimer>
#include <QWidget>

class Clock;

// The strip of three tiles at the top of a board: for each phase, how many
// tasks it holds and the time tracked on them. Recounts every second while shown.
class RoomStats : public QWidget {
    Q_OBJECT
public:
    RoomStats(const Clock& clock, QWidget* parent = nullptr);
    void setRoom(const N2NRoom& room);
    // The count and time texts of a phase's tile at `now`.
    static QPair<QString, QString> texts(const N2NRoom& room, RoomStatus::Phase phase, const QDateTime& now);
    QSize sizeHint() const override { return {300, 53}; }
    QSize minimumSizeHint() const override { return {150, 53}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    const Clock& clock_;
    N2NRoom room_;
    QTimer tick_;
};
