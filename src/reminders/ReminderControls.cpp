/*
 * Holds the small drawn controls and layout helpers that reminder views build on. SegmentedChoice
 * keeps its selection apart from clicks: a click only emits picked, and the owner answers with
 * setSelected, which moves the spring that painting reads. SymbolLabel paints a symbol, optionally
 * on a circle and lifted by its bounce, through drawFilledSymbol, which also handles gradient
 * fills. The two layout helpers return an outer object and hand back the inner part to be filled
 * through a reference parameter.
 */
#include "reminders/ReminderControls.h"

#include "ui/SpringValue.h"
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

#include <algorithm>
#include <cmath>

SegmentedChoice::SegmentedChoice(const QStringList& titles, double fontSize, double padding, QWidget* parent)
    : QWidget(parent), titles_(titles), font_(Symbols::systemFont(fontSize, QFont::DemiBold)),
      padding_(padding), slide_(new SpringValue(this, springQuick(), -1)) {
    setCursor(Qt::PointingHandCursor);
    slide_->animation()->setObjectName(QStringLiteral("choice"));
}

// Does not emit picked, so an owner can call it from its own refresh without a loop.
void SegmentedChoice::setSelected(int index) {
    if (selected_ == index)
        return;
    // The white capsule slides from the old choice to the new; from or to
    // none it appears or goes at once.
    if (selected_ < 0 || index < 0)
        slide_->jump(index);
    else
        slide_->setTarget(index);
    selected_ = index;
    update();
}

double SegmentedChoice::capsulePosition() const {
    return slide_->value();
}

// Segments are laid from the left, each as wide as its title rounded up plus padding on both
// sides. With padding 8, titles of 30.2 and 50.6 give widths of 47 and 67, so the second starts at
// 47. sizeHint repeats this sum, 114 here, and must change along with it. An unknown index gives
// an empty rectangle.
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
    const double at = slide_->value();
    if (selected_ >= 0) {
        // Between two segments the capsule takes the shares of both.
        const int from = std::clamp(int(std::floor(at)), 0, int(titles_.size()) - 1);
        const int to = std::clamp(from + 1, 0, int(titles_.size()) - 1);
        // The share of the way from one segment to the next. With segments 47 and 67 wide and the
        // spring at 0.25, the capsule starts at 11.75 and is 52 wide. At the last segment both
        // ends are the same one, so the capsule rests there even if the spring runs past it.
        const double t = at - from;
        const QRectF a = segmentRect(from);
        const QRectF b = segmentRect(to);
        const QRectF capsule(a.left() + (b.left() - a.left()) * t, a.top(), a.width() + (b.width() - a.width()) * t,
                             a.height());
        p.setPen(Qt::NoPen);
        p.setBrush(whiteAt(0.85));
        p.drawRoundedRect(capsule, 10, 10);
    }
    for (int i = 0; i < titles_.size(); ++i) {
        const QRectF r = segmentRect(i);
        // Black on the capsule, faint white off it, blended as it passes.
        const double on = selected_ < 0 ? 0.0 : std::clamp(1.0 - std::abs(at - i), 0.0, 1.0);
        // As a label's share rises to 1, its white darkens to black and its alpha goes from 0.55
        // to 1. With the spring at 0.25, label 0 has a share of 0.75 and label 1 one of 0.25.
        const QColor off = whiteAt(0.55);
        p.setPen(QColor::fromRgbF(float(off.redF() * (1 - on)), float(off.greenF() * (1 - on)),
                                  float(off.blueF() * (1 - on)), float(off.alphaF() + (1 - off.alphaF()) * on)));
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, titles_[i]);
    }
}

// Neighbours share an edge that QRectF counts as inside both, so a release exactly on it picks the
// left one. A release outside the segments picks nothing.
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
    // Clicks pass through to the widget beneath, so the symbol can lie on a control without
    // blocking it.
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
    // Only the symbol is lifted; the circle stays put. Painting is clipped to the widget, so the
    // frame needs spare height for the hop.
    drawFilledSymbol(p, box.translated(0, bounce_ ? -bounce_->lift() : 0.0), symbol_, size_, weight_, color_,
                     devicePixelRatioF());
}

// The first call fixes the height; later calls return the same bounce and ignore their argument.
Bounce* SymbolLabel::setBounce(double height) {
    if (!bounce_)
        bounce_ = new Bounce(this, height);
    return bounce_;
}

// Sets count to a new, empty label for the caller to fill. The returned row has no parent until
// the caller adds it to a layout.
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
    // Lets the content follow the viewport's width and grow as rows are added to column after this
    // call.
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
    // Has the mask's size in device pixels and its pixel ratio, so the painter below works in
    // logical units and the edges stay sharp on dense screens.
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.setDevicePixelRatio(mask.devicePixelRatio());
    tinted.fill(Qt::transparent);
    const QSizeF logical = mask.deviceIndependentSize();
    {
        QPainter t(&tinted);
        // The gradient is laid from the image's top left corner, not the box's. DestinationIn then
        // keeps it only where the mask is opaque, so the fill must come before the mask.
        t.fillRect(QRectF(QPointF(0, 0), logical), fill);
        t.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        t.drawPixmap(0, 0, mask);
    }
    // Centred on the box: an 18 by 18 glyph in a box 18 by 26 at the origin lands at (0, 4). The
    // inner block above has ended its painter, so the image is finished before it is drawn.
    painter.drawImage(
        QPointF(box.center().x() - logical.width() / 2, box.center().y() - logical.height() / 2), tinted);
}
