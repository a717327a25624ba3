/*
 * Runs SaveDebouncer on real timers and counts its due signals, for a single change and for a
 * steady stream of them. Qt timers fire only while events are processed, so both helpers run the
 * loop by hand: one for a fixed time, to show that nothing more comes, the other until a condition
 * holds.
 */
#include "platform/SaveDebouncer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace {

void processEventsFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

template <typename Done> bool waitFor(Done done, int ms = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Asked once more, so a condition met in the final round still counts.
    return done();
}

TEST(SaveDebouncer, OneChangeGivesOneSaveAndThenNoTimer) {
    SaveDebouncer debouncer(100, 1000);
    int saves = 0;
    QObject::connect(&debouncer, &SaveDebouncer::due, [&] { ++saves; });
    EXPECT_FALSE(debouncer.isPending()) << "nothing runs at rest";
    debouncer.schedule();
    EXPECT_TRUE(debouncer.isPending());
    ASSERT_TRUE(waitFor([&] { return saves > 0; }));
    EXPECT_FALSE(debouncer.isPending());
    // Three times the 100 ms wait, enough for a second save to show up if one were pending.
    processEventsFor(300);
    EXPECT_EQ(saves, 1);

    debouncer.schedule();
    debouncer.cancel();
    EXPECT_FALSE(debouncer.isPending());
    processEventsFor(300);
    EXPECT_EQ(saves, 1) << "a cancelled save does not come";
}

// Changes closer together than the quiet wait: a save still comes while they
// go on, and the last changes are saved once they stop.
TEST(SaveDebouncer, AStreamOfChangesIsSavedWhileItLasts) {
    // A change every 40 ms never leaves 200 ms of quiet, and 60 changes take about 2400 ms, so a
    // save during the stream cannot come from a quiet spell.
    SaveDebouncer debouncer(200, 600);
    int saves = 0;
    int changes = 0;
    int changesAtFirstSave = -1;
    int changesAtLastSave = -1;
    QObject::connect(&debouncer, &SaveDebouncer::due, [&] {
        if (++saves == 1)
            changesAtFirstSave = changes;
        changesAtLastSave = changes;
    });
    QTimer stream;
    stream.setInterval(40);
    QObject::connect(&stream, &QTimer::timeout, [&] {
        ++changes;
        debouncer.schedule();
    });
    stream.start();
    waitFor([&] { return changes >= 60; }, 60000);
    stream.stop();
    EXPECT_GE(saves, 1) << "saved before the stream ended";
    EXPECT_GT(changesAtFirstSave, 0);
    EXPECT_LT(changesAtFirstSave, 60);
    ASSERT_TRUE(waitFor([&] { return !debouncer.isPending(); }));
    EXPECT_EQ(changesAtLastSave, changes) << "the last changes are saved after the stream";
}

} // namespace
