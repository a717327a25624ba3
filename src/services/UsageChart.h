#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QRectF>
#include <QWidget>

#include <optional>

// The seven-day chart of the Usage page: per day a screen-time bar and a
// tracked-time bar side by side, the chosen day's pair at full strength and
// the others faint, the narrow weekday under each day. No legend and no
// y axis. A tap on a day's column chooses that day.
class QVariantAnimation;

class UsageChart : public QWidget {
    Q_OBJECT
public:
    struct Day {
        QDateTime start; // the day's first moment
        QDate date;      // its local date, for the weekday label
        double screenHours = 0;
        double trackedHours = 0;
        bool operator==(const Day&) const = default;
    };

    explicit UsageChart(QWidget* parent = nullptr);

    // Oldest first; `selected` is the local date of the shown day, which need
    // not be among them.
    void setDays(const QList<Day>& days, const QDate& selected, const QLocale& locale);
    const QList<Day>& days() const { return days_; }
    QDate selected() const { return selected_; }

    // The top of the scale in hours: a round figure at or above the
    // tallest bar, and at least one hour.
    double scaleHours() const;
    // Where the bars stand and the labels go.
    QRectF plotArea() const;
    // The two bars of day `index` (screen time, tracked), in widget pixels.
    QRectF screenBar(int index) const;
    QRectF trackedBar(int index) const;
    // The day a position in the widget falls on; none outside the days.
    std::optional<int> dayAt(const QPointF& position) const;
    // The bars' colours for day `index`: full strength on the chosen day. A
    // new choice eases over with springSnappy.
    QColor screenColor(int index) const;
    QColor trackedColor(int index) const;
    QString weekdayLabel(int index) const;

    QSize sizeHint() const override { return {300, 120}; }
    QSize minimumSizeHint() const override { return {120, 60}; }

    static QFont labelFont();

Q_SIGNALS:
    void daySelected(const QDateTime& start);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF bar(int index, int side, double hours) const;
    double strength(int index) const;

    QList<Day> days_;
    QDate selected_;
    QDate previous_; // the choice the highlight eases away from
    QVariantAnimation* highlight_;
    double progress_ = 1;
    QLocale locale_;
    std::optional<int> pressedDay_;
};
