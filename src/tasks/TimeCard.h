#pragma once

#include "model/JorvTask.h"
#include "tasks/DetailControls.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

class Calendar;
class Clock;
class DigitRoll;
class QScrollArea;
class QVBoxLayout;
class Store;

// One time entry in the time card: a dot, the day, the clock range, the
// duration up to now while it runs, and a delete button once it has ended.
class TimeEntryRow : public QWidget {
    Q_OBJECT
public:
    TimeEntryRow(const Clock& clock, const Calendar& calendar, std::function<void(const QUuid&)> remove,
                 QWidget* parent = nullptr);

    void setEntry(const TimeEntry& entry, const QColor& tint);
    const TimeEntry& entry() const { return entry_; }
    QColor dotColor() const;
    QString dayText() const;
    QString rangeText() const;
    // Computed with the clock's time at the call.
    QString durationText() const;
    // Shown only for an entry that has ended.
    TextButton* deleteButton() const { return delete_; }

    static constexpr int rowHeight = 22;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const Clock& clock_;
    const Calendar& calendar_;
    TimeEntry entry_;
    QColor tint_;
    TextButton* delete_ = nullptr;
};

// The upper card of a task's detail page: tracked today, in all and in how
// many sessions, over the task's latest time entries, newest first. It keeps
// no state: every value comes from the task it was last given and the
// current time when it is drawn.
class TimeCard : public Card {
    Q_OBJECT
public:
    TimeCard(Store& store, const Clock& clock, QWidget* parent = nullptr);

    void setTask(const JorvTask& task, const QColor& tint);

    // The tiles' values, computed with the clock's time at the call.
    QString todayText() const;
    QString totalText() const;
    QString sessionsText() const;
    QColor todayColor() const { return tint_; }
    // The roll of a tile's value: 0 Today, 1 Total, 2 Sessions.
    const DigitRoll& tileRoll(int index) const;

    QList<TimeEntryRow*> rows() const { return rows_; }
    bool showsEmptyText() const;
    QScrollArea* entriesArea() const { return area_; }

    // The start of an entry as the abbreviated month and day of the month,
    // in the calendar locale's order and punctuation ("2 Mar", "Mar 2").
    static QString dayText(const QDateTime& moment, const Calendar& calendar);

    static constexpr int listedEntries = 20;
    static constexpr int entriesHeight = 70;

private:
    void removeEntry(const QUuid& entryID);

    Store& store_;
    const Clock& clock_;
    JorvTask task_;
    QColor tint_;
    QList<QWidget*> tiles_;
    QScrollArea* area_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QWidget* empty_ = nullptr;
    QList<TimeEntryRow*> rows_;
};
