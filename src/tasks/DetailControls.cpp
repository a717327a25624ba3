#include "tasks/DetailControls.h"

#include "ui/Controls.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace {

// How much of its colour a plain control keeps while held down.
constexpr double pressedDim = 0.55;

QColor dimmed(const QColor& color, bool down) {
    return down ? withOpacity(color, color.alphaF() * pressedDim) : color;
}

} // namespace

// ---- PlainButton

PlainButton::PlainButton(const QString& symbol, double symbolSize, const QString& text, const QFont& font,
                         const QColor& color, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), symbolSize_(symbolSize), font_(font), color_(color) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

void PlainButton::setColor(const QColor& color) {
    color_ = color;
    update();
}

QSize PlainButton::sizeHint() const {
    const QFontMetricsF metrics(font_);
    double w = 0;
    double h = metrics.height();
    if (!symbol_.isEmpty()) {
        const QSizeF s = Symbols::sizeOf(symbol_, symbolSize_);
        w += s.width();
        h = std::max(h, s.height());
    }
    if (!text().isEmpty())
        w += (w > 0 ? spacing : 0) + metrics.horizontalAdvance(text());
    return {int(std::ceil(w)), int(std::ceil(h))};
}

void PlainButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = dimmed(color_, isDown());
    double x = 0;
    if (!symbol_.isEmpty()) {
        const double side = Symbols::sizeOf(symbol_, symbolSize_).width();
        Symbols::draw(p, QRectF(x, 0, side, height()), symbol_, symbolSize_, font_.weight(), c);
        x += side + spacing;
    }
    if (!text().isEmpty()) {
        p.setFont(font_);
        p.setPen(c);
        p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
}

// ---- MenuButton

MenuButton::MenuButton(Builder build, QWidget* parent) : QAbstractButton(parent), build_(std::move(build)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &MenuButton::showMenu);
}

QFont MenuButton::labelFont() {
    return Symbols::systemFont(12, QFont::Medium);
}

void MenuButton::setLabel(const QString& label) {
    if (label == text())
        return;
    setText(label);
    updateGeometry();
    update();
}

void MenuButton::setDot(const std::optional<QColor>& dot) {
    dot_ = dot;
    updateGeometry();
    update();
}

void MenuButton::showMenu() {
    if (menu_ || !build_)
        return;
    QMenu* menu = build_(this);
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu_ = menu;
    menu->popup(mapToGlobal(QPoint(0, height())));
}

QSize MenuButton::sizeHint() const {
    double w = QFontMetricsF(labelFont()).horizontalAdvance(text());
    if (dot_)
        w += dotSize + dotSpacing;
    return {int(std::ceil(w)), 24};
}

void MenuButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    double x = 0;
    if (dot_) {
        p.setPen(Qt::NoPen);
        p.setBrush(*dot_);
        p.drawEllipse(QRectF(0, (height() - dotSize) / 2, dotSize, dotSize));
        x += dotSize + dotSpacing;
    }
    p.setFont(labelFont());
    p.setPen(dimmed(whiteAt(0.85), isDown()));
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

// ---- ToggleSwitch

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    const QColor on(0x0A, 0x84, 0xFF);
    paintCapsule(p, track, dimmed(isChecked() ? on : whiteAt(0.16), isDown()), Qt::transparent);
    const double knob = track.height() - 3;
    const double x = isChecked() ? track.right() - 1.5 - knob : track.left() + 1.5;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 240));
    p.drawEllipse(QRectF(x, track.top() + 1.5, knob, knob));
}

// ---- RoundedPanel

RoundedPanel::RoundedPanel(double radius, const QColor& fill, QWidget* parent)
    : QWidget(parent), radius_(radius), fill_(fill) {}

void RoundedPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill_);
    p.drawRoundedRect(QRectF(rect()), radius_, radius_);
}
