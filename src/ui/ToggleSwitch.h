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
class SpringValue;
struct Spring;

// A small on/off switch. A click flips it and emits clicked(bool);
// setChecked() from code emits nothing the page listens to.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {Theme::toggleSwitch.width, Theme::toggleSwitch.height}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The track's colour while on (the accent unless set).
    QColor tint() const { return tint_; }
    void setTint(const QColor& tint);
    // From now on a flip slides the knob across and blends the track's
    // colour on `spring` (while the switch is on screen) instead of changing
    // at once.
    void animateToggle(const Spring& spring);
    // 0 off ... 1 on, as drawn now.
    double onAmount() const;
    // A disabled switch is drawn faded, so it does not look like one to flip.
    static constexpr double disabledOpacity = 0.4;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QColor tint_ = Theme::accent;
    SpringValue* on_ = nullptr;
};
