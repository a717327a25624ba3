/*
 * Drives a UsageTracker by hand: a test puts an application in front, moves the clock and calls
 * tick, then reads the counted seconds from days(), apps() or total(). A manual clock, a fake
 * workspace and fake desktop entries stand in for the desktop, so hours of use pass in no real
 * time. What is saved goes to usage.json in a temporary directory, and a tracker made over an
 * existing file takes up its contents. Loading tests therefore write the file first and call
 * make() afterwards.
 */
#include "services/UsageTracker.h"
#include "support/FakeDesktopEntries.h"
#include "support/FakeWorkspace.h"
#include "support/ListNotices.h"
#include "support/ManualClock.h"
#include "support/ScopedCalendar.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The clock, workspace and entries are handed to the tracker when it is made, so they are declared
// before it and outlive it.
struct UsageFixture : ::testing::Test {
    ScopedCalendar calendar{"Europe/Berlin", QStringLiteral("en_GB")};
    TempDir dir;
    // 09:00 UTC is 10:00 in Berlin, far enough from midnight that a handful of ticks stays on
    // 2026-03-02.
    ManualClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC)};
    FakeWorkspace workspace;
    FakeDesktopEntries entries;
    std::unique_ptr<UsageTracker> tracker;
    QStringList messages;
    ListNotices notices{messages};

    void SetUp() override {
        entries.entries = {
            {"org.mozilla.firefox", "Firefox", "firefox", "firefox",
             "/usr/share/applications/org.mozilla.firefox.desktop"},
            {"org.gnome.TextEditor", "Text Editor", "", "",
             "/usr/share/applications/org.gnome.TextEditor.desktop"},
        };
        // The window class "firefox" leads to the first entry, so a test that chooses no
        // application counts for org.mozilla.firefox.
        front("firefox");
        tracker = make();
    }
    // Each call works on the same directory, so a second call acts like a restart of the program.
    // In `tracker = make()` the old tracker is destroyed only after the new one has been built.
    std::unique_ptr<UsageTracker> make() {
        auto t = std::make_unique<UsageTracker>(dir.path(), clock, workspace, entries);
        t->setNotices(notices);
        return t;
    }
    void front(const QString& windowClass, qint64 pid = 4242) {
        workspace.front = RunningApp{pid, windowClass};
    }
    // The activity clock's next run, `seconds` after the previous one.
    void tickAfter(double seconds, double idle = 0) {
        // The clock has to move first, because the tick measures its step up to the current time.
        clock.advance(seconds);
        tracker->tick(idle);
    }
    // The key follows the clock, so after midnight this reads the new day. A day or application
    // without an entry reads as 0.
    double today(const QString& id) const {
        return tracker->days().value(UsageTracker::dayKey(clock.now())).value(id);
    }
    // Text that does not parse gives an empty object, and savedSeconds then reads 0 for every
    // member.
    QJsonObject onDisk() const { return QJsonDocument::fromJson(dir.read("usage.json")).object(); }
    double savedSeconds(const char* day, const char* app) const {
        return onDisk().value("days").toObject().value(day).toObject().value(app).toDouble();
    }
};

// The cases run on one tracker and add up: the expected total goes 10, 25, 35, 35, 35, 45. The 300
// second gap adds only 15, and idleness stops the count from exactly 120 seconds on.
TEST_F(UsageFixture, TicksAddTheirStepCappedAndNotWhileIdle) {
    const struct {
        double gap;
        double idle;
        double added;
    } cases[] = {
        {10, 0, 10},     {300, 0, 15}, // the machine slept: one step at most
        {10, 119.9, 10},               // still active
        {10, 120, 0},                  // idle
        {-3600, 0, 0},                 // the clock was set back: nothing taken away
        {10, 0, 10},
    };
    double expected = 0;
    qint64 ticks = 0;
    for (const auto& c : cases) {
        tickAfter(c.gap, c.idle);
        expected += c.added;
        EXPECT_DOUBLE_EQ(today("org.mozilla.firefox"), expected) << "gap " << c.gap << " idle " << c.idle;
        // The tick count and the last time move on even when nothing is added. That is why the
        // case after the clock was set back by an hour adds its plain 10 seconds again.
        EXPECT_EQ(tracker->ticks(), ++ticks);
        EXPECT_EQ(tracker->last(), clock.now());
    }
}

TEST_F(UsageFixture, ApplicationsAreNamedByTheirDesktopEntry) {
    tickAfter(10);
    // The step goes to whatever is in front when the tick runs, so the front application changes
    // before the clock does.
    front("org.gnome.TextEditor");
    tickAfter(5);
    front("xterm"); // no entry: its window class
    tickAfter(3);
    EXPECT_EQ(tracker->apps(clock.now()),
              (QList<UsageTracker::AppSeconds>{
                  {"org.mozilla.firefox", 10}, {"org.gnome.TextEditor", 5}, {"xterm", 3}}));
    EXPECT_DOUBLE_EQ(tracker->total(clock.now()), 18);
    EXPECT_EQ(tracker->names().value("org.mozilla.firefox"), "Firefox");
    // Only names taken from a desktop entry are stored; for any other id, name() gives back the id
    // itself.
    EXPECT_FALSE(tracker->names().contains("xterm"));
    EXPECT_EQ(tracker->name("xterm"), "xterm");
    EXPECT_EQ(tracker->name("never.seen"), "never.seen");
    EXPECT_EQ(tracker->name("org.gnome.TextEditor"), "Text Editor");
}

TEST_F(UsageFixture, IconsComeFromTheEntryAndAreKept) {
    QImage png(8, 8, QImage::Format_ARGB32);
    png.fill(Qt::green);
    const QString iconFile = dir.file("editor.png");
    ASSERT_TRUE(png.save(iconFile));
    // Set after the tracker was made but before the icon is first asked for, so the entry must be
    // read at the time of the request.
    entries.entries[1].icon = iconFile;
    const QIcon icon = tracker->icon("org.gnome.TextEditor");
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(8, 8).toImage().pixelColor(4, 4), QColor(Qt::green));
    // With both the image and the entry gone, only an icon the tracker has kept can answer, and an
    // equal cacheKey shows it is the same one.
    QFile::remove(iconFile);
    entries.entries.clear();
    EXPECT_EQ(tracker->icon("org.gnome.TextEditor").cacheKey(), icon.cacheKey());
}

TEST_F(UsageFixture, AFirstNameIsKeptWhenTheEntryIsRenamed) {
    tickAfter(10);
    // The first tick has already stored "Firefox", so the second one finds a name and leaves it.
    entries.entries[0].name = "Firefox Nightly";
    tickAfter(10);
    EXPECT_EQ(tracker->name("org.mozilla.firefox"), "Firefox");
}

TEST_F(UsageFixture, NothingIsCountedForSkippedApplicationsOrThisProgram) {
    for (const char* id :
         {"com.apple.loginwindow", "com.apple.ScreenSaver.Engine", "app.tallyo.mac", "app.jorv.mac"}) {
        front(QString::fromLatin1(id));
        tickAfter(10);
    }
    // This window class normally counts, so only the process id can be the reason for leaving it
    // out.
    front("firefox", QCoreApplication::applicationPid());
    tickAfter(10);
    workspace.front.reset();
    tickAfter(10);
    front("");
    tickAfter(10);
    // The map has no day at all, not merely a day with zero seconds.
    EXPECT_TRUE(tracker->days().isEmpty());
}

TEST_F(UsageFixture, ATickJustAfterMidnightCountsForTheNewDay) {
    clock.set(QDateTime(QDate(2026, 3, 2), QTime(22, 59, 50), Qt::UTC));
    // A new tracker measures from the time it is made. The one from SetUp would measure from 09:00
    // UTC, and its first step would be capped at 15 instead of being 5.
    tracker = make();
    tickAfter(5);  // 23:59:55 in Berlin
    tickAfter(10); // 00:00:05: the whole step counts for the new day
    EXPECT_DOUBLE_EQ(tracker->days().value("2026-03-02").value("org.mozilla.firefox"), 5);
    EXPECT_DOUBLE_EQ(tracker->days().value("2026-03-03").value("org.mozilla.firefox"), 10);
}

TEST_F(UsageFixture, EverySixthTickSavesBeforeItsOwnTime) {
    for (int i = 0; i < 5; ++i)
        tickAfter(10);
    EXPECT_FALSE(QFile::exists(dir.file("usage.json")));
    // Being idle, this tick adds nothing itself, so the file and the memory both stand at 50 and
    // the restarted tracker can be compared with the running one.
    tickAfter(10, 500); // idle: still saves
    EXPECT_DOUBLE_EQ(savedSeconds("2026-03-02", "org.mozilla.firefox"), 50);
    EXPECT_EQ(onDisk().value("names").toObject().value("org.mozilla.firefox").toString(), "Firefox");

    auto restarted = make();
    EXPECT_EQ(restarted->days(), tracker->days());
    EXPECT_EQ(restarted->names(), tracker->names());
}

// The file is written again only when there is something new to write.
TEST_F(UsageFixture, ASixthTickWithNothingNewLeavesTheFileAlone) {
    // The cases share a tracker. Each runs two full rounds of ticksPerSave ticks, so the saving
    // tick is always the last of a round.
    const struct {
        const char* name;
        double idle;
        double hours; // before the ticks
        bool written;
    } cases[] = {
        {"idle all along", 500, 0, false},
        {"busy again", 0, 0, true},
        {"idle into the next day, which drops a day from the file", 500, 24, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < UsageTracker::ticksPerSave; ++i)
            tickAfter(10);
        tracker->save();
        // After the explicit save nothing is left to write, and with the file removed its mere
        // existence later shows whether a tick wrote it.
        ASSERT_TRUE(QFile::remove(dir.file("usage.json")));
        clock.advance(c.hours * 3600);
        for (int i = 0; i < UsageTracker::ticksPerSave; ++i)
            tickAfter(10, c.idle);
        EXPECT_EQ(QFile::exists(dir.file("usage.json")), c.written);
    }
}

TEST_F(UsageFixture, SavingKeepsSixtyDaysBackWhateverTheLocale) {
    // Digits, calendar and month names of the user's locale never reach the keys.
    for (const char* locale : {"en_US", "ar_EG", "fa_IR", "th_TH"}) {
        ScopedCalendar local{"Asia/Tehran", QString::fromLatin1(locale)};
        // Written anew for each locale, because the save of the previous round has already dropped
        // 2026-01-01 from it.
        dir.write("usage.json",
                  R"({"days":{"2026-01-01":{"a":1},"2026-01-02":{"a":2},"2026-03-02":{"a":3}},"names":{}})");
        tracker = make();
        clock.set(QDateTime(QDate(2026, 3, 3), QTime(9, 0), Qt::UTC)); // D = 2026-03-03, D-60 = 2026-01-02
        EXPECT_EQ(UsageTracker::dayKey(clock.now()), "2026-03-03") << locale;
        tracker->save();
        EXPECT_EQ(onDisk().value("days").toObject().keys(), (QStringList{"2026-01-02", "2026-03-02"}))
            << locale;
        EXPECT_EQ(tracker->days().size(), 3) << "memory is not pruned";
    }
}

// A file that does not decode leaves the tracker empty; the next save sets it
// aside and says where, once.
class DamagedUsage : public UsageFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(DamagedUsage, IsSetAsideAtTheNextSave) {
    const QByteArray damaged = GetParam();
    dir.write("usage.json", damaged);
    tracker = make();
    EXPECT_TRUE(tracker->days().isEmpty());
    EXPECT_TRUE(tracker->names().isEmpty());
    // Gives the save something of its own to write, so the fresh file can be told from the damaged
    // one.
    tickAfter(10);
    tracker->save();
    // The name carries the clock's time in seconds. The clock stands still between the save and
    // this line, so the test can work the name out.
    const QString aside = QStringLiteral("usage-unreadable-%1.json").arg(clock.now().toSecsSinceEpoch());
    EXPECT_EQ(dir.read(aside), damaged);
    EXPECT_DOUBLE_EQ(savedSeconds("2026-03-02", "org.mozilla.firefox"), 10);
    EXPECT_EQ(messages, QStringList{UsageTracker::unreadableMessage(dir.file(aside))});
    tracker->save();
    EXPECT_EQ(messages.size(), 1);
}

// In turn: cut-off JSON, an array at the top, no names, no days, seconds given as text, a day that
// is not an object, and a name that is not text.
INSTANTIATE_TEST_SUITE_P(UsageTracker, DamagedUsage,
                         ::testing::Values("{", "[]", R"({"days":{}})", R"({"names":{}})",
                                           R"({"days":{"2026-03-02":{"a":"ten"}},"names":{}})",
                                           R"({"days":{"2026-03-02":5},"names":{}})",
                                           R"({"days":{},"names":{"a":1}})"));

TEST_F(UsageFixture, UnknownMembersAreIgnored) {
    dir.write("usage.json", R"({"days":{"2026-03-02":{"a":4.5}},"names":{"a":"A"},"version":2})");
    tracker = make();
    EXPECT_DOUBLE_EQ(tracker->total(clock.now()), 4.5);
    EXPECT_EQ(tracker->name("a"), "A");
}

} // namespace
