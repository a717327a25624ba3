#pragma once

#include "model/TrackedTime.h"
#include "services/StatsRanges.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

class LateNightTile;
class Chip;
class Clock;
class DayBarChart;
class QLabel;
class QVariantAnimation;
class QVBoxLayout;
class Store;
class TimelineChart;

// The big figure with "tracked" beside it and the line under it. A new
// figure after a range change rolls its changed digits in from below.
class StatsHeadline : public QWidget {
    Q_OBJECT
public:
    explicit StatsHeadline(QWidget* parent = nullptr);

    void setTotal(const QString& total, bool roll);
    void setSubtitle(const QString& subtitle);
    QString totalText() const { return total_; }
    QString subtitleText() const { return subtitle_; }
    bool isRolling() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString total_;
    QString previous_;
    QString subtitle_;
    QVariantAnimation* roll_;
    double progress_ = 1;
};

// One category of the split: its dot, name and time over a bar of its share.
class StatsCategoryRow : public QWidget {
    Q_OBJECT
public:
    explicit StatsCategoryRow(QWidget* parent = nullptr);

    void setSlice(const trackedTime::Slice& slice, double total);
    const trackedTime::Slice& slice() const { return slice_; }
    QString durationText() const;
    QColor color() const;
    // The bar's length across `width`: the slice's share of the total, at
    // least a 4-point stub.
    static double barWidth(double width, double seconds, double total);
    double barWidth() const { return barWidth(width(), slice_.seconds, total_); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    trackedTime::Slice slice_;
    double total_ = 0;
};

// One of the top tasks: its title and its time.
class StatsTaskRow : public QWidget {
    Q_OBJECT
public:
    explicit StatsTaskRow(QWidget* parent = nullptr);

    void setTask(const QString& title, double seconds);
    QString title() const { return title_; }
    QString durationText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    double seconds_ = 0;
};

// One session of today's list: its colour, title, clock range and length.
class StatsSessionRow : public QWidget {
    Q_OBJECT
public:
    explicit StatsSessionRow(QWidget* parent = nullptr);

    void setSession(const trackedTime::Session& session);
    const trackedTime::Session& session() const { return session_; }
    QString rangeText() const; // "09:20–10:05"
    QString durationText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

    static constexpr double durationWidth = 52;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    trackedTime::Session session_;
    QString range_;
};

// The Stats page: the time tracked today or over the last 7 or 30 days, with
// the late-night tile, a timeline or day bars, the split by category and the
// top tasks. Every figure is asked of the store again on each change it
// publishes, but only while the page shows; while a timer runs the figures
// are read again every second, also only while shown.
class StatsView : public QWidget {
    Q_OBJECT
public:
    using Range = stats::Range;

    StatsView(Store& store, const Clock& clock, QWidget* parent = nullptr);

    Range range() const { return range_; }
    // What a chip does: the figures of `range`, the big figure rolling to its
    // new value.
    void setRange(Range range);
    const stats::Figures& figures() const { return figures_; }
    // Reads every figure again; the live timer and the store's changes call it.
    void refresh();

    // What the chart card holds.
    enum class Chart { empty, timeline, bars };
    Chart chart() const { return chart_; }

    const QList<Chip*>& chips() const { return chips_; }
    StatsHeadline* headline() const { return headline_; }
    LateNightTile* tile() const { return tile_; }
    QLabel* emptyChart() const { return emptyChart_; }
    TimelineChart* timeline() const { return timeline_; }
    DayBarChart* barChart() const { return bars_; }
    const QList<StatsCategoryRow*>& categoryRows() const { return categoryRows_; }
    // The em dash that stands for no categories.
    QLabel* noCategories() const { return noCategories_; }
    const QList<StatsTaskRow*>& taskRows() const { return taskRows_; }
    // Latest start first.
    const QList<StatsSessionRow*>& sessionRows() const { return sessionRows_; }
    bool isTicking() const { return live_.isActive(); }

    static constexpr int sideWidth = 230;
    static constexpr int headlineHeight = 58;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void storeChanged();
    void followRunning();
    void apply(bool roll);
    void applyCategories();
    void applyTopTasks();
    void applySessions();

    Store& store_;
    const Clock& clock_;
    Range range_ = Range::today;
    stats::Figures figures_;
    Chart chart_ = Chart::empty;
    QTimer live_{this};

    QList<Chip*> chips_;
    StatsHeadline* headline_ = nullptr;
    LateNightTile* tile_ = nullptr;
    QLabel* emptyChart_ = nullptr;
    QWidget* timelineSection_ = nullptr;
    TimelineChart* timeline_ = nullptr;
    QVBoxLayout* sessionLayout_ = nullptr;
    QWidget* sessionList_ = nullptr;
    DayBarChart* bars_ = nullptr;
    QVBoxLayout* categoryLayout_ = nullptr;
    QLabel* noCategories_ = nullptr;
    QVBoxLayout* taskLayout_ = nullptr;
    QList<StatsCategoryRow*> categoryRows_;
    QList<StatsTaskRow*> taskRows_;
    QList<StatsSessionRow*> sessionRows_;
};
