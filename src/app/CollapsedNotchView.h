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
// keeps a one-second clock (a minute clock for the task dot and bat).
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

    QSize sizeHint() const override;

public Q_SLOTS:
    // Re-reads the models and redraws.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateClocks();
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
    std::optional<QString> lyricsKey_;
};
