#pragma once

#include "model/JorvTask.h"

#include <QColor>
#include <QHash>
#include <QTimer>
#include <QUuid>
#include <QWidget>

class Clock;
class DigitRoll;
class IconButton;
class ProgressRing;
class Store;

// The time tracked today over all tasks, beside the add field: "1h 5m
// tracked". Redrawn every second while a timer runs, else every minute,
// and only while shown; a task's change reads the total again only when it
// touched that task's time today.
class TrackedToday : public QWidget {
    Q_OBJECT
public:
    TrackedToday(Store& store, const Clock& clock, QWidget* parent = nullptr);

    QString text() const { return text_; }
    // The period of the live text in milliseconds.
    int interval() const { return timer_.interval(); }
    bool isTicking() const { return timer_.isActive(); }
    // The total's digits roll as they change.
    const DigitRoll& roll() const { return *roll_; }
    // Reads the tracked time again; the timer calls it.
    void tick();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void taskTouched(const QUuid& id);
    void readAllEntries();
    void followRunning();

    Store& store_;
    const Clock& clock_;
    QString text_;
    DigitRoll* roll_;
    QTimer timer_{this};
    // Per task, its entries that reach into today, as last read.
    QHash<QUuid, QList<TimeEntry>> todayEntries_;
};

// The running Pomodoro phase under the page header: progress ring, "Focus"
// or "Break" over the task's title or a break hint, the countdown and one
// button that ends the phase. Draws nothing while the Pomodoro is idle.
class PomodoroBanner : public QWidget {
    Q_OBJECT
public:
    PomodoroBanner(Store& store, const Clock& clock, QWidget* parent = nullptr);

    bool inFocus() const { return focus_; }
    bool hasPhase() const { return phase_; }
    QColor tint() const { return tint_; }
    QString phaseTitle() const { return title_; }
    QString subtitle() const { return subtitle_; }
    QString countdown() const { return countdown_; }
    double remaining() const { return remaining_; }
    double progress() const;
    IconButton* button() const { return button_; }
    ProgressRing* ring() const { return ring_; }
    bool isTicking() const { return timer_.isActive(); }
    // The countdown's digits roll downwards as they change.
    const DigitRoll& countdownRoll() const { return *countdownRoll_; }
    // Reads the phase and the clock again; the timer calls it.
    void tick();

    QSize sizeHint() const override;

    static constexpr double cornerRadius = 14;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void relayout();
    void schedule();

    Store& store_;
    const Clock& clock_;
    ProgressRing* ring_ = nullptr;
    IconButton* button_ = nullptr;
    bool phase_ = false;
    bool focus_ = false;
    QColor tint_;
    QString title_;
    QString subtitle_;
    QString countdown_;
    double remaining_ = 0;
    double total_ = 0;
    DigitRoll* countdownRoll_;
    QTimer timer_{this};
};
