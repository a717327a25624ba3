/*
 * Builds the cards that fill each settings pane, wiring their rows to the store and to the
 * functions handed over in the links. Rows read a setting through a getter and write it back
 * through the store; the two follow helpers bring later changes, from any source, back into the
 * widgets. settingsDetail takes a pane's own cards and slots the tools' cards between them, while
 * settingsSections turns the tools' declarations into the entries it slots in. Callbacks hold the
 * store by reference, so it has to outlive the widgets. An unset link leaves its part out or falls
 * back to a default, and several of these choices are made once, when the card is built.
 */
#include "settings/SettingsPanes.h"

#include "model/SettingsWatch.h"
#include "model/Store.h"
#include "platform/DesktopSession.h"
#include "platform/PermissionCenter.h"
#include "settings/CategoryEditor.h"
#include "settings/PermissionViews.h"
#include "settings/SettingsRows.h"
#include "settings/SettingsView.h"
#include "settings/SidebarSettings.h"
#include "tool/NotchTool.h"
#include "ui/SpringValue.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace settingsLabels {

// Zero is the stored value for "off", so it reads "Never"; 5 reads "5 min". The signature must
// stay a plain function of qint64, because settingMenu takes its label as a function pointer.
QString idle(qint64 minutes) {
    return minutes == 0 ? QStringLiteral("Never") : QString::number(minutes) + QStringLiteral(" min");
}

// As with idle, zero means the rule is off; 10 reads "10 min idle".
QString autoStop(qint64 minutes) {
    return minutes == 0 ? QStringLiteral("Never") : QString::number(minutes) + QStringLiteral(" min idle");
}

// Has no "Never" case: the focus and break menus that use it offer no zero.
QString minutes(qint64 minutes) {
    return QString::number(minutes) + QStringLiteral(" min");
}

// Anything but "main" reads as the built-in display, so the stored "auto" and an unknown value
// both give "Built-in".
QString display(const QString& choice) {
    return choice == QLatin1String("main") ? QStringLiteral("Main display") : QStringLiteral("Built-in");
}

// Only the first character changes: "tabby" becomes "Tabby", and the rest keeps its case.
QString capitalized(const QString& text) {
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

QString coatCaption(const QString& coat) {
    return QStringLiteral("Coat · ") + capitalized(coat);
}

} // namespace settingsLabels

namespace {

// Calls `refresh` whenever what `map` picks from the settings changes, for as
// long as `owner` lives.
template <class Owner, class Map> void follow(Store& store, Owner* owner, Map map, void (Owner::*refresh)()) {
    // The raw owner pointer in the callback is valid because the watch is tied to the same owner.
    // This overload makes no first call of its own, unlike the one below.
    watchSettings(store, owner, std::move(map), [owner, refresh] { (owner->*refresh)(); });
}

// For widgets whose refresh is a lambda rather than a method. A lambda cannot match the member
// pointer of the overload above, so the last argument decides which one is chosen.
template <class Map> void follow(Store& store, QWidget* owner, Map map, std::function<void()> refresh) {
    watchSettings(store, owner, std::move(map), refresh);
    // Fills the widget at once, since the watch reports changes and the widget would otherwise
    // start without its value. This call and the watch use separate copies of the function, so
    // state that must survive between runs has to be shared, as shownCoat is in coatPicker.
    refresh();
}

// Works for any bool preference: the member pointer serves to read, to write and to watch the same
// field. A click only writes to the store; the watch then refreshes the row, which also covers
// changes made elsewhere.
ToggleRow* settingToggle(Store& store, const QString& label, bool Preferences::*field) {
    auto* row = new ToggleRow(
        label, [&store, field] { return store.settings().*field; },
        [&store, field](bool on) { store.updateSettings([&](Preferences& s) { s.*field = on; }); });
    follow(
        store, row, [field](const Preferences& p) { return p.*field; }, &ToggleRow::refresh);
    return row;
}

// The counterpart of settingToggle for whole-number preferences. The options are the raw values to
// store, and optionLabel turns each into its text, so 0 can be offered as "Never".
MenuRow* settingMenu(Store& store, const QString& label, QList<qint64> options,
                     QString (*optionLabel)(qint64), qint64 Preferences::*field) {
    auto* row = new MenuRow(
        label, std::move(options), optionLabel, [&store, field] { return store.settings().*field; },
        [&store, field](qint64 value) { store.updateSettings([&](Preferences& s) { s.*field = value; }); });
    follow(
        store, row, [field](const Preferences& p) { return p.*field; }, &MenuRow::refresh);
    return row;
}

// ---- General

// Off and greyed where the desktop cannot keep windows out of a capture.
QList<QWidget*> captureRows(Store& store, const SettingsLinks& links) {
    // An unset function counts as "can hide", so the working toggle is the default and the greyed
    // one needs an explicit false.
    if (!links.canHideFromCapture || links.canHideFromCapture())
        return {settingToggle(store, QStringLiteral("Hide tallyo from screen sharing"),
                              &Preferences::hideFromCapture)};
    // The getter answers false whatever is stored and the setter does nothing, so the saved
    // hideFromCapture value is left alone and applies again where hiding is possible.
    auto* row = new ToggleRow(
        QStringLiteral("Hide tallyo from screen sharing"), [] { return false; }, [](bool) {});
    row->setEnabled(false);
    // No follow is attached to this row, so it is refreshed by hand.
    row->refresh();
    return {row, settingsLook::explanation(QStringLiteral(
                     "On X11 every program can read what is on screen, so no window can be hidden from it."))};
}

QWidget* generalCard(Store& store, const SettingsLinks& links) {
    // Built by hand instead of with settingToggle because the change has to go through
    // setLaunchAtLogin, not through a plain updateSettings.
    auto* login = new ToggleRow(
        QStringLiteral("Launch at login"), [&store] { return store.settings().launchAtLogin; },
        [&store](bool on) { store.setLaunchAtLogin(on); });
    follow(
        store, login, [](const Preferences& p) { return p.launchAtLogin; }, &ToggleRow::refresh);
    auto* name = new TextFieldRow(
        QStringLiteral("Your name"), [&store] { return store.settings().userName; },
        [&store](const QString& text) { store.updateSettings([&](Preferences& s) { s.userName = text; }); });
    follow(
        store, name, [](const Preferences& p) { return p.userName; }, &TextFieldRow::refresh);
    QList<QWidget*> rows{
        login,
        settingToggle(store, QStringLiteral("Start last task automatically"), &Preferences::resumeLastTask)};
    rows << captureRows(store, links) << name;
    return settingsLook::card(QStringLiteral("General"), rows);
}

// Returns either the bare menu row or, without a built-in display, a box holding the row and an
// explanation.
QWidget* displayRow(Store& store, const SettingsLinks& links) {
    auto* menu = new ValueMenu([&store](QMenu* m) {
        // Stores "auto" or "main"; these exact strings matter, as settingsLabels::display compares
        // against "main".
        const auto choose = [&store](const QString& choice) {
            store.updateSettings([&](Preferences& s) { s.displayChoice = choice; });
        };
        m->addAction(QStringLiteral("Built-in display (notch)"),
                     [choose] { choose(QStringLiteral("auto")); });
        m->addAction(QStringLiteral("Main display (menu bar)"), [choose] { choose(QStringLiteral("main")); });
    });
    menu->setAccessibleName(QStringLiteral("Show on"));
    // Without a built-in display the notch is on the main one: say so.
    const std::function<bool()> builtIn = links.hasBuiltInDisplay;
    follow(
        store, menu, [](const Preferences& p) { return p.displayChoice; },
        [&store, menu, builtIn] {
            const QString choice = store.settings().displayChoice;
            // Only the text is overridden, not the preference: with "auto" stored and no built-in
            // display the menu reads "Main display", and it reads "Built-in" again at a refresh
            // after such a display is found.
            menu->setValueText(
                settingsLabels::display(builtIn && !builtIn() ? QStringLiteral("main") : choice));
        });
    QWidget* label = settingsLook::label(QStringLiteral("Show on"));
    QWidget* row = settingsLook::row({label, menu}, -1, label);
    // Decided once, when the row is built, whereas the value text above asks again at each
    // refresh.
    if (!builtIn || builtIn())
        return row;
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(row);
    column->addWidget(settingsLook::explanation(
        QStringLiteral("No built-in display here: tallyo shows on the main display.")));
    return box;
}

QWidget* notchCard(Store& store, const SettingsLinks& links) {
    QList<QWidget*> rows{
        settingToggle(store, QStringLiteral("Open notch on hover"), &Preferences::hoverToExpand),
        settingToggle(store, QStringLiteral("Hide tallyo while an app is fullscreen"),
                      &Preferences::hideInFullscreen)};
    // The toggle stays usable; the notice is only added beneath it, before the display row.
    if (!links.frontWindowKnown)
        rows.append(settingsLook::explanation(
            DesktopSession::frontWindowNotice(DesktopSession::FrontWindowUse::fullscreenRule)));
    rows.append(displayRow(store, links));
    return settingsLook::card(QStringLiteral("Notch"), rows);
}

// ---- Tracking

QList<QWidget*> trackingCards(Store& store) {
    // The option lists are minutes. The two Timer menus start with 0, which their label functions
    // show as "Never"; the Focus menus have no off value.
    return {
        settingsLook::card(QStringLiteral("Timer"),
                           {settingMenu(store, QStringLiteral("Ask when idle for"), {0, 2, 5, 10, 15, 30},
                                        settingsLabels::idle, &Preferences::idleMinutes),
                            settingMenu(store, QStringLiteral("Auto-stop after"), {0, 5, 10, 15, 30, 60},
                                        settingsLabels::autoStop, &Preferences::autoStopMinutes)}),
        settingsLook::card(
            QStringLiteral("Focus"),
            {settingMenu(store, QStringLiteral("Focus length"), {15, 20, 25, 30, 45, 50, 60, 90},
                         settingsLabels::minutes, &Preferences::focusMinutes),
             settingMenu(store, QStringLiteral("Break length"), {3, 5, 10, 15, 20}, settingsLabels::minutes,
                         &Preferences::breakMinutes)}),
        settingsLook::card(QStringLiteral("Categories"), {new CategoryEditor(store)}),
    };
}

// ---- Appearance

// The chosen coat's ring brightens and its swatch grows to 1.15 on springQuick.
class CoatSwatch : public PressButton {
public:
    // The accessible name keeps the raw coat name, since coatPicker compares it with the stored
    // coat to find the chosen swatch; only the tooltip is capitalized. Changing the accessible
    // name to a display text would break the selection.
    CoatSwatch(const QString& coat, QColor color, std::function<void()> action)
        : PressButton(std::move(action)), coat_(coat), color_(color),
          selection_(new SpringValue(this, springQuick())) {
        selection_->animation()->setObjectName(QStringLiteral("swatchSelection"));
        setFixedSize(20, 20);
        setToolTip(settingsLabels::capitalized(coat));
        setAccessibleName(coat);
    }
    // Sets the state at once but only moves the spring's target, so selected() is already right
    // while the drawing still eases towards it.
    void setSelected(bool selected) {
        selected_ = selected;
        selection_->setTarget(selected ? 1.0 : 0.0);
    }
    bool selected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The circle is 16 wide inside a 20 pixel widget to leave room for growth: at 1.15 it
        // measures 18.4 and still fits.
        const QRectF circle(2, 2, 16, 16);
        const double s = selection_->value();
        pressStyle().apply(p, circle, 1.0 + 0.15 * s);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawEllipse(circle);
        p.setBrush(Qt::NoBrush);
        // Runs from 0.15 unselected to 0.9 selected. The clamp matters if the spring swings past
        // its target: at s = 1.2 the sum is 1.05, which is cut to 1.
        p.setPen(QPen(whiteAt(std::clamp(0.15 + 0.75 * s, 0.0, 1.0)), 1.5));
        // The pen is 1.5 wide and centred on its path, so an inset of half that, 0.75, puts the
        // ring's outer edge exactly on the edge of the swatch.
        p.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
    }

private:
    QString coat_;
    QColor color_;
    bool selected_ = false;
    SpringValue* selection_;
};

// Clicking a swatch only writes jorvCoat; the follow at the end then updates caption, swatches and
// preview together, so a coat changed elsewhere takes the same path.
QWidget* coatPicker(Store& store, const SettingsLinks& links) {
    auto* picker = new QWidget;
    auto* layout = new QHBoxLayout(picker);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* previewHost = new QWidget(picker);
    // The fixed size keeps the column beside it in place while the preview is swapped.
    previewHost->setFixedSize(44, 33);
    auto* previewLayout = new QVBoxLayout(previewHost);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(previewHost);

    auto* column = new QWidget(picker);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(5);
    QLabel* caption = settingsLook::label(QString());
    caption->setAccessibleName(QStringLiteral("coat caption"));
    columnLayout->addWidget(caption);
    auto* swatchRow = new QWidget(column);
    auto* swatchLayout = new QHBoxLayout(swatchRow);
    swatchLayout->setContentsMargins(0, 0, 0, 0);
    swatchLayout->setSpacing(7);
    QList<CoatSwatch*> swatches;
    // These names are the values stored in jorvCoat and the ones passed to coatColor and mascot. A
    // stored coat outside this list leaves no swatch selected.
    for (const QString& coat : {QStringLiteral("tabby"), QStringLiteral("silver"), QStringLiteral("snow"),
                                QStringLiteral("midnight"), QStringLiteral("siamese")}) {
        const QColor color = links.coatColor ? links.coatColor(coat) : Theme::grey(0.5);
        auto* swatch = new CoatSwatch(coat, color, [&store, coat] {
            store.updateSettings([&](Preferences& s) { s.jorvCoat = coat; });
        });
        swatches.append(swatch);
        swatchLayout->addWidget(swatch);
    }
    swatchLayout->addStretch(1);
    columnLayout->addWidget(swatchRow);
    layout->addWidget(column, 1);

    auto mascot = links.mascot;
    // The coat the preview was last built for. It sits behind a shared pointer because the refresh
    // function is copied, and its copies must agree on it. It starts empty, which differs from
    // every string, so the first run builds the preview.
    auto shownCoat = std::make_shared<std::optional<QString>>();
    follow(
        store, picker, [](const Preferences& p) { return p.jorvCoat; },
        [&store, caption, swatches, previewHost, previewLayout, mascot, shownCoat] {
            const QString coat = store.settings().jorvCoat;
            caption->setText(settingsLabels::coatCaption(coat));
            for (CoatSwatch* swatch : swatches)
                swatch->setSelected(swatch->accessibleName() == coat);
            // Skips the rebuild when the coat is the one already shown. Without a mascot function
            // the preview host stays empty, though its space is kept.
            if (mascot && *shownCoat != coat) {
                *shownCoat = coat;
                // takeAt hands over the layout item but not its widget, so both are disposed of
                // here: the item at once, the old mascot by deleteLater when control is back in
                // the event loop.
                while (QLayoutItem* item = previewLayout->takeAt(0)) {
                    item->widget()->deleteLater();
                    delete item;
                }
                previewLayout->addWidget(
                    mascot(MascotLook{QStringLiteral("peeking"), coat, QPointF(-0.4, 0.2)}, previewHost));
            }
        });
    return picker;
}

QList<QWidget*> appearanceCards(Store& store, const SettingsLinks& links) {
    return {
        settingsLook::card(QStringLiteral("Look"),
                           {settingToggle(store, QStringLiteral("Liquid Glass"), &Preferences::liquidGlass)}),
        settingsLook::card(QStringLiteral("Jorv"),
                           {settingToggle(store, QStringLiteral("Show Jorv"), &Preferences::showJorv),
                            coatPicker(store, links)}),
    };
}

// ---- Shortcuts

// On a Wayland session the key grabs see only X windows: which way the hot
// keys take instead, and for the command way the commands to bind.
QList<QWidget*> hotKeyWayRows(const SettingsLinks& links) {
    // The way is read once, as the card is built. Grabs, also the meaning of an unset function,
    // add no rows; the portal adds one explanation; the command way adds an explanation and a row
    // for each action.
    const HotKeyWay way = links.hotKeyWay ? links.hotKeyWay() : HotKeyWay::grabs;
    if (way == HotKeyWay::grabs)
        return {};
    if (way == HotKeyWay::portal)
        return {settingsLook::explanation(QStringLiteral(
            "On Wayland the hot keys go through your desktop's global shortcuts, which may ask "
            "you to confirm them."))};
    QList<QWidget*> rows{settingsLook::explanation(QStringLiteral(
        "On Wayland these keys work only while an X11 window is in front. For every window, add "
        "these commands as custom shortcuts in your desktop's keyboard settings:"))};
    for (const ShortcutAction action : allShortcutActions()) {
        const QString command = QStringLiteral("tallyo --action ") + shortcutActionCommand(action);
        QLabel* text = settingsLook::label(command, 11, QFont::Normal, 0.7);
        // Lets the command be selected by hand as well as copied with the button.
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Copies of the two functions, because the button outlives this call while links is a
        // reference.
        const auto copy = links.copyText;
        const auto toast = links.toast;
        auto* button = new Chip(QStringLiteral("Copy"), QStringLiteral("doc.on.doc"), false, Qt::white,
                                [copy, toast, command] {
                                    if (copy)
                                        copy(command);
                                    if (toast)
                                        toast(QStringLiteral("Copied"));
                                });
        // All these buttons are titled "Copy", so the command serves as the name that tells them
        // apart.
        button->setAccessibleName(command);
        QWidget* row = settingsLook::row({text, button}, -1, text);
        row->setAccessibleName(QStringLiteral("command ") + shortcutActionCommand(action));
        rows.append(row);
    }
    return rows;
}

// One row per action, then the fixed Esc row, the reset button and whatever hotKeyWayRows adds for
// this desktop.
QWidget* shortcutsCard(Store& store, const SettingsLinks& links) {
    QList<QWidget*> rows;
    for (const ShortcutAction action : allShortcutActions()) {
        QWidget* recorder = nullptr;
        if (links.shortcutRecorder) {
            // Made without a parent; the row it is placed in below takes it.
            recorder = links.shortcutRecorder(action, nullptr);
        } else {
            // Without the hot-key service the combination is shown, not recorded.
            auto* cap = new KeyCap(QString());
            const auto label = links.keyLabel;
            follow(
                store, cap, [](const Preferences& p) { return p.shortcuts; },
                [&store, cap, action, label] {
                    // comboFor resolves the action against the stored shortcuts at each refresh,
                    // so the cap follows a reset too. Without a keyLabel function spelledLabel
                    // writes the combination.
                    const HotKeyCombo combo = comboFor(action, store.settings().shortcuts);
                    cap->setKeys(label ? label(combo) : spelledLabel(combo));
                });
            recorder = cap;
        }
        QWidget* title = settingsLook::label(shortcutActionTitle(action));
        QWidget* row = settingsLook::row({title, recorder}, -1, title);
        row->setAccessibleName(shortcutActionRaw(action));
        rows.append(row);
    }
    rows.append(new ShortcutRow(QStringLiteral("Close notch"), QStringLiteral("Esc")));
    auto* reset = settingsTextButton(QStringLiteral("Reset to defaults"), [&store] {
        // Defaults are not written out: emptying the stored shortcuts is the reset, and an empty
        // collection is also what hides this button.
        store.updateSettings([](Preferences& s) { s.shortcuts.clear(); });
    });
    follow(
        store, reset, [](const Preferences& p) { return p.shortcuts; },
        [&store, reset] { reset->setVisible(!store.settings().shortcuts.isEmpty()); });
    rows.append(settingsLook::row({reset}));
    rows.append(hotKeyWayRows(links));
    return settingsLook::card(QStringLiteral("Shortcuts"), rows);
}

// ---- Privacy

QList<QWidget*> privacyCards(const SettingsContext& c) {
    // Passes true for dense, so the list uses its compact rows, and hands on the toast, which may
    // be unset.
    auto* permissions = new PermissionList(c.store, c.permissions, true, c.links.toast);
    return {settingsLook::card(QStringLiteral("Permissions"), {permissions})};
}

// ---- Account

QWidget* updatesCard(UpdaterControls& updater, const SettingsLinks& links) {
    auto* checks = new ToggleRow(
        QStringLiteral("Check for updates automatically"),
        [&updater] { return updater.automaticallyChecks(); },
        [&updater](bool on) { updater.setAutomaticallyChecks(on); });
    // Copied so that the chip's action does not depend on links after this function returns.
    auto collapse = links.collapse;
    // One action for both faces of the chip: "Update to ..." and "Check now" both collapse the
    // notch first and then call checkForUpdates.
    const auto check = [&updater, collapse] {
        if (collapse)
            collapse();
        updater.checkForUpdates();
    };
    auto* chip = new Chip(QString(), std::nullopt, false, Qt::white, check);
    // Sets title, symbol, tint and enabled state in both branches, since the same chip goes back
    // and forth between them and would keep leftovers of the other. A waiting update leaves the
    // chip enabled even when canCheck is false.
    const auto refresh = [&updater, checks, chip] {
        checks->refresh();
        if (const auto version = updater.available()) {
            chip->setTitle(QStringLiteral("Update to ") + *version);
            chip->setSymbol(QStringLiteral("arrow.down.circle.fill"));
            chip->setTint(Theme::mint);
            chip->setEnabled(true);
        } else {
            chip->setTitle(QStringLiteral("Check now"));
            chip->setSymbol(QStringLiteral("arrow.triangle.2.circlepath"));
            chip->setTint(Qt::white);
            chip->setEnabled(updater.canCheck());
        }
    };
    // The chip is the connection's context, so the refresh stops when the chip is destroyed. The
    // toggle it also touches sits in the same card.
    QObject::connect(&updater, &UpdaterControls::changed, chip, refresh);
    // The signal reports changes only, and the chip was made without a title, so the first state
    // is set here.
    refresh();
    return settingsLook::card(QStringLiteral("Updates"), {checks, settingsLook::row({chip}, 6)});
}

QWidget* dataCard(Store& store, const SettingsLinks& links) {
    // Makes a click action from a Store method without arguments: collapse the notch if that is
    // possible, then run the method. The links are captured by value because the chips keep the
    // action after this function has returned.
    const auto collapsed = [links, &store](void (Store::*operation)()) {
        return [links, &store, operation] {
            if (links.collapse)
                links.collapse();
            (store.*operation)();
        };
    };
    auto* exportChip = new Chip(QStringLiteral("Export"), QStringLiteral("square.and.arrow.up"), false,
                                Qt::white, collapsed(&Store::exportJSON));
    auto* csvChip = new Chip(QStringLiteral("CSV"), QStringLiteral("tablecells"), false, Qt::white,
                             collapsed(&Store::exportCSV));
    auto* importChip = new Chip(QStringLiteral("Import"), QStringLiteral("square.and.arrow.down"), false,
                                Qt::white, collapsed(&Store::importJSON));
    auto reveal = links.revealFile;
    // Not wrapped in collapsed, so the notch stays open here; without a revealFile function the
    // click does nothing.
    auto* showChip =
        new Chip(QStringLiteral("Show file"), QStringLiteral("folder"), false, Qt::white, [reveal, &store] {
            if (reveal)
                reveal(store.dataFile());
        });
    auto* clearChip = new Chip(QStringLiteral("Clear data"), QStringLiteral("trash"), false, Theme::red,
                               collapsed(&Store::clearAll));
    return settingsLook::card(QStringLiteral("Data"),
                              {settingsLook::explanation(QStringLiteral(
                                   "Everything lives in one JSON file on this computer. No account, no "
                                   "cloud. Passwords are never included in exports.")),
                               settingsLook::row({exportChip, csvChip, importChip}, 6), settingsLook::row({showChip, clearChip}, 6)});
}

QList<QWidget*> accountCards(const SettingsContext& c) {
    QList<QWidget*> cards;
    // Checked only while the pane is being built: an updater that starts later gets its card the
    // next time the cards are made.
    if (c.links.updater && c.links.updater->isRunning())
        cards.append(updatesCard(*c.links.updater, c.links));
    cards.append(dataCard(c.store, c.links));
    return cards;
}

// The pane's own cards, without the tools'.
QList<QWidget*> paneCards(SettingsPane pane, const SettingsContext& c) {
    // There is no default case, so a compiler that checks switches can point out a new pane
    // without a branch.
    switch (pane) {
    case SettingsPane::general:
        return {generalCard(c.store, c.links), notchCard(c.store, c.links)};
    case SettingsPane::sidebar:
        return {new SidebarSettings(c.store)};
    case SettingsPane::tracking:
        return trackingCards(c.store);
    case SettingsPane::appearance:
        return appearanceCards(c.store, c.links);
    case SettingsPane::shortcuts:
        return {shortcutsCard(c.store, c.links)};
    case SettingsPane::privacy:
        return privacyCards(c);
    case SettingsPane::telegram:
        // No cards of its own: this pane consists entirely of the sections that settingsDetail
        // adds.
        return {};
    case SettingsPane::account:
        return accountCards(c);
    }
    return {};
}

} // namespace

// A section's place counts the own cards that come before it: 0 is ahead of the first, 1 right
// after it. With two own cards, place 9 is clamped to 2 and lands at the end, and -1 becomes 0.
// Sections sharing a place keep their order in the list.
QList<QWidget*> settingsDetail(SettingsPane pane, const SettingsContext& c) {
    const QList<QWidget*> own = paneCards(pane, c);
    QList<QWidget*> cards;
    // Runs one step beyond the last own card, so that sections placed at the end, or on a pane
    // without own cards, still get their turn.
    for (qsizetype place = 0; place <= own.size(); ++place) {
        for (const SettingsLinks::Section& section : c.links.sections) {
            // The clamped place equals exactly one value of the outer loop, so each matching
            // section builds its card once per call.
            if (section.pane != pane || !section.card ||
                std::clamp<qsizetype>(section.place, 0, own.size()) != place)
                continue;
            // A section may decline by returning null and is then left out.
            if (QWidget* card = section.card())
                cards.append(card);
        }
        if (place < own.size())
            cards.append(own[place]);
    }
    return cards;
}

// Flattens the tools' sections, tool by tool and in each tool's order, which later decides between
// sections with the same pane and place.
QList<SettingsLinks::Section> settingsSections(const QList<NotchTool>& tools, const NotchToolContext& context,
                                               const SettingsLinks& links) {
    QList<SettingsLinks::Section> sections;
    for (const NotchTool& tool : tools)
        for (const SettingsSection& section : tool.settings) {
            if (!section.card)
                continue;
            // Nothing is built yet; the card is made when settingsDetail calls the function. It
            // holds copies of the context, collapse and toast, so those two links have to be set
            // before this call: a later change to links does not reach the sections.
            sections.append({section.pane, section.place,
                             [context, card = section.card, collapse = links.collapse, toast = links.toast] {
                                 return card(SettingsSectionContext{context, collapse, toast});
                             }});
        }
    return sections;
}
