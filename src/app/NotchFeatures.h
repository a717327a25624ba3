#pragma once

#include "apps/LockPrompt.h"
#include "backdrop/Backdrop.h"
#include "media/NowPlaying.h"
#include "meetings/MeetingTranscriber.h"
#include "reminders/Reminders.h"
#include "shelf/ShelfStore.h"
#include "studio/ScreenRecorder.h"
#include "workrooms/RoomTimer.h"

#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class CalendarModel;
class ClipboardMonitor;
class KeepAwake;
class QuickCaptureController;
class UsageTracker;

// The models of the features around the notch, created once at start-up.
// Until each feature's engine exists they stay in their idle state.
struct NotchFeatures {
    ScreenRecorder recorder;
    MeetingTranscriber transcriber;
    NowPlaying music;
    ShelfStore shelf;
    Backdrop backdrop;
    RoomTimers rooms;
    Reminders reminders;
    LockPrompts lock;
    // Owned by the application delegate; none reads as off.
    KeepAwake* keepAwake = nullptr;
    ClipboardMonitor* clipboard = nullptr;
    CalendarModel* calendar = nullptr;
    UsageTracker* usage = nullptr;
    QuickCaptureController* captureBar = nullptr;
    // Not built yet, read through their owners once they are: the current
    // lyrics have at least one line; the affirmation shown now and the size
    // of its banner. Unset reads as nothing.
    std::function<bool()> lyricsHaveLines;
    std::function<std::optional<QString>()> affirmation;
    std::function<QSizeF(const QString&)> affirmationBannerSize;
};
