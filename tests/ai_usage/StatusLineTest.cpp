#include "ai_usage/AIUsageFixture.h"

#include "ai_usage/ClaudeAPI.h"
#include "ai_usage/ClaudeStatusLine.h"
#include "support/FileMode.h"

#include <QProcess>

namespace {

using Kind = ProviderState::Kind;

const QByteArray statusInput =
    R"({"model":{"id":"x"},"rate_limits":{"five_hour":{"used_percentage":37,"resets_at":"2026-03-02T12:00:00Z"}}})";

// Runs the settings' status-line command as Claude Code does: a shell line,
// the status input on standard input. Its output.
QByteArray runStatusLine(const AIUsageEnvironment& env, const QByteArray& input) {
    QFile settings(env.claudeSettingsPath());
    EXPECT_TRUE(settings.open(QIODevice::ReadOnly));
    const QString command =
        QJsonDocument::fromJson(settings.readAll()).object()["statusLine"].toObject()["command"].toString();
    QProcess shell;
    shell.start("/bin/sh", {"-c", command});
    shell.write(input);
    shell.closeWriteChannel();
    EXPECT_TRUE(shell.waitForFinished(10'000));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    return shell.readAllStandardOutput();
}

TEST(StatusLineHook, InstalledOverTheUsersCommandAndRemovedAgain) {
    AIUsageFixture f;
    const QByteArray user = R"x({"type":"command","command":"echo 'hi' from $(printf me)","padding":2})x";
    f.write(".claude/settings.json", R"({"model":"opus","statusLine":)" + user + "}");
    const AIUsageEnvironment env = f.env();

    ASSERT_EQ(ClaudeStatusLine::install(env), std::nullopt);
    EXPECT_TRUE(ClaudeStatusLine::isInstalled(env));
    const QJsonObject settings = f.readObject(".claude/settings.json");
    EXPECT_EQ(settings["model"], "opus");
    EXPECT_EQ(settings["statusLine"].toObject()["padding"], 2);
    EXPECT_EQ(settings["statusLine"].toObject()["type"], "command");
    EXPECT_EQ(QJsonDocument::fromJson(f.read(".local/share/Jorv/claude-statusline-previous.json")).object(),
              QJsonDocument::fromJson(user).object());
    const QByteArray script = f.read(".local/share/Jorv/claude-statusline.sh");
    EXPECT_TRUE(script.contains("\nNEXT='echo '\\''hi'\\'' from $(printf me)'\n")) << script.toStdString();
    EXPECT_TRUE(QFileInfo(env.dataFile("claude-statusline.sh")).isExecutable());

    // The user's command still draws the status line; the limits are saved.
    EXPECT_EQ(runStatusLine(env, statusInput), "hi from me\n");
    EXPECT_EQ(QJsonDocument::fromJson(f.read(".local/share/Jorv/claude-rate-limits.json")).object(),
              QJsonDocument::fromJson(statusInput).object()["rate_limits"].toObject());
    // An input without limits leaves the saved ones and still runs the user's command.
    EXPECT_EQ(runStatusLine(env, R"({"model":{"id":"x"}})"), "hi from me\n");
    EXPECT_TRUE(f.read(".local/share/Jorv/claude-rate-limits.json").contains("used_percentage"));

    // A second install keeps the saved entry and the same command.
    ASSERT_EQ(ClaudeStatusLine::install(env), std::nullopt);
    EXPECT_EQ(f.read(".local/share/Jorv/claude-statusline.sh"), script);
    EXPECT_EQ(QJsonDocument::fromJson(f.read(".local/share/Jorv/claude-statusline-previous.json")).object(),
              QJsonDocument::fromJson(user).object());

    const auto removed = ClaudeStatusLine::remove(env);
    ASSERT_EQ(removed.done, ClaudeStatusLine::Removal::restored);
    EXPECT_EQ(f.readObject(".claude/settings.json")["statusLine"].toObject(),
              QJsonDocument::fromJson(user).object());
    EXPECT_EQ(f.readObject(".claude/settings.json")["model"], "opus");
    for (const char* name :
         {"claude-statusline.sh", "claude-rate-limits.json", "claude-statusline-previous.json"})
        EXPECT_FALSE(QFileInfo::exists(env.dataFile(name))) << name;
}

// The hook's files sit in the data folder: the owner's alone, also the limits
// file the hook itself writes.
TEST(StatusLineHook, ItsFilesAreTheOwnersAlone) {
    const ScopedUmask umask;
    AIUsageFixture f;
    f.write(".claude/settings.json", R"({"statusLine":{"type":"command","command":"true"}})");
    const AIUsageEnvironment env = f.env();
    ASSERT_EQ(ClaudeStatusLine::install(env), std::nullopt);
    runStatusLine(env, statusInput);
    const struct {
        const char* name;
        int mode;
    } files[] = {{"claude-statusline.sh", 0700}, {"claude-statusline-previous.json", 0600},
                 {"claude-rate-limits.json", 0600}};
    for (const auto& file : files)
        EXPECT_EQ(fileMode(env.dataFile(file.name)), file.mode) << file.name;
}

// A data folder whose path holds a space, a quote and $(...): the command
// runs the hook itself and nothing else.
TEST(StatusLineHook, PathsAreQuotedForTheShell) {
    AIUsageFixture f;
    AIUsageEnvironment env = f.env();
    const QString marker = f.home.file("ran");
    env.dataDirectory = f.home.path() + "/App Data/it's $(touch " + marker + ")/Jorv";
    ASSERT_EQ(ClaudeStatusLine::install(env), std::nullopt);
    EXPECT_EQ(runStatusLine(env, statusInput), "");
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_TRUE(QFileInfo::exists(env.dataFile("claude-rate-limits.json")));
    EXPECT_TRUE(ClaudeStatusLine::isInstalled(env));
}

TEST(StatusLineHook, NewSettingsFileAndUnreadableOnes) {
    AIUsageFixture f;
    const AIUsageEnvironment env = f.env();
    ASSERT_EQ(ClaudeStatusLine::install(env), std::nullopt);
    const QJsonObject settings = f.readObject(".claude/settings.json");
    EXPECT_EQ(settings.keys(), QStringList{"statusLine"});
    EXPECT_FALSE(settings["statusLine"].toObject().contains("padding"));
    // No entry before: removing takes the member away.
    EXPECT_EQ(ClaudeStatusLine::remove(env).done, ClaudeStatusLine::Removal::restored);
    EXPECT_FALSE(f.readObject(".claude/settings.json").contains("statusLine"));

    for (const QByteArray& bad : {QByteArray("[1,2]"), QByteArray("not json")}) {
        f.write(".claude/settings.json", bad);
        EXPECT_EQ(ClaudeStatusLine::install(env), ClaudeStatusLine::unreadableSettings);
        EXPECT_EQ(ClaudeStatusLine::remove(env).error, ClaudeStatusLine::unreadableSettings);
        EXPECT_EQ(f.read(".claude/settings.json"), bad);
        EXPECT_FALSE(ClaudeStatusLine::isInstalled(env));
    }
}

TEST(StatusLineHook, RemovalLeavesAnEntryTheUserChangedSince) {
    AIUsageFixture f;
    f.write(".claude/settings.json", R"({"statusLine":{"type":"command","command":"old"}})");
    const AIUsageEnvironment env = f.env();
    ASSERT_EQ(ClaudeStatusLine::install(env), std::nullopt);
    f.write(".claude/settings.json", R"({"statusLine":{"type":"command","command":"mine now"}})");
    EXPECT_FALSE(ClaudeStatusLine::isInstalled(env));
    EXPECT_EQ(ClaudeStatusLine::remove(env).done, ClaudeStatusLine::Removal::leftAsEdited);
    EXPECT_EQ(f.readObject(".claude/settings.json")["statusLine"].toObject()["command"], "mine now");
    EXPECT_FALSE(QFileInfo::exists(env.dataFile("claude-statusline.sh")));
}

TEST(StatusLineHook, InstalledOnlyWhileTheScriptExists) {
    AIUsageFixture f;
    const AIUsageEnvironment env = f.env();
    ASSERT_EQ(ClaudeStatusLine::install(env), std::nullopt);
    QFile::remove(env.dataFile("claude-statusline.sh"));
    EXPECT_FALSE(ClaudeStatusLine::isInstalled(env));
}

TEST(StatusLineHook, SignInScriptOpensInATerminal) {
    AIUsageFixture f;
    const AIUsageEnvironment env = f.env();
    ASSERT_EQ(ClaudeStatusLine::openClaudeSignIn(env), std::nullopt);
    ASSERT_EQ(f.terminal.opened.size(), 1);
    const QString path = f.terminal.opened[0];
    EXPECT_TRUE(path.startsWith(env.runtimeDirectory));
    EXPECT_TRUE(QFileInfo(path).isExecutable());
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    QFile script(path);
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    EXPECT_TRUE(script.readAll().contains("claude auth login ||"));
    f.terminal.works = false;
    EXPECT_NE(ClaudeStatusLine::openClaudeSignIn(env), std::nullopt);
}

// Where the Claude card's figures come from.
struct ClaudeSources : AIUsageFixture {
    std::unique_ptr<ClaudeAPI> api;
    int liveRequests = 0;
    HttpResponse usage = HttpResponse::json(R"({"seven_day":{"utilization":70}})");
    HttpResponse probe{500, {}, {}};
    ClaudeSources() {
        server.setHandler([this](const HttpRequest& r) {
            ++liveRequests;
            return r.path == "/api/oauth/usage" ? usage : probe;
        });
        claudeCredentials("t", std::nullopt);
        api = std::make_unique<ClaudeAPI>(env());
    }
    void limitsFile(double secondsAgo) {
        const QString path =
            write(".local/share/Jorv/claude-rate-limits.json", R"({"five_hour":{"used_percentage":"20"}})");
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        file.setFileTime(clock.now().addMSecs(qint64(-secondsAgo * 1000)), QFileDevice::FileModificationTime);
    }
    ProviderState fetch(bool keychain, QDateTime since = distantPast()) {
        const AIUsageEnvironment e = env();
        return onWorker(
            [&] { return ClaudeUsage::fetch(e, *api, keychain, QStringLiteral("a@x.io"), since); });
    }
};

TEST(ClaudeSourceChoice, FreshStatusLineNeedsNoRequest) {
    ClaudeSources s;
    s.write(".claude.json", R"({"oauthAccount":{"organizationType":"claude_max"}})");
    s.limitsFile(299);
    const ProviderState state = s.fetch(true);
    ASSERT_TRUE(state.is(Kind::ok));
    EXPECT_EQ(state.usage.source, ProviderUsage::Source::statusLine);
    EXPECT_EQ(state.usage.plan, "Max");
    EXPECT_EQ(state.usage.windows, (QList<LimitWindow>{{"5-hour window", 20, std::nullopt}}));
    EXPECT_EQ(s.liveRequests, 0);
}

TEST(ClaudeSourceChoice, OlderStatusLineAsksLiveAndFallsBack) {
    ClaudeSources s;
    s.limitsFile(301);
    EXPECT_EQ(s.fetch(true).usage.source, ProviderUsage::Source::live);
    EXPECT_EQ(s.liveRequests, 1);
    // The live client fails with a text: the older status-line figures show.
    ClaudeSources failing;
    failing.usage = HttpResponse::json("{}", 500);
    failing.limitsFile(301);
    const ProviderState state = failing.fetch(true);
    ASSERT_TRUE(state.is(Kind::ok));
    EXPECT_EQ(state.usage.source, ProviderUsage::Source::statusLine);
}

TEST(ClaudeSourceChoice, WithoutKeyringAndFigures) {
    ClaudeSources s;
    EXPECT_EQ(s.fetch(false), ProviderState::failed(ClaudeUsage::waitingText));
    s.limitsFile(86400);
    EXPECT_TRUE(s.fetch(false).is(Kind::ok));
    // Figures from before the account was signed in are not its own.
    EXPECT_EQ(s.fetch(false, s.clock.now().addSecs(-60)), ProviderState::failed(ClaudeUsage::waitingText));
    s.write(".local/share/Jorv/claude-rate-limits.json", R"({"other":{}})");
    EXPECT_EQ(s.fetch(false), ProviderState::failed(ClaudeUsage::waitingText));
    EXPECT_EQ(s.liveRequests, 0);
}

TEST(ClaudeSourceChoice, SignedOutWinsOverEarlierGoodFigures) {
    ClaudeSources s;
    ASSERT_TRUE(s.fetch(true).is(Kind::ok));
    s.usage = HttpResponse::json("{}", 401);
    s.probe = {401, {}, {}};
    s.clock.advance(200);
    EXPECT_TRUE(s.fetch(true).is(Kind::signedOut));
    // A failure with a text shows the earlier figures instead.
    s.probe = {500, {}, {}};
    s.clock.advance(200);
    const ProviderState state = s.fetch(true);
    ASSERT_TRUE(state.is(Kind::ok));
    EXPECT_EQ(state.usage.source, ProviderUsage::Source::cached);
}

TEST(ClaudePlanName, FromTheAccountFile) {
    AIUsageFixture f;
    const struct {
        const char* file;
        std::optional<QString> plan;
    } cases[] = {
        {R"({"oauthAccount":{"organizationType":"claude_pro"}})", "Pro"},
        {R"({"oauthAccount":{"organizationType":"team"}})", "Team"},
        {R"({"oauthAccount":{"organizationType":"claude_"}})", std::nullopt},
        {R"({"oauthAccount":{"organizationType":"big_team"}})", std::nullopt},
        {R"({"oauthAccount":{}})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const auto& c : cases) {
        f.write(".claude.json", c.file);
        EXPECT_EQ(ClaudeUsage::claudePlan(f.env()), c.plan) << c.file;
    }
}

} // namespace
