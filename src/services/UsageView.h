#pragma once

#include "services/BatteryInfo.h"
#include "ui/Controls.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class Battery;
class CaptionLabel;
class Clock;
class LegendItem;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class StatBlock;
class Store;
class UsageChart;
class UsageTracker;

// The small drawing of the battery: its outline and terminal, the level in
// the charge's tint and a bolt while charging.
class BatteryGlyph : public QWidget {
    Q_OBJECT
public:
    BatteryGlyph(int percent, bool charging, QWidget* parent = nullptr);
    void set(int percent, bool charging);
    int percent() const { return percent_; }
    bool charging() const { return charging_; }

    // Green while charging, white above 20 %, red at 20 % and below.
    static QColor tint(int percent, bool charging);
    // The level's width inside the 30 × 15 body.
    static double levelWidth(int percent);

    QSize sizeHint() const override { return {33, 15}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int percent_;
    bool charging_;
};

// The battery summary: charge and state, then health, cycles, temperature and
// charger; one line of text on a machine without a battery.
class BatteryCard : public Card {
    Q_OBJECT
public:
    struct Metric {
        QString title;
        QString value;
        QColor color;
        QString subLine;
        bool operator==(const Metric&) const = default;
    };

    explicit BatteryCard(QWidget* parent = nullptr);
    void setInfo(const std::optional<BatteryInfo>& info);
    const std::optional<BatteryInfo>& info() const { return info_; }

    // What the card shows of a reading.
    static QString statusText(const BatteryInfo& info);
    static QList<Metric> metrics(const BatteryInfo& info);
    // The capacities in their unit; empty unless both are known.
    static QString capacityToolTip(const BatteryInfo& info);
    static QString noBatteryText();

    BatteryGlyph* glyph() const { return glyph_; }
    QString percentText() const;
    QString shownStatus() const;
    // The metric blocks in view, in order.
    QList<StatBlock*> metricBlocks() const;
    QWidget* readingRow() const { return reading_; }
    bool showsNoBattery() const;

private:
    std::optional<BatteryInfo> info_;
    QWidget* none_ = nullptr;
    QWidget* reading_ = nullptr;
    BatteryGlyph* glyph_ = nullptr;
    QLabel* percent_ = nullptr;
    QLabel* status_ = nullptr;
    QList<StatBlock*> blocks_;
};

// One application of the chosen day: icon, name, lock switch and time, over a
// bar as long as its share of the most used application's time.
class AppRow : public QWidget {
    Q_OBJECT
public:
    AppRow(UsageTracker& usage, Store& store, const QString& id, double seconds, double fraction,
           QWidget* parent = nullptr);

    QString id() const { return id_; }
    double seconds() const { return seconds_; }
    double fraction() const { return fraction_; }
    void setUsage(double seconds, double fraction);

    bool locked() const;
    bool hovered() const { return hover_; }
    QString name() const;
    QString durationText() const;
    // Shown only while the application is locked or the pointer is over the row.
    PressButton* lockButton() const { return lock_; }
    QString lockSymbol() const;
    QString lockToolTip() const;
    // The bar's rectangle behind the row.
    QRectF barRect() const;
    // Taking a lock away asks the owner first; none takes it away at once.
    std::function<void(const QString& id)> removeLock;

    static constexpr int rowHeight = 28;

    QSize sizeHint() const override { return {270, rowHeight}; }
    QSize minimumSizeHint() const override { return {80, rowHeight}; }

public Q_SLOTS:
    // The settings changed: the lock switch follows lockedApps.
    void refreshLock();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void toggleLock();
    void placeLock();
    double durationWidth() const;

    UsageTracker& usage_;
    Store& store_;
    QString id_;
    double seconds_;
    double fraction_;
    bool hover_ = false;
    PressButton* lock_ = nullptr;
};

// The Usage page: the chosen day's screen time and most used application, a
// seven-day chart of screen time beside tracked time that chooses the day,
// the battery, and the day's applications with their lock switches.
class UsageView : public QWidget {
    Q_OBJECT
public:
    UsageView(UsageTracker& usage, Store& store, const Battery& battery, const Clock& clock,
              QWidget* parent = nullptr);

    // The start of the shown day; the current day's when the page is built.
    QDateTime selected() const { return selected_; }
    // Shows the day that `moment` lies in (a tap on the chart).
    void select(const QDateTime& moment);

    // How the application rows take a lock away.
    void setRemoveLock(std::function<void(const QString& id)> removeLock);

    // The starts of the seven days ending today, oldest first.
    QList<QDateTime> lastSevenDays() const;
    // Seconds tracked on tasks in the day starting at `dayStart`.
    double tracked(const QDateTime& dayStart) const;
    bool selectedIsToday() const;

    // A fresh battery reading; the page's timer calls it every minute while
    // the page shows.
    void readBattery();
    const std::optional<BatteryInfo>& battery() const { return battery_; }
    bool batteryPolling() const { return batteryTimer_.isActive(); }

    CaptionLabel* dayCaption() const { return dayCaption_; }
    QString dateText() const;
    StatBlock* screenTimeBlock() const { return screenTime_; }
    StatBlock* mostUsedBlock() const { return mostUsed_; }
    StatBlock* appsBlock() const { return appCount_; }
    LegendItem* screenLegend() const { return screenLegend_; }
    LegendItem* trackedLegend() const { return trackedLegend_; }
    UsageChart* chart() const { return chart_; }
    BatteryCard* batteryCard() const { return batteryCard_; }
    QList<AppRow*> rows() const { return rows_; }
    bool showsEmptyList() const;
    QString emptyText() const;
    QScrollArea* appList() const { return scroll_; }

    static constexpr int appCardWidth = 290;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::function<void(const QString& id)> removeLock_;
    void refresh();
    void refreshDay();
    void refreshChart();
    void refreshRows();
    QWidget* buildScreenTimeCard();
    QWidget* buildChartCard();
    QWidget* buildAppCard();

    UsageTracker& usage_;
    Store& store_;
    const Battery& batterySource_;
    const Clock& clock_;
    QDateTime selected_;
    bool rollLegend_ = false; // a new day was chosen: the legend rolls
    std::optional<BatteryInfo> battery_;
    QTimer batteryTimer_;
    // A change that came while the page was hidden, shown on its next showing.
    bool stale_ = false;

    CaptionLabel* dayCaption_ = nullptr;
    QLabel* date_ = nullptr;
    StatBlock* screenTime_ = nullptr;
    StatBlock* mostUsed_ = nullptr;
    StatBlock* appCount_ = nullptr;
    LegendItem* screenLegend_ = nullptr;
    LegendItem* trackedLegend_ = nullptr;
    UsageChart* chart_ = nullptr;
    BatteryCard* batteryCard_ = nullptr;
    QLabel* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* rowLayout_ = nullptr;
    QList<AppRow*> rows_;
};
