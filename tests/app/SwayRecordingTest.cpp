#include "../studio/MediaProbe.h"
#include "model/AppData.h"
#include "model/Json.h"
#include "support/CompositorScreen.h"
#include "support/TempDir.h"
#include "support/WidgetTesting.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusMetaType>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QPoint>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

namespace {

using widgettest::spinUntil;

// A recording by the built program on sway, headless (tests/support/
// with-sway.sh), through the real desktop portal: xdg-desktop-portal with
// its wlroots back-end, PipeWire and WirePlumber, all on the test's private
// session bus and runtime folder. The output is scaled by 2, so XWayland's
// screen, which is all the program sees, has half the output's pixels
// (756 x 491) while the portal shares the output at 1512 x 982.
class SwayPortalRecording : public ::testing::Test {
protected:
    static constexpr int outputWidth = 1512;
    static constexpr int outputHeight = 982;
    static constexpr QRgb background = 0xe0e0e0; // with-sway.sh's
    static constexpr QRgb laterBackground = 0x3060c0;
    // Far from every window of ours.
    static constexpr QPoint corner{40, outputHeight - 40};
    // Where the controls under the collapsed notch draw their Pause pill.
    static constexpr QPoint pausePill{539, 87};

    void SetUp() override {
        binary = qEnvironmentVariable("TALLYO_BINARY");
        shim = qEnvironmentVariable("TALLYO_TEST_SCREENCOPY_SHIM");
        if (binary.isEmpty() || shim.isEmpty() || qEnvironmentVariable("TALLYO_TEST_COMPOSITOR") != u"sway" ||
            !qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "needs TALLYO_BINARY, TALLYO_TEST_SCREENCOPY_SHIM, the sway of "
                            "tests/support/with-sway.sh and a private session bus (dbus-run-session)";
        const QStringList libexec{"/usr/libexec", "/usr/lib/xdg-desktop-portal", "/usr/lib"};
        for (const char* name : {"pipewire", "wireplumber", "pw-cli", "grim", "swaymsg", "xdpyinfo"}) {
            if (QStandardPaths::findExecutable(name).isEmpty())
                GTEST_SKIP() << name << " is missing (scripts/install-deps --test installs it)";
        }
        portal = QStandardPaths::findExecutable("xdg-desktop-portal", libexec);
        backEnd = QStandardPaths::findExecutable("xdg-desktop-portal-wlr", libexec);
        if (portal.isEmpty() || backEnd.isEmpty())
            GTEST_SKIP() << "xdg-desktop-portal or xdg-desktop-portal-wlr is missing (scripts/install-deps "
                            "installs them)";

        ASSERT_TRUE(sway({"output", "HEADLESS-1", "scale", "2"}));
        ASSERT_TRUE(spinUntil([] { return xScreen() == "756x491"; }, 10000))
            << "XWayland's screen is " << xScreen().toStdString();

        for (const char* sub : {"run", "tmp", "config/xdg-desktop-portal-wlr", "data", "state", "cache"})
            ASSERT_TRUE(QDir().mkpath(dir.file(sub)));
        QFile::setPermissions(dir.file("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // No chooser: the back-end shares the one output.
        dir.write("config/xdg-desktop-portal-wlr/config",
                  "[screencast]\nchooser_type=none\noutput_name=HEADLESS-1\n");
        env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir.path());
        env.insert("TMPDIR", dir.file("tmp"));
        env.insert("XDG_RUNTIME_DIR", dir.file("run"));
        env.insert("XDG_CONFIG_HOME", dir.file("config"));
        env.insert("XDG_DATA_HOME", dir.file("data"));
        env.insert("XDG_STATE_HOME", dir.file("state"));
        env.insert("XDG_CACHE_HOME", dir.file("cache"));
        env.insert("XDG_CURRENT_DESKTOP", "sway");
        for (const char* name : {"PIPEWIRE_REMOTE", "PIPEWIRE_RUNTIME_DIR", "PULSE_SERVER", "QT_QPA_PLATFORM"})
            env.remove(name);
        // What the bus starts by itself (the portal's document and secret
        // back-ends) lives in the test's folders too.
        QDBusMessage update = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                             "org.freedesktop.DBus", "UpdateActivationEnvironment");
        QMap<QString, QString> activation;
        for (const char* name : {"HOME", "TMPDIR", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                 "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_CURRENT_DESKTOP", "WAYLAND_DISPLAY"})
            activation.insert(name, env.value(name));
        qDBusRegisterMetaType<QMap<QString, QString>>();
        update << QVariant::fromValue(activation);
        const QDBusMessage updated = QDBusConnection::sessionBus().call(update);
        ASSERT_NE(updated.type(), QDBusMessage::ErrorMessage) << updated.errorMessage().toStdString();

        // PipeWire with its session manager, and the default metadata up,
        // before anything asks the portal: without them the stream stalls.
        // On a loaded machine PipeWire may take seconds to listen, and a
        // session manager started before that gives up at once.
        startService("pipewire", {});
        ASSERT_TRUE(spinUntil([&] { return QFileInfo::exists(dir.file("run/pipewire-0")); }, 30000))
            << "PipeWire made no socket";
        startService("wireplumber", {});
        ASSERT_TRUE(spinUntil(
            [&] {
                if (services.back()->state() == QProcess::NotRunning) {
                    // It came too early all the same: once more.
                    startService("wireplumber", {});
                    return false;
                }
                QProcess list;
                list.setProcessEnvironment(env);
                list.start("pw-cli", {"ls", "Metadata"});
                return list.waitForFinished(3000) && list.readAllStandardOutput().contains("\"default\"");
            },
            45000))
            << "PipeWire has no default metadata";
        // The back-end alone gets the shim: the compositor renders without
        // a GPU (support/wayland/screencopy-shm-only.c).
        QProcessEnvironment backEndEnv = env;
        backEndEnv.insert("LD_PRELOAD", shim);
        startService(backEnd, {"-l", "DEBUG"}, backEndEnv);
        ASSERT_TRUE(spinUntil([] { return onBus("org.freedesktop.impl.portal.desktop.wlr"); }, 10000))
            << "the portal's back-end did not start";
        startService(portal, {"--verbose"});
        ASSERT_TRUE(spinUntil([] { return onBus("org.freedesktop.portal.Desktop"); }, 10000))
            << "the portal did not start";
    }

    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.terminate();
            if (!program.waitForFinished(10000))
                program.kill();
        }
        // The last started first.
        for (auto it = services.rbegin(); it != services.rend(); ++it) {
            QProcess& service = **it;
            service.terminate();
            if (!service.waitForFinished(5000))
                service.kill();
            if (HasFailure()) {
                const QList<QByteArray> lines = dir.read(logOf(service.program())).split('\n');
                std::fprintf(stderr, "--- %s, its last lines:\n", qPrintable(service.program()));
                for (qsizetype i = std::max<qsizetype>(0, lines.size() - 25); i < lines.size(); ++i)
                    std::fprintf(stderr, "%s\n", lines[i].constData());
            }
        }
        // The portal's document store, which the bus started, has its file
        // system mounted in the runtime folder: gone, so the folder can be.
        endStartedByBus("org.freedesktop.portal.Documents");
        sway({"output", "HEADLESS-1", "scale", "1", "bg", "#e0e0e0", "solid_color"});
    }
    static void endStartedByBus(const QString& name) {
        const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(name);
        if (!pid.isValid() || pid.value() == 0)
            return;
        ::kill(pid_t(pid.value()), SIGTERM);
        spinUntil([&] { return !onBus(name); }, 5000);
    }

    void startService(const QString& name, const QStringList& arguments) { startService(name, arguments, env); }
    void startService(const QString& name, const QStringList& arguments, const QProcessEnvironment& serviceEnv) {
        auto& service = services.emplace_back(std::make_unique<QProcess>());
        service->setProcessEnvironment(serviceEnv);
        // Into a file, shown when the test fails: a pipe nobody reads while
        // the test waits would stall it. A service started again adds to it.
        service->setProcessChannelMode(QProcess::MergedChannels);
        service->setStandardOutputFile(dir.file(logOf(name)), QIODevice::Append);
        service->start(name, arguments);
        ASSERT_TRUE(service->waitForStarted(5000)) << name.toStdString();
    }
    static QString logOf(const QString& program) { return QFileInfo(program).fileName() + ".log"; }

    void start() {
        AppData data;
        data.settings.onboarded = true;
        data.settings.recCountdown = false;
        data.settings.recCamera = false;
        data.settings.recMic = false;
        data.settings.recSystemAudio = false;
        dir.write("jorv.json", json::encodeDocument(toJson(data)));
        env.insert("JORV_DATA", dir.file("jorv.json"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(binary, {});
        ASSERT_TRUE(program.waitForStarted(10000));
        ASSERT_TRUE(spinUntil([&] { return notchShown(screen()); }, 30000)) << "no notch drawn";
    }
    // What `tallyo --action NAME` said when it failed; empty when it was
    // delivered.
    std::string action(const char* name) {
        QProcess command;
        command.setProcessEnvironment(env);
        command.start(binary, {"--action", name});
        if (!command.waitForFinished(20000))
            return "no answer in 20 s";
        if (command.exitStatus() == QProcess::NormalExit && command.exitCode() == 0)
            return {};
        return QStringLiteral("exit %1, program %2: %3")
            .arg(command.exitCode())
            .arg(program.state() == QProcess::Running ? "running" : "gone")
            .arg(QString::fromLocal8Bit(command.readAllStandardError()))
            .toStdString();
    }
    QString find(const QString& folder, const QString& pattern) const {
        QDirIterator it(dir.file(folder), {pattern}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }

    // A command to sway, its answer left unprinted.
    static bool sway(const QStringList& command) {
        QProcess message;
        message.start("swaymsg", command);
        return message.waitForFinished(5000) && message.exitStatus() == QProcess::NormalExit &&
               message.exitCode() == 0;
    }
    static bool onBus(const QString& name) {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(name).value();
    }
    // XWayland's screen, as "WIDTHxHEIGHT".
    static QString xScreen() {
        QProcess info;
        info.start("xdpyinfo", {});
        if (!info.waitForFinished(5000))
            return {};
        for (const QByteArray& line : info.readAllStandardOutput().split('\n')) {
            if (line.trimmed().startsWith("dimensions:"))
                return QString::fromLatin1(line.trimmed().split(' ').value(4));
        }
        return {};
    }
    static QImage screen() { return compositorScreen(); }
    // The notch at the top centre (at twice XWayland's size), collapsed or
    // open: most of the middle third of a row near the top edge is its
    // black, wherever the mascot walks along it.
    static bool notchShown(const QImage& image) {
        if (image.width() != outputWidth)
            return false;
        int dark = 0;
        for (int px = outputWidth / 3; px < 2 * outputWidth / 3; ++px) {
            const QRgb c = image.pixel(px, 16);
            dark += qRed(c) + qGreen(c) + qBlue(c) < 3 * 25;
        }
        return dark > outputWidth / 6;
    }
    // Within what H.264 and the conversions to and from YUV change.
    static bool near(QRgb c, QRgb expected) {
        return std::abs(qRed(c) - qRed(expected)) <= 12 && std::abs(qGreen(c) - qGreen(expected)) <= 12 &&
               std::abs(qBlue(c) - qBlue(expected)) <= 12;
    }
    static std::string hex(QRgb c) { return QString::number(c & 0xffffff, 16).toStdString(); }

    QString binary;
    QString shim;
    QString portal;
    QString backEnd;
    TempDir dir;
    QProcessEnvironment env;
    std::vector<std::unique_ptr<QProcess>> services;
    QProcess program;
};

// The record action, a few seconds, the action again: the movie in the
// Videos folder is H.264 at the shared stream's size, not XWayland's, as
// long as was recorded, and its pictures are what sway showed then (the
// background changed half-way).
TEST_F(SwayPortalRecording, RecordsTheSharedOutputAtTheStreamsSize) {
    start();
    ASSERT_EQ(action("record"), "");
    ASSERT_TRUE(spinUntil([&] { return !find("tmp", "part-0.mp4").isEmpty(); }, 20000))
        << "no recording began";
    QElapsedTimer sinceFile;
    sinceFile.start();
    // The file is made before the portal's stream sends anything, which on a
    // loaded machine can take seconds: the movie begins with its first
    // picture, somewhat before the file holds it.
    ASSERT_TRUE(spinUntil([&] { return QFileInfo(find("tmp", "part-0.mp4")).size() > 4096; }, 30000))
        << "the stream sent no pictures";
    QElapsedTimer recorded;
    recorded.start();
    spinUntil([] { return false; }, 1500);
    // sway starts a new background client for it: shown once it is up.
    ASSERT_TRUE(sway({"output", "HEADLESS-1", "bg", "#3060c0", "solid_color"}));
    ASSERT_TRUE(spinUntil([] { return near(screen().pixel(corner), laterBackground); }, 10000))
        << "sway did not change its background";
    // A loaded machine's stream runs behind the screen, by some seconds while
    // the whole suite runs beside it: long enough after the change for its
    // pictures to reach the file.
    spinUntil([] { return false; }, 5000);
    // The stream starts a little after its file, a still screen is sent again
    // only once a second (the movie ends with the last picture sent), and
    // the recording ends while the action is delivered.
    const double before = double(recorded.elapsed()) / 1000.0;
    ASSERT_EQ(action("record"), "");
    const double after = double(sinceFile.elapsed()) / 1000.0;

    QString movie;
    ASSERT_TRUE(spinUntil([&] { return !(movie = find("Videos/tallyo", "*.mp4")).isEmpty(); }, 30000))
        << "no movie saved; what is left in the work folder: " << find("tmp", "part-*.mp4").toStdString();
    const MediaProbe probe = MediaProbe::of(movie);
    ASSERT_TRUE(probe.readable) << probe.error.toStdString();
    EXPECT_EQ(probe.h264Tracks, 1);
    EXPECT_EQ(probe.otherVideoTracks, 0);
    EXPECT_EQ(probe.width, outputWidth);
    EXPECT_EQ(probe.height, outputHeight);
    EXPECT_GE(probe.seconds, before - 1.2) << "recorded for " << before << " to " << after << " s";
    EXPECT_LE(probe.seconds, after + 0.2) << "recorded for " << before << " to " << after << " s";

    const auto [first, last] = MediaProbe::endFrames(movie);
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(last.isNull());
    const QString out = QStringLiteral(TALLYO_TEST_OUTPUT_DIR "/sway");
    QDir().mkpath(out);
    first.save(out + "/recording-first.png");
    last.save(out + "/recording-last.png");
    EXPECT_TRUE(notchShown(first)) << "no notch at the top centre";
    EXPECT_TRUE(notchShown(last)) << "no notch at the top centre";
    EXPECT_TRUE(near(first.pixel(corner), background)) << hex(first.pixel(corner));
    EXPECT_TRUE(near(last.pixel(corner), laterBackground)) << hex(last.pixel(corner));
}

// The Pause pill of the controls under the collapsed notch, clicked as a hand
// does it (the pointer comes from far away, rests a moment, presses) with the
// compositor's pointer, which moves absolutely: the recording pauses, and
// its first part is closed as a whole movie.
TEST_F(SwayPortalRecording, ThePausePillUnderTheNotchPausesTheRecording) {
    const QString pointerHelper = qEnvironmentVariable("TALLYO_TEST_POINTER");
    if (pointerHelper.isEmpty())
        GTEST_SKIP() << "needs TALLYO_TEST_POINTER";
    QProcess pointer;
    pointer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pointer.start(pointerHelper, {QString::number(outputWidth), QString::number(outputHeight)});
    ASSERT_TRUE(pointer.waitForStarted(5000));
    auto answered = [&] {
        bool ok = false;
        spinUntil(
            [&] {
                pointer.waitForReadyRead(10);
                ok = ok || (pointer.canReadLine() && pointer.readLine() == "ok\n");
                return ok;
            },
            5000);
        return ok;
    };
    ASSERT_TRUE(answered()) << "no virtual pointer";
    auto send = [&](const QString& line) {
        pointer.write((line + u'\n').toUtf8());
        return answered();
    };
    ASSERT_TRUE(send(QStringLiteral("move %1 %2").arg(corner.x()).arg(corner.y())));

    start();
    ASSERT_EQ(action("record"), "");
    QString part;
    ASSERT_TRUE(spinUntil([&] { return !(part = find("tmp", "part-0.mp4")).isEmpty(); }, 20000))
        << "no recording began";
    // Still, far away: the notch rests.
    spinUntil([] { return false; }, 1500);
    const QString out = QStringLiteral(TALLYO_TEST_OUTPUT_DIR "/sway");
    QDir().mkpath(out);
    screen().save(out + "/recording-controls.png");
    // The pill, in the output's pixels: twice where XWayland has it.
    ASSERT_TRUE(send(QStringLiteral("move %1 %2").arg(pausePill.x()).arg(pausePill.y())));
    spinUntil([] { return false; }, 300);
    ASSERT_TRUE(send("press"));
    ASSERT_TRUE(send("release"));
    EXPECT_TRUE(spinUntil([&] { return MediaProbe::of(part).readable; }, 10000))
        << "the click did not pause the recording";
    screen().save(out + "/recording-paused.png");
    pointer.closeWriteChannel();
    if (!pointer.waitForFinished(3000))
        pointer.kill();
}

} // namespace
