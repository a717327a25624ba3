#pragma once

// The X server's own blanking of an idle display: its screen saver and its
// display power management (DPMS).
class DisplaySleep {
public:
    virtual ~DisplaySleep() = default;
    // Keeps the server from blanking the display or powering it down until
    // resume(); false when no server can be asked.
    virtual bool suspend() = 0;
    // Lets the screen saver run again and puts power management back as it
    // was before suspend().
    virtual void resume() = 0;

    // The X server of $DISPLAY.
    static DisplaySleep& system();
};
