#include "model/AppData.h"
#include "model/Json.h"
#include "support/LocalHttpServer.h"
#include "support/ProgramHome.h"
#include "support/RailTools.h"
#include "support/TempDir.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

// PackageKit as one stuck on a mirror plays it: it makes a transaction and
// takes every call on it, and the transaction never finishes.
class StuckPackageKit : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.PackageKit")
public Q_SLOTS:
    QDBusObjectPath CreateTransaction() { return QDBusObjectPath(QStringLiteral("/1")); }
};

class StuckTransaction : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.PackageKit.Transaction")
public:
    int calls = 0;
public Q_SLOTS:
    void GetUpdates(qulonglong) { ++calls; }
    void Resolve(qulonglong, const QStringList&) { ++calls; }
    void RefreshCache(bool) { ++calls; }
};

#include "X11QuitTest.moc"

// Xlib's macros after every other header.
#include "support/X11Client.h"

namespace {

// The built program on the fixture's Xvfb (1920 × 1080) in a home of its
// own, with only Today and one other tool on the rail, so that tool sits
// right below the divider. Files other programs keep are planted as FIFOs
// that nobody writes: a read of one would wait for ever.
class RunTallyoQuit : public ::testing::Test, protected ProgramHome {
protected:
    void SetUp() override {
        if (binary.isEmpty() || !hasTestDisplay())
            GTEST_SKIP() << "needs TALLYO_BINARY and the Xvfb of tests/support/xvfb.sh";
        ASSERT_NO_FATAL_FAILURE(makeFolders());
    }
    void TearDown() override { stop(); }

    void plantFifo(const QString& path) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
    }

    // Starts with the rail of Today and `tool`, opens the panel and goes to `tool`;
    // `systemBus`, where given, is a bus of the test's that the program takes
    // for the system bus.
    void startOn(const QString& tool, const QString& systemBus = {}, const QProcessEnvironment& extra = {}) {
        ASSERT_NO_FATAL_FAILURE(writeRail(*NotchModel::tabFromRaw(tool)));
        QProcessEnvironment env = environment();
        if (!systemBus.isEmpty())
            env.insert("DBUS_SYSTEM_BUS_ADDRESS", systemBus);
        env.insert(extra);
        ASSERT_NO_FATAL_FAILURE(start(env));
        ASSERT_TRUE(waitUntil([this] { return panelShown(); }, 20000));
        waitUntil([] { return false; }, 1500);
        X11Client x;
        x.moveTo(960, 10);
        waitUntil([] { return false; }, 1500);
        x.click(960, 10);
        waitUntil([] { return false; }, 2000);
        x.click(firstToolBelowDivider.x(), firstToolBelowDivider.y());
        waitUntil([] { return false; }, 3000);
        ASSERT_EQ(program.state(), QProcess::Running);
    }

    bool panelShown() const { return X11Client().showsWindowOf(program.processId()); }

    // SIGTERM ends the program within 3 s, normally, its data file saved.
    void expectQuickQuit() {
        QElapsedTimer quitting;
        quitting.start();
        ::kill(pid_t(program.processId()), SIGTERM);
        const bool ended = program.waitForFinished(3000);
        EXPECT_TRUE(ended) << "still running 3 s after SIGTERM";
        if (!ended)
            return;
        EXPECT_LT(quitting.elapsed(), 3000);
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_FALSE(readData().isEmpty());
    }

    // Apps > Updates > Check, clicked again until `asked` (a loaded machine
    // may miss a click while a page is still being made).
    void checkForUpdatesUntil(const std::function<bool()>& asked) {
        X11Client x;
        for (int attempt = 0; attempt < 3 && !asked(); ++attempt) {
            x.click(973, 49); // Apps
            waitUntil([] { return false; }, 2000);
            x.click(1183, 49); // Updates
            waitUntil([] { return false; }, 2000);
            x.click(976, 310); // Check for updates, under its explanation
            waitUntil(asked, 8000);
        }
    }

    QByteArray readData() const {
        QFile f(dir.file("data/jorv.json"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// The AI tools' account files as FIFOs: the page's workers do not wait on
// them, so neither does the quit.
TEST_F(RunTallyoQuit, AFifoAtTheAIToolsAccountsHoldsNoQuit) {
    ASSERT_TRUE(QDir().mkpath(dir.file(".claude")));
    plantFifo(dir.file(".claude.json"));
    plantFifo(dir.file(".codex/auth.json"));
    startOn(QStringLiteral("ai"));
    expectQuickQuit();
}

// A shelf item's thumbnail cache entries as FIFOs, then the Shelf opened.
TEST_F(RunTallyoQuit, AFifoInTheThumbnailCacheHoldsNoQuit) {
    const QString document = dir.write("report.pdf", "%PDF-1.4\n");
    const QByteArray uri = QUrl::fromLocalFile(document).toEncoded();
    const QString name = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
                         QStringLiteral(".png");
    for (const char* size : {"normal", "large", "x-large"})
        plantFifo(dir.file(QStringLiteral("cache/thumbnails/") + QLatin1String(size) + u'/' + name));
    const QJsonArray index{QJsonObject{{"id", "6F9619FF-8B86-D011-B42D-00C04FC964FF"},
                                       {"url", QUrl::fromLocalFile(document).toString(QUrl::FullyEncoded)},
                                       {"addedAt", 788594400.0},
                                       {"owned", false}}};
    dir.write("data/shelf.json", QJsonDocument(index).toJson(QJsonDocument::Compact));
    startOn(QStringLiteral("shelf"));
    expectQuickQuit();
}

// A PackageKit that takes GetUpdates and never finishes, then Apps >
// Updates > Check: the quit gives up waiting for it.
TEST_F(RunTallyoQuit, APackageKitThatNeverFinishesHoldsNoQuit) {
    ASSERT_NO_FATAL_FAILURE(startBus());
    const auto disconnect =
        qScopeGuard([] { QDBusConnection::disconnectFromBus(QStringLiteral("packagekit")); });
    QDBusConnection peer = QDBusConnection::connectToBus(busAddress, QStringLiteral("packagekit"));
    ASSERT_TRUE(peer.isConnected());
    StuckPackageKit daemon;
    StuckTransaction transaction;
    ASSERT_TRUE(peer.registerObject(QStringLiteral("/org/freedesktop/PackageKit"), &daemon,
                                    QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(peer.registerObject(QStringLiteral("/1"), &transaction, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(peer.registerService(QStringLiteral("org.freedesktop.PackageKit")));

    startOn(QStringLiteral("disk"), busAddress);
    checkForUpdatesUntil([&] { return transaction.calls > 0; });
    ASSERT_GT(transaction.calls, 0) << "PackageKit was never asked";
    waitUntil([] { return false; }, 1000);
    expectQuickQuit();
}

// A Flatpak app of the user's whose remote takes the request for its
// summary and never answers, then Apps > Updates > Check: the quit does not
// wait for libflatpak.
TEST_F(RunTallyoQuit, AFlatpakRemoteThatNeverAnswersHoldsNoQuit) {
    const QString flatpak = QStandardPaths::findExecutable(QStringLiteral("flatpak"));
    if (flatpak.isEmpty())
        GTEST_SKIP() << "needs the flatpak command to make an installation";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir.path());
    env.insert("FLATPAK_USER_DIR", dir.file("flatpak-user"));
    env.insert("FLATPAK_SYSTEM_DIR", dir.file("flatpak-system"));
    const auto run = [&](const QStringList& arguments) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(flatpak, arguments);
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    // The smallest app a repository takes: its metadata and one file.
    ASSERT_TRUE(QDir().mkpath(dir.file("build/files/bin")));
    ASSERT_TRUE(QDir().mkpath(dir.file("build/export")));
    dir.write("build/files/bin/stall", "#!/bin/sh\n");
    dir.write("build/metadata", "[Application]\nname=org.example.Stall\nruntime=org.example.Base/x86_64/1\n"
                                "sdk=org.example.Base/x86_64/1\ncommand=stall\n");
    ASSERT_TRUE(run({"build-export", "--disable-sandbox", dir.file("repo"), dir.file("build")}));
    ASSERT_TRUE(run({"--user", "remote-add", "--no-gpg-verify", "stall", dir.file("repo")}));
    ASSERT_TRUE(
        run({"--user", "install", "-y", "--noninteractive", "--no-deps", "stall", "org.example.Stall"}));

    LocalHttpServer remote;
    ASSERT_TRUE(remote.listen());
    remote.setStreamHandler([](const HttpRequest&, HttpStream*) { return true; });
    ASSERT_TRUE(
        run({"--user", "remote-modify", "--url=" + remote.url(QStringLiteral("/repo")).toString(), "stall"}));

    // A bus without PackageKit for the system bus, so only the remote is asked.
    ASSERT_NO_FATAL_FAILURE(startBus());

    QProcessEnvironment extra;
    extra.insert("FLATPAK_USER_DIR", dir.file("flatpak-user"));
    extra.insert("FLATPAK_SYSTEM_DIR", dir.file("flatpak-system"));
    startOn(QStringLiteral("disk"), busAddress, extra);
    checkForUpdatesUntil([&] { return !remote.requests().isEmpty(); });
    ASSERT_FALSE(remote.requests().isEmpty()) << "the remote was never asked";
    waitUntil([] { return false; }, 1000);
    expectQuickQuit();
}

} // namespace
