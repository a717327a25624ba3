#include "remote/RemoteTool.h"

#include "remote/CaptureNotice.h"
#include "remote/TelegramAPI.h"
#include "remote/TelegramBot.h"
#include "remote/TelegramSection.h"
#include "tool/Notices.h"
#include "ui/SettingsRows.h"

#include <QNetworkAccessManager>

namespace {

// What the bot stands on: its requests and the notice shown while a snapshot
// is taken. Made before the bot and gone after it.
struct BotGround {
    explicit BotGround(UserDefaults& defaults) : api(network, TelegramAPI::Addresses::from(defaults)) {}
    QNetworkAccessManager network;
    TelegramAPI api;
    CaptureNotice notice;
};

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
    // Cheap to make: it reads the keyring and reaches the network only once
    // started.
    remote.start = [](ToolServices& s) {
        BotGround& ground = s.models.keep(std::make_unique<BotGround>(s.defaults));
        Notices* notices = &s.notices;
        CaptureNotice* notice = &ground.notice;
        s.models.keep(std::make_unique<TelegramBot>(TelegramBot::Services{
            .store = s.store,
            .api = ground.api,
            .clock = s.clock,
            .toast = [notices](const QString& text) { notices->post(text); },
            .showNotice = [notice] { notice->show(); },
            .camera = s.camera,
            .location = s.location,
        }));
    };
    remote.settings = {{SettingsPane::telegram, 0, telegramCard}};
    return remote;
}
