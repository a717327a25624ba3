#pragma once

// Seconds since the last input event of any kind (keyboard, pointer, ...).
class IdleTime {
public:
    virtual ~IdleTime() = default;
    virtual double idleSeconds() const = 0;

    // The X server's idle counter (XScreenSaver extension); 0 when there is no
    // X server or no extension.
    static IdleTime& system();
};
