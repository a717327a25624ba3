#include "model/AppData.h"
#include "model/Json.h"
#include "support/CompositorScreen.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <string>

// Last: Xlib's macros clash with what comes before.
#include "support/X11Client.h"

namespace {

// The built program on sway, headless (tests/support/with-sway.sh), with the
// output scaled by 2, as on a HiDPI laptop: XWayland's screen, all the
// program sees, is 756 x 491 while the output and grim have 1512 x 982. The
// pointer is made through the compositor, in the output's pixels, and moves
// absolutely, as a remote desktop's or a tablet's does.
class ScaledSway : public ::testing::Test {
protected:
    static constexpr int outputWidth = 1512;
    static constexpr int outputHeight = 982;

    void SetUp() override {
        binary = qEnvironmentVariable("TALLYO_BINARY");
        if (binary.isEmpty() || qEnvironmentVariable("TALLYO_TEST_COMPOSITOR") != u"sway")
            GTEST_SKIP() << "needs TALLYO_BINARY and the sway of tests/support/with-sway.sh";
        ASSERT_TRUE(sway({"output", "HEADLESS-1", "scale", "2"}));
        ASSERT_TRUE(waitUntil([] { return compositorScreen().width() == outputWidth && xScreen() == "756x491"; },
                              10000))
            << "XWayland's screen is " << xScreen().toStdString();
        pointer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        pointer.start(qEnvironmentVariable("TALLYO_TEST_POINTER"),
                      {QString::number(outputWidth), QString::number(outputHeight)});
        ASSERT_TRUE(pointer.waitForStarted(5000));
        ASSERT_TRUE(answered()) << "no virtual pointer";
        moveTo(200, 900);
    }
    void TearDown() override {
        if (HasFailure())
            shoot("failed");
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
        if (pointer.state() != QProcess::NotRunning) {
            pointer.closeWriteChannel();
            if (!pointer.waitForFinished(3000))
                pointer.kill();
        }
        sway({"output", "HEADLESS-1", "scale", "1"});
    }

    void start(const AppData& data) {
        ASSERT_TRUE(QDir().mkpath(dir.file("run")));
        QFile::setPermissions(dir.file("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        dir.write("jorv.json", json::encodeDocument(toJson(data)));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("JORV_DATA", dir.file("jorv.json"));
        env.insert("XDG_CONFIG_HOME", dir.file("config"));
        env.insert("XDG_RUNTIME_DIR", dir.file("run"));
        env.remove("QT_QPA_PLATFORM"); // the program chooses xcb itself
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(binary, {});
        ASSERT_TRUE(program.waitForStarted(10000));
        // The notch drawn at the top centre, at twice XWayland's size.
        ASSERT_TRUE(waitUntil([&] { return darkAt(outputWidth / 2, 16); }, 30000)) << "no notch drawn";
    }

    static bool sway(const QStringList& command) {
        QProcess message;
        message.start("swaymsg", command);
        return message.waitForFinished(5000) && message.exitStatus() == QProcess::NormalExit &&
               message.exitCode() == 0;
    }
    // XWayland's screen, as "WIDTHxHEIGHT".
    static QString xScreen() {
        X11Client x;
        if (!x.display)
            return {};
        return QStringLiteral("%1x%2")
            .arg(DisplayWidth(x.display, DefaultScreen(x.display)))
            .arg(DisplayHeight(x.display, DefaultScreen(x.display)));
    }

    void send(const QString& line) {
        pointer.write((line + u'\n').toUtf8());
        ASSERT_TRUE(answered()) << line.toStdString();
    }
    void moveTo(int px, int py) { send(QStringLiteral("move %1 %2").arg(px).arg(py)); }
    // A click as a hand makes it: the pointer comes, rests a moment, presses.
    void clickAt(int px, int py) {
        moveTo(px, py);
        QThread::msleep(300);
        send("press");
        send("release");
    }
    bool answered() {
        return waitUntil(
            [&] {
                pointer.waitForReadyRead(10);
                return pointer.canReadLine() && pointer.readLine() == "ok\n";
            },
            5000);
    }

    static bool darkAt(int px, int py) {
        const QImage image = compositorScreen();
        if (image.isNull())
            return false;
        const QColor c = image.pixelColor(px, py);
        return c.red() + c.green() + c.blue() < 3 * 25;
    }
    // The open panel's black, well below the collapsed notch.
    static bool panelOpen() { return darkAt(outputWidth / 2, 600); }
    static void shoot(const QString& name) {
        const QString out = QStringLiteral(TALLYO_TEST_OUTPUT_DIR "/sway-scaled");
        QDir().mkpath(out);
        compositorScreen().save(out + "/" + name + ".png");
    }

    QString binary;
    TempDir dir;
    QProcess program;
    QProcess pointer;
};

// The collapsed notch takes no input while it rests, so it learns of a
// pointer that came to it from the pointer's motion. An absolute pointer
// makes no raw motion under XWayland: a click on the resting notch must
// still reach it, and again once the notch has come to rest again.
TEST_F(ScaledSway, AClickOnTheRestingNotchReachesIt) {
    AppData data;
    data.settings.onboarded = true;
    // Only a click opens the panel.
    data.settings.hoverToExpand = false;
    start(data);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // Far away and still: the notch rests.
        moveTo(200, 900);
        ASSERT_TRUE(waitUntil([] { return !panelOpen(); }, 10000)) << "the panel stays open";
        QThread::msleep(600);
        clickAt(outputWidth / 2, 12);
        ASSERT_TRUE(waitUntil([] { return panelOpen(); }, 3000)) << "the click did not open the panel";
        if (round == 1)
            shoot("open");
    }
}

// The pointer's zones are XWayland's pixels, half the output's: hovering
// the notch opens the panel, and the panel closes once the pointer has gone
// to the side of it (outside the panel, inside the output's own width).
TEST_F(ScaledSway, HoverOpensThePanelAndLeavingClosesIt) {
    AppData data;
    data.settings.onboarded = true;
    start(data);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        int step = 0;
        ASSERT_TRUE(waitUntil(
            [&] {
                // Moving a little there, as a hand does.
                if (step++ % 20 == 0)
                    moveTo(outputWidth / 2 + step / 20 % 3, 12);
                return panelOpen();
            },
            20000))
            << "hover did not open the panel";
        if (round == 1)
            shoot("hover-open");
        moveTo(outputWidth / 2, outputHeight - 20);
        ASSERT_TRUE(waitUntil([] { return !panelOpen(); }, 10000)) << "the panel stays open";
    }
}

} // namespace
