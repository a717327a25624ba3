#include "passwords/PasswordsTool.h"

#include "model/Store.h"
#include "passwords/AutoFill.h"
#include "passwords/PasswordsSettings.h"
#include "passwords/PasswordsView.h"
#include "passwords/Vault.h"
#include "platform/Dialogs.h"
#include "platform/Power.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

QWidget* passwordsPage(const NotchToolContext& c, NotchModel& model, QWidget* parent) {
    Vault* vault = c.models.find<Vault>();
    AutoFill* fill = c.models.find<AutoFill>();
    Dialogs* dialogs = c.models.find<Dialogs>();
    if (!vault || !fill || !dialogs)
        return nullptr;
    Store* store = &c.store;
    QWidget* view = new PasswordsView(PasswordsLinks{
                                          .vault = *vault,
                                          .fill = *fill,
                                          .clock = c.clock,
                                          .dialogs = *dialogs,
                                          .toast = toastsTo(model),
                                          .collapse = collapses(model),
                                          .shortcutText =
                                              [store] {
                                                  const QString key =
                                                      shortcutActionRaw(ShortcutAction::passwords);
                                                  return hotKeyLabel(store->settings().shortcuts.value(
                                                      key, defaultCombo(ShortcutAction::passwords)));
                                              },
                                          .openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); },
                                      },
                                      parent);
    // Fill goes into the front window, which may not be known here.
    if (!c.models.frontWindowKnown)
        return underNotice(view, DesktopSession::FrontWindowUse::fill, parent);
    return view;
}

} // namespace

NotchTool passwordsTool() {
    NotchTool passwords;
    passwords.tab = NotchModel::Tab::passwords;
    passwords.row = {.title = "Passwords",
                     .symbol = "key.fill",
                     .blurb = "Encrypted logins with autofill",
                     .hotKeyHelp = "Passwords",
                     .group = 1,
                     .place = 3};
    // The window in front is remembered before the notch takes the keyboard.
    passwords.hotKeys = {
        {ShortcutAction::passwords,
         {35, HotKeyCombo::control | HotKeyCombo::option},
         4,
         [](const NotchToolContext& c, NotchModel& model) {
             if (AutoFill* fill = c.models.find<AutoFill>())
                 fill->rememberFrontApp();
             model.expand(NotchModel::Tab::passwords);
             if (Vault* vault = c.models.find<Vault>())
                 vault->unlock();
         }},
    };
    // Cheap to make: nothing is read until the first unlock.
    passwords.start = [](ToolServices& s) {
        Vault& vault = s.models.keep(
            std::make_unique<Vault>(Vault::Services{s.clock, s.owner, Vault::defaultFileURL()}));
        Store* store = &s.store;
        vault.lockMinutes = [store] { return store->settings().vaultLockMinutes; };
        vault.setNotices(s.notices);
        for (auto signal : {&PowerEvents::screensDidSleep, &PowerEvents::sessionDidResignActive,
                            &PowerEvents::systemWillSleep})
            QObject::connect(&s.powerEvents, signal, &vault, &Vault::lock);
        s.models.keep(std::make_unique<AutoFill>(
            AutoFill::Services{s.keys, s.pasteboard, s.workspace, s.clock}, vault));
    };
    passwords.keepsItsTab = true;
    passwords.page = passwordsPage;
    // After the permissions.
    passwords.settings = {{SettingsPane::privacy, 1, passwordsSettingsCard}};
    return passwords;
}
