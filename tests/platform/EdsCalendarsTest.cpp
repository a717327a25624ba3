// The calendar store against a real Evolution Data Server in a private D-Bus
// session (tests/support/with-evolution-data-server.sh), and without any bus.

#include "platform/linux/desktop/EdsCalendars.h"
#include "support/EdsPersonalCalendar.h"
#include "support/ScopedCalendar.h"
#include "support/WidgetTesting.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

QDateTime utc(int y, int m, int d, int h, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

// Waits for the answer to one request of `calendars`.
struct Answer {
    std::optional<CalendarSnapshot> snapshot;
    bool failed = false;

    static Answer of(Calendars& calendars, const QDateTime& start, const QDateTime& end, int waitMs = 30000) {
        Answer answer;
        bool done = false;
        quint64 id = 0;
        QObject context;
        QObject::connect(&calendars, &Calendars::fetched, &context,
                         [&](quint64 request, const CalendarSnapshot& s) {
                             if (request == id) {
                                 answer.snapshot = s;
                                 done = true;
                             }
                         });
        QObject::connect(&calendars, &Calendars::fetchFailed, &context, [&](quint64 request) {
            if (request == id) {
                answer.failed = true;
                done = true;
            }
        });
        id = calendars.fetch(start, end);
        widgettest::spinUntil([&] { return done; }, waitMs);
        return answer;
    }
};

class EdsCalendarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariable("TALLYO_TEST_EDS") != QLatin1String("1"))
            GTEST_SKIP() << "needs the private calendar store of with-evolution-data-server.sh";
    }
    ScopedCalendar zone{"Europe/London", QStringLiteral("en_GB")};
};

// The services' processes, as the script names them.
QList<pid_t> servicePids() {
    QList<pid_t> pids;
    for (const QString& pid :
         qEnvironmentVariable("TALLYO_EDS_PIDS").split(QLatin1Char(' '), Qt::SkipEmptyParts))
        pids << pid_t(pid.toInt());
    return pids;
}

} // namespace

// One test fills the calendar and reads it back in several windows: the
// services start once per run, and the events stay for the later checks.
TEST_F(EdsCalendarsTest, ReadsTheFilledCalendarInOrderWithRecurrencesAndNotices) {
    PersonalCalendar personal;
    ASSERT_TRUE(personal.ready()) << personal.message();
    // As GNOME Calendar writes it.
    ASSERT_TRUE(personal.setColor("rgb(52,101,164)"));
    ASSERT_TRUE(personal.addSampleDay());
    ASSERT_TRUE(personal.add("UID:untitled\r\n"
                             "DTSTART:20260611T080000Z\r\nDTEND:20260611T090000Z"));

    EdsCalendars calendars(std::chrono::seconds(30));
    bool probed = false;
    QObject::connect(&calendars, &Calendars::probed, [&] { probed = true; });
    EXPECT_EQ(calendars.access(), Calendars::Access::unknown);
    calendars.probe();
    ASSERT_TRUE(widgettest::spinUntil([&] { return probed; }, 30000));
    EXPECT_EQ(calendars.access(), Calendars::Access::granted);

    // Today, in London.
    const Answer day = Answer::of(calendars, utc(2026, 6, 9, 23), utc(2026, 6, 10, 23));
    ASSERT_TRUE(day.snapshot) << "failed: " << day.failed;
    bool listed = false;
    for (const CalendarInfo& c : day.snapshot->calendars) {
        if (c.id == personal.id()) {
            listed = true;
            EXPECT_EQ(c.colorHex, "#3465a4");
        }
    }
    EXPECT_TRUE(listed);

    QList<CalendarOccurrence> occurrences = day.snapshot->occurrences;
    std::stable_sort(occurrences.begin(), occurrences.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    const QString prefix = personal.id() + QLatin1Char('/');
    const QList<CalendarOccurrence> expected{
        {prefix + "holiday", QStringLiteral("Holiday"), utc(2026, 6, 9, 23), utc(2026, 6, 10, 23), true,
         personal.id()},
        {prefix + "standup", QStringLiteral("Standup"), utc(2026, 6, 10, 8, 30), utc(2026, 6, 10, 9), false,
         personal.id()},
        {prefix + "review", QStringLiteral("Weekly review"), utc(2026, 6, 10, 13), utc(2026, 6, 10, 14),
         false, personal.id()},
    };
    EXPECT_EQ(occurrences, expected);

    // Tomorrow: the untitled event has no title at all.
    const Answer tomorrow = Answer::of(calendars, utc(2026, 6, 10, 23), utc(2026, 6, 11, 23));
    ASSERT_TRUE(tomorrow.snapshot);
    ASSERT_EQ(tomorrow.snapshot->occurrences.size(), 1);
    EXPECT_EQ(tomorrow.snapshot->occurrences[0].title, std::nullopt);
    EXPECT_EQ(tomorrow.snapshot->occurrences[0].start, utc(2026, 6, 11, 8));

    // The weekly event keeps 14:00 local across the change to winter time.
    const Answer autumn = Answer::of(calendars, utc(2026, 10, 14, 0), utc(2026, 11, 1, 0));
    ASSERT_TRUE(autumn.snapshot);
    QList<QDateTime> starts;
    for (const auto& o : autumn.snapshot->occurrences)
        starts << o.start;
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts,
              (QList<QDateTime>{utc(2026, 10, 14, 13), utc(2026, 10, 21, 13), utc(2026, 10, 28, 14)}));

    // A new event is news.
    bool changed = false;
    QObject::connect(&calendars, &Calendars::changed, [&] { changed = true; });
    ASSERT_TRUE(
        personal.add("UID:later\r\nSUMMARY:Later\r\nDTSTART:20260610T180000Z\r\nDTEND:20260610T190000Z"));
    EXPECT_TRUE(widgettest::spinUntil([&] { return changed; }, 10000));
    const Answer again = Answer::of(calendars, utc(2026, 6, 9, 23), utc(2026, 6, 10, 23));
    ASSERT_TRUE(again.snapshot);
    EXPECT_EQ(again.snapshot->occurrences.size(), 4);

    // A meeting called off keeps its place but says so; one read of a window
    // past midnight gives both days' events.
    ASSERT_TRUE(personal.add("UID:called-off\r\nSUMMARY:Called off\r\nSTATUS:CANCELLED\r\n"
                             "DTSTART:20260612T230000Z\r\nDTEND:20260612T233000Z"));
    ASSERT_TRUE(personal.add("UID:after-midnight\r\nSUMMARY:After midnight\r\nSTATUS:CONFIRMED\r\n"
                             "DTSTART:20260612T230500Z\r\nDTEND:20260612T233000Z"));
    QList<std::optional<CalendarSnapshot>> reads;
    QObject context;
    // 23:55 to 00:15 in London.
    fetchOnce(calendars, utc(2026, 6, 12, 22, 55), utc(2026, 6, 12, 23, 15), &context,
              [&](const std::optional<CalendarSnapshot>& s) { reads << s; });
    ASSERT_TRUE(widgettest::spinUntil([&] { return !reads.isEmpty(); }, 30000));
    ASSERT_TRUE(reads[0]);
    QList<std::pair<QString, bool>> status;
    for (const CalendarOccurrence& o : reads[0]->occurrences)
        status << std::pair(o.title.value_or(QString()), o.cancelled);
    std::sort(status.begin(), status.end());
    EXPECT_EQ(status, (QList<std::pair<QString, bool>>{{"After midnight", false}, {"Called off", true}}));
}

// A store that stops answering: probes and reads fail at the deadline, the
// caller's thread keeps running, and the store works again once it answers.
TEST_F(EdsCalendarsTest, HungServiceFailsAtTheDeadline) {
    const QList<pid_t> pids = servicePids();
    if (pids.isEmpty())
        GTEST_SKIP() << "the script did not name the services' processes";
    {
        EdsCalendars impatient(std::chrono::milliseconds(500));
        for (pid_t pid : pids)
            ASSERT_EQ(kill(pid, SIGSTOP), 0);
        struct Resume {
            QList<pid_t> pids;
            ~Resume() {
                for (pid_t pid : pids)
                    kill(pid, SIGCONT);
            }
        } resume{pids};

        QElapsedTimer timer;
        timer.start();
        bool probed = false;
        QObject::connect(&impatient, &Calendars::probed, [&] { probed = true; });
        impatient.probe();
        const Answer read = Answer::of(impatient, utc(2026, 6, 9, 23), utc(2026, 6, 10, 23), 10000);
        EXPECT_TRUE(read.failed);
        EXPECT_TRUE(widgettest::spinUntil([&] { return probed; }, 10000));
        EXPECT_EQ(impatient.access(), Calendars::Access::denied);
        EXPECT_LT(timer.elapsed(), 5000);
    }
    EdsCalendars patient(std::chrono::seconds(30));
    const Answer read = Answer::of(patient, utc(2026, 6, 9, 23), utc(2026, 6, 10, 23));
    EXPECT_TRUE(read.snapshot);
}

// No session bus at all (the CTest entry points it nowhere): denied, and
// reads fail instead of hanging.
TEST(EdsCalendarsWithoutBus, AccessIsDeniedAndReadsFail) {
    if (qEnvironmentVariable("TALLYO_TEST_NO_BUS") != QLatin1String("1"))
        GTEST_SKIP() << "needs a run without a session bus";
    EdsCalendars calendars(std::chrono::seconds(10));
    bool probed = false;
    QObject::connect(&calendars, &Calendars::probed, [&] { probed = true; });
    calendars.probe();
    ASSERT_TRUE(widgettest::spinUntil([&] { return probed; }, 15000));
    EXPECT_EQ(calendars.access(), Calendars::Access::denied);
    const Answer read = Answer::of(calendars, utc(2026, 6, 9, 23), utc(2026, 6, 10, 23), 15000);
    EXPECT_TRUE(read.failed);
}
