#pragma once

#include "platform/DisplaySleep.h"

#include <QByteArray>

#include <optional>

struct _XDisplay;

// XScreenSaverSuspend and DPMS on a connection of its own, open while
// suspended: should the program end without resuming, the server lifts the
// suspension with the connection (DPMS is put back by resume() only).
class X11DisplaySleep final : public DisplaySleep {
public:
    // The display name as for XOpenDisplay; nothing means $DISPLAY.
    explicit X11DisplaySleep(std::optional<QByteArray> displayName = std::nullopt);
    ~X11DisplaySleep() override;

    bool suspend() override;
    void resume() override;
    bool suspended() const { return display_ != nullptr; }

private:
    std::optional<QByteArray> displayName_;
    _XDisplay* display_ = nullptr;
    bool dpmsWasEnabled_ = false;
};
