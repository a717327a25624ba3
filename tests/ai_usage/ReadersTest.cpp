#include "ai_usage/AIUsageMonitor.h"
#include "ai_usage/ClaudeCredentials.h"
#include "ai_usage/ClaudeLimits.h"
#include "ai_usage/CodexUsage.h"
#include "ai_usage/UsageRequest.h"
#include "ai_usage/UsageText.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

const QDateTime now(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);

QJsonValue json(const char* text) {
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

TEST(ValueReaders, Numbers) {
    const struct {
        const char* value;
        std::optional<double> expected;
    } cases[] = {
        {"42", 42},  {"\"42.5\"", 42.5}, {"\" 42\"", std::nullopt}, {"\"4x\"", std::nullopt},
        {"true", 1}, {"false", 0},       {"null", std::nullopt},    {"{}", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AIUsageRequest::number(json(c.value)), c.expected) << c.value;
    EXPECT_EQ(AIUsageRequest::number(QJsonValue(QJsonValue::Undefined)), std::nullopt);
}

TEST(ValueReaders, Dates) {
    const QDateTime t1700(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::UTC);
    const struct {
        const char* value;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"1.7e9", t1700},
        {"1.7e12", t1700},
        {"1000000000", std::nullopt},
        {"5", std::nullopt},
        {"\"1.7e9\"", std::nullopt},
        {"\"2026-03-01T08:00:00Z\"", QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC)},
        {"\"2026-03-01T08:00:00.250Z\"", QDateTime(QDate(2026, 3, 1), QTime(8, 0, 0, 250), Qt::UTC)},
        {"\"2026-03-01T10:00:00+02:00\"", QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC)},
        {"\"yesterday\"", std::nullopt},
        // Past what the saved accounts can write back: none.
        {"353466666666600000", std::nullopt},
        {"2.5e11", QDateTime(QDate(9892, 3, 8), QTime(12, 26, 40), Qt::UTC)},
        {"\"9999-12-31T23:00:00-02:00\"", std::nullopt},
        {"\"9999-12-31T23:00:00Z\"", QDateTime(QDate(9999, 12, 31), QTime(23, 0), Qt::UTC)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AIUsageRequest::date(json(c.value)), c.expected) << c.value;
}

TEST(ClaudeLimitParsers, UsageObject) {
    const QDateTime reset(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
    const struct {
        const char* name;
        const char* object;
        QList<LimitWindow> expected;
    } cases[] = {
        {"sonnet only", R"({"seven_day_sonnet":{"utilization":3}})", {{"Weekly · Sonnet", 3, std::nullopt}}},
        {"six fraction digits and an offset",
         R"({"five_hour":{"utilization":37.5,"resets_at":"2026-03-02T12:00:00.000000+00:00"}})",
         {{"5-hour window", 37.5, reset}}},
        {"no fraction",
         R"({"five_hour":{"utilization":37.5,"resets_at":"2026-03-02T12:00:00Z"}})",
         {{"5-hour window", 37.5, reset}}},
        {"percent as text", R"({"seven_day":{"utilization":"12"}})", {{"Weekly", 12, std::nullopt}}},
        {"unreadable percent", R"({"seven_day":{"utilization":"a lot"}})", {}},
        {"null percent", R"({"seven_day":{"utilization":null}})", {}},
        {"seconds",
         R"({"seven_day":{"utilization":1,"resets_at":1900000000}})",
         {{"Weekly", 1, QDateTime::fromSecsSinceEpoch(1900000000, Qt::UTC)}}},
        {"milliseconds",
         R"({"seven_day":{"utilization":1,"resets_at":1900000000000}})",
         {{"Weekly", 1, QDateTime::fromSecsSinceEpoch(1900000000, Qt::UTC)}}},
        {"zero reset", R"({"seven_day":{"utilization":1,"resets_at":0}})", {{"Weekly", 1, std::nullopt}}},
        {"reset a second ago",
         R"({"five_hour":{"utilization":80,"resets_at":"2026-03-02T08:59:59Z"}})",
         {{"5-hour window", 0, std::nullopt}}},
        {"table order, others ignored",
         R"({"seven_day_opus":{"utilization":2},"five_hour":{"utilization":1},"other":{"utilization":9},"seven_day":5})",
         {{"5-hour window", 1, std::nullopt}, {"Weekly · Opus", 2, std::nullopt}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClaudeUsage::parseUsage(json(c.object).toObject(), "utilization", now), c.expected)
            << c.name;
}

TEST(ClaudeLimitParsers, RateLimitHeaders) {
    const struct {
        const char* name;
        QHash<QByteArray, QByteArray> headers;
        QList<LimitWindow> expected;
    } cases[] = {
        {"5h with reset",
         {{"anthropic-ratelimit-unified-5h-utilization", "0.42"},
          {"anthropic-ratelimit-unified-5h-reset", "1900000000"}},
         {{"5-hour window", 42, QDateTime::fromSecsSinceEpoch(1900000000, Qt::UTC)}}},
        {"7d without reset",
         {{"anthropic-ratelimit-unified-7d-utilization", "0.5"}},
         {{"Weekly", 50, std::nullopt}}},
        {"trailing letters", {{"anthropic-ratelimit-unified-5h-utilization", "0.5abc"}}, {}},
        {"reset passed",
         {{"anthropic-ratelimit-unified-7d-utilization", "0.9"},
          {"anthropic-ratelimit-unified-7d-reset", "1700000000"}},
         {{"Weekly", 0, std::nullopt}}},
    };
    for (const auto& c : cases) {
        const auto header = [&](const QByteArray& name) { return c.headers.value(name.toLower()); };
        EXPECT_EQ(ClaudeUsage::parseRateLimitHeaders(header, now), c.expected) << c.name;
    }
}

TEST(CodexParsers, LiveAnswer) {
    const ProviderState pro = CodexUsage::parseUsage(
        json(
            R"({"plan_type":"pro","rate_limit":{"primary_window":{"used_percent":12,"limit_window_seconds":18000,"reset_after_seconds":3600},
                "secondary_window":{"used_percent":"30","limit_window_seconds":604800,"reset_at":1900000000,"reset_after_seconds":5}}})")
            .toObject(),
        now);
    ASSERT_TRUE(pro.is(ProviderState::Kind::ok));
    EXPECT_EQ(pro.usage.plan, "Pro");
    EXPECT_EQ(pro.usage.source, ProviderUsage::Source::live);
    EXPECT_EQ(pro.usage.windows,
              (QList<LimitWindow>{{"5-hour window", 12, now.addSecs(3600)},
                                  {"Weekly", 30, QDateTime::fromSecsSinceEpoch(1900000000, Qt::UTC)}}));
    EXPECT_EQ(CodexUsage::parseUsage(json(R"({"plan_type":"pro"})").toObject(), now),
              ProviderState::failed(CodexUsage::noLimitsText));
    // No length gives "Limit"; a passed reset stays as it is.
    EXPECT_EQ(
        CodexUsage::window("w", json(R"({"w":{"used_percent":5,"reset_at":1700000000}})").toObject(), now),
        (LimitWindow{"Limit", 5, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)}));
}

TEST(PlanNames, FromTheirSources) {
    EXPECT_EQ(CodexUsage::planName(json("\"pro\"")), "Pro");
    EXPECT_EQ(CodexUsage::planName(json("\"\"")), std::nullopt);
    EXPECT_EQ(CodexUsage::planName(json("3")), std::nullopt);
}

TEST(ClaudeCredentialsDocument, Readings) {
    const QDateTime later = now.addDays(30);
    const struct {
        const char* name;
        const char* document;
        bool usable;
        std::optional<QDateTime> expires;
        std::optional<QString> plan;
    } cases[] = {
        {"milliseconds", R"({"claudeAiOauth":{"accessToken":"t","expiresAt":1900000000000}})", true,
         QDateTime::fromSecsSinceEpoch(1900000000, Qt::UTC), std::nullopt},
        {"seconds", R"({"claudeAiOauth":{"accessToken":"t","expiresAt":1900000000}})", true,
         QDateTime::fromSecsSinceEpoch(1900000000, Qt::UTC), std::nullopt},
        {"too small for a time", R"({"claudeAiOauth":{"accessToken":"t","expiresAt":86400}})", true,
         std::nullopt, std::nullopt},
        {"ISO text", R"({"claudeAiOauth":{"accessToken":"t","expiresAt":"2026-04-01T09:00:00.5Z"}})", true,
         QDateTime(QDate(2026, 4, 1), QTime(9, 0, 0, 500), Qt::UTC), std::nullopt},
        {"unparsable text", R"({"claudeAiOauth":{"accessToken":"t","expiresAt":"soon"}})", true, std::nullopt,
         std::nullopt},
        {"expired", R"({"claudeAiOauth":{"accessToken":"t","expiresAt":1700000000}})", false, std::nullopt,
         std::nullopt},
        {"plan", R"({"claudeAiOauth":{"accessToken":"t","subscriptionType":"pro"}})", true, std::nullopt,
         "Pro"},
        {"empty token", R"({"claudeAiOauth":{"accessToken":""}})", false, std::nullopt, std::nullopt},
        {"array", R"([{"claudeAiOauth":{"accessToken":"t"}}])", false, std::nullopt, std::nullopt},
    };
    Q_UNUSED(later);
    for (const auto& c : cases) {
        const auto creds = ClaudeUsage::parseCreds(c.document, now);
        ASSERT_EQ(creds.has_value(), c.usable) << c.name;
        if (creds) {
            EXPECT_EQ(creds->expires, c.expires) << c.name;
            EXPECT_EQ(creds->plan, c.plan) << c.name;
        }
    }
}

TEST(Orderings, KeyringItems) {
    const QDateTime lastYear = now.addYears(-1), yesterday = now.addDays(-1), lastWeek = now.addDays(-7);
    const QList<ForeignSecrets::Item> items{
        {"Claude Code-credentials-b", lastWeek},
        {"Claude Code-credentials-none", std::nullopt},
        {"Claude Code-credentials", lastYear},
        {"Claude Code-credentials-a", yesterday},
    };
    EXPECT_EQ(ClaudeUsage::orderKeychainServices(items),
              (QList<QString>{"Claude Code-credentials", "Claude Code-credentials-a",
                              "Claude Code-credentials-b", "Claude Code-credentials-none"}));
    EXPECT_TRUE(ClaudeUsage::orderKeychainServices({}).isEmpty());
}

TEST(Orderings, SavedAccountsNewestFirstStable) {
    auto account = [](const char* email, std::optional<QDateTime> asOf) {
        return SavedAccount{Provider::claude, email, {std::nullopt, {}, asOf, ProviderUsage::Source::cached}};
    };
    const QList<SavedAccount> book{account("a", std::nullopt), account("b", now),
                                   account("c", now.addSecs(-5)), account("d", now),
                                   account("e", std::nullopt)};
    QStringList order;
    for (const SavedAccount& a : AIUsageMonitor::newestFirst(book))
        order << a.email;
    EXPECT_EQ(order, (QStringList{"b", "d", "c", "a", "e"}));
}

TEST(Orderings, CodexLogs) {
    const QList<CodexUsage::LogFile> logs{{"old", now.addDays(-2)},
                                          {"unknown", distantPast()},
                                          {"new", now},
                                          {"tie-1", now.addDays(-1)},
                                          {"tie-2", now.addDays(-1)}};
    QStringList order;
    for (const auto& l : CodexUsage::orderLogs(logs))
        order << l.path;
    EXPECT_EQ(order, (QStringList{"new", "tie-1", "tie-2", "old", "unknown"}));
}

TEST(UsageTexts, AgeAndCountdown) {
    const struct {
        qint64 seconds;
        const char* ago;
    } ages[] = {{-30, "just now"}, {59, "just now"},   {60, "1m ago"},    {3599, "59m ago"},
                {3600, "1h ago"},  {86399, "23h ago"}, {86400, "1d ago"}, {12 * 86400 + 5, "12d ago"}};
    for (const auto& a : ages)
        EXPECT_EQ(UsageText::agoText(now.addSecs(-a.seconds), now), a.ago) << a.seconds;
    const struct {
        qint64 ms;
        const char* text;
    } resets[] = {
        {500, "resetting now"},          {-5000, "resetting now"},
        {59'000, "resets in 1m"},        {119'000, "resets in 1m"},
        {120'000, "resets in 2m"},       {3'600'000, "resets in 1h 0m"},
        {86'400'000, "resets in 1d 0h"}, {(2 * 86400 + 3 * 3600 + 59 * 60) * 1000LL, "resets in 2d 3h"}};
    for (const auto& r : resets)
        EXPECT_EQ(UsageText::resetText(now.addMSecs(r.ms), now), r.text) << r.ms;
}

TEST(UsageTexts, PercentsAndWarningColours) {
    const QColor tint(0x74, 0xC0, 0xFC);
    const struct {
        double p;
        const char* text;
        QColor gauge;
    } cases[] = {{42.5, "43%", tint},
                 {74.9, "75%", tint},
                 {75, "75%", QColor(0xFF, 0xA9, 0x4D)},
                 {89.9, "90%", QColor(0xFF, 0xA9, 0x4D)},
                 {90, "90%", QColor(0xFF, 0x6B, 0x6B)},
                 {150, "150%", QColor(0xFF, 0x6B, 0x6B)}};
    for (const auto& c : cases) {
        EXPECT_EQ(UsageText::percentText(c.p), c.text) << c.p;
        EXPECT_EQ(UsageText::gaugeColor(c.p, tint), c.gauge) << c.p;
    }
    EXPECT_NEAR(UsageText::percentTint(10).alphaF(), 0.75, 0.001);
    EXPECT_EQ(UsageText::gaugeLabel("5-hour window"), "5 hours");
    EXPECT_EQ(UsageText::gaugeLabel("Weekly · Sonnet"), "Weekly · Sonnet");
}

TEST(UsageTexts, SourceBadges) {
    const struct {
        ProviderUsage::Source source;
        std::optional<QDateTime> asOf;
        const char* label;
    } cases[] = {
        {ProviderUsage::Source::live, now.addDays(-3), "Live"},
        {ProviderUsage::Source::statusLine, now.addSecs(-300), "Claude Code · 5m ago"},
        {ProviderUsage::Source::log, now.addSecs(-7200), "Last session · 2h ago"},
        {ProviderUsage::Source::cached, std::nullopt, "Saved · just now"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UsageText::sourceBadge({std::nullopt, {}, c.asOf, c.source}, now).label, c.label);
}

TEST(UsageTexts, AccountRowWaitsForTheLastExhaustedWindow) {
    SavedAccount a{Provider::claude,
                   "work@example.com",
                   {"Max",
                    {{"5-hour window", 95, now.addSecs(3600)},
                     {"Weekly", 100, now.addSecs(3 * 86400 + 2 * 3600)},
                     {"Weekly · Opus", 100, now.addSecs(-3600)}},
                    now.addSecs(-3 * 3600),
                    ProviderUsage::Source::cached}};
    EXPECT_EQ(UsageText::statusText(a, now), "free in 3d 2h");
    EXPECT_EQ(UsageText::helpText(a, now), "work@example.com · Max\n5-hour window: 95%, resets in 1h 0m\n"
                                           "Weekly: 100%, resets in 3d 2h\nWeekly · Opus: 0%\n"
                                           "Last seen 3h ago. Right-click to forget.");
    a.usage.windows = {{"5-hour window", 100, now.addSecs(-3600)}};
    a.usage.asOf.reset();
    EXPECT_EQ(UsageText::statusText(a, now), "");
    EXPECT_EQ(UsageText::helpText(a, now), "work@example.com · Max\n5-hour window: 0%");
}

} // namespace
