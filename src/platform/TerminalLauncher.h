#pragma once

#include <QString>

// Runs a script in a terminal window in front of the user.
class TerminalLauncher {
public:
    virtual ~TerminalLauncher() = default;
    // Starts the user's terminal on the executable script at `path`; false
    // when no terminal could be started.
    virtual bool openScript(const QString& path) = 0;

    // x-terminal-emulator, else gnome-terminal, konsole or xterm.
    static TerminalLauncher& system();
};
