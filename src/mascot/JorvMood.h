#pragma once

#include "model/AppData.h"

#include <QDateTime>

#include <array>
#include <optional>

// What the mascot is doing. The order indexes the frame-rate table.
enum class JorvMood { hidden, sleeping, peeking, typing, stretching, walking, happy, confused, held, swat };

inline constexpr std::array<JorvMood, 10> allJorvMoods = {
    JorvMood::hidden,  JorvMood::sleeping, JorvMood::peeking,  JorvMood::typing, JorvMood::stretching,
    JorvMood::walking, JorvMood::happy,    JorvMood::confused, JorvMood::held,   JorvMood::swat};

// Redraws per second of the sprite in this mood; 0 means no redraw timer at all.
// Low Power Mode halves every rate.
int frameRate(JorvMood mood, bool lowPowerMode);

// The state the mood brain reads. The director fills it from the store and the
// notch model on every tick.
struct JorvBrainInput {
    bool showJorv = true;
    Pomodoro::Phase pomodoro = Pomodoro::Phase::idle;
    bool hiddenForFullscreen = false;
    bool expanded = false;
    bool roaming = false;
    std::optional<QDateTime> celebrateAt;
    // Start of the running task's open time entry.
    std::optional<QDateTime> runningEntryStart;
    bool todayTasksEmpty = true;
};

// The mood the state calls for at `now`. Pure: it keeps and changes nothing.
JorvMood brain(const JorvBrainInput& input, const QDateTime& now);
