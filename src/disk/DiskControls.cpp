/*
 * Supplies the parts the disk pages are built from: a row whose hover eases, painters for text and
 * ticks, a button style, the button that empties the Trash and a confirmation card. That button
 * and the card act through the DiskScanner, which they hold by reference. The card paints its text
 * by hand and lays real buttons over it, so its measuring, painting and button placement must
 * agree on fonts, widths and gaps.
 */
#include "disk/DiskControls.h"

#include "disk/DiskScanner.h"
#include "ui/LiteralText.h"
#include "ui/Paint.h"
#include "ui/Shadow.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include "ui/SpringValue.h"

namespace {

constexpr double buttonHeight = 30;
constexpr double buttonPadding = 15;
constexpr double buttonSpacing = 6;
constexpr double cardWidth = 380;
constexpr double cardPadding = 16;

} // namespace

DiskHoverRow::DiskHoverRow(QWidget* parent)
    : QWidget(parent), hoverAmount_(new SpringValue(this, springQuick(), 0.0)) {}

double DiskHoverRow::hoverAmount() const {
    return hoverAmount_->value();
}

// hover_ flips at once and serves hit tests, while hoverAmount_ follows on a spring and serves
// drawing.
void DiskHoverRow::enterEvent(QEnterEvent*) {
    hover_ = true;
    hoverAmount_->setTarget(1.0);
    update();
}

void DiskHoverRow::leaveEvent(QEvent*) {
    hover_ = false;
    hoverAmount_->setTarget(0.0);
    update();
}

// The layout is returned without a parent, so the caller has to add it to one. The parent widget
// must not be null, since its pixel ratio is read for the icon.
QHBoxLayout* featureLine(const QString& symbol, const QString& text, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setSpacing(7);
    auto* icon = new QLabel(parent);
    icon->setPixmap(
        Symbols::pixmap(symbol, 13, QFont::Medium, Theme::jade, parent->devicePixelRatioF()));
    icon->setFixedWidth(16);
    row->addWidget(icon);
    row->addWidget(textLabel(text, {{11.5, QFont::Medium}, whiteAt(0.8)}, parent));
    row->addStretch(1);
    return row;
}

void paintLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
               const QColor& color, Qt::Alignment align, Qt::TextElideMode elide) {
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    // Shortened here because drawText does not add an ellipsis itself.
    const QString shown = QFontMetricsF(font).elidedText(text, elide, rect.width());
    painter.drawText(rect, int(align) | Qt::TextSingleLine, shown);
    painter.restore();
}

void paintCheckCircle(QPainter& painter, const QRectF& rect, std::optional<bool> state, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // False is an empty ring, true a check mark and nullopt a minus. Testing !state instead would
    // also catch nullopt and draw the mixed state as an empty ring.
    if (state == std::optional<bool>(false)) {
        painter.setPen(QPen(whiteAt(0.3), 1.2));
        painter.setBrush(Qt::NoBrush);
        // The inset is half the 1.2 pen, so the ring's outer edge matches that of the filled
        // circle.
        painter.drawEllipse(rect.adjusted(0.6, 0.6, -0.6, -0.6));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(rect);
        // Here state holds true or nothing, so testing for presence picks the mark. Its size
        // follows the circle: 11.2 for one 16 wide, 9.52 for 13.6.
        Symbols::draw(painter, rect, state ? QStringLiteral("checkmark") : QStringLiteral("minus"),
                      8 * rect.width() / 16 * 1.4, QFont::Black, Qt::black);
    }
    painter.restore();
}

// MARK: the action button

Theme::CapsuleButtonStyle diskActionStyle(const QColor& color, bool prominent) {
    // A prominent button has black ink on the opaque colour and a shadow; the other kind ignores
    // the colour and sits on faint white.
    Theme::CapsuleButtonStyle style{.text = Theme::type::button,
                                    .ink = prominent ? QColor(Qt::black) : whiteAt(0.85),
                                    .fill = prominent ? withOpacity(color, 1.0) : whiteAt(0.09),
                                    .height = int(buttonHeight),
                                    .padding = buttonPadding};
    style.symbolSize = 11.5;
    style.symbolBox = 14;
    style.symbolSpacing = buttonSpacing;
    style.align = Qt::AlignLeft | Qt::AlignVCenter;
    style.disabledInk = whiteAt(0.35);
    style.disabledFill = whiteAt(prominent ? 0.08 : 0.09);
    style.hoverFillGain = prominent ? -0.15 : 0.06;
    style.shadowOpacity = prominent ? 0.35 : 0;
    style.shadowRadius = 8;
    style.shadowY = 2;
    style.shadowRoom = 4;
    style.spokes = true;
    return style;
}

CapsuleButton* diskActionButton(const QString& title, const QString& symbol, const QColor& color,
                                bool prominent, std::function<void()> action, QWidget* parent) {
    auto* button = new CapsuleButton(title, diskActionStyle(color, prominent), std::move(action), parent);
    button->setSymbol(symbol);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

// MARK: EmptyTrashButton

EmptyTrashButton::EmptyTrashButton(DiskScanner& disk, QWidget* parent)
    : CapsuleButton(
          titleFor(false, std::nullopt), diskActionStyle(Theme::jade, false),
          [&disk] { disk.confirmEmptyTrash(); }, parent),
      disk_(disk) {
    setSymbol(QStringLiteral("xmark.bin"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(QStringLiteral("Deletes everything in the Trash for good, after you confirm"));
    connect(&disk, &DiskScanner::changed, this, &EmptyTrashButton::refresh);
    // The base was constructed with a neutral title because disk_ was not bound yet; this shows
    // the real state without waiting for the next changed signal.
    refresh();
}

// Emptying wins over any size. A missing size reads "Empty Trash" and refresh leaves the button
// usable, while 0 reads "Trash is empty" and refresh disables it.
QString EmptyTrashButton::titleFor(bool emptying, std::optional<qint64> trashSize) {
    if (emptying)
        return QStringLiteral("Emptying\u2026");
    if (!trashSize)
        return QStringLiteral("Empty Trash");
    if (*trashSize < 1)
        return QStringLiteral("Trash is empty");
    return QStringLiteral("Empty Trash \u00b7 ") + DiskScanner::formatBytes(*trashSize);
}

void EmptyTrashButton::refresh() {
    setLiteralText(*this, titleFor(disk_.emptying(), disk_.trashSize()));
    setBusy(disk_.emptying());
    setEnabled(!disk_.emptying() && disk_.trashSize() != std::optional<qint64>(0));
}

// MARK: DiskConfirmCard

DiskConfirmCard::DiskConfirmCard(DiskScanner& disk, const DiskConfirm& confirm, QWidget* parent)
    : QWidget(parent), disk_(disk), confirm_(confirm) {
    setFocusPolicy(Qt::StrongFocus);
    cancel_ = diskActionButton(
        QStringLiteral("Cancel"), QString(), Theme::jade, false, [this] { cancel(); }, this);
    accept_ = diskActionButton(
        confirm_.button, confirm_.destructive ? QStringLiteral("xmark.bin.fill") : QStringLiteral("trash"),
        color(), true, [this] { accept(); }, this);
    layoutCard();
}

QColor DiskConfirmCard::color() const {
    if (confirm_.destructive)
        return Theme::red;
    return confirm_.tint.value_or(Theme::green);
}

void DiskConfirmCard::cancel() {
    disk_.setConfirm(std::nullopt);
}

// Works on its own copy of the action, so it can still run if closing the confirmation destroys
// this card and confirm_ with it. An empty action just closes the card.
void DiskConfirmCard::accept() {
    // Closed before the action runs, so an action that asks again shows its own card.
    const std::function<void()> action = confirm_.action;
    disk_.setConfirm(std::nullopt);
    if (action)
        action();
}

// Repeats the measurements of paintEvent, so a font, width or gap changed in one has to change in
// the other. With a one-line title and a detail 30 high it gives 34 + 10 + 30 + 10 + 4 + 30 = 118.
double DiskConfirmCard::contentHeight() const {
    const double textWidth = cardWidth - 2 * cardPadding;
    const QFontMetricsF title(Symbols::systemFont(14, QFont::Bold));
    const QFontMetricsF detail(Symbols::systemFont(11.5, QFont::Normal));
    const double titleHeight = std::max(
        34.0,
        title.boundingRect(QRectF(0, 0, textWidth - 44, 1000), Qt::TextWordWrap, confirm_.title).height());
    const double detailHeight =
        detail.boundingRect(QRectF(0, 0, textWidth, 1000), Qt::TextWordWrap, confirm_.detail).height();
    return titleHeight + 10 + detailHeight + 10 + 4 + buttonHeight;
}

// Centred in the widget: content 118 high makes a card of 150, which in a widget of 600 by 400
// covers x 110 to 490 and y 125 to 275.
QRectF DiskConfirmCard::cardRect() const {
    const double h = contentHeight() + 2 * cardPadding;
    return QRectF((width() - cardWidth) / 2, (height() - h) / 2, cardWidth, h);
}

void DiskConfirmCard::layoutCard() {
    const QRectF card = cardRect();
    const double y = card.bottom() - cardPadding - buttonHeight;
    const QSize a = accept_->sizeHint(), c = cancel_->sizeHint();
    accept_->setGeometry(int(card.right() - cardPadding - a.width()), int(y), a.width(), a.height());
    // Placed from accept_'s new position, so accept_ has to be positioned first.
    cancel_->setGeometry(accept_->x() - 8 - c.width(), int(y), c.width(), c.height());
}

void DiskConfirmCard::resizeEvent(QResizeEvent*) {
    layoutCard();
}

void DiskConfirmCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Escape and Return reach keyPressEvent only while the card has the focus.
    setFocus(Qt::OtherFocusReason);
}

// A press on the card itself does nothing. As the base class is not called, the event stays
// accepted and does not pass to the widget behind.
void DiskConfirmCard::mousePressEvent(QMouseEvent* event) {
    if (!cardRect().contains(event->position()))
        cancel();
}

void DiskConfirmCard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        cancel();
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        accept();
    else
        QWidget::keyPressEvent(event);
}

void DiskConfirmCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect(), 16, 16);
    p.setClipPath(clip);
    p.fillRect(rect(), blackAt(140 / 255.0));
    const QRectF card = cardRect();
    QPainterPath shape;
    shape.addRoundedRect(card, 20, 20);
    paintSoftShadow(p, shape, blackAt(128 / 255.0), 20, QPointF(0, 8));
    paintRoundedPanel(p, card, 20, Theme::grey(0.11), whiteAt(0.1));

    const QColor tint = color();
    const double x = card.left() + cardPadding;
    double y = card.top() + cardPadding;
    const double textWidth = cardWidth - 2 * cardPadding;
    const QRectF icon(x, y, 34, 34);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(tint, 0.15));
    p.drawEllipse(icon);
    Symbols::draw(p, icon,
                  confirm_.destructive ? QStringLiteral("exclamationmark.triangle.fill")
                                       : QStringLiteral("trash.fill"),
                  16, QFont::DemiBold, tint);
    const QFont titleFont = Symbols::systemFont(14, QFont::Bold);
    const QRectF titleBox(x + 44, y, textWidth - 44, 1000);
    // Measured in a box 1000 high, then drawn in one of the resulting height, so a short title is
    // centred beside the 34-pixel icon.
    const double titleHeight = std::max(
        34.0, QFontMetricsF(titleFont).boundingRect(titleBox, Qt::TextWordWrap, confirm_.title).height());
    p.setFont(titleFont);
    p.setPen(Theme::text);
    p.drawText(QRectF(x + 44, y, textWidth - 44, titleHeight), Qt::TextWordWrap | Qt::AlignVCenter,
               confirm_.title);
    y += titleHeight + 10;
    p.setFont(Symbols::systemFont(11.5, QFont::Normal));
    p.setPen(whiteAt(0.6));
    p.drawText(QRectF(x, y, textWidth, 1000), Qt::TextWordWrap, confirm_.detail);
}
