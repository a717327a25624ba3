#include "ai_usage/AIUsageFixture.h"

#include "ai_usage/AIUsageMonitor.h"
#include "ai_usage/AIUsageView.h"
#include "ai_usage/ClaudeStatusLine.h"
#include "ai_usage/LimitGauge.h"
#include "model/Store.h"
#include "support/StoreEnvironment.h"
#include "ui/Controls.h"

#include <QApplication>
#include <QImage>

namespace {

using Kind = ProviderState::Kind;

QStringList chipTitles(QWidget& root) {
    QStringList titles;
    for (Chip* c : root.findChildren<Chip*>())
        titles << c->title();
    return titles;
}

QStringList menuLabels(const ProviderCard& card) {
    QStringList labels;
    for (const auto& item : card.sourceMenu())
        labels << (item.label.isEmpty() ? QStringLiteral("—") : item.label);
    return labels;
}

struct CardHarness {
    ManualClock clock;
    QList<UsageAction> acts;
    QList<SavedAccount> forgotten;
    std::unique_ptr<ProviderCard> card;

    ProviderCard& make(Provider p, ProviderState state, bool linked, bool bridged,
                       QList<SavedAccount> others = {}) {
        ProviderCard::Inputs in;
        in.provider = p;
        in.state = std::move(state);
        in.linked = linked;
        in.bridged = bridged;
        in.account = QStringLiteral("me@x.io");
        in.others = std::move(others);
        in.act = [this](UsageAction a) { acts << a; };
        in.forget = [this](const SavedAccount& a) { forgotten << a; };
        card = std::make_unique<ProviderCard>(std::move(in), clock);
        card->resize(340, 330);
        card->show();
        QApplication::processEvents();
        return *card;
    }
};

TEST(ProviderCardActions, SourceMenuFollowsTheFlags) {
    CardHarness h;
    const ProviderState ok = ProviderState::ok({std::nullopt, {}, std::nullopt, ProviderUsage::Source::live});
    const struct {
        bool linked, bridged;
        QStringList labels;
        QList<UsageAction> sent;
    } cases[] = {
        {true,
         false,
         {"Read from Claude Code's status line", "—", "Stop asking Anthropic (keyring)"},
         {UsageAction::useStatusLine, UsageAction::stopKeychain}},
        {false,
         true,
         {"Stop reading Claude Code's status line", "Show status line script", "—",
          "Also ask Anthropic for live numbers (keyring)"},
         {UsageAction::stopStatusLine, UsageAction::useKeychain}},
    };
    for (const auto& c : cases) {
        h.acts.clear();
        ProviderCard& card = h.make(Provider::claude, ok, c.linked, c.bridged);
        EXPECT_EQ(menuLabels(card), c.labels);
        for (const auto& item : card.sourceMenu())
            if (item.run)
                item.run();
        EXPECT_EQ(h.acts, c.sent);
    }
    EXPECT_FALSE(h.make(Provider::claude, ok, false, false).hasSourceMenu());
    EXPECT_FALSE(h.make(Provider::codex, ok, true, false).hasSourceMenu());
}

TEST(ProviderCardActions, PanelsHandOverTheirActions) {
    CardHarness h;
    const struct {
        const char* name;
        Provider provider;
        ProviderState state;
        bool bridged;
        QStringList chips;
        QList<UsageAction> sent; // clicking each chip in order
    } cases[] = {
        {"connect",
         Provider::claude,
         ProviderState::of(Kind::needsConnect),
         false,
         {"Use status line", "Use keyring"},
         {UsageAction::useStatusLine, UsageAction::useKeychain}},
        {"signed out",
         Provider::claude,
         ProviderState::of(Kind::signedOut),
         false,
         {"Sign in", "Try again"},
         {UsageAction::signIn, UsageAction::retry}},
        {"claude failure",
         Provider::claude,
         ProviderState::failed("x"),
         false,
         {"Try again", "Use status line"},
         {UsageAction::retry, UsageAction::useStatusLine}},
        {"claude failure, hooked",
         Provider::claude,
         ProviderState::failed("x"),
         true,
         {"Try again"},
         {UsageAction::retry}},
        {"codex failure",
         Provider::codex,
         ProviderState::failed("x"),
         false,
         {"Try again"},
         {UsageAction::retry}},
    };
    for (const auto& c : cases) {
        h.acts.clear();
        ProviderCard& card = h.make(c.provider, c.state, false, c.bridged);
        EXPECT_EQ(chipTitles(card), c.chips) << c.name;
        for (Chip* ch : card.findChildren<Chip*>())
            widgettest::click(*ch, QPointF(ch->width() / 2.0, ch->height() / 2.0));
        EXPECT_EQ(h.acts, c.sent) << c.name;
    }
}

TEST(ProviderCardActions, ForgetHandsOverThatRowsAccount) {
    CardHarness h;
    QList<SavedAccount> others;
    for (const char* email : {"a@x.io", "b@x.io", "c@x.io", "d@x.io", "e@x.io"})
        others.append(
            {Provider::claude, email, {std::nullopt, {}, std::nullopt, ProviderUsage::Source::cached}});
    ProviderCard& card = h.make(Provider::claude, ProviderState::of(Kind::loading), true, false, others);
    const QList<OtherAccountRow*> rows = card.findChildren<OtherAccountRow*>();
    ASSERT_EQ(rows.size(), 3);
    rows[1]->forgetAccount();
    ASSERT_EQ(h.forgotten.size(), 1);
    EXPECT_EQ(h.forgotten[0].email, "b@x.io");
}

TEST(ProviderCardLayout, GaugeSizes) {
    const struct {
        double w, h;
        int n;
        double size;
    } cases[] = {{600, 300, 1, 112}, {300, 200, 4, 58}, {300, 100, 4, 42}, {300, 300, 2, 136 - 8}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ProviderCard::gaugeSize(c.w, c.h, c.n), std::min(c.size, 112.0))
            << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(LimitGauge::fraction(0), 0.004);
    EXPECT_DOUBLE_EQ(LimitGauge::fraction(150), 1.0);
}

// The page over a real monitor, on a temporary home and a local server.
struct Page : StoreEnvironment {
    AIUsageFixture ai;
    std::unique_ptr<Store> store = std::make_unique<Store>(services());
    std::unique_ptr<AIUsageMonitor> monitor;
    std::unique_ptr<AIUsageView> view;
    QStringList toasts;
    HttpResponse claudeUsage = HttpResponse::json(
        R"({"five_hour":{"utilization":37.5,"resets_at":"2026-03-02T11:10:00Z"},"seven_day":{"utilization":81,"resets_at":"2026-03-05T09:00:00Z"},"seven_day_sonnet":{"utilization":95,"resets_at":"2026-03-04T10:00:00Z"}})");
    HttpResponse probe{500, {}, {}};
    HttpResponse codexUsage = HttpResponse::json(
        R"({"plan_type":"plus","rate_limit":{"primary_window":{"used_percent":12,"limit_window_seconds":18000,"reset_after_seconds":8000},"secondary_window":{"used_percent":64,"limit_window_seconds":604800,"reset_after_seconds":300000}}})");

    Page() {
        ai.clock.set(clock.now());
        ai.server.setHandler([this](const HttpRequest& r) {
            if (r.path == "/backend-api/wham/usage")
                return codexUsage;
            return r.path == "/api/oauth/usage" ? claudeUsage : probe;
        });
    }
    void claude(const char* email = "work@example.com") {
        QDir().mkpath(ai.home.file(".claude"));
        ai.write(".claude.json", QByteArray(R"({"oauthAccount":{"emailAddress":")") + email +
                                     R"(","organizationType":"claude_max"}})");
    }
    void codex() {
        ai.write(".codex/auth.json",
                 R"({"tokens":{"access_token":"c","id_token":"h.)" +
                     QByteArray(R"({"email":"dev@example.com"})")
                         .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) +
                     ".s\"}}");
    }
    void link() {
        store->updateSettings([](Preferences& p) { p.aiClaudeLinked = true; });
    }
    AIUsageView& show() {
        monitor = std::make_unique<AIUsageMonitor>(ai.env());
        view = std::make_unique<AIUsageView>(*monitor, *store, ai.clock,
                                             [this](const QString& t) { toasts << t; });
        view->resize(732, 380);
        view->show();
        widgettest::spinUntil([&] { return !monitor->inFlight(); }, 20'000);
        QApplication::processEvents();
        return *view;
    }
    void render(const QString& name) {
        const QString dir = QStringLiteral(TALLYO_TEST_OUTPUT_DIR "/ai_usage");
        QDir().mkpath(dir);
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0x0F, 0x0F, 0x12));
        view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        ASSERT_TRUE(image.save(dir + "/" + name + ".png"));
    }
};

TEST(AIUsagePage, RendersEveryState) {
    const struct {
        const char* name;
        std::function<void(Page&)> setup;
        Kind claude, codex;
    } cases[] = {
        {"live",
         [](Page& p) {
             p.claude();
             p.ai.claudeCredentials("t", std::nullopt);
             p.link();
             p.codex();
         },
         Kind::ok, Kind::ok},
        {"status-line-and-log",
         [](Page& p) {
             p.claude();
             ASSERT_EQ(ClaudeStatusLine::install(p.ai.env()), std::nullopt);
             p.ai.write(
                 ".local/share/Jorv/claude-rate-limits.json",
                 R"({"five_hour":{"used_percentage":64,"resets_at":"2026-03-02T12:00:00Z"},"seven_day":{"used_percentage":22}})");
             p.codex();
             p.codexUsage = HttpResponse::json("{}", 500);
             p.ai.write(
                 ".codex/sessions/2026/03/02/a.jsonl",
                 R"({"timestamp":"2026-03-02T08:40:00Z","payload":{"rate_limits":{"plan_type":"pro","primary":{"used_percent":48,"window_minutes":300,"resets_in_seconds":7200},"secondary":{"used_percent":91,"window_minutes":10080,"resets_in_seconds":200000}}}})");
         },
         Kind::ok, Kind::ok},
        {"signed-out-and-error",
         [](Page& p) {
             p.claude();
             p.link();
             p.ai.write(".codex/placeholder", "");
         },
         Kind::signedOut, Kind::failed},
        {"errors",
         [](Page& p) {
             p.claude();
             p.ai.claudeCredentials("t", std::nullopt);
             p.link();
             p.claudeUsage = HttpResponse::json("{}", 500);
             p.codex();
             p.codexUsage = HttpResponse::json("{}", 401);
         },
         Kind::failed, Kind::failed},
        {"connect-and-waiting",
         [](Page& p) {
             p.claude();
             p.ai.write(".codex/placeholder", "");
         },
         Kind::needsConnect, Kind::failed},
        {"empty", [](Page&) {}, Kind::absent, Kind::absent},
    };
    for (const auto& c : cases) {
        Page p;
        c.setup(p);
        AIUsageView& view = p.show();
        EXPECT_EQ(p.monitor->claude().kind, c.claude)
            << c.name << " " << p.monitor->claude().message.toStdString();
        EXPECT_EQ(p.monitor->codex().kind, c.codex)
            << c.name << " " << p.monitor->codex().message.toStdString();
        EXPECT_EQ(view.cards().size(), int(c.claude != Kind::absent) + int(c.codex != Kind::absent))
            << c.name;
        EXPECT_EQ(view.checkedText(), "checked just now");
        p.render(c.name);
    }
}

TEST(AIUsagePage, RemembersOtherAccounts) {
    Page p;
    p.claude("old@example.com");
    p.ai.claudeCredentials("t", std::nullopt);
    p.link();
    p.show();
    p.claude("work@example.com");
    p.ai.clock.advance(3 * 3600);
    p.view->refresh(true);
    widgettest::spinUntil([&] { return !p.monitor->inFlight(); }, 20'000);
    QApplication::processEvents();
    ASSERT_EQ(p.view->cards().size(), 1);
    ASSERT_EQ(p.view->cards()[0]->findChildren<OtherAccountRow*>().size(), 1);
    p.render("other-accounts");
}

TEST(AIUsagePage, ActionsToastsAndRefreshes) {
    Page p;
    p.claude();
    p.ai.claudeCredentials("t", std::nullopt);
    AIUsageView& view = p.show();
    ASSERT_TRUE(p.monitor->claude().is(Kind::needsConnect));

    // The forced refresh after "Use keyring" already passes the new value.
    view.perform(UsageAction::useKeychain);
    EXPECT_TRUE(p.store->settings().aiClaudeLinked);
    widgettest::spinUntil([&] { return !p.monitor->inFlight(); }, 20'000);
    EXPECT_TRUE(p.monitor->claude().is(Kind::ok));

    view.perform(UsageAction::useStatusLine);
    EXPECT_EQ(p.toasts.last(), "Connected · limits appear after your next message in Claude Code");
    widgettest::spinUntil([&] { return !p.monitor->inFlight(); }, 20'000);
    view.perform(UsageAction::stopStatusLine);
    EXPECT_EQ(p.toasts.last(), "Status line restored");
    widgettest::spinUntil([&] { return !p.monitor->inFlight(); }, 20'000);

    const auto before = p.monitor->lastRefresh();
    p.ai.clock.advance(5);
    view.perform(UsageAction::signIn);
    EXPECT_EQ(p.toasts.last(), "Finish signing in in the terminal, then tap Try again");
    EXPECT_EQ(p.monitor->lastRefresh(), before); // no refresh after a sign-in
    EXPECT_EQ(p.ai.terminal.opened.size(), 1);

    p.ai.write(".claude/settings.json", "[]");
    view.perform(UsageAction::useStatusLine);
    EXPECT_EQ(p.toasts.last(), ClaudeStatusLine::unreadableSettings);

    view.toggleResetAlerts();
    view.toggleResetAlerts();
    EXPECT_EQ(p.toasts.mid(p.toasts.size() - 2),
              (QStringList{"Reset alerts off", "You'll see it in the notch when a limit resets"}));
    EXPECT_TRUE(p.store->settings().aiResetAlerts);
}

// The card that sent an action is rebuilt only after its click has ended.
TEST(AIUsagePage, ClickedControlsOutliveTheRebuildTheyCause) {
    Page p;
    p.claude();
    p.ai.claudeCredentials("t", std::nullopt);
    AIUsageView& view = p.show();
    ASSERT_EQ(view.cards().size(), 1);
    Chip* keyring = nullptr;
    for (Chip* c : view.cards()[0]->findChildren<Chip*>())
        if (c->title() == "Use keyring")
            keyring = c;
    ASSERT_TRUE(keyring);
    widgettest::click(*keyring, QPointF(keyring->width() / 2.0, keyring->height() / 2.0));
    EXPECT_TRUE(p.store->settings().aiClaudeLinked);
    widgettest::spinUntil([&] { return !p.monitor->inFlight(); }, 20'000);
    QApplication::processEvents();

    // Forgetting a remembered account from its row.
    p.claude("next@example.com");
    p.ai.clock.advance(120);
    view.refresh(true);
    widgettest::spinUntil([&] { return !p.monitor->inFlight(); }, 20'000);
    QApplication::processEvents();
    const QList<OtherAccountRow*> rows = view.cards()[0]->findChildren<OtherAccountRow*>();
    ASSERT_EQ(rows.size(), 1);
    rows[0]->forgetAccount();
    QApplication::processEvents();
    EXPECT_TRUE(view.cards()[0]->findChildren<OtherAccountRow*>().isEmpty());
    EXPECT_EQ(p.monitor->otherAccounts(Provider::claude).size(), 0);
}

TEST(AIUsagePage, RefreshesOnlyWhileShown) {
    Page p;
    p.codex();
    AIUsageView& view = p.show();
    const auto first = p.monitor->lastRefresh();
    ASSERT_TRUE(first);
    view.hide();
    p.ai.clock.advance(120);
    view.show(); // shown again past the spacing: a new refresh
    widgettest::spinUntil([&] { return !p.monitor->inFlight(); }, 20'000);
    EXPECT_GT(*p.monitor->lastRefresh(), *first);
    p.ai.clock.advance(10);
    view.hide();
    view.show(); // within 60 s: nothing new
    EXPECT_FALSE(p.monitor->inFlight());
}

} // namespace
