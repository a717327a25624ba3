// Desktop entries started as the desktop starts them (through GIO): a
// terminal for Terminal=true, the working folder of Path, TryExec, the field
// codes. Each program here is a script that writes down how it was started.

#include "platform/Opener.h"
#include "platform/linux/XdgDesktopEntries.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

// GIO's own list of terminals it looks for, and Debian's own name for the
// user's choice: each a script here that runs nothing but writes down its
// name, its folder and its arguments.
const char* const terminals[] = {"x-terminal-emulator", "xdg-terminal-exec", "kgx", "gnome-terminal",
                                 "mate-terminal", "xfce4-terminal", "tilix", "konsole", "nxterm",
                                 "color-xterm", "rxvt", "dtterm", "xterm"};

class DesktopLaunch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(bin()));
        ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("applications"))));
        for (const char* terminal : terminals)
            script(QString::fromLatin1(terminal));
        script(QStringLiteral("tallyo-test-program"));
        path_ = qgetenv("PATH");
        // Only these programs and the system's own tools.
        qputenv("PATH", QFile::encodeName(bin()) + ":/usr/bin:/bin");
    }
    void TearDown() override { qputenv("PATH", path_); }

    QString bin() const { return dir.file(QStringLiteral("bin")); }
    QString record() const { return dir.file(QStringLiteral("started")); }

    void script(const QString& name) {
        const QString path = bin() + u'/' + name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n{ printf '%s\\n' \"$(basename \"$0\")\" \"$PWD\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; "
                   "done; } > \"" +
                   QFile::encodeName(record()) + ".part\"\nmv \"" + QFile::encodeName(record()) + ".part\" \"" +
                   QFile::encodeName(record()) + "\"\n");
        file.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The entry written into the folder and read back as the menu reads it.
    std::optional<DesktopEntry> entry(const QByteArray& keys) {
        dir.write(QStringLiteral("applications/app.desktop"),
                  "[Desktop Entry]\nType=Application\nName=A program\n" + keys + "\n");
        return XdgDesktopEntries({dir.file(QStringLiteral("applications"))}).forId(QStringLiteral("app"));
    }

    // What the started program wrote: its name, its folder, its arguments.
    QStringList started() {
        QElapsedTimer timer;
        timer.start();
        while (!QFileInfo::exists(record()) && timer.elapsed() < 20000)
            QThread::msleep(20);
        QFile file(record());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    TempDir dir;
    QByteArray path_;
};

TEST_F(DesktopLaunch, ATerminalProgramIsStartedInATerminal) {
    const QString folder = dir.file(QStringLiteral("work folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto app = entry("Exec=tallyo-test-program --flag \"two words\"\nTerminal=true\nPath=" + folder.toUtf8());
    ASSERT_TRUE(app);
    ASSERT_TRUE(Opener::system().launch(*app));
    const QStringList seen = started();
    ASSERT_GE(seen.size(), 2) << "a terminal was started";
    EXPECT_NE(seen[0], QStringLiteral("tallyo-test-program")) << "the program itself was started, with no terminal";
    EXPECT_TRUE(std::find(std::begin(terminals), std::end(terminals), seen[0].toStdString()) != std::end(terminals))
        << seen[0].toStdString();
    EXPECT_EQ(seen[1], folder) << "in the entry's working folder";
    // The terminal is told to run the program with its arguments, as they were.
    ASSERT_GE(seen.size(), 5) << seen.join(u' ').toStdString();
    EXPECT_EQ(seen.mid(seen.size() - 3),
              (QStringList{QStringLiteral("tallyo-test-program"), QStringLiteral("--flag"), QStringLiteral("two words")}))
        << seen.join(u' ').toStdString();
}

TEST_F(DesktopLaunch, AnEntryIsStartedWithItsFieldCodesAndFolder) {
    const QString folder = dir.file(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto app = entry("Exec=tallyo-test-program %c %k %F --end\nPath=" + folder.toUtf8());
    ASSERT_TRUE(app);
    ASSERT_TRUE(Opener::system().launch(*app));
    EXPECT_EQ(started(), (QStringList{QStringLiteral("tallyo-test-program"), folder, QStringLiteral("A program"),
                                      dir.file(QStringLiteral("applications/app.desktop")), QStringLiteral("--end")}));
}

TEST_F(DesktopLaunch, AnEntryWhoseProgramIsMissingIsNeitherListedNorStarted) {
    EXPECT_EQ(entry("Exec=tallyo-test-program\nTryExec=tallyo-not-installed"), std::nullopt);
    EXPECT_EQ(entry("Exec=tallyo-not-installed --run"), std::nullopt);
    // Read before its program went away: refused at the start.
    const auto app = entry("Exec=tallyo-test-program\nTryExec=" + bin().toUtf8() + "/tallyo-test-program");
    ASSERT_TRUE(app);
    ASSERT_TRUE(QFile::remove(bin() + QStringLiteral("/tallyo-test-program")));
    EXPECT_FALSE(Opener::system().launch(*app));
    EXPECT_FALSE(QFileInfo::exists(record()));
}

TEST(AutostartFolders, FollowTheXdgConfigFolders) {
    const QByteArray home = qgetenv("XDG_CONFIG_HOME");
    const QByteArray dirs = qgetenv("XDG_CONFIG_DIRS");
    const bool hadHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const bool hadDirs = qEnvironmentVariableIsSet("XDG_CONFIG_DIRS");
    const struct {
        const char* home; // null: unset
        const char* dirs;
        QStringList expected;
    } cases[] = {
        {nullptr, nullptr, {QDir::homePath() + "/.config/autostart", "/etc/xdg/autostart"}},
        {"/cfg/me", nullptr, {"/cfg/me/autostart", "/etc/xdg/autostart"}},
        {"/cfg/me/", "/opt/xdg:/etc/xdg/", {"/cfg/me/autostart", "/opt/xdg/autostart", "/etc/xdg/autostart"}},
        {"", "", {QDir::homePath() + "/.config/autostart", "/etc/xdg/autostart"}},
        // Relative paths are to be ignored.
        {"relative", "also/relative:/site", {QDir::homePath() + "/.config/autostart", "/site/autostart"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.home ? c.home : "(unset)") + " " + (c.dirs ? c.dirs : "(unset)"));
        c.home ? qputenv("XDG_CONFIG_HOME", c.home) : qunsetenv("XDG_CONFIG_HOME");
        c.dirs ? qputenv("XDG_CONFIG_DIRS", c.dirs) : qunsetenv("XDG_CONFIG_DIRS");
        EXPECT_EQ(DesktopEntries::autostartFolders(), c.expected);
    }
    hadHome ? qputenv("XDG_CONFIG_HOME", home) : qunsetenv("XDG_CONFIG_HOME");
    hadDirs ? qputenv("XDG_CONFIG_DIRS", dirs) : qunsetenv("XDG_CONFIG_DIRS");
}

} // namespace
