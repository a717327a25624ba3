#include "BotHarness.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using widgettest::spinUntil;
using Kind = TelegramBot::Status::Kind;
using Status = TelegramBot::Status;

const QString conflictText = QStringLiteral(
    "Another app is already receiving this bot's messages. Create a fresh bot with @BotFather just for tallyo.");

HttpResponse gatewayError() {
    return HttpResponse{502, {{"Content-Type", "text/html"}}, "<html><body>502 Bad Gateway</body></html>"};
}

qint64 epoch(BotHarness& h, double secondsFromNow) {
    return h.env.clock.now().addMSecs(qint64(secondsFromNow * 1000)).toSecsSinceEpoch();
}

TEST(TelegramLink, AFreshStartSkipsWhatWaitedAndHandlesWhatComesAfter) {
    for (int waiting : {0, 1, 3}) {
        SCOPED_TRACE(waiting);
        BotHarness h;
        h.storeToken();
        h.store.updateSettings([](Preferences& p) { p.telegramEnabled = true; });
        h.allowChat(42);
        spinUntil([&] { return h.server.sent.size() == 1; }); // the greeting
        h.server.sent.clear();
        for (int i = 0; i < waiting; ++i)
            h.server.queueMessage(42 + i, QStringLiteral("/message stale %1").arg(i), QStringLiteral("P%1").arg(i));
        h.bot->startIfEnabled();
        EXPECT_EQ(h.bot->status().kind, Kind::connecting);
        ASSERT_TRUE(spinUntil([&] { return h.server.count("getUpdates") >= 2 + (waiting > 0); }));
        EXPECT_EQ(h.bot->status(), Status::active("@tallyo_test_bot"));
        EXPECT_TRUE(h.server.sent.isEmpty());
        EXPECT_TRUE(h.store.settings().messageText.isEmpty());
        EXPECT_EQ(h.bot->lastEvent(), waiting == 0 ? std::nullopt
                                      : waiting == 1 ? std::optional<QString>("Skipped 1 message queued while away")
                                                     : std::optional<QString>("Skipped 3 messages queued while away"));
        EXPECT_EQ(h.bot->seen().size(), waiting);
        h.server.queueMessage(42, "/message hello");
        ASSERT_TRUE(spinUntil([&] { return h.store.settings().messageText == u"hello"; }));
    }
}

TEST(TelegramLink, NothingStartsWithoutTheFlagOrTheToken) {
    BotHarness h;
    h.storeToken();
    h.bot->startIfEnabled();
    h.store.updateSettings([](Preferences& p) { p.telegramEnabled = true; });
    h.keychain.remove(QString::fromLatin1(TelegramBot::tokenAccount));
    h.bot->startIfEnabled();
    h.bot->refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(h.bot->status(), Status::off());
    EXPECT_EQ(h.bot->lastEvent(), std::nullopt);
    EXPECT_TRUE(h.server.server.requests().isEmpty());
    h.bot->start(false);
    EXPECT_EQ(h.bot->status(), Status::failed("No bot token"));
}

TEST(TelegramLink, AKeyringThatDoesNotAnswerIsNotAMissingToken) {
    BotHarness h;
    h.storeToken();
    h.store.updateSettings([](Preferences& p) { p.telegramEnabled = true; });
    h.keychain.setAvailable(false);
    h.bot->startIfEnabled();
    EXPECT_EQ(h.bot->status().kind, Kind::failed);
    EXPECT_NE(h.bot->status().text, "No bot token");
}

TEST(TelegramLink, SetTokenStoresItTrimmedAndForgetsEveryChat) {
    BotHarness h;
    h.bot->setToken(" \n\t ");
    EXPECT_TRUE(h.keychain.accounts().isEmpty());
    EXPECT_EQ(h.bot->status(), Status::off());

    h.store.updateSettings([](Preferences& p) {
        p.telegramAllowedChats = {{"7", "Old"}};
        p.telegramOwnerChatID = "7";
    });
    h.bot->noteSeen("8", "Someone");
    h.bot->setToken(QStringLiteral("  %1\n").arg(BotServer::token));
    EXPECT_EQ(h.keychain.item(QString::fromLatin1(TelegramBot::tokenAccount))->data, BotServer::token);
    EXPECT_TRUE(h.store.settings().telegramEnabled);
    EXPECT_TRUE(h.store.settings().telegramAllowedChats.isEmpty());
    EXPECT_TRUE(h.store.settings().telegramOwnerChatID.isEmpty());
    EXPECT_TRUE(h.bot->seen().isEmpty());
    ASSERT_TRUE(h.linked());
    EXPECT_EQ(h.bot->status(), Status::waiting("@tallyo_test_bot"));
    // Never in the data file.
    h.store.saveNow();
    QFile file(h.env.dataPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("ABC-def_ghi"));
}

TEST(TelegramLink, ATokenOfAnotherFormIsNeverStoredNorSent) {
    for (const char* token : {"123:abc/../../x", "123456:ABC def", "not a token", "123:abc?offset=1"}) {
        SCOPED_TRACE(token);
        BotHarness h;
        h.bot->setToken(QString::fromUtf8(token));
        QCoreApplication::processEvents();
        EXPECT_EQ(h.bot->status().kind, Kind::failed);
        EXPECT_TRUE(h.keychain.accounts().isEmpty());
        EXPECT_FALSE(h.store.settings().telegramEnabled);
        EXPECT_TRUE(h.server.server.requests().isEmpty());
    }
}

TEST(TelegramLink, AWrongTokenFailsAfterOneAttempt) {
    BotHarness h;
    h.bot->setToken("999:wrong");
    ASSERT_TRUE(spinUntil([&] { return h.bot->status().kind == Kind::failed; }));
    EXPECT_EQ(h.bot->status(), Status::failed("Couldn't reach Telegram with that token"));
    widgettest::spinUntil([] { return false; }, 100);
    EXPECT_EQ(h.server.server.requests().size(), 1);
    EXPECT_FALSE(h.bot->isLinked());
}

TEST(TelegramLink, AFirstContactWithoutAnswerIsRetriedAndStaleCommandsStayUnrun) {
    BotHarness h;
    h.storeToken();
    h.allowChat(42);
    h.consent(true);
    spinUntil([&] { return h.server.sent.size() == 1; });
    h.server.sent.clear();
    // Three rounds without a usable answer (a gateway's error page).
    for (int i = 0; i < 3; ++i)
        h.server.scripted["getMe"].append(gatewayError());
    h.server.queueMessage(42, "/message stale", "Ann", epoch(h, -60));
    QList<Status> statuses;
    QObject::connect(h.bot.get(), &TelegramBot::changed, [&] {
        if (statuses.isEmpty() || statuses.last() != h.bot->status())
            statuses.append(h.bot->status());
    });
    h.bot->start(true);
    ASSERT_TRUE(spinUntil([&] { return h.bot->status().kind == Kind::active; }, 10000));
    EXPECT_EQ(statuses, (QList<Status>{Status::connecting(), Status::failed("Couldn't reach Telegram with that token"),
                                       Status::active("@tallyo_test_bot")}));
    EXPECT_EQ(h.sleeps.mid(0, 3), (QList<int>{1000, 2000, 4000}));
    EXPECT_EQ(h.server.count("getMe"), 4);
    // Past the skip step, in the long poll.
    ASSERT_TRUE(spinUntil([&] { return h.server.count("getUpdates") >= 3; }));
    EXPECT_EQ(h.bot->lastEvent(), "Skipped 1 message queued while away");
    h.server.queueMessage(42, "/message fresh", "Ann", epoch(h, 5));
    ASSERT_TRUE(spinUntil([&] { return h.server.sent.size() == 1; }));
    EXPECT_EQ(h.server.texts(), QStringList{"📟 Showing on the notch: fresh"});
}

TEST(TelegramLink, ARefreshAfterAFailedContactKeepsStaleCommandsUnrun) {
    BotHarness h;
    h.storeToken();
    h.allowChat(42);
    spinUntil([&] { return h.server.sent.size() == 1; });
    h.server.sent.clear();
    h.server.scripted["getMe"] = {HttpResponse::json(R"({"ok":false,"error_code":502,"description":"Bad Gateway"})")};
    h.bot->start(true);
    ASSERT_TRUE(spinUntil([&] { return h.bot->status().kind == Kind::failed; }));
    h.server.queueMessage(42, "/message stale", "Ann", epoch(h, -1));
    h.env.clock.advance(120);
    h.server.queueMessage(42, "/message after", "Ann", epoch(h, 0));
    h.bot->refresh();
    ASSERT_TRUE(spinUntil([&] { return h.server.sent.size() == 1; }));
    EXPECT_EQ(h.store.settings().messageText, "after");
    EXPECT_EQ(h.server.texts(), QStringList{"📟 Showing on the notch: after"});
    EXPECT_EQ(h.bot->seen().value(0).id, "42");
}

TEST(TelegramLink, UpdatesOfOtherKindsAreConfirmed) {
    BotHarness h;
    h.storeToken();
    h.bot->start(false);
    ASSERT_TRUE(h.linked());
    ASSERT_TRUE(spinUntil([&] { return h.server.count("getUpdates") >= 1; }));
    h.server.queue(QJsonObject{{"update_id", 500}, {"edited_message", QJsonObject{{"chat", QJsonObject{{"id", 42}}}}}});
    ASSERT_TRUE(spinUntil([&] { return h.bot->offset() == 501; }));
    const int polls = h.server.count("getUpdates");
    widgettest::spinUntil([] { return false; }, 300);
    // Long polls held by the server again, not a run of immediate answers.
    EXPECT_LE(h.server.count("getUpdates") - polls, 7);
    EXPECT_EQ(h.server.requestsOf("getUpdates").last().query.queryItemValue("offset"), "501");
}

TEST(TelegramLink, BackOffSequences) {
    const HttpResponse refusal = HttpResponse::json(R"({"ok":false,"error_code":429,"description":"Too Many Requests"})", 429);
    const HttpResponse ok = HttpResponse::json(R"({"ok":true,"result":[]})");
    const struct {
        const char* name;
        QList<HttpResponse> answers;
        QList<int> sleeps;
    } cases[] = {
        {"refusals", QList<HttpResponse>(5, refusal), {3000, 3000, 4000, 8000, 16000}},
        {"long refusals", QList<HttpResponse>(7, refusal), {3000, 3000, 4000, 8000, 16000, 30000, 30000}},
        {"no answers", QList<HttpResponse>(8, gatewayError()), {1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000}},
        {"a list in between", {refusal, refusal, refusal, ok, refusal, refusal}, {3000, 3000, 4000, 3000, 3000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BotHarness h;
        h.storeToken();
        h.server.scripted["getUpdates"] = c.answers;
        h.bot->start(false);
        ASSERT_TRUE(spinUntil([&] { return h.sleeps.size() >= c.sleeps.size(); }, 10000));
        EXPECT_EQ(h.sleeps.mid(0, c.sleeps.size()), c.sleeps);
        h.bot->stop();
    }
}

TEST(TelegramLink, AConflictFailsTheLinkUntilAPollSucceeds) {
    BotHarness h;
    h.storeToken();
    h.server.scripted["getUpdates"] = {
        HttpResponse::json(R"({"ok":false,"error_code":409,"description":"Conflict: terminated by other getUpdates request"})",
                           409)};
    h.bot->start(false);
    ASSERT_TRUE(spinUntil([&] { return h.bot->status().kind == Kind::failed; }));
    EXPECT_EQ(h.bot->status().text, conflictText);
    ASSERT_TRUE(spinUntil([&] { return h.bot->status().kind == Kind::waiting; }));

    h.server.scripted["getUpdates"] = {HttpResponse::json(R"({"ok":false,"description":"Too Many Requests"})", 429)};
    ASSERT_TRUE(spinUntil([&] { return h.bot->lastEvent().has_value(); }));
    EXPECT_EQ(h.bot->lastEvent(), "Telegram: Too Many Requests");
    EXPECT_EQ(h.bot->status(), Status::waiting("@tallyo_test_bot"));
}

TEST(TelegramLink, AStoppedRunWritesNothingAfterTheStop) {
    BotHarness h;
    h.storeToken();
    HttpResponse slow = HttpResponse::json(R"({"ok":true,"result":{"username":"tallyo_test_bot"}})");
    slow.delayMs = 200;
    h.server.scripted["getMe"] = {slow};
    h.bot->start(true);
    h.bot->stop();
    EXPECT_EQ(h.bot->status(), Status::off());
    widgettest::spinUntil([] { return false; }, 400);
    EXPECT_EQ(h.bot->status(), Status::off());
    EXPECT_EQ(h.server.count("getUpdates"), 0);

}

TEST(TelegramLink, ADroppedLongPollIsResumedAndNothingRunsTwice) {
    BotHarness h;
    h.storeToken();
    h.allowChat(42);
    spinUntil([&] { return h.server.sent.size() == 1; });
    h.server.sent.clear();
    h.bot->start(false);
    ASSERT_TRUE(h.linked());
    h.server.queueMessage(42, "/task Buy milk");
    ASSERT_TRUE(spinUntil([&] { return h.server.sent.size() == 1; }));
    h.server.scripted["getUpdates"] = {BotServer::dropped(), BotServer::dropped()};
    h.server.queueMessage(42, "/task Call the bank");
    ASSERT_TRUE(spinUntil([&] { return h.server.sent.size() == 2; }, 5000));
    widgettest::spinUntil([] { return false; }, 200);
    EXPECT_EQ(h.server.texts(), (QStringList{"✅ Added: Buy milk · today", "✅ Added: Call the bank · today"}));
    EXPECT_EQ(h.store.tasks().size(), 2);
    EXPECT_EQ(h.bot->status(), Status::active("@tallyo_test_bot"));
}

TEST(TelegramLink, DisconnectForgetsEverything) {
    BotHarness h;
    h.storeToken();
    h.allowChat(42);
    h.bot->start(true);
    ASSERT_TRUE(h.linked());
    h.bot->noteSeen("9", "Bo");
    h.bot->disconnect();
    EXPECT_EQ(h.bot->status(), Status::off());
    EXPECT_EQ(h.bot->lastEvent(), std::nullopt);
    EXPECT_TRUE(h.bot->seen().isEmpty());
    EXPECT_TRUE(h.keychain.accounts().isEmpty());
    EXPECT_FALSE(h.store.settings().telegramEnabled);
    EXPECT_TRUE(h.store.settings().telegramAllowedChats.isEmpty());
    EXPECT_TRUE(h.store.settings().telegramOwnerChatID.isEmpty());
}

} // namespace
