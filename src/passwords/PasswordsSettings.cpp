#include "passwords/PasswordsSettings.h"

#include "model/SettingsWatch.h"
#include "model/Store.h"
#include "passwords/Vault.h"
#include "tool/NotchTool.h"
#include "ui/SettingsRows.h"

#include <QLabel>

QString vaultLockLabel(qint64 minutes) {
    return QString::number(minutes) + QStringLiteral(" min unused");
}

QWidget* passwordsSettingsCard(const SettingsSectionContext& c) {
    Store& store = c.tool.store;
    auto* lockAfter = new MenuRow(
        QStringLiteral("Lock after"), {1, 5, 15, 30, 60}, vaultLockLabel,
        [&store] { return store.settings().vaultLockMinutes; },
        [&store](qint64 value) {
            store.updateSettings([&](Preferences& s) { s.vaultLockMinutes = value; });
        });
    watchSettings(
        store, lockAfter, [](const Preferences& p) { return p.vaultLockMinutes; },
        [lockAfter] { lockAfter->refresh(); });
    QList<QWidget*> rows{
        static_cast<QWidget*>(settingsLook::explanation(
            QStringLiteral("Logins are sealed with AES-256 in one file on this computer. The key "
                           "lives in your keyring and opens only with your password."))),
        lockAfter,
    };
    Vault* vault = c.tool.models.find<Vault>();
    if (vault && vault->isUnlocked()) {
        auto* chip = new Chip(QStringLiteral("Lock now"), QStringLiteral("lock.fill"), false, Qt::white,
                              [vault] { vault->lock(); });
        rows.append(settingsLook::row({chip}));
    }
    return settingsLook::card(QStringLiteral("Passwords"), rows);
}
