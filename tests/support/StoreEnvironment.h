#pragma once

#include "model/Store.h"
#include "support/FakeIdleTime.h"
#include "support/FakeLoginItem.h"
#include "support/FakeSleepWatcher.h"
#include "support/FakeSounds.h"
#include "support/ManualClock.h"
#include "support/ScopedCalendar.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

// What a store needs to run in a test: Berlin with British English, a
// temporary data file, a manual clock and fake services.
struct StoreEnvironment {
    ScopedCalendar zone{"Europe/Berlin", QStringLiteral("en_GB")};
    TempDir dir;
    ManualClock clock;
    FakeIdleTime idle;
    FakeSleepWatcher sleepWatcher;
    FakeSounds sounds;
    FakeLoginItem loginItem;
    ScriptedDialogs dialogs;

    QString dataPath() const { return dir.file(QStringLiteral("jorv.json")); }

    Store::Services services() {
        return Store::Services{
            .clock = clock,
            .calendar = Calendar::current(),
            .idleTime = idle,
            .sleepWatcher = sleepWatcher,
            .sounds = sounds,
            .loginItem = loginItem,
            .dialogs = dialogs,
            .dataFile = dataPath(),
        };
    }
};
