/*
 * Exercises the Flatpaks object of the desktop library against a real user installation that the
 * flatpak command builds in a temporary folder. SetUp exports a runtime and an app to a local
 * repository and installs both from it; the tests then list, update and uninstall through the
 * library. The command and the library have to see the same installation, so FLATPAK_USER_DIR is
 * set for the child processes and for this process alike. The last test points the remote at a
 * server that stays silent and checks that stopAll releases the calls waiting on it.
 */
#include "platform/AppSources.h"
#include "support/LocalHttpServer.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

// The desktop library's entry point for Flatpak's installations.
extern "C" Flatpaks* tallyo_desktop_flatpaks();

namespace {

// A user installation in a temporary folder with a local repository that
// holds one tiny app on a runtime made of one host file, as Flatpak's own
// tests build them.
class FlatpakInstallationTest : public ::testing::Test {
protected:
    // The steps build on one another: the runtime is exported and installed before the app that
    // needs it, and the remote is added before anything is installed from it. The library object
    // comes last, when the installation is complete.
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("flatpak")).isEmpty())
            GTEST_SKIP() << "flatpak is not installed";
        const QString runtime = path("runtime");
        QDir().mkpath(runtime + QStringLiteral("/usr/bin"));
        QDir().mkpath(runtime + QStringLiteral("/files"));
        // The export of a runtime takes its content from the usr folder, next to this metadata.
        // The branch, master, has to match the one given to the build commands below.
        write(runtime + QStringLiteral("/metadata"), "[Runtime]\nname=org.tallyo.Platform\n"
                                                     "runtime=org.tallyo.Platform/x86_64/master\n"
                                                     "sdk=org.tallyo.Platform/x86_64/master\n");
        QFile::copy(QStringLiteral("/bin/sh"), runtime + QStringLiteral("/usr/bin/sh"));
        ASSERT_TRUE(flatpak({"build-export", "--runtime", path("repo"), runtime, "master"}));
        // The local repository is unsigned, so signature checks are switched off for this remote.
        ASSERT_TRUE(flatpak({"--user", "remote-add", "--no-gpg-verify", "local", "file://" + path("repo")}));
        ASSERT_TRUE(flatpak({"--user", "install", "-y", "--noninteractive", "local", "org.tallyo.Platform"}));
        // The one runtime serves both as the SDK and as the runtime of the app.
        ASSERT_TRUE(flatpak({"build-init", path("app"), "org.tallyo.Tiny", "org.tallyo.Platform",
                             "org.tallyo.Platform", "master"}));
        QDir().mkpath(path("app/files/bin"));
        // This only writes the script into the build folder. A commit appears in the repository
        // when build-export runs, here and again in the update test.
        exportVersion("one");
        ASSERT_TRUE(flatpak({"build-finish", "--command=tiny", path("app")}));
        ASSERT_TRUE(flatpak({"build-export", path("repo"), path("app"), "master"}));
        ASSERT_TRUE(flatpak({"--user", "install", "-y", "--noninteractive", "local", "org.tallyo.Tiny"}));
        flatpaks.reset(tallyo_desktop_flatpaks());
        ASSERT_NE(flatpaks, nullptr);
    }

    QString path(const char* relative) const { return dir.path() + u'/' + QLatin1String(relative); }
    // A failed ASSERT leaves only this helper; the failure is recorded, but the caller carries on.
    static void write(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void exportVersion(const char* word) {
        write(path("app/files/bin/tiny"), QByteArray("#!/bin/sh\necho ") + word + "\n");
        // The script has to be executable to serve as the app's command, and it stays writable so
        // that a later version can overwrite it.
        QFile::setPermissions(path("app/files/bin/tiny"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Waits up to two minutes for the command. On failure the arguments and the error output go
    // into the test log, since the ASSERT_TRUE around the call would only say false.
    bool flatpak(const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral("flatpak"), arguments);
        process.waitForFinished(120000);
        const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        if (!ok)
            ADD_FAILURE() << arguments.join(u' ').toStdString() << ": "
                          << process.readAllStandardError().toStdString();
        return ok;
    }
    // HOME is changed for the child processes only; this process keeps its own.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FLATPAK_USER_DIR"), path("user"));
        env.insert(QStringLiteral("HOME"), path("home"));
        return env;
    }
    // Asks the library anew on each call, so the result shows the present state. The user flag
    // keeps a system-wide copy with the same id from being taken for this one.
    std::optional<FlatpakApp> tiny() {
        for (const FlatpakApp& app : flatpaks->installed())
            if (app.user && app.id == QLatin1String("org.tallyo.Tiny"))
                return app;
        return std::nullopt;
    }

    TempDir dir;
    // Declared after dir, whose path it uses, and before flatpaks, so the library object is
    // destroyed while the variable and the folder still exist.
    ScopedEnv userDir{"FLATPAK_USER_DIR", dir.path().toUtf8() + "/user"};
    std::unique_ptr<Flatpaks> flatpaks;
};

TEST_F(FlatpakInstallationTest, ListsUpdatesAndUninstallsTheUsersApp) {
    const auto installed = tiny();
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->origin, QStringLiteral("local"));
    EXPECT_GT(installed->installedSize, 0);
    QFile first(installed->deployDir + QStringLiteral("/files/bin/tiny"));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly)) << installed->deployDir.toStdString();
    EXPECT_TRUE(first.readAll().contains("one"));

    // Nothing newer yet; then a newer commit in the repository.
    for (const FlatpakUpdate& u : flatpaks->updates())
        EXPECT_NE(u.id, QStringLiteral("org.tallyo.Tiny"));
    exportVersion("two");
    // Exporting the same build folder again adds a newer commit to the branch, with "two" in the
    // script where the installed one has "one".
    ASSERT_TRUE(flatpak({"build-export", path("repo"), path("app"), "master"}));
    // The list may hold updates for other apps on the machine, so the test looks for its own id
    // and does not count entries.
    bool offered = false;
    for (const FlatpakUpdate& u : flatpaks->updates())
        offered = offered || (u.id == QLatin1String("org.tallyo.Tiny") && u.user);
    EXPECT_TRUE(offered);
    ASSERT_TRUE(flatpaks->update(QStringLiteral("org.tallyo.Tiny"), true));
    const auto updated = tiny();
    ASSERT_TRUE(updated);
    EXPECT_NE(updated->commit, installed->commit);
    // The path is taken from the new listing, not from the record made before the update.
    QFile second(updated->deployDir + QStringLiteral("/files/bin/tiny"));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_TRUE(second.readAll().contains("two"));

    ASSERT_TRUE(flatpaks->uninstall(*updated));
    EXPECT_FALSE(tiny());
    EXPECT_FALSE(flatpaks->uninstall(*updated)) << "nothing left to remove";
}

// The app's remote takes the request for its summary and never answers:
// libflatpak would wait on it for ever, the quit does not. (The library
// stays stopped for the rest of the process: keep this case last.)
TEST_F(FlatpakInstallationTest, TheQuitEndsAWaitOnARemoteThatNeverAnswers) {
    LocalHttpServer remote;
    ASSERT_TRUE(remote.listen());
    remote.setStreamHandler([](const HttpRequest&, HttpStream*) { return true; });
    ASSERT_TRUE(flatpak(
        {"--user", "remote-modify", "--url=" + remote.url(QStringLiteral("/repo")).toString(), "local"}));

    // Handles events in slices of up to 20 ms until the condition holds or the time is up. The
    // condition is asked once more at the end, so one met at the last moment counts. With a
    // condition that stays false it is a plain pause that still handles events.
    const auto spin = [](const std::function<bool()>& done, int ms) {
        const QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    };
    // A wait of zero seconds only polls the future and does not block.
    const auto ready = [](const auto& f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };
    // On threads of their own that nothing joins, so a failure does not hang the test.
    const auto later = [](auto call) {
        // Shared between both sides, since the thread may finish and let go before get_future is
        // called here. A future from std::async would block in its destructor, which this one does
        // not.
        auto promise = std::make_shared<std::promise<decltype(call())>>();
        std::thread([promise, call] { promise->set_value(call()); }).detach();
        return promise->get_future();
    };
    Flatpaks* library = flatpaks.get();
    auto check = later([library] { return library->updates(); });
    auto update = later([library] { return library->update(QStringLiteral("org.tallyo.Tiny"), true); });
    // Both calls should be waiting before stopAll is tested, hence two requests and not one.
    ASSERT_TRUE(spin([&] { return remote.requests().size() >= 2; }, 20000)) << "the remote was never asked";
    // Still waiting a good while later.
    spin([] { return false; }, 2000);
    // Shows that the calls are really stuck, so their end further down is due to stopAll.
    ASSERT_FALSE(ready(check));
    ASSERT_FALSE(ready(update));

    flatpaks->stopAll();
    ASSERT_TRUE(spin([&] { return ready(check) && ready(update); }, 2000)) << "still waiting once stopped";
    // A stopped check gives an empty list and a stopped update gives false, the same as the calls
    // made after the stop.
    EXPECT_TRUE(check.get().isEmpty());
    EXPECT_FALSE(update.get());
    // Nothing starts afterwards.
    const auto requests = remote.requests().size();
    EXPECT_TRUE(flatpaks->updates().isEmpty());
    EXPECT_FALSE(flatpaks->update(QStringLiteral("org.tallyo.Tiny"), true));
    // Leaves time for a late request to reach the server before the count is compared.
    spin([] { return false; }, 200);
    EXPECT_EQ(remote.requests().size(), requests);
}

} // namespace
