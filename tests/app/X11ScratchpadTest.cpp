#include "model/AppData.h"
#include "model/Json.h"
#include "support/RailTools.h"
#include "support/TempDir.h"
#include "writing/Rtf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>

// Xlib's macros after every other header.
#include "support/X11Client.h"

namespace {

// The built program on the fixture's Xvfb (1920 × 1080), with its data in a
// temporary folder.
class X11ScratchpadRun : public ::testing::Test {
protected:
    void SetUp() override {
        binary = qEnvironmentVariable("TALLYO_BINARY");
        if (binary.isEmpty())
            binary = QCoreApplication::applicationDirPath() + QStringLiteral("/../tallyo");
        if (!hasTestDisplay() || !QFile::exists(binary))
            GTEST_SKIP() << "needs the built program and the Xvfb of tests/support/xvfb.sh";
        ASSERT_TRUE(QDir().mkpath(dir.file("run")));
        QFile::setPermissions(dir.file("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        AppData data;
        data.settings.onboarded = true;
        keepOnlyTodayAnd(data.settings, NotchModel::Tab::notes);
        QFile f(dir.file("jorv.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json::encodeDocument(toJson(data)));
    }
    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    void start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("JORV_DATA", dir.file("jorv.json"));
        env.insert("XDG_CONFIG_HOME", dir.file("config"));
        env.insert("XDG_RUNTIME_DIR", dir.file("run"));
        env.remove("QT_QPA_PLATFORM");
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(binary, {});
        ASSERT_TRUE(program.waitForStarted(10000));
        // Started once its panel is on the screen.
        ASSERT_TRUE(waitUntil([this] { return panelShown(); }, 20000));
        waitUntil([] { return false; }, 1500);
    }
    bool panelShown() const {
        return X11Client().showsWindowOf(program.processId());
    }

    // Opens the panel, goes to the Notes tab and clicks into its text box.
    // The pauses are generous: a loaded machine runs the sanitized build slowly.
    void openNotes(X11Client& x) {
        x.moveTo(960, 10);
        waitUntil([] { return false; }, 1500);
        x.click(960, 10);
        waitUntil([] { return false; }, 2000);
        x.click(firstToolBelowDivider.x(), firstToolBelowDivider.y());
        waitUntil([] { return false; }, 2000);
        x.click(960, 300); // the text box
        waitUntil([] { return false; }, 800);
    }

    // Waits until the note's file holds `text`: the box has the keyboard and
    // the usual save has run.
    bool saved(const QString& text) const {
        return waitUntil([&] { return note().contains(text); }, 15000);
    }

    void typeWords(X11Client& x, const char* words) {
        for (const char* c = words; *c; ++c)
            x.type({*c == ' ' ? KeySym(XK_space) : KeySym(XStringToKeysym(std::string(1, *c).c_str()))});
    }

    // Signals the program well inside the note's save pause, once the keys
    // typed last have had time to reach it (the server has them already).
    void quit() {
        waitUntil([] { return false; }, 100);
        ::kill(pid_t(program.processId()), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    }

    QString note() const {
        QFile f(dir.file("scratchpad.rtf"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const std::optional<rtf::Text> text = rtf::read(f.readAll());
        return text ? rtf::plainText(*text) : QString();
    }

    QString binary;
    TempDir dir;
    QProcess program;
};

// Typing right before SIGTERM is in the note's file, and the next start
// opens with it: what is typed then goes after it.
TEST_F(X11ScratchpadRun, TextTypedJustBeforeSigtermIsSavedAndReopened) {
    X11Client x;
    ASSERT_TRUE(x.display);
    start();
    openNotes(x);
    typeWords(x, "buy oat milk");
    ASSERT_TRUE(saved(QStringLiteral("buy oat milk")));
    // The last words go in right before the signal, inside the save's pause.
    x.type({XK_Return});
    typeWords(x, "call mum");
    quit();
    EXPECT_EQ(note(), QStringLiteral("buy oat milk\ncall mum"));

    start();
    openNotes(x);
    x.type({XK_Control_L, XK_End});
    typeWords(x, " to");
    ASSERT_TRUE(saved(QStringLiteral("mum to")));
    typeWords(x, "day");
    quit();
    EXPECT_EQ(note(), QStringLiteral("buy oat milk\ncall mum today"));
}

} // namespace
