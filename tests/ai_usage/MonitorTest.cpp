#include "ai_usage/AIUsageFixture.h"

#include "ai_usage/AIUsageMonitor.h"
#include "ai_usage/ClaudeStatusLine.h"
#include "ai_usage/CodexUsage.h"

#include <QElapsedTimer>

namespace {

using Kind = ProviderState::Kind;

QByteArray idToken(const QByteArray& payload) {
    return "header." + payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) +
           ".sig";
}

TEST(CodexSessionLogs, NewestUsableEvent) {
    AIUsageFixture f;
    const AIUsageEnvironment env = f.env();
    auto log = [&](const QString& name, const QByteArray& text, double ageSeconds) {
        const QString path = f.write(".codex/sessions/2026/03/" + name, text);
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        file.setFileTime(f.clock.now().addSecs(qint64(-ageSeconds)), QFileDevice::FileModificationTime);
    };
    EXPECT_EQ(CodexUsage::fromSessionLogs(env), std::nullopt);
    // An older file with an event; the newest file has none.
    log("a.jsonl",
        R"({"timestamp":"2026-03-02T08:00:00Z","payload":{"rate_limits":{"plan_type":"plus","primary":{"used_percent":30,"window_minutes":300,"resets_in_seconds":60}}}})"
        "\n{\"timestamp\":\"2026-03-02T07:00:00Z\",\"payload\":{\"rate_limits\":{\"primary\":{\"used_"
        "percent\":1}}}}\n",
        600);
    log("b.jsonl", "{\"note\":\"no limits here\"}\nnot json \"rate_limits\"\n", 60);
    auto usage = CodexUsage::fromSessionLogs(env);
    ASSERT_TRUE(usage);
    // The last line of a file counts first.
    EXPECT_EQ(usage->windows.value(0).percent, 1);
    log("a.jsonl",
        "{\"timestamp\":\"2026-03-02T07:00:00Z\",\"payload\":{\"rate_limits\":{\"primary\":{\"used_percent\":"
        "1}}}}\n"
        R"({"timestamp":"2026-03-02T08:00:00Z","payload":{"rate_limits":{"plan_type":"plus","primary":{"used_percent":30,"window_minutes":300,"resets_in_seconds":60}}}})",
        600);
    usage = CodexUsage::fromSessionLogs(env);
    ASSERT_TRUE(usage);
    const QDateTime event(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC);
    EXPECT_EQ(*usage,
              (ProviderUsage{
                  "Plus", {{"5-hour window", 30, event.addSecs(60)}}, event, ProviderUsage::Source::log}));

    // No payload and no timestamp: the top level, timed by the file.
    log("c.jsonl",
        R"({"rate_limits":{"secondary":{"used_percent":"70","window_minutes":10080,"resets_in_seconds":10}}})",
        30);
    usage = CodexUsage::fromSessionLogs(env);
    ASSERT_TRUE(usage);
    const QDateTime modified = f.clock.now().addSecs(-30);
    EXPECT_EQ(usage->asOf, modified);
    EXPECT_EQ(usage->windows, (QList<LimitWindow>{{"Weekly", 70, modified.addSecs(10)}}));
}

TEST(CodexSessionLogs, OnlyTheFiveNewestAreRead) {
    AIUsageFixture f;
    for (int i = 0; i < 6; ++i) {
        const QByteArray text = i == 5 ? R"({"rate_limits":{"primary":{"used_percent":9}}})" : "{\"x\":1}";
        const QString path = f.write(QString(".codex/sessions/%1.jsonl").arg(i), text);
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        file.setFileTime(f.clock.now().addSecs(-60 * (i + 1)), QFileDevice::FileModificationTime);
    }
    EXPECT_EQ(CodexUsage::fromSessionLogs(f.env()), std::nullopt);
}

struct Monitor : AIUsageFixture {
    std::unique_ptr<AIUsageMonitor> monitor;
    int requests = 0;
    Monitor() {
        server.setHandler([this](const HttpRequest& r) {
            ++requests;
            if (r.path == "/backend-api/wham/usage")
                return HttpResponse::json(
                    R"({"plan_type":"pro","rate_limit":{"primary_window":{"used_percent":12,"limit_window_seconds":18000}}})");
            return HttpResponse::json(R"({"five_hour":{"utilization":40}})");
        });
    }
    AIUsageMonitor& make() {
        monitor = std::make_unique<AIUsageMonitor>(env());
        return *monitor;
    }
    void refresh(bool linked, bool force) {
        monitor->refresh(linked, force);
        EXPECT_TRUE(widgettest::spinUntil([&] { return !monitor->inFlight(); }, 20'000));
    }
    void installClaude(const char* email) {
        write(".claude.json", QByteArray(R"({"oauthAccount":{"emailAddress":")") + email + "\"}}");
        claudeCredentials("t", std::nullopt);
    }
    void installCodex(const QByteArray& payload) {
        write(".codex/auth.json",
              R"({"tokens":{"access_token":"c","id_token":")" + idToken(payload) + "\"}}");
    }
};

TEST(AIUsageMonitorRefresh, NothingInstalled) {
    Monitor m;
    AIUsageMonitor& monitor = m.make();
    m.refresh(false, false);
    EXPECT_TRUE(monitor.claude().is(Kind::absent));
    EXPECT_TRUE(monitor.codex().is(Kind::absent));
    EXPECT_TRUE(monitor.lastRefresh());
    EXPECT_EQ(m.requests, 0);
}

TEST(AIUsageMonitorRefresh, ClaudeWithoutConsentAsksNothing) {
    Monitor m;
    m.installClaude("Me@Work.io");
    AIUsageMonitor& monitor = m.make();
    m.refresh(false, false);
    EXPECT_TRUE(monitor.claude().is(Kind::needsConnect));
    EXPECT_EQ(m.requests, 0);
    // Linked 30 s later while the card asks to connect: runs at once.
    m.clock.advance(30);
    m.refresh(true, false);
    ASSERT_TRUE(monitor.claude().is(Kind::ok));
    EXPECT_EQ(monitor.currentEmail(Provider::claude), "me@work.io");
    // Again 30 s later with the figures shown: throttled.
    m.clock.advance(30);
    const int before = m.requests;
    monitor.refresh(true, false);
    EXPECT_FALSE(monitor.inFlight());
    EXPECT_EQ(m.requests, before);
}

TEST(AIUsageMonitorRefresh, ThrottleForceAndInFlight) {
    Monitor m;
    m.installCodex(R"({"email":"Dev@X.io"})");
    AIUsageMonitor& monitor = m.make();
    m.refresh(false, false);
    ASSERT_TRUE(monitor.codex().is(Kind::ok));
    EXPECT_EQ(monitor.currentEmail(Provider::codex), "dev@x.io");
    const int first = m.requests;
    m.clock.advance(10);
    monitor.refresh(false, false);
    EXPECT_FALSE(monitor.inFlight());
    monitor.refresh(false, true);
    EXPECT_TRUE(monitor.inFlight());
    // A card that shows figures keeps them while the refresh runs.
    EXPECT_TRUE(monitor.codex().is(Kind::ok));
    const auto started = monitor.lastRefresh();
    monitor.refresh(false, true); // ignored: one is in flight
    EXPECT_EQ(monitor.lastRefresh(), started);
    EXPECT_TRUE(widgettest::spinUntil([&] { return !monitor.inFlight(); }, 20'000));
    EXPECT_EQ(m.requests, first + 1);
    // A clock set back: nothing until 60 s past the recorded refresh.
    m.clock.advance(-3600);
    monitor.refresh(false, false);
    EXPECT_FALSE(monitor.inFlight());
}

TEST(AIUsageMonitorRefresh, LogsStandInWhenLiveFails) {
    Monitor m;
    m.installCodex("{}"); // no e-mail: nothing is remembered, logs of any age count
    m.server.setHandler([](const HttpRequest&) { return HttpResponse::json("{}", 500); });
    m.write(".codex/sessions/a.jsonl",
            R"({"timestamp":"2020-01-01T00:00:00Z","rate_limits":{"primary":{"used_percent":3}}})");
    AIUsageMonitor& monitor = m.make();
    m.refresh(false, false);
    ASSERT_TRUE(monitor.codex().is(Kind::ok));
    EXPECT_EQ(monitor.codex().usage.source, ProviderUsage::Source::log);
    EXPECT_TRUE(monitor.book().accounts.isEmpty());
    EXPECT_TRUE(monitor.book().current.isEmpty());
    QFile::remove(m.home.file(".codex/sessions/a.jsonl"));
    m.refresh(false, true);
    EXPECT_EQ(monitor.codex(), ProviderState::failed("Couldn't reach the server (500)"));
}

TEST(AIUsageMonitorRefresh, GoingAwayEndsRequestsUnderWay) {
    Monitor m;
    m.installCodex("{}");
    m.server.setHandler([](const HttpRequest&) {
        HttpResponse slow = HttpResponse::json("{}");
        slow.delayMs = 12'000;
        return slow;
    });
    m.make();
    m.monitor->refresh(false, true);
    widgettest::spinUntil([&] { return !m.server.requests().isEmpty(); }, 5000);
    ASSERT_FALSE(m.server.requests().isEmpty());
    QElapsedTimer timer;
    timer.start();
    m.monitor.reset();
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST(AIUsageMonitorAccounts, NotedStoredAndForgotten) {
    Monitor m;
    AIUsageMonitor& monitor = m.make();
    int changes = 0;
    QObject::connect(&monitor, &AIUsageMonitor::changed, [&] { ++changes; });
    EXPECT_EQ(monitor.noteCurrentAccount(Provider::claude, std::nullopt), distantPast());
    EXPECT_EQ(monitor.noteCurrentAccount(Provider::claude, "a@x.io"), distantPast());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(monitor.noteCurrentAccount(Provider::claude, "a@x.io"), distantPast());
    EXPECT_EQ(changes, 1); // the same account: no save
    m.clock.advance(100);
    EXPECT_EQ(monitor.noteCurrentAccount(Provider::claude, "b@x.io"), m.clock.now());

    const ProviderUsage live{
        "Max", {{"Weekly", 10, std::nullopt}}, std::nullopt, ProviderUsage::Source::live};
    monitor.apply(ProviderState::ok(live), Provider::claude, "b@x.io");
    ASSERT_EQ(monitor.book().accounts.size(), 1);
    EXPECT_EQ(monitor.book().accounts[0].usage.asOf, m.clock.now());
    EXPECT_EQ(monitor.book().accounts[0].usage.source, ProviderUsage::Source::cached);
    const QByteArray file = m.read(".local/share/Jorv/ai-accounts.json");
    // Older figures, an unchanged result and a failure change nothing.
    ProviderUsage older = live;
    older.asOf = m.clock.now().addSecs(-50);
    older.windows[0].percent = 99;
    monitor.apply(ProviderState::ok(older), Provider::claude, "b@x.io");
    monitor.apply(ProviderState::failed("x"), Provider::claude, "b@x.io");
    monitor.apply(ProviderState::ok(live), Provider::claude, std::nullopt);
    EXPECT_EQ(m.read(".local/share/Jorv/ai-accounts.json"), file);
    EXPECT_EQ(monitor.book().accounts[0].usage.windows[0].percent, 10);

    monitor.apply(ProviderState::ok(live), Provider::claude, "a@x.io");
    m.clock.advance(10);
    monitor.apply(ProviderState::ok(live), Provider::claude, "c@x.io");
    monitor.apply(ProviderState::ok(live), Provider::codex, "a@x.io");
    QStringList others;
    for (const SavedAccount& a : monitor.otherAccounts(Provider::claude))
        others << a.email;
    EXPECT_EQ(others, (QStringList{"c@x.io", "a@x.io"}));

    monitor.forget(monitor.book().accounts[0]);
    EXPECT_EQ(monitor.book().accounts.size(), 3);
    EXPECT_EQ(loadBook(m.env().dataDirectory), monitor.book());
    EXPECT_EQ(monitor.currentEmail(Provider::claude), "b@x.io");
    // A new monitor reads the same book back.
    AIUsageMonitor again(m.env());
    EXPECT_EQ(again.book(), monitor.book());
}

TEST(AIUsageMonitorAccounts, CodexEmailFromTheIdToken) {
    Monitor m;
    AIUsageMonitor& monitor = m.make();
    const struct {
        QByteArray auth;
        std::optional<QString> email;
    } cases[] = {
        {R"({"tokens":{"id_token":")" + idToken(R"({"email":"A@B.io"})") + "\"}}", "a@b.io"},
        {R"({"tokens":{"id_token":"onepiece"}})", std::nullopt},
        {R"({"tokens":{"id_token":"a.!!!.c"}})", std::nullopt},
        {R"({"tokens":{"id_token":")" + idToken(R"({"name":"x"})") + "\"}}", std::nullopt},
        {R"({"tokens":{}})", std::nullopt},
    };
    for (const auto& c : cases) {
        m.write(".codex/auth.json", c.auth);
        EXPECT_EQ(monitor.codexEmail(), c.email) << c.auth.toStdString();
    }
}

TEST(ResetAlerts, Texts) {
    const QDateTime since(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    const QDateTime now = since.addSecs(30);
    auto account = [since](Provider p, const char* email, QList<LimitWindow> windows) {
        return SavedAccount{p, email, {std::nullopt, windows, since, ProviderUsage::Source::cached}};
    };
    const struct {
        const char* name;
        QList<SavedAccount> accounts;
        std::optional<QString> text;
    } cases[] = {
        {"49.9 is not enough",
         {account(Provider::claude, "work@x.io", {{"5-hour window", 49.9, now}})},
         std::nullopt},
        {"50 is",
         {account(Provider::claude, "work@x.io", {{"5-hour window", 50, now}})},
         "Claude Code - work: 5-hour limit reset"},
        {"reset at the previous check",
         {account(Provider::claude, "work@x.io", {{"Weekly", 80, since}})},
         std::nullopt},
        {"sonnet",
         {account(Provider::claude, "work@x.io", {{"Weekly · Sonnet", 80, now.addSecs(-1)}})},
         "Claude Code - work: weekly sonnet limit reset"},
        {"two of one account",
         {account(Provider::codex, "work@x.io",
                  {{"5-hour window", 90, now}, {"Weekly", 60, now.addSecs(-5)}})},
         "Codex - work: limits reset"},
        {"one each of two accounts",
         {account(Provider::codex, "@home@x.io", {{"Weekly", 90, now}}),
          account(Provider::claude, "work@x.io", {{"5-hour window", 90, now}})},
         "Codex - home: weekly limit reset"},
        {"no at sign",
         {account(Provider::claude, "plain", {{"Weekly", 90, now}})},
         "Claude Code - plain: weekly limit reset"},
        {"later than now",
         {account(Provider::claude, "work@x.io", {{"Weekly", 90, now.addSecs(1)}})},
         std::nullopt},
    };
    for (const auto& c : cases) {
        AccountBook book;
        book.accounts = c.accounts;
        EXPECT_EQ(AIUsageMonitor::resetAlert(book, since, now), c.text) << c.name;
    }
}

TEST(ResetAlerts, WatchCoversEachIntervalOnce) {
    Monitor m;
    AIUsageMonitor& monitor = m.make();
    const QDateTime start = m.clock.now();
    monitor.apply(
        ProviderState::ok({std::nullopt,
                           {{"5-hour window", 80, start.addSecs(-10)}, {"Weekly", 80, start.addSecs(40)}},
                           start,
                           ProviderUsage::Source::live}),
        Provider::claude, "work@x.io");
    QStringList alerts;
    monitor.onReset = [&](const QString& t) { alerts << t; };
    monitor.startResetWatch();
    monitor.startResetWatch();
    EXPECT_TRUE(monitor.resetWatchRunning());
    m.clock.advance(30);
    monitor.checkResets(); // the reset before the watch started is never told
    EXPECT_TRUE(alerts.isEmpty());
    m.clock.advance(30);
    monitor.checkResets();
    m.clock.advance(30);
    monitor.checkResets();
    EXPECT_EQ(alerts, QStringList{"Claude Code - work: weekly limit reset"});
}

} // namespace
