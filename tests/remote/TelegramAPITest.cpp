#include "BotServer.h"
#include "remote/TelegramAPI.h"
#include "support/FakeUserDefaults.h"
#include "support/WidgetTesting.h"

#include <QNetworkAccessManager>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using widgettest::spinUntil;
using Kind = TelegramAPI::PollOutcome::Kind;

TEST(TelegramAPIPoll, TheBodyAloneDecidesTheOutcome) {
    const struct {
        const char* body;
        Kind kind;
        const char* description;
        qsizetype updates;
        std::optional<qint64> highest;
    } cases[] = {
        {R"({"ok":true})", Kind::updates, "", 0, std::nullopt},
        {R"({"ok":true,"result":{"x":1}})", Kind::updates, "", 0, std::nullopt},
        {R"({"ok":false})", Kind::refused, "Telegram error", 0, std::nullopt},
        {R"({"ok":false,"error_code":409,"description":"Conflict: terminated by other getUpdates request"})",
         Kind::refused, "Conflict: terminated by other getUpdates request", 0, std::nullopt},
        {"<html><body>502 Bad Gateway</body></html>", Kind::unusable, "", 0, std::nullopt},
        {R"([{"ok":true}])", Kind::unusable, "", 0, std::nullopt},
        // An edited message and a message without a chat id do not decode,
        // yet their ids are confirmed with the rest.
        {R"({"ok":true,"result":[{"update_id":7,"message":{"chat":{"id":42},"text":"hi"}},)"
         R"({"update_id":9,"edited_message":{"chat":{"id":42},"text":"hi!"}},)"
         R"({"update_id":8,"message":{"chat":{"id":"42"},"text":"x"}}]})",
         Kind::updates, "", 1, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto o = TelegramAPI::PollOutcome::fromBody(c.body);
        EXPECT_EQ(o.kind, c.kind);
        EXPECT_EQ(o.description, QString::fromUtf8(c.description));
        EXPECT_EQ(o.updates.size(), c.updates);
        EXPECT_EQ(o.highestID, c.highest);
    }
}

TEST(TelegramAPIPoll, SenderNamesAndTexts) {
    const struct {
        const char* update;
        const char* sender;
        std::optional<QString> text;
    } cases[] = {
        {R"({"update_id":1,"message":{"from":{"first_name":"Ann"},"chat":{"id":5,"first_name":"Bo"},"text":"x"}})",
         "Ann", QStringLiteral("x")},
        {R"({"update_id":1,"message":{"chat":{"id":5,"first_name":"Bo"},"text":"x"}})", "Bo", QStringLiteral("x")},
        {R"({"update_id":1,"message":{"from":{"username":"ann_k"},"chat":{"id":5}}})", "@ann_k", std::nullopt},
        {R"({"update_id":1,"message":{"chat":{"id":-1001234},"photo":[]}})", "Chat -1001234", std::nullopt},
        // A blank name is passed over for the next.
        {R"({"update_id":1,"message":{"from":{"first_name":""},"chat":{"id":5,"first_name":"Bo"}}})", "Bo", std::nullopt},
        {R"({"update_id":1,"message":{"from":{"first_name":" ","username":""},"chat":{"id":7}}})", "Chat 7",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.update);
        const auto o = TelegramAPI::PollOutcome::fromBody(QByteArray(R"({"ok":true,"result":[)") + c.update + "]}");
        ASSERT_EQ(o.updates.size(), 1);
        EXPECT_EQ(o.updates[0].senderName, QString::fromUtf8(c.sender));
        EXPECT_EQ(o.updates[0].text, c.text);
    }
}

TEST(TelegramAPIMe, ARefusalIsToldFromNoAnswer) {
    EXPECT_EQ(TelegramAPI::Me::fromBody(R"({"ok":true,"result":{"username":"my_bot"}})").bot, "@my_bot");
    const auto refused = TelegramAPI::Me::fromBody(R"({"ok":false,"error_code":401,"description":"Unauthorized"})");
    EXPECT_FALSE(refused.bot);
    EXPECT_TRUE(refused.refused);
    const auto garbled = TelegramAPI::Me::fromBody("Bad Gateway");
    EXPECT_FALSE(garbled.bot);
    EXPECT_FALSE(garbled.refused);
}

TEST(TelegramAPIToken, OnlyTheServicesFormReachesAnAddress) {
    const struct {
        const char* token;
        bool valid;
    } cases[] = {
        {"123456:ABC-def_ghi", true},   {"1:a", true},
        {"", false},                    {"123456", false},
        {":abc", false},                {"abc:def", false},
        {"123:abc/../getMe", false},    {"123:abc?x=1", false},
        {"123:abc def", false},         {"123:abc\n", false},
        {"123:abc#frag", false},        {"123:abc%2F", false},
    };
    QNetworkAccessManager network;
    TelegramAPI api(network, TelegramAPI::Addresses::defaults());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(TelegramAPI::isValidToken(QString::fromUtf8(c.token)), c.valid);
        EXPECT_EQ(api.base(QString::fromUtf8(c.token)).isValid(), c.valid);
    }
    EXPECT_EQ(api.base("1:a").toString(), "https://api.telegram.org/bot1:a");
}

TEST(TelegramAPIPhoto, TheMultipartBodyByteForByte) {
    const QByteArray body = TelegramAPI::photoBody("B", "42", "Hi", QByteArray("J\0\xFF", 3));
    const QByteArray expected = QByteArray("--B\r\n"
                                           "Content-Disposition: form-data; name=\"chat_id\"\r\n\r\n"
                                           "42\r\n"
                                           "--B\r\n"
                                           "Content-Disposition: form-data; name=\"caption\"\r\n\r\n"
                                           "Hi\r\n"
                                           "--B\r\n"
                                           "Content-Disposition: form-data; name=\"photo\"; filename=\"snap.jpg\"\r\n"
                                           "Content-Type: image/jpeg\r\n\r\n") +
                                QByteArray("J\0\xFF", 3) + QByteArray("\r\n--B--\r\n");
    EXPECT_EQ(body, expected);
    // Captions travel as UTF-8.
    EXPECT_TRUE(TelegramAPI::photoBody("B", "-1001234", "🔒 — ±", {}).contains("-1001234\r\n"));
    EXPECT_TRUE(TelegramAPI::photoBody("B", "1", "🔒 — ±", {}).contains(QStringLiteral("🔒 — ±").toUtf8()));
}

TEST(TelegramAPINumbers, ShortestRoundTripWithAPoint) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {52, "52.0"},        {13, "13.0"},         {0, "0.0"},          {48.8584, "48.8584"},
        {-0.1278, "-0.1278"}, {2.2945, "2.2945"},  {5e-05, "5e-05"},    {-5e-05, "-5e-05"},
        {0.0001, "0.0001"},  {-33.8688197, "-33.8688197"}, {0.1 + 0.2, "0.30000000000000004"},
        // Too many digits for fixed notation: written as the exponent form, never past the digits.
        {1e64, "1e+64"},     {-1.5e300, "-1.5e+300"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TelegramAPI::number(c.value), QString::fromLatin1(c.text)) << c.text;
    QNetworkAccessManager network;
    TelegramAPI api(network, TelegramAPI::Addresses::defaults());
    EXPECT_EQ(api.mapLink(48.8584, 2.2945), "https://www.google.com/maps?q=48.8584,2.2945");
}

TEST(TelegramAPIIPInfo, MembersOfTheAnswer) {
    using Info = TelegramAPI::IPInfo;
    const struct {
        const char* body;
        std::optional<Info> info;
    } cases[] = {
        {R"({"ip":"1.2.3.4","city":"Lyon","country_name":"France","latitude":45.7,"longitude":4.8})",
         Info{"1.2.3.4", "Lyon, France", std::nullopt, 45.7, 4.8}},
        {R"({"ip":"1.2.3.4","city":"","region":"Bavaria","org":"AS1 Net"})",
         Info{"1.2.3.4", ", Bavaria", QStringLiteral("AS1 Net"), std::nullopt, std::nullopt}},
        {R"({"ip":"1.2.3.4","city":null,"latitude":"45.7","longitude":4.8})",
         Info{"1.2.3.4", "", std::nullopt, std::nullopt, 4.8}},
        {R"({"error":true,"reason":"RateLimited"})", Info{"unknown", "", std::nullopt, std::nullopt, std::nullopt}},
        {R"(["1.2.3.4"])", std::nullopt},
        {"1.2.3.4", std::nullopt},
        // Off the globe: no position.
        {R"({"ip":"1.2.3.4","latitude":1e64,"longitude":180})", Info{"1.2.3.4", "", std::nullopt, std::nullopt, 180}},
        {R"({"ip":"1.2.3.4","latitude":-90,"longitude":-180.5})", Info{"1.2.3.4", "", std::nullopt, -90, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(Info::fromBody(c.body), c.info);
    }
}

TEST(TelegramAPIAddresses, SettingsReplaceTheDefaultsOnlyWithWebAddresses) {
    FakeUserDefaults defaults;
    defaults.setObject("remote.botAPIAddress", "http://127.0.0.1:8081");
    defaults.setObject("remote.ipLookupAddress", "file:///etc/passwd");
    defaults.setObject("remote.mapHost", "maps.example.org");
    const auto a = TelegramAPI::Addresses::from(defaults);
    EXPECT_EQ(a.botAPI, QUrl("http://127.0.0.1:8081"));
    EXPECT_EQ(a.ipLookup, TelegramAPI::Addresses::defaults().ipLookup);
    EXPECT_EQ(a.mapHost, "maps.example.org");
    defaults.setObject("remote.mapHost", "evil.example/x?q=");
    EXPECT_EQ(TelegramAPI::Addresses::from(defaults).mapHost, TelegramAPI::Addresses::defaults().mapHost);
}

class TelegramAPIServer : public ::testing::Test {
protected:
    BotServer bot;
    QNetworkAccessManager network;
    TelegramAPI api{network, {bot.url(), bot.url(), "maps.example.org"}};
};

TEST_F(TelegramAPIServer, RequestsAsTheServiceExpectsThem) {
    std::optional<TelegramAPI::PollOutcome> outcome;
    api.getUpdates(BotServer::token, 17, 0, [&](TelegramAPI::PollOutcome o) { outcome = o; });
    ASSERT_TRUE(spinUntil([&] { return outcome.has_value(); }));
    const HttpRequest poll = bot.requestsOf("getUpdates").value(0);
    EXPECT_EQ(poll.method, "GET");
    EXPECT_EQ(poll.query.toString(QUrl::FullyEncoded), "timeout=0&offset=17&allowed_updates=%5B%22message%22%5D");

    std::optional<bool> sent;
    api.sendMessage(BotServer::token, "-1001234", "Line one\n\"two\"", [&](bool ok) { sent = ok; });
    ASSERT_TRUE(spinUntil([&] { return sent.has_value(); }));
    EXPECT_TRUE(*sent);
    const HttpRequest message = bot.requestsOf("sendMessage").value(0);
    EXPECT_EQ(message.header("content-type"), "application/json");
    EXPECT_EQ(message.body, R"({"chat_id":"-1001234","text":"Line one\n\"two\""})");

    std::optional<bool> photo;
    api.sendPhoto(BotServer::token, "42", "\xFF\xD8jpeg", "Hi", [&](bool ok) { photo = ok; });
    ASSERT_TRUE(spinUntil([&] { return photo.has_value(); }));
    const HttpRequest upload = bot.requestsOf("sendPhoto").value(0);
    const QRegularExpression type(
        "^multipart/form-data; boundary=(JorvBoundary-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})$");
    const auto match = type.match(QString::fromLatin1(upload.header("content-type")));
    ASSERT_TRUE(match.hasMatch()) << upload.header("content-type").constData();
    EXPECT_EQ(upload.body, TelegramAPI::photoBody(match.captured(1).toLatin1(), "42", "Hi", "\xFF\xD8jpeg"));

    std::optional<bool> hook;
    api.deleteWebhook(BotServer::token, [&](bool ok) { hook = ok; });
    ASSERT_TRUE(spinUntil([&] { return hook.has_value(); }));
    EXPECT_EQ(bot.requestsOf("deleteWebhook").value(0).method, "POST");
    EXPECT_TRUE(bot.requestsOf("deleteWebhook").value(0).body.isEmpty());

    std::optional<std::optional<TelegramAPI::IPInfo>> ip;
    api.ipInfo([&](std::optional<TelegramAPI::IPInfo> i) { ip = i; });
    ASSERT_TRUE(spinUntil([&] { return ip.has_value(); }));
    ASSERT_TRUE(ip->has_value());
    EXPECT_EQ((*ip)->place, "Lyon, Auvergne-Rhône-Alpes, France");
    EXPECT_EQ(bot.server.requests().last().header("user-agent"), "tallyo/1.0");
}

TEST_F(TelegramAPIServer, ARefusalWithHttp409AndADroppedConnection) {
    bot.scripted["getUpdates"] = {
        HttpResponse::json(R"({"ok":false,"error_code":409,"description":"Conflict: terminated by other getUpdates"})",
                           409),
        // The client sends a request again once when a kept-alive
        // connection closes under it.
        BotServer::dropped(),
        BotServer::dropped(),
    };
    QList<TelegramAPI::PollOutcome> outcomes;
    api.getUpdates(BotServer::token, 0, 0, [&](TelegramAPI::PollOutcome o) { outcomes.append(o); });
    ASSERT_TRUE(spinUntil([&] { return outcomes.size() == 1; }));
    api.getUpdates(BotServer::token, 0, 0, [&](TelegramAPI::PollOutcome o) { outcomes.append(o); });
    ASSERT_TRUE(spinUntil([&] { return outcomes.size() == 2; }));
    EXPECT_EQ(outcomes[0].kind, Kind::refused);
    EXPECT_EQ(outcomes[0].description, "Conflict: terminated by other getUpdates");
    EXPECT_EQ(outcomes[1].kind, Kind::unusable);
}

TEST_F(TelegramAPIServer, AMalformedTokenMakesNoRequest) {
    std::optional<TelegramAPI::Me> me;
    std::optional<bool> sent;
    std::optional<TelegramAPI::PollOutcome> poll;
    api.getMe("123:abc/../../json/", [&](TelegramAPI::Me m) { me = m; });
    api.sendMessage("", "42", "x", [&](bool ok) { sent = ok; });
    api.getUpdates("123 456:abc", 0, 0, [&](TelegramAPI::PollOutcome o) { poll = o; });
    ASSERT_TRUE(spinUntil([&] { return me && sent && poll; }));
    EXPECT_FALSE(me->bot);
    EXPECT_FALSE(*sent);
    EXPECT_EQ(poll->kind, Kind::unusable);
    EXPECT_TRUE(bot.server.requests().isEmpty());
}

} // namespace
