#include "mascot/JorvMood.h"

#include <cmath>

int frameRate(JorvMood mood, bool lowPowerMode) {
    static constexpr std::array<int, 10> normal = {0, 4, 10, 10, 10, 30, 20, 10, 20, 20};
    static constexpr std::array<int, 10> lowPower = {0, 2, 5, 5, 5, 15, 10, 5, 10, 10};
    const auto index = static_cast<std::size_t>(mood);
    return lowPowerMode ? lowPower.at(index) : normal.at(index);
}

JorvMood brain(const JorvBrainInput& input, const QDateTime& now) {
    if (!input.showJorv)
        return JorvMood::hidden;
    if (input.pomodoro == Pomodoro::Phase::focus)
        return JorvMood::hidden;
    if (input.hiddenForFullscreen)
        return JorvMood::hidden;
    // A roaming cat stays out while the panel is open.
    if (!input.roaming && input.expanded)
        return JorvMood::hidden;
    // A celebration stamped in the future (clock moved back) counts as well.
    if (input.celebrateAt && double(input.celebrateAt->msecsTo(now)) / 1000.0 < 2.6)
        return JorvMood::happy;
    if (input.pomodoro == Pomodoro::Phase::rest)
        return JorvMood::walking;
    if (input.runningEntryStart) {
        const double elapsed = double(input.runningEntryStart->msecsTo(now)) / 1000.0;
        if (elapsed <= 2700)
            return JorvMood::typing;
        // Past 45 minutes the cat stretches for 8 s at every 10-minute mark.
        const auto whole = static_cast<long long>(std::trunc(elapsed));
        return whole % 600 < 8 ? JorvMood::stretching : JorvMood::typing;
    }
    return input.todayTasksEmpty ? JorvMood::confused : JorvMood::sleeping;
}
