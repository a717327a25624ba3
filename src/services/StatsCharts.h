#pragma once

#include "model/JorvTask.h"
#include "model/TrackedTime.h"
#include "platform/Calendar.h"
#include "services/StatsRanges.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

// The two charts of the Stats page and the scales they are drawn on.
namespace statsChart {

// A slice's, session's or bar's colour: its category's, or the system gray
// for none.
QColor colorOf(const QString& colorHex);

// ---- Timeline (today)

// From the full hour before the first session's start (held at midnight) to
// an hour after the later of the last session's end and now, but not past
// the end of today. With no sessions, now stands for both. In `current`.
DateInterval timelineDomain(const QList<trackedTime::Session>& sessions, const QDateTime& now,
                            const DateInterval& today, const Calendar& current);

// The even hours of the calendar day inside the domain (a skipped hour has
// no mark).
QList<QDateTime> timelineMarks(const DateInterval& domain, const Calendar& current);

// The hour of a mark in the locale's hour cycle: "8 AM" where the locale
// writes a day period, else the hour as its time pattern writes it ("08").
QString hourLabel(const QDateTime& moment, const Calendar& current);

// ---- Day bars (7 and 30 days)

// One slot per calendar day step of the interval in `cal`, as the store's
// day bars step.
struct DaySlot {
    QDateTime start;
    QDateTime end;
    bool operator==(const DaySlot&) const = default;
};
QList<DaySlot> daySlots(const DateInterval& interval, const Calendar& cal);

// The labelled days: every day with its short weekday for a week, every
// fifth day from the first with its day of the month for 30 days.
struct DayMark {
    int slot = 0;
    QString label;
    bool operator==(const DayMark&) const = default;
};
QList<DayMark> dayMarks(stats::Range range, const QList<DaySlot>& slots, const Calendar& current);

// Round values from 0 up past the tallest bar, four or five of them.
QList<double> hourAxisValues(double tallest);
// The whole hours toward zero and "h" ("0h" for 0.5); nothing for NaN.
QString hourAxisLabel(double hours);

} // namespace statsChart

// Today's sessions on one row between the timeline's bounds, with a grid
// line and the hour under every second hour.
class TimelineChart : public QWidget {
    Q_OBJECT
public:
    explicit TimelineChart(QWidget* parent = nullptr);

    void setSessions(const QList<trackedTime::Session>& sessions, const DateInterval& domain,
                     const Calendar& current);

    const DateInterval& domain() const { return domain_; }
    QList<QString> labels() const;
    // Where a session's bar is drawn.
    QRectF barRect(qsizetype index) const;

    static constexpr int chartHeight = 70;
    static constexpr double barHeight = 30;
    static constexpr double barRadius = 4;

    QSize sizeHint() const override { return {300, chartHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double xOf(const QDateTime& moment) const;
    double plotHeight() const;

    QList<trackedTime::Session> sessions_;
    DateInterval domain_;
    QList<QDateTime> marks_;
    QList<QString> labels_;
};

// Hours per day, one stacked bar per day of the range, coloured by category.
class DayBarChart : public QWidget {
    Q_OBJECT
public:
    explicit DayBarChart(QWidget* parent = nullptr);

    void setBars(const QList<trackedTime::DayBar>& bars, stats::Range range, const DateInterval& interval,
                 const Calendar& cal, const Calendar& current);

    const QList<statsChart::DaySlot>& slots() const { return slots_; }
    const QList<statsChart::DayMark>& marks() const { return marks_; }
    const QList<double>& axisValues() const { return axis_; }
    QList<QString> axisLabels() const;
    // Where a record of the bars is drawn; empty when its day is not a slot.
    QRectF segmentRect(qsizetype index) const;

    static constexpr double barRadius = 3;

    QSize sizeHint() const override { return {300, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF plotRect() const;
    double axisWidth() const;

    QList<trackedTime::DayBar> bars_;
    QList<qsizetype> slotOf_; // per bar, its slot or -1
    QList<statsChart::DaySlot> slots_;
    QList<statsChart::DayMark> marks_;
    QList<double> axis_;
    bool centredLabels_ = true;
};
