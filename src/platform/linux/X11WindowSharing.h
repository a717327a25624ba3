#pragma once

#include "platform/WindowSharing.h"

// Keeps each window's sharing type as a property of the window. Every X
// client can read every window's pixels, so hiding one from capture cannot be
// done; the type is remembered so the program's own bookkeeping holds.
class X11WindowSharing final : public WindowSharing {
public:
    Type sharingType(const QWindow& window) const override;
    void setSharingType(QWindow& window, Type type) override;
};
