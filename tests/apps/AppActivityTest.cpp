/*
 * Drives AppActivity over a made-up process tree with a clock the tests move by hand, so the
 * numbers it books can be worked out exactly. A test writes process folders, calls sample(),
 * advances the clock, rewrites the folders and samples again, then reads the result by application
 * key and time slot. The first reading of a process is only a starting point: CPU time and bytes
 * are booked as differences from the reading before. The later tests cover what reaches the JSON
 * file, how a damaged one is handled and how the slots add up to a summary.
 */
#include "apps/AppActivity.h"
#include "support/ListNotices.h"
#include "support/ManualClock.h"
#include "support/ScopedCalendar.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// A /proc of the test's making: each process a folder with stat, io,
// statm, cgroup and an exe link.
class ActivityFixture : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(proc());
        activity = std::make_unique<AppActivity>(data(), clock, proc());
        // A Flatpak id wins over the path of the executable. Paths under /opt/editor/ share one
        // key, so their figures are summed in one bucket; an empty key means the process belongs
        // to no application and is left out.
        activity->keyFor = [](const QString& exe, const QString& flatpak) -> QString {
            if (!flatpak.isEmpty())
                return QStringLiteral("flatpak:") + flatpak;
            return exe.startsWith(QLatin1String("/opt/editor/")) ? QStringLiteral("/apps/editor") : QString();
        };
    }
    QString proc() const { return dir.path() + QStringLiteral("/proc"); }
    QString data() const { return dir.path() + QStringLiteral("/data"); }
    // Seconds in one clock tick: at 100 ticks a second, 210 ticks are 2.1 s.
    static double tick() { return 1.0 / double(sysconf(_SC_CLK_TCK)); }

    // The counters are running totals, not amounts to add. Calling it again with the same pid
    // overwrites the folder as the next reading; a different `start` makes it another process that
    // took over the pid.
    void process(int pid, const char* exe, quint64 cpuTicks, quint64 read, quint64 written, qint64 ownKB,
                 quint64 start = 100, const char* cgroup = "0::/user.slice/session-1.scope\n") {
        const QString p = proc() + u'/' + QString::number(pid);
        QDir().mkpath(p);
        // utime is field 14 and stime 15, starttime 22; the name holds a space and a parenthesis.
        QByteArray stat = QByteArray::number(pid) + " (odd (name)) S";
        // The S above is field 3, so the loop goes on from 4. With stime at 0, cpuTicks is the
        // whole CPU count.
        for (int field = 4; field <= 22; ++field) {
            quint64 value = field == 14 ? cpuTicks : field == 15 ? 0 : field == 22 ? start : 1;
            stat += ' ' + QByteArray::number(value);
        }
        write(p + QStringLiteral("/stat"), stat + " 0 0\n");
        write(p + QStringLiteral("/io"), "rchar: 5\nwchar: 5\nread_bytes: " + QByteArray::number(read) +
                                             "\nwrite_bytes: " + QByteArray::number(written) + "\n");
        // Resident pages, of which 30 are shared: the process's own are the rest.
        const qint64 own = ownKB * 1024 / sysconf(_SC_PAGESIZE);
        // With 4 KiB pages, 300 KB gives 75 own pages, written as 105 resident and 30 shared. A
        // size that is no whole number of pages is rounded down: 10 KB becomes 2.
        write(p + QStringLiteral("/statm"), "9999 " + QByteArray::number(own + 30) + " 30 12 0 800 0\n");
        write(p + QStringLiteral("/cgroup"), cgroup);
        // QFile::link does not replace an existing name, so a second call for the pid has to
        // remove the old link first. The target need not exist.
        QFile::remove(p + QStringLiteral("/exe"));
        QFile::link(QString::fromLatin1(exe), p + QStringLiteral("/exe"));
    }
    void gone(int pid) { QDir(proc() + u'/' + QString::number(pid)).removeRecursively(); }
    // A failed ASSERT_TRUE leaves only this function; the caller carries on.
    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    qint64 slot() const { return clock.now().toSecsSinceEpoch() / AppActivity::slotSeconds; }
    // A missing key or slot gives a default bucket, so comparing a field with zero does not show
    // that the bucket exists.
    AppActivity::Bucket bucket(const QString& key) const { return activity->days().value(key).value(slot()); }

    TempDir dir;
    // One minute into a five-minute slot, so two advances of 60 seconds stay within it.
    ManualClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 1), Qt::UTC)};
    std::unique_ptr<AppActivity> activity;
};

TEST_F(ActivityFixture, TheFirstSampleRecordsMemoryAndTheNextBooksDifferences) {
    process(10, "/opt/editor/bin/editor", 100, 1000, 2000, 300);
    process(11, "/opt/editor/lib/helper", 50, 0, 0, 200);
    process(12, "/usr/bin/bash", 999, 0, 0, 100); // no application's
    activity->sample();
    // Both editor processes count: 300 + 200 KB. CPU and bytes stay at zero, having no earlier
    // reading to differ from.
    EXPECT_EQ(bucket("/apps/editor"), (AppActivity::Bucket{0, 500 * 1024, 0, 0}));
    EXPECT_EQ(activity->days().size(), 1);

    clock.advance(60);
    process(10, "/opt/editor/bin/editor", 300, 1500, 2600, 100);
    process(11, "/opt/editor/lib/helper", 60, 10, 0, 200);
    activity->sample();
    const AppActivity::Bucket b = bucket("/apps/editor");
    // 300 - 100 ticks from the first process and 60 - 50 from the second.
    EXPECT_NEAR(b.cpu, 210 * tick(), 1e-9);
    EXPECT_EQ(b.read, 510);
    EXPECT_EQ(b.written, 600);
    // The second sample finds only 100 + 200 KB, which must not lower the 500 already there.
    EXPECT_EQ(b.memory, 500 * 1024) << "the slot keeps the highest level";
}

TEST_F(ActivityFixture, CountersGoingDownBookNothingAndAFlatpakCountsByItsId) {
    process(20, "/opt/editor/bin/editor", 500, 500, 500, 10);
    process(30, "/app/bin/paint", 10, 0, 0, 10, 100,
            "0::/user.slice/app-flatpak-org.example.Paint-4242.scope\n");
    activity->sample();
    clock.advance(60);
    // The id now belongs to a younger process with smaller counters.
    process(20, "/opt/editor/bin/editor", 5, 1, 1, 10, 900);
    process(30, "/app/bin/paint", 30, 0, 0, 10, 100,
            "0::/user.slice/app-flatpak-org.example.Paint-4242.scope\n");
    activity->sample();
    // From 500 ticks down to 5: neither a negative difference nor the younger process's own 5
    // ticks are booked.
    EXPECT_EQ(bucket("/apps/editor").cpu, 0);
    EXPECT_EQ(bucket("/apps/editor").read, 0);
    EXPECT_NEAR(bucket("flatpak:org.example.Paint").cpu, 20 * tick(), 1e-9);
    clock.advance(60);
    process(20, "/opt/editor/bin/editor", 15, 1, 1, 10, 900);
    activity->sample();
    EXPECT_NEAR(bucket("/apps/editor").cpu, 10 * tick(), 1e-9)
        << "the new counters became the starting point";
}

TEST_F(ActivityFixture, OnlyADayIsKeptAndItSurvivesARestart) {
    process(10, "/opt/editor/bin/editor", 1, 0, 0, 10);
    activity->sample();
    const qint64 first = slot();
    // The process is still there, so the application gets new slots while its first one ages
    // towards the limit.
    clock.advance(AppActivity::slotSeconds * (AppActivity::retainedSlots - 1));
    activity->sample();
    EXPECT_TRUE(activity->days().value("/apps/editor").contains(first)) << "287 slots back is still today";
    clock.advance(AppActivity::slotSeconds);
    activity->sample();
    EXPECT_FALSE(activity->days().value("/apps/editor").contains(first));
    // Without the process nothing new is booked, and the advance takes all the old slots out of
    // range. The application's key must go too, not stay with an empty list.
    gone(10);
    clock.advance(AppActivity::slotSeconds * AppActivity::retainedSlots);
    activity->sample();
    EXPECT_TRUE(activity->days().isEmpty()) << "an app idle for a day is gone";

    process(10, "/opt/editor/bin/editor", 1, 0, 0, 10);
    activity->sample();
    activity->save();
    AppActivity again(data(), clock, proc());
    EXPECT_EQ(again.days(), activity->days());
}

TEST_F(ActivityFixture, EverySamplesFifthWritesTheFile) {
    process(10, "/opt/editor/bin/editor", 1, 0, 0, 10);
    for (int i = 1; i <= 4; ++i) {
        activity->sample();
        // dirty() counts the samples since the last write, even when the process's counters have
        // not moved.
        EXPECT_EQ(activity->dirty(), i);
    }
    EXPECT_FALSE(QFile::exists(activity->file()));
    activity->sample();
    EXPECT_EQ(activity->dirty(), 0);
    EXPECT_TRUE(QFile::exists(activity->file()));
}

TEST_F(ActivityFixture, AnUnreadableFileIsKeptAsideAndTheUserToldOnce) {
    QDir().mkpath(data());
    const QString path = data() + QStringLiteral("/activity.json");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"days\": [not json");
    }
    // The fixture's own instance was built before the damaged file was written, so another one is
    // needed to meet it.
    AppActivity damaged(data(), clock, proc());
    QStringList messages;
    ListNotices notices{messages};
    damaged.setNotices(notices);
    process(10, "/opt/editor/bin/editor", 1, 0, 0, 10);
    damaged.sample();
    damaged.save();
    damaged.save();
    ASSERT_EQ(messages.size(), 1);
    const QStringList kept = QDir(data()).entryList({QStringLiteral("activity-unreadable-*.json")});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(messages.first().contains(kept.first()));
    QFile old(data() + u'/' + kept.first());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("{\"days\": [not json"));
    // The new file holds what was sampled since.
    EXPECT_EQ(AppActivity(data(), clock, proc()).days(), damaged.days());
}

TEST(ActivityFile, ABucketMissingAKeyDiscardsTheWholeFile) {
    struct Case {
        const char* json;
        bool loads;
    } cases[] = {
        {R"({"/a":{"100":{"cpu":1.5,"memory":2,"read":3,"written":4}}})", true},
        {R"({"/a":{"100":{"cpu":1.5,"memory":2,"read":3}}})", false},
        {R"({"/a":{"1x":{"cpu":1,"memory":2,"read":3,"written":4}}})", false},
        {R"([1,2])", false},
        {"{", false},
    };
    // One bad entry rejects everything: a bucket without "written", a slot number that does not
    // parse, a root that is no object, or JSON cut short.
    for (const Case& c : cases)
        EXPECT_EQ(AppActivity::decode(c.json).has_value(), c.loads) << c.json;
}

TEST_F(ActivityFixture, TheSummaryHasTotalsHoursAndPeaks) {
    // 09:01 UTC: the current hour started at 09:00; the window at 10:00 the day before.
    const qint64 hour = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC).toSecsSinceEpoch();
    // 23 hours back, so that cell 0 of the 24 hourly ones starts at 10:00 yesterday and cell 23 at
    // 09:00 today.
    const qint64 window = hour - 82800;
    AppActivity::Days days;
    auto& slots = days["/apps/editor"];
    slots[(window - 3600) / 300] = {5, 10, 1, 1}; // before the window: totals and peak only
    slots[(window + 3600) / 300] = {2, 50, 0, 0}; // hour 1
    slots[(window + 7200) / 300] = {2, 20, 0, 0}; // hour 2 ties hour 1: the earlier wins
    slots[(hour + 7200) / 300] = {1, 0, 0, 0};    // ahead of the clock: the last hour
    QDir().mkpath(data());
    write(data() + QStringLiteral("/activity.json"), AppActivity::encode(days));
    ScopedCalendar zone{"UTC", QStringLiteral("en_GB")};
    AppActivity loaded(data(), clock, proc());
    const auto summary = loaded.summary("/apps/editor");
    ASSERT_TRUE(summary);
    // 5 + 2 + 2 + 1: the slots before the window and ahead of the clock count in the total as
    // well.
    EXPECT_DOUBLE_EQ(summary->cpu, 10);
    EXPECT_EQ(summary->peakMemory, 50);
    EXPECT_EQ(summary->peakAt, QDateTime::fromSecsSinceEpoch((window + 3600) / 300 * 300, Qt::UTC));
    EXPECT_DOUBLE_EQ(summary->hourly[1], 2);
    // Two hours ahead would be cell 25; it is put in the last cell instead.
    EXPECT_DOUBLE_EQ(summary->hourly[23], 1);
    // Cells 1 and 2 both hold 2. The 5 seconds from before the window belong to no cell, so they
    // cannot win.
    EXPECT_EQ(summary->busiestHour, QDateTime::fromSecsSinceEpoch(window + 3600, Qt::UTC));
    EXPECT_FALSE(loaded.summary("/apps/none"));
}

} // namespace
