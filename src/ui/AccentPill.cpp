/*
 * Draws a capsule of clickable parts and reports which one was clicked. partWidth is the one
 * measure: sizeHint and partRect add it up with a point per dividing line, and painting, tooltips
 * and mouse hits go through partRect, so what is drawn and what is hit agree. setParts pairs parts
 * with SymbolReplace objects by index and fixes the size anew. Enter and leave events steer the
 * hover value that mixes the fill.
 */
#include "ui/AccentPill.h"

#include "ui/Paint.h"
#include "ui/Spring.h"
#include "ui/SymbolReplace.h"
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

// ---- AccentPill

PillColors PillColors::accent(const QColor& accent) {
    return {accent, withOpacity(accent, Theme::pill.fillOpacity),
            withOpacity(accent, Theme::pill.hoverFillOpacity),
            withOpacity(accent, Theme::pill.borderOpacity)};
}

// The transparent border hides the dividing lines too, since paintEvent draws them in the border
// colour.
PillColors PillColors::neutral() {
    return {whiteAt(0.60), whiteAt(0.05), whiteAt(0.10), Qt::transparent};
}

AccentPill::AccentPill(QWidget* parent)
    : QWidget(parent), colors_(PillColors::neutral()), hover_(new QuickValue(this, 0.0)) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
}

QFont AccentPill::labelFont() {
    return Symbols::systemFont(Theme::pill.fontSize, QFont::DemiBold);
}

// Equal parts return early, so a caller may pass the full list on every tick without restarting
// symbols or resizing.
void AccentPill::setParts(const QList<Part>& parts) {
    if (parts == parts_)
        return;
    parts_ = parts;
    // The list only grows: after three parts shrink to one, two spare SymbolReplace objects stay
    // for later use. It must never be shorter than parts_, because paintEvent indexes both with
    // the same i.
    while (symbols_.size() < parts_.size()) {
        symbols_.append(new SymbolReplace(springSnappy(), this));
        symbols_.last()->animation()->setObjectName(QStringLiteral("pillSymbolReplace"));
    }
    // The colour is the pill's, given when painting.
    for (qsizetype i = 0; i < parts_.size(); ++i)
        symbols_[i]->setSymbol(parts_[i].symbol, Qt::transparent);
    setFixedSize(sizeHint());
    update();
}

void AccentPill::setColors(const PillColors& colors) {
    colors_ = colors;
    update();
}

QColor AccentPill::fillColor() const {
    return mixColor(colors_.fill, colors_.hoverFill, hover_->value());
}

// Symbol, text with number, and chevron count as up to three items, with spacing only between
// those present. Text and number form one item, joined by innerSpacing. paintEvent advances x by
// the same amounts, so a change here needs the same change there.
double AccentPill::partWidth(const Part& part) const {
    const auto& s = Theme::pill;
    const QFont font = labelFont();
    QList<double> items;
    if (!part.symbol.isEmpty())
        items << s.symbolSize;
    if (!part.text.isEmpty() || !part.number.isEmpty()) {
        double w = QFontMetricsF(font).horizontalAdvance(part.text);
        if (!part.number.isEmpty())
            w += (part.text.isEmpty() ? 0 : s.innerSpacing) + Symbols::tabularWidth(part.number, font);
        items << w;
    }
    if (part.chevron)
        items << s.chevronSize;
    double w = part.leading + part.trailing;
    for (int i = 0; i < items.size(); ++i)
        w += items[i] + (i > 0 ? s.spacing : 0);
    return w;
}

// Parts of 40.3 and 30.2 points give the second one x = 41.3, after the first and its one-point
// line. An index out of range yields an empty rectangle, which contains no point.
QRectF AccentPill::partRect(int index) const {
    double x = 0;
    for (int i = 0; i < parts_.size(); ++i) {
        const double w = partWidth(parts_[i]);
        if (i == index)
            return {x, 0, w, double(Theme::pill.height)};
        x += w + 1; // the dividing line
    }
    return {};
}

int AccentPill::partAt(const QPointF& pos) const {
    for (int i = 0; i < parts_.size(); ++i)
        if (partRect(i).contains(pos))
            return i;
    return -1;
}

// Rounds up so that the last part is not cut: 40.3 + 1 + 30.2 = 71.5 becomes 72.
QSize AccentPill::sizeHint() const {
    double w = 0;
    for (int i = 0; i < parts_.size(); ++i)
        w += partWidth(parts_[i]) + (i > 0 ? 1 : 0);
    return {int(std::ceil(w)), Theme::pill.height};
}

void AccentPill::paintEvent(QPaintEvent*) {
    const auto& s = Theme::pill;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    paintCapsule(p, r, fillColor(), colors_.border);
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const QColor content = colors_.content;
    for (int i = 0; i < parts_.size(); ++i) {
        const Part& part = parts_[i];
        const QRectF box = partRect(i);
        // The line fills the one-point gap that partRect leaves before this part.
        if (i > 0)
            p.fillRect(QRectF(box.left() - 1, (r.height() - s.dividerHeight) / 2, 1, s.dividerHeight),
                       colors_.border);
        double x = box.left() + part.leading;
        if (!part.symbol.isEmpty()) {
            symbols_[i]->paint(p, QRectF(x, 0, s.symbolSize, r.height()), s.symbolSize, QFont::Bold, content);
            x += s.symbolSize + s.spacing;
        }
        if (!part.text.isEmpty() || !part.number.isEmpty()) {
            const double top = (r.height() - metrics.height()) / 2;
            p.setPen(content);
            p.setFont(font);
            // drawText takes the baseline, hence the ascent, while drawTabular is handed the top
            // of the line.
            p.drawText(QPointF(x, top + metrics.ascent()), part.text);
            x += metrics.horizontalAdvance(part.text);
            if (!part.number.isEmpty()) {
                x += part.text.isEmpty() ? 0 : s.innerSpacing;
                Symbols::drawTabular(p, QPointF(x, top), part.number, font);
                x += Symbols::tabularWidth(part.number, font);
            }
            x += s.spacing;
        }
        if (part.chevron)
            Symbols::draw(p, QRectF(x, 0, s.chevronSize, r.height()), QStringLiteral("chevron.down"),
                          s.chevronSize, QFont::Bold,
                          withOpacity(content, content.alphaF() * part.chevronOpacity));
    }
}

bool AccentPill::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Gives -1 on a dividing line, which must be tested before parts_ is indexed.
        const int part = partAt(help->pos());
        // A part without a tip of its own shows the pill's.
        if (part < 0 || parts_[part].toolTip.isEmpty())
            return QWidget::event(event);
        QToolTip::showText(help->globalPos(), parts_[part].toolTip, this);
        return true;
    }
    return QWidget::event(event);
}

void AccentPill::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Remembers the part for mouseReleaseEvent, which needs press and release on the same one.
    pressedPart_ = partAt(event->position());
    event->accept();
}

void AccentPill::mouseReleaseEvent(QMouseEvent* event) {
    const int part = pressedPart_;
    // Cleared before the signal goes out, so a slot that changes the parts finds no press pending.
    // If the parts shrank since the press, partRect is empty and no click is sent.
    pressedPart_ = -1;
    if (event->button() == Qt::LeftButton && part >= 0 && partRect(part).contains(event->position()))
        Q_EMIT partClicked(part);
    event->accept();
}

void AccentPill::enterEvent(QEnterEvent* event) {
    // hovered_ flips at once, while the fill follows the value of hover_.
    hovered_ = true;
    hover_->setTarget(1.0);
    QWidget::enterEvent(event);
}

void AccentPill::leaveEvent(QEvent* event) {
    hovered_ = false;
    hover_->setTarget(0.0);
    QWidget::leaveEvent(event);
}
