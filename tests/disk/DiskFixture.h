/*
 * Builds a DiskScanner over a temporary home with fakes for the Trash, sounds, clock and defaults.
 * A test either runs a scan with scanAndWait() or puts in a ready report with useReport(), then
 * accepts a pending question with confirmNow() and waits for the move. The scanner works with the
 * members declared above it, so their order and the destructor's steps both matter.
 */
#pragma once

#include "disk/Cleared.h"
#include "disk/DiskScanner.h"
#include "support/ListNotices.h"

#include "DiskTesting.h"
#include "support/FakeSounds.h"
#include "support/FakeTrash.h"
#include "support/FakeUserDefaults.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include <QThreadPool>

#include <memory>

// A page model over a temporary home with a fake Trash.
struct DiskFixture {
    TempDir home;
    FakeTrash trash;
    FakeSounds sounds;
    ManualClock clock{QDateTime(QDate(2027, 1, 10), QTime(9, 0), Qt::UTC)};
    FakeUserDefaults defaults;
    // Built from the defaults and the clock, so it must be declared after them, just as notices
    // must follow messages.
    Cleared cleared{defaults, clock};
    QStringList messages;
    ListNotices notices{messages};
    QStringList revealed;
    std::unique_ptr<DiskScanner> disk;

    DiskFixture() {
        // Each path gets the same volume figures, 1000 and 400 MiB, so results do not hang on the
        // machine's disk. Revealing a path only notes it and reports success.
        DiskServices s{trash,
                       sounds,
                       clock,
                       DiskEngine::Places::forHome(home.path(), {}),
                       {home.path()},
                       [](const QString&) {
                           return std::optional<VolumeSpace>(VolumeSpace{1000 * 1048576LL, 400 * 1048576LL});
                       },
                       [this](const QString& p) {
                           revealed << p;
                           return true;
                       },
                       {},
                       2};
        disk = std::make_unique<DiskScanner>(std::move(s), cleared);
        disk->setNotices(notices);
    }

    // Background work of the model ends before the fakes it uses.
    ~DiskFixture() {
        // Members are destroyed only after this body, so a job still in the pool finds the fakes
        // alive until waitForDone() returns.
        disk.reset();
        QThreadPool::globalInstance()->waitForDone();
    }

    QString path(const QString& relative) const { return home.file(relative); }

    bool scanAndWait() {
        disk->scan();
        return diskTesting::waitFor([&] { return std::holds_alternative<DiskScanner::Done>(disk->phase()); });
    }

    // A report with these clean-up items, by group.
    void useReport(const QList<std::pair<CleanGroupID, DiskItem>>& items) {
        DiskReport r;
        // One empty group for each id, so that int(id) is the group's index below. This needs
        // all() to list the ids in the order of their values, from 0.
        for (const CleanGroupID id : CleanGroups::all())
            r.groups.append({id, {}});
        for (const auto& [id, item] : items)
            r.groups[int(id)].items.append(item);
        disk->setReportForTest(r);
    }

    // Accepts the pending question as a press of its button would, and does nothing when there is
    // none.
    void confirmNow() {
        if (!disk->confirm())
            return;
        // The action is copied out first, because clearing the question destroys the stored one.
        // Clearing before the call also keeps any new question that the action may set.
        const auto action = disk->confirm()->action;
        disk->setConfirm(std::nullopt);
        action();
    }

    bool waitForMove() {
        return diskTesting::waitFor([&] { return !disk->trashing(); });
    }
};
