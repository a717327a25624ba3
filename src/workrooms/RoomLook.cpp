/*
 * Widgets drawn by a stored function, with helpers for colours, captions, rounded grounds and text
 * fields. A Painted holds its drawing and its click handler, so dot() needs no subclass and just
 * hands over a lambda with the size and colour captured by value. field() nests an edit inside a
 * ground and installs a filter on the edit that changes the ground's fill as focus comes and goes.
 */
#include "workrooms/RoomLook.h"

#include "n2n/N2NAvatar.h"
#include "ui/Colors.h"
#include "workrooms/RoomRecords.h"
#include "ui/Paint.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace roomlook {

QColor withAlpha(QColor color, double opacity) {
    color.setAlphaF(float(opacity));
    return color;
}

QColor hex(const QString& text) {
    return colorFromHex(text);
}

// 0, 1 and 2 stand for pending, active and done; for another number rooms::phaseColor returns no
// colour text.
QColor phaseColor(int phase) {
    return colorFromHex(rooms::phaseColor(RoomStatus::Phase(phase)));
}

Painted::Painted(QSize size, Paint paint, QWidget* parent) : QWidget(parent), paint_(std::move(paint)) {
    // An invalid size, such as a default QSize, leaves the widget free to be sized by its layout.
    if (size.isValid())
        setFixedSize(size);
}

void Painted::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (paint_)
        paint_(p, QRectF(rect()));
}

void Painted::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the widget does not count, so a press can be cancelled by dragging off it.
    if (click_ && rect().contains(event->position().toPoint()))
        click_();
    QWidget::mouseReleaseEvent(event);
}

Painted* dot(double size, const QColor& color, QWidget* parent) {
    // Rounds up so that a fractional circle fits: size 7.5 gives an 8 by 8 widget.
    const int side = int(std::ceil(size));
    return new Painted(QSize(side, side), [size, color](QPainter& p, const QRectF& r) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(r.center().x() - size / 2, r.center().y() - size / 2, size, size));
    }, parent);
}

QLabel* caption(const QString& text, double size, const QColor& color, QWidget* parent) {
    QLabel* label = n2nlook::text(text.toUpper(), size, QFont::Bold, color, parent);
    QFont f = label->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    label->setFont(f);
    return label;
}

void paintGround(QPainter& p, const QRectF& rect, double radius, const QColor& fill, const QColor& edge) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(rect, radius, radius);
    if (edge.isValid() && edge.alpha() > 0) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(edge, 1));
        // A pen is centred on its path, so the half-point inset keeps the whole 1-wide line inside
        // rect. The radius shrinks by the same half to follow the fill's corners.
        p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    }
}

namespace {

// Brightens the field's ground while the field has the focus.
class FocusGround : public QObject {
public:
    // The ground is the parent, so the filter is destroyed together with the ground it points to.
    FocusGround(N2NGround* ground, double rest, double focused)
        : QObject(ground), ground_(ground), rest_(rest), focused_(focused) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn)
            ground_->setFill(whiteAt(focused_));
        else if (event->type() == QEvent::FocusOut)
            ground_->setFill(whiteAt(rest_));
        // The filter only watches; the edit must still receive its focus events.
        return QObject::eventFilter(watched, event);
    }

private:
    N2NGround* ground_;
    double rest_;
    double focused_;
};

} // namespace

QLineEdit* field(const QString& placeholder, double fontSize, int height, double radius, int padding,
                 double rest, QWidget* parent, QWidget** ground) {
    auto* back = new N2NGround(whiteAt(rest), radius, parent);
    back->setFixedHeight(height);
    auto* row = new QHBoxLayout(back);
    row->setContentsMargins(padding, 0, padding, 0);
    QLineEdit* edit = n2nlook::field(back, fontSize, whiteAt(0.3));
    edit->setPlaceholderText(placeholder);
    edit->installEventFilter(new FocusGround(back, rest, 0.1));
    row->addWidget(edit);
    *ground = back;
    return edit;
}

} // namespace roomlook
