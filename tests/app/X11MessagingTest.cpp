/*
 * Walks one conversation from end to end: Ada makes a topic and an invite, Bea joins with it, both
 * write, and Ada removes Bea. Input goes in through xdotool at fixed screen positions, and results
 * come out of the n2n.json each copy saves and the messages the relay stored, so they are polled
 * for. The order matters: SetUp starts the relay, seed writes its address into a copy's config,
 * and start launches the program on those files. TearDown stops both copies, also after a failed
 * assertion.
 */
#include "model/AppData.h"
#include "model/Json.h"
#include "n2n/N2NRecords.h"
#include "n2n/N2NWire.h"
#include "n2n/TestRelay.h"
#include "support/RailTools.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QThread>

#include <csignal>

#include <gtest/gtest.h>

#include "support/X11Client.h"

// Two copies of the real program, each with its own data folder and its own
// keyring, on one X server, talking through a relay this test hosts. The
// test drives them as a user would: the pointer and the keyboard.
namespace {

// Where things are on the fixture's 1920 × 1080 screen, with the panel open
// on the messaging tab.
constexpr int notchX = 960;
// The rail fits every tool at 17 or 18 points a step.
const QPoint topicName{783, 165};
// Absolute root-window pixels for xdotool's mousemove. A layout change makes a click land
// elsewhere without an error, which shows only when a later wait runs out.
const QPoint inviteDevice{1189, 88};
const QPoint composer{1127, 396};
const QPoint actions{1271, 88};
const QPoint join{1255, 86};
const QPoint confirmRemove{1245, 158};

// One running program and its files. process holds the wrapper script that start launches, so its
// pid is not the program's; programPid finds that one. dir is declared before process and so
// outlives it.
struct Copy {
    QString name;
    TempDir dir;
    QProcess process;

    QString dataFile() const { return dir.file("jorv.json"); }
    QString runtime() const { return dir.file("run"); }
    // Reads the file again on each call, so polling sees new saves. A file that cannot be opened
    // gives a default state, and the waits below check topics before they use topics[0].
    n2n::State state() const {
        QFile f(dir.file("n2n.json"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return n2n::readState(f.readAll()).state;
    }
    // Looks through the topics under any id, since a removal gives the topic a new one. The text
    // must match exactly.
    bool hasLine(const QString& text) const {
        for (const N2NTopic& t : state().topics) {
            for (const N2NMessage& m : t.messages) {
                if (m.text == text)
                    return true;
            }
        }
        return false;
    }
};

class RunTwoCopies : public ::testing::Test {
protected:
    void SetUp() override {
        binary = qEnvironmentVariable("TALLYO_BINARY");
        if (binary.isEmpty() || !hasTestDisplay())
            GTEST_SKIP() << "needs TALLYO_BINARY and the Xvfb of tests/support/xvfb.sh";
        ASSERT_TRUE(relay.listen());
    }
    void TearDown() override {
        for (Copy* copy : {&a, &b})
            stop(*copy);
    }

    // The program's own process under the keyring wrapper: the one whose
    // environment names this copy's data file.
    static qint64 programPid(const Copy& copy) {
        // The wrapper and env carry the program's path as a later argument, so the command line
        // must start with it. The other copy runs the same binary, and this variable tells the two
        // apart.
        const QByteArray mark = "JORV_DATA=" + copy.dataFile().toUtf8();
        for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            if (!number)
                continue;
            QFile exe(QStringLiteral("/proc/%1/cmdline").arg(pid));
            QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
            if (!exe.open(QIODevice::ReadOnly) || !environ.open(QIODevice::ReadOnly))
                continue;
            if (exe.readAll().startsWith(QFile::encodeName(qEnvironmentVariable("TALLYO_BINARY"))) &&
                environ.readAll().split('\0').contains(mark))
                return pid;
        }
        return 0;
    }
    void stop(Copy& copy) {
        // Covers a copy that never started, as when SetUp skipped the test: TearDown runs even
        // then.
        if (copy.process.state() == QProcess::NotRunning)
            return;
        // A pid of 0 must not reach kill, which would signal the test's own process group.
        if (const qint64 pid = programPid(copy))
            ::kill(pid_t(pid), SIGTERM);
        if (!copy.process.waitForFinished(20000))
            copy.process.kill();
        copy.process.waitForFinished(5000);
    }
    // Puts a copy's windows above the other's, so the pointer reaches it.
    void raise(const Copy& copy) {
        QProcess search;
        search.start("xdotool", {"search", "--pid", QString::number(programPid(copy))});
        search.waitForFinished(5000);
        for (const QByteArray& id : search.readAllStandardOutput().split('\n')) {
            if (!id.trimmed().isEmpty())
                QProcess::execute("xdotool", {"windowraise", QString::fromLatin1(id.trimmed())});
        }
        spin(300);
    }
    void clickAt(const QPoint& at, int settleMs = 800) {
        act(QStringLiteral("mousemove %1 %2 sleep 0.2 click 1").arg(at.x()).arg(at.y()), settleMs);
    }
    void openPanel() {
        // Starts well below the notch so that the pointer enters it even if it was there before;
        // the hover gets a second to work before the click.
        act(QStringLiteral("mousemove %1 800 sleep 0.5 mousemove %1 10 sleep 1 click 1").arg(notchX), 1500);
    }
    void type(const QString& text) {
        // The text goes as one argument, since act would split it at the spaces.
        QProcess::execute("xdotool", {"type", "--delay", "30", text});
        spin(300);
        act(QStringLiteral("key Return"), 1000);
    }

    void seed(Copy& copy, const QString& userName) {
        AppData data;
        data.settings.onboarded = true;
        data.settings.n2nEnabled = true;
        data.settings.userName = userName;
        keepOnlyTodayAnd(data.settings, NotchModel::Tab::n2n);
        QFile f(copy.dataFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json::encodeDocument(toJson(data)));
        f.close();
        QDir().mkpath(copy.dir.file("config"));
        QFile conf(copy.dir.file("config/app.tallyo.mac.conf"));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("[General]\nn2nRelay=" + relay.url().toString().toUtf8() + "\n");
        // start passes this folder as XDG_RUNTIME_DIR, which the XDG rules want open to its owner
        // alone.
        QDir().mkpath(copy.runtime());
        QFile::setPermissions(copy.runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void start(Copy& copy, const QStringList& files = {}) {
        // Each copy gets a keyring of its own, so each has its own identity.
        QStringList arguments{QStringLiteral(TALLYO_TEST_DATA_DIR "/support/with-secret-service.sh"), "env",
                              "DISPLAY=" + qEnvironmentVariable("DISPLAY"), "JORV_DATA=" + copy.dataFile(),
                              "XDG_CONFIG_HOME=" + copy.dir.file("config"), "XDG_RUNTIME_DIR=" + copy.runtime(),
                              binary};
        // Files follow the program's path, so env hands them to it as arguments; anything before
        // the path is read by env itself.
        arguments << files;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("QT_QPA_PLATFORM");
        copy.process.setProcessEnvironment(env);
        copy.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        copy.process.start("bash", arguments);
        // Proves only that bash runs; the test polls programPid for the program itself.
        ASSERT_TRUE(copy.process.waitForStarted(10000));
    }

    // Runs xdotool with the commands, then lets the copies answer.
    void act(const QString& commands, int settleMs = 600) {
        QProcess tool;
        tool.start("xdotool", QProcess::splitCommand(commands));
        tool.waitForFinished(10000);
        spin(settleMs);
    }
    void spin(int ms) {
        waitUntil([] { return false; }, ms);
    }
    bool wait(const std::function<bool()>& done, int ms = 15000) {
        return waitUntil([&] {
            // Handles this process's Qt events between checks, as the relay is hosted here and not
            // in a process of its own.
            QCoreApplication::processEvents();
            return done();
        }, ms);
    }
    void shot(const QString& name) {
        const QString dir = QStringLiteral(TALLYO_TEST_OUTPUT_DIR) + "/n2n";
        QDir().mkpath(dir);
        // The result is ignored: the pictures are for people to look at, and a missing tool fails
        // no test.
        QProcess::execute("import", {"-window", "root", dir + "/" + name + ".png"});
    }

    QString binary;
    TestRelay relay;
    Copy a;
    Copy b;
};

TEST_F(RunTwoCopies, InviteJoinChatAndRemoval) {
    seed(a, "Ada");
    seed(b, "Bea");

    // Ada makes a topic and an invite for it.
    start(a);
    ASSERT_TRUE(wait([&] { return programPid(a) != 0; }));
    spin(4000);
    openPanel();
    clickAt(firstToolBelowDivider);
    clickAt(topicName, 300);
    type("Crew");
    shot("two-copies-1-created");
    ASSERT_TRUE(wait([&] { return a.state().topics.size() == 1; })) << "Ada made no topic";
    const QString firstID = a.state().topics[0].id;
    clickAt(inviteDevice);
    const QString invite = a.runtime() + "/n2n-invites/Crew.n2n";
    ASSERT_TRUE(wait([&] { return QFile::exists(invite); })) << "no invite file was written";
    QFile inviteFile(invite);
    ASSERT_TRUE(inviteFile.open(QIODevice::ReadOnly));
    // Kept to the end, where its key is tried on the messages sent after the removal.
    const std::optional<N2NInvite> opened = n2n::inviteFromJson(inviteFile.readAll());
    ASSERT_TRUE(opened);
    const QString handed = b.dir.file("Crew.n2n");
    ASSERT_TRUE(QFile::copy(invite, handed));
    act(QStringLiteral("mousemove %1 900").arg(notchX), 1500);

    // Bea opens it and joins.
    start(b, {handed});
    ASSERT_TRUE(wait([&] { return programPid(b) != 0; }));
    spin(5000);
    shot("two-copies-2-banner");
    clickAt(join, 1500);
    shot("two-copies-3-joined");
    ASSERT_TRUE(wait([&] { return b.state().topics.size() == 1; })) << "Bea did not join";
    EXPECT_EQ(b.state().topics[0].id, firstID);
    ASSERT_TRUE(wait([&] {
        // One snapshot serves both conditions, so the list cannot change between the size check
        // and the index.
        const n2n::State state = a.state();
        return !state.topics.isEmpty() && state.topics[0].members.size() == 2;
    })) << "Ada never heard of Bea";

    // Each says something; each sees the other's line.
    clickAt(composer, 300);
    type("hello from Bea");
    shot("two-copies-3b-bea-says");
    ASSERT_TRUE(wait([&] { return a.hasLine("hello from Bea"); })) << "Ada did not get Bea's line";
    // Both panels open at the same place. The pointer leaves Bea's before Ada's windows go on top,
    // and openPanel then enters anew.
    act(QStringLiteral("mousemove %1 900").arg(notchX), 1500);
    raise(a);
    openPanel();
    clickAt(composer, 300);
    type("hello from Ada");
    shot("two-copies-4-chat");
    ASSERT_TRUE(wait([&] { return b.hasLine("hello from Ada"); })) << "Bea did not get Ada's line";

    // Ada removes Bea: the topic moves to a new key Bea never gets.
    clickAt(actions, 600);
    // Walks the menu by keyboard: two steps down, then right into a submenu, whose entry Return
    // picks. A changed order of entries would pick something else.
    act("key Down Down Right", 600);
    act("key Return", 800);
    shot("two-copies-5-confirm");
    clickAt(confirmRemove, 2000);
    ASSERT_TRUE(wait([&] { return !a.state().topics.isEmpty() && a.state().topics[0].id != firstID; }))
        << "the topic did not move to a new key";
    ASSERT_TRUE(wait([&] { return !b.state().topics.isEmpty() && b.state().topics[0].removed == true; }))
        << "Bea was not told";
    clickAt(composer, 300);
    type("after Bea left");
    shot("two-copies-6-after");
    // Ada's own copy must have the line first; only then do two more seconds without it at Bea's
    // mean anything.
    ASSERT_TRUE(wait([&] { return a.hasLine("after Bea left"); }));
    spin(2000);
    EXPECT_FALSE(b.hasLine("after Bea left"));
    // On the relay, the line went to the new topic, and the key Bea holds
    // (the one in the invite) opens none of it.
    const QString newID = a.state().topics[0].id;
    const QList<TestRelay::Stored> later = relay.messagesFor(newID);
    // With an empty list the loop below would pass without testing anything.
    ASSERT_FALSE(later.isEmpty());
    for (const TestRelay::Stored& s : later)
        EXPECT_FALSE(n2n::open(s.message, opened->key));
}

} // namespace
