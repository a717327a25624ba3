// Messaging's card in the General settings.

#include "N2NHarness.h"
#include "n2n/N2NTool.h"
#include "support/ToolCards.h"
#include "ui/SettingsRows.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The switch goes through the service where there is one (it starts the
// relay), else writes the setting; the text names the relay in use.
TEST(N2NSettings, TheSwitchGoesThroughTheServiceAndTheTextNamesItsRelay) {
    for (const bool service : {true, false}) {
        SCOPED_TRACE(service);
        N2NHarness h(false);
        // Messaging connects only with a topic to follow.
        h.createTopic();
        h.store->updateSettings([](Preferences& p) { p.n2nEnabled = false; });
        ASSERT_EQ(h.n2n->link(), n2n::Link::off);
        ToolModels models;
        if (service)
            models.lend(h.n2n.get());
        const NotchToolContext context{*h.store, models, h.env.clock};
        auto card = toolCard(n2nTool(), SettingsPane::general, context);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->accessibleName(), "Experimental");
        QString text;
        for (QLabel* label : card->findChildren<QLabel*>())
            text += label->text();
        const QString host = service ? h.relay.url().host() : QStringLiteral("ntfy.sh");
        EXPECT_TRUE(
            text.contains(QStringLiteral("relayed by ") + host + QStringLiteral(" for up to 12 hours.")))
            << text.toStdString();
        // Where the switch is the only way to them, the row says what it brings.
        EXPECT_TRUE(text.contains(QStringLiteral("Messaging and workrooms"))) << text.toStdString();

        SettingsSwitch* toggle = card->findChild<SettingsSwitch*>();
        ASSERT_TRUE(toggle);
        EXPECT_EQ(toggle->accessibleName(), "n2n");
        EXPECT_FALSE(toggle->isChecked());
        toggle->click();
        EXPECT_TRUE(toggle->isChecked());
        EXPECT_TRUE(h.store->settings().n2nEnabled);
        if (service) {
            EXPECT_EQ(h.n2n->link(), n2n::Link::connecting);
        }
    }
}

} // namespace
