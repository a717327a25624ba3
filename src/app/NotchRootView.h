#pragma once

#include "app/ExpandedView.h"
#include "app/NotchWindow.h"
#include "platform/FrameClock.h"
#include "platform/FramePresenter.h"

#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <optional>

class CollapsedNotchView;
class QVariantAnimation;
class Clock;
class NotchModel;
class Store;
class ToolModels;

// A corner grip of the teleprompter pane: dragging it resizes the pane, a
// double click restores 760 × 440.
class ResizeGrip : public QWidget {
    Q_OBJECT
public:
    ResizeGrip(NotchModel& model, bool leading, QWidget* parent = nullptr);
    bool leading() const { return leading_; }
    bool dragging() const { return start_.has_value(); }
    double strokeOpacity() const { return hover_ || start_ ? 0.6 : 0.2; }

    // One move of a drag by `translation` (screen points) since it began.
    void dragMoved(const QPointF& translation);
    void dragEnded();
    void resetSize();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    NotchModel& model_;
    bool leading_;
    std::optional<QSizeF> start_;
    std::optional<QPointF> pressAt_;
    bool hover_ = false;
};

// The whole content of the notch panel: the notch-shaped surface with the
// collapsed strip or the open panel on it.
class NotchRootView : public QWidget {
    Q_OBJECT
public:
    NotchRootView(Store& store, NotchModel& model, ToolModels& features, const Clock& clock,
                  QWidget* parent = nullptr, FramePresenter& presenter = FramePresenter::system(),
                  FrameClock& frames = FrameClock::shared());

    // How app/ reaches the features' pages and the header's controls; set
    // before the panel first opens.
    void setPageFactory(ExpandedView::PageFactory pages) { pages_ = std::move(pages); }
    void setHeaderParts(HeaderBar::Parts parts) { headerParts_ = std::move(parts); }
    // Plays a named sound (a drop parked on the shelf plays "Pop").
    std::function<void(const QString&)> playSound;

    NotchShape shape() const;
    // The notch's rectangle in this view.
    QRectF bodyRect() const;
    // The rectangle and outline drawn now: they follow the model on
    // springSnappy, so the notch grows and shrinks smoothly.
    QRectF shownBodyRect() const;
    NotchShape shownShape() const;
    QPainterPath shownPath() const { return shownShape().path(shownBodyRect()); }
    CollapsedNotchView* collapsedView() const { return collapsed_; }
    ExpandedView* expandedView() const { return expanded_; }
    // How far into its spring an opening's first frame is drawn: it is on
    // screen at once, before the panel's content is built.
    static constexpr int firstFrameMs = 16;
    QList<ResizeGrip*> grips() const;

public Q_SLOTS:
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void layoutChildren();
    void followModel();
    void updateBlur();
    // Tells the window what it draws: the outline shown now.
    void updateDrawnRegion();
    void setShownProgress(double progress);

    Store& store_;
    NotchModel& model_;
    ToolModels& features_;
    const Clock& clock_;
    ExpandedView::PageFactory pages_;
    HeaderBar::Parts headerParts_;
    CollapsedNotchView* collapsed_ = nullptr;
    QPointer<ExpandedView> expanded_;
    QPointer<ResizeGrip> leadingGrip_;
    QPointer<ResizeGrip> trailingGrip_;
    // The spring from the outline shown when the model last changed to the
    // model's; progress may overshoot 1.
    QSizeF fromSize_;
    QSizeF toSize_;
    NotchShape fromShape_;
    NotchShape toShape_;
    double progress_ = 1.0;
    QVariantAnimation* spring_ = nullptr;
};
