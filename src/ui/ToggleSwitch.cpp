#include "ui/ToggleSwitch.h"

#include "ui/Paint.h"
#include "ui/Spring.h"
#include "ui/Symbols.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolTip>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

// ---- ToggleSwitch

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToggleSwitch::setTint(const QColor& tint) {
    tint_ = tint;
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& style = Theme::toggleSwitch;
    const QRectF track(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    paintCapsule(p, track, dimmedWhenDown(isChecked() ? tint_ : whiteAt(style.offOpacity), isDown()),
                 Qt::transparent);
    const double knob = track.height() - 2 * style.knobInset;
    const double x = isChecked() ? track.right() - style.knobInset - knob : track.left() + style.knobInset;
    p.setPen(Qt::NoPen);
    p.setBrush(whiteAt(style.knobOpacity));
    p.drawEllipse(QRectF(x, track.top() + style.knobInset, knob, knob));
}
