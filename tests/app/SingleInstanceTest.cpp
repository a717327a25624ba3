#include "app/SingleInstance.h"

#include "StoreHarness.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QtEndian>

#include <atomic>
#include <cstring>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <cerrno>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    TempDir runtime;
    TempDir data;
    QString dataFile = data.file("jorv.json");

    // A later start, in its own thread as it would be in its own process: it
    // blocks while the running copy answers from its event loop.
    SingleInstance::Role laterStart(const QString& file, const QList<QUrl>& files, int patienceMs = 5000) {
        std::atomic<bool> done = false;
        SingleInstance::Role role = SingleInstance::Role::failed;
        std::thread other([&] {
            SingleInstance second(file, runtime.path());
            role = second.claim(files, patienceMs);
            done = true;
        });
        spinUntil([&] { return done.load(); }, patienceMs + 15000);
        other.join();
        return role;
    }

    // Sends raw bytes to the running copy's socket; returns the reply.
    QByteArray sendRaw(const SingleInstance& running, const QByteArray& bytes) {
        QByteArray reply;
        std::atomic<bool> done = false;
        std::thread other([&] {
            QLocalSocket socket;
            socket.connectToServer(running.socketPath());
            if (socket.waitForConnected(2000)) {
                socket.write(bytes);
                socket.waitForBytesWritten(2000);
                socket.waitForReadyRead(1000);
                reply = socket.readAll();
            }
            done = true;
        });
        spinUntil([&] { return done.load(); }, 8000);
        other.join();
        return reply;
    }

    // Becomes the running copy and takes later starts.
    static bool run(SingleInstance& instance) {
        if (instance.claim({}) != SingleInstance::Role::running)
            return false;
        instance.listen();
        return true;
    }

    static QByteArray message(const QByteArray& body) {
        QByteArray m(4, '\0');
        qToBigEndian<quint32>(quint32(body.size()), m.data());
        return m + body;
    }
};

} // namespace

TEST_F(SingleInstanceTest, ALaterStartHandsItsFilesToTheRunningCopy) {
    SingleInstance running(dataFile, runtime.path());
    ASSERT_TRUE(run(running));
    QList<QUrl> received;
    QObject::connect(&running, &SingleInstance::filesOpened,
                     [&](const QList<QUrl>& files) { received = files; });

    const QList<QUrl> files = {QUrl::fromLocalFile("/home/ada/Downloads/team.n2n"),
                               QUrl::fromLocalFile("/home/ada/with space #1.n2n")};
    EXPECT_EQ(laterStart(dataFile, files), SingleInstance::Role::handedOver);
    spinUntil([&] { return !received.isEmpty(); });
    EXPECT_EQ(received, files);

    // A start with nothing to open still only hands over.
    received = {QUrl("file:///placeholder")};
    EXPECT_EQ(laterStart(dataFile, {}), SingleInstance::Role::handedOver);
    spinUntil([&] { return received.isEmpty(); });
    EXPECT_TRUE(received.isEmpty());
}

TEST_F(SingleInstanceTest, TheSameDataFileByAnotherPathIsTheSameCopy) {
    SingleInstance running(dataFile, runtime.path());
    ASSERT_TRUE(run(running));
    QFile(dataFile).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(data.path(), runtime.file("link")));
    SingleInstance other(runtime.file("link") + "/./jorv.json", runtime.path());
    EXPECT_EQ(other.socketPath(), running.socketPath());
}

TEST_F(SingleInstanceTest, AnotherDataFileRunsItsOwnCopy) {
    SingleInstance first(dataFile, runtime.path());
    ASSERT_TRUE(run(first));
    SingleInstance second(data.file("other.json"), runtime.path());
    EXPECT_NE(second.socketPath(), first.socketPath());
    EXPECT_TRUE(run(second));
}

TEST_F(SingleInstanceTest, TheSocketIsTheUsersAloneAndTheProcessMaskIsKept) {
    const mode_t before = ::umask(0022);
    SingleInstance first(dataFile, runtime.path());
    ASSERT_TRUE(run(first));
    const mode_t after = ::umask(before);
    EXPECT_EQ(after, mode_t(0022)) << "files made later keep the user's mask";
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(first.socketPath()).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 077, 0u) << std::oct << info.st_mode;
    EXPECT_EQ(info.st_uid, ::getuid());
    EXPECT_EQ(laterStart(dataFile, {}), SingleInstance::Role::handedOver);
}

TEST_F(SingleInstanceTest, ACopyThatEndedLeavesNothingInTheWay) {
    {
        SingleInstance first(dataFile, runtime.path());
        ASSERT_TRUE(run(first));
    }
    // A socket left behind by a crash, with no lock.
    SingleInstance probe(dataFile, runtime.path());
    QFile(probe.socketPath()).open(QIODevice::WriteOnly);
    SingleInstance next(dataFile, runtime.path());
    EXPECT_TRUE(run(next));
    EXPECT_EQ(laterStart(dataFile, {}), SingleInstance::Role::handedOver);
}

TEST_F(SingleInstanceTest, ACopyThatHoldsTheFileButDoesNotAnswerIsReportedNotJoined) {
    SingleInstance probe(dataFile, runtime.path());
    QLockFile held(probe.lockPath());
    ASSERT_TRUE(held.tryLock(0));
    EXPECT_EQ(laterStart(dataFile, {}, 300), SingleInstance::Role::failed);
}

TEST_F(SingleInstanceTest, OnlyLocalFilesAreTakenFromAMessage) {
    SingleInstance running(dataFile, runtime.path());
    ASSERT_TRUE(run(running));
    QList<QUrl> received;
    bool arrived = false;
    QObject::connect(&running, &SingleInstance::filesOpened, [&](const QList<QUrl>& files) {
        received = files;
        arrived = true;
    });
    const QByteArray body =
        R"({"files":["https://example.com/x.n2n","file:///tmp/a.n2n",42,"not a url","file:///tmp/\ud800.n2n"]})";
    EXPECT_EQ(sendRaw(running, message(body)), "k");
    spinUntil([&] { return arrived; });
    EXPECT_EQ(received, QList<QUrl>{QUrl("file:///tmp/a.n2n")});
}

TEST_F(SingleInstanceTest, AnOversizedMessageIsDroppedAndTheCopyKeepsListening) {
    SingleInstance running(dataFile, runtime.path());
    ASSERT_TRUE(run(running));
    int messages = 0;
    QObject::connect(&running, &SingleInstance::filesOpened, [&] { ++messages; });
    QByteArray huge(4, '\0');
    qToBigEndian<quint32>(quint32(SingleInstance::maxMessageBytes + 1), huge.data());
    EXPECT_EQ(sendRaw(running, huge + QByteArray(64, 'x')), "");
    EXPECT_EQ(messages, 0);
    EXPECT_EQ(laterStart(dataFile, {QUrl::fromLocalFile("/tmp/b.n2n")}), SingleInstance::Role::handedOver);
    spinUntil([&] { return messages == 1; });
    EXPECT_EQ(messages, 1);
}

TEST_F(SingleInstanceTest, AnActionReachesTheRunningCopyAndOpensNoFiles) {
    SingleInstance running(dataFile, runtime.path());
    ASSERT_TRUE(run(running));
    QStringList actions;
    int fileMessages = 0;
    QObject::connect(&running, &SingleInstance::actionRequested, [&](const QString& a) { actions << a; });
    QObject::connect(&running, &SingleInstance::filesOpened, [&] { ++fileMessages; });

    std::atomic<bool> done = false;
    SingleInstance::Delivery delivery = SingleInstance::Delivery::noAnswer;
    std::thread other([&] {
        SingleInstance second(dataFile, runtime.path());
        delivery = second.sendAction(QStringLiteral("keep-awake"));
        done = true;
    });
    spinUntil([&] { return done.load() && !actions.isEmpty(); }, 20000);
    other.join();
    EXPECT_EQ(delivery, SingleInstance::Delivery::delivered);
    EXPECT_EQ(actions, QStringList{QStringLiteral("keep-awake")});
    EXPECT_EQ(fileMessages, 0);
    // The sender never became a running copy: a plain start still hands over.
    EXPECT_EQ(laterStart(dataFile, {}), SingleInstance::Role::handedOver);
}

TEST_F(SingleInstanceTest, AnActionWithoutARunningCopySaysSoAndLeavesNoLock) {
    {
        SingleInstance ended(dataFile, runtime.path());
        ASSERT_TRUE(run(ended));
    }
    SingleInstance sender(dataFile, runtime.path());
    EXPECT_EQ(sender.sendAction(QStringLiteral("record"), 300), SingleInstance::Delivery::notRunning);
    EXPECT_FALSE(QFile::exists(sender.lockPath()));
    // A copy that holds the file but does not answer is told apart.
    QLockFile held(sender.lockPath());
    ASSERT_TRUE(held.tryLock(0));
    EXPECT_EQ(sender.sendAction(QStringLiteral("record"), 300), SingleInstance::Delivery::noAnswer);
}

// A second login or `sudo -u` has another runtime folder: its socket cannot
// reach the running copy, and the lock beside the data file keeps it from
// running beside it.
TEST_F(SingleInstanceTest, ACopyWithAnotherRuntimeFolderDoesNotRunBesideTheRunningOne) {
    TempDir otherRuntime;
    {
        SingleInstance running(dataFile, runtime.path());
        ASSERT_TRUE(run(running));
        EXPECT_EQ(running.dataLockPath(), dataFile + ".lock");
        SingleInstance elsewhere(dataFile, otherRuntime.path());
        EXPECT_EQ(elsewhere.claim({}, 300), SingleInstance::Role::refused);
        // It left its own runtime folder free, and the running copy still takes later starts.
        SingleInstance probe(dataFile, otherRuntime.path());
        QLockFile free(probe.lockPath());
        EXPECT_TRUE(free.tryLock(0));
        free.unlock();
        EXPECT_EQ(laterStart(dataFile, {}), SingleInstance::Role::handedOver);
    }
    // Once the running copy has ended, the other may run.
    SingleInstance next(dataFile, otherRuntime.path());
    EXPECT_EQ(next.claim({}), SingleInstance::Role::running);
}

// Thousands of idle connections used to be read at once, each with its
// socket and buffer, and the memory was never returned. Then the few read at
// once could be held by connections that sent nothing (or half a message),
// keeping later starts waiting up to 10 s each.
TEST_F(SingleInstanceTest, IdleConnectionsNeverKeepALaterStartWaiting) {
    SingleInstance running(dataFile, runtime.path());
    ASSERT_TRUE(run(running));
    int messages = 0;
    QObject::connect(&running, &SingleInstance::filesOpened, [&] { ++messages; });

    // Silent ones, and ones that stop after half a message's length.
    for (const QByteArray& sent : {QByteArray(), QByteArray(2, '\0')}) {
        SCOPED_TRACE(sent.size());
        constexpr int flood = 40;
        std::atomic<int> connected = 0;
        std::atomic<bool> release = false;
        std::thread other([&] {
            std::vector<std::unique_ptr<QLocalSocket>> sockets;
            for (int i = 0; i < flood; ++i) {
                auto socket = std::make_unique<QLocalSocket>();
                socket->connectToServer(running.socketPath());
                if (socket->waitForConnected(2000)) {
                    if (!sent.isEmpty()) {
                        socket->write(sent);
                        socket->waitForBytesWritten(1000);
                    }
                    ++connected;
                }
                sockets.push_back(std::move(socket));
            }
            // Kept open on this side until the test ends.
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
        int most = 0;
        spinUntil([&] {
            most = std::max(most, running.openConnections());
            return connected == flood && running.openConnections() > 0;
        });
        EXPECT_EQ(connected, flood);

        const auto before = std::chrono::steady_clock::now();
        EXPECT_EQ(laterStart(dataFile, {QUrl::fromLocalFile("/tmp/b.n2n")}),
                  SingleInstance::Role::handedOver);
        const auto waited = std::chrono::steady_clock::now() - before;
        EXPECT_LT(waited, std::chrono::seconds(2)) << "the later start waited behind idle connections";
        spinUntil([&] { return messages == 1; });
        EXPECT_EQ(messages, 1);

        // Each is dropped by the running copy, though its sender keeps it open.
        spinUntil([&] {
            most = std::max(most, running.openConnections());
            return running.openConnections() == 0;
        });
        EXPECT_EQ(running.openConnections(), 0);
        EXPECT_LE(most, SingleInstance::maxConnections);
        release = true;
        other.join();
        messages = 0;
    }
}

// Senders that announce a long message and send a byte every 50 ms used to
// hold every place until their 10 s ran out, so an action waited behind them
// for seconds. Here 50 of them do it, and each that is dropped comes back at
// once, at the end of the queue.
TEST_F(SingleInstanceTest, TricklingSendersGiveTheirPlacesToAnAction) {
    SingleInstance running(dataFile, runtime.path());
    ASSERT_TRUE(run(running));
    QStringList actions;
    QObject::connect(&running, &SingleInstance::actionRequested, [&](const QString& a) { actions << a; });

    constexpr int tricklers = 50;
    std::atomic<bool> stop = false;
    std::atomic<int> connects = 0;
    const QByteArray path = QFile::encodeName(running.socketPath());
    std::thread trickle([&] {
        std::vector<int> fds(tricklers, -1);
        QByteArray header(4, '\0');
        qToBigEndian<quint32>(quint32(SingleInstance::maxMessageBytes), header.data());
        while (!stop) {
            for (int& fd : fds) {
                if (fd < 0) {
                    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
                    sockaddr_un address{};
                    address.sun_family = AF_UNIX;
                    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
                    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                        ::send(fd, header.constData(), 4, MSG_NOSIGNAL) != 4) {
                        ::close(fd);
                        fd = -1;
                        continue;
                    }
                    ++connects;
                } else if (::send(fd, "{", 1, MSG_NOSIGNAL) != 1 && errno != EAGAIN) {
                    ::close(fd); // dropped: back at the end of the queue
                    fd = -1;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    });
    ASSERT_TRUE(spinUntil([&] { return connects >= tricklers && running.openConnections() == SingleInstance::maxConnections; }, 10000));
    spinUntil([] { return false; }, 300); // all of them trickling

    std::atomic<bool> done = false;
    SingleInstance::Delivery delivery = SingleInstance::Delivery::noAnswer;
    const auto before = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration waited{};
    std::thread action([&] {
        SingleInstance caller(dataFile, runtime.path());
        delivery = caller.sendAction(QStringLiteral("keep-awake"));
        waited = std::chrono::steady_clock::now() - before;
        done = true;
    });
    spinUntil([&] { return done.load() && !actions.isEmpty(); }, 20000);
    action.join();
    stop = true;
    trickle.join();
    EXPECT_EQ(delivery, SingleInstance::Delivery::delivered);
    EXPECT_EQ(actions, QStringList{QStringLiteral("keep-awake")});
    EXPECT_LT(waited, std::chrono::seconds(1)) << "the action waited behind the trickling senders";
    spinUntil([&] { return running.openConnections() == 0; });
    EXPECT_EQ(running.openConnections(), 0);
}

// 200 callers at once, each action taking the running copy 30 ms (as a real
// one may): the last wait longer than a caller's patience, though the copy
// answers all along. They used to give up after it.
TEST_F(SingleInstanceTest, CallersWaitTheirTurnWhileTheCopyKeepsAnswering) {
    SingleInstance running(dataFile, runtime.path());
    ASSERT_TRUE(run(running));
    int actions = 0;
    QObject::connect(&running, &SingleInstance::actionRequested, [&] {
        ++actions;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    });
    constexpr int callers = 200;
    std::atomic<int> delivered = 0, finished = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < callers; ++i)
        threads.emplace_back([&] {
            SingleInstance caller(dataFile, runtime.path());
            if (caller.sendAction(QStringLiteral("keep-awake")) == SingleInstance::Delivery::delivered)
                ++delivered;
            ++finished;
        });
    spinUntil([&] { return finished == callers; }, 60000);
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(delivered, callers);
    EXPECT_EQ(actions, callers);

    // A copy that stops answering still fails its callers within their patience.
    SingleInstance sender(dataFile, runtime.path());
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(sender.sendAction(QStringLiteral("keep-awake"), 500), SingleInstance::Delivery::noAnswer)
        << "nobody runs the running copy's event loop now";
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
}

// 20,000 files make a list past the bound of one message, which the running
// copy refused while the later start said it "does not answer". They go in
// several messages, all of them, in order.
TEST_F(SingleInstanceTest, ManyFilesAreHandedOverInSeveralMessages) {
    SingleInstance running(dataFile, runtime.path());
    ASSERT_TRUE(run(running));
    QList<QUrl> received;
    int messages = 0;
    QObject::connect(&running, &SingleInstance::filesOpened, [&](const QList<QUrl>& files) {
        received += files;
        ++messages;
    });
    QList<QUrl> files;
    for (int i = 0; i < 20000; ++i)
        files << QUrl::fromLocalFile(QString("/home/ada/Downloads/invites/invite-%1 from the team.n2n").arg(i));
    ASSERT_GT(SingleInstance::encodeMessage(files).size(), SingleInstance::maxMessageBytes);
    EXPECT_EQ(laterStart(dataFile, files), SingleInstance::Role::handedOver);
    spinUntil([&] { return received.size() == files.size(); });
    EXPECT_EQ(received, files);
    EXPECT_GT(messages, 1);
}

// The lock beside the data file is what keeps a copy of another runtime
// folder away; one that cannot be taken (a link planted in its place, a
// folder, a pipe) used to be reported and the copy ran without it.
TEST_F(SingleInstanceTest, ALockThatCannotBeTakenRefusesToRun) {
    const QString lock = dataFile + ".lock";
    const QString elsewhere = runtime.file("elsewhere");
    const struct {
        const char* name;
        std::function<bool()> plant;
        const char* error;
    } cases[] = {
        {"a link to a file",
         [&] { return QFile(elsewhere).open(QIODevice::WriteOnly) && QFile::link(elsewhere, lock); },
         "it is a symbolic link"},
        {"a link to nothing", [&] { return QFile::link(runtime.file("nothing"), lock); },
         "it is a symbolic link"},
        {"a folder", [&] { return QDir().mkdir(lock); }, "Is a directory"},
        {"a pipe", [&] { return ::mkfifo(QFile::encodeName(lock).constData(), 0600) == 0; },
         "it is not a plain file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.plant());
        {
            SingleInstance first(dataFile, runtime.path());
            EXPECT_EQ(first.claim({}), SingleInstance::Role::unlockable);
            EXPECT_EQ(first.dataLockError(), QString::fromLatin1(c.error));
            // It holds nothing: another start is refused the same way, not handed over.
            SingleInstance second(dataFile, runtime.path());
            EXPECT_EQ(second.claim({}, 300), SingleInstance::Role::unlockable);
        }
        EXPECT_FALSE(QFileInfo::exists(runtime.file("nothing"))) << "nothing was made through the link";
        if (QFileInfo(lock).isDir())
            QDir().rmdir(lock);
        else
            QFile::remove(lock);
        QFile::remove(elsewhere);
    }
    SingleInstance next(dataFile, runtime.path());
    EXPECT_TRUE(run(next));
}

TEST(SingleInstanceMessage, AnActionTravelsBesideTheFilesAndOlderMessagesHaveNone) {
    const QByteArray withAction = SingleInstance::encodeMessage({}, QStringLiteral("toggle-timer"));
    const SingleInstance::Reading reading = SingleInstance::readMessage(withAction);
    EXPECT_EQ(reading.state, SingleInstance::Reading::State::complete);
    EXPECT_EQ(reading.action, QStringLiteral("toggle-timer"));
    EXPECT_TRUE(reading.files.isEmpty());

    const SingleInstance::Reading plain =
        SingleInstance::readMessage(SingleInstance::encodeMessage({QUrl::fromLocalFile("/tmp/a.n2n")}));
    EXPECT_EQ(plain.state, SingleInstance::Reading::State::complete);
    EXPECT_TRUE(plain.action.isEmpty());
    EXPECT_EQ(plain.files.size(), 1);
}

TEST(SingleInstanceArguments, FilesAreResolvedAgainstTheWorkingFolderAndOptionsSkipped) {
    const QList<QUrl> files =
        SingleInstance::filesFromArguments({"team.n2n", "--verbose", "/abs/x.n2n", "file:///tmp/y.n2n",
                                            "https://example.com/z", "", "../up.n2n"},
                                           "/home/ada/Downloads");
    EXPECT_EQ(files, (QList<QUrl>{QUrl::fromLocalFile("/home/ada/Downloads/team.n2n"),
                                  QUrl::fromLocalFile("/abs/x.n2n"), QUrl("file:///tmp/y.n2n"),
                                  QUrl::fromLocalFile("/home/ada/up.n2n")}));
}
