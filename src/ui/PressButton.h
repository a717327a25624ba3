#pragma once

#include "ui/Theme.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QPainter;
class QLabel;
class QScrollArea;
class QVariantAnimation;

// A 0...1 value that eases towards its target with springQuick; the shared
// controls use it for hover and press so every dependent value eases.
class QuickValue : public QObject {
    Q_OBJECT
public:
    explicit QuickValue(QWidget* owner, double initial = 0.0);
    double value() const { return value_; }
    double target() const { return target_; }
    void setTarget(double target);
    // Jumps to the target without animating.
    void finish();

private:
    QWidget* owner_;
    QVariantAnimation* animation_;
    double value_;
    double target_;
};

// The shared press feedback of buttons: the label drawn unchanged, scaled to
// 0.88 about its centre while the button is held down and 1.0 otherwise,
// easing with springQuick on each flip. No background, tint or hover of its
// own.
class PressStyle : public QObject {
    Q_OBJECT
public:
    explicit PressStyle(QAbstractButton* button);
    static constexpr double pressedScale = 0.88;
    // The current scale, 1.0 ... 0.88.
    double scale() const;
    bool pressed() const;
    // Scales `painter` about the centre of `rect` by scale() × `extra`.
    void apply(QPainter& painter, const QRectF& rect, double extra = 1.0) const;

private:
    QAbstractButton* button_;
    QuickValue press_;
};

// Base of the shared buttons: hover flag eased with springQuick, PressStyle,
// and one call of `action` per click (a press released inside).
class PressButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PressButton(std::function<void()> action, QWidget* parent = nullptr);
    bool hovered() const { return hovered_; }
    // 0 ... 1 easing towards hovered().
    double hoverAmount() const { return hover_.value(); }
    const PressStyle& pressStyle() const { return press_; }
    void setAction(std::function<void()> action) { action_ = std::move(action); }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // For a button whose hover follows its clickable shape.
    void setHovered(bool hovered);

private:
    std::function<void()> action_;
    bool hovered_ = false;
    QuickValue hover_;
    PressStyle press_;
};
