/*
 * Steps the motions of the task views by hand and compares them with the spring that should drive
 * them. In the roll test each case yields a Rolling, a shown widget with its digit roll and a
 * change that alters its text; expectRollFrames then makes the change and checks progress and
 * offset at fixed times. The other tests cover changes that must not roll and the symbol
 * replacement of the timer and completion buttons. Two clocks are at work: the store's clock
 * decides which text is shown, and the driver's time decides how far a motion has come.
 */
#include "DetailHarness.h"
#include "TaskPageHarness.h"
#include "support/ManualAnimationDriver.h"
#include "tasks/TaskRow.h"
#include "tasks/TimeCard.h"
#include "tasks/TrackedToday.h"
#include "ui/Motion.h"
#include "ui/Spring.h"
#include "ui/SymbolReplace.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace tasktest;

namespace {

// A widget on screen whose text rolls: what changes it, and its roll.
struct Rolling {
    std::shared_ptr<QWidget> keep; // owns the widget
    QWidget* shown = nullptr;      // drawn for the frames
    std::function<const DigitRoll&()> roll;
    std::function<void()> change;
    // Sets the sign of the expected offset: an upward roll brings the new text in from +1 to 0, a
    // downward one from -1 to 0.
    DigitRoll::Direction direction = DigitRoll::Direction::up;
};

// Holds the roll's spring frame by frame and saves the start, the middle
// and the end; checks the incoming text's offset against the spring.
void expectRollFrames(ManualAnimationDriver& driver, const Rolling& r, const QString& name) {
    // Read before the change, since the roll must later name this text as its previous one.
    const QString before = r.roll().text();
    r.change();
    const DigitRoll& roll = r.roll();
    // A failed ASSERT leaves only this function; the calling loop carries on after it.
    ASSERT_NE(roll.text(), before) << "the change shows a new text";
    ASSERT_TRUE(roll.rolling());
    EXPECT_EQ(roll.previous(), before);
    const Spring& spring = roll.animation()->spring();
    const double sign = r.direction == DigitRoll::Direction::up ? 1.0 : -1.0;
    driver.advance(0);
    motiontest::frame(*r.shown, name + "-start");
    int at = 0;
    // The times count from the start while the driver takes steps, so it moves 60 ms and then 90
    // ms to reach 150.
    for (const int ms : {60, 150}) {
        driver.advance(ms - at);
        at = ms;
        EXPECT_NEAR(roll.progress(), spring.displacement(ms / 1000.0), 1e-9) << ms;
        // The offset is what the spring still has to cover: at a displacement of 0.4 the new text
        // stands 0.6 away, or -0.6 when it rolls down.
        EXPECT_NEAR(roll.incomingOffset(), sign * (1.0 - spring.displacement(ms / 1000.0)), 1e-9) << ms;
    }
    motiontest::frame(*r.shown, name + "-middle");
    // settleDuration is in seconds; the cast drops a fraction of a millisecond, which the extra 20
    // ms more than make up.
    driver.advance(int(spring.settleDuration() * 1000) + 20);
    EXPECT_FALSE(roll.rolling());
    EXPECT_EQ(roll.progress(), 1.0);
    motiontest::frame(*r.shown, name + "-end");
}

class TaskMotionTest : public ::testing::Test {
protected:
    DetailHarness d; // its store serves every case
    ManualAnimationDriver driver;

    QUuid runningTask(const QString& title) {
        // An entry without an end is running. At 65 seconds the clock reads 01:05, so one second
        // more changes a digit, and 60 more turn 1m into 2m.
        const QUuid id = d.addTask(title, [&](JorvTask& t) { t.entries = {TimeEntry::make(d.clock.now().addSecs(-65))}; });
        return id;
    }
};

} // namespace

// Every live time of the task views rolls its changed digits on the snappy
// spring, upwards (the Pomodoro's countdown downwards), while shown.
TEST_F(TaskMotionTest, LiveTimesRollTheirChangedDigits) {
    const QUuid id = runningTask(QStringLiteral("Write the report"));
    struct Case {
        const char* name;
        // Runs only when the loop reaches the case, so the focus session of the last one isn't
        // started while the others are measured.
        std::function<Rolling()> make;
    } cases[] = {
        {"task-row-time",
         [&] {
             auto row = std::make_shared<TaskRow>(*d.store, d.clock, TaskNavigation{}, d.task(id));
             row->resize(420, row->sizeHint().height());
             row->show();
             TaskRow* r = row.get();
             // The return type has to be spelled out: a deduced one would drop the reference and
             // hand back a copy.
             return Rolling{row, r, [r]() -> const DigitRoll& { return r->time()->roll(); },
                            [this, r] {
                                d.clock.advance(1);
                                r->time()->tick();
                            }};
         }},
        {"tracked-today",
         [&] {
             auto w = std::make_shared<TrackedToday>(*d.store, d.clock);
             w->show();
             TrackedToday* t = w.get();
             return Rolling{w, t, [t]() -> const DigitRoll& { return t->roll(); },
                            [this, t] {
                                d.clock.advance(60);
                                t->tick();
                            }};
         }},
        {"detail-running-time",
         [&] {
             DetailContent* c = d.open(id);
             DetailTimerButton* b = c->timerButton();
             // keep is empty, as the button belongs to the opened page and not to this case.
             return Rolling{{}, b, [b]() -> const DigitRoll& { return b->roll(); },
                            [this, b] {
                                d.clock.advance(1);
                                b->tick();
                            }};
         }},
        {"time-card-today",
         [&] {
             DetailContent* c = d.open(id);
             TimeCard* card = c->timeCard();
             return Rolling{{}, card, [card]() -> const DigitRoll& { return card->tileRoll(0); },
                            [this, c] {
                                d.clock.advance(60);
                                c->refresh();
                            }};
         }},
        {"time-card-sessions",
         [&] {
             DetailContent* c = d.open(id);
             TimeCard* card = c->timeCard();
             return Rolling{{}, card, [card]() -> const DigitRoll& { return card->tileRoll(2); },
                            [this, id] {
                                // A stop and a new start make up one change here: the tile goes
                                // from 1 session to 2, and to 3 when the loop repeats the change
                                // out of sight.
                                d.clock.advance(5);
                                d.store->toggleTimer(id); // stop
                                d.clock.advance(5);
                                d.store->toggleTimer(id); // a second session
                            }};
         }},
        {"pomodoro-countdown",
         [&] {
             d.store->startFocus(id);
             auto w = std::make_shared<PomodoroBanner>(*d.store, d.clock);
             w->resize(420, w->sizeHint().height());
             w->show();
             PomodoroBanner* b = w.get();
             Rolling r{w, b, [b]() -> const DigitRoll& { return b->countdownRoll(); },
                       [this, b] {
                           d.clock.advance(1);
                           b->tick();
                       }};
             r.direction = DigitRoll::Direction::down;
             return r;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rolling r = c.make();
        driver.advance(0);
        ASSERT_FALSE(r.roll().rolling()) << "nothing moves until a digit changes";
        expectRollFrames(driver, r, QString::fromLatin1(c.name));
        EXPECT_EQ(r.roll().animation()->spring(), springSnappy());

        // Out of sight a change takes its place at once.
        r.shown->window()->hide();
        r.change();
        EXPECT_FALSE(r.roll().rolling());
    }
}

TEST_F(TaskMotionTest, AResumedOrStoppedTimeChangesInPlace) {
    const QUuid id = d.addTask(QStringLiteral("Review"), [&](JorvTask& t) {
        // From 60 to 20 minutes ago, so 2400 seconds or 40m; later 120 running seconds make it
        // 42m.
        t.entries = {TimeEntry::make(d.clock.now().addSecs(-3600), d.clock.now().addSecs(-1200))};
    });
    TaskRow row(*d.store, d.clock, TaskNavigation{}, d.task(id));
    row.resize(420, row.sizeHint().height());
    row.show();
    driver.advance(0);
    EXPECT_EQ(row.time()->text(), QStringLiteral("40m"));
    // From the resting duration to the running clock and back: no roll.
    d.store->toggleTimer(id);
    // The same 40 minutes change their format from 40m to 40:00, which is no advance of digits.
    row.setTask(d.task(id));
    EXPECT_EQ(row.time()->text(), QStringLiteral("40:00"));
    EXPECT_FALSE(row.time()->roll().rolling());
    d.clock.advance(120);
    d.store->toggleTimer(id);
    row.setTask(d.task(id));
    EXPECT_EQ(row.time()->text(), QStringLiteral("42m"));
    EXPECT_FALSE(row.time()->roll().rolling());
}

// The row's play button and the detail page's timer button change their
// symbol by the replace effect on the snappy spring, both ways.
TEST_F(TaskMotionTest, TimerButtonsReplaceTheirSymbol) {
    const QUuid id = d.addTask(QStringLiteral("Call the bank"));
    TaskRow row(*d.store, d.clock, TaskNavigation{}, d.task(id));
    row.resize(420, row.sizeHint().height());
    row.show();
    // An idle row hides its play button until hover, and its symbol has to be visible in the
    // frames.
    widgettest::enter(row);
    DetailContent* page = d.open(id);
    driver.advance(500);
    struct Case {
        const char* name;
        QWidget* shown;
        std::function<const SymbolReplace&()> replace;
    } cases[] = {
        {"task-row-play", &row, [&]() -> const SymbolReplace& { return row.playSymbol(); }},
        {"detail-timer-symbol", page->timerButton(),
         [&]() -> const SymbolReplace& { return page->timerButton()->symbolReplace(); }},
    };
    // The first pass starts the timer and the second stops it, so each symbol is checked as the
    // new one and as the old one.
    for (const bool start : {true, false}) {
        d.store->toggleTimer(id);
        // The row draws the task it was last handed, so it needs the changed one; the page is told
        // to refresh instead.
        row.setTask(d.task(id));
        page->refresh();
        const QString symbol = start ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(c.replace().symbol(), symbol);
            EXPECT_EQ(c.replace().previous(), start ? QStringLiteral("play.fill") : QStringLiteral("pause.fill"));
            ASSERT_TRUE(c.replace().replacing());
        }
        driver.advance(0);
        const QString way = start ? QStringLiteral("-start") : QStringLiteral("-stop");
        for (const Case& c : cases)
            motiontest::frame(*c.shown, QString::fromLatin1(c.name) + way + "-0-start");
        driver.advance(90);
        const double d90 = springSnappy().displacement(0.09);
        for (const Case& c : cases) {
            EXPECT_NEAR(c.replace().progress(), d90, 1e-9) << c.name;
            // The new symbol grows from smallest at progress 0 to full size at 1; were smallest
            // 0.5, a progress of 0.6 would give 0.8.
            EXPECT_NEAR(c.replace().incomingScale(), SymbolReplace::smallest + (1 - SymbolReplace::smallest) * d90,
                        1e-9)
                << c.name;
            motiontest::frame(*c.shown, QString::fromLatin1(c.name) + way + "-1-middle");
        }
        // 90 ms have passed already, so the full settle time on top of them reaches the end in
        // spite of the cast.
        driver.advance(int(springSnappy().settleDuration() * 1000));
        for (const Case& c : cases) {
            EXPECT_FALSE(c.replace().replacing()) << c.name;
            motiontest::frame(*c.shown, QString::fromLatin1(c.name) + way + "-2-end");
        }
    }
    // Completing swaps the circle for the check the same way (while it bounces).
    driver.restart();
    d.store->toggleDone(id);
    row.setTask(d.task(id));
    EXPECT_EQ(row.completionSymbol().symbol(), QStringLiteral("checkmark.circle.fill"));
    ASSERT_TRUE(row.completionSymbol().replacing());
    driver.advance(0);
    driver.advance(90);
    EXPECT_NEAR(row.completionSymbol().progress(), springSnappy().displacement(0.09), 1e-9);
    motiontest::frame(row, "task-row-complete-middle");
    driver.advance(int(springSnappy().settleDuration() * 1000));
    EXPECT_FALSE(row.completionSymbol().replacing());

    // A row built anew shows its symbols without motion.
    TaskRow fresh(*d.store, d.clock, TaskNavigation{}, d.task(id));
    fresh.show();
    EXPECT_FALSE(fresh.playSymbol().replacing());
    EXPECT_FALSE(fresh.completionSymbol().replacing());
}
