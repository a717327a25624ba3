/*
 * Runs QuitTriggers against real signals, direct calls and a real exit(). A signal leads to
 * `requestQuit`, replaced here by a counter, so the tests spin the event loop until the request
 * arrives and the process lives on. `quit` stands for the shutdown work: repeated runQuitSteps()
 * calls run it once, and exit() reaches it after guardExit(). The signal handlers last as long as
 * the object, whose destruction puts the earlier ones back.
 */
#include "app/QuitTriggers.h"

#include "StoreHarness.h"

#include <gtest/gtest.h>

#include <QVariantAnimation>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

int customHandlerCalls = 0;
void customHandler(int) {
    ++customHandlerCalls;
}

} // namespace

TEST(QuitTriggers, EachQuitSignalEndsTheEventLoopInsteadOfKillingTheProgram) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        int quitRequests = 0;
        int steps = 0;
        // Triggers and counters are made afresh for each signal, so SIGINT starts from zero after
        // SIGTERM.
        QuitTriggers triggers(QuitTriggers::Steps{
            .quit = [&] { ++steps; },
            .requestQuit = [&] { ++quitRequests; },
        });
        ASSERT_EQ(::raise(signal), 0);
        EXPECT_TRUE(spinUntil([&] { return quitRequests == 1; }));
        // The steps run when the loop has ended (aboutToQuit), not in the handler.
        EXPECT_EQ(steps, 0);
    }
}

TEST(QuitTriggers, TheQuitStepsRunOnlyOnce) {
    int steps = 0;
    QuitTriggers triggers(QuitTriggers::Steps{.quit = [&] { ++steps; }, .requestQuit = [] {}});
    EXPECT_FALSE(triggers.quitStepsRan());
    triggers.runQuitSteps();
    triggers.runQuitSteps();
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(triggers.quitStepsRan());
}

TEST(QuitTriggers, TheEarlierSignalHandlersComeBackAfterwards) {
    struct sigaction custom = {};
    custom.sa_handler = customHandler;
    sigemptyset(&custom.sa_mask);
    struct sigaction before = {};
    ASSERT_EQ(::sigaction(SIGHUP, &custom, &before), 0);
    {
        int quitRequests = 0;
        QuitTriggers triggers(QuitTriggers::Steps{.quit = [] {}, .requestQuit = [&] { ++quitRequests; }});
        ::raise(SIGHUP);
        spinUntil([&] { return quitRequests == 1; });
        EXPECT_EQ(customHandlerCalls, 0);
    }
    ::raise(SIGHUP);
    EXPECT_EQ(customHandlerCalls, 1);
    ::sigaction(SIGHUP, &before, nullptr);
}

namespace {

// The animation dies on return, so its state is read right after start(). A duration of zero would
// finish at once and never read as Running.
bool startAnimation() {
    QVariantAnimation animation;
    animation.setStartValue(0.0);
    animation.setEndValue(1.0);
    animation.setDuration(200);
    animation.start();
    return animation.state() == QAbstractAnimation::Running;
}

} // namespace

// The display connection breaking ends the program by exit(), deep in the
// event loop, after the notch has animated. The steps then run with Qt
// whole: one that stops the running timer makes the notch animate again.
TEST(QuitTriggersDeathTest, AnExitRunsTheStepsWhileAnimationsCanStillRun) {
    // The threadsafe style starts the test binary again for the child process instead of going on
    // from a bare fork, so Qt is set up afresh there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QuitTriggers triggers(QuitTriggers::Steps{
                .quit =
                    [] {
                        // The death test matches its pattern against stderr, so the result has to
                        // be printed there.
                        std::fprintf(stderr, "steps ran, the animation %s\n",
                                     startAnimation() ? "running" : "stopped");
                    },
                .requestQuit = [] {},
            });
            startAnimation();
            triggers.guardExit();
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "steps ran, the animation running");
}
