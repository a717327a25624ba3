#pragma once

#include "app/NotchTool.h"
#include "ui/CollapsedBanners.h"
#include "ui/StatusWings.h"

#include <QTimer>
#include <QWidget>

#include <functional>

class Clock;
class NotchModel;
class Store;
struct NotchFeatures;

// The closed notch: the wings row beside the camera housing and the banners
// below it. Redraws on model changes; only a wing that shows a running time
// keeps a one-second clock (a minute clock for the task dot and bat), and
// each second repaints only the time; a live dot keeps a pulse clock that
// repaints only its wing.
class CollapsedNotchView : public QWidget {
    Q_OBJECT
public:
    // Builds a banner owner's view for a kind; none leaves the banner out.
    using BannerFactory = std::function<QWidget*(CollapsedBanner::Kind, QWidget* parent)>;

    CollapsedNotchView(NotchModel& model, Store& store, NotchFeatures& features, const Clock& clock,
                       BannerFactory banners = {}, QWidget* parent = nullptr);

    WingInput wingInput() const;
    Wings wings() const { return wings_; }
    QList<CollapsedBanner> banners() const { return banners_; }
    bool secondClockRunning() const { return secondTimer_.isActive(); }
    bool minuteClockRunning() const { return minuteTimer_.isActive(); }
    bool keepAwakeClockRunning() const { return keepAwakeTimer_.isActive(); }
    bool pulseClockRunning() const { return pulseTimer_.isActive(); }

    // Where the left wing's primary item is (its tooltip and click target);
    // empty while it shows none.
    QRectF leftItemRect() const;
    // The area the one-second clock repaints: the running time and the
    // focus ring.
    QRegion secondRegion() const;
    // The pulse's brightness now, 0.3 to 1, and the area each step repaints.
    double pulseLevel() const;
    QRect pulseRect() const;

    QSize sizeHint() const override;

public Q_SLOTS:
    // Re-reads the models and redraws.
    void refresh();
    // One second passed: a changed time repaints only itself.
    void secondTick();
    // One step of the live dots' pulse.
    void pulseTick();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateClocks();
    bool pulses() const;
    void rebuildBanners(const QList<CollapsedBanner>& previous);
    void fetchLyricsIfWanted();
    void paintLeft(QPainter& p, const QRectF& box) const;
    void paintRight(QPainter& p, const QRectF& box) const;

    NotchModel& model_;
    Store& store_;
    NotchFeatures& features_;
    const Clock& clock_;
    NotchToolContext tools_;
    BannerFactory bannerFactory_;
    Wings wings_;
    QList<CollapsedBanner> banners_;
    QList<QWidget*> bannerWidgets_;
    QTimer secondTimer_;
    QTimer minuteTimer_;
    QTimer keepAwakeTimer_;
    QTimer pulseTimer_;
    int pulseStep_ = 0;
    std::optional<QString> lyricsKey_;
};
