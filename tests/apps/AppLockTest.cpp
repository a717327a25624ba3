/*
 * Drives an AppLock with a fake workspace, a scripted owner check and a clock that the tests
 * advance, and reads the outcome from the minimised windows, the prompt, the settings and the
 * notices. Bringing a locked app to the front minimises its window and asks the owner; success
 * activates the window again, failure leaves it hidden. Leaving an unlocked app records the time,
 * and relockIdle or the next activation compares that with the relock time. The later tests
 * recognise a locked program by its process instead of its window class, and work out which
 * program a desktop entry starts.
 */
#include "apps/AppLock.h"
#include "model/Store.h"
#include "platform/DesktopEntries.h"
#include "support/FakeOwnerAuthentication.h"
#include "support/FakeWorkspace.h"
#include "support/FifoWriter.h"
#include "support/ListNotices.h"
#include "support/ScriptedDialogs.h"
#include "support/StoreEnvironment.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

// Xlib's macros come last.
#include "support/X11Client.h"

namespace {

using Phase = LockPrompt::Phase;
using Result = OwnerAuthentication::Result;

// Two applications with one window each; "editor" is locked.
class AppLockFixture : public ::testing::Test {
protected:
    // The callbacks, the delays and the locked editor are all in place before attach, so the lock
    // starts out with its final setup. A derived fixture has to call this first.
    void SetUp() override {
        workspace.windowList = QList<WindowInfo>{window(1, 101, "Editor"), window(2, 202, "Mail")};
        lock.appIDForClass = [](const QString& cls) { return cls.toLower(); };
        // Only the editor has a name. For any other app the empty string makes the lock fall back
        // to the id, which is why a notice below reads "mail locked".
        lock.appNameForID = [](const QString& id) {
            return id == QLatin1String("editor") ? QStringLiteral("Editor") : QString();
        };
        lock.setNotices(notices);
        // Even with no delay the prompt is still there right after an answer, so tests can read
        // its last phase first and then wait for it to go.
        lock.successLingerMs = 0;
        lock.failureLingerMs = 0;
        lock.rehideMs = 0;
        store.updateSettings([](Preferences& p) { p.lockedApps = {QStringLiteral("editor")}; });
        lock.attach(&store, &prompts);
    }
    static WindowInfo window(quint64 id, qint64 pid, const char* cls) {
        WindowInfo w;
        w.id = id;
        w.ownerPid = pid;
        w.ownerIdentifier = QString::fromLatin1(cls);
        return w;
    }
    // Passes the raw window class, not the app id, so that an activation goes through
    // appIDForClass as well. The pid has to match one in windowList for the activation to belong
    // to that window.
    void bringToFront(const char* cls, qint64 pid) {
        workspace.activate(RunningApp{pid, QString::fromLatin1(cls)});
    }
    // Unlocks the editor through the prompt and moves on to the mail.
    void unlockEditorThenLeave() {
        // The fake answers within the activation unless hold is set, so unlocked() can be read
        // without waiting. A failed ASSERT ends this helper only; the test that called it carries
        // on.
        bringToFront("Editor", 101);
        ASSERT_EQ(lock.unlocked().size(), 1);
        bringToFront("Mail", 202);
        ASSERT_TRUE(lock.leftAt().contains(QStringLiteral("editor")));
    }
    // The second pass picks up events that were posted while the first was being handled.
    void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    StoreEnvironment env;
    Store store{env.services()};
    LockPrompts prompts;
    FakeWorkspace workspace;
    FakeOwnerAuthentication auth;
    // Comes after the workspace, the check and the clock that its constructor takes, and after the
    // store and prompts it is attached to, so it is destroyed before them.
    AppLock lock{workspace, &auth, env.clock};
    QStringList messages;
    ListNotices notices{messages};
};

TEST_F(AppLockFixture, ALockedAppIsMinimisedAtOnceAndOpensAfterTheOwnerCheck) {
    // Holding the answer keeps the question open until auth.answer, so the scanning phase can be
    // seen.
    auth.hold = true;
    // Drops whatever was minimised during SetUp, so that window 1 can get into the list only
    // through the activation below.
    workspace.iconified.clear();
    bringToFront("Editor", 101);
    EXPECT_TRUE(workspace.iconified.contains(1)) << "hidden before the check is answered";
    ASSERT_TRUE(prompts.lockPrompt());
    EXPECT_EQ(prompts.lockPrompt()->title, QStringLiteral("Editor"));
    EXPECT_EQ(prompts.lockPrompt()->phase, Phase::scanning);
    EXPECT_EQ(auth.reasons, QStringList{QStringLiteral("unlock Editor")});
    EXPECT_EQ(lock.authenticating(), QStringLiteral("editor"));

    ASSERT_TRUE(auth.answer(Result::success));
    EXPECT_EQ(prompts.lockPrompt()->phase, Phase::success);
    EXPECT_EQ(prompts.lockPrompt()->subtitle, QStringLiteral("Unlocked"));
    ASSERT_TRUE(waitUntil([&] { return !prompts.lockPrompt(); }));
    // The exact list shows that the window was brought back once and that no other window was
    // activated.
    EXPECT_EQ(workspace.activated, QList<quint64>{1});
    EXPECT_TRUE(lock.unlocked().contains(QStringLiteral("editor")));
    EXPECT_FALSE(lock.authenticating());
}

TEST_F(AppLockFixture, AFailedCheckLeavesTheAppHiddenAndTheNextActivationAsksAgain) {
    auth.result = Result::failed;
    bringToFront("Editor", 101);
    EXPECT_EQ(prompts.lockPrompt()->subtitle, QStringLiteral("Stays locked"));
    EXPECT_EQ(prompts.lockPrompt()->phase, Phase::failure);
    ASSERT_TRUE(waitUntil([&] { return !prompts.lockPrompt(); }));
    EXPECT_TRUE(workspace.activated.isEmpty());
    EXPECT_TRUE(lock.unlocked().isEmpty());
    // Going to the mail first makes the editor's return a new activation. The count of two is the
    // refused question plus the one asked now.
    bringToFront("Mail", 202);
    bringToFront("Editor", 101);
    EXPECT_EQ(auth.reasons.size(), 2);
}

TEST_F(AppLockFixture, UnlockedAppsRelockByTheirTimeInTheBackground) {
    // 4294967296 cut to 32 bits is 0 and 2147483648 becomes negative, which would mean at once and
    // never. An hour away must not relock, while 2000 years, or 1,051,200,000 minutes, must. The
    // bound therefore has to lie between 60 and 1,051,200,000 minutes, which is below both of the
    // first two numbers.
    struct Case {
        qint64 relockMinutes;
        double awaySeconds;
        bool relocked;
    } cases[] = {
        {5, 4 * 60, false},     // back after four minutes: still open
        {5, 5 * 60, true},      // exactly the relock time
        {0, 1, true},           // zero: the next check after any deactivation
        {-1, 48 * 3600, false}, // never by time
        // Numbers past int's range, as a hand-edited file may hold: neither
        // wrapped to 0 (relock at once) nor to a negative (never), but bounded.
        {4294967296, 3600, false},
        {2147483648, 3600, false},
        {2147483648, 2000.0 * 365 * 86400, true},
        {std::numeric_limits<qint64>::max(), 2000.0 * 365 * 86400, true},
    };
    for (const Case& c : cases) {
        store.updateSettings([&](Preferences& p) { p.relockMinutes = c.relockMinutes; });
        // Ends the unlock of the case before, so that each case starts from a locked editor. The
        // reasons are cleared afterwards, so the first one counted is this case's own unlock.
        lock.lockAll();
        auth.reasons.clear();
        unlockEditorThenLeave();
        env.clock.advance(c.awaySeconds);
        // The timer tick and the next activation agree.
        EXPECT_EQ(lock.shouldRelock(lock.leftAt().value(QStringLiteral("editor"))), c.relocked)
            << c.relockMinutes;
        bringToFront("Editor", 101);
        // One reason is the unlock in the helper; a second appears only if the time away was
        // enough. With 5 minutes set, 240 s gives 1 and 300 s gives 2.
        EXPECT_EQ(auth.reasons.size(), c.relocked ? 2 : 1)
            << c.relockMinutes << " min, " << c.awaySeconds << " s";
        EXPECT_FALSE(lock.leftAt().contains(QStringLiteral("editor")))
            << "an activation within the time restarts the background clock";
        // Lets queued work of this case, such as closing the prompt, finish before the next case
        // changes the settings.
        settle();
    }
}

TEST_F(AppLockFixture, TheRelockTickLocksWithoutPromptingAndSparesTheFrontApp) {
    unlockEditorThenLeave();
    EXPECT_TRUE(lock.relockTimerActive());
    workspace.iconified.clear();
    // relockMinutes is not set here, so the store's default applies; this test relies on it being
    // five minutes or less.
    env.clock.advance(5 * 60);
    // Called directly, so the test does not have to wait for the real timer, which does not follow
    // the fake clock.
    lock.relockIdle();
    EXPECT_TRUE(lock.unlocked().isEmpty());
    EXPECT_TRUE(lock.leftAt().isEmpty());
    EXPECT_TRUE(workspace.iconified.contains(1));
    EXPECT_FALSE(lock.relockTimerActive()) << "nothing left to watch costs nothing";
    // The single reason is the first unlock: the tick hides and locks, but asks nothing.
    EXPECT_EQ(auth.reasons.size(), 1);
}

TEST_F(AppLockFixture, QuittingTheLastWindowForgetsTheUnlock) {
    unlockEditorThenLeave();
    // Window 1 of process 101 gives way to window 3 of process 103. The unlock survives because it
    // belongs to the app id, not to a window or process.
    workspace.windowList = QList<WindowInfo>{window(3, 103, "Editor"), window(2, 202, "Mail")};
    workspace.changeWindows();
    EXPECT_TRUE(lock.unlocked().contains(QStringLiteral("editor"))) << "another instance keeps it";
    // No window maps to "editor" any more, so both its unlock and its background time go. Starting
    // it again would need a new check.
    workspace.windowList = QList<WindowInfo>{window(2, 202, "Mail")};
    workspace.changeWindows();
    EXPECT_TRUE(lock.unlocked().isEmpty());
    EXPECT_TRUE(lock.leftAt().isEmpty());
}

TEST_F(AppLockFixture, SleepOrScreenLockLocksEverything) {
    unlockEditorThenLeave();
    workspace.iconified.clear();
    // No time has passed on the clock, so the editor is locked by this call and not by its relock
    // time. The mail is not in lockedApps and its window stays up.
    lock.lockAll();
    EXPECT_TRUE(lock.unlocked().isEmpty());
    EXPECT_TRUE(workspace.iconified.contains(1));
    EXPECT_FALSE(workspace.iconified.contains(2));
}

TEST_F(AppLockFixture, ASecondLockedAppWhileAskingIsOnlyHidden) {
    store.updateSettings([](Preferences& p) { p.lockedApps.append(QStringLiteral("mail")); });
    auth.hold = true;
    bringToFront("Editor", 101);
    // Adding the mail to the settings already minimises its window, so the list is emptied to make
    // the activation below prove itself.
    workspace.iconified.clear();
    bringToFront("Mail", 202);
    EXPECT_TRUE(workspace.iconified.contains(2));
    // Only one question is open at a time. The mail is hidden without a second reason, and the
    // prompt goes on showing the editor.
    EXPECT_EQ(auth.reasons.size(), 1);
    EXPECT_EQ(prompts.lockPrompt()->appID, QStringLiteral("editor"));
}

TEST_F(AppLockFixture, LockingAddsOnceAndNeverTheProgramItself) {
    lock.lock(QStringLiteral("mail"));
    lock.lock(QStringLiteral("mail"));
    // The program's own id is turned down without a notice, so the second call for the mail and
    // this one both leave the single message as it is.
    lock.lock(AppLock::ownBundleID);
    EXPECT_EQ(store.settings().lockedApps, (QStringList{QStringLiteral("editor"), QStringLiteral("mail")}));
    EXPECT_EQ(messages, QStringList{QStringLiteral("mail locked")});
    EXPECT_TRUE(workspace.iconified.contains(2));
}

// Five answers are queued and used in order: cancelled, a .desktop file without an entry, an entry
// under another extension, a FIFO and a real entry. Only the last is locked, and its id is the
// file name without ".desktop", giving "org.example.Mail".
TEST_F(AppLockFixture, ChoosingAnAppLocksItsDesktopEntryAndNothingElse) {
    TempDir dir;
    const QString mail =
        dir.write("org.example.Mail.desktop", "[Desktop Entry]\nType=Application\nName=Mail\n");
    const QString notes = dir.write("notes.desktop", "just some notes\n");
    const QString script = dir.write("mail.sh", "[Desktop Entry]\n");
    // A FIFO is refused without waiting on it.
    const QString pipe = dir.file("pipe.desktop");
    // The pipe offers a valid entry under a valid name, so what turns it down is the kind of file
    // and not its contents.
    FifoWriter fifo(pipe, "[Desktop Entry]\nType=Application\nName=Pipe\n");
    ASSERT_TRUE(fifo.made());

    ScriptedDialogs dialogs;
    for (const std::optional<QString>& answer : {std::optional<QString>(), std::optional(notes), std::optional(script),
                                                 std::optional(pipe), std::optional(mail)})
        dialogs.answerOpen(answer);
    for (int i = 0; i < 5; ++i)
        lock.chooseApp(dialogs);
    EXPECT_EQ(store.settings().lockedApps,
              (QStringList{QStringLiteral("editor"), QStringLiteral("org.example.Mail")}));
    // Every call has asked, so the refused answers were really given and turned down.
    ASSERT_EQ(dialogs.openRequests.size(), 5u);
    EXPECT_EQ(dialogs.openRequests.front().extension, "desktop");
    EXPECT_EQ(dialogs.openRequests.front().acceptTitle, "Lock");
}

// The lock follows the answer, and a lock gone meanwhile is never called back.
TEST_F(AppLockFixture, ChoosingAnAppLocksOnlyOnceAnsweredAndNeverForALockGone) {
    TempDir dir;
    const QString mail =
        dir.write("org.example.Mail.desktop", "[Desktop Entry]\nType=Application\nName=Mail\n");
    ScriptedDialogs dialogs;
    dialogs.holdAnswers = true;
    dialogs.answerOpen(mail);

    auto gone = std::make_unique<AppLock>(workspace, &auth, env.clock);
    gone->attach(&store, &prompts);
    // The dialog now holds a callback into a lock that is destroyed on the next line. Answering it
    // later must neither reach that lock nor change the settings.
    gone->chooseApp(dialogs);
    gone.reset();
    dialogs.answerHeld();
    EXPECT_EQ(store.settings().lockedApps, QStringList{QStringLiteral("editor")});

    // Gone while the question is up, answered at once after.
    dialogs.holdAnswers = false;
    gone = std::make_unique<AppLock>(workspace, &auth, env.clock);
    gone->attach(&store, &prompts);
    // Destroys the lock from inside its own chooseApp call, before the answer arrives, so nothing
    // after the question may touch the lock's members.
    dialogs.whileAsking = [&gone] { gone.reset(); };
    dialogs.answerOpen(mail);
    gone->chooseApp(dialogs);
    // The hook would otherwise run again at the next question.
    dialogs.whileAsking = nullptr;
    EXPECT_EQ(store.settings().lockedApps, QStringList{QStringLiteral("editor")});
    dialogs.holdAnswers = true;

    // The same answer given to a lock that still exists does lock the app, which shows that the
    // two cases above failed to lock for the right reason.
    dialogs.answerOpen(mail);
    lock.chooseApp(dialogs);
    EXPECT_EQ(store.settings().lockedApps, QStringList{QStringLiteral("editor")})
        << "locked before the answer";
    dialogs.answerHeld();
    EXPECT_EQ(store.settings().lockedApps,
              (QStringList{QStringLiteral("editor"), QStringLiteral("org.example.Mail")}));
}

TEST_F(AppLockFixture, ALockAddedToTheSettingsElsewhereHidesTheAppAtOnce) {
    workspace.iconified.clear();
    // Goes through the store and not through lock.lock, so the lock has to notice the change
    // itself. It acts only on ids that were not in the list before.
    store.updateSettings([](Preferences& p) { p.lockedApps.append(QStringLiteral("mail")); });
    EXPECT_TRUE(workspace.iconified.contains(2));
    EXPECT_FALSE(workspace.iconified.contains(1)) << "the editor was locked already";
}

TEST_F(AppLockFixture, RemovingALockAsksTheOwnerFirst) {
    auth.result = Result::failed;
    lock.removeLock(QStringLiteral("editor"));
    EXPECT_EQ(auth.reasons, QStringList{QStringLiteral("stop locking Editor")});
    EXPECT_EQ(prompts.lockPrompt()->subtitle, QStringLiteral("Stays locked"));
    // The refused prompt has to be gone before the next removal is asked for, so that the two do
    // not overlap.
    ASSERT_TRUE(waitUntil([&] { return !prompts.lockPrompt(); }));
    EXPECT_TRUE(lock.isLocked(QStringLiteral("editor")));

    auth.result = Result::success;
    lock.removeLock(QStringLiteral("editor"));
    EXPECT_EQ(prompts.lockPrompt()->title, QStringLiteral("Remove lock"));
    EXPECT_EQ(prompts.lockPrompt()->subtitle, QStringLiteral("Lock removed"));
    // The prompt can say "Lock removed" before the id leaves the list, so the list is waited for.
    ASSERT_TRUE(waitUntil([&] { return !lock.isLocked(QStringLiteral("editor")); }));
    EXPECT_TRUE(workspace.activated.isEmpty()) << "the app is left where it is";
}

TEST_F(AppLockFixture, NoWayToAskTellsAndStaysLocked) {
    // With no means of asking, the lock stays shut: the user gets a notice and a failed prompt,
    // and nothing is unlocked.
    auth.available = false;
    bringToFront("Editor", 101);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Can't verify it's you on this computer")});
    EXPECT_EQ(prompts.lockPrompt()->phase, Phase::failure);
    EXPECT_TRUE(lock.unlocked().isEmpty());
}

TEST_F(AppLockFixture, TheLockableListSkipsLockedDuplicatesAndSortsByName) {
    workspace.windowList = QList<WindowInfo>{window(1, 101, "Editor"), window(2, 202, "zeta"),
                                             window(4, 204, "Alpha"), window(5, 205, "zeta")};
    // The four windows give the ids editor, zeta, alpha and zeta. The editor is locked already and
    // the second zeta is a duplicate, which leaves alpha and zeta in that order though zeta's
    // window comes first.
    const QList<AppLock::Lockable> apps = lock.lockableRunningApps();
    ASSERT_EQ(apps.size(), 2);
    EXPECT_EQ(apps[0].id, QStringLiteral("alpha"));
    EXPECT_EQ(apps[1].id, QStringLiteral("zeta"));
}

// The locked editor runs from a file in a temporary folder; a process with
// another window class runs that file, a link to it, a copy or something else.
class AppLockProgramFixture : public AppLockFixture {
protected:
    void SetUp() override {
        AppLockFixture::SetUp();
        program = dir.write("bin/editor", bytes);
        // Reads lockedExecutable anew at each call, so a test can change what the editor's entry
        // starts by setting that member. A Program names either an executable or a Flatpak id; an
        // empty one names no program.
        lock.programOf = [this](const QString& id) {
            if (id == QLatin1String("editor"))
                return AppLock::Program{lockedExecutable, {}};
            if (id == QLatin1String("org.example.Sketch"))
                return AppLock::Program{{}, QStringLiteral("org.example.Sketch")};
            return AppLock::Program{};
        };
        lockedExecutable = QFileInfo(program).canonicalFilePath();
        // Comes after programOf is set, because the lock acts on a settings change at once.
        store.updateSettings([](Preferences& p) { p.lockedApps.append(QStringLiteral("org.example.Sketch")); });
    }
    // What the workspace reads of a process that runs `path`.
    static ProcessImage imageOf(const QString& path, const QString& flatpak = {}) {
        // stat follows symbolic links, so the identity is that of the file itself, in line with
        // the canonical path below.
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        ProcessImage image;
        image.executable = QFileInfo(path).canonicalFilePath();
        image.flatpakID = flatpak;
        image.contentPath = path;
        image.device = quint64(st.st_dev);
        image.inode = quint64(st.st_ino);
        image.size = qint64(st.st_size);
        // Whole seconds are widened to 64 bits before they are multiplied: 2 s and 5 ns make
        // 2000000005.
        image.modifiedNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
        return image;
    }

    TempDir dir;
    // The literal is split because a hex escape takes in every hex digit after it, and the E would
    // become part of the number. The whole comes to 4 + 5000 + 6 = 5010 bytes.
    QByteArray bytes = QByteArray("\x7f" "ELF") + QByteArray(5000, 'e') + "editor";
    QString program;
    QString lockedExecutable;
};

TEST_F(AppLockProgramFixture, ALockedProgramIsKnownByItsProcessWhateverItsNameOrClass) {
    const QString hardLink = dir.file("elsewhere/notes");
    QDir().mkpath(dir.file("elsewhere"));
    // A hard link shares device and inode with the original, whereas the copy below has an inode
    // of its own and can be matched only by its contents.
    ASSERT_EQ(::link(QFile::encodeName(program).constData(), QFile::encodeName(hardLink).constData()), 0);
    const QString copy = dir.write("elsewhere/writer", bytes);
    QByteArray changed = bytes;
    // Changes one byte among the filler, so the size stays at 5010 and comparing sizes alone would
    // wrongly match.
    changed[100] = 'x';
    const QString sameSize = dir.write("elsewhere/other", changed);
    const QString longer = dir.write("elsewhere/longer", bytes + "!");
    // Holds the editor's bytes under an interpreter's name. Its case makes it the locked
    // executable too, so only the name can keep its window from being hidden.
    const QString python = dir.write("bin/python3.11", bytes);

    const struct {
        const char* what;
        ProcessImage process;
        QString locked; // what the editor's entry starts
        bool hidden;
    } cases[] = {
        {"the program itself", imageOf(program), lockedExecutable, true},
        {"a hard link under another name", imageOf(hardLink), lockedExecutable, true},
        {"a byte copy under another name", imageOf(copy), lockedExecutable, true},
        {"another program of the same size", imageOf(sameSize), lockedExecutable, false},
        {"another program", imageOf(longer), lockedExecutable, false},
        {"an interpreter starts many programs", imageOf(python), QFileInfo(python).canonicalFilePath(), false},
        {"the locked Flatpak", imageOf(longer, "org.example.Sketch"), lockedExecutable, true},
        {"another Flatpak running the same file", imageOf(program, "org.example.Other"), lockedExecutable,
         false},
    };
    quint64 window = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lockedExecutable = c.locked;
        lock.lockAll();
        // Each case gets a new window and pid, 11 with 311 and then 12 with 312, so nothing
        // remembered about an earlier process can decide a later one.
        ++window;
        const qint64 pid = qint64(window) + 300;
        workspace.processes.insert(pid, c.process);
        // The local counter hides the helper of the same name, hence this->window. The class
        // "Other" maps to an id that is not locked, so only the process can give the program away.
        workspace.windowList = QList<WindowInfo>{this->window(window, pid, "Other"), this->window(2, 202, "Mail")};
        workspace.iconified.clear();
        auth.reasons.clear();
        auth.hold = true;
        bringToFront("Other", pid);
        EXPECT_EQ(workspace.iconified.contains(window), c.hidden);
        EXPECT_EQ(auth.reasons.size(), c.hidden ? 1 : 0);
        // Closes the question, if there was one, so that the next case can ask its own.
        auth.answer(Result::failed);
        bringToFront("Mail", 202);
        settle();
    }
}

TEST_F(AppLockProgramFixture, AnUnlockedCopyIsOneAppWithTheOriginal) {
    const QString copy = dir.write("elsewhere/writer", bytes);
    workspace.processes.insert(101, imageOf(program));
    // "Writer" becomes the id "writer", which is not in lockedApps; the copy is tied to the editor
    // by its contents alone.
    workspace.processes.insert(303, imageOf(copy));
    workspace.windowList = QList<WindowInfo>{window(1, 101, "Editor"), window(3, 303, "Writer"),
                                             window(2, 202, "Mail")};
    unlockEditorThenLeave();
    // The copy's window goes with the original's: locked again together.
    workspace.iconified.clear();
    env.clock.advance(5 * 60);
    // Only the editor was unlocked and left, yet both windows must be minimised, as the copy
    // shares the original's lock state.
    lock.relockIdle();
    EXPECT_TRUE(workspace.iconified.contains(1));
    EXPECT_TRUE(workspace.iconified.contains(3));
    EXPECT_FALSE(workspace.iconified.contains(2));
}

TEST(AppLockPrograms, AnEntryStartsItsResolvedExecutableOrItsFlatpak) {
    TempDir dir;
    const QString real = dir.write("opt/editor/editor-bin", "#!/bin/true\n");
    QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString link = dir.file("editor");
    ASSERT_TRUE(QFile::link(real, link));
    // The entry names the link, while the result must name the file behind it. The canonical form
    // also resolves links in the temporary folder's own path.
    const QString canonical = QFileInfo(real).canonicalFilePath();
    // Field codes such as %F are dropped, and so are a leading env and its assignments. For
    // flatpak run the options are passed over and the app id is taken, not the --command value. An
    // empty command gives an empty Program.
    const struct {
        QString exec;
        AppLock::Program expected;
    } cases[] = {
        {link + " %F", {canonical, {}}},
        {"env GDK_BACKEND=x11 " + link, {canonical, {}}},
        {"/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=sketch org.example.Sketch %U",
         {{}, "org.example.Sketch"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        DesktopEntry entry;
        entry.id = QStringLiteral("org.example.Editor");
        entry.exec = c.exec;
        EXPECT_EQ(AppLock::programOfEntry(entry), c.expected) << c.exec.toStdString();
    }
}

} // namespace
