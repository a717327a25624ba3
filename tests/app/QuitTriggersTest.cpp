#include "app/QuitTriggers.h"

#include "StoreHarness.h"

#include <gtest/gtest.h>

#include <csignal>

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
