/*
 * Builds a session from a hand-made environment for each table row and checks that Wayland is
 * recognised, and that exactly then the front window is unknown and a notice of limits is given.
 */
#include "platform/DesktopSession.h"

#include <gtest/gtest.h>

TEST(DesktopSession, AWaylandSessionIsToldByItsTypeOrItsDisplay) {
    const struct {
        const char* type;
        const char* waylandDisplay;
        bool wayland;
    } cases[] = {
        {"x11", nullptr, false},    {nullptr, nullptr, false},  {"wayland", nullptr, true},
        {"Wayland", nullptr, true}, {"tty", "wayland-0", true}, {"x11", "", false},
    };
    for (const auto& c : cases) {
        QProcessEnvironment env;
        // A null leaves the variable unset. The last row sets an empty WAYLAND_DISPLAY instead,
        // which must not count as a display.
        if (c.type)
            env.insert("XDG_SESSION_TYPE", c.type);
        if (c.waylandDisplay)
            env.insert("WAYLAND_DISPLAY", c.waylandDisplay);
        const DesktopSession session = DesktopSession::fromEnvironment(env);
        EXPECT_EQ(session.wayland, c.wayland)
            << (c.type ? c.type : "-") << " " << (c.waylandDisplay ? c.waylandDisplay : "-");
        EXPECT_EQ(session.frontWindowKnown(), !c.wayland);
        EXPECT_EQ(session.limitsNotice().isEmpty(), !c.wayland);
    }
}
