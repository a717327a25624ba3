// The built program's command line: read before any window is made, so its
// answers need no display (and a display that cannot be reached is never
// opened for them).

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {

struct Outcome {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        binary = qEnvironmentVariable("TALLYO_BINARY");
        if (binary.isEmpty())
            GTEST_SKIP() << "needs TALLYO_BINARY";
    }

    // Runs the program in a private home; `display` is DISPLAY, unset when empty.
    Outcome run(const QStringList& arguments, const QString& display) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "JORV_DATA"})
            env.remove(QString::fromLatin1(name));
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("HOME"), dir.file(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.file(QStringLiteral("home/.config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.file(QStringLiteral("home/.local/share")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.file(QStringLiteral("run")));
        QDir().mkpath(dir.file(QStringLiteral("run")));
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(binary, arguments);
        Outcome result;
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished(5000);
            return result;
        }
        result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

    // Nothing of a started program was left behind: no settings, no data.
    void expectNothingStarted() {
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("home/.config/tallyo"))));
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("home/.local/share/Jorv/jorv.json"))));
    }

    QString binary;
    TempDir dir;
};

// An X server nobody listens on: a program that opened it would abort.
const QString unreachableDisplay = QStringLiteral(":987");

TEST_F(CommandLine, HelpAndVersionAnswerWithoutOpeningTheDisplay) {
    for (const QString& display : {QString(), unreachableDisplay}) {
        SCOPED_TRACE(display.toStdString());
        for (const QString& option : {QStringLiteral("--help"), QStringLiteral("-h")}) {
            const Outcome help = run({option}, display);
            EXPECT_EQ(help.code, 0) << help.err.constData();
            const QString text = QString::fromUtf8(help.out);
            EXPECT_TRUE(text.startsWith(QStringLiteral("Usage: tallyo [options] [FILE...]"))) << help.out.constData();
            for (const char* named : {"--version", "--action <NAME>", "toggle-timer", "transcribe"})
                EXPECT_TRUE(text.contains(QLatin1String(named))) << named;
            EXPECT_FALSE(text.contains(QStringLiteral("unregister"))) << "the login item's own option is hidden";
            EXPECT_TRUE(help.err.isEmpty()) << help.err.constData();
        }
        const Outcome version = run({QStringLiteral("--version")}, display);
        EXPECT_EQ(version.code, 0) << version.err.constData();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^tallyo [0-9]+(\\.[0-9]+)+\\n$"))
                        .match(QString::fromUtf8(version.out))
                        .hasMatch())
            << version.out.constData();
    }
    expectNothingStarted();
}

TEST_F(CommandLine, AnUnknownOptionIsNamedAndEndsWithStatusTwo) {
    const struct {
        QStringList arguments;
        const char* named;
    } cases[] = {
        {{QStringLiteral("--bogus")}, "'bogus'"},
        {{QStringLiteral("-x")}, "'x'"},
        {{QStringLiteral("invite.n2n"), QStringLiteral("--frobnicate=3")}, "'frobnicate'"},
        {{QStringLiteral("--action")}, "'--action'"}, // its name is missing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Outcome r = run(c.arguments, unreachableDisplay);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.err.contains(c.named)) << r.err.constData();
        EXPECT_TRUE(r.err.contains("tallyo --help")) << r.err.constData();
        EXPECT_TRUE(r.out.isEmpty());
    }
    expectNothingStarted();
}

TEST_F(CommandLine, WithoutADisplayOneLineSaysWhatIsMissing) {
    for (const QStringList& arguments : {QStringList{}, QStringList{QStringLiteral("invite.n2n")}}) {
        const Outcome r = run(arguments, QString());
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, QByteArray("tallyo needs a graphical session (DISPLAY is not set)\n"));
        EXPECT_TRUE(r.out.isEmpty());
    }
    expectNothingStarted();
    // An action needs no display: it says there is no running copy.
    const Outcome action = run({QStringLiteral("--action"), QStringLiteral("toggle-timer")}, QString());
    EXPECT_EQ(action.code, 1);
    EXPECT_TRUE(action.err.contains("not running")) << action.err.constData();
}

} // namespace
