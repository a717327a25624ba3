/*
 * Checks how one snapshot of the app's state becomes the two status wings beside the notch. Small
 * functions each switch one activity on in a WingInput, and a table lists, from highest to lowest
 * priority, the wings expected for them. The parameterised test runs each row alone and again with
 * the lower activities on. The remaining tests start from an idle input and cover states within
 * one activity and marks that combine, such as the keep-awake sun.
 */
#include "ui/StatusWings.h"

#include "ui/Colors.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Kind = LeftWing::Kind;
using Primary = LeftWing::Primary;
using RKind = RightWing::Kind;

// A fixed UTC time that the activities below offset, so elapsed and remaining times come out the
// same on any day and in any time zone.
const QDateTime kNow(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);

QColor hex(const char* t) {
    return colorFromHex(QString::fromLatin1(t));
}

// Each activity of the first-match order, switched on in an input.
void recording(WingInput& in) {
    in.recorder = WingInput::Recorder::recording;
    // Seconds, shown as minutes and seconds: 75 becomes 01:15.
    in.recordingElapsed = 75;
}
void transcribing(WingInput& in) {
    in.transcriberLive = true;
    in.meetingStart = kNow.addSecs(-125);
}
void focus(WingInput& in) {
    // Started 300 s ago with 900 s to go: the text shows the remaining 15:00 and the ring stands
    // at 300 / 1200 = 0.25.
    in.pomodoro = Pomodoro::focus(std::nullopt, kNow.addSecs(-300), kNow.addSecs(900));
}
void rest(WingInput& in) {
    // As with focus, the text counts down to the end: 240 s are left, so 04:00. This fills the
    // same field as focus(), so the later call of the two wins.
    in.pomodoro = Pomodoro::rest(kNow.addSecs(-60), kNow.addSecs(240));
}
void task(WingInput& in) {
    in.taskRunning = true;
    // Counted up from the start: 3725 s is 1 h, 2 min and 5 s, shown as 1:02:05 because hours
    // appear once there are any.
    in.runningEntryStart = kNow.addSecs(-3725);
    in.categoryColor = hex("#123456");
}
void room(WingInput& in) {
    // The shown time is the stored total plus the running stretch: 100 + 20 = 120 s, or 02:00.
    in.room = WingInput::Room{QStringLiteral("Standup"), 100, kNow.addSecs(-20)};
}
void track(WingInput& in) {
    in.trackPresent = true;
    in.trackPlaying = true;
    in.musicTint = hex("#AA3300");
}
void backdrop(WingInput& in) {
    in.backdropShowsInNotch = true;
    in.backdropSymbol = QStringLiteral("cloud.rain.fill");
    in.backdropTint = hex("#4DABF7");
    in.backdropSummary = QStringLiteral("Rain + Fire");
}
void keepAwake(WingInput& in) {
    in.keepAwakeOn = true;
    in.keepAwakeShort = QStringLiteral("25m");
}
void shelf(WingInput& in) {
    in.shelfJustAdded = true;
    in.shelfCount = 3;
}

// One activity and the wings it must produce. The colour is that of the right wing; an invalid
// QColor means that it isn't checked.
struct Row {
    const char* name;
    std::function<void(WingInput&)> activity;
    double width;
    Kind left;
    Primary primary;
    RKind right;
    QString text;
    QColor color;
};

// The parameter is an index into rows(), so a failure names one activity.
class WingTable : public ::testing::TestWithParam<int> {};

// The order is part of the test: a row must beat the rows after it. Adding or moving a row means
// adjusting the range at the instantiation and the index of focus in the test below.
const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"recording", recording, 84, Kind::recording, Primary::none, RKind::time, "01:15", hex("#FFC9C9")},
        {"transcription", transcribing, 84, Kind::notes, Primary::none, RKind::time, "02:05", hex("#C3FAE8")},
        {"focus", focus, 92, Kind::row, Primary::focusRing, RKind::time, "15:00", hex("#FFB3B3")},
        {"break", rest, 92, Kind::row, Primary::breakCup, RKind::time, "04:00", hex("#A9E8B4")},
        {"task", task, 80, Kind::row, Primary::taskDot, RKind::time, "1:02:05", QColor(255, 255, 255, 230)},
        {"room", room, 80, Kind::row, Primary::room, RKind::time, "02:00", hex("#A5D8FF")},
        {"track", track, 44, Kind::row, Primary::artwork, RKind::musicBars, "", hex("#AA3300")},
        {"backdrop", backdrop, 44, Kind::row, Primary::backdropSymbol, RKind::backdropBars, "",
         hex("#4DABF7")},
        {"keepAwake", keepAwake, 50, Kind::row, Primary::none, RKind::keepAwake, "25m",
         QColor(255, 255, 255, 230)},
        {"shelf", shelf, 40, Kind::row, Primary::shelfTray, RKind::shelfCount, "3", hex("#A5D8FF")},
        {"nothing", [](WingInput&) {}, 0, Kind::none, Primary::none, RKind::none, "", QColor()},
    };
    return table;
}

// Every row wins over all the rows below it, whichever of them also hold.
TEST_P(WingTable, HighestActivityWinsOverAllLowerOnes) {
    const int index = GetParam();
    const Row& row = rows()[size_t(index)];
    for (bool withLower : {false, true}) {
        WingInput in;
        in.now = kNow;
        row.activity(in);
        // The lower activities are applied on top of the row's own. For focus, index 2, the loop
        // starts at 4 instead of 3, because rest() would overwrite in.pomodoro and turn the case
        // into a break.
        if (withLower)
            // Focus and break are two states of one Pomodoro.
            for (size_t j = size_t(index) + (index == 2 ? 2 : 1); j < rows().size(); ++j)
                rows()[j].activity(in);
        const Wings w = statusWings(in);
        SCOPED_TRACE(std::string(row.name) + (withLower ? " with lower" : " alone"));
        EXPECT_EQ(w.width, row.width);
        EXPECT_EQ(w.left.kind, row.left);
        EXPECT_EQ(w.left.primary, row.primary);
        EXPECT_EQ(w.right.kind, row.right);
        EXPECT_EQ(w.right.text, row.text);
        // Comparing rgba() looks at the 8-bit channels, so colours built in different ways still
        // match.
        if (row.color.isValid()) {
            EXPECT_EQ(w.right.color.rgba(), row.color.rgba());
        }
        // A wing that shows something is never zero wide.
        if (w.left.kind != Kind::none || w.right.kind != RKind::none) {
            EXPECT_GT(w.width, 0);
        }
    }
}

// The range is half-open and must cover the table exactly, here indexes 0 to 10. The row names
// become test names, so they have to be unique and consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(AllRows, WingTable, ::testing::Range(0, 11),
                         [](const auto& info) { return std::string(rows()[size_t(info.param)].name); });

// An idle input with just the clock set; the tests switch on what they need.
WingInput base() {
    WingInput in;
    in.now = kNow;
    return in;
}

TEST(StatusWings, RecordingPausedTurnsYellowAndStopsTheSecondClock) {
    WingInput in = base();
    recording(in);
    // Focus wants a second clock of its own when it holds the wings. With it on underneath, the
    // last check shows that a paused recording decides alone and its frozen 01:15 needs no ticks.
    focus(in);
    EXPECT_EQ(statusWings(in).left.color.rgba(), hex("#FF6B6B").rgba());
    EXPECT_TRUE(statusWings(in).secondClock);
    in.recorder = WingInput::Recorder::paused;
    const Wings w = statusWings(in);
    EXPECT_EQ(w.left.kind, Kind::paused);
    EXPECT_EQ(w.left.color.rgba(), hex("#FFD43B").rgba());
    EXPECT_EQ(w.right.text, "01:15");
    EXPECT_FALSE(w.secondClock);
}

TEST(StatusWings, CountdownOrSavingDoesNotTakeTheWings) {
    WingInput in = base();
    // A busy recorder is skipped in the order, so the running task below it gets the wings with
    // its own width of 80.
    in.recorder = WingInput::Recorder::busy;
    task(in);
    EXPECT_EQ(statusWings(in).width, 80);
    EXPECT_EQ(statusWings(in).left.primary, Primary::taskDot);
}

TEST(StatusWings, LiveTranscriptionWithoutMeetingShowsTheTaskTime) {
    WingInput in = base();
    transcribing(in);
    // Without a meeting start there is no meeting time to count. The wing keeps the
    // transcription's width and notes symbol and borrows just the text from the running task.
    in.meetingStart.reset();
    task(in);
    const Wings w = statusWings(in);
    EXPECT_EQ(w.width, 84);
    EXPECT_EQ(w.left.kind, Kind::notes);
    EXPECT_EQ(w.right.text, "1:02:05");
}

TEST(StatusWings, FocusRingProgressAndBreakPastItsEnd) {
    WingInput in = base();
    focus(in);
    EXPECT_DOUBLE_EQ(statusWings(in).left.progress, 0.25);
    EXPECT_TRUE(statusWings(in).secondClock);
    // The break ended 5 s ago; the remaining time stops at zero instead of going negative.
    in.pomodoro = Pomodoro::rest(kNow.addSecs(-600), kNow.addSecs(-5));
    const Wings w = statusWings(in);
    EXPECT_EQ(w.left.color.rgba(), hex("#69DB7C").rgba());
    EXPECT_EQ(w.right.text, "00:00");
}

TEST(StatusWings, TaskDotColourBatAtNightAndMinuteClock) {
    WingInput in = base();
    task(in);
    EXPECT_EQ(statusWings(in).left.color.rgba(), hex("#123456").rgba());
    EXPECT_TRUE(statusWings(in).minuteClock);
    // The dot falls back to white when the running task has no category colour.
    in.categoryColor.reset();
    EXPECT_EQ(statusWings(in).left.color.rgba(), QColor(Qt::white).rgba());
    // Late at night the bat replaces the dot in the same place; the task is still what holds the
    // wings.
    in.lateNight = true;
    const Wings w = statusWings(in);
    EXPECT_EQ(w.left.primary, Primary::bat);
    EXPECT_EQ(w.left.tooltip, "Batman mode");
}

TEST(StatusWings, StoppedRoomTimerShowsItsTotalWithoutAClock) {
    WingInput in = base();
    // No running start means a stopped timer, so the total of 61 s is shown as it is and nothing
    // has to tick.
    in.room = WingInput::Room{QStringLiteral("Planning"), 61, std::nullopt};
    const Wings w = statusWings(in);
    EXPECT_EQ(w.right.text, "01:01");
    EXPECT_EQ(w.left.tooltip, "Planning");
    EXPECT_FALSE(w.secondClock);
}

TEST(StatusWings, PausedTrackBarsStandStill) {
    WingInput in = base();
    track(in);
    // A paused track keeps its place in the wings; just the bars stop moving.
    in.trackPlaying = false;
    EXPECT_FALSE(statusWings(in).right.animating);
    EXPECT_EQ(statusWings(in).left.tooltip, "Now Playing");
}

TEST(StatusWings, BackdropDuckedEmptyMixAndKeepAwakeSun) {
    WingInput in = base();
    backdrop(in);
    EXPECT_TRUE(statusWings(in).right.animating);
    EXPECT_EQ(statusWings(in).left.tooltip, "Backdrop · Rain + Fire");
    in.backdropDucked = true;
    EXPECT_FALSE(statusWings(in).right.animating);
    // Keep-awake ranks below the backdrop, so it doesn't take either wing but adds its sun to the
    // left one.
    keepAwake(in);
    Wings w = statusWings(in);
    EXPECT_EQ(w.left.primary, Primary::backdropSymbol);
    EXPECT_TRUE(w.left.sun);
    EXPECT_EQ(w.right.kind, RKind::backdropBars);
    // An empty mix falls through to no primary, white bars.
    in.backdropSymbol.reset();
    w = statusWings(in);
    EXPECT_EQ(w.left.primary, Primary::none);
    EXPECT_TRUE(w.left.sun);
    // The tint is still set in the input, yet without a symbol the bars don't use it.
    EXPECT_EQ(w.right.color.rgba(), QColor(Qt::white).rgba());
}

TEST(StatusWings, SunOnlyWithoutTimersOrTrack) {
    WingInput in = base();
    keepAwake(in);
    EXPECT_TRUE(statusWings(in).left.sun);
    EXPECT_FALSE(statusWings(in).secondClock);
    for (auto activity : {focus, task, room, track}) {
        // A fresh copy for each activity keeps them from piling up, so each one alone must push
        // the sun out.
        WingInput with = in;
        activity(with);
        EXPECT_FALSE(statusWings(with).left.sun);
    }
}

TEST(StatusWings, ShelfItemNeedsKeepAwakeOffAndAnItem) {
    WingInput in = base();
    shelf(in);
    // The just-added flag alone isn't enough: with a count of zero the wings stay empty and have
    // no width.
    in.shelfCount = 0;
    EXPECT_EQ(statusWings(in).width, 0);
    EXPECT_EQ(statusWings(in).right.kind, RKind::none);
    in.shelfCount = 1;
    // With an item present the shelf would show, but keep-awake stands above it in the order.
    keepAwake(in);
    EXPECT_EQ(statusWings(in).left.primary, Primary::none);
    EXPECT_EQ(statusWings(in).right.kind, RKind::keepAwake);
}

} // namespace
