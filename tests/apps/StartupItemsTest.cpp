/*
 * Tests the startup list of AppsModel: how entries are named and matched to apps, how they are
 * read, and how they are switched. Autostart files are written to a user and a system folder below
 * a temporary directory, while systemd units come from fake unit lists. Loading and switching
 * finish later, so the fixture's load and flip wait for the model before a test looks at the list.
 * Several tests load a second time to check that what was stored agrees with what is shown.
 */
#include "apps/AppsModel.h"
#include "platform/DesktopFile.h"
#include "support/FakeAppSources.h"
#include "support/FakeTrash.h"
#include "support/FifoWriter.h"
#include "support/ListNotices.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

// Xlib's macros come last.
#include "support/X11Client.h"

namespace {

// Creates the parent folders first, so a test can write into a folder that does not exist yet. An
// existing file is replaced.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as empty, so a missing file and an empty one look the same to
// the caller.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(StartupNames, LabelsReadAsNames) {
    // Names of three or more parts lose the first one, and the rest are joined with spaces and
    // begin with a capital. Names of one or two parts stay as they are, and hyphens are kept.
    struct Case {
        const char* label;
        const char* name;
    } cases[] = {{"a.b", "a.b"},
                 {"a.b.c.d", "B c d"},
                 {"org.example.sync-agent", "Example sync-agent"},
                 {"plain", "plain"}};
    for (const Case& c : cases)
        EXPECT_EQ(apps::displayName(QString::fromLatin1(c.label)).toStdString(), c.name);
}

TEST(StartupNames, OwnersByProgramIdOrAUniquePrefix) {
    InstalledApp editor;
    editor.path = QStringLiteral("/apps/editor");
    editor.bundleID = QStringLiteral("com.example.Editor");
    editor.executable = QStringLiteral("/usr/bin/editor");
    InstalledApp mail;
    mail.path = QStringLiteral("/apps/mail");
    mail.bundleID = QStringLiteral("org.other.Mail");
    const QList<InstalledApp> installed{editor, mail};
    // The rows go from strong to weak evidence: the program is the app's executable, the label
    // extends the app's id, or the label only shares the leading com.example with a single
    // installed app. A label without a dot has no prefix to compare.
    struct Case {
        const char* label;
        const char* program;
        const char* owner; // "" for none
    } cases[] = {
        {"anything", "/usr/bin/editor", "/apps/editor"},
        {"com.example.Editor.helper", "", "/apps/editor"},
        {"com.example.EditorX", "", "/apps/editor"}, // by the prefix only com.example's app has
        {"com.example.sync-agent", "", "/apps/editor"},
        {"net.unknown.agent", "", ""},
        {"single", "", ""},
    };
    for (const Case& c : cases) {
        // An empty program in the table is passed as no value, not as an empty path.
        const auto found = apps::owner(
            QString::fromLatin1(c.label),
            *c.program ? std::optional<QString>(QString::fromLatin1(c.program)) : std::nullopt, installed);
        EXPECT_EQ(found ? found->path.toStdString() : std::string(), c.owner) << c.label;
    }
    // A copy of the editor under another path and id. With no program given, only the prefix
    // com.example is left, and it now fits two apps.
    InstalledApp second = editor;
    second.path = QStringLiteral("/apps/viewer");
    second.bundleID = QStringLiteral("com.example.Viewer");
    EXPECT_FALSE(apps::owner(QStringLiteral("com.example.sync-agent"), std::nullopt, {editor, second, mail}))
        << "two apps share the prefix: neither owns it";
}

class StartupFixture : public ::testing::Test {
protected:
    void SetUp() override {
        AppsModel::Services s{AppSources{dir.path(), {}, {}}, trash, clock};
        // The fakes are handed over by address, so a test can change their units or make them fail
        // after the model has been built.
        s.userUnits = &userUnits;
        s.systemUnits = &systemUnits;
        s.autostartHome = userAutostart();
        s.autostartSystem = {systemAutostart()};
        // The desktop that the OnlyShowIn and NotShowIn lines in the tests are compared with.
        s.desktops = {QStringLiteral("XFCE")};
        model = std::make_unique<AppsModel>(s, dir.path());
        model->setNotices(notices);
    }
    QString userAutostart() const { return dir.path() + QStringLiteral("/config/autostart"); }
    QString systemAutostart() const { return dir.path() + QStringLiteral("/etc/xdg/autostart"); }
    // Loading goes on after loadStartup returns, so the list is read only once the model says it
    // is done.
    void load() {
        model->loadStartup();
        ASSERT_TRUE(waitUntil([&] { return !model->loadingStartup(); }));
    }
    // Returns a copy of the entry as it is now. It does not follow later changes, so tests call
    // this again after each switch.
    std::optional<StartupItem> item(const QString& label) const {
        for (const StartupItem& i : model->startup())
            if (i.label == label)
                return i;
        return std::nullopt;
    }
    // Waits until the switch is over, whether it worked or not; the caller has to look at the item
    // or the messages to learn which.
    void flip(const QString& label, bool on) {
        const auto found = item(label);
        ASSERT_TRUE(found) << label.toStdString();
        model->setStartup(*found, on);
        ASSERT_TRUE(waitUntil([&] { return !model->switching(*found); }));
    }

    TempDir dir;
    FakeTrash trash;
    ManualClock clock;
    FakeServiceUnits userUnits;
    FakeServiceUnits systemUnits;
    std::unique_ptr<AppsModel> model;
    // Collects the notices the model gives, so an empty list means that no failure was reported.
    QStringList messages;
    ListNotices notices{messages};
};

TEST_F(StartupFixture, AutostartEntriesAreSwitchedInTheUsersCopyOnly) {
    const QByteArray system = "[Desktop Entry]\nType=Application\nName=Sync\nExec=sync-daemon\n";
    writeFile(systemAutostart() + QStringLiteral("/sync.desktop"), system);
    // Listed but off from the start, through the enabled key and not through Hidden.
    writeFile(systemAutostart() + QStringLiteral("/off.desktop"),
              "[Desktop Entry]\nName=Off\nExec=off\nX-GNOME-Autostart-enabled=false\n");
    // Has the same Name as the system's sync.desktop on purpose: entries are told apart by file
    // name, not by the name shown.
    writeFile(userAutostart() + QStringLiteral("/notes.desktop"), "[Desktop Entry]\nName=Sync\nExec=notes\n");
    load();
    ASSERT_EQ(model->startup().size(), 3);
    EXPECT_TRUE(item(QStringLiteral("sync.desktop"))->enabled);
    EXPECT_FALSE(item(QStringLiteral("off.desktop"))->enabled);

    flip(QStringLiteral("sync.desktop"), false);
    EXPECT_EQ(readFile(systemAutostart() + QStringLiteral("/sync.desktop")), system)
        << "the system's file is never touched";
    // Switching off puts a file of the same name in the user's folder, which takes the place of
    // the system's. It carries the other keys along, such as Exec, and adds Hidden=true.
    const auto copy = desktopFile::entryKeys(readFile(userAutostart() + QStringLiteral("/sync.desktop")));
    EXPECT_EQ(copy.value(QStringLiteral("Hidden")), QStringLiteral("true"));
    EXPECT_EQ(copy.value(QStringLiteral("Exec")), QStringLiteral("sync-daemon"));
    // The other entry of the same name is a different file and stays on.
    EXPECT_FALSE(desktopFile::entryKeys(readFile(userAutostart() + QStringLiteral("/notes.desktop")))
                     .contains(QStringLiteral("Hidden")));
    EXPECT_TRUE(item(QStringLiteral("notes.desktop"))->enabled);

    load();
    EXPECT_FALSE(item(QStringLiteral("sync.desktop"))->enabled) << "read back from the user's copy";
    flip(QStringLiteral("sync.desktop"), true);
    // This entry is off in the system's own file, so switching it on has to override that from the
    // user's folder, and the load below shows that it does.
    flip(QStringLiteral("off.desktop"), true);
    load();
    EXPECT_TRUE(item(QStringLiteral("sync.desktop"))->enabled);
    EXPECT_TRUE(item(QStringLiteral("off.desktop"))->enabled);
    EXPECT_TRUE(messages.isEmpty());
}

// Entries read as the desktop reads them: those for other desktops are not
// started here, names in the user's language, Exec's quoting undone.
TEST_F(StartupFixture, AutostartEntriesAreReadAsTheDesktopReadsThem) {
    // XFCE is not among the desktops named in OnlyShowIn, so this entry is left out.
    writeFile(systemAutostart() + QStringLiteral("/gnome-keyring-ssh.desktop"),
              "[Desktop Entry]\nType=Application\nName=SSH Key Agent\n"
              "Exec=/usr/bin/gnome-keyring-daemon --start --components=ssh\nOnlyShowIn=GNOME;Unity;MATE;\n");
    // The list says xfce in small letters and the desktop is XFCE; the entry is still excluded, so
    // case does not matter.
    writeFile(systemAutostart() + QStringLiteral("/tray.desktop"),
              "[Desktop Entry]\nType=Application\nName=Tray\nExec=tray\nNotShowIn=KDE;xfce;\n");
    writeFile(systemAutostart() + QStringLiteral("/panel.desktop"),
              "[Desktop Entry]\nType=Application\nName=Panel\nExec=xfce4-panel\nOnlyShowIn=XFCE;\n");
    // de_DE has no exact match here, so Name[de] is used. The program is the quoted first word of
    // Exec with its space kept; the option and the %U field code are dropped.
    writeFile(systemAutostart() + QStringLiteral("/sync.desktop"),
              "[Desktop Entry]\nType=Application\nName=Sync\nName[de]=Abgleich\nName[fr]=Synchro\n"
              "Exec=\"/opt/My Tools/sync\" --quiet %U\n");
    // A default-built QLocale holds the current default. That default applies to the whole
    // process, so it is put back once load has finished reading.
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    load();
    QLocale::setDefault(before);
    QStringList labels;
    for (const StartupItem& i : model->startup())
        labels << i.label;
    // The panel entry comes first although Abgleich sorts before Panel, so the order does not
    // follow the translated names.
    EXPECT_EQ(labels.join(u' ').toStdString(), "panel.desktop sync.desktop");
    ASSERT_TRUE(item(QStringLiteral("sync.desktop")));
    EXPECT_EQ(item(QStringLiteral("sync.desktop"))->name.toStdString(), "Abgleich");
    EXPECT_EQ(item(QStringLiteral("sync.desktop"))->program.value_or(QString()).toStdString(),
              "/opt/My Tools/sync");
    EXPECT_EQ(item(QStringLiteral("panel.desktop"))->name.toStdString(), "Panel");
    EXPECT_TRUE(item(QStringLiteral("panel.desktop"))->enabled);
}

// An entry or a unit that is (or links to) a FIFO whose writer hands over a
// good entry, or a file past the bound: skipped like a damaged one, unread,
// so the list neither waits on it nor holds it.
TEST_F(StartupFixture, AFifoOrAHugeEntryIsSkippedUnread) {
    QDir().mkpath(dir.file("elsewhere"));
    QDir().mkpath(userAutostart());
    FifoWriter entry(dir.file("elsewhere/entry"), "[Desktop Entry]\nType=Application\nName=From the FIFO\nExec=fifo\n");
    ASSERT_TRUE(entry.made());
    // The autostart entry reaches its FIFO through a link, while the unit below is a FIFO itself,
    // so both forms are covered.
    ASSERT_TRUE(QFile::link(dir.file("elsewhere/entry"), userAutostart() + QStringLiteral("/fifo.desktop")));
    const QByteArray good = "[Desktop Entry]\nType=Application\nName=Huge\nExec=huge\n";
    // Starts with a valid entry and is then stretched to 1048577 bytes, one more than 1 MiB.
    // Reading just the beginning would find a good entry, so the file's absence from the list
    // shows that its size was what counted.
    const auto plantHuge = [&](const QString& path) {
        writeFile(path, good);
        ASSERT_TRUE(QFile::resize(path, (qint64(1) << 20) + 1));
    };
    plantHuge(systemAutostart() + QStringLiteral("/huge.desktop"));
    // An ordinary entry among the bad ones shows that the scan carries on past them.
    writeFile(systemAutostart() + QStringLiteral("/sync.desktop"), "[Desktop Entry]\nName=Sync\nExec=sync\n");
    const QString units = dir.path() + QStringLiteral("/config/systemd/user/");
    QDir().mkpath(units);
    FifoWriter unit(units + QStringLiteral("fifo.service"), "[Service]\nExecStart=/usr/bin/fifo\n");
    ASSERT_TRUE(unit.made());
    plantHuge(units + QStringLiteral("huge.service"));
    userUnits.units = QList<UnitFile>{
        {QStringLiteral("fifo.service"), units + QStringLiteral("fifo.service"), QStringLiteral("enabled")},
        {QStringLiteral("huge.service"), units + QStringLiteral("huge.service"), QStringLiteral("enabled")},
    };
    load();
    QStringList labels;
    for (const StartupItem& i : model->startup())
        labels << i.label + u'=' + i.program.value_or(QStringLiteral("?"));
    // The bad autostart entries vanish, since the file is all there is to them. The units stay,
    // because the manager reported them, but their program is unknown and shows as a question
    // mark.
    EXPECT_EQ(labels.join(u' ').toStdString(), "sync.desktop=sync fifo.service=? huge.service=?");
}

TEST_F(StartupFixture, UnitsAreSwitchedThroughTheUserManagerAndDaemonsNever) {
    // The dash before the path is a systemd prefix that makes it ignore a failed exit. It is not
    // part of the program, so /usr/bin/backup is expected, without the option.
    writeFile(dir.path() + QStringLiteral("/config/systemd/user/backup.service"),
              "[Service]\nExecStart=-/usr/bin/backup --quiet\n");
    userUnits.units = QList<UnitFile>{
        {QStringLiteral("backup.service"), dir.path() + QStringLiteral("/config/systemd/user/backup.service"),
         QStringLiteral("enabled")},
        {QStringLiteral("org.example.indexer.service"),
         QStringLiteral("/usr/lib/systemd/user/org.example.indexer.service"), QStringLiteral("disabled")},
        {QStringLiteral("dbus.socket"), QStringLiteral("/usr/lib/systemd/user/dbus.socket"),
         QStringLiteral("static")},
    };
    systemUnits.units = QList<UnitFile>{
        {QStringLiteral("cron.service"), QStringLiteral("/lib/systemd/system/cron.service"),
         QStringLiteral("enabled")},
        {QStringLiteral("idle.service"), QStringLiteral("/lib/systemd/system/idle.service"),
         QStringLiteral("disabled")},
    };
    load();
    // Five units go in and three come out. The static socket is left out, and so is the disabled
    // system service, while a disabled user unit stays so that it can be switched on.
    ASSERT_EQ(model->startup().size(), 3);
    EXPECT_EQ(item(QStringLiteral("backup.service"))->kind, StartupItem::Kind::agent);
    EXPECT_EQ(item(QStringLiteral("backup.service"))->program, QStringLiteral("/usr/bin/backup"));
    // A unit from /usr/lib is a globalAgent, while the one in the user's own config folder is an
    // agent; units from the system list are daemons.
    EXPECT_EQ(item(QStringLiteral("org.example.indexer.service"))->kind, StartupItem::Kind::globalAgent);
    // The .service ending goes first, then the three remaining parts follow the naming rule tested
    // above: org is dropped and the rest becomes "Example indexer".
    EXPECT_EQ(item(QStringLiteral("org.example.indexer.service"))->name, QStringLiteral("Example indexer"));
    EXPECT_EQ(item(QStringLiteral("cron.service"))->kind, StartupItem::Kind::daemon);

    flip(QStringLiteral("backup.service"), false);
    flip(QStringLiteral("org.example.indexer.service"), true);
    // The whole log is compared, so a further call to the user manager would fail here.
    EXPECT_EQ(userUnits.calls, (QStringList{QStringLiteral("disable backup.service"),
                                            QStringLiteral("enable org.example.indexer.service")}));

    // From here on the fake refuses. The backup unit was switched off above, so turning back means
    // that it stays off.
    userUnits.succeeds = false;
    flip(QStringLiteral("backup.service"), true);
    EXPECT_FALSE(item(QStringLiteral("backup.service"))->enabled) << "a failed switch turns back";
    EXPECT_EQ(messages, QStringList{QStringLiteral("Couldn't change backup")});

    flip(QStringLiteral("cron.service"), false);
    // The flip ends without an error, but the daemon keeps its state and the system manager is not
    // called.
    EXPECT_TRUE(item(QStringLiteral("cron.service"))->enabled);
    EXPECT_TRUE(systemUnits.calls.isEmpty());
}

TEST_F(StartupFixture, ASecondFlipOfTheSameItemWaitsForTheFirst) {
    writeFile(systemAutostart() + QStringLiteral("/a.desktop"), "[Desktop Entry]\nName=A\nExec=a\n");
    load();
    // A copy taken while the entry was on; both calls below get the same one.
    const StartupItem a = *item(QStringLiteral("a.desktop"));
    model->setStartup(a, false);
    model->setStartup(a, true); // ignored while the first is applied
    ASSERT_TRUE(waitUntil([&] { return !model->switching(a); }));
    // The second request is dropped, not queued, so the first one decides the outcome.
    EXPECT_FALSE(item(QStringLiteral("a.desktop"))->enabled);
    // Reads the files again, so the state comes from what was written and not from what the model
    // remembered.
    load();
    EXPECT_FALSE(item(QStringLiteral("a.desktop"))->enabled) << "the file and the list agree";
}

} // namespace
