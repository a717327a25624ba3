/*
 * Starts a small window program as real processes and checks that AppLock minimises the locked
 * program's window under any of the tested names and classes, but leaves a different program
 * alone. SetUp writes a desktop entry into a temporary directory, wires the lock's lookups to it
 * and marks that entry as locked. The test then runs copies and links of the program one at a
 * time, finding each window by its process ID. The fake authentication holds each request until
 * the test answers it, so the window can be checked while the question is open.
 */
#include "apps/AppLock.h"
#include "model/Store.h"
#include "platform/linux/X11Workspace.h"
#include "platform/linux/XdgDesktopEntries.h"
#include "support/FakeOwnerAuthentication.h"
#include "support/StoreEnvironment.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

// Xlib's macros come last.
#include "support/X11Client.h"

namespace {

// Runs the event loop as the program does, waiting between events (so the
// workspace's reader of its own connection sees every event), until
// `condition` holds or `timeoutMs` passed.
bool runUntil(const std::function<bool()>& condition, int timeoutMs = 20000) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    poll.start(20);
    // The loop is the receiver, so a shot still pending when the condition ends the wait early is
    // dropped together with the loop.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    // Either timer may have ended the loop, so the condition is asked once more. The result is its
    // state now, and a condition that held only for a moment can still give false.
    return condition();
}

// A locked application whose program is started again under other names and
// classes, as real processes under a real window manager (openbox, from
// tests/support/xvfb.sh --wm).
class X11WmAppLock : public ::testing::Test {
protected:
    void SetUp() override {
        // The members are already constructed here, with or without a display, so their
        // connections are asserted only after this check. A skip leaves out the test body, but
        // TearDown still runs, with nothing in `started`.
        if (!hasTestDisplay() || !hasTestWindowManager() ||
            QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs the Xvfb and openbox of tests/support/xvfb.sh --wm";
        ASSERT_TRUE(x.display);
        ASSERT_TRUE(workspace.isConnected());
        program = dir.file("bin/locked-editor");
        QDir().mkpath(dir.file("bin"));
        QDir().mkpath(dir.file("other"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TALLYO_TEST_WINDOW), program));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The entry describes the program both by path and by class. The window program's default
        // class is its file name with the first letter raised, locked-editor to Locked-editor, so
        // a plain start matches StartupWMClass and a start with --class does not.
        dir.write("applications/org.example.Locked.desktop",
                  "[Desktop Entry]\nType=Application\nName=Locked Editor\nExec=" + program.toUtf8() +
                      " %F\nStartupWMClass=Locked-editor\n");

        lock.appIDForClass = [this](const QString& cls) {
            const auto entry = entries.forWindowClass(cls);
            return entry ? entry->id : QString();
        };
        lock.appNameForID = [this](const QString& id) {
            const auto entry = entries.forId(id);
            return entry ? entry->name : QString();
        };
        // This lookup goes from the ID to the program in the entry and does not involve a window's
        // class, which the cases below change at will.
        lock.programOf = [this](const QString& id) {
            const auto entry = entries.forId(id);
            return entry ? AppLock::programOfEntry(*entry) : AppLock::Program{};
        };
        lock.rehideMs = 0;
        lock.failureLingerMs = 0;
        auth.hold = true;
        store.updateSettings([](Preferences& p) { p.lockedApps = {QStringLiteral("org.example.Locked")}; });
        // Attached last, when the lookups, the held authentication and the list of locked apps are
        // all in place.
        lock.attach(&store, &prompts);
    }
    void TearDown() override {
        // The window program never ends by itself. Waiting after the kill lets QProcess collect
        // the child before it is deleted; for a process the test has already ended, both calls do
        // nothing.
        for (QProcess* p : started) {
            p->kill();
            p->waitForFinished(10000);
            delete p;
        }
    }

    // Starts `path` with `args` and waits for its window; 0 when none came.
    Window start(const QString& path, const QStringList& args = {}) {
        auto* process = new QProcess;
        // Recorded before the start, so TearDown frees the process even when it fails to start,
        // and inFront() can take the last entry as the current one.
        started.append(process);
        process->start(path, args);
        if (!process->waitForStarted(10000))
            return 0;
        const qint64 pid = process->processId();
        Window found = 0;
        // Managed, though perhaps minimised by the lock already.
        runUntil([&] {
            // The window is found by the process ID it carries, since its name and class differ
            // from case to case. Windows that have no _NET_WM_PID are passed over.
            for (const unsigned long w : x.longs(x.root, "_NET_CLIENT_LIST", XA_WINDOW)) {
                const auto owner = x.longs(Window(w), "_NET_WM_PID", XA_CARDINAL);
                if (!owner.empty() && qint64(owner.front()) == pid)
                    found = Window(w);
            }
            return found != 0;
        });
        return found;
    }
    bool inFront(Window w) {
        const auto front = workspace.frontApplication();
        // The process ID is compared with the one started last, so this answers only for the
        // newest window and needs at least one started process.
        return front && front->pid == started.last()->processId() && x.viewable(w);
    }

    X11Client x;
    // The order of these members matters: `entries` reads `dir`, `store` is built from `env`, and
    // `lock` takes `workspace`, `auth` and the clock of `env`. Destruction runs the other way, so
    // the lock goes before what it refers to.
    TempDir dir;
    QString program;
    XdgDesktopEntries entries{QStringList{dir.file("applications")}};
    StoreEnvironment env;
    Store store{env.services()};
    LockPrompts prompts;
    X11Workspace workspace;
    FakeOwnerAuthentication auth;
    AppLock lock{workspace, &auth, env.clock};
    QList<QProcess*> started;
};

TEST_F(X11WmAppLock, TheLockedProgramIsHiddenUnderAnyNameOrClass) {
    // The copy has the same bytes in a file of its own, the hard link is the same file under a
    // second path, and the symbolic link leads back to the first path. Comparing paths alone would
    // miss the first two.
    const QString copy = dir.file("other/notes");
    ASSERT_TRUE(QFile::copy(program, copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString hardLink = dir.file("other/writer");
    ASSERT_EQ(::link(QFile::encodeName(program).constData(), QFile::encodeName(hardLink).constData()), 0);
    const QString symlink = dir.file("other/viewer");
    ASSERT_TRUE(QFile::link(program, symlink));
    // Another program: one byte more.
    const QString different = dir.file("other/different");
    {
        // The inner scope closes `target` before it is run: its bytes are written out, and Linux
        // refuses to execute a file that is still open for writing.
        QFile source(program);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QFile target(different);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write(source.readAll() + QByteArray(1, '\0'));
    }
    QFile::setPermissions(different, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const struct {
        const char* what;
        QString path;
        QStringList args;
        bool locked;
    } cases[] = {
        {"as installed", program, {}, true},
        {"with another class", program, {"--class", "Other"}, true},
        {"copied under another name", copy, {}, true},
        {"hard-linked under another name", hardLink, {"--class", "Writer"}, true},
        {"through a symbolic link", symlink, {}, true},
        {"another program", different, {"--class", "Other"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one lock and one authentication, so each starts locked again and with no
        // reasons left from the case before.
        lock.lockAll();
        auth.reasons.clear();
        const Window w = start(c.path, c.args);
        ASSERT_NE(w, 0u);
        // openbox gives a new window the focus; the lock may have hidden it
        // already, and asking for it again then would only race the lock.
        const auto settled = [&] { return workspace.windowIconified(w) || inFront(w); };
        if (!runUntil(settled, 5000))
            x.activate(w);
        ASSERT_TRUE(runUntil(settled));
        if (c.locked) {
            EXPECT_TRUE(runUntil([&] { return workspace.windowIconified(w); })) << "minimised";
            runUntil([] { return false; }, 300);
            EXPECT_TRUE(workspace.windowIconified(w)) << "and kept so";
            // Comparing the whole list also shows that there was exactly one request, and that it
            // used the entry's name even when the window had another class.
            EXPECT_EQ(auth.reasons, QStringList{QStringLiteral("unlock Locked Editor")});
        } else {
            // Whatever the lock would do, it does while handling the activation.
            runUntil([] { return false; }, 500);
            EXPECT_FALSE(workspace.windowIconified(w));
            EXPECT_TRUE(auth.reasons.isEmpty());
        }
        // Ends the held request as failed, so nothing is unlocked for the next case. The process
        // is then killed, and 200 ms of events give the workspace time to notice that the window
        // is gone.
        auth.answer(OwnerAuthentication::Result::failed);
        started.last()->kill();
        started.last()->waitForFinished(10000);
        runUntil([] { return false; }, 200);
    }
}

} // namespace
