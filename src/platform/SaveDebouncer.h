#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Gathers a burst of changes into one save: `due` fires `quietMs` after the
// last change, yet never later than `limitMs` after the first change not yet
// saved, so a steady stream of changes still reaches the disk. A timer runs
// only while a save waits. Main thread only.
class SaveDebouncer final : public QObject {
    Q_OBJECT
public:
    SaveDebouncer(int quietMs, int limitMs, QObject* parent = nullptr);

    // A change: the save moves to `quietMs` from now, but no later than the
    // limit counted from the first change since the last save.
    void schedule();
    // The save was made by other means (or is no longer wanted).
    void cancel();
    bool isPending() const { return timer_.isActive(); }

Q_SIGNALS:
    void due();

private:
    int quietMs_;
    int limitMs_;
    QTimer timer_;
    QElapsedTimer firstChange_;
};
