#include "ui/WindowCard.h"

#include "ui/DrawnShape.h"
#include "ui/Paint.h"
#include "ui/Shadow.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QWidget>

WindowCard::WindowCard(QWidget& window, const QColor& ground)
    : QObject(&window), window_(window), ground_(ground) {
    window.setAttribute(Qt::WA_TranslucentBackground);
    new DrawnShape(window, [this] { return DrawnShape::outlineOf(shape()); });
}

WindowCard* WindowCard::dress(QWidget& window, const QColor& ground) {
    window.setWindowFlag(Qt::FramelessWindowHint);
    auto* card = new WindowCard(window, ground);
    const QMargins room = margins();
    if (QLayout* layout = window.layout())
        layout->setContentsMargins(layout->contentsMargins() + room);
    // A minimum size meant the card's, not the card's less its room.
    if (window.minimumWidth() > 0)
        window.setMinimumWidth(window.minimumWidth() + room.left() + room.right());
    if (window.minimumHeight() > 0)
        window.setMinimumHeight(window.minimumHeight() + room.top() + room.bottom());
    window.installEventFilter(card);
    return card;
}

bool WindowCard::eventFilter(QObject* watched, QEvent* event) {
    // Painted before the window's own (empty) paint event and its children.
    if (watched == &window_ && event->type() == QEvent::Paint) {
        QPainter p(&window_);
        paint(p);
    }
    return false;
}

QMargins WindowCard::margins() {
    const int m = Theme::windowCard.margin;
    return {m, m, m, m};
}

QRectF WindowCard::cardRect() const {
    return QRectF(window_.rect().marginsRemoved(margins()));
}

QPainterPath WindowCard::shape() const {
    QPainterPath path;
    path.addRoundedRect(cardRect(), Theme::windowCard.radius, Theme::windowCard.radius);
    return path;
}

void WindowCard::paint(QPainter& p) const {
    const Theme::WindowCardStyle& s = Theme::windowCard;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath card = shape();
    if (DrawnShape::composited())
        paintSoftShadow(p, card, blackAt(s.shadowOpacity), s.shadowRadius, QPointF(0, s.shadowY));
    p.fillPath(card, DrawnShape::shown(ground_, Qt::black));
    const double inset = 0.5;
    p.setPen(QPen(DrawnShape::shown(whiteAt(s.borderOpacity), ground_), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(cardRect().adjusted(inset, inset, -inset, -inset), s.radius - inset, s.radius - inset);
    p.restore();
}
