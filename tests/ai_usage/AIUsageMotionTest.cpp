#include "ai_usage/AIUsageFixture.h"

#include "ai_usage/AIUsageMonitor.h"
#include "ai_usage/AIUsageView.h"
#include "ai_usage/LimitGauge.h"
#include "model/Store.h"
#include "support/ManualAnimationDriver.h"
#include "support/StoreEnvironment.h"
#include "support/WidgetTesting.h"
#include "ui/Spring.h"

#include <QApplication>

namespace {

QByteArray codexReply(int primary, int secondary) {
    return QStringLiteral(
               R"({"plan_type":"plus","rate_limit":{"primary_window":{"used_percent":%1,)"
               R"("limit_window_seconds":18000,"reset_after_seconds":8000},"secondary_window":)"
               R"({"used_percent":%2,"limit_window_seconds":604800,"reset_after_seconds":300000}}})")
        .arg(primary)
        .arg(secondary)
        .toUtf8();
}

// The page over a real monitor reading Codex from a local server.
struct CodexPage : StoreEnvironment {
    AIUsageFixture ai;
    std::unique_ptr<Store> store = std::make_unique<Store>(services());
    std::unique_ptr<AIUsageMonitor> monitor;
    std::unique_ptr<AIUsageView> view;
    HttpResponse codexUsage = HttpResponse::json(codexReply(12, 64));

    CodexPage() {
        ai.clock.set(clock.now());
        ai.server.setHandler([this](const HttpRequest& r) {
            return r.path == "/backend-api/wham/usage" ? codexUsage : HttpResponse{500, {}, {}};
        });
        ai.write(".codex/auth.json",
                 R"({"tokens":{"access_token":"c","id_token":"h.)" +
                     QByteArray(R"({"email":"dev@example.com"})")
                         .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) +
                     ".s\"}}");
    }
    void settle() {
        widgettest::spinUntil([&] { return !monitor->inFlight(); }, 20'000);
        QApplication::processEvents();
    }
    void show() {
        monitor = std::make_unique<AIUsageMonitor>(ai.env());
        view = std::make_unique<AIUsageView>(*monitor, *store, ai.clock, [](const QString&) {});
        view->resize(732, 380);
        view->show();
        settle();
    }
    QList<LimitGauge*> gauges() const { return view->findChildren<LimitGauge*>(); }
};

} // namespace

TEST(AIUsageMotion, NewFiguresMoveTheRingsOnTheSnappySpring) {
    ManualAnimationDriver driver;
    CodexPage p;
    p.show();
    driver.advance(0);
    driver.advance(int(springSnappy().settleDuration() * 1000) + 20);
    ASSERT_EQ(p.gauges().size(), 2);
    const double was[] = {LimitGauge::fraction(12), LimitGauge::fraction(64)};
    for (int i = 0; i < 2; ++i)
        EXPECT_DOUBLE_EQ(p.gauges()[i]->shownFraction(), was[i]);

    p.codexUsage = HttpResponse::json(codexReply(40, 100));
    driver.restart();
    p.view->refresh(true);
    p.settle();
    ASSERT_EQ(p.gauges().size(), 2);
    const double now[] = {LimitGauge::fraction(40), LimitGauge::fraction(100)};
    driver.advance(0);
    for (int i = 0; i < 2; ++i)
        EXPECT_DOUBLE_EQ(p.gauges()[i]->shownFraction(), was[i]);
    motiontest::frame(*p.view, "ai-gauges-start");
    int at = 0;
    for (int ms : {60, 150}) {
        driver.advance(ms - at);
        at = ms;
        for (int i = 0; i < 2; ++i)
            EXPECT_NEAR(p.gauges()[i]->shownFraction(),
                        was[i] + (now[i] - was[i]) * springSnappy().displacement(ms / 1000.0), 1e-9)
                << ms;
    }
    motiontest::frame(*p.view, "ai-gauges-middle");
    driver.advance(int(springSnappy().settleDuration() * 1000) + 20);
    for (int i = 0; i < 2; ++i)
        EXPECT_DOUBLE_EQ(p.gauges()[i]->shownFraction(), now[i]);
    motiontest::frame(*p.view, "ai-gauges-end");

    // The same figures again: the rings stay where they are.
    driver.restart();
    p.view->refresh(true);
    p.settle();
    driver.advance(0);
    driver.advance(60);
    for (int i = 0; i < 2; ++i)
        EXPECT_DOUBLE_EQ(p.gauges()[i]->shownFraction(), now[i]);
}
