#include "workrooms/RoomsTool.h"

#include "n2n/N2N.h"
#include "platform/Pasteboard.h"
#include "workrooms/RoomTimer.h"
#include "workrooms/Workrooms.h"

NotchTool roomsTool() {
    NotchTool rooms;
    rooms.wingRank = 5;
    rooms.wingWidth = [](const NotchToolContext& c) {
        return c.models.get<RoomTimers>().roomTimer() ? 80.0 : 0.0;
    };
    rooms.wingInput = [](const NotchToolContext& c, WingInput& in) {
        if (const auto room = c.models.get<RoomTimers>().roomTimer())
            in.room = WingInput::Room{room->title, room->tracked.total, room->tracked.since};
    };
    // The running room's timer; the rooms themselves ride on the messaging.
    rooms.start = [](ToolServices& s) {
        RoomTimers& timers = s.models.keep(std::make_unique<RoomTimers>());
        // Workrooms ride on the messaging, which starts before them and goes
        // after them; their running timer shows beside the notch.
        if (N2N* n2n = s.models.find<N2N>())
            s.models.keep(std::make_unique<Workrooms>(*n2n, s.clock, timers)).setPasteboard(&s.pasteboard);
    };
    rooms.watch = [](const NotchToolContext& c, QObject* receiver, const std::function<void()>& changed) {
        QObject::connect(&c.models.get<RoomTimers>(), &RoomTimers::roomTimerChanged, receiver, changed);
    };
    return rooms;
}
