/*
 * Shows one line of text as a widget that asks for exactly its text's room, and leaves the rolling
 * to a DigitRoll. A new text goes to the roll first and only then is the layout asked to measure
 * again, because sizeHint() reads both texts from the roll.
 */
#include "ui/RollingLabel.h"

#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

RollingLabel::RollingLabel(const QFont& font, const QColor& color, DigitRoll::Direction direction,
                           const Spring& spring, QWidget* parent)
    : QWidget(parent), font_(font), color_(color), roll_(new DigitRoll(spring, direction, this)) {
    roll_->animation()->setObjectName(QStringLiteral("labelRoll"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The old text's room is given back once it has rolled away.
    connect(roll_->animation(), &QAbstractAnimation::finished, this, [this] { updateGeometry(); });
}

void RollingLabel::setText(const QString& text, bool animate) {
    if (text == roll_->text())
        return;
    roll_->setText(text, animate);
    updateGeometry();
    update();
}

void RollingLabel::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

QSize RollingLabel::sizeHint() const {
    double w = Symbols::tabularWidth(roll_->text(), font_);
    if (roll_->rolling())
        w = std::max(w, Symbols::tabularWidth(roll_->previous(), font_));
    // Rounded up, so a width of 41.2 gets 42 pixels and the last digit is not cut.
    return {int(std::ceil(w)), int(std::ceil(QFontMetricsF(font_).height()))};
}

void RollingLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font_);
    p.setPen(color_);
    const QFontMetricsF m(font_);
    double x = 0;
    // Only the AlignHCenter bit counts; otherwise the text starts at 0. In a label 60 wide, a new
    // text of 40 starts at 10.
    if (alignment_ & Qt::AlignHCenter)
        x = (width() - Symbols::tabularWidth(roll_->text(), font_)) / 2;
    roll_->paintTabular(p, QPointF(x, (height() - m.height()) / 2), font_);
}

void RollingLabel::hideEvent(QHideEvent* event) {
    roll_->finish();
    QWidget::hideEvent(event);
}
