/*
 * Checks that brain() turns a JorvBrainInput and a given time into the expected JorvMood, and that
 * frameRate() gives the expected rate for each mood. The brain tests start from the quiet() input,
 * change a few fields, and pass the fixed now as the current time. Event times are built relative
 * to that same now through secondsAgo(), so an elapsed time in a table is what brain() has to work
 * with.
 */
#include "mascot/JorvMood.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Fixed and in UTC, so results depend on neither the wall clock nor the local time zone.
const QDateTime now(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);

// Works in whole milliseconds, cutting off any smaller fraction. A negative argument gives a time
// in the future: -30 becomes now plus 30 s.
QDateTime secondsAgo(double seconds) {
    return now.addMSecs(-qint64(seconds * 1000.0));
}

// A shown cat with nothing going on and a Today list that is not empty.
JorvBrainInput quiet() {
    JorvBrainInput input;
    // With an empty list the idle result would be confused instead of sleeping.
    input.todayTasksEmpty = false;
    return input;
}

struct BrainCase {
    const char* name;
    std::function<void(JorvBrainInput&)> setUp;
    JorvMood expected;
};

TEST(JorvBrain, AppliesTheFirstRuleThatHolds) {
    // Together the cases pin the precedence: the hiding rules come first, then a fresh
    // celebration, rest, a running timer, an empty Today list, and finally sleeping. Cases that
    // set several fields do so to make rules compete, so moving a rule in brain() should fail at
    // least one of them.
    const BrainCase cases[] = {
        {"quiet with tasks", [](JorvBrainInput&) {}, JorvMood::sleeping},
        {"quiet with an empty Today list", [](JorvBrainInput& in) { in.todayTasksEmpty = true; },
         JorvMood::confused},
        {"switched off overrides everything",
         [](JorvBrainInput& in) {
             in.showJorv = false;
             in.roaming = true;
             in.pomodoro = Pomodoro::Phase::rest;
             in.celebrateAt = secondsAgo(1);
             in.runningEntryStart = secondsAgo(10);
         },
         JorvMood::hidden},
        {"focus hides a running timer",
         [](JorvBrainInput& in) {
             in.pomodoro = Pomodoro::Phase::focus;
             in.runningEntryStart = secondsAgo(10);
             in.celebrateAt = secondsAgo(1);
             in.roaming = true;
         },
         JorvMood::hidden},
        {"fullscreen hides even a roaming cat",
         [](JorvBrainInput& in) {
             in.hiddenForFullscreen = true;
             in.roaming = true;
         },
         JorvMood::hidden},
        {"open panel hides a cat at home", [](JorvBrainInput& in) { in.expanded = true; }, JorvMood::hidden},
        {"open panel keeps a roaming cat",
         [](JorvBrainInput& in) {
             in.expanded = true;
             in.roaming = true;
             // The timer makes the visible result typing, which shows that the later rules still
             // apply to a roaming cat.
             in.runningEntryStart = secondsAgo(10);
         },
         JorvMood::typing},
        {"rest walks", [](JorvBrainInput& in) { in.pomodoro = Pomodoro::Phase::rest; }, JorvMood::walking},
        {"rest walks even while a timer runs",
         [](JorvBrainInput& in) {
             in.pomodoro = Pomodoro::Phase::rest;
             in.runningEntryStart = secondsAgo(10);
         },
         JorvMood::walking},
        {"a completed task during rest is celebrated",
         [](JorvBrainInput& in) {
             in.pomodoro = Pomodoro::Phase::rest;
             in.celebrateAt = secondsAgo(1);
         },
         JorvMood::happy},
        {"celebration beats a running timer",
         [](JorvBrainInput& in) {
             // 2590 ms is just inside the window; the next case, at 2600 ms, is already outside,
             // so the end is exclusive.
             in.celebrateAt = secondsAgo(2.59);
             in.runningEntryStart = secondsAgo(10);
         },
         JorvMood::happy},
        {"celebration ends at 2.6 s", [](JorvBrainInput& in) { in.celebrateAt = secondsAgo(2.6); },
         JorvMood::sleeping},
        {"a celebration stamped in the future counts",
         [](JorvBrainInput& in) { in.celebrateAt = now.addSecs(30); }, JorvMood::happy},
        {"an old celebration falls through to the timer",
         [](JorvBrainInput& in) {
             // The stamp stays set here, so its age alone must end the celebration.
             in.celebrateAt = secondsAgo(60);
             in.runningEntryStart = secondsAgo(60);
         },
         JorvMood::typing},
        {"a timer beats an empty Today list",
         [](JorvBrainInput& in) {
             in.todayTasksEmpty = true;
             in.runningEntryStart = secondsAgo(1);
         },
         JorvMood::typing},
    };
    for (const auto& c : cases) {
        // A fresh input for each case keeps fields set by one from leaking into the next.
        JorvBrainInput input = quiet();
        c.setUp(input);
        EXPECT_EQ(brain(input, now), c.expected) << c.name;
    }
}

TEST(JorvBrain, StretchesForEightSecondsAtEveryTenMinuteMarkAfterFortyFiveMinutes) {
    const struct {
        double elapsed;
        // 2400 is a ten-minute mark but comes too early, and 2700 is late enough but lies between
        // marks, so 3000 is the first stretch. It covers 3000 up to but not including 3008. A
        // start in the future (-30) counts as plain typing.
        JorvMood expected;
    } cases[] = {{0, JorvMood::typing},          {-30, JorvMood::typing},      {2400, JorvMood::typing},
                 {2400.5, JorvMood::typing},     {2700, JorvMood::typing},     {2700.5, JorvMood::typing},
                 {2999, JorvMood::typing},       {3000, JorvMood::stretching}, {3007.9, JorvMood::stretching},
                 {3008, JorvMood::typing},       {3599.9, JorvMood::typing},   {3600, JorvMood::stretching},
                 {3607.5, JorvMood::stretching}, {3608, JorvMood::typing},     {4200, JorvMood::stretching},
                 {36000.2, JorvMood::stretching}};
    for (const auto& c : cases) {
        JorvBrainInput input = quiet();
        input.runningEntryStart = secondsAgo(c.elapsed);
        EXPECT_EQ(brain(input, now), c.expected) << "elapsed " << c.elapsed;
    }
}

TEST(JorvMoodFrameRate, FollowsTheTableAndHalvesInLowPowerMode) {
    // Both tables are indexed by the numeric value of the mood, so a new or reordered mood needs
    // matching changes here.
    const int normal[] = {0, 4, 10, 10, 10, 30, 20, 10, 20, 20};
    const int lowPower[] = {0, 2, 5, 5, 5, 15, 10, 5, 10, 10};
    // ASSERT stops the test on a mismatch, before the loop could read past the ten entries of each
    // table.
    ASSERT_EQ(allJorvMoods.size(), 10u);
    for (std::size_t i = 0; i < allJorvMoods.size(); ++i) {
        // Ties list position to enum value, which the table lookups below rely on.
        EXPECT_EQ(int(allJorvMoods[i]), int(i));
        EXPECT_EQ(frameRate(allJorvMoods[i], false), normal[i]) << i;
        EXPECT_EQ(frameRate(allJorvMoods[i], true), lowPower[i]) << i;
    }
}

} // namespace
