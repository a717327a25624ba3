#pragma once

#include "app/NotchModel.h"
#include "apps/LockPrompt.h"
#include "backdrop/Backdrop.h"
#include "media/NowPlaying.h"
#include "meetings/MeetingTranscriber.h"
#include "reminders/Reminders.h"
#include "shelf/ShelfStore.h"
#include "studio/ScreenRecorder.h"
#include "workrooms/RoomTimer.h"

#include <QString>

#include <functional>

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
    // Keep-awake, read through its owner: any mode but off, and the short
    // remaining text. Unset reads as off.
    std::function<bool()> keepAwakeOn;
    std::function<QString()> keepAwakeShort;
};

NotchModel::Activity recorderActivity(const ScreenRecorder& recorder);
NotchModel::Activity transcriberActivity(const MeetingTranscriber& transcriber);

// What NotchModel reads of the features. The callbacks hold references into
// `features`, which must outlive the model.
NotchModel::Sources notchSources(const NotchFeatures& features);
