/*
 * Keeps one tool's button in step with the selected tab, the tool's contents and the shortcuts,
 * and turns a click into a change of tab. Signals from the model and the settings end in
 * refresh(), which works out symbol, highlight and help afresh, so it may run at any time. With
 * labelOnHover_ set, the mouse handlers narrow the hover to the round button and emit
 * labelChanged(), upon which the listener asks showsLabel() again.
 */
#include "app/TabButton.h"
#include "model/SettingsWatch.h"

#include "app/NotchTools.h"
#include "model/Store.h"
#include "services/HotKeys.h"
#include "ui/Symbols.h"
#include "ui/TabTable.h"

#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>

#include <cmath>

TabButton::TabButton(Store& store, NotchModel& model, NotchModel::Tab tab,
                     std::optional<QString> symbolOverride, std::optional<QString> helpOverride,
                     bool labelOnHover, bool compact, QWidget* parent)
    : IconButton(QString(), false, Qt::white, 12.5, QString(), compact ? 24 : 26, {}, parent), store_(store),
      model_(model), tab_(tab), symbolOverride_(std::move(symbolOverride)),
      helpOverride_(std::move(helpOverride)), labelOnHover_(labelOnHover) {
    setAction([this] { select(); });
    // Without tracking, move events come only while a mouse button is held, and the label would
    // miss the pointer crossing the circle's edge.
    if (labelOnHover_)
        setMouseTracking(true);
    connect(&model_, &NotchModel::tabChanged, this, &TabButton::refresh);
    connect(&model_, &NotchModel::changed, this, &TabButton::refresh);
    // The help text quotes the hot key, so a changed shortcut has to refresh it.
    watchSettings(store_, this, [](const Preferences& p) { return p.shortcuts; }, [this] { refresh(); });
    refresh();
}

QString TabButton::labelTitle() const {
    return notchTool(tab_).title();
}

double TabButton::labelWidth(const QString& title) {
    QFontMetricsF metrics(Symbols::systemFont(11.5, QFont::DemiBold));
    // Measured in the font RailLabel paints with, so the two must change together. The 20 leaves
    // 10 on each side of the centred title.
    return std::ceil(metrics.horizontalAdvance(title)) + 20;
}

QString TabButton::helpText() const {
    const QString raw = NotchModel::tabRaw(tab_);
    QString hotKey;
    if (auto hot = tabTable::hotKeyHelp(raw)) {
        if (const auto action = shortcutActionFromRaw(hot->action))
            hotKey = HotKeys::label(comboFor(*action, store_.settings().shortcuts));
    }
    return tabTable::helpText(raw, hotKey);
}

void TabButton::refresh() {
    setSymbol(symbolOverride_.value_or(notchTool(tab_).symbol(model_.toolHoldsItems(tab_))));
    setActive(model_.tab() == tab_);
    // A rail button's name floats beside it: a tooltip would name it twice.
    const QString help = helpOverride_.value_or(helpText());
    setHelp(labelOnHover_ ? QString() : help);
    // Set even where the tooltip is left out, so a screen reader still gets the help.
    setAccessibleDescription(help);
}

void TabButton::select() {
    // Today clicked while it is open closes the task shown in it. Tested before setTab(), after
    // which the condition would hold for each click on this button.
    if (tab_ == NotchModel::Tab::today && model_.tab() == NotchModel::Tab::today)
        model_.setDetailTaskID(std::nullopt);
    model_.setTab(tab_);
}

QMenu* TabButton::buildMenu(QWidget* parent) {
    if (!labelOnHover_ || tab_ == NotchModel::Tab::settings)
        return nullptr;
    const QString raw = NotchModel::tabRaw(tab_);
    auto* menu = new QMenu(parent);
    const bool pinned = store_.settings().pinnedTools.contains(raw);
    // The actions hold the store and the model, not this button: pinning or hiding rebuilds the
    // rail, which may remove the button the menu was opened from.
    Store* store = &store_;
    NotchModel* model = &model_;
    menu->addAction(pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin to Top"),
                    [store, raw] { store->togglePin(raw); });
    menu->addAction(QStringLiteral("Hide from Sidebar"), [store, raw] { store->setHidden(raw, true); });
    menu->addSeparator();
    menu->addAction(QString::fromUtf8("Customize Sidebar…"), [model] {
        model->setSettingsPane(QStringLiteral("sidebar"));
        model->setTab(NotchModel::Tab::settings);
    });
    return menu;
}

void TabButton::enterEvent(QEnterEvent* event) {
    IconButton::enterEvent(event);
    if (labelOnHover_) {
        // Only where a click selects it: the rail's buttons touch, and at
        // their corners the pointer is over no circle.
        setHovered(hitButton(event->position().toPoint()));
        Q_EMIT labelChanged();
    }
}

void TabButton::leaveEvent(QEvent* event) {
    IconButton::leaveEvent(event);
    // Leaving ends the dismissal, so the next visit shows the name again.
    labelDismissed_ = false;
    if (labelOnHover_)
        Q_EMIT labelChanged();
}

void TabButton::mouseMoveEvent(QMouseEvent* event) {
    IconButton::mouseMoveEvent(event);
    if (!labelOnHover_)
        return;
    const bool over = hitButton(event->position().toPoint());
    // Only a crossing of the circle's edge is announced, so the label is not placed anew with each
    // move.
    if (over != hovered()) {
        setHovered(over);
        Q_EMIT labelChanged();
    }
}

void TabButton::mousePressEvent(QMouseEvent* event) {
    IconButton::mousePressEvent(event);
    // The click opens the tool's page; its name would only cover it.
    if (labelOnHover_ && event->button() == Qt::LeftButton && hitButton(event->position().toPoint()) &&
        !labelDismissed_) {
        labelDismissed_ = true;
        Q_EMIT labelChanged();
    }
}

void TabButton::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = buildMenu(this);
    // An ignored event goes on to the parent widget, which may answer the right click itself.
    if (!menu) {
        event->ignore();
        return;
    }
    // popup() returns at once, so the menu has to outlive this call and delete itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
