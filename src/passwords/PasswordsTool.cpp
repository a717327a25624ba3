#include "passwords/PasswordsTool.h"

#include "model/Store.h"
#include "passwords/AutoFill.h"
#include "passwords/PasswordsView.h"
#include "passwords/Vault.h"
#include "platform/Dialogs.h"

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
    // The window in front is remembered before the notch takes the keyboard.
    passwords.hotKeys = {
        {ShortcutAction::passwords,
         [](const NotchToolContext& c, NotchModel& model) {
             if (AutoFill* fill = c.models.find<AutoFill>())
                 fill->rememberFrontApp();
             model.expand(NotchModel::Tab::passwords);
             if (Vault* vault = c.models.find<Vault>())
                 vault->unlock();
         }},
    };
    passwords.keepsItsTab = true;
    passwords.page = passwordsPage;
    return passwords;
}
