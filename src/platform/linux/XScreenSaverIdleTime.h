#pragma once

#include "platform/IdleTime.h"

#include <QByteArray>

#include <mutex>
#include <optional>

struct _XDisplay;

// The X server's idle counter (XScreenSaver extension). The display is opened
// on first use and kept; no server or no extension reads as 0 s.
class XScreenSaverIdleTime final : public IdleTime {
public:
    // The display name as for XOpenDisplay; nothing means $DISPLAY.
    explicit XScreenSaverIdleTime(std::optional<QByteArray> displayName = std::nullopt);
    ~XScreenSaverIdleTime() override;
    XScreenSaverIdleTime(const XScreenSaverIdleTime&) = delete;
    XScreenSaverIdleTime& operator=(const XScreenSaverIdleTime&) = delete;

    double idleSeconds() const override;

private:
    std::optional<QByteArray> displayName_;
    mutable std::once_flag opened_;
    mutable _XDisplay* display_ = nullptr;
    mutable bool hasExtension_ = false;
    mutable std::mutex mutex_;
};
