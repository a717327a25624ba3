#pragma once

#include "BotServer.h"
#include "platform/Location.h"
#include "remote/TelegramAPI.h"
#include "remote/TelegramBot.h"
#include "support/FakeCamera.h"
#include "support/FakeKeychain.h"
#include "support/StoreEnvironment.h"
#include "support/WidgetTesting.h"

#include <QNetworkAccessManager>
#include <QTimer>

#include <memory>

// A position service the test answers.
class FakeLocation final : public Location {
public:
    bool authorized() override { return allowed; }
    void requestAuthorization() override { ++authorizationRequests; }
    void deliver(std::optional<Fix> fix) { finish(fix); }

    bool allowed = true;
    int requests = 0;
    int authorizationRequests = 0;

protected:
    void requestOnce() override {
        ++requests;
        if (answer)
            QTimer::singleShot(0, this, [this] { finish(answer); });
    }

public:
    std::optional<Fix> answer;
};

// A store, a keyring and the local Bot API, with one bot over them. Sleeps
// are recorded and pass at once. The greeting of allow() goes out only
// once a token is stored.
struct BotHarness {
    StoreEnvironment env;
    Store store{env.services()};
    FakeKeychain keychain;
    ScopedKeychainBackend scopedKeychain{keychain};
    BotServer server;
    QNetworkAccessManager network;
    TelegramAPI api{network, {server.url(), server.url(), "maps.example.org"}};
    FakeLocation location;
    std::unique_ptr<Camera> camera;
    QList<int> sleeps; // ms
    QStringList toasts;
    int notices = 0;
    std::unique_ptr<TelegramBot> bot;

    explicit BotHarness(std::unique_ptr<Camera> withCamera = nullptr) : camera(std::move(withCamera)) {
        bot = std::make_unique<TelegramBot>(TelegramBot::Services{
            .store = store,
            .api = api,
            .clock = env.clock,
            .toast = [this](const QString& t) { toasts.append(t); },
            .showNotice = [this] { ++notices; },
            .camera = [this] { return camera.get(); },
            .location = [this] { return &location; },
            .sleep =
                [this](int ms, std::function<void()> then) {
                    sleeps.append(ms);
                    QTimer::singleShot(0, bot.get(), std::move(then));
                },
            .locale = QLocale(QLocale::English, QLocale::UnitedKingdom),
        });
    }

    void storeToken(const QString& token = QString::fromLatin1(BotServer::token)) {
        keychain.put(QString::fromLatin1(TelegramBot::tokenAccount), token.toUtf8());
    }
    // Allows the chat as the owner would on the computer.
    void allowChat(qint64 id, const QString& name = QStringLiteral("Ann")) {
        bot->allow(TelegramContact{QString::number(id), name});
    }
    void consent(bool armed) {
        store.updateSettings([armed](Preferences& p) {
            p.antiTheftConsented = true;
            p.antiTheftArmed = armed;
        });
    }
    // One update handled to the end; what was sent meanwhile.
    QList<BotServer::Sent> handle(qint64 chatID, const QString& text, const QString& name = QStringLiteral("Ann")) {
        const qsizetype before = server.sent.size();
        const auto update =
            TelegramAPI::PollOutcome::fromBody(QJsonDocument(QJsonObject{
                                                                 {"ok", true},
                                                                 {"result", QJsonArray{server.message(chatID, text, name)}},
                                                             })
                                                   .toJson())
                .updates.value(0);
        bool done = false;
        bot->handle(update, QString::fromLatin1(BotServer::token), [&] { done = true; });
        widgettest::spinUntil([&] { return done; }, 20000);
        return server.sent.mid(before);
    }
    bool linked() { return widgettest::spinUntil([&] { return bot->isLinked() && bot->status().kind != TelegramBot::Status::Kind::connecting; }); }
};
