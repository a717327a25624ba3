#include "remote/RemoteTool.h"

#include "remote/TelegramBot.h"
#include "remote/TelegramSection.h"
#include "ui/SettingsRows.h"

namespace {

// None while the program runs without the bot: the settings say it is not there.
QWidget* telegramCard(const SettingsSectionContext& c) {
    TelegramBot* bot = c.tool.models.find<TelegramBot>();
    if (!bot)
        return nullptr;
    auto* section = new TelegramSection(c.tool.store, *bot, [bot] { return bot->location(); });
    return settingsLook::card(QStringLiteral("Telegram"), {section});
}

} // namespace

NotchTool remoteTool() {
    NotchTool remote;
    remote.settings = {{SettingsPane::telegram, 0, telegramCard}};
    return remote;
}
