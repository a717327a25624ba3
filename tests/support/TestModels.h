#pragma once

#include "app/ToolLinks.h"
#include "apps/LockPrompt.h"
#include "backdrop/Backdrop.h"
#include "media/NowPlaying.h"
#include "meetings/MeetingTranscriber.h"
#include "reminders/Reminders.h"
#include "shelf/ShelfStore.h"
#include "studio/ScreenRecorder.h"
#include "tool/ToolModels.h"
#include "workrooms/RoomTimer.h"

#include <memory>

// The models every notch view reads, idle, kept the way the tools' starts
// keep them, and linked as the program links them. A test lends the rest
// (its own clipboard, calendar, ...) with lend<T>().
class TestModels : public ToolModels {
public:
    TestModels()
        : music(keep(std::make_unique<NowPlaying>())), backdrop(keep(std::make_unique<Backdrop>())),
          reminders(keep(std::make_unique<Reminders>())), shelf(keep(std::make_unique<ShelfStore>())),
          recorder(keep(std::make_unique<ScreenRecorder>())),
          transcriber(keep(std::make_unique<MeetingTranscriber>())),
          rooms(keep(std::make_unique<RoomTimers>())), lock(keep(std::make_unique<LockPrompts>())) {
        linkTools(*this);
    }

    NowPlaying& music;
    Backdrop& backdrop;
    Reminders& reminders;
    ShelfStore& shelf;
    ScreenRecorder& recorder;
    MeetingTranscriber& transcriber;
    RoomTimers& rooms;
    LockPrompts& lock;
};
