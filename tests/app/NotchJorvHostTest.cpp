/*
 * Drives one host and one model through a chain of state changes and checks after each that the
 * collapsed width the host reports equals the one the model computes. Store, features and model
 * are shared by all the cases, so each change acts on the state the earlier ones left behind.
 */
#include "app/NotchJorvHost.h"

#include "NotchTesting.h"
#include "StoreHarness.h"
#include "app/NotchTools.h"
#include "app/Power.h"
#include "support/FakePowerEvents.h"
#include "support/FakeWorkspace.h"
#include "support/TestModels.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The strip's width the director reads follows every change that moves the
// strip: the notch's own fields, the tools' wings and banners and the settings
// they read, though the host keeps it between them.
TEST(NotchJorvHost, TheKeptStripWidthFollowsEveryChangeOfTheStrip) {
    StoreHarness h;
    std::unique_ptr<Store> store = h.makeStore();
    TestModels features;
    const NotchToolContext tools{*store, features, h.clock};
    NotchModel model{*store, testNotch(), h.clock, notchSources(tools)};
    FakeWorkspace workspace;
    FakePowerEvents powerEvents;
    Power power{powerEvents};
    NotchJorvHost host(model, workspace, power, tools);

    // Order matters here: "it ends" undoes the recording begun just before it, and the captions
    // are switched on while the transcript is already live.
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"a toast shows", [&] { model.toast(QStringLiteral("Saved")); }},
        {"a recording starts", [&] { features.recorder.setPhase(ScreenRecorder::Phase::recording()); }},
        {"it ends", [&] { features.recorder.setPhase(ScreenRecorder::Phase::idle()); }},
        {"a task runs",
         [&] { store->start(StoreHarness::addTask(*store, QStringLiteral("Draft"))); }},
        {"a transcript goes live", [&] { features.transcriber.setPhase(MeetingTranscriber::Phase::live()); }},
        {"its captions are switched on", [&] { store->updateSettings([](Preferences& p) { p.meetingCaptions = true; }); }},
        {"a wider notch",
         [&] {
             NotchMetrics wider = model.metrics();
             wider.width += 600;
             model.setMetrics(wider);
         }},
    };
    // Reading the host before the first change gives it a width to keep, so even the first case
    // can expose a stale one.
    double before = host.collapsedWidth();
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        c.change();
        const double now = model.collapsedSize().width();
        // If the model's width stayed the same, a stale host value would still match and the next
        // check would prove nothing, so the test stops here.
        ASSERT_NE(now, before) << "the case changes the strip";
        EXPECT_EQ(host.collapsedWidth(), now);
        before = now;
    }
}

} // namespace
