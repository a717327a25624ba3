/*
 * Gathers the running program's services into one SettingsLinks value made mostly of lambdas, so
 * the settings code can call them without knowing their classes. Optional services are looked up
 * in the context's models, and a link whose service or model is absent is left unset. The lambdas
 * run long after settingsLinks() has returned, so what they capture decides what must stay alive.
 * UpdaterLink does the same job for the updater as an object, since its state also changes by
 * itself and has to be announced.
 */
#include "app/SettingsWiring.h"

#include "app/ToolLinks.h"
#include "tool/NotchModel.h"
#include "app/NotchTools.h"
#include "app/ShortcutRecorder.h"
#include "app/Updater.h"
#include "mascot/JorvCoat.h"
#include "mascot/JorvSprite.h"
#include "model/Store.h"
#include "platform/FileManager.h"
#include "platform/Screens.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"
#include "services/HotKeys.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

UpdaterLink::UpdaterLink(Updater& updater, QObject* parent) : UpdaterControls(parent), updater_(updater) {
    // Four separate signals end in the one changed(), which carries no detail: a listener has to
    // read the getters again to learn what is different.
    for (auto signal :
         {&Updater::availableChanged, &Updater::canCheckChanged,
          &Updater::automaticallyChecksForUpdatesChanged, &Updater::automaticallyDownloadsUpdatesChanged})
        connect(&updater_, signal, this, &UpdaterControls::changed);
}

bool UpdaterLink::isRunning() const {
    return updater_.hasEngine();
}
bool UpdaterLink::automaticallyChecks() const {
    return updater_.automaticallyChecksForUpdates();
}
void UpdaterLink::setAutomaticallyChecks(bool on) {
    updater_.setAutomaticallyChecksForUpdates(on);
}
bool UpdaterLink::automaticallyDownloads() const {
    return updater_.automaticallyDownloadsUpdates();
}
void UpdaterLink::setAutomaticallyDownloads(bool on) {
    updater_.setAutomaticallyDownloadsUpdates(on);
}
std::optional<QString> UpdaterLink::available() const {
    return updater_.available();
}
bool UpdaterLink::canCheck() const {
    return updater_.canCheck();
}
void UpdaterLink::checkForUpdates() {
    updater_.checkForUpdates();
}

namespace {

// Any name other than "walking", an empty or unknown one included, gives peeking.
JorvMood moodNamed(const QString& name) {
    return name == QLatin1String("walking") ? JorvMood::walking : JorvMood::peeking;
}

} // namespace

SettingsLinks settingsLinks(const NotchToolContext& context, NotchModel* model) {
    SettingsLinks links;
    // The lambdas capture these addresses and not context itself, so the store and the tool models
    // must outlive the returned links.
    Store* store = &context.store;
    ToolModels* features = &context.models;
    const Clock* clock = &context.clock;
    // Turns null when the model is destroyed, so a late call to a pane link does nothing, or
    // answers "general", instead of reaching a dead object.
    QPointer<NotchModel> notch(model);
    if (model) {
        links.pane = [notch] { return notch ? notch->settingsPane() : QStringLiteral("general"); };
        links.setPane = [notch](const QString& pane) {
            if (notch)
                notch->setSettingsPane(pane);
        };
        links.watchPane = [notch](QObject* receiver, std::function<void()> changed) {
            // With receiver as the context object, the connection ends by itself when either side
            // is destroyed.
            if (notch)
                QObject::connect(notch, &NotchModel::settingsPaneChanged, receiver, std::move(changed));
        };
        links.collapse = [notch] {
            if (notch)
                notch->collapse();
        };
        links.toast = [notch](const QString& text) {
            if (notch)
                notch->toast(text);
        };
        if (HotKeys* hotKeys = features->find<HotKeys>()) {
            links.shortcutRecorder = [store, notch, hotKeys](ShortcutAction action,
                                                             QWidget* parent) -> QWidget* {
                return new ShortcutRecorder(*store, *notch, *hotKeys, action, parent);
            };
        }
    }
    links.quit = [] { QCoreApplication::quit(); };
    links.mascot = [clock](const MascotLook& look, QWidget* parent) -> QWidget* {
        auto* cat = new JorvSprite(*clock, parent);
        cat->setMood(moodNamed(look.mood));
        cat->setCoatName(look.coat);
        cat->setFacingRight(true);
        // Copied out because look is a reference that may be gone by the time the sprite asks for
        // its gaze.
        const QPointF gaze = look.look;
        cat->setLook([gaze] { return gaze; });
        return cat;
    };
    links.coatColor = [](const QString& coat) { return JorvCoat::named(coat).base; };
    links.keyLabel = &HotKeys::label;
    if (HotKeyWays* ways = features->find<HotKeyWays>())
        links.hotKeyWay = ways->current;
    links.frontWindowKnown = features->frontWindowKnown;
    if (Pasteboard* pasteboard = features->find<Pasteboard>())
        links.copyText = [pasteboard](const QString& text) { pasteboard->writeText(text); };
    links.updater = features->find<UpdaterControls>();
    links.revealFile = [](const QString& path) { revealInFileManager(path); };
    // Every X client reads every window's pixels (see WindowSharing::system()).
    links.canHideFromCapture = [] { return false; };
    // The rule that places the notch: a screen with a camera housing.
    links.hasBuiltInDisplay = [] {
        // Screens are read at every call, so a display added later counts. With top insets of 0
        // and 32 the answer is true; with 0 alone, or no screens, it is false.
        const QList<ScreenInfo> screens = Screens::system().screens();
        return std::any_of(screens.begin(), screens.end(),
                           [](const ScreenInfo& s) { return s.safeAreaTop > 0; });
    };
    // Has to stay last: the sections are built from links as filled so far, so a link set below
    // this would not be there for them.
    links.sections = settingsSections(notchTools(), context, links);
    return links;
}
