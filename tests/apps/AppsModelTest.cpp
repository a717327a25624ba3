/*
 * Tests the application scan, the leftover search and the model that lists and uninstalls apps,
 * using a throwaway home directory and fake sources. HomeFixture writes real files below its
 * temporary directory and hands the paths to the free functions. ModelFixture adds an AppsModel
 * wired to fakes, whose fields decide what succeeds and record what was asked. A typical model
 * test seeds a scan result, starts an uninstall, waits for the busy flag to drop and then reads
 * the fakes. The last test uses neither fixture, because it has to control the order in which the
 * model and its package source are destroyed.
 */
#include "apps/AppsModel.h"
#include "support/FakeAppSources.h"
#include "support/FakeTrash.h"
#include "support/ListNotices.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <atomic>

#include <gtest/gtest.h>

// Xlib's macros come last.
#include "support/X11Client.h"

namespace {

// Creates the parent directories first, since QFile::open does not. The ASSERT returns from this
// helper alone, so after a failed open the calling test is marked as failed but goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Ends with a line break so that a caller can append further keys, as the NoDisplay case does.
QByteArray entry(const char* name, const char* exec = "true") {
    return QByteArray("[Desktop Entry]\nType=Application\nName=") + name + "\nExec=" + exec + "\n";
}

// Digit runs compare as numbers: "1.10" beats "1.9" because 10 > 9, and "1.02" beats "1.1" because
// 2 > 1. When one version is the start of the other, the longer one is newer. An empty version on
// either side yields false, so an unknown version never announces an update.
TEST(VersionComparison, OrdersRunsOfDigitsByValue) {
    struct Case {
        const char* candidate;
        const char* installed;
        bool newer;
    } cases[] = {
        {"1.10", "1.9", true},       {"1.9", "1.10", false},  {"2.0", "2.0", false},
        {"2.0.1", "2.0", true},      {"2.0", "2.0.1", false}, {"1.2.3-2", "1.2.3-1", true},
        {"1.2.3+b1", "1.2.3", true}, {"10.0", "9.99", true},  {"1.02", "1.1", true},
        {"", "1.0", false},          {"1.0", "", false},      {"1.0b", "1.0a", true},
        {"1.0A", "1.0a", false}, // upper case orders before lower case
    };
    for (const Case& c : cases)
        EXPECT_EQ(apps::isNewer(QString::fromLatin1(c.candidate), QString::fromLatin1(c.installed)), c.newer)
            << c.candidate << " vs " << c.installed;
}

// The home is a subdirectory of the temporary directory, which leaves room beside it for system
// directories such as usr/share that must count as outside the home.
class HomeFixture : public ::testing::Test {
protected:
    QString home() const { return dir.path() + QStringLiteral("/home"); }
    QString at(const QString& relative) const { return home() + u'/' + relative; }
    void put(const QString& relative, const QByteArray& bytes = "x") { writeFile(at(relative), bytes); }
    // Sorts the paths, so comparisons here do not depend on the order of the search, which is by
    // size.
    static QStringList paths(const QList<Leftover>& leftovers) {
        QStringList out;
        for (const Leftover& l : leftovers)
            out << l.path;
        out.sort();
        return out;
    }
    TempDir dir;
};

// Each file stands for one way of matching: the full identifier, the app's name, its program's
// file name, or the vendor prefix com.example. The third argument of leftovers lists the installed
// identifiers and decides whether that prefix counts as unique.
TEST_F(HomeFixture, LeftoversFollowTheIdentifierTheNameAndAUniquePrefix) {
    put(QStringLiteral(".var/app/com.example.Tool/data/file"));
    put(QStringLiteral(".config/com.example.Tool/settings"));
    put(QStringLiteral(".config/com.example.Tool.extra.conf"));
    put(QStringLiteral(".config/com.example.Toolkit/other"));   // another id
    put(QStringLiteral(".cache/Tool/blob"));                    // by name
    put(QStringLiteral(".local/share/tool-cli/data"));          // by program
    put(QStringLiteral(".local/state/com.example.helper.log")); // the prefix no other app shares
    put(QStringLiteral(".config/autostart/com.example.Tool.desktop"));
    put(QStringLiteral(".config/systemd/user/com.example.Tool.sync.service"));
    put(QStringLiteral(".var/app/com.example.Tool.Locale/x"));

    InstalledApp app;
    app.bundleID = QStringLiteral("com.example.Tool");
    app.name = QStringLiteral("Tool");
    // The last part of this path, tool-cli, is what claims .local/share/tool-cli; the name Tool
    // alone would not match that folder.
    app.executable = QStringLiteral("/usr/bin/tool-cli");
    app.origin = InstalledApp::Origin::flatpak;
    const QList<Leftover> found =
        apps::leftovers(app, home(), {app.bundleID, QStringLiteral("org.other.App")});
    // The expected paths are written in sorted order because paths() sorts, so a new one has to go
    // in at its sorted place. Joining both sides into one text lets a failure show as a line by
    // line difference.
    EXPECT_EQ(paths(found).join(u'\n').toStdString(),
              (QStringList{at(".cache/Tool"), at(".config/autostart/com.example.Tool.desktop"),
                           at(".config/com.example.Tool"), at(".config/com.example.Tool.extra.conf"),
                           at(".config/com.example.Toolkit"),
                           at(".config/systemd/user/com.example.Tool.sync.service"),
                           at(".local/share/tool-cli"), at(".local/state/com.example.helper.log"),
                           at(".var/app/com.example.Tool"), at(".var/app/com.example.Tool.Locale")})
                  .join(u'\n')
                  .toStdString())
        << "com.example.Toolkit belongs by the unique prefix: no other installed app starts with com.example";
    // A missing size has to stop the test here, because the order check below would read it as 0
    // and could pass.
    for (const Leftover& l : found) {
        ASSERT_TRUE(l.size.has_value());
        if (l.path.endsWith(QLatin1String(".service"))) {
            EXPECT_EQ(l.kind, QStringLiteral("User unit"));
        }
        if (l.path.contains(QLatin1String(".var/app"))) {
            EXPECT_EQ(l.kind, QStringLiteral("App data"));
        }
    }
    // Compares neighbours, starting at the second element. Equal sizes are allowed, since the
    // files written above hold one byte each.
    for (qsizetype i = 1; i < found.size(); ++i)
        EXPECT_GE(found[i - 1].size.value_or(0), found[i].size.value_or(0)) << "biggest first";

    // A second app of the same vendor takes the prefix away from both.
    const QList<Leftover> shared =
        apps::leftovers(app, home(), {app.bundleID, QStringLiteral("com.example.Other")});
    // With com.example.Other installed, com.example no longer points to one app. Toolkit and
    // helper.log matched through that prefix alone, so both drop out.
    EXPECT_FALSE(paths(shared).contains(at(".config/com.example.Toolkit")));
    EXPECT_FALSE(paths(shared).contains(at(".local/state/com.example.helper.log")));
    EXPECT_FALSE(paths(shared).contains(at(".var/app/com.example.Tool.Locale")))
        << "an app's data folder is its id alone";
    // Survives without the prefix, because the file name is the whole identifier followed by a
    // dot. Toolkit continues with a letter instead, which makes it a different identifier.
    EXPECT_TRUE(paths(shared).contains(at(".config/com.example.Tool.extra.conf")));
}

// A folder with exactly the app's name exists in each round, so a search by name would find it.
// The result is empty only if names that are too short ("Go") or too common ("setup", "DATA", in
// whatever case) are left out of that search.
TEST_F(HomeFixture, ShortOrGenericNamesGetNoNamePass) {
    for (const char* name : {"Go", "setup", "Setup", "DATA"}) {
        put(QStringLiteral(".config/") + QLatin1String(name) + QStringLiteral("/x"));
        InstalledApp app;
        app.name = QString::fromLatin1(name);
        app.bundleID = QStringLiteral("org.example.") + app.name;
        EXPECT_TRUE(apps::leftovers(app, home()).isEmpty()) << name;
    }
    // Nothing was written for this app, and the folders left by the loop above belong to other
    // names, so the search has to come back empty.
    InstalledApp nothing;
    nothing.name = QStringLiteral("Clean");
    nothing.bundleID = QStringLiteral("org.example.Clean");
    EXPECT_TRUE(apps::leftovers(nothing, home()).isEmpty());
}

// Covers where an app can come from and what must be left out: an entry with NoDisplay, the entry
// named tallyo, an AppImage whose file name starts with a dot, and a plain script.
TEST_F(HomeFixture, TheScanFindsEntriesPackagesFlatpaksAndAppImages) {
    const QString user = at(".local/share/applications");
    const QString system = dir.path() + QStringLiteral("/usr/share/applications");
    const QString exports = dir.path() + QStringLiteral("/flatpak/exports/share/applications");
    writeFile(user + QStringLiteral("/my-script.desktop"), entry("My Script"));
    writeFile(user + QStringLiteral("/tallyo.desktop"), entry("tallyo"));
    writeFile(user + QStringLiteral("/hidden.desktop"), entry("Hidden") + "NoDisplay=true\n");
    writeFile(system + QStringLiteral("/org.example.Editor.desktop"), entry("Editor"));
    writeFile(system + QStringLiteral("/core.desktop"), entry("Core"));
    writeFile(system + QStringLiteral("/stray.desktop"), entry("Stray"));
    writeFile(exports + QStringLiteral("/org.example.Paint.desktop"), entry("Paint"));
    // The file name carries both values checked below: the part before the dash becomes the name
    // Obsidian, the rest before the suffix the version 1.5.3.
    put(QStringLiteral("Applications/Obsidian-1.5.3.AppImage"));
    // A lower-case suffix counts too, and a file name without a version gives just the name.
    put(QStringLiteral(".local/bin/tool.appimage"));
    put(QStringLiteral(".local/bin/.hidden.AppImage"));
    put(QStringLiteral(".local/bin/script.sh"));

    FakePackages packages;
    // Ownership is looked up by the path of the desktop file, so the key has to equal the path
    // written above. The last value marks an essential package: false leaves Editor removable,
    // true locks Core.
    packages.byFile.insert(system + QStringLiteral("/org.example.Editor.desktop"),
                           {QStringLiteral("editor"), QStringLiteral("3.2-1"), 4096, false});
    packages.byFile.insert(system + QStringLiteral("/core.desktop"),
                           {QStringLiteral("core"), QStringLiteral("1.0"), 1024, true});
    FakeFlatpaks flatpaks;
    flatpaks.apps = {{QStringLiteral("org.example.Paint"), QStringLiteral("2.1"), QStringLiteral("flathub"),
                      dir.path() + QStringLiteral("/flatpak/app/org.example.Paint/current/active"), 1 << 20,
                      true}};
    const AppSources sources{
        home(), {user, system, exports}, {at("Applications"), at(".local/bin")}, &flatpaks, &packages};
    const QList<InstalledApp> found = apps::scanApplications(sources);

    // Keyed by display name, so the entries above need distinct names; two apps with one name
    // would fall together into a single element.
    QHash<QString, InstalledApp> byName;
    for (const InstalledApp& app : found)
        byName.insert(app.name, app);
    // Comparing whole sets catches an unwanted app as well as a missing one, without fixing the
    // order of the scan.
    EXPECT_EQ(QSet<QString>(byName.keyBegin(), byName.keyEnd()),
              (QSet<QString>{"My Script", "Editor", "Core", "Stray", "Paint", "Obsidian", "tool"}));
    // My Script and Stray both lack an owning package. What separates them is the directory: an
    // entry in the user's own one can be removed, one in the system's cannot and is locked.
    EXPECT_EQ(byName["My Script"].origin, InstalledApp::Origin::entry);
    EXPECT_FALSE(byName["My Script"].locked);
    EXPECT_EQ(byName["Editor"].origin, InstalledApp::Origin::package);
    EXPECT_EQ(byName["Editor"].version, QStringLiteral("3.2-1"));
    EXPECT_FALSE(byName["Editor"].locked);
    EXPECT_TRUE(byName["Core"].locked) << "an essential package is part of the system";
    EXPECT_TRUE(byName["Stray"].locked) << "nothing here could remove it";
    EXPECT_EQ(byName["Paint"].origin, InstalledApp::Origin::flatpak);
    EXPECT_TRUE(byName["Paint"].appStore);
    EXPECT_EQ(byName["Paint"].version, QStringLiteral("2.1"));
    EXPECT_EQ(byName["Obsidian"].version, QStringLiteral("1.5.3"));
    EXPECT_EQ(byName["Obsidian"].origin, InstalledApp::Origin::appImage);
}

// Runs a real model on fakes. Tests steer it through fields such as running, quitsWhenAsked and
// trash.refuse, and read the outcome from terminated, recorded, sounds and messages.
class ModelFixture : public HomeFixture {
protected:
    // The lambdas capture this and the sources hold pointers to the fakes, so the model built from
    // these services must not outlive the fixture's fields.
    AppsModel::Services services() {
        AppsModel::Services s{AppSources{home(), {}, {at("Applications")}, &flatpaks, &packages}, trash,
                              clock};
        s.userUnits = &units;
        s.processesOf = [this](const InstalledApp&) { return running; };
        // Clearing running is what makes the app look as if it had quit the next time the model
        // asks for its processes. With quitsWhenAsked false the request still reports success, but
        // the process stays.
        s.terminate = [this](qint32 pid) {
            terminated << pid;
            if (quitsWhenAsked)
                running.clear();
            return true;
        };
        s.recordCleared = [this](qint64 bytes, int, int) -> std::optional<QString> {
            recorded += bytes;
            return std::nullopt;
        };
        s.playRemoved = [this] { ++sounds; };
        // Plain byte counts keep the expected messages exact, without rounding.
        s.formatBytes = [](qint64 bytes) -> QString { return QString::number(bytes) + QStringLiteral(" B"); };
        // Both autostart locations lie in the temporary directory, so entries on the machine
        // running the tests cannot leak in.
        s.autostartHome = at(".config/autostart");
        s.autostartSystem = {dir.path() + QStringLiteral("/etc/xdg/autostart")};
        return s;
    }
    // A quit poll of one millisecond keeps the tests that wait for an app to quit short.
    void SetUp() override {
        model = std::make_unique<AppsModel>(services(), dir.path());
        model->setNotices(notices);
        model->quitPollMs = 1;
    }
    // Builds a scan result in memory and writes no file. The path follows from the name, which is
    // how tests can predict what the trash will be asked for.
    InstalledApp appImage(const char* name, qint64 size, QList<Leftover> leftovers = {}) {
        InstalledApp app;
        app.path = at(QStringLiteral("Applications/") + QLatin1String(name) + QStringLiteral(".AppImage"));
        app.name = QString::fromLatin1(name);
        app.bundleID = app.name;
        app.origin = InstalledApp::Origin::appImage;
        app.bundleSize = size;
        app.leftovers = std::move(leftovers);
        return app;
    }
    // Starts the uninstall and waits until the busy flag drops. If the model refuses at once, the
    // flag is not raised and the wait ends immediately.
    void uninstall(const InstalledApp& app) {
        model->uninstall(app);
        ASSERT_TRUE(waitUntil([&] { return !model->uninstalling(); }));
    }

    FakeFlatpaks flatpaks;
    FakePackages packages;
    FakeTrash trash;
    FakeServiceUnits units;
    ManualClock clock;
    // The process ids reported for whatever app the model asks about; an empty list means that it
    // is not running.
    QList<qint32> running;
    QList<qint32> terminated;
    bool quitsWhenAsked = true;
    // A running total over the whole test, not the last value reported.
    qint64 recorded = 0;
    int sounds = 0;
    QStringList messages;
    // Refers to messages, which therefore has to be declared first.
    ListNotices notices{messages};
    // Declared last so that it is destroyed first, while the fakes, the clock and the notices it
    // refers to still exist.
    std::unique_ptr<AppsModel> model;
};

// Spaces and tabs around the query are dropped, a line break is not: " ZED\t" finds Zed, while
// "zed\n" finds nothing. A query of blanks alone is the same as no query and leaves both apps.
TEST_F(ModelFixture, SearchTrimsBlanksAndMatchesNameOrIdInAnyCase) {
    model->applyScan({appImage("Zed", 1), appImage("alpha", 1)});
    // Plain string order puts upper case first, so Z (90) comes before a (97), where an
    // alphabetical order would start with alpha.
    EXPECT_EQ(model->apps().first().name, QStringLiteral("Zed")) << "equal footprints in plain string order";
    // Nothing was selected before the scan, so the model picks the first app. The selection is
    // kept as the app's path.
    EXPECT_EQ(model->selectedID(), model->apps().first().path);
    struct Case {
        const char* query;
        int matches;
    } cases[] = {{"   ", 2}, {" ZED\t", 1}, {"ph", 1}, {"zed\n", 0}};
    for (const Case& c : cases) {
        model->setSearch(QString::fromLatin1(c.query));
        EXPECT_EQ(model->filtered().size(), c.matches) << c.query;
    }
}

// The workers write into one list that shares its data with the scan's:
// every app comes back measured, each time.
TEST_F(ModelFixture, EveryAppComesBackMeasuredFromTheWorkers) {
    // Many small files and many rounds, because a write lost between workers would show only now
    // and then.
    for (int i = 0; i < 48; ++i)
        put(QStringLiteral("Applications/App%1.AppImage").arg(i), "x");
    const QList<InstalledApp> scanned = apps::scanApplications(AppSources{home(), {}, {at("Applications")}});
    ASSERT_EQ(scanned.size(), 48);
    for (int round = 0; round < 300; ++round) {
        const QList<InstalledApp> measured = AppsModel::measureFootprints(scanned, home());
        ASSERT_EQ(measured.size(), scanned.size());
        // Tests that a size is present, not that it is above zero.
        for (const InstalledApp& app : measured)
            ASSERT_TRUE(app.bundleSize) << "round " << round << ": " << app.name.toStdString();
        // QList shares its data between copies until one of them is written to, so a worker
        // writing without detaching first would change this list too.
        EXPECT_FALSE(scanned.first().bundleSize) << "the scan itself is left as it was";
    }
}

// The selection follows the app, not the row: Small stays selected although measuring moves Big to
// the top.
TEST_F(ModelFixture, MeasuredFootprintsReorderAndKeepTheSelection) {
    put(QStringLiteral("Applications/Big.AppImage"), QByteArray(64 * 1024, 'x'));
    put(QStringLiteral("Applications/Small.AppImage"), "x");
    const QList<InstalledApp> scanned = apps::scanApplications(AppSources{home(), {}, {at("Applications")}});
    model->applyScan(scanned);
    model->setSelectedID(at("Applications/Small.AppImage"));
    model->applyFootprints(AppsModel::measureFootprints(scanned, home()));
    ASSERT_EQ(model->apps().size(), 2);
    EXPECT_EQ(model->apps().first().name, QStringLiteral("Big"));
    EXPECT_GE(*model->apps().first().bundleSize, 64 * 1024);
    EXPECT_EQ(model->selected()->name, QStringLiteral("Small"));
    // The selected app vanished: the first of the new order is selected.
    model->applyScan({scanned.first().name == QLatin1String("Big") ? scanned.first() : scanned.last()});
    // The order of the scan is not relied on, which is why Big was taken from whichever end of the
    // list held it.
    EXPECT_EQ(model->selected()->name, QStringLiteral("Big"));
    // With no app left there is nothing to fall back to, and the selection becomes empty.
    model->applyScan({});
    EXPECT_FALSE(model->selectedID());
}

// The app goes first, then its leftovers in the order given. All sizes add up in the record and in
// the message: 1000 + 200 + 8 = 1208.
TEST_F(ModelFixture, UninstallMovesTheAppAndItsLeftoversAndStopsItsUnitsAfterwards) {
    put(QStringLiteral(".config/Tool/x"));
    put(QStringLiteral(".config/systemd/user/Tool.sync.service"));
    const InstalledApp app =
        appImage("Tool", 1000,
                 {{at(".config/Tool"), QStringLiteral("Settings"), 200},
                  {at(".config/systemd/user/Tool.sync.service"), QStringLiteral("User unit"), 8}});
    model->applyScan({app, appImage("Other", 5)});
    // A running process forces the path through terminate; the fake then clears the list, and the
    // removal can go on.
    running = {4242};
    uninstall(app);
    EXPECT_EQ(terminated, QList<qint32>{4242});
    EXPECT_EQ(trash.asked,
              (QStringList{app.path, at(".config/Tool"), at(".config/systemd/user/Tool.sync.service")}));
    // The unit to stop is named by the file name of the leftover. The settings folder leads to no
    // such call.
    EXPECT_EQ(units.calls, QStringList{QStringLiteral("stop Tool.sync.service")});
    EXPECT_EQ(recorded, 1208);
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Tool moved to the Trash \u00B7 1208 B")});
    ASSERT_EQ(model->apps().size(), 1);
    // The uninstalled app had its row removed, so the selection must name the one that remains.
    EXPECT_EQ(model->selectedID(), model->apps().first().path);
}

// The app itself is the first thing moved, and a refusal there ends the uninstall. The trash is
// therefore asked once, the unit is not stopped and the app keeps its place in the list.
TEST_F(ModelFixture, AFailedRemovalLeavesTheUnitsRunningAndTheLeftoversInPlace) {
    const InstalledApp app =
        appImage("Tool", 1000, {{at(".config/systemd/user/Tool.service"), QStringLiteral("User unit"), 8}});
    model->applyScan({app});
    trash.refuse.insert(app.path);
    uninstall(app);
    EXPECT_TRUE(units.calls.isEmpty()) << "nothing stopped for an app that stays";
    EXPECT_EQ(trash.asked, QStringList{app.path});
    EXPECT_EQ(messages, QStringList{QStringLiteral("Couldn't move Tool to the Trash")});
    EXPECT_EQ(model->apps().size(), 1);
    EXPECT_EQ(sounds, 0);
}

// The checks share one model, so each part removes its own message with takeLast and the next part
// sees only what it caused.
TEST_F(ModelFixture, UninstallOutcomesAndTheirTexts) {
    // An app that will not quit stays with everything it has.
    quitsWhenAsked = false;
    running = {7};
    // Three polls of a millisecond each, then the model gives up and leaves the app as it is.
    model->quitPolls = 3;
    const InstalledApp stubborn = appImage("Stubborn", 10);
    model->applyScan({stubborn});
    uninstall(stubborn);
    EXPECT_EQ(messages.takeLast(), QStringLiteral("Quit Stubborn first, then try again"));
    EXPECT_TRUE(trash.asked.isEmpty());
    // quitsWhenAsked is still false, so a process left in this list would also block the
    // uninstalls that follow.
    running.clear();

    // Leftovers that will not move are counted, singular and plural.
    for (int failures : {1, 3}) {
        QList<Leftover> leftovers;
        for (int i = 0; i < failures; ++i) {
            // Refused by the trash while the app itself is accepted. The uninstall then counts as
            // done, and the message gives the number left behind: "1 leftover" or "3 leftovers".
            leftovers.append({at(QStringLiteral(".cache/x%1").arg(i)), QStringLiteral("Caches"), 5});
            trash.refuse.insert(leftovers.last().path);
        }
        const InstalledApp app = appImage("Tool", 10, leftovers);
        uninstall(app);
        EXPECT_EQ(messages.takeLast(),
                  QStringLiteral("Tool moved to the Trash \u00B7 %1 leftover%2 couldn't be moved")
                      .arg(failures)
                      .arg(failures == 1 ? "" : "s"));
    }

    // A part of the system is never touched, and one uninstall runs at a time.
    InstalledApp system = appImage("System", 10);
    system.locked = true;
    // Called directly, not through the helper, to show that the busy flag is not raised at all for
    // a locked app.
    model->uninstall(system);
    EXPECT_FALSE(model->uninstalling());
    trash.asked.clear();
    // The second request arrives while the first is in progress and is dropped, not queued: only
    // First reaches the trash, even after the wait.
    model->uninstall(appImage("First", 1));
    model->uninstall(appImage("Second", 1));
    ASSERT_TRUE(waitUntil([&] { return !model->uninstalling(); }));
    EXPECT_EQ(trash.asked, QStringList{at("Applications/First.AppImage")});
}

// The origin picks the tool and the field it is given: bundleID for a Flatpak, package for a
// distribution package. The trash must stay untouched in both cases, also when the package tool
// fails.
TEST_F(ModelFixture, FlatpaksAndPackagesLeaveThroughTheirOwnTools) {
    InstalledApp paint;
    paint.path = dir.path() + QStringLiteral("/deploy/paint");
    paint.name = QStringLiteral("Paint");
    paint.bundleID = QStringLiteral("org.example.Paint");
    paint.origin = InstalledApp::Origin::flatpak;
    paint.userInstallation = false;
    uninstall(paint);
    EXPECT_EQ(flatpaks.removed, QStringList{QStringLiteral("org.example.Paint")});
    InstalledApp editor;
    editor.path = QStringLiteral("/usr/share/applications/editor.desktop");
    editor.name = QStringLiteral("Editor");
    editor.origin = InstalledApp::Origin::package;
    editor.package = QStringLiteral("editor");
    packages.succeeds = false;
    uninstall(editor);
    EXPECT_EQ(packages.removed, QStringList{QStringLiteral("editor")});
    EXPECT_EQ(messages.last(), QStringLiteral("Couldn't move Editor to the Trash"));
    EXPECT_TRUE(trash.asked.isEmpty()) << "never a package's files by hand";
}

} // namespace

namespace {

// Answers after a pause, from a heap object the test frees right after the
// model, so a worker still inside it is caught reading freed memory.
class SlowPackages final : public Packages {
public:
    // Raises the flag before sleeping, so the test knows that the worker is inside this call. The
    // read of byFile after the pause is the access that would hit freed memory.
    QHash<QString, DistributionPackage> owners(const QStringList&) override {
        entered = true;
        // Long enough for the test to start destroying the model in the meantime, and shorter than
        // the 500 ms the test sleeps at its end, so a stray worker would wake up while the test
        // still runs.
        QThread::msleep(300);
        return byFile;
    }
    bool remove(const QString&) override { return false; }
    std::optional<QList<PackageUpdate>> updates() override { return std::nullopt; }
    bool update(const QString&) override { return false; }
    bool refresh() override { return false; }
    bool download(const QString&) override { return false; }
    // Set by the scan's worker and polled by the test's thread, hence atomic.
    std::atomic<bool> entered = false;
    QHash<QString, DistributionPackage> byFile;
};

} // namespace

// A model that goes (the program quitting, a page closed in a test) while its
// scan still runs waits for the scan before what the scan reads goes too.
TEST(AppsModelLifetime, GoingWhileAScanRunsWaitsForTheScan) {
    TempDir dir;
    FakeFlatpaks flatpaks;
    FakeTrash trash;
    ManualClock clock;
    // Held by pointer so that the test can destroy it at a chosen moment; the sources get the bare
    // pointer and do not own it.
    auto packages = std::make_unique<SlowPackages>();
    auto model = std::make_unique<AppsModel>(
        AppsModel::Services{AppSources{dir.path(), {}, {}, &flatpaks, packages.get()}, trash, clock}, dir.path());
    model->reload();
    // Without this wait the model could go before the scan reached the package source, and the
    // test would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return packages->entered.load(); }));
    // Has to block until owners() has returned, because the next statement frees the object that
    // call runs on.
    model.reset();
    packages.reset();
    // A worker left running would now be inside freed memory.
    QThread::msleep(500);
}
