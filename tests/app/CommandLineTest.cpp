// The built program's command line: read before any window is made, so its
// answers need no display (and a display that cannot be reached is never
// opened for them).

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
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

    // Runs the program in a private home; `display` is DISPLAY, unset when
    // empty; `extra` is set beside it.
    Outcome run(const QStringList& arguments, const QString& display,
                const QList<std::pair<QString, QString>>& extra = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "JORV_DATA"})
            env.remove(QString::fromLatin1(name));
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("HOME"), dir.file(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.file(QStringLiteral("home/.config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.file(QStringLiteral("home/.local/share")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.file(QStringLiteral("run")));
        for (const auto& [name, value] : extra)
            env.insert(name, value);
        // As a session's runtime folder is.
        QDir().mkpath(dir.file(QStringLiteral("run")));
        QFile::setPermissions(dir.file(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcess process;
        process.setProcessEnvironment(env);
        if (!standardOutput.isEmpty())
            process.setStandardOutputFile(standardOutput);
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

    // Nothing of a started program was left behind: no settings, no data
    // folder.
    void expectNothingStarted() {
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("home/.config/tallyo"))));
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("home/.local/share/Jorv"))));
    }

    QString binary;
    QString standardOutput; // where the program writes its answers, when set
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

// An answer that could not be written (a full disk) is not a success.
TEST_F(CommandLine, AnAnswerThatCannotBeWrittenEndsWithAFailure) {
    standardOutput = QStringLiteral("/dev/full");
    for (const QString& option : {QStringLiteral("--help"), QStringLiteral("--version")}) {
        SCOPED_TRACE(option.toStdString());
        const Outcome r = run({option}, QString());
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, QByteArray("tallyo: cannot write the answer: No space left on device\n"));
    }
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
        // One word after one dash is one option, not a row of letters.
        {{QStringLiteral("-platform"), QStringLiteral("x")}, "Unknown option 'platform'."},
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

// Without a display the program says so in one line, as other programs of
// the desktop do; Qt's own platform aborted with advice to reinstall. Nor
// does a platform named in the environment make it try another way.
TEST_F(CommandLine, WithoutADisplayOneLineSaysWhatIsMissing) {
    const QList<std::pair<QString, QString>> wayland = {
        {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland")},
        {QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("nowhere-0")},
        {QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland")}};
    const struct {
        const char* name;
        QString display;
        QList<std::pair<QString, QString>> extra;
        QByteArray line;
    } cases[] = {
        {"unset", QString(), {}, "tallyo: cannot open display (DISPLAY is not set)\n"},
        {"nobody serves it", unreachableDisplay, {}, "tallyo: cannot open display :987\n"},
        {"Qt told of Wayland", unreachableDisplay, wayland, "tallyo: cannot open display :987\n"},
    };
    for (const auto& c : cases) {
        for (const QStringList& arguments : {QStringList{}, QStringList{QStringLiteral("invite.n2n")}}) {
            SCOPED_TRACE(std::string(c.name) + " " + arguments.join(u' ').toStdString());
            const Outcome r = run(arguments, c.display, c.extra);
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.err, c.line);
            EXPECT_TRUE(r.out.isEmpty());
        }
    }
    expectNothingStarted();
    // An action needs no display: it says there is no running copy, and
    // makes nothing.
    for (const QString& display : {QString(), unreachableDisplay}) {
        const Outcome action = run({QStringLiteral("--action"), QStringLiteral("toggle-timer")}, display);
        EXPECT_EQ(action.code, 1);
        EXPECT_EQ(action.err, QByteArray("tallyo: not running; start it first\n"));
    }
    expectNothingStarted();
}

} // namespace
