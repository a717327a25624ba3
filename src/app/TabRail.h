#pragma once

#include "tool/NotchModel.h"
#include "ui/Controls.h"
#include "ui/TabTable.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;
class Store;
class TabButton;

// One of the rail's chevrons that pages the tools. It comes and goes by
// scaling from 0.6 with a fade, and on arriving bounces twice towards the
// hidden tools.
class RailArrow : public PressButton {
    Q_OBJECT
public:
    RailArrow(bool up, std::function<void()> action, QWidget* parent = nullptr);
    bool up() const { return up_; }
    // The widget leaves room for the nudge above and below the pill.
    QSize sizeHint() const override;
    QRectF pillRect() const;

    // Shows or hides the arrow with its scale-in or scale-out; arriving
    // starts the nudge.
    void setPresent(bool present);
    bool present() const { return present_; }
    // 0 gone ... 1 fully in.
    double appearance() const { return appearance_; }
    // The pill's vertical offset now: towards the hidden tools while nudging.
    double nudgeOffset() const;
    bool nudging() const;
    // The nudge's share (0 ... 1) `seconds` after it began: two ease-in-out
    // moves out and back of 0.28 s each, then rest.
    static double nudgeAt(double seconds);
    static constexpr double nudgeStepSeconds = 0.28;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    bool up_;
    bool present_ = false;
    double appearance_ = 0;
    double nudge_ = 0;
    QVariantAnimation* appear_;
    QVariantAnimation* nudgeAnimation_;
};

// The floating name of the hovered rail button.
class RailLabel : public QWidget {
    Q_OBJECT
public:
    explicit RailLabel(QWidget* parent = nullptr);
    QString title() const { return title_; }
    void setTitle(const QString& title);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
};

// The strip of tool buttons beside the open notch's page: pinned tools
// first, hidden ones out, scrolling with chevrons when they do not fit, the
// settings button below.
class TabRail : public QWidget {
    Q_OBJECT
public:
    // `trackPresent` reads whether the player has a track; `labelHost` is the
    // widget the name label floats over (the rail's parent when none).
    TabRail(Store& store, NotchModel& model, std::function<bool()> trackPresent, QWidget* labelHost = nullptr,
            QWidget* parent = nullptr);

    static constexpr int width = Theme::rail.width;

    tabTable::RailInput railInput() const;
    QList<QStringList> visibleGroups() const { return tabTable::visibleGroups(railInput()); }
    // What is built now (the last visibleGroups()).
    QList<QStringList> shownGroups() const { return shown_; }
    QList<TabButton*> buttons() const { return buttons_; }
    TabButton* settingsButton() const { return settingsButton_; }
    tabTable::ScrollEdges edges() const { return edges_; }
    bool arrowShown(bool up) const;
    RailArrow* arrow(bool up) const { return up ? upArrow_ : downArrow_; }
    // The heights over which the tools fade at the top and at the bottom now.
    double fadeAbove() const { return fadeAbove_; }
    double fadeBelow() const { return fadeBelow_; }
    // The label's title while one shows.
    std::optional<QString> labelTitle() const;

    void scrollPage(bool up);
    // The motion of the tools' scroll, by the arrows or to the selected
    // tool; stopped at rest and when the rail hides.
    QVariantAnimation* scrollMotion() const { return scrollAnimation_; }
    // Where the tools' scroll stands now, and where it heads.
    int scrollOffset() const;
    // The offset that brings the selected tool's button wholly into sight,
    // clear of the arrows, by the least move; none when it is in sight or has
    // no button.
    std::optional<int> selectionOffset() const;
    // The motion that carries the buttons to their new places after a pin,
    // hide or reorder; stopped at rest.
    QVariantAnimation* reorderMotion() const { return reorder_; }
    // Puts the name label above everything else in its host (pages and
    // layers stacked after it would cover it).
    void raiseLabel();

public Q_SLOTS:
    void rebuild();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateEdges();
    void slideToPlaces(const QHash<QWidget*, QPoint>& from);
    void placeSlides();
    void placeArrows();
    void updateLabel();
    // The label's top nearest `wanted`'s where it covers nothing the page or
    // header shows or takes clicks on.
    int clearOfPage(const QRect& wanted) const;
    // On the snappy spring while the rail shows; at once while it is not
    // laid out yet or hidden (a panel opened again on a tool far down).
    void scrollToSelection();
    void revealSelectionAtOnce();
    void scrollTo(int offset);
    void updateFade();

    Store& store_;
    NotchModel& model_;
    std::function<bool()> trackPresent_;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* contentLayout_ = nullptr;
    TabButton* settingsButton_ = nullptr;
    RailArrow* upArrow_ = nullptr;
    RailArrow* downArrow_ = nullptr;
    QPointer<RailLabel> label_;
    QVariantAnimation* scrollAnimation_ = nullptr;
    // The tools fade out over the edges beyond which more tools lie.
    QGraphicsOpacityEffect* fade_ = nullptr;
    QVariantAnimation* fadeAnimation_ = nullptr;
    double fadeAbove_ = 0;
    double fadeBelow_ = 0;
    QList<QStringList> shown_;
    QList<TabButton*> buttons_;
    QList<QWidget*> dividers_;
    struct Slide {
        QPointer<QWidget> widget;
        QPoint from;
        QPoint to;
    };
    QList<Slide> slides_;
    QVariantAnimation* reorder_ = nullptr;
    tabTable::ScrollEdges edges_;
    // The selected tool has been put in sight since the rail was laid out.
    bool revealed_ = false;
    // The selected tool's button comes with the next rebuild.
    bool selectionPending_ = false;
};
