/*
 * Builds the page's panel of automatic rules: switches for boolean preferences and, below two of
 * them, pickers that tie a task category or a time of day to a saved mix. The builders take
 * pointers to members of Preferences, so one function serves every switch and one serves both
 * maps. A choice is written to the store first, and rulesChanged() then tells the backdrop to act
 * on it. rebuildRules() recreates all rows and, along the way, their text copy in ruleRows_.
 */
#include "backdrop/BackdropView.h"

#include "backdrop/Backdrop.h"
#include "backdrop/BackdropPieces.h"
#include "model/Json.h"
#include "model/Store.h"
#include "ui/Colors.h"
#include "ui/Controls.h"
#include "ui/LiteralText.h"
#include "ui/SymbolView.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTimer>

using namespace backdropPieces;

namespace {

// Label text for a period's hours. Night leaves the switch and shares the final return, so every
// path yields a text; its range runs past midnight.
QString rawHours(BackdropDaypart part) {
    switch (part) {
    case BackdropDaypart::morning:
        return QStringLiteral("5\u201312");
    case BackdropDaypart::afternoon:
        return QStringLiteral("12\u201317");
    case BackdropDaypart::evening:
        return QStringLiteral("17\u201322");
    case BackdropDaypart::night:
        break;
    }
    return QStringLiteral("22\u20135");
}

} // namespace

// Builds one switch row for the preference that `key` points to. It also appends the row's text to
// ruleRows_, so calls must come in the order in which the rows are shown.
QWidget* BackdropView::switchRow(const QString& title, const QString& help, bool Preferences::*key) {
    auto* row = new QWidget;
    row->setFixedHeight(26);
    row->setToolTip(help);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    QLabel* t = textLabel(title, {Theme::TextStyle{11.5, QFont::Normal}, whiteAt(0.7)}, row);
    t->setWordWrap(true);
    h->addWidget(t, 1);
    auto* toggle = new ToggleSwitch(row);
    // An empty mix has no layer to take a colour from, so the switch falls back to blue.
    toggle->setTint(c_.backdrop.mixLayers().isEmpty() ? Theme::blue : mixTint());
    toggle->setChecked(c_.store.settings().*key);
    connect(toggle, &ToggleSwitch::clicked, this, [this, key](bool on) {
        // The write waits until the toggle's click signal has returned, so a rebuild that follows
        // does not discard the toggle in the middle of its own handler. `on` is copied for that
        // reason.
        QTimer::singleShot(0, this, [this, key, on] {
            c_.store.updateSettings([&](Preferences& p) { p.*key = on; });
            c_.backdrop.rulesChanged();
        });
    });
    h->addWidget(toggle);
    ruleRows_ << title + (c_.store.settings().*key ? QStringLiteral(" [on]") : QStringLiteral(" [off]"));
    return row;
}

// Builds the button that chooses the preset stored under `key` in one of the two maps. A missing
// key stands for the `none` choice.
QWidget* BackdropView::picker(QMap<QString, QUuid> Preferences::*map, const QString& key,
                              const QString& none) {
    // value() gives a null id for a missing key, so the loop also asks contains() before it
    // accepts a match. A stored id whose preset is not on offer shows as `none`, but its entry
    // stays until the user picks something.
    const auto stored = (c_.store.settings().*map).value(key);
    std::optional<BackdropPreset> selected;
    const QList<BackdropPreset> offered = c_.backdrop.availablePresets();
    for (const BackdropPreset& p : offered)
        if ((c_.store.settings().*map).contains(key) && p.id == stored) {
            selected = p;
            break;
        }
    // The menu is created by this callback, which holds copies of the offered presets and the
    // selection. Its check mark therefore shows the state when the button was built.
    auto* button = new MenuButton([this, map, key, none, offered, selected](QWidget* parent) {
        auto* menu = new QMenu(parent);
        menu->addAction(literalText((selected ? QString() : QStringLiteral("\u2713 ")) + none),
                        [this, map, key] {
                            // Choosing `none` removes the entry instead of storing an empty id, in
                            // keeping with the contains() test above.
                            c_.store.updateSettings([&](Preferences& p) { (p.*map).remove(key); });
                            c_.backdrop.rulesChanged();
                        });
        menu->addSeparator();
        for (const BackdropPreset& preset : offered) {
            const bool chosen = selected && selected->id == preset.id;
            menu->addAction(literalText((chosen ? QStringLiteral("\u2713 ") : QString()) + preset.name),
                            [this, map, key, preset] {
                                c_.store.updateSettings(
                                    [&](Preferences& p) { (p.*map).insert(key, preset.id); });
                                c_.backdrop.rulesChanged();
                            });
        }
        return menu;
    });
    button->setLabel(selected ? selected->name : none);
    return button;
}

// Recreates the whole panel. The pickers of the first two switches exist only while their switch
// is on, so turning one on or off changes the number of rows.
void BackdropView::rebuildRules() {
    clear(rulesBox_);
    ruleRows_.clear();
    const Preferences p = c_.store.settings();
    // Adds an inset row below a switch. The picker arrives without a parent and is handed to the
    // row, so it goes when clear() discards the row.
    auto indented = [this](const QString& text, const std::optional<QColor>& dot, QWidget* pick) {
        auto* row = new QWidget;
        row->setFixedHeight(22);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(10, 0, 0, 0);
        h->setSpacing(6);
        if (dot) {
            auto* d = symbolView({}, 6, QFont::Normal, *dot, 6, row);
            d->setFixedSize(6, 6);
            // The dot is simply the widget's background: auto-fill paints its 6 by 6 area in the
            // palette's Window colour.
            d->setAutoFillBackground(true);
            QPalette pal = d->palette();
            pal.setColor(QPalette::Window, *dot);
            d->setPalette(pal);
            h->addWidget(d);
        }
        h->addWidget(textLabel(text, {Theme::type::small, whiteAt(0.5)}, row), 1);
        pick->setParent(row);
        h->addWidget(pick);
        ruleRows_ << QStringLiteral("  ") + text;
        rulesBox_->addWidget(row);
    };
    rulesBox_->addWidget(switchRow(
        QStringLiteral("Start with the task timer"),
        QStringLiteral("Plays when a task timer or focus session starts and fades out when it stops"),
        &Preferences::backdropFollowTimer));
    if (p.backdropFollowTimer)
        for (const TaskCategory& category : c_.store.categories())
            indented(category.name, colorFromHex(category.colorHex),
                     picker(&Preferences::backdropCategoryPresets, json::uuidText(category.id),
                            QStringLiteral("Current mix")));
    rulesBox_->addWidget(switchRow(
        QStringLiteral("Change with the time of day"),
        QStringLiteral("Crossfades to a different mix in the morning, afternoon, evening and night"),
        &Preferences::backdropSchedule));
    if (p.backdropSchedule)
        for (const BackdropDaypart part : allBackdropDayparts())
            indented(title(part) + u' ' + kDot + u' ' + rawHours(part), std::nullopt,
                     picker(&Preferences::backdropDayparts, rawValue(part), QStringLiteral("Keep playing")));
    auto* divider = new QWidget;
    divider->setFixedHeight(9);
    rulesBox_->addWidget(divider);
    rulesBox_->addWidget(switchRow(QStringLiteral("Quieter while music plays"),
                                   QStringLiteral("Drops to a third while music is playing"),
                                   &Preferences::backdropDuckMusic));
    rulesBox_->addWidget(switchRow(QStringLiteral("Pause during calls"),
                                   QStringLiteral("Fades out when a call app is using the microphone"),
                                   &Preferences::backdropPauseForCalls));
    rulesBox_->addWidget(switchRow(QStringLiteral("Pause when the computer sleeps"),
                                   QStringLiteral("Also when the displays turn off or the screen locks"),
                                   &Preferences::backdropPauseWhenAway));
    rulesBox_->addWidget(switchRow(
        QStringLiteral("Jorv joins in"),
        QStringLiteral("An umbrella in the rain, a fire to sit by, a coffee in the caf\u00e9\u2026"),
        &Preferences::backdropReactions));
    rulesBox_->addWidget(switchRow(QStringLiteral("Show in the closed notch"),
                                   QStringLiteral("A small visualiser beside the notch while Backdrop plays"),
                                   &Preferences::backdropInNotch));
}

// The rows as of the last rebuild, top to bottom: switches read like "Pause during calls [on]",
// and picker rows start with two spaces.
QStringList BackdropView::ruleRows() const {
    return ruleRows_;
}
