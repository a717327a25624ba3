#include "model/Store.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/IdleTime.h"
#include "platform/LoginItem.h"
#include "platform/SleepWatcher.h"
#include "platform/Sounds.h"

// Kept apart from the store itself so that programs which build their own
// services (the tests) do not pull in the machine's.

Store::Services Store::Services::system() {
    return Services{
        .clock = Clock::system(),
        .calendar = Calendar::current(),
        .idleTime = IdleTime::system(),
        .sleepWatcher = SleepWatcher::system(),
        .sounds = Sounds::system(),
        .loginItem = LoginItem::system(),
        .dialogs = Dialogs::system(),
        .dataFile = defaultDataFile(),
        .shortcutLabel = {},
    };
}
