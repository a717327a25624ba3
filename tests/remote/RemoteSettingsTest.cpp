// The remote's card on the Telegram pane of the settings.

#include "BotHarness.h"
#include "remote/RemoteTool.h"
#include "remote/TelegramSection.h"
#include "support/ToolCards.h"

#include <gtest/gtest.h>

namespace {

TEST(RemoteSettings, TheTelegramCardHoldsTheBotsSectionAndIsLeftOutWithoutTheBot) {
    BotHarness h;
    ToolModels models;
    const NotchToolContext bare{h.store, models, h.env.clock};
    EXPECT_FALSE(toolCard(remoteTool(), SettingsPane::telegram, bare));

    models.lend(h.bot.get());
    const NotchToolContext context{h.store, models, h.env.clock};
    auto card = toolCard(remoteTool(), SettingsPane::telegram, context);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->accessibleName(), "Telegram");
    EXPECT_TRUE(card->findChild<TelegramSection*>());
    card->resize(460, card->sizeHint().height());
    EXPECT_FALSE(widgettest::render(*card, "remote", "settings-card").isNull());
}

} // namespace
