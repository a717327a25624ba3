#include "apps/AppLockTool.h"

#include "apps/AppLockSettings.h"
#include "apps/LockPrompt.h"
#include "apps/UnlockPromptView.h"
#include "platform/DesktopEntries.h"

NotchTool appLockTool() {
    NotchTool lock;
    lock.banners = {{CollapsedBanner::Kind::unlockPrompt,
                     [](const NotchToolContext& c) {
                         return shownIf(c.models.get<LockPrompts>().lockPrompt().has_value(), 118, 260);
                     },
                     [](const NotchToolContext& c, QWidget* parent) -> QWidget* {
                         auto* card = new UnlockPromptCard(c.models.get<LockPrompts>(), parent);
                         card->view()->iconFor = [](const QString& id) {
                             const auto entry = DesktopEntries::system().forId(id);
                             return entry ? DesktopEntries::icon(*entry) : QIcon();
                         };
                         return card;
                     }}};
    lock.watch = [](const NotchToolContext& c, QObject* receiver, const std::function<void()>& changed) {
        QObject::connect(&c.models.get<LockPrompts>(), &LockPrompts::lockPromptChanged, receiver, changed);
    };
    // After the permissions and the vault.
    lock.settings = {{SettingsPane::privacy, 1, appLockSettingsCard}};
    return lock;
}
