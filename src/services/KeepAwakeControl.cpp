#include "services/KeepAwakeControl.h"

#include "model/Store.h"
#include "platform/Clock.h"
#include "services/HotKeys.h"
#include "ui/Colors.h"
#include "ui/Controls.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include <cmath>

QString keepAwakeRemainingText(const KeepAwake::Mode& mode, const std::optional<QDateTime>& until,
                               const QDateTime& now, bool shortForm) {
    if (until) {
        const double left = double(now.msecsTo(*until)) / 1000.0;
        const qint64 n = std::max<qint64>(1, qint64(std::ceil(left / 60.0)));
        return shortForm ? QString(QString::number(n) + "m") : QString("· " + QString::number(n) + "m left");
    }
    if (mode.isOff())
        return {};
    return shortForm ? QStringLiteral("∞") : QStringLiteral("· until off");
}

// ---- KeepAwakeRemaining

KeepAwakeRemaining::KeepAwakeRemaining(KeepAwake& keepAwake, const Clock& clock, bool shortForm,
                                       const QFont& font, const QColor& color, QWidget* parent)
    : QWidget(parent), keepAwake_(keepAwake), clock_(clock), short_(shortForm), font_(font), color_(color) {
    timer_.setInterval(refreshMs);
    connect(&timer_, &QTimer::timeout, this, &KeepAwakeRemaining::refresh);
    connect(&keepAwake_, &KeepAwake::changed, this, &KeepAwakeRemaining::refresh);
    refresh();
}

void KeepAwakeRemaining::refresh() {
    const QString text = keepAwakeRemainingText(keepAwake_.mode(), keepAwake_.until(), clock_.now(), short_);
    if (text == text_)
        return;
    text_ = text;
    updateGeometry();
    update();
}

QSize KeepAwakeRemaining::sizeHint() const {
    if (text_.isEmpty())
        return {0, 0};
    const QFontMetricsF m(font_);
    return {int(std::ceil(Symbols::tabularWidth(text_, font_))), int(std::ceil(m.height()))};
}

void KeepAwakeRemaining::paintEvent(QPaintEvent*) {
    if (text_.isEmpty())
        return;
    QPainter p(this);
    p.setPen(color_);
    const QFontMetricsF m(font_);
    Symbols::drawTabular(p, QPointF(0, (height() - m.height()) / 2), text_, font_);
}

void KeepAwakeRemaining::showEvent(QShowEvent* event) {
    refresh();
    timer_.start();
    QWidget::showEvent(event);
}

void KeepAwakeRemaining::hideEvent(QHideEvent* event) {
    timer_.stop();
    QWidget::hideEvent(event);
}

// ---- KeepAwakeControl

namespace {
constexpr double padding = 9;
constexpr double spacing = 5;
constexpr double innerSpacing = 3;
constexpr double symbolSize = 10.5;
constexpr double chevronSize = 7;
constexpr int pillHeight = 24;

QFont labelFont() {
    return Symbols::systemFont(11, QFont::DemiBold);
}

const QString awakeText = QStringLiteral("Awake");
} // namespace

KeepAwakeControl::KeepAwakeControl(KeepAwake& keepAwake, Store& store, const Clock& clock, QWidget* parent)
    : QAbstractButton(parent), keepAwake_(keepAwake), store_(store), clock_(clock),
      hover_(new QuickValue(this, 0.0)) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    timer_.setInterval(KeepAwakeRemaining::refreshMs);
    connect(&timer_, &QTimer::timeout, this, &KeepAwakeControl::refresh);
    connect(&keepAwake_, &KeepAwake::changed, this, &KeepAwakeControl::refresh);
    connect(&store_, &Store::settingsChanged, this, &KeepAwakeControl::refresh);
    connect(this, &QAbstractButton::clicked, this, &KeepAwakeControl::openMenu);
    refresh();
}

QColor KeepAwakeControl::yellow() {
    return colorFromHex(QStringLiteral("#FFD43B"));
}

void KeepAwakeControl::refresh() {
    remaining_ = keepAwakeRemainingText(keepAwake_.mode(), keepAwake_.until(), clock_.now(), true);
    setToolTip(toolTipText());
    setFixedSize(sizeHint());
    update();
}

QString KeepAwakeControl::toolTipText() const {
    if (isOn())
        return QStringLiteral("Keeping your computer awake. Click to change.");
    const auto& shortcuts = store_.settings().shortcuts;
    const auto it = shortcuts.constFind(shortcutActionRaw(ShortcutAction::keepAwake));
    const HotKeyCombo combo = it != shortcuts.constEnd() ? *it : HotKeyCombo{40, 6144};
    return "Sleeping normally. Click to keep your computer and display awake (" +
           HotKeys::modifierSymbols(combo.modifiers) + HotKeys::keyName(combo.keyCode) + " toggles)";
}

QList<QPair<QString, KeepAwake::Mode>> KeepAwakeControl::menuItems() const {
    using M = KeepAwake::Mode;
    const QList<QPair<QString, M>> items{{"Off", M::offMode()},
                                         {"For 30 minutes", M::forMinutes(30)},
                                         {"For 1 hour", M::forMinutes(60)},
                                         {"For 2 hours", M::forMinutes(120)},
                                         {"Until I turn it off", M::indefiniteMode()}};
    QList<QPair<QString, M>> result;
    for (const auto& [title, mode] : items)
        result.append({mode == keepAwake_.mode() ? "✓ " + title : title, mode});
    return result;
}

QMenu* KeepAwakeControl::buildMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->addSection(QStringLiteral("Stop this computer from sleeping"));
    for (const auto& [title, mode] : menuItems()) {
        const KeepAwake::Mode m = mode;
        menu->addAction(title, this, [this, m] { choose(m); });
    }
    return menu;
}

void KeepAwakeControl::choose(const KeepAwake::Mode& mode) {
    keepAwake_.set(mode);
}

void KeepAwakeControl::openMenu() {
    QMenu* menu = buildMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(QPoint(0, pillHeight)));
}

QColor KeepAwakeControl::contentColor() const {
    return isOn() ? yellow() : whiteAt(0.60);
}

QColor KeepAwakeControl::fillColor() const {
    const double h = hover_->value();
    return isOn() ? withOpacity(yellow(), 0.15 + 0.09 * h) : whiteAt(0.05 + 0.05 * h);
}

QColor KeepAwakeControl::borderColor() const {
    return isOn() ? withOpacity(yellow(), 0.30) : QColor(Qt::transparent);
}

QSize KeepAwakeControl::sizeHint() const {
    double w = 2 * padding + symbolSize + spacing + chevronSize;
    if (isOn()) {
        const QFont f = labelFont();
        w += spacing + QFontMetricsF(f).horizontalAdvance(awakeText) + innerSpacing +
             Symbols::tabularWidth(remaining_, f);
    }
    return {int(std::ceil(w)), pillHeight};
}

void KeepAwakeControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    paintCapsule(p, r, fillColor(), borderColor());
    const QColor content = contentColor();
    double x = padding;
    Symbols::draw(p, QRectF(x, 0, symbolSize, r.height()), symbol(), symbolSize, QFont::Bold, content);
    x += symbolSize + spacing;
    if (isOn()) {
        const QFont f = labelFont();
        const QFontMetricsF m(f);
        const double top = (r.height() - m.height()) / 2;
        p.setPen(content);
        p.setFont(f);
        p.drawText(QPointF(x, top + m.ascent()), awakeText);
        x += m.horizontalAdvance(awakeText) + innerSpacing;
        Symbols::drawTabular(p, QPointF(x, top), remaining_, f);
        x += Symbols::tabularWidth(remaining_, f) + spacing;
    }
    QColor chevron = content;
    chevron.setAlphaF(chevron.alphaF() * 0.6f);
    Symbols::draw(p, QRectF(x, 0, chevronSize, r.height()), QStringLiteral("chevron.down"), chevronSize,
                  QFont::Bold, chevron);
}

void KeepAwakeControl::enterEvent(QEnterEvent* event) {
    hover_->setTarget(1.0);
    QAbstractButton::enterEvent(event);
}

void KeepAwakeControl::leaveEvent(QEvent* event) {
    hover_->setTarget(0.0);
    QAbstractButton::leaveEvent(event);
}

void KeepAwakeControl::showEvent(QShowEvent* event) {
    refresh();
    timer_.start();
    QAbstractButton::showEvent(event);
}

void KeepAwakeControl::hideEvent(QHideEvent* event) {
    timer_.stop();
    QAbstractButton::hideEvent(event);
}
