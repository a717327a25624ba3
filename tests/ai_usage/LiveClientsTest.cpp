#include "ai_usage/AIUsageFixture.h"

#include "ai_usage/ClaudeAPI.h"
#include "ai_usage/CodexUsage.h"
#include "ai_usage/UsageRequest.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

HttpResponse dropped() {
    HttpResponse r;
    r.drop = true;
    return r;
}

using Kind = ProviderState::Kind;

// The request helper's status rules, against a server that answers each
// path as the case says.
TEST(UsageRequestHelper, StatusRules) {
    AIUsageFixture f;
    const struct {
        const char* name;
        HttpResponse answer;
        std::variant<QJsonObject, UsageError, TransportError> expected;
    } cases[] = {
        {"ok", HttpResponse::json(R"({"a":1})"), QJsonObject{{"a", 1}}},
        {"401", HttpResponse::json("{}", 401), UsageError{UsageError::Kind::signedOut, std::nullopt, {}}},
        {"403", HttpResponse::json("{}", 403), UsageError{UsageError::Kind::signedOut, std::nullopt, {}}},
        {"429 with 120",
         {429, {{"Retry-After", "120"}}, {}},
         UsageError{UsageError::Kind::rateLimited, 120.0, {}}},
        {"429 with a date",
         {429, {{"Retry-After", "Wed, 21 Oct 2026 07:28:00 GMT"}}, {}},
         UsageError{UsageError::Kind::rateLimited, std::nullopt, {}}},
        {"429 bare", {429, {}, {}}, UsageError{UsageError::Kind::rateLimited, std::nullopt, {}}},
        {"204 empty", {204, {}, {}}, TransportError{}},
        {"array", HttpResponse::json("[1]"),
         UsageError{UsageError::Kind::message, std::nullopt, "Unexpected reply"}},
        {"malformed", HttpResponse::json("{\"a\":"), TransportError{}},
        {"302",
         {302, {{"Location", "/elsewhere"}}, {}},
         UsageError{UsageError::Kind::message, std::nullopt, "Couldn't reach the server (302)"}},
        {"404", HttpResponse::json("{}", 404),
         UsageError{UsageError::Kind::message, std::nullopt, "Couldn't reach the server (404)"}},
        {"500", HttpResponse::json("{}", 500),
         UsageError{UsageError::Kind::message, std::nullopt, "Couldn't reach the server (500)"}},
    };
    for (const auto& c : cases) {
        f.server.setHandler([&](const HttpRequest&) { return c.answer; });
        QNetworkRequest request(f.server.url("/x"));
        request.setTransferTimeout(60'000);
        const FetchResult result = onWorker([&] { return AIUsageRequest::fetchJSON(request); });
        ASSERT_EQ(result.index(), c.expected.index()) << c.name;
        if (const auto* e = std::get_if<UsageError>(&result)) {
            EXPECT_EQ(*e, std::get<UsageError>(c.expected)) << c.name;
        }
        if (const auto* o = std::get_if<QJsonObject>(&result)) {
            EXPECT_EQ(*o, std::get<QJsonObject>(c.expected)) << c.name;
        }
    }
}

TEST(UsageRequestHelper, DroppedConnectionIsATransportError) {
    AIUsageFixture f;
    f.server.setHandler([](const HttpRequest&) { return dropped(); });
    const FetchResult result =
        onWorker([&] { return AIUsageRequest::fetchJSON(QNetworkRequest(f.server.url("/x"))); });
    ASSERT_TRUE(std::holds_alternative<TransportError>(result));
    EXPECT_FALSE(std::get<TransportError>(result).description.isEmpty());
}

QByteArray usageBody(double fiveHour) {
    return QJsonDocument(QJsonObject{{"five_hour", QJsonObject{{"utilization", fiveHour},
                                                               {"resets_at", "2026-03-02T12:00:00Z"}}}})
        .toJson();
}

HttpResponse limitsHeaders(int status) {
    return {status,
            {{"anthropic-ratelimit-unified-5h-utilization", "0.25"},
             {"anthropic-ratelimit-unified-7d-utilization", "0.5"}},
            "{}"};
}

struct ClaudeClient : AIUsageFixture {
    QList<QByteArray> paths;
    std::function<HttpResponse(const HttpRequest&)> usage = [](const HttpRequest&) {
        return HttpResponse::json(usageBody(40));
    };
    std::function<HttpResponse(const HttpRequest&)> messages = [](const HttpRequest&) {
        return limitsHeaders(200);
    };
    std::unique_ptr<ClaudeAPI> api;

    ClaudeClient() {
        claudeCredentials("file-token", clock.now().toSecsSinceEpoch() + 3600);
        server.setHandler([this](const HttpRequest& r) {
            paths << r.path;
            return r.path == "/api/oauth/usage" ? usage(r) : messages(r);
        });
        api = std::make_unique<ClaudeAPI>(env());
    }
    ProviderState fetch(std::optional<QString> account = QStringLiteral("a@x.io")) {
        return onWorker([&] { return api->fetch(account); });
    }
};

TEST(ClaudeLiveClient, UsageEndpointWithTheFileToken) {
    ClaudeClient c;
    QList<HttpRequest> seen;
    c.usage = [&](const HttpRequest& r) {
        seen << r;
        return HttpResponse::json(usageBody(40));
    };
    const ProviderState state = c.fetch();
    ASSERT_TRUE(state.is(Kind::ok));
    EXPECT_EQ(state.usage.plan, "Max");
    EXPECT_EQ(state.usage.source, ProviderUsage::Source::live);
    EXPECT_EQ(state.usage.asOf, std::nullopt);
    EXPECT_EQ(state.usage.windows.value(0).percent, 40);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].header("authorization"), "Bearer file-token");
    EXPECT_EQ(seen[0].header("anthropic-beta"), "oauth-2025-04-20");
    // Served from the cache a minute later.
    c.clock.advance(60);
    EXPECT_EQ(c.fetch(), state);
    EXPECT_EQ(c.paths.size(), 1);
}

TEST(ClaudeLiveClient, FailingUsageEndpointFallsBackAndPauses) {
    ClaudeClient c;
    QList<HttpRequest> probes;
    c.usage = [](const HttpRequest&) { return HttpResponse::json("{}", 500); };
    c.messages = [&](const HttpRequest& r) {
        probes << r;
        return limitsHeaders(200);
    };
    const ProviderState first = c.fetch();
    ASSERT_TRUE(first.is(Kind::ok));
    EXPECT_EQ(first.usage.windows,
              (QList<LimitWindow>{{"5-hour window", 25, std::nullopt}, {"Weekly", 50, std::nullopt}}));
    EXPECT_EQ(c.paths, (QList<QByteArray>{"/api/oauth/usage", "/v1/messages"}));
    const QJsonObject body = QJsonDocument::fromJson(probes[0].body).object();
    EXPECT_EQ(body["model"], "claude-haiku-4-5-20251001");
    EXPECT_EQ(body["max_tokens"], 1);
    EXPECT_EQ(probes[0].header("anthropic-version"), "2023-06-01");
    // Past the cache, still inside the pause: the probe only.
    c.clock.advance(181);
    c.fetch();
    EXPECT_EQ(c.paths.size(), 3);
    EXPECT_EQ(c.paths.last(), "/v1/messages");
    // Past the pause the usage endpoint is asked again.
    c.clock.advance(1800);
    c.fetch();
    EXPECT_EQ(c.paths.value(3), "/api/oauth/usage");
}

TEST(ClaudeLiveClient, EmptyUsageAnswerProbesWithoutPausing) {
    ClaudeClient c;
    c.usage = [](const HttpRequest&) { return HttpResponse::json("{}"); };
    EXPECT_TRUE(c.fetch().is(Kind::ok));
    c.clock.advance(181);
    c.fetch();
    EXPECT_EQ(c.paths,
              (QList<QByteArray>{"/api/oauth/usage", "/v1/messages", "/api/oauth/usage", "/v1/messages"}));
}

TEST(ClaudeLiveClient, ProbeAnswers) {
    const struct {
        const char* name;
        HttpResponse answer;
        ProviderState expected;
        double quietSeconds; // no request before this much time has passed
    } cases[] = {
        {"busy, asks for 60",
         {429, {{"Retry-After", "60"}}, {}},
         ProviderState::failed(ClaudeAPI::busyText),
         300},
        {"busy, asks for 900",
         {429, {{"Retry-After", "900"}}, {}},
         ProviderState::failed(ClaudeAPI::busyText),
         900},
        {"busy, says nothing", {429, {}, {}}, ProviderState::failed(ClaudeAPI::busyText), 300},
        {"overloaded with headers", limitsHeaders(529),
         ProviderState::ok({"Max",
                            {{"5-hour window", 25, std::nullopt}, {"Weekly", 50, std::nullopt}},
                            std::nullopt,
                            ProviderUsage::Source::live}),
         180},
        {"200 without headers",
         {200, {}, "{}"},
         ProviderState::failed("Couldn't reach the server (200)"),
         180},
        {"rejected token", {401, {}, {}}, ProviderState::of(Kind::signedOut), 0},
    };
    for (const auto& test : cases) {
        ClaudeClient c;
        c.usage = [](const HttpRequest&) { return HttpResponse::json("{}", 503); };
        c.messages = [&](const HttpRequest&) { return test.answer; };
        EXPECT_EQ(c.fetch(), test.expected) << test.name;
        const qsizetype before = c.paths.size();
        if (test.quietSeconds > 0) {
            c.clock.advance(test.quietSeconds - 1);
            EXPECT_EQ(c.fetch(), test.expected) << test.name;
            EXPECT_EQ(c.paths.size(), before) << test.name;
        }
        c.clock.advance(2);
        c.fetch();
        EXPECT_GT(c.paths.size(), before) << test.name;
    }
}

TEST(ClaudeLiveClient, NoNetworkIsOfflineAndCached) {
    ClaudeClient c;
    c.server.setHandler([&](const HttpRequest& r) {
        c.paths << r.path;
        return dropped();
    });
    const ProviderState state = c.fetch();
    ASSERT_TRUE(state.is(Kind::failed));
    EXPECT_TRUE(state.message.startsWith("Offline? ")) << state.message.toStdString();
    const qsizetype asked = c.paths.size();
    c.clock.advance(100);
    EXPECT_EQ(c.fetch(), state);
    EXPECT_EQ(c.paths.size(), asked);
}

TEST(ClaudeLiveClient, LastGoodSurvivesAFailure) {
    ClaudeClient c;
    const ProviderState good = c.fetch();
    c.usage = [](const HttpRequest&) { return HttpResponse::json("{}", 500); };
    c.messages = [](const HttpRequest&) { return HttpResponse{500, {}, {}}; };
    c.clock.advance(181);
    EXPECT_EQ(c.fetch(), ProviderState::failed("Couldn't reach the server (500)"));
    ProviderUsage kept = good.usage;
    kept.source = ProviderUsage::Source::cached;
    EXPECT_EQ(c.api->lastGood(), kept);
}

TEST(ClaudeLiveClient, SignedOutIsAskedAgainAndAnotherAccountStartsClean) {
    ClaudeClient c;
    c.usage = [](const HttpRequest&) { return HttpResponse::json("{}", 500); };
    c.messages = [](const HttpRequest&) { return HttpResponse{401, {}, {}}; };
    EXPECT_TRUE(c.fetch().is(Kind::signedOut));
    EXPECT_TRUE(c.fetch().is(Kind::signedOut));
    EXPECT_EQ(c.paths, (QList<QByteArray>{"/api/oauth/usage", "/v1/messages", "/v1/messages"}));
    // Another account within seconds: the usage endpoint again, no cache.
    c.usage = [](const HttpRequest&) { return HttpResponse::json(usageBody(5)); };
    c.clock.advance(5);
    EXPECT_TRUE(c.fetch(QStringLiteral("b@x.io")).is(Kind::ok));
    EXPECT_EQ(c.paths.last(), "/api/oauth/usage");
}

TEST(ClaudeLiveClient, ExpiredTokenReadsAsSignedOutWithoutARequest) {
    ClaudeClient c;
    c.claudeCredentials("old-token", c.clock.now().toSecsSinceEpoch() - 1);
    EXPECT_TRUE(c.fetch().is(Kind::signedOut));
    EXPECT_TRUE(c.paths.isEmpty());
}

TEST(ClaudeLiveClient, KeyringComesFirstAndAnExpiredItemFallsToTheFile) {
    ClaudeClient c;
    const qint64 later = c.clock.now().toSecsSinceEpoch() + 3600;
    c.secrets.entries = {
        {"Claude Code-credentials", c.clock.now().addDays(-1),
         R"({"claudeAiOauth":{"accessToken":"expired","expiresAt":1700000000}})"},
        {"Claude Code-credentials-2", c.clock.now(),
         "{\"claudeAiOauth\":{\"accessToken\":\"keyring-token\",\"expiresAt\":" + QByteArray::number(later) +
             "}}"},
    };
    QByteArray token;
    c.usage = [&](const HttpRequest& r) {
        token = r.header("authorization");
        return HttpResponse::json(usageBody(1));
    };
    c.fetch();
    EXPECT_EQ(token, "Bearer keyring-token");
    EXPECT_EQ(c.secrets.reads, (QStringList{"Claude Code-credentials", "Claude Code-credentials-2"}));
    c.secrets.entries.removeLast();
    c.fetch(QStringLiteral("other@x.io"));
    EXPECT_EQ(token, "Bearer file-token");
}

TEST(ClaudeLiveClient, LockedKeyringGivesThePreciseMessage) {
    ClaudeClient c;
    QFile::remove(c.home.file(".claude/.credentials.json"));
    c.secrets.entries = {{"Claude Code-credentials", std::nullopt, {}, true}};
    EXPECT_EQ(c.fetch(), ProviderState::failed(ClaudeAPI::refusedText));
    EXPECT_TRUE(c.paths.isEmpty());
    // A refusal does not hide a usable file.
    c.claudeCredentials("file-token", std::nullopt);
    EXPECT_TRUE(c.fetch(QStringLiteral("b@x.io")).is(Kind::ok));
    // Nothing to refuse: signed out.
    QFile::remove(c.home.file(".claude/.credentials.json"));
    c.secrets.entries.clear();
    EXPECT_TRUE(c.fetch(QStringLiteral("c@x.io")).is(Kind::signedOut));
}

struct CodexLive : AIUsageFixture {
    QList<HttpRequest> seen;
    HttpResponse answer = HttpResponse::json(
        R"({"plan_type":"plus","rate_limit":{"primary_window":{"used_percent":12,"limit_window_seconds":18000,"reset_after_seconds":3600}}})");
    CodexLive() {
        server.setHandler([this](const HttpRequest& r) {
            seen << r;
            return answer;
        });
    }
    ProviderState fetch() {
        const AIUsageEnvironment e = env();
        return onWorker([&] { return CodexUsage::fetchLive(e); });
    }
};

TEST(CodexLiveClient, SignInsAndAnswers) {
    CodexLive c;
    EXPECT_EQ(c.fetch(), ProviderState::failed(CodexUsage::noAuthText));
    c.write(".codex/auth.json", R"({"OPENAI_API_KEY":"sk-1"})");
    EXPECT_EQ(c.fetch(), ProviderState::failed(CodexUsage::apiKeyText));
    EXPECT_TRUE(c.seen.isEmpty());

    c.write(".codex/auth.json", R"({"tokens":{"access_token":"codex-token","account_id":"acct-1"}})");
    const ProviderState ok = c.fetch();
    ASSERT_TRUE(ok.is(Kind::ok));
    EXPECT_EQ(ok.usage.plan, "Plus");
    EXPECT_EQ(ok.usage.windows, (QList<LimitWindow>{{"5-hour window", 12, c.clock.now().addSecs(3600)}}));
    EXPECT_EQ(c.seen[0].path, "/backend-api/wham/usage");
    EXPECT_EQ(c.seen[0].header("authorization"), "Bearer codex-token");
    EXPECT_EQ(c.seen[0].header("chatgpt-account-id"), "acct-1");
    EXPECT_EQ(c.seen[0].header("user-agent"), "codex_cli_rs");

    const struct {
        HttpResponse answer;
        const char* text;
    } failures[] = {
        {HttpResponse::json("{}", 401), "Codex's sign-in was rejected. Run `codex` once to renew it."},
        {HttpResponse::json("{}", 500), "Couldn't reach the server (500)"},
        {HttpResponse::json("[]"), "Unexpected reply"},
        {HttpResponse::json("{}"), "No limits reported for this account."},
    };
    for (const auto& f : failures) {
        c.answer = f.answer;
        EXPECT_EQ(c.fetch(), ProviderState::failed(f.text));
    }
    c.answer = {429, {{"Retry-After", "30"}}, {}};
    const ProviderState busy = c.fetch();
    EXPECT_TRUE(busy.is(Kind::failed) && busy.message.startsWith("Offline? ")) << busy.message.toStdString();
}

} // namespace
