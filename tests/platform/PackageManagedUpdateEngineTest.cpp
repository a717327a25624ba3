/*
 * Drives the update engine against fake package sources, fake settings and a driver that writes
 * down each callback as a line of text. A test sets what the fake packages will answer, asks the
 * engine for a check, waits for the event loop to bring the outcome, then compares the recorded
 * lines with the exact sequence expected. The fixture's engine does nothing until start() is
 * called, so the tests that check begin with it. The last test needs neither engine nor event
 * loop: it covers the static helpers that decide whether a program belongs to a package and which
 * package a feed names.
 */
#include <gtest/gtest.h>

#include "platform/linux/PackageManagedUpdateEngine.h"
#include "support/FakeAppSources.h"
#include "support/FakeUserDefaults.h"
#include "support/TempDir.h"

#include "support/X11Client.h"

#include <QDir>
#include <QFile>

namespace {

// What the engine told the program, in order.
class RecordingDriver final : public UpdateUserDriver {
public:
    bool supportsGentleScheduledUpdateReminders() const override { return true; }
    // Passes the engine's own choice back, so the "show" or "remind" line that follows reflects
    // what the engine asked for and not a policy of this driver.
    bool shouldHandleShowingScheduledUpdate(bool immediateFocus) const override { return immediateFocus; }
    // The two outcomes get different words: an update 0.2 left waiting is recorded as "remind
    // 0.2", one shown at once as "show 0.2".
    void willHandleShowingUpdate(bool handle, const QString& version) override {
        said << (handle ? QStringLiteral("show ") : QStringLiteral("remind ")) + version;
    }
    void didReceiveUserAttentionForUpdate() override { said << QStringLiteral("attention"); }
    void willFinishUpdateSession() override { said << QStringLiteral("finished"); }
    void reportCheck(const QString& text) override { said << QStringLiteral("report ") + text; }
    QStringList said;
};

// The last field is a PackageKit package ID, which joins name, version, architecture and origin
// with semicolons. Installing and downloading are expected to use this whole ID, not the bare
// name.
PackageUpdate tallyoUpdate() {
    return {QStringLiteral("tallyo"), QStringLiteral("0.1"), QStringLiteral("0.2"),
            QStringLiteral("tallyo;0.2;amd64;bookworm")};
}

// Each test gets fresh fakes and an engine that is built but not started.
class PackageManagedUpdateEngineTest : public ::testing::Test {
protected:
    PackageManagedUpdateEngineTest() : engine(QStringLiteral("tallyo"), packages, defaults, driver) {}

    // Runs one check (or installation) the user asks for to its end.
    void checkNow() {
        // The count is taken before the call because the driver may still hold lines from an
        // earlier check. The wait below needs a new line as well as an idle engine, so a check
        // that ends without a word times out and fails.
        const int before = driver.said.size();
        engine.checkForUpdates();
        // This holds right after the call returns, so the outcome must arrive later, from the
        // event loop.
        EXPECT_FALSE(engine.canCheckForUpdates()) << "a check is running";
        ASSERT_TRUE(waitUntil([&] { return engine.canCheckForUpdates() && driver.said.size() > before; }));
    }

    // The engine is given these three objects when it is built and works with them afterwards, so
    // they must be declared before it: members are built in this order and destroyed in reverse.
    FakePackages packages;
    FakeUserDefaults defaults;
    RecordingDriver driver;
    PackageManagedUpdateEngine engine;
};

TEST_F(PackageManagedUpdateEngineTest, ChecksOnlyOnceStarted) {
    EXPECT_FALSE(engine.canCheckForUpdates());
    // Before start() a request is dropped, not queued: the refresh count stays at 0.
    engine.checkForUpdates();
    EXPECT_EQ(packages.refreshes, 0);
    ASSERT_TRUE(engine.start(nullptr));
    EXPECT_TRUE(engine.canCheckForUpdates());
}

TEST_F(PackageManagedUpdateEngineTest, ACheckTheUserAsksForSaysHowItEnded) {
    engine.start(nullptr);
    checkNow();
    EXPECT_EQ(packages.refreshes, 1);
    EXPECT_EQ(driver.said, QStringList{QStringLiteral("report tallyo is up to date")});

    // Updates of other packages are not ours.
    packages.available = QList<PackageUpdate>{{QStringLiteral("bash"), QStringLiteral("5.2"),
                                               QStringLiteral("5.3"), QStringLiteral("bash;5.3;amd64;main")}};
    driver.said.clear();
    checkNow();
    EXPECT_EQ(driver.said, QStringList{QStringLiteral("report tallyo is up to date")});

    // PackageKit did not answer: never read as up to date.
    packages.available = std::nullopt;
    driver.said.clear();
    checkNow();
    ASSERT_EQ(driver.said.size(), 1);
    EXPECT_TRUE(driver.said.first().startsWith(QStringLiteral("report Couldn't check for updates")));
    // A failed check must leave nothing pending, or the next request would try to install instead
    // of checking again.
    EXPECT_FALSE(engine.pending());
}

TEST_F(PackageManagedUpdateEngineTest, AFoundUpdateWaitsThenInstallsWhenAskedAgain) {
    engine.start(nullptr);
    packages.available = QList<PackageUpdate>{tallyoUpdate()};
    // First of two identical calls. With nothing pending it looks for updates; the second one
    // below finds the update pending and installs it.
    checkNow();
    EXPECT_EQ(driver.said, QStringList{QStringLiteral("remind 0.2")});
    EXPECT_TRUE(packages.updated.isEmpty()) << "nothing is installed unasked";
    ASSERT_TRUE(engine.pending());

    driver.said.clear();
    checkNow();
    EXPECT_EQ(packages.updated, QStringList{tallyoUpdate().packageID});
    // The order matters as much as the text: the user's attention is noted first, the session is
    // finished last, after the result has been reported.
    EXPECT_EQ(driver.said, (QStringList{QStringLiteral("attention"),
                                        QStringLiteral("report tallyo 0.2 is installed · restart tallyo to use it"),
                                        QStringLiteral("finished")}));
    EXPECT_FALSE(engine.pending());
}

TEST_F(PackageManagedUpdateEngineTest, AFailedInstallationKeepsTheUpdateOffered) {
    engine.start(nullptr);
    packages.available = QList<PackageUpdate>{tallyoUpdate()};
    checkNow();
    // Makes the fake refuse the installation, after the check that found the update has already
    // gone through.
    packages.succeeds = false;
    driver.said.clear();
    checkNow();
    // In place of "finished" the session ends with a second reminder for the same version, so the
    // user can try again without a new check.
    EXPECT_EQ(driver.said, (QStringList{QStringLiteral("attention"),
                                        QStringLiteral("report Couldn't install the update · try again from Settings"),
                                        QStringLiteral("remind 0.2")}));
    EXPECT_TRUE(engine.pending());
}

TEST_F(PackageManagedUpdateEngineTest, ScheduledChecksRemindGentlyAndDownloadOnlyWhenAllowed) {
    engine.start(nullptr);
    EXPECT_FALSE(engine.checksScheduled());
    engine.setAutomaticallyChecksForUpdates(true);
    EXPECT_TRUE(engine.checksScheduled());
    // The switch is written to the settings as well as held in the engine; the second engine below
    // depends on that.
    EXPECT_TRUE(defaults.boolValue(PackageManagedUpdateEngine::checksKey));
    packages.available = QList<PackageUpdate>{tallyoUpdate()};

    engine.checkInBackground();
    ASSERT_TRUE(waitUntil([&] { return !driver.said.isEmpty(); }));
    EXPECT_EQ(driver.said, QStringList{QStringLiteral("remind 0.2")});
    // Downloads have their own switch, which is still off here, so a background check stops at the
    // reminder.
    EXPECT_TRUE(packages.downloaded.isEmpty());

    // A waiting update is not looked for again.
    engine.checkInBackground();
    // Read without waiting: had the call started a check, the engine would be busy at this point.
    EXPECT_TRUE(engine.canCheckForUpdates());

    // Stands for the next run of the program. It shares the settings with the first engine but has
    // no pending update of its own, so its background check really looks.
    PackageManagedUpdateEngine downloading(QStringLiteral("tallyo"), packages, defaults, driver);
    downloading.setAutomaticallyDownloadsUpdates(true);
    EXPECT_TRUE(defaults.boolValue(PackageManagedUpdateEngine::downloadsKey));
    downloading.start(nullptr);
    EXPECT_TRUE(downloading.checksScheduled()) << "the switch is kept across starts";
    driver.said.clear();
    downloading.checkInBackground();
    ASSERT_TRUE(waitUntil([&] { return !driver.said.isEmpty(); }));
    // The wait ended at the driver's first line, so the download must have been asked for before
    // the reminder is given.
    EXPECT_EQ(packages.downloaded, QStringList{tallyoUpdate().packageID});
    // Permission to download is not permission to install; that still takes a request from the
    // user.
    EXPECT_TRUE(packages.updated.isEmpty());

    engine.setAutomaticallyChecksForUpdates(false);
    EXPECT_FALSE(engine.checksScheduled());
}

TEST(PackageManagedUpdateEngine, OnlyAProgramItsPackageOwnsIsUpdated) {
    TempDir dir;
    const QString info = dir.path() + QStringLiteral("/info");
    QDir().mkpath(info);
    const QString program = dir.path() + QStringLiteral("/usr/bin/tallyo");
    QDir().mkpath(dir.path() + QStringLiteral("/usr/bin"));
    // The temporary file object creates an empty file and closes it at the end of the statement.
    // Its path is what counts, not its content.
    QFile(program).open(QIODevice::WriteOnly);
    QFile::link(program, dir.path() + QStringLiteral("/tallyo-link"));
    QFile list(info + QStringLiteral("/tallyo.list"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // The package's file list holds one absolute path per line, directories included, so the
    // program's path has to be found among lines such as "/usr" that are merely its parents.
    list.write(("/.\n/usr\n" + program + "\n/usr/share/doc/tallyo\n").toUtf8());
    list.close();

    EXPECT_TRUE(PackageManagedUpdateEngine::ownsProgram(info, QStringLiteral("tallyo"), program));
    // A link counts as the program it points to, although the link's own path is not in the list.
    EXPECT_TRUE(PackageManagedUpdateEngine::ownsProgram(info, QStringLiteral("tallyo"),
                                                        dir.path() + QStringLiteral("/tallyo-link")));
    // A copy of the same name in a build directory is not in the list, so it must not be updated
    // through the package.
    EXPECT_FALSE(PackageManagedUpdateEngine::ownsProgram(info, QStringLiteral("tallyo"),
                                                         dir.path() + QStringLiteral("/build/tallyo")));
    // There is no other.list in the directory, and a missing list means not owned.
    EXPECT_FALSE(PackageManagedUpdateEngine::ownsProgram(info, QStringLiteral("other"), program));

    // The name after the "packagekit:" prefix must look like a package name: lower-case letters,
    // digits, dots, plus and minus signs pass, while an empty name, a path or a capital letter
    // gives no package. An ordinary web address gives none either.
    const struct {
        const char* feed;
        std::optional<QString> package;
    } feeds[] = {
        {"packagekit:tallyo", QStringLiteral("tallyo")},
        {"packagekit:lib.foo+1-x", QStringLiteral("lib.foo+1-x")},
        {"packagekit:", std::nullopt},
        {"packagekit:../../etc", std::nullopt},
        {"packagekit:Tallyo", std::nullopt},
        {"https://updates.example/appcast.xml", std::nullopt},
    };
    for (const auto& c : feeds)
        EXPECT_EQ(PackageManagedUpdateEngine::feedPackage(QString::fromUtf8(c.feed)), c.package) << c.feed;
}

} // namespace
