/*
 * Builds the settings card that turns n2n messaging on or off. A click goes through the N2N
 * service when the models hold one, and straight into the store otherwise. Either way the switch
 * is set from the stored preference, and a watch on that preference keeps it right when the
 * setting changes elsewhere.
 */
#include "n2n/N2NSettings.h"

#include "model/SettingsWatch.h"
#include "model/Store.h"
#include "n2n/N2N.h"
#include "tool/NotchTool.h"
#include "ui/SettingsRows.h"

#include <QLabel>

QWidget* n2nSettingsCard(const SettingsSectionContext& c) {
    Store& store = c.tool.store;
    N2N* n2n = c.tool.models.find<N2N>();
    auto* toggle = new SettingsSwitch;
    toggle->setAccessibleName(QStringLiteral("n2n"));
    // Through the service, which starts and stops the relay; without it the
    // setting alone.
    QObject::connect(toggle, &QAbstractButton::clicked, toggle, [&store, n2n, toggle](bool on) {
        if (n2n)
            n2n->setEnabled(on);
        else
            store.updateSettings([&](Preferences& s) { s.n2nEnabled = on; });
        // Read back from the store rather than from the click, so the switch shows the value that
        // was kept.
        toggle->setChecked(store.settings().n2nEnabled);
    });
    const auto refresh = [&store, toggle] { toggle->setChecked(store.settings().n2nEnabled); };
    // Only clicked writes the setting, and setChecked does not emit it, so a refresh cannot start
    // another write.
    watchSettings(
        store, toggle, [](const Preferences& p) { return p.n2nEnabled; }, refresh);
    refresh();
    QWidget* label = settingsLook::label(QStringLiteral("n2n: notch-to-notch messages"));
    auto* badge = new ExperimentalBadge;
    QWidget* row = settingsLook::row({label, badge, toggle}, 6, badge);
    const QString relay = n2n ? n2n->relay().host() : QString();
    // Covers both a missing service and a relay URL without a host.
    const QString host = relay.isEmpty() ? QStringLiteral("ntfy.sh") : relay;
    QLabel* text = settingsLook::explanation(
        QStringLiteral(
            "Chat and send notch messages to friends on tallyo. Invites go as files you send; messages "
            "are end-to-end encrypted and relayed by ") +
        host +
        QStringLiteral(" for up to 12 hours. Messaging and workrooms (shared task boards) show only while "
                       "this is on: the n2n tab then joins the rail."));
    return settingsLook::card(QStringLiteral("Experimental"), {row, text});
}
