#include "reminders/ReminderControls.h"

#include "ui/SymbolMotion.h"
#include "ui/Symbols.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

SegmentedChoice::SegmentedChoice(const QStringList& titles, double fontSize, double padding, QWidget* parent)
    : QWidget(parent), titles_(titles), font_(Symbols::systemFont(fontSize, QFont::DemiBold)),
      padding_(padding) {
    setCursor(Qt::PointingHandCursor);
}

void SegmentedChoice::setSelected(int index) {
    if (selected_ == index)
        return;
    selected_ = index;
    update();
}

QRectF SegmentedChoice::segmentRect(int index) const {
    const QFontMetricsF m(font_);
    double x = 0;
    for (int i = 0; i < titles_.size(); ++i) {
        const double w = std::ceil(m.horizontalAdvance(titles_[i])) + 2 * padding_;
        if (i == index)
            return QRectF(x, (height() - 20) / 2.0, w, 20);
        x += w;
    }
    return {};
}

QSize SegmentedChoice::sizeHint() const {
    const QFontMetricsF m(font_);
    double w = 0;
    for (const QString& t : titles_)
        w += std::ceil(m.horizontalAdvance(t)) + 2 * padding_;
    return QSize(int(w), 20);
}

void SegmentedChoice::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(0, (height() - 20) / 2.0, width(), 20);
    p.setPen(Qt::NoPen);
    p.setBrush(whiteAt(0.06));
    p.drawRoundedRect(all, 10, 10);
    p.setFont(font_);
    for (int i = 0; i < titles_.size(); ++i) {
        const QRectF r = segmentRect(i);
        const bool on = i == selected_;
        if (on) {
            p.setPen(Qt::NoPen);
            p.setBrush(whiteAt(0.85));
            p.drawRoundedRect(r, 10, 10);
        }
        p.setPen(on ? QColor(Qt::black) : whiteAt(0.55));
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, titles_[i]);
    }
}

void SegmentedChoice::mouseReleaseEvent(QMouseEvent* event) {
    for (int i = 0; i < titles_.size(); ++i)
        if (segmentRect(i).contains(event->position())) {
            Q_EMIT picked(i);
            return;
        }
}

SymbolLabel::SymbolLabel(const QString& symbol, double size, QFont::Weight weight, const QBrush& color,
                         QSize frame, QWidget* parent)
    : QWidget(parent), symbol_(symbol), size_(size), weight_(weight), color_(color), frame_(frame) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(frame);
}

void SymbolLabel::setSymbol(const QString& symbol) {
    symbol_ = symbol;
    update();
}

void SymbolLabel::setColor(const QBrush& color) {
    color_ = color;
    update();
}

void SymbolLabel::setCircle(const QColor& circle) {
    circle_ = circle;
    update();
}

void SymbolLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, width(), height());
    if (circle_.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(circle_);
        p.drawEllipse(box);
    }
    drawFilledSymbol(p, box.translated(0, bounce_ ? -bounce_->lift() : 0.0), symbol_, size_, weight_, color_,
                     devicePixelRatioF());
}

Bounce* SymbolLabel::setBounce(double height) {
    if (!bounce_)
        bounce_ = new Bounce(this, height);
    return bounce_;
}

QHBoxLayout* captionRow(const QString& title, QLabel*& count, QWidget* parent) {
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new SectionLabel(title, parent));
    count = new QLabel(parent);
    count->setObjectName(QStringLiteral("count"));
    count->setTextFormat(Qt::PlainText);
    styledLabel(count, Symbols::systemFont(11, QFont::Medium), whiteAt(0.35));
    header->addWidget(count);
    header->addStretch(1);
    return header;
}

QScrollArea* listScrollArea(QVBoxLayout*& column, QWidget* parent) {
    QScrollArea* scroll = quietScrollArea(parent);
    auto* content = new QWidget(scroll);
    column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    return scroll;
}

void drawFilledSymbol(QPainter& painter, const QRectF& box, const QString& symbol, double size,
                      QFont::Weight weight, const QBrush& fill, qreal devicePixelRatio) {
    if (!fill.gradient()) {
        Symbols::draw(painter, box, symbol, size, weight, fill.color());
        return;
    }
    // The glyph as a mask over the gradient.
    const QPixmap mask = Symbols::pixmap(symbol, size, weight, Qt::white, devicePixelRatio);
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.setDevicePixelRatio(mask.devicePixelRatio());
    tinted.fill(Qt::transparent);
    const QSizeF logical = mask.deviceIndependentSize();
    {
        QPainter t(&tinted);
        t.fillRect(QRectF(QPointF(0, 0), logical), fill);
        t.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        t.drawPixmap(0, 0, mask);
    }
    painter.drawImage(
        QPointF(box.center().x() - logical.width() / 2, box.center().y() - logical.height() / 2), tinted);
}
