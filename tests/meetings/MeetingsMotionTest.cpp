/*
 * Checks what moves in the meetings view, on which spring and when nothing may move at all.
 * ManualAnimationDriver takes over the animation clock, so a test sets the moment it looks at
 * instead of waiting for it. A stage usually restarts the driver, causes one change, counts the
 * running transitions, compares them with the expected curve and ends them with finishAll, so the
 * next count starts from zero. Hidden views are tested as well, since they must change without
 * animating.
 */
#include "MeetingsFixture.h"

#include "meetings/MeetingsPages.h"
#include "support/ManualAnimationDriver.h"
#include "ui/Motion.h"
#include "ui/PressButton.h"
#include "ui/SymbolView.h"
#include "support/WidgetTesting.h"

#include <QCoreApplication>
#include <QImage>

#include <algorithm>

#include <gtest/gtest.h>


using Kind = MeetingTranscriber::Phase::Kind;

namespace {

// A model that answers only when the test lets it.
class HeldModel final : public LanguageModel {
public:
    void checkAvailability(std::function<void(Availability)> done) override { done(Availability::available); }
    void respond(const QString&, const QString&, const std::optional<QJsonObject>&, Done done) override {
        held.append(std::move(done));
    }
    // Every request so far fails.
    void release() {
        // Each callback leaves the list before it runs, so a request made from inside one is
        // appended safely and fails in the same loop.
        while (!held.isEmpty())
            held.takeFirst()({false, {}, {}, "held"});
    }
    QList<Done> held;
};

struct MotionFixture : MeetingsFixture {
    explicit MotionFixture(LanguageModel* model = nullptr) : MeetingsFixture(model) {}
    // The page's actions do nothing here, since only movement is tested. The clock is the one the
    // meetings are dated by, so the page and the data agree on the time.
    MeetingPageHooks hooks{[](const QString&) {}, [](const QString&) {}, [](const QString&) {},
                           [] { return QString("Ctrl+Alt+M"); }, &env.clock};

    Meeting saved(const QString& title) {
        Meeting m;
        m.title = title;
        m.start = env.clock.now().addSecs(-3600);
        m.end = m.start.addSecs(1800);
        m.lines = {{QUuid::createUuid(), Speaker::them, 2, 5, "Shall we plan the launch?", std::nullopt}};
        meetings.save(m);
        return m;
    }
};

// Finds the first icon only, so it suits a view with a single row. Call it again after a change to
// the meeting, because the row may have been replaced and an older pointer would be stale.
SymbolView* iconOf(const MeetingsView& view) {
    return view.findChild<SymbolView*>(QStringLiteral("meetingIcon"));
}

} // namespace

TEST(MeetingsMotion, PagesSwitchOnTheSnappySpring) {
    ManualAnimationDriver driver;
    MotionFixture f;
    const Meeting m = f.saved("Launch plan");
    MeetingsView view(*f.store, f.meetings, f.transcriber, f.hooks);
    view.resize(760, 420);
    view.show();
    // Laid out in full, as a page that has been on screen a moment is.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(transitions::running(), 0);

    // Opening a meeting: the overview leaves by the leading edge, the
    // meeting's page comes from the trailing one.
    driver.restart();
    f.meetings.setOpenID(m.id);
    ASSERT_EQ(view.page(), MeetingsView::Page::detail);
    // One transition for the page that leaves and one for the page that arrives. The list below
    // then proves that both run on springSnappy, which the count alone does not say.
    EXPECT_EQ(transitions::running(), 2);
    driver.advance(0);
    QList<QVariantAnimation*> moving = motiontest::running(view, springSnappy());
    ASSERT_EQ(moving.size(), 2);
    motiontest::frames(view, moving, "meetings-open-meeting");
    for (QVariantAnimation* a : moving)
        motionframes::expectSpring(a, springSnappy(), 0, 1);
    // Ends both at once. If they were left running, they would be added to the count of the next
    // stage.
    transitions::finishAll();

    // Back to the overview the same way round.
    driver.restart();
    f.meetings.setOpenID(std::nullopt);
    ASSERT_EQ(view.page(), MeetingsView::Page::overview);
    EXPECT_EQ(transitions::running(), 2);
    transitions::finishAll();

    // A meeting starting: the live page blur-replaces the overview.
    driver.restart();
    // The live page appears as soon as start is called, before the phase itself is live. When that
    // phase is reached further down, the page is already there and must not animate a second time.
    f.transcriber.start(std::nullopt);
    ASSERT_EQ(view.page(), MeetingsView::Page::live);
    EXPECT_EQ(transitions::running(), 2);
    driver.advance(0);
    moving = motiontest::running(view, springSnappy());
    ASSERT_EQ(moving.size(), 2);
    motiontest::frames(view, moving, "meetings-live-blur-replace");
    for (QVariantAnimation* a : moving)
        motionframes::expectSpring(a, springSnappy(), 0, 1);
    transitions::finishAll();
    // Changes within the live page move nothing.
    ASSERT_TRUE(f.waitPhase(Kind::live));
    EXPECT_EQ(transitions::running(), 0);
    f.transcriber.stop();
    // Stopping goes on after the call returns, so the idle phase is awaited, with a longer limit
    // than usual. Only then is the view quiet enough for the hidden case.
    ASSERT_TRUE(f.waitPhase(Kind::idle, 10000));
    transitions::finishAll();

    // Hidden, a switch is just made.
    view.hide();
    f.meetings.setOpenID(m.id);
    EXPECT_EQ(transitions::running(), 0);
}

TEST(MeetingsMotion, ARowsIconPulsesWhileItsNotesAreWritten) {
    ManualAnimationDriver driver;
    // Created before the fixture, which keeps a pointer to it, and so destroyed after it.
    HeldModel model;
    MotionFixture f(&model);
    const Meeting m = f.saved("Launch plan");
    MeetingsView view(*f.store, f.meetings, f.transcriber, f.hooks);
    view.resize(760, 420);
    view.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(iconOf(view));
    EXPECT_FALSE(iconOf(view)->pulsing());

    driver.restart();
    f.transcriber.makeNotes(m.id);
    driver.advance(0);
    ASSERT_TRUE(f.transcriber.summarizing().contains(m.id));
    SymbolView* icon = iconOf(view);
    ASSERT_TRUE(icon);
    ASSERT_TRUE(icon->pulsing());
    QVariantAnimation* pulse = motionframes::named(*icon, "symbolPulse");
    ASSERT_TRUE(pulse);
    EXPECT_EQ(pulse->duration(), Pulse::periodMs);
    // In Qt a loop count of -1 repeats without end, so the pulse stops only when the icon is told
    // to stop.
    EXPECT_EQ(pulse->loopCount(), -1);
    // One period: full, down to its low at the half, full again.
    for (const auto& [ms, moment] : {std::pair{0, "start"}, {Pulse::periodMs / 2, "middle"},
                                     {Pulse::periodMs - 1, "end"}}) {
        motionframes::at(pulse, ms);
        EXPECT_NEAR(icon->pulse()->opacity(), motiontest::pulseOpacity(ms, Pulse::periodMs, Pulse::low), 1e-6)
            << ms;
        motiontest::frame(view, QStringLiteral("meetings-row-pulse-") + moment);
    }
    // Sampling holds the animation at a fixed time, so it is set going again before the end of the
    // notes is tested.
    pulse->resume();

    // The notes done (here: failed), the icon stands still.
    ASSERT_TRUE(spinUntil([&] {
        // Released on every poll and not once before the wait, so a request that reaches the model
        // only while the loop spins is failed too.
        model.release();
        return f.transcriber.summarizing().isEmpty();
    }));
    ASSERT_TRUE(iconOf(view));
    EXPECT_FALSE(iconOf(view)->pulsing());

    // Out of sight it never runs.
    f.transcriber.makeNotes(m.id);
    ASSERT_TRUE(iconOf(view)->pulse());
    // The notes are still being written at this point, so it is the hiding that stops the pulse.
    // The held requests are failed afterwards to leave no work open when the test ends.
    view.hide();
    EXPECT_FALSE(iconOf(view)->pulsing());
    ASSERT_TRUE(spinUntil([&] {
        model.release();
        return f.transcriber.summarizing().isEmpty();
    }));
}

TEST(MeetingsMotion, ARowsHoverEasesInOnTheQuickSpringAndADeletedOneLeavesOnTheSnappySpring) {
    ManualAnimationDriver driver;
    MotionFixture f;
    f.saved("Alpha");
    const Meeting b = f.saved("Beta");
    MeetingsView view(*f.store, f.meetings, f.transcriber, f.hooks);
    view.resize(760, 420);
    view.show();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    auto rows = view.findChildren<PressButton*>(QStringLiteral("meetingRow"));
    ASSERT_EQ(rows.size(), 2);
    // findChildren gives no promise about the order on screen, so the rows are sorted by height.
    // The top one is Beta, the meeting saved last, which the check before the deletion confirms.
    std::sort(rows.begin(), rows.end(), [](QWidget* a, QWidget* c) { return a->y() < c->y(); });
    PressButton* top = rows[0];
    const QImage rest = motiontest::frame(view, "meetings-row-rest");

    // Hover: the ground eases in and the delete button fades in, both on springQuick.
    driver.restart();
    widgettest::enter(*top);
    EXPECT_TRUE(top->findChild<QWidget*>(QStringLiteral("delete"))->isVisibleTo(top));
    // Only the button counts as a transition. The ground has its own animation outside that count,
    // which is why the search by spring below finds two.
    EXPECT_EQ(transitions::running(), 1) << "the delete button fades in";
    driver.advance(0);
    QList<QVariantAnimation*> moving = motiontest::running(view, springQuick());
    ASSERT_EQ(moving.size(), 2) << "the ground and the button";
    const int d = moving.first()->duration();
    QList<QImage> frames;
    // The first frame must equal the row at rest, and the one at a quarter of the time must differ
    // from both ends. That catches a jump at the start as well as a change that is made in one
    // step.
    for (const auto& [ms, moment] : {std::pair{0, "start"}, {d / 4, "middle"}, {d - 1, "end"}}) {
        for (QVariantAnimation* a : moving)
            motionframes::at(a, ms);
        frames << motiontest::frame(view, QStringLiteral("meetings-row-hover-") + moment);
    }
    EXPECT_EQ(frames[0], rest) << "nothing jumps at the first frame";
    EXPECT_NE(frames[1], frames[0]);
    EXPECT_NE(frames[1], frames[2]);
    // The row still stands at the last sample, d - 1 milliseconds, while displacement takes
    // seconds, hence the division by 1000.
    EXPECT_NEAR(top->hoverAmount(), springQuick().displacement((d - 1) / 1000.0), 1e-6);
    for (QVariantAnimation* a : moving)
        a->resume();
    // Runs the clock past the full length, so the ground finishes too. It is not among the
    // transitions that finishAll deals with.
    driver.advance(d + 20);
    transitions::finishAll();

    // Deleting it: the row fades where it stood and the one below moves up,
    // each on springSnappy.
    driver.restart();
    ASSERT_EQ(f.meetings.meetings().first().id, b.id);
    widgettest::click(*top->findChild<QWidget*>(QStringLiteral("delete")));
    // The click removes the meeting from the store, and a turn of the event loop lets the view
    // settle its rows before the movements are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.meetings.meetings().size(), 1);
    EXPECT_EQ(transitions::running(), 2) << "the row leaving and the row below moving up";
    driver.advance(0);
    moving = motiontest::running(view, springSnappy());
    ASSERT_EQ(moving.size(), 2);
    motiontest::frames(view, moving, "meetings-row-delete");
    for (QVariantAnimation* a : moving)
        motionframes::expectSpring(a, springSnappy(), 0, 1);
    transitions::finishAll();

    // Hidden, a deletion leaves nothing moving.
    view.hide();
    f.meetings.remove(f.meetings.meetings().first().id);
    EXPECT_EQ(transitions::running(), 0);
}

TEST(MeetingsMotion, TheDownloadCardDropsInFromTheTopAndTheOptionsCardMovesOnTheSnappySpring) {
    ManualAnimationDriver driver;
    MotionFixture f;
    MeetingsView view(*f.store, f.meetings, f.transcriber, f.hooks);
    view.resize(760, 520);
    view.show();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(transitions::running(), 0);

    driver.restart();
    // Choosing this language does not fetch anything yet. It sets a pending download that waits
    // for an answer, and the card shows that question.
    f.transcriber.chooseLanguage("de-DE", [](const QString&) {});
    ASSERT_TRUE(f.transcriber.download());
    ASSERT_TRUE(view.findChild<QWidget*>(QStringLiteral("downloadCard")));
    EXPECT_EQ(transitions::running(), 2) << "the card arriving and the options card moving down";
    driver.advance(0);
    QList<QVariantAnimation*> moving = motiontest::running(view, springSnappy());
    ASSERT_EQ(moving.size(), 2);
    motiontest::frames(view, moving, "meetings-download-card-in");
    for (QVariantAnimation* a : moving)
        motionframes::expectSpring(a, springSnappy(), 0, 1);
    transitions::finishAll();

    // Cancelled: it goes back up and the options card follows.
    driver.restart();
    f.transcriber.cancelDownload();
    ASSERT_FALSE(f.transcriber.download());
    EXPECT_EQ(transitions::running(), 2);
    driver.advance(0);
    moving = motiontest::running(view, springSnappy());
    ASSERT_EQ(moving.size(), 2);
    motiontest::frames(view, moving, "meetings-download-card-out");
    transitions::finishAll();

    // A change that keeps the card (or keeps it away) moves nothing.
    f.transcriber.chooseLanguage("de-DE", [](const QString&) {});
    transitions::finishAll();
    f.transcriber.confirmDownload();
    EXPECT_EQ(transitions::running(), 0);
    f.transcriber.cancelDownload();
    transitions::finishAll();
    // Hidden, it just changes.
    view.hide();
    f.transcriber.chooseLanguage("de-DE", [](const QString&) {});
    EXPECT_EQ(transitions::running(), 0);
}
