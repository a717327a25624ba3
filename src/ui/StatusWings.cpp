/*
 * Turns a snapshot of the current activities into the width, content and clocks of the notch's two
 * wings. The width, the left wing and the right wing are each chosen by their own chain of tests
 * in which the first match wins, so a change of priority has to be made in all three. Elapsed and
 * remaining times are computed from the input's own `now`, never from the system clock, so equal
 * inputs give equal wings. The clock flags tell the caller how often the result goes stale.
 */
#include "ui/StatusWings.h"

#include "ui/Controls.h"
#include "ui/Format.h"
#include "ui/Theme.h"

#include <algorithm>

namespace {

double secondsBetween(const QDateTime& from, const QDateTime& to) {
    return double(from.msecsTo(to)) / 1000.0;
}

bool recorderLive(const WingInput& in) {
    return in.recorder == WingInput::Recorder::recording || in.recorder == WingInput::Recorder::paused;
}

// The first match sets the width: a paused recorder over a running task gives 84, not 80. With 0
// there is nothing to make room for.
double wingWidth(const WingInput& in) {
    if (recorderLive(in) || in.transcriberLive)
        return 84;
    if (!in.pomodoro.isIdle())
        return 92;
    if (in.taskRunning || in.room)
        return 80;
    if (in.trackPresent || in.backdropShowsInNotch)
        return 44;
    if (in.keepAwakeOn)
        return 50;
    if (in.shelfJustAdded && in.shelfCount >= 1)
        return 40;
    return 0;
}

LeftWing leftWing(const WingInput& in, bool& minuteClock, bool& secondClock) {
    LeftWing w;
    if (recorderLive(in)) {
        const bool rec = in.recorder == WingInput::Recorder::recording;
        w.kind = rec ? LeftWing::Kind::recording : LeftWing::Kind::paused;
        w.color = rec ? Theme::brightRed : Theme::yellow;
        return w;
    }
    if (in.transcriberLive) {
        w.kind = LeftWing::Kind::notes;
        w.color = Theme::teal;
        return w;
    }
    // Only provisional: the kind goes back to none below if neither a primary nor the sun is
    // found.
    w.kind = LeftWing::Kind::row;
    const auto window = in.pomodoro.window();
    if (window && in.pomodoro.isFocus()) {
        w.primary = LeftWing::Primary::focusRing;
        const double span = secondsBetween(window->first, window->second);
        // 375 s into a window of 1500 s gives 0.25. The clamp covers a `now` outside the window,
        // and an empty window counts as complete instead of dividing by zero.
        w.progress = span > 0 ? std::clamp(secondsBetween(window->first, in.now) / span, 0.0, 1.0) : 1.0;
        w.color = Theme::red;
        secondClock = true;
    } else if (window) {
        w.primary = LeftWing::Primary::breakCup;
        w.color = Theme::green;
    } else if (in.taskRunning) {
        minuteClock = true;
        if (in.lateNight) {
            w.primary = LeftWing::Primary::bat;
            w.tooltip = QStringLiteral("Batman mode");
        } else {
            w.primary = LeftWing::Primary::taskDot;
            w.color = in.categoryColor.value_or(QColor(Qt::white));
        }
    } else if (in.room) {
        w.primary = LeftWing::Primary::room;
        w.color = Theme::blue;
        w.tooltip = in.room->title;
    } else if (in.trackPresent) {
        w.primary = LeftWing::Primary::artwork;
        w.tooltip = QStringLiteral("Now Playing");
    } else if (in.backdropShowsInNotch && in.backdropSymbol) {
        w.primary = LeftWing::Primary::backdropSymbol;
        w.symbol = *in.backdropSymbol;
        w.color = in.backdropTint;
        w.tooltip = QStringLiteral("Backdrop · ") + in.backdropSummary;
    } else if (!in.keepAwakeOn && in.shelfJustAdded && in.shelfCount >= 1) {
        w.primary = LeftWing::Primary::shelfTray;
        w.color = Theme::blue;
    }
    // A backdrop is not among the conditions, so the sun can stand beside the backdrop's symbol;
    // the other activities named here push it out.
    w.sun = in.keepAwakeOn && in.pomodoro.isIdle() && !in.taskRunning && !in.room && !in.trackPresent;
    if (w.primary == LeftWing::Primary::none && !w.sun)
        w.kind = LeftWing::Kind::none;
    return w;
}

RightWing rightWing(const WingInput& in, bool& secondClock) {
    RightWing w;
    // Fills in a time and asks for the second clock only if that time is running. The flag is
    // or-ed, so a paused time does not clear what the left wing has already asked for.
    auto time = [&](double seconds, const QColor& color, bool runs) {
        w.kind = RightWing::Kind::time;
        w.text = formatTimer(seconds);
        w.color = color;
        secondClock = secondClock || runs;
    };
    if (recorderLive(in)) {
        time(in.recordingElapsed, Theme::paleRed, in.recorder == WingInput::Recorder::recording);
    } else if (in.transcriberLive && in.meetingStart) {
        // Reached only with a known start; a live transcriber without one leaves this wing to the
        // activities further down.
        time(secondsBetween(*in.meetingStart, in.now), Theme::paleTeal, true);
    } else if (const auto window = in.pomodoro.window()) {
        // Counts down to the window's end and stays at 0 once `now` has passed it.
        time(std::max(0.0, secondsBetween(in.now, window->second)),
             (in.pomodoro.isFocus() ? Theme::rose : Theme::paleGreen), true);
    } else if (in.runningEntryStart) {
        time(secondsBetween(*in.runningEntryStart, in.now), whiteAt(0.9), true);
    } else if (in.room) {
        // The total covers the finished stretches. With 600 s in it and an open stretch begun 30 s
        // ago, 630 s are shown; without an open stretch the time stands still and needs no clock.
        double total = in.room->total;
        if (in.room->since)
            total += std::max(0.0, secondsBetween(*in.room->since, in.now));
        time(total, Theme::paleBlue, in.room->since.has_value());
    } else if (in.trackPresent) {
        w.kind = RightWing::Kind::musicBars;
        w.color = in.musicTint;
        w.animating = in.trackPlaying;
    } else if (in.backdropShowsInNotch) {
        w.kind = RightWing::Kind::backdropBars;
        w.color = in.backdropSymbol ? in.backdropTint : QColor(Qt::white);
        w.animating = !in.backdropDucked;
    } else if (in.keepAwakeOn) {
        w.kind = RightWing::Kind::keepAwake;
        w.text = in.keepAwakeShort;
        w.color = whiteAt(0.9);
    } else if (in.shelfJustAdded && in.shelfCount >= 1) {
        w.kind = RightWing::Kind::shelfCount;
        w.text = QString::number(in.shelfCount);
        w.color = Theme::paleBlue;
    }
    return w;
}

} // namespace

Wings statusWings(const WingInput& in) {
    Wings wings;
    wings.width = wingWidth(in);
    wings.left = leftWing(in, wings.minuteClock, wings.secondClock);
    wings.right = rightWing(in, wings.secondClock);
    // Follows what is shown, not whether keep-awake is on: behind a running timer its minutes are
    // not visible and need no refresh.
    wings.keepAwakeClock = wings.right.kind == RightWing::Kind::keepAwake;
    return wings;
}
