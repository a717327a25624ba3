/*
 * Assembles the app lock as a tool: start creates the prompt model and the lock, the banner shows
 * the prompt while one is set, and watch reports its changes. Application ids, names and programs
 * all come from the desktop entries, so the settings, the prompt and the lock agree on them.
 */
#include "apps/AppLockTool.h"

#include "apps/AppLock.h"
#include "apps/AppLockSettings.h"
#include "apps/LockPrompt.h"
#include "apps/UnlockPromptView.h"
#include "platform/DesktopEntries.h"
#include "platform/Power.h"

NotchTool appLockTool() {
    NotchTool lock;
    lock.banners = {{CollapsedBanner::Kind::unlockPrompt,
                     [](const NotchToolContext& c) {
                         return shownIf(c.models.get<LockPrompts>().lockPrompt().has_value(), 118, 260);
                     },
                     [](const NotchToolContext& c, QWidget* parent) -> QWidget* {
                         auto* card = new UnlockPromptCard(c.models.get<LockPrompts>(), parent);
                         // An id without a desktop entry gets an empty icon.
                         card->view()->iconFor = [](const QString& id) {
                             const auto entry = DesktopEntries::system().forId(id);
                             return entry ? DesktopEntries::icon(*entry) : QIcon();
                         };
                         return card;
                     }}};
    // The prompt and the lock; the lock watches the front window once the
    // program attaches it to the store.
    lock.start = [](ToolServices& s) {
        s.models.keep(std::make_unique<LockPrompts>());
        AppLock& appLock = s.models.keep(std::make_unique<AppLock>(s.workspace, s.owner, s.clock));
        // Applications go by their desktop entry's id, as the usage page names them.
        DesktopEntries* entries = &s.desktopEntries;
        // The lambdas capture the entries pointer by value rather than s, as they run long after
        // start has returned. An empty answer makes AppLock use the window class itself as id.
        appLock.appIDForClass = [entries](const QString& windowClass) {
            const auto entry = entries->forWindowClass(windowClass);
            return entry ? entry->id : QString();
        };
        appLock.appNameForID = [entries](const QString& id) {
            const auto entry = entries->forId(id);
            return entry ? entry->name : QString();
        };
        appLock.programOf = [entries](const QString& id) {
            const auto entry = entries->forId(id);
            // An empty Program leaves the application recognisable by its window class.
            return entry ? AppLock::programOfEntry(*entry) : AppLock::Program{};
        };
        appLock.setNotices(s.notices);
        // Display sleep, loss of the session and system sleep all end every unlock through the
        // same slot.
        for (auto signal : {&PowerEvents::screensDidSleep, &PowerEvents::sessionDidResignActive,
                            &PowerEvents::systemWillSleep})
            QObject::connect(&s.powerEvents, signal, &appLock, &AppLock::lockAll);
    };
    lock.watch = [](const NotchToolContext& c, QObject* receiver, const std::function<void()>& changed) {
        QObject::connect(&c.models.get<LockPrompts>(), &LockPrompts::lockPromptChanged, receiver, changed);
    };
    // After the permissions and the vault.
    lock.settings = {{SettingsPane::privacy, 1, appLockSettingsCard}};
    return lock;
}
