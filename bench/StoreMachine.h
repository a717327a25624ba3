#pragma once

// What a store needs to run in a benchmark: a manual clock, Berlin with
// British English, fake services and no dialogs.

#include "../tests/support/FakeIdleTime.h"
#include "../tests/support/FakeLoginItem.h"
#include "../tests/support/FakeSleepWatcher.h"
#include "../tests/support/FakeSounds.h"
#include "../tests/support/ManualClock.h"
#include "../tests/support/NoDialogs.h"

#include "model/Store.h"

#include <QTimeZone>

struct StoreMachine {
    ManualClock clock;
    FakeIdleTime idle;
    FakeSleepWatcher sleep;
    FakeSounds sounds;
    FakeLoginItem login;
    NoDialogs dialogs;
    Calendar calendar{QTimeZone("Europe/Berlin"), QLocale(QLocale::English, QLocale::UnitedKingdom)};

    Store::Services services(const QString& path) {
        return Store::Services{
            .clock = clock,
            .calendar = calendar,
            .idleTime = idle,
            .sleepWatcher = sleep,
            .sounds = sounds,
            .loginItem = login,
            .dialogs = dialogs,
            .dataFile = path,
        };
    }
};
