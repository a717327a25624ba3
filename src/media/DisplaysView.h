#pragma once

#include "media/DisplayManager.h"

#include <QColor>
#include <QTimer>
#include <QWidget>

class QVBoxLayout;

// One monitor's card: its name, how it is controlled, and its sliders.
class MonitorCard : public QWidget {
    Q_OBJECT
public:
    MonitorCard(const DisplayManager::Monitor& monitor, DisplayManager& displays, const QColor& amber,
                QWidget* parent = nullptr);
    const DisplayManager::Monitor& monitor() const { return monitor_; }
    static QString badgeText(const DisplayManager::Monitor& monitor);
    static QString explanation(DisplayManager::Method method);
    static QString percentText(double value);
    // Whether the monitor's dimming can be seen: a shade shows only where a
    // compositor blends it with the screen.
    static bool dimmingShows(const DisplayManager::Monitor& monitor);
    static QString dimmingUnavailableText();
    // A screen is portrait when its width × 1.05 is less than its height.
    static bool portrait(const QRectF& frame);
    QStringList menuItems() const;
    // Shows new levels of the same monitor without rebuilding the card (a
    // slider being dragged stays where it is).
    void setLevels(const DisplayManager::Monitor& monitor);
    // The card shows the monitor as it is, but for its levels.
    bool sameShape(const DisplayManager::Monitor& monitor) const;
    bool hasMenu() const { return monitor_.canDDC; }

private:
    DisplayManager::Monitor monitor_;
    bool dimmingShows_ = true;
};

// The displays tab: a card per screen, and the keys row.
class DisplaysView : public QWidget {
    Q_OBJECT
public:
    DisplaysView(DisplayManager& displays, const QColor& amber, QWidget* parent = nullptr);
    QList<MonitorCard*> cards() const;
    QString keysSubtitle() const;
    bool syncing() const { return sync_.isActive(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();

    DisplayManager& displays_;
    QColor amber_;
    QVBoxLayout* cards_ = nullptr;
    QWidget* cardsHost_ = nullptr;
    QTimer sync_;
};
