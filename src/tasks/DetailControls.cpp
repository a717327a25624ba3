#include "tasks/DetailControls.h"

#include "ui/Controls.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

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
    const QColor c = dimmedWhenDown(color_, isDown());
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
