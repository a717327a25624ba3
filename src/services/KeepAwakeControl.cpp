/*
 * Shows how long the display will still be kept awake, as a small text widget and as a header pill
 * that opens a menu of modes. Both widgets read the mode and end time from the KeepAwake they were
 * given and hold nothing but the last text derived from it. They refresh on its changed signal and
 * on a timer that runs from show to hide, because the minutes left shrink without any signal. A
 * menu choice goes straight to KeepAwake::set; the pill then follows through changed, not through
 * the menu.
 */
#include "services/KeepAwakeControl.h"
#include "model/SettingsWatch.h"

#include "model/Store.h"
#include "platform/Clock.h"
#include "services/HotKeys.h"
#include "ui/LiteralText.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include <cmath>

QString keepAwakeRemainingText(const KeepAwake::Mode& mode, const std::optional<QDateTime>& until,
                               const QDateTime& now, bool shortForm) {
    // An end time decides before the mode does, so the minutes shown count down to the end instead
    // of repeating the length chosen at the start.
    if (until) {
        const double left = double(now.msecsTo(*until)) / 1000.0;
        // Rounding up turns 61 seconds into 2m and 60 into 1m. The floor of 1 covers an end that
        // has just passed while the mode is still on, so neither 0m nor a negative number appears.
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
    // Two ticks fall within each minute, so many refreshes yield the same text; stopping here
    // spares the layout and the repaint.
    if (text == text_)
        return;
    text_ = text;
    // The size hint depends on the text, so the layout has to be told as well; a repaint alone
    // would leave "120m" in the room measured for another text.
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
    // The timer stood still while hidden, so the text may be long out of date and is recomputed
    // before the next tick.
    refresh();
    timer_.start();
    QWidget::showEvent(event);
}

void KeepAwakeRemaining::hideEvent(QHideEvent* event) {
    timer_.stop();
    QWidget::hideEvent(event);
}

// ---- KeepAwakeControl

KeepAwakeControl::KeepAwakeControl(KeepAwake& keepAwake, Store& store, const Clock& clock, QWidget* parent)
    : AccentPill(parent), keepAwake_(keepAwake), store_(store), clock_(clock) {
    setFocusPolicy(Qt::NoFocus);
    timer_.setInterval(KeepAwakeRemaining::refreshMs);
    connect(&timer_, &QTimer::timeout, this, &KeepAwakeControl::refresh);
    connect(&keepAwake_, &KeepAwake::changed, this, &KeepAwakeControl::refresh);
    // The tooltip spells out the hot key, so a changed shortcut has to rebuild it even though the
    // keep-awake state is the same.
    watchSettings(store_, this, [](const Preferences& p) { return p.shortcuts; }, [this] { refresh(); });
    connect(this, &AccentPill::partClicked, this, &KeepAwakeControl::showMenu);
    refresh();
}

void KeepAwakeControl::refresh() {
    remaining_ = keepAwakeRemainingText(keepAwake_.mode(), keepAwake_.until(), clock_.now(), true);
    setToolTip(toolTipText());
    Part part;
    part.symbol = symbol();
    if (isOn()) {
        part.text = QStringLiteral("Awake");
        part.number = remaining_;
    }
    part.chevron = true;
    setParts({part});
    setColors(isOn() ? PillColors::accent(yellow()) : PillColors::neutral());
}

QString KeepAwakeControl::toolTipText() const {
    if (isOn())
        return QStringLiteral("Keeping your computer awake. Click to change.");
    const HotKeyCombo combo = comboFor(ShortcutAction::keepAwake, store_.settings().shortcuts);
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
    // Timed modes are equal when their minutes are, so the tick marks the length chosen, not the
    // time left: "For 1 hour" keeps it with 5 minutes to go.
    for (const auto& [title, mode] : items)
        result.append({mode == keepAwake_.mode() ? "✓ " + title : title, mode});
    return result;
}

QMenu* KeepAwakeControl::buildMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    addMenuHeading(menu, QStringLiteral("Stop this computer from sleeping"));
    for (const auto& [title, mode] : menuItems()) {
        // The action fires long after the list from menuItems() is gone, so it captures its own
        // copy of the mode.
        const KeepAwake::Mode m = mode;
        menu->addAction(literalText(title), this, [this, m] { choose(m); });
    }
    return menu;
}

void KeepAwakeControl::choose(const KeepAwake::Mode& mode) {
    keepAwake_.set(mode);
}

void KeepAwakeControl::showMenu() {
    // The QPointer turns null once the menu is deleted, so a second click on an open menu does
    // nothing and a later one builds a new menu with the tick in the right place.
    if (menu_)
        return;
    menu_ = buildMenu(this);
    popupBelow(menu_, this);
}

void KeepAwakeControl::showEvent(QShowEvent* event) {
    refresh();
    timer_.start();
    AccentPill::showEvent(event);
}

void KeepAwakeControl::hideEvent(QHideEvent* event) {
    timer_.stop();
    AccentPill::hideEvent(event);
}
