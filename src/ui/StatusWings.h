#pragma once

#include "model/AppData.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

// What the collapsed notch's two wings show, as a pure function of the
// activities going on. The view turns the result into drawing.
struct WingInput {
    enum class Recorder { idle, busy, recording, paused };
    Recorder recorder = Recorder::idle;
    double recordingElapsed = 0; // seconds, at `now`

    bool transcriberLive = false;
    std::optional<QDateTime> meetingStart; // the meeting being transcribed

    Pomodoro pomodoro;

    bool taskRunning = false;
    std::optional<QDateTime> runningEntryStart;
    std::optional<QColor> categoryColor; // none: no category or it no longer exists
    bool lateNight = false;

    struct Room {
        QString title;
        double total = 0;
        std::optional<QDateTime> since;
    };
    std::optional<Room> room;

    bool trackPresent = false;
    bool trackPlaying = false;
    QColor musicTint = Qt::white;

    bool backdropShowsInNotch = false;
    std::optional<QString> backdropSymbol; // first mix layer; none for an empty mix
    QColor backdropTint = Qt::white;
    QString backdropSummary;
    bool backdropDucked = false;

    bool keepAwakeOn = false;
    QString keepAwakeShort;

    bool shelfJustAdded = false;
    int shelfCount = 0;

    QDateTime now;
};

struct LeftWing {
    enum class Kind { none, recording, paused, notes, row };
    enum class Primary { none, focusRing, breakCup, taskDot, bat, room, artwork, backdropSymbol, shelfTray };
    Kind kind = Kind::none;
    Primary primary = Primary::none;
    double progress = 0; // focus ring
    QColor color;        // the primary's colour
    QString symbol;      // backdrop symbol
    QString tooltip;
    bool sun = false; // keep-awake beside the primary
    bool operator==(const LeftWing&) const = default;
};

struct RightWing {
    enum class Kind { none, time, musicBars, backdropBars, keepAwake, shelfCount };
    Kind kind = Kind::none;
    QString text;
    QColor color;
    bool animating = false; // bars
    bool operator==(const RightWing&) const = default;
};

struct Wings {
    double width = 0;
    LeftWing left;
    RightWing right;
    // The wings change with time on their own: every second, every minute,
    // and every 30 s for keep-awake's remaining minutes.
    bool secondClock = false;
    bool minuteClock = false;
    bool keepAwakeClock = false;
};

Wings statusWings(const WingInput& in);
