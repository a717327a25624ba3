/*
 * Runs two functions through tables: one works out the panel's position from the text of weston's
 * configuration and a shell argument, the other finds the configuration file in weston's command
 * line. Both get their input as values, so no weston has to run.
 */
#include "platform/linux/WestonShell.h"

#include <gtest/gtest.h>

// shellArgument is the bare value of --shell=; left empty, it leaves the choice to [core]. With
// the kiosk or fullscreen shell the answer is none, even where panel-position says top.
TEST(WestonShellTest, ThePanelsPlaceIsReadAsWestonReadsItsConfiguration) {
    struct Case {
        const char* name;
        QByteArray ini;
        QString shellArgument;
        QString position;
    };
    const Case cases[] = {
        {"no file: weston's default", "", {}, "top"},
        {"no [shell] section", "[core]\nidle-time=0\n", {}, "top"},
        {"moved to the bottom", "[shell]\npanel-position=bottom\n", {}, "bottom"},
        {"none, spaced and after a comment", "# mine\n[shell]\n  panel-position = none  \nlocking=false\n", {},
         "none"},
        {"a key of another section does not count", "[output]\npanel-position=none\n[shell]\nlocking=false\n", {},
         "top"},
        {"the kiosk shell has no panel", "[core]\nshell=kiosk-shell.so\n[shell]\npanel-position=top\n", {}, "none"},
        {"the desktop shell named in [core]", "[core]\nshell=desktop-shell.so\n", {}, "top"},
        {"--shell= wins over [core]", "[core]\nshell=desktop-shell.so\n", "fullscreen-shell.so", "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(westonshell::panelPosition(c.ini, c.shellArgument), c.position) << c.name;
}

// Three answers are told apart: nullopt when no file is named, an empty string when --no-config
// rules one out, and otherwise the path as written, relative or not.
TEST(WestonShellTest, TheConfigurationFileIsTheOneWestonsCommandLineNames) {
    struct Case {
        const char* name;
        QStringList arguments;
        std::optional<QString> config;
    };
    const Case cases[] = {
        {"none named", {"weston", "--xwayland"}, std::nullopt},
        {"--config=FILE", {"weston", "--config=/tmp/w.ini", "--xwayland"}, QString("/tmp/w.ini")},
        {"--config FILE", {"weston", "--config", "w.ini"}, QString("w.ini")},
        {"-c FILE", {"weston", "-c", "/etc/w.ini"}, QString("/etc/w.ini")},
        {"-cFILE", {"weston", "-c/etc/w.ini"}, QString("/etc/w.ini")},
        {"--no-config: none at all", {"weston", "--no-config"}, QString()},
        {"-c last, with nothing after it", {"weston", "-c"}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(westonshell::configArgument(c.arguments), c.config) << c.name;
}
