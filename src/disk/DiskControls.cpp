#include "disk/DiskControls.h"

#include "disk/DiskScanner.h"
#include "ui/Shadow.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/Paint.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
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

QHBoxLayout* featureLine(const QString& symbol, const QString& text, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setSpacing(7);
    auto* icon = new QLabel(parent);
    icon->setPixmap(
        Symbols::pixmap(symbol, 13, QFont::Medium, Theme::diskAccent, parent->devicePixelRatioF()));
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
    const QString shown = QFontMetricsF(font).elidedText(text, elide, rect.width());
    painter.drawText(rect, int(align) | Qt::TextSingleLine, shown);
    painter.restore();
}

void paintSpinner(QPainter& painter, const QRectF& rect, int step, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c = rect.center();
    const double r = std::min(rect.width(), rect.height()) / 2;
    for (int i = 0; i < 12; ++i) {
        const double angle = (i * 30 - 90) * M_PI / 180;
        QColor spoke = color;
        // The spoke at `step` is brightest; the ones behind it fade out.
        const int age = ((step - i) % 12 + 12) % 12;
        spoke.setAlphaF(float(color.alphaF() * (1.0 - 0.75 * age / 11.0)));
        painter.setPen(QPen(spoke, std::max(1.2, r / 4), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(c + QPointF(std::cos(angle), std::sin(angle)) * r * 0.45,
                         c + QPointF(std::cos(angle), std::sin(angle)) * r);
    }
    painter.restore();
}

void paintCheckCircle(QPainter& painter, const QRectF& rect, std::optional<bool> state, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (state == std::optional<bool>(false)) {
        painter.setPen(QPen(whiteAt(0.3), 1.2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(rect.adjusted(0.6, 0.6, -0.6, -0.6));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(rect);
        Symbols::draw(painter, rect, state ? QStringLiteral("checkmark") : QStringLiteral("minus"),
                      8 * rect.width() / 16 * 1.4, QFont::Black, Qt::black);
    }
    painter.restore();
}

// MARK: DiskActionButton

DiskActionButton::DiskActionButton(const QString& title, const std::optional<QString>& symbol,
                                   const QColor& color, bool prominent, bool busy,
                                   std::function<void()> action, QWidget* parent)
    : PressButton(std::move(action), parent), title_(title), symbol_(symbol), color_(color),
      prominent_(prominent), busy_(busy), spinner_(new QTimer(this)) {
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    spinner_->setInterval(80);
    connect(spinner_, &QTimer::timeout, this, [this] {
        spin_ = (spin_ + 1) % 12;
        update();
    });
}

void DiskActionButton::setTitle(const QString& title) {
    if (title_ == title)
        return;
    title_ = title;
    setAccessibleName(title);
    updateGeometry();
    update();
}

void DiskActionButton::setSymbol(const std::optional<QString>& symbol) {
    symbol_ = symbol;
    updateGeometry();
    update();
}

void DiskActionButton::setColor(const QColor& color) {
    color_ = color;
    update();
}

void DiskActionButton::setBusy(bool busy) {
    if (busy_ == busy)
        return;
    busy_ = busy;
    updateSpinner();
    updateGeometry();
    update();
}

void DiskActionButton::updateSpinner() {
    if (busy_ && isVisible())
        spinner_->start();
    else
        spinner_->stop();
}

void DiskActionButton::showEvent(QShowEvent* event) {
    PressButton::showEvent(event);
    updateSpinner();
}

void DiskActionButton::hideEvent(QHideEvent* event) {
    PressButton::hideEvent(event);
    spinner_->stop();
}

void DiskActionButton::changeEvent(QEvent* event) {
    PressButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

QColor DiskActionButton::textColor() const {
    if (!isEnabled())
        return whiteAt(0.35);
    return prominent_ ? QColor(Qt::black) : whiteAt(0.85);
}

QColor DiskActionButton::fillColor() const {
    if (prominent_) {
        if (!isEnabled())
            return whiteAt(0.08);
        return withOpacity(color_, 1.0 - 0.15 * hoverAmount());
    }
    if (!isEnabled())
        return whiteAt(0.09);
    return whiteAt(0.09 + 0.06 * hoverAmount());
}

QColor DiskActionButton::shadowColor() const {
    if (prominent_ && isEnabled())
        return withOpacity(color_, 0.35);
    return Qt::transparent;
}

QSize DiskActionButton::sizeHint() const {
    double w = 2 * buttonPadding + QFontMetricsF(Theme::font(Theme::type::button)).horizontalAdvance(title_);
    if (busy_ || symbol_)
        w += 14 + buttonSpacing;
    // Room for the shadow below.
    return QSize(int(std::ceil(w)), int(buttonHeight) + 4);
}

void DiskActionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule(0, 0, width(), buttonHeight);
    pressStyle().apply(p, capsule);
    QPainterPath shape;
    shape.addRoundedRect(capsule, buttonHeight / 2, buttonHeight / 2);
    if (shadowColor().alpha() > 0)
        paintSoftShadow(p, shape, shadowColor(), 8, QPointF(0, 2));
    p.fillPath(shape, fillColor());
    const QFont font = Theme::font(Theme::type::button);
    double x = buttonPadding;
    const QColor ink = textColor();
    if (busy_) {
        paintSpinner(p, QRectF(x, capsule.center().y() - 7, 14, 14), spin_,
                     prominent_ && isEnabled() ? QColor(Qt::black) : QColor(Qt::white));
        x += 14 + buttonSpacing;
    } else if (symbol_) {
        Symbols::draw(p, QRectF(x, capsule.center().y() - 7, 14, 14), *symbol_, 11.5, QFont::Bold, ink);
        x += 14 + buttonSpacing;
    }
    paintLine(p, QRectF(x, 0, width() - x - buttonPadding + 2, buttonHeight), title_, font, ink);
}

// MARK: EmptyTrashButton

EmptyTrashButton::EmptyTrashButton(DiskScanner& disk, QWidget* parent)
    : DiskActionButton(
          titleFor(false, std::nullopt), QStringLiteral("xmark.bin"), Theme::diskAccent, false, false,
          [&disk] { disk.confirmEmptyTrash(); }, parent),
      disk_(disk) {
    setToolTip(QStringLiteral("Deletes everything in the Trash for good, after you confirm"));
    connect(&disk, &DiskScanner::changed, this, &EmptyTrashButton::refresh);
    refresh();
}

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
    setTitle(titleFor(disk_.emptying(), disk_.trashSize()));
    setBusy(disk_.emptying());
    setEnabled(!disk_.emptying() && disk_.trashSize() != std::optional<qint64>(0));
}

// MARK: DiskConfirmCard

DiskConfirmCard::DiskConfirmCard(DiskScanner& disk, const DiskConfirm& confirm, QWidget* parent)
    : QWidget(parent), disk_(disk), confirm_(confirm) {
    setFocusPolicy(Qt::StrongFocus);
    cancel_ = new DiskActionButton(
        QStringLiteral("Cancel"), std::nullopt, Theme::diskAccent, false, false, [this] { cancel(); }, this);
    accept_ = new DiskActionButton(
        confirm_.button, confirm_.destructive ? QStringLiteral("xmark.bin.fill") : QStringLiteral("trash"),
        color(), true, false, [this] { accept(); }, this);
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

void DiskConfirmCard::accept() {
    // Closed before the action runs, so an action that asks again shows its own card.
    const std::function<void()> action = confirm_.action;
    disk_.setConfirm(std::nullopt);
    if (action)
        action();
}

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

QRectF DiskConfirmCard::cardRect() const {
    const double h = contentHeight() + 2 * cardPadding;
    return QRectF((width() - cardWidth) / 2, (height() - h) / 2, cardWidth, h);
}

void DiskConfirmCard::layoutCard() {
    const QRectF card = cardRect();
    const double y = card.bottom() - cardPadding - buttonHeight;
    const QSize a = accept_->sizeHint(), c = cancel_->sizeHint();
    accept_->setGeometry(int(card.right() - cardPadding - a.width()), int(y), a.width(), a.height());
    cancel_->setGeometry(accept_->x() - 8 - c.width(), int(y), c.width(), c.height());
}

void DiskConfirmCard::resizeEvent(QResizeEvent*) {
    layoutCard();
}

void DiskConfirmCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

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
