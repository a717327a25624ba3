/*
 * Drives the Updater with a fake engine and checks when it runs, what it logs and how it offers an
 * update. The fixture hands the Updater a factory that makes the engine and a function that
 * collects log lines, so a test can watch both sides. Control goes both ways: the test calls the
 * Updater, which passes checks and switches to the engine, and it also makes the calls that
 * announce a scheduled update. The last tests leave the Updater aside and look at where Bundle
 * finds its information file and resources.
 */
#include "app/Updater.h"
#include "platform/Bundle.h"
#include "support/FakeUpdateEngine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace {

// Information with which the updater starts, changed by the entries of extra. insert() replaces
// the value of a key already there, so passing a feed of null keeps the key entry and loses the
// usable feed.
QJsonObject installed(const QJsonObject& extra = {}) {
    QJsonObject info{
        {QStringLiteral("SUFeedURL"), QStringLiteral("https://updates.example/appcast.xml")},
        {QStringLiteral("SUPublicEDKey"), QStringLiteral("pVlJ9a0e5sSKEyr2mYn8v5Rj0ZkQeE+8d7p0x5Zf3Ac=")}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        info.insert(it.key(), it.value());
    return info;
}

class UpdaterTest : public ::testing::Test {
protected:
    // The engine belongs to the Updater; the fixture keeps a plain pointer to it, good only while
    // that Updater lives. failure and canCheck are copied when the factory runs, so a test sets
    // them before it starts the updater.
    std::unique_ptr<Updater> make(std::optional<QJsonObject> info) {
        return std::make_unique<Updater>(
            std::move(info),
            [this](const QJsonObject&, UpdateUserDriver& driver) {
                auto engine = std::make_unique<FakeUpdateEngine>(driver);
                engine->failure = failure;
                engine->canCheck = canCheck;
                // The local variable hides the member of the same name, hence this->.
                this->engine = engine.get();
                return engine;
            },
            [this](const QString& line) { log << line; });
    }

    FakeUpdateEngine* engine = nullptr;
    QString failure;
    bool canCheck = true;
    QStringList log;
};

TEST_F(UpdaterTest, StaysOffSilentlyWithoutAFeedAndAKey) {
    struct Case {
        const char* name;
        std::optional<QJsonObject> info;
    };
    const Case cases[] = {
        {"not installed", std::nullopt},
        {"empty information", QJsonObject()},
        {"no key",
         QJsonObject{{QStringLiteral("SUFeedURL"), QStringLiteral("https://updates.example/a.xml")}}},
        {"empty key", installed({{QStringLiteral("SUPublicEDKey"), QString()}})},
        {"unexpanded key",
         installed({{QStringLiteral("SUPublicEDKey"), QStringLiteral("$(SU_PUBLIC_ED_KEY)")}})},
        {"key not text", installed({{QStringLiteral("SUPublicEDKey"), 42}})},
        {"no feed", QJsonObject{{QStringLiteral("SUPublicEDKey"), QStringLiteral("abc")}}},
        {"feed not text", installed({{QStringLiteral("SUFeedURL"), QJsonValue::Null}})},
    };
    for (const Case& c : cases) {
        // Cleared so that an engine made in one case could not fail the cases after it.
        engine = nullptr;
        auto updater = make(c.info);
        updater->start();
        // canCheck() is set on a later turn of the loop, so a wrong true would show only after the
        // events have run.
        QCoreApplication::processEvents();
        EXPECT_EQ(engine, nullptr) << c.name;
        EXPECT_FALSE(updater->hasEngine()) << c.name;
        EXPECT_FALSE(updater->canCheck()) << c.name;
        EXPECT_FALSE(updater->automaticallyChecksForUpdates()) << c.name;
        EXPECT_FALSE(updater->automaticallyDownloadsUpdates()) << c.name;
        int activations = 0;
        updater->activateApplication = [&] { ++activations; };
        updater->checkForUpdates();
        // Without an engine a check does nothing at all: the application is not even brought
        // forward.
        EXPECT_EQ(activations, 0) << c.name;
    }
    // Missing or unusable information is no failure, so none of the eight cases leaves a line in
    // the log.
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(UpdaterTest, StartsTheEngineAndMirrorsWhetherItCanCheck) {
    auto updater = make(installed());
    updater->start();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->starts, 1);
    EXPECT_FALSE(updater->canCheck()); // set on the next turn of the main loop
    QCoreApplication::processEvents();
    EXPECT_TRUE(updater->canCheck());
    engine->setCanCheck(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(updater->canCheck());
    EXPECT_TRUE(log.isEmpty());

    updater->start();
    // A second start() leaves the running engine alone: its count stays at 1.
    EXPECT_EQ(engine->starts, 1);
}

TEST_F(UpdaterTest, AFailedStartIsLoggedAndTheEngineStays) {
    failure = QStringLiteral("the feed is unreachable");
    canCheck = false;
    auto updater = make(installed());
    updater->start();
    EXPECT_EQ(log, QStringList{QStringLiteral("tallyo: updater failed to start: the feed is unreachable")});
    EXPECT_TRUE(updater->hasEngine());
    updater->checkForUpdates();
    // The request reaches the engine even though its start failed and it said it could not check.
    EXPECT_EQ(engine->checks, 1);
}

TEST_F(UpdaterTest, ACheckActivatesTheApplicationFirst) {
    auto updater = make(installed());
    updater->start();
    QStringList order;
    updater->activateApplication = [&] {
        // Writes down how many checks the engine had seen at the moment of activation. "0" here
        // and 1 afterwards show that the activation came first.
        order << QStringLiteral("activate") << QString::number(engine->checks);
    };
    updater->checkForUpdates();
    EXPECT_EQ(order, (QStringList{QStringLiteral("activate"), QStringLiteral("0")}));
    EXPECT_EQ(engine->checks, 1);
}

TEST_F(UpdaterTest, SwitchesAnnounceThenSet) {
    auto off = make(std::nullopt);
    int announced = 0;
    QObject::connect(off.get(), &Updater::automaticallyChecksForUpdatesChanged, [&] { ++announced; });
    // Without an engine the change is still announced, but there is nothing to hold it, so the
    // switch reads false again.
    off->setAutomaticallyChecksForUpdates(true);
    EXPECT_EQ(announced, 1);
    EXPECT_FALSE(off->automaticallyChecksForUpdates());

    auto updater = make(installed());
    updater->start();
    // Starts as true so that the test also fails when the signal never comes. The handler reads
    // the engine during the signal and must still find the old value, false.
    bool seenBeforeSet = true;
    QObject::connect(updater.get(), &Updater::automaticallyDownloadsUpdatesChanged,
                     [&] { seenBeforeSet = engine->autoDownloads; });
    updater->setAutomaticallyDownloadsUpdates(true);
    EXPECT_FALSE(seenBeforeSet);
    EXPECT_TRUE(updater->automaticallyDownloadsUpdates());
    updater->setAutomaticallyChecksForUpdates(true);
    EXPECT_TRUE(updater->automaticallyChecksForUpdates());
}

TEST_F(UpdaterTest, AScheduledUpdateBecomesAGentleReminder) {
    auto updater = make(installed());
    updater->start();
    QStringList versions;
    int activations = 0;
    updater->onAvailable = [&](const QString& version) { versions << version; };
    updater->activateApplication = [&] { ++activations; };

    EXPECT_TRUE(updater->supportsGentleScheduledUpdateReminders());
    // The answer follows the argument: false leaves the update to the updater's own reminder, true
    // lets the engine show it.
    EXPECT_FALSE(updater->shouldHandleShowingScheduledUpdate(false));
    EXPECT_TRUE(updater->shouldHandleShowingScheduledUpdate(true));

    // With false the engine does not show the update: the version is kept in available() and
    // handed to onAvailable, and the application stays in the background.
    updater->willHandleShowingUpdate(false, QStringLiteral("2.4"));
    EXPECT_EQ(updater->available(), QStringLiteral("2.4"));
    EXPECT_EQ(versions, QStringList{QStringLiteral("2.4")});
    EXPECT_EQ(activations, 0);

    updater->didReceiveUserAttentionForUpdate();
    EXPECT_EQ(updater->available(), std::nullopt);

    // Offered anew because the reminder above is already gone; this time the end of the session
    // has to clear it.
    updater->willHandleShowingUpdate(false, QStringLiteral("2.5"));
    updater->willFinishUpdateSession();
    EXPECT_EQ(updater->available(), std::nullopt);
}

TEST_F(UpdaterTest, AnUpdateTheEngineShowsActivatesTheApplication) {
    auto updater = make(installed());
    updater->start();
    int activations = 0;
    int offered = 0;
    updater->activateApplication = [&] { ++activations; };
    updater->onAvailable = [&](const QString&) { ++offered; };
    // The other branch: the engine shows the update itself, so the application comes forward,
    // onAvailable is not called and no version is kept.
    updater->willHandleShowingUpdate(true, QStringLiteral("2.4"));
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(offered, 0);
    EXPECT_EQ(updater->available(), std::nullopt);
}

TEST(BundleInfo, IsReadFromBesideTheProgramOrItsShareFolder) {
    TempDir root;
    const QString bin = root.file(QStringLiteral("bin"));
    QDir().mkpath(bin);
    // Neither place has a file yet.
    EXPECT_EQ(Bundle::infoFromFolder(bin), std::nullopt);

    root.write(QStringLiteral("share/tallyo/info.json"), R"({"SUFeedURL": "https://a.example/feed.xml"})");
    ASSERT_TRUE(Bundle::infoFromFolder(bin));
    EXPECT_EQ(Bundle::infoFromFolder(bin)->value(QStringLiteral("SUFeedURL")).toString(),
              QStringLiteral("https://a.example/feed.xml"));

    // The file beside the program comes first.
    root.write(QStringLiteral("bin/tallyo-info.json"), R"({"SUFeedURL": "https://b.example/feed.xml"})");
    EXPECT_EQ(Bundle::infoFromFolder(bin)->value(QStringLiteral("SUFeedURL")).toString(),
              QStringLiteral("https://b.example/feed.xml"));

    // Valid JSON, but an array and not an object. The good file in the share folder is still
    // there, so a bad file beside the program ends the search and does not fall through to it.
    root.write(QStringLiteral("bin/tallyo-info.json"), "[1, 2]");
    EXPECT_EQ(Bundle::infoFromFolder(bin), std::nullopt);
    root.write(QStringLiteral("bin/tallyo-info.json"), "{not json");
    EXPECT_EQ(Bundle::infoFromFolder(bin), std::nullopt);
}

// Backdrop's recordings and the information file: beside the program in a
// build folder, in share/tallyo of an installation wherever its prefix is.
TEST(BundleInfo, ResourcesAreInTheShareFolderOfAnInstallation) {
    TempDir root;
    const QString bin = root.file(QStringLiteral("prefix/bin"));
    QDir().mkpath(bin);
    // With no share folder next to bin, the program's own folder is the answer.
    EXPECT_EQ(Bundle::resourceFolderFrom(bin), bin);
    // A file of that name is no folder of resources.
    root.write(QStringLiteral("prefix/share/tallyo"), "");
    EXPECT_EQ(Bundle::resourceFolderFrom(bin), bin);
    // The file has to go first, as a folder can't be made under a name that a file holds.
    QFile::remove(root.file(QStringLiteral("prefix/share/tallyo")));
    QDir().mkpath(root.file(QStringLiteral("prefix/share/tallyo/Backdrop")));
    // Found from prefix/bin by way of its parent: prefix/share/tallyo.
    EXPECT_EQ(Bundle::resourceFolderFrom(bin), root.file(QStringLiteral("prefix/share/tallyo")));
}

TEST(BundleInfo, TheBuildTreeIsNoInstallation) {
    // The tests run from the build tree, which has no information file.
    EXPECT_EQ(Bundle::info(), std::nullopt);
    // The identifier has a value even where there is no information file to read it from.
    EXPECT_EQ(Bundle::identifier(), QStringLiteral("app.tallyo.mac"));
    EXPECT_EQ(Bundle::resourceFolder(), QCoreApplication::applicationDirPath());
}

} // namespace
