/*
 * Checks how an autostart desktop entry is written, recognised, repaired and removed, all inside a
 * temporary config folder. The fixture points XDG_CONFIG_HOME there before a test makes its item;
 * a test then lets the item write the entry or plants a text of its own. Results are read back
 * through the item and also through GLib's key file and shell parsers, which play the launcher, so
 * that a mistake shared by the item's writer and reader still shows. Ownership of an entry and
 * whether it starts this program are separate questions, and several tests turn on the difference.
 */
#include "platform/linux/XdgAutostartLoginItem.h"
#include "support/FifoWriter.h"
#include "support/TempDir.h"

#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <glib.h>

namespace {

// Runs against a config folder whose path has spaces, the way a user's might.
class XdgAutostartLoginItemTest : public ::testing::Test {
protected:
    XdgAutostartLoginItemTest()
        : configHome_(temp_.file(QStringLiteral("my config home"))),
          env_("XDG_CONFIG_HOME", configHome_.toLocal8Bit()) {}

    QString entry() const { return configHome_ + QStringLiteral("/autostart/tallyo.desktop"); }
    // Opening with WriteOnly empties the file first, so each call replaces the whole entry. The
    // ASSERT needs a void function and leaves only this helper, not the test that called it.
    void writeEntry(const QByteArray& text) {
        QDir().mkpath(configHome_ + QStringLiteral("/autostart"));
        QFile file(entry());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // The order of declaration matters: configHome_ is built from temp_, and env_ from
    // configHome_. On destruction env_ goes first, before the folder it names.
    TempDir temp_;
    QString configHome_;
    ScopedEnv env_;
};

// What a launcher does with the Exec line: read it as a string value, undo
// the "%%" field code and split it with shell quoting rules.
std::optional<QString> programLaunchedBy(const QString& entryPath) {
    GKeyFile* file = g_key_file_new();
    std::optional<QString> program;
    if (g_key_file_load_from_file(file, QFile::encodeName(entryPath).constData(), G_KEY_FILE_NONE, nullptr)) {
        if (gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr)) {
            // The layers come off in the reverse of the order they were put on.
            // g_key_file_get_string has already undone the string escapes, then the percent signs
            // are halved, then the shell rules apply. A file text with two backslashes before
            // $HOME in quotes becomes one backslash here, and the shell split then leaves a plain
            // $HOME.
            QString line = QString::fromUtf8(exec).replace(QStringLiteral("%%"), QStringLiteral("%"));
            g_free(exec);
            gchar** argv = nullptr;
            gint argc = 0;
            if (g_shell_parse_argv(line.toUtf8().constData(), &argc, &argv, nullptr)) {
                // Only a line of exactly one word gives a program. A path that falls apart at a
                // space, or a line with arguments, yields nullopt and so fails a comparison with
                // the expected path.
                if (argc == 1)
                    program = QString::fromUtf8(argv[0]);
                g_strfreev(argv);
            }
        }
    }
    g_key_file_free(file);
    return program;
}

// The TryExec a launcher reads, as a string value.
std::optional<QString> tryExecOf(const QString& entryPath) {
    GKeyFile* file = g_key_file_new();
    std::optional<QString> program;
    if (g_key_file_load_from_file(file, QFile::encodeName(entryPath).constData(), G_KEY_FILE_NONE, nullptr)) {
        // TryExec holds a bare path, without the quoting and percent codes of Exec, so undoing the
        // string escapes is enough.
        if (gchar* value = g_key_file_get_string(file, "Desktop Entry", "TryExec", nullptr)) {
            program = QString::fromUtf8(value);
            g_free(value);
        }
    }
    g_key_file_free(file);
    return program;
}

TEST_F(XdgAutostartLoginItemTest, RegisterWritesTheEntryAndUnregisterRemovesIt) {
    XdgAutostartLoginItem item(QStringLiteral("/opt/my apps/tallyo"));
    EXPECT_EQ(item.entryPath(), entry());
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);

    ASSERT_TRUE(item.registerItem());
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
    const QByteArray text = temp_.read(QStringLiteral("my config home/autostart/tallyo.desktop"));
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    EXPECT_TRUE(text.contains("\nExec=\"/opt/my apps/tallyo\"\n"));
    EXPECT_EQ(programLaunchedBy(entry()), QStringLiteral("/opt/my apps/tallyo"));
    // Left after the program is removed, it starts nothing; and it says it is ours.
    EXPECT_EQ(tryExecOf(entry()), QStringLiteral("/opt/my apps/tallyo"));
    EXPECT_TRUE(text.contains("\nX-tallyo-LoginItem=true\n"));
    // Written atomically: nothing but the entry is left in the folder.
    EXPECT_EQ(QDir(configHome_ + QStringLiteral("/autostart")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("tallyo.desktop")});

    // Registering again is harmless.
    EXPECT_TRUE(item.registerItem());
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);

    EXPECT_TRUE(item.unregisterItem());
    EXPECT_FALSE(QFile::exists(entry()));
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    // With no entry left the wanted state already holds, so a second removal counts as success.
    EXPECT_TRUE(item.unregisterItem());
}

TEST_F(XdgAutostartLoginItemTest, ExecLineNamesAnyPathExactly) {
    // exec is the text as it stands in the file, with both layers of escaping. A dollar sign takes
    // one backslash for the shell quoting, and the string escaping doubles that to two. A
    // backslash in the path becomes two and then four. A percent sign is doubled but needs no
    // quotes, and a line break turns into a backslash and an n so that the entry keeps to one
    // line.
    const struct {
        QString program;
        QString exec;
    } cases[] = {
        {QStringLiteral("/usr/bin/tallyo"), QStringLiteral("/usr/bin/tallyo")},
        {QStringLiteral("/opt/my apps/tallyo"), QStringLiteral("\"/opt/my apps/tallyo\"")},
        {QStringLiteral("/opt/say \"hi\"/tallyo"), QStringLiteral("\"/opt/say \\\\\"hi\\\\\"/tallyo\"")},
        {QStringLiteral("/opt/$HOME/tallyo"), QStringLiteral("\"/opt/\\\\$HOME/tallyo\"")},
        {QStringLiteral("/opt/back\\slash/tallyo"), QStringLiteral("\"/opt/back\\\\\\\\slash/tallyo\"")},
        {QStringLiteral("/opt/100%/tallyo"), QStringLiteral("/opt/100%%/tallyo")},
        {QStringLiteral("/opt/it's `here`/tallyo"), QStringLiteral("\"/opt/it's \\\\`here\\\\`/tallyo\"")},
        {QStringLiteral("/opt/a;b&c|d/tallyo"), QStringLiteral("\"/opt/a;b&c|d/tallyo\"")},
        {QStringLiteral("/opt/new\nline/tallyo"), QStringLiteral("\"/opt/new\\nline/tallyo\"")},
        {QStringLiteral("/opt/Ünïcode/tallyo"), QStringLiteral("/opt/Ünïcode/tallyo")},
        // Spaces that readers trim from the ends of a value.
        {QStringLiteral("\f/opt/tallyo"), QStringLiteral("\"\f/opt/tallyo\"")},
        {QStringLiteral("/opt/tallyo\u00A0"), QStringLiteral("\"/opt/tallyo\u00A0\"")},
        {QStringLiteral("/opt/tallyo\v"), QStringLiteral("\"/opt/tallyo\v\"")},
        {QStringLiteral("\u3000/opt/tallyo"), QStringLiteral("\"\u3000/opt/tallyo\"")},
        {QStringLiteral("/opt/tallyo\r"), QStringLiteral("\"/opt/tallyo\\r\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        EXPECT_EQ(XdgAutostartLoginItem::execValue(c.program), c.exec);
        // The item's own reader must undo just what its writer did. GLib's reading below then
        // guards against both being wrong in the same way.
        EXPECT_EQ(XdgAutostartLoginItem::execArguments(c.exec), QStringList{c.program});

        XdgAutostartLoginItem item(c.program);
        // The cases share one file, so from the second on this overwrites the entry of the case
        // before. It names a different program, but registering may replace it because it carries
        // our mark.
        ASSERT_TRUE(item.registerItem());
        EXPECT_EQ(programLaunchedBy(entry()), c.program);
        EXPECT_EQ(item.status(), LoginItem::Status::enabled);
    }
}

TEST_F(XdgAutostartLoginItemTest, StatusIsEnabledOnlyForAnActiveEntryNamingUs) {
    // None of these entries carries the X-tallyo-LoginItem mark: status goes by what an active
    // entry starts, not by who wrote it. The first word of Exec must equal the whole path, and
    // later arguments do not matter. The unquoted path splits into /opt/my and apps/tallyo, so its
    // first word is another program.
    const struct {
        const char* what;
        QByteArray text;
        LoginItem::Status status;
    } cases[] = {
        {"ours", "[Desktop Entry]\nType=Application\nExec=\"/opt/my apps/tallyo\"\n",
         LoginItem::Status::enabled},
        {"ours with arguments and spacing", "[Desktop Entry]\nExec = \"/opt/my apps/tallyo\" --quiet\n",
         LoginItem::Status::enabled},
        // GIO starts these at login: its quoting is the shell's.
        {"ours in single quotes", "[Desktop Entry]\nExec='/opt/my apps/tallyo'\n", LoginItem::Status::enabled},
        {"ours quoted in part", "[Desktop Entry]\nExec=/opt/my' 'apps/tallyo\n", LoginItem::Status::enabled},
        {"ours escaped", "[Desktop Entry]\nExec=/opt/my\\\\ apps/tallyo\n", LoginItem::Status::enabled},
        {"hidden", "[Desktop Entry]\nExec=\"/opt/my apps/tallyo\"\nHidden=true\n",
         LoginItem::Status::notRegistered},
        {"not hidden", "[Desktop Entry]\nExec=\"/opt/my apps/tallyo\"\nHidden=false\n",
         LoginItem::Status::enabled},
        {"switched off by the desktop",
         "[Desktop Entry]\nExec=\"/opt/my apps/tallyo\"\nX-GNOME-Autostart-enabled=false\n",
         LoginItem::Status::notRegistered},
        {"another program", "[Desktop Entry]\nExec=/usr/bin/tallyo\n", LoginItem::Status::notRegistered},
        {"our path as a prefix", "[Desktop Entry]\nExec=\"/opt/my apps/tallyo-old\"\n",
         LoginItem::Status::notRegistered},
        {"unquoted path with a space", "[Desktop Entry]\nExec=/opt/my apps/tallyo\n",
         LoginItem::Status::notRegistered},
        {"unterminated quote", "[Desktop Entry]\nExec=\"/opt/my apps/tallyo\n",
         LoginItem::Status::notRegistered},
        {"no Exec", "[Desktop Entry]\nType=Application\n", LoginItem::Status::notRegistered},
        {"Exec in another group", "[Desktop Action x]\nExec=\"/opt/my apps/tallyo\"\n",
         LoginItem::Status::notRegistered},
        {"empty file", "", LoginItem::Status::notRegistered},
    };
    // One item serves all the cases while the file changes beneath it, so status() has to read the
    // entry anew at each call.
    XdgAutostartLoginItem item(QStringLiteral("/opt/my apps/tallyo"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeEntry(c.text);
        EXPECT_EQ(item.status(), c.status);
    }
}

TEST_F(XdgAutostartLoginItemTest, RegisterReplacesOurDisabledEntryAndNoOtherProgramsEntry) {
    XdgAutostartLoginItem item(QStringLiteral("/opt/my apps/tallyo"));
    // The mark makes this entry ours even though it names another program and is hidden, so
    // registering may replace it.
    writeEntry("[Desktop Entry]\nExec=/usr/bin/other\nHidden=true\nX-tallyo-LoginItem=true\n");
    ASSERT_TRUE(item.registerItem());
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
    // The entry is written anew as a whole and not merged with the old text. A Hidden line that
    // survived would keep it switched off.
    EXPECT_FALSE(temp_.read(QStringLiteral("my config home/autostart/tallyo.desktop")).contains("Hidden"));

    // Another program's entry by the same name stays; registering fails
    // unless it starts us already, and unregistering leaves it.
    const QByteArray other = "[Desktop Entry]\nExec=/usr/bin/other\nHidden=true\n";
    writeEntry(other);
    EXPECT_FALSE(item.registerItem());
    // True although the file stays: this entry does not start us, so there is nothing of ours to
    // undo.
    EXPECT_TRUE(item.unregisterItem());
    EXPECT_EQ(temp_.read(QStringLiteral("my config home/autostart/tallyo.desktop")), other);
    const QByteArray startsUs = "[Desktop Entry]\nExec=\"/opt/my apps/tallyo\" --quiet\n";
    writeEntry(startsUs);
    // The entry already starts us, so the goal is met without a write, and its --quiet argument is
    // kept.
    EXPECT_TRUE(item.registerItem());
    // False here, unlike above: the entry does start us, but without the mark it is not ours to
    // remove, so the program would still run at login.
    EXPECT_FALSE(item.unregisterItem());
    EXPECT_EQ(temp_.read(QStringLiteral("my config home/autostart/tallyo.desktop")), startsUs);
}

// A link by the entry's name is never written through to the file it names.
TEST_F(XdgAutostartLoginItemTest, ALinkAtTheEntryIsNeverWrittenThrough) {
    // Marked as ours and naming a program that is gone, this text would be repaired if it were a
    // plain file. The refusals below therefore come from the link alone.
    const QByteArray target = "[Desktop Entry]\nExec=/gone/build/tallyo\nX-tallyo-LoginItem=true\n";
    const QString elsewhere = temp_.write(QStringLiteral("elsewhere/other.desktop"), target);
    QDir().mkpath(configHome_ + QStringLiteral("/autostart"));
    ASSERT_TRUE(QFile::link(elsewhere, entry()));
    XdgAutostartLoginItem item(QStringLiteral("/opt/my apps/tallyo"));
    EXPECT_FALSE(item.repairItem());
    EXPECT_FALSE(item.registerItem());
    // The linked entry starts another program, so we count as unregistered already; the link
    // itself is left in place.
    EXPECT_TRUE(item.unregisterItem());
    EXPECT_TRUE(QFileInfo(entry()).isSymLink());
    EXPECT_EQ(temp_.read(QStringLiteral("elsewhere/other.desktop")), target);
}

// The entry is read with a bound and never from a FIFO, which would hold the
// start in open().
TEST_F(XdgAutostartLoginItemTest, AFifoAtTheEntryIsNotRead) {
    QDir().mkpath(configHome_ + QStringLiteral("/autostart"));
    // The text is one that repair would accept from a regular file, so a false result shows that
    // the FIFO was not read.
    FifoWriter fifo(entry(), "[Desktop Entry]\nExec=/gone/build/tallyo\nX-tallyo-LoginItem=true\n");
    ASSERT_TRUE(fifo.made());
    XdgAutostartLoginItem item(QStringLiteral("/opt/my apps/tallyo"));
    EXPECT_FALSE(item.repairItem());
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
}

TEST_F(XdgAutostartLoginItemTest, RegisterFailsWhenTheFolderCannotBeMade) {
    // A file where the autostart folder should be.
    temp_.write(QStringLiteral("my config home/autostart"), "not a folder");
    XdgAutostartLoginItem item(QStringLiteral("/opt/my apps/tallyo"));
    // A folder cannot be made where a regular file stands, so the failure must come back as false,
    // and status() must treat the unreachable entry as absent.
    EXPECT_FALSE(item.registerItem());
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
}

TEST_F(XdgAutostartLoginItemTest, FallsBackToTheHomeConfigFolder) {
    ScopedEnv home("HOME", temp_.file(QStringLiteral("home dir")).toLocal8Bit());
    const QString expected = temp_.file(QStringLiteral("home dir/.config/autostart/tallyo.desktop"));
    // Unset, empty and relative values all lead to the .config folder under HOME. A relative path
    // would otherwise depend on the folder the program was started from.
    for (const std::optional<QByteArray>& value : {std::optional<QByteArray>(), std::optional<QByteArray>(""),
                                                   std::optional<QByteArray>("relative/config")}) {
        SCOPED_TRACE(value ? value->toStdString() : "unset");
        // Laid over the fixture's own setting for one turn of the loop. The item has to be made
        // after it, while the value is in force.
        ScopedEnv config("XDG_CONFIG_HOME", value);
        XdgAutostartLoginItem item(QStringLiteral("/opt/tallyo"));
        EXPECT_EQ(item.entryPath(), expected);
    }
}

// An installed program is started by its name when PATH finds it there, so
// the entry keeps working when the package moves it; elsewhere by its path.
TEST_F(XdgAutostartLoginItemTest, TheEntryNamesTheProgramAsPathFindsIt) {
    const QString installed = temp_.write(QStringLiteral("prefix/bin/tallyo"), "#!/bin/sh\n");
    const QString other = temp_.write(QStringLiteral("other/tallyo"), "#!/bin/sh\n");
    // A search of PATH takes only files that may be executed, so without this bit neither script
    // would be found.
    for (const QString& program : {installed, other})
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(QDir().mkpath(temp_.file(QStringLiteral("links"))));
    ASSERT_TRUE(QFile::link(installed, temp_.file(QStringLiteral("links/tallyo"))));
    const QString empty = temp_.file(QStringLiteral("empty"));
    QDir().mkpath(empty);

    // The short name is used only if the first tallyo on PATH is this very file, directly or
    // through a link. With the other folder in front, the bare name would start the wrong program,
    // so the full path is written.
    const struct {
        const char* what;
        QString path;
        QString command;
    } cases[] = {
        {"on PATH", temp_.file(QStringLiteral("prefix/bin")), QStringLiteral("tallyo")},
        {"on PATH through a link", temp_.file(QStringLiteral("links")), QStringLiteral("tallyo")},
        {"another tallyo first on PATH", temp_.file(QStringLiteral("other")) + u':' + temp_.file("prefix/bin"),
         installed},
        {"not on PATH", empty, installed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Must stay in force until the end of the turn: an entry that says just tallyo can be
        // recognised as ours only by looking the name up in PATH again.
        ScopedEnv path("PATH", c.path.toLocal8Bit());
        EXPECT_EQ(XdgAutostartLoginItem::launchCommand(installed), c.command);
        XdgAutostartLoginItem item(XdgAutostartLoginItem::launchCommand(installed));
        ASSERT_TRUE(item.registerItem());
        EXPECT_EQ(programLaunchedBy(entry()), c.command);
        EXPECT_EQ(item.status(), LoginItem::Status::enabled);
        // The same program by its other name is ours too.
        EXPECT_EQ(XdgAutostartLoginItem(installed).status(), LoginItem::Status::enabled);
    }
}

// At start an entry that starts a program which is gone is pointed back at
// this one; every other entry is left as it is.
TEST_F(XdgAutostartLoginItemTest, RepairRewritesOnlyAnEntryWhoseProgramIsGone) {
    const QString ours = temp_.write(QStringLiteral("prefix/bin/tallyo"), "#!/bin/sh\n");
    const QString other = temp_.write(QStringLiteral("other/bin/tallyo"), "#!/bin/sh\n");
    // Left without the execute bit, so that an entry naming it counts as broken even though the
    // file exists.
    const QString plain = temp_.write(QStringLiteral("other/bin/notes.txt"), "not a program\n");
    for (const QString& program : {ours, other})
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The bare name tallyo leads to the other program here, not to ours. An entry with that name
    // still starts something, so repair must leave it.
    ScopedEnv path("PATH", temp_.file(QStringLiteral("other/bin")).toLocal8Bit());
    const QByteArray mark = "X-tallyo-LoginItem=true\n";

    // Repair needs everything at once: an entry that is ours, is switched on, has an Exec that can
    // be parsed, and names a program that cannot be found or run. The mark set to true makes an
    // entry ours. Without it, the entry with the full set of keys is accepted, while a bare Exec
    // line is not.
    const struct {
        const char* what;
        QByteArray text;
        bool rewritten;
    } cases[] = {
        {"a build folder that was removed", "[Desktop Entry]\nExec=/gone/build/tallyo\n" + mark, true},
        {"a removed program with arguments",
         "[Desktop Entry]\nExec=\"/gone/my apps/tallyo\" --quiet\n" + mark, true},
        {"a name PATH no longer finds", "[Desktop Entry]\nExec=tallyo-old\n" + mark, true},
        {"a file that is not a program", "[Desktop Entry]\nExec=" + plain.toUtf8() + "\n" + mark, true},
        {"as an earlier version wrote it, unmarked",
         "[Desktop Entry]\nType=Application\nName=tallyo\nExec=/gone/build/tallyo\nTerminal=false\n"
         "X-GNOME-Autostart-enabled=true\n",
         true},
        {"ours", "[Desktop Entry]\nExec=" + ours.toUtf8() + "\n" + mark, false},
        {"another existing program", "[Desktop Entry]\nExec=" + other.toUtf8() + "\n" + mark, false},
        {"a name PATH finds", "[Desktop Entry]\nExec=tallyo\n" + mark, false},
        {"switched off", "[Desktop Entry]\nExec=/gone/build/tallyo\nHidden=true\n" + mark, false},
        {"switched off by the desktop",
         "[Desktop Entry]\nExec=/gone/build/tallyo\nX-GNOME-Autostart-enabled=false\n" + mark, false},
        {"malformed", "[Desktop Entry]\nExec=\"/gone/build/tallyo\n" + mark, false},
        // Another program's entry by our name whose program is gone.
        {"not ours", "[Desktop Entry]\nExec=/gone/build/tallyo\n", false},
        {"not ours, marked false", "[Desktop Entry]\nExec=/gone/build/tallyo\nX-tallyo-LoginItem=false\n", false},
    };
    XdgAutostartLoginItem item(ours);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeEntry(c.text);
        EXPECT_EQ(item.repairItem(), c.rewritten);
        const QByteArray after = temp_.read(QStringLiteral("my config home/autostart/tallyo.desktop"));
        if (c.rewritten) {
            // programLaunchedBy gives nullopt for a line with arguments, so this also shows that
            // the old --quiet is dropped in the rewrite.
            EXPECT_EQ(programLaunchedBy(entry()), ours);
            EXPECT_EQ(item.status(), LoginItem::Status::enabled);
            // Once pointed at us, a second start leaves it.
            EXPECT_FALSE(item.repairItem());
        } else {
            // Compared byte for byte, so even a rewrite with the same meaning would fail.
            EXPECT_EQ(after, c.text);
        }
    }

    // No entry: nothing is made.
    ASSERT_TRUE(QFile::remove(entry()));
    // Repair must not register: a missing entry means that starting at login is off, and making
    // one here would turn it on at the next start.
    EXPECT_FALSE(item.repairItem());
    EXPECT_FALSE(QFile::exists(entry()));
}

TEST(XdgAutostartLoginItem, DefaultsToTheRunningProgram) {
    XdgAutostartLoginItem item;
    EXPECT_FALSE(item.program().isEmpty());
    // An entry is started from a folder that is not known beforehand, so a relative default would
    // not lead back to this program.
    EXPECT_TRUE(QDir::isAbsolutePath(item.program()));
    EXPECT_TRUE(QFile::exists(item.program()));
}

} // namespace
