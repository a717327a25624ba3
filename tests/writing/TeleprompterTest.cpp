#include "writing/TeleprompterView.h"

#include "support/FakePasteboard.h"
#include "support/ManualAnimationDriver.h"
#include "support/MotionFrames.h"
#include "support/StoreEnvironment.h"
#include "support/WidgetTesting.h"
#include "ui/RollingLabel.h"
#include "ui/Transition.h"

#include <QCoreApplication>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct PrompterFixture : ::testing::Test {
    StoreEnvironment env;
    std::unique_ptr<Store> store;
    FakePasteboard pasteboard;
    bool pinned = false;
    bool rolling = false;
    std::unique_ptr<TeleprompterView> page;

    void open(const std::function<void(Preferences&)>& stored) {
        store = std::make_unique<Store>(env.services());
        store->updateSettings(stored);
        page = std::make_unique<TeleprompterView>(*store, env.clock, pasteboard,
                                                  TeleprompterView::Notch{
                                                      .pinned = [this] { return pinned; },
                                                      .togglePin = [this] { pinned = !pinned; },
                                                      .setRolling = [this](bool r) { rolling = r; },
                                                  });
        page->resize(760, 380);
        page->show();
    }
    // A script of a given measured height, at 30 points and 8 a second.
    void openScript(double height) {
        open([](Preferences& p) {
            p.prompterText = QStringLiteral("A script to read out loud.");
            p.prompterFontSize = 30;
            p.prompterSpeed = 8;
        });
        page->measured(height);
    }
    void frameAfter(double seconds) {
        env.clock.advance(seconds);
        page->frame(env.clock.now());
    }
};

TEST_F(PrompterFixture, TheTimeLeftCountsDownWithTheFrames) {
    openScript(830); // end at 800 points: 100 s at 8 a second
    EXPECT_EQ(page->endOffset(), 800);
    EXPECT_EQ(page->timeLeft(), QStringLiteral("1m 40s left"));
    EXPECT_EQ(page->shownTimeLeft(), QStringLiteral("1m 40s left"));
    page->togglePlay();
    EXPECT_TRUE(rolling);
    page->frame(env.clock.now()); // the first frame only sets the time
    // 50 frames a second for 10 s: 80 points.
    for (int i = 0; i < 500; ++i)
        frameAfter(0.02);
    EXPECT_NEAR(page->offset(), 80, 0.01);
    EXPECT_EQ(page->timeLeft(), QStringLiteral("1m 30s left"));
    // At 59.9 seconds left it reads 59.
    page->scrub(page->offset() - (800 - 59.9 * 8));
    EXPECT_EQ(page->timeLeft(), QStringLiteral("59s left"));
    EXPECT_EQ(page->shownTimeLeft(), QStringLiteral("59s left"));

    // The last second reads one second until the end is reached.
    const struct {
        double secondsLeft;
        const char* text;
    } ends[] = {{1.5, "1s left"}, {0.9, "1s left"}, {0.05, "1s left"}, {0, "0s left"}};
    for (const auto& end : ends) {
        page->scrub(page->offset() - (800 - end.secondsLeft * 8));
        EXPECT_EQ(page->timeLeft(), QString::fromLatin1(end.text)) << end.secondsLeft;
    }
}

TEST_F(PrompterFixture, AStallAdvancesAsATenthOfASecond) {
    openScript(830);
    page->togglePlay();
    page->frame(env.clock.now());
    frameAfter(2.0);
    EXPECT_NEAR(page->offset(), 0.8, 1e-9);
    // Pausing keeps the last frame: the first frame after it also counts as a tenth.
    page->togglePlay();
    frameAfter(5.0);
    EXPECT_NEAR(page->offset(), 0.8, 1e-9) << "paused";
    page->togglePlay();
    frameAfter(30.0);
    EXPECT_NEAR(page->offset(), 1.6, 1e-9);
}

TEST_F(PrompterFixture, PlaysToTheEndThenStartsAgainFromTheTop) {
    openScript(830);
    page->togglePlay();
    page->frame(env.clock.now());
    for (int i = 0; i < 2000; ++i)
        frameAfter(0.1);
    EXPECT_EQ(page->offset(), 800);
    EXPECT_FALSE(page->playing());
    EXPECT_FALSE(rolling);
    page->togglePlay();
    EXPECT_EQ(page->offset(), 0);
    EXPECT_TRUE(page->playing());
    frameAfter(0.1);
    page->backToTop();
    EXPECT_EQ(page->offset(), 0);
    EXPECT_TRUE(page->playing()) << "rewinding keeps playing";
}

TEST_F(PrompterFixture, AScriptShorterThanALineEndsAtOnce) {
    openScript(24);
    EXPECT_EQ(page->endOffset(), 0);
    page->togglePlay();
    page->frame(env.clock.now());
    frameAfter(0.016);
    EXPECT_EQ(page->offset(), 0);
    EXPECT_FALSE(page->playing());
}

TEST_F(PrompterFixture, ScrubbingHoldsAtBothEndsAndFollowsTheWheelsUnits) {
    openScript(830);
    page->scrub(-300);
    EXPECT_EQ(page->offset(), 300);
    page->scrub(-1000);
    EXPECT_EQ(page->offset(), 800);
    page->scrub(5000);
    EXPECT_EQ(page->offset(), 0);
    EXPECT_EQ(TeleprompterView::wheelDelta(QPoint(0, 1), QPoint(0, 120)), 1) << "precise deltas as given";
    EXPECT_EQ(TeleprompterView::wheelDelta(QPoint(), QPoint(0, 120)), 12) << "one line is 12 points";
    EXPECT_EQ(TeleprompterView::wheelDelta(QPoint(), QPoint(0, -240)), -24);
}

TEST_F(PrompterFixture, TextSizeStepsStayInRangeAndKeepThePlace) {
    struct Case {
        double from;
        double step;
        double to;
    };
    for (const Case c : {Case{70, 4, 72}, Case{72, 4, 72}, Case{18, -4, 16}, Case{16, -4, 16},
                         Case{100, -4, 72}, Case{10, 4, 16}}) {
        open([&c](Preferences& p) {
            p.prompterText = QStringLiteral("Some words");
            p.prompterFontSize = c.from;
        });
        page->stepFontSize(c.step);
        EXPECT_EQ(store->settings().prompterFontSize, c.to) << c.from << " " << c.step;
    }
    openScript(1000);
    page->scrub(-400);
    page->stepFontSize(4);
    page->measured(2000); // laid out again at the new size
    QCoreApplication::sendPostedEvents();
    EXPECT_NEAR(page->offset(), 800, 1e-9) << "the same share of the text";
}

// A stored size or speed that is not a finite, non-negative number is
// replaced by its default rather than scrolled with.
TEST_F(PrompterFixture, BrokenStoredSizesAndSpeedsReadAsTheDefaults) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const double bad : {nan, inf, -inf, -3.0}) {
        open([bad](Preferences& p) {
            p.prompterText = QStringLiteral("Script");
            p.prompterFontSize = bad;
            p.prompterSpeed = bad;
        });
        EXPECT_EQ(page->fontSize(), TeleprompterView::defaultFontSize) << bad;
        EXPECT_EQ(page->speed(), TeleprompterView::defaultSpeed) << bad;
        page->measured(430);
        page->togglePlay();
        page->frame(env.clock.now());
        frameAfter(0.05);
        EXPECT_NEAR(page->offset(), 2.0, 1e-9) << bad;
        EXPECT_TRUE(std::isfinite(page->offset()));
    }
}

TEST_F(PrompterFixture, ABlankScriptOpensInTheEditorAndCannotPlay) {
    open([](Preferences& p) { p.prompterText = QStringLiteral("  \n\t "); });
    EXPECT_TRUE(page->editing());
    EXPECT_TRUE(page->isBlank());
    EXPECT_TRUE(page->shownTimeLeft().isEmpty());
    page->clearScript();
    EXPECT_EQ(store->settings().prompterText, QString());

    pasteboard.offerText(QStringLiteral("Pasted lines"));
    page->scrub(-10);
    page->pasteScript();
    EXPECT_EQ(store->settings().prompterText, QStringLiteral("Pasted lines"));
    EXPECT_EQ(page->offset(), 0);
}

TEST_F(PrompterFixture, FramesRunOnlyWhilePlayingAndShown) {
    openScript(830);
    EXPECT_FALSE(page->editing()) << "a saved script opens in the player";
    EXPECT_FALSE(page->frameTimerRunning());
    page->togglePlay();
    EXPECT_TRUE(page->frameTimerRunning());
    page->toggleEditing();
    EXPECT_FALSE(page->playing());
    EXPECT_FALSE(page->frameTimerRunning());
    page->togglePlay(); // leaves the editor and plays
    EXPECT_FALSE(page->editing());
    EXPECT_TRUE(rolling);
    page->hide();
    EXPECT_FALSE(page->playing());
    EXPECT_FALSE(rolling);
    EXPECT_FALSE(page->frameTimerRunning());
}

// Play and pause replace each other in place: the old symbol shrinks and
// fades as the new one grows in, on springQuick.
TEST_F(PrompterFixture, PlayAndPauseReplaceEachOther) {
    openScript(830);
    QWidget* play = page->playButton();
    auto* swap = play->findChild<QVariantAnimation*>(QStringLiteral("symbolReplace"));
    ASSERT_NE(swap, nullptr);
    EXPECT_FALSE(motionframes::running(swap)) << "the first look stands still";
    const QImage still = motionframes::frame(*play, QStringLiteral("motion/writing"), QStringLiteral("play-still"));
    page->togglePlay();
    ASSERT_TRUE(motionframes::running(swap));
    motionframes::at(swap, 0);
    EXPECT_EQ(motionframes::frame(*play, QStringLiteral("motion/writing"), QStringLiteral("prompter-play-start")),
              still);
    motionframes::at(swap, swap->duration() / 4);
    const QImage middle =
        motionframes::frame(*play, QStringLiteral("motion/writing"), QStringLiteral("prompter-play-middle"));
    motionframes::at(swap, swap->duration());
    const QImage end =
        motionframes::frame(*play, QStringLiteral("motion/writing"), QStringLiteral("prompter-play-end"));
    EXPECT_NE(middle, still);
    EXPECT_NE(middle, end);
    EXPECT_NE(end, still);
    motionframes::expectSpring(swap, springQuick(), 0, 1);
    // Hidden, a press swaps at once.
    page->hide();
    page->togglePlay();
    EXPECT_FALSE(motionframes::running(swap));
}

} // namespace

// The time left rolls its changed digits upwards as the script plays, like
// the other counters; coming back into view after editing it just shows.
// The text size rolls the same way on the quick spring.
TEST_F(PrompterFixture, TheTimeLeftAndTheSizeRollTheirDigits) {
    ManualAnimationDriver driver;
    openScript(830);
    driver.advance(0);
    auto* time = page->findChild<RollingLabel*>(QStringLiteral("timeLeft"));
    ASSERT_NE(time, nullptr);
    EXPECT_FALSE(time->roll().rolling()) << "the first time stands";
    page->togglePlay();
    page->frame(env.clock.now());
    frameAfter(0.02);
    EXPECT_EQ(page->shownTimeLeft(), QStringLiteral("1m 39s left"));
    ASSERT_TRUE(time->roll().rolling());
    EXPECT_EQ(time->roll().previous(), QStringLiteral("1m 40s left"));
    QWidget* header = time->parentWidget();
    const QRect strip(0, 0, header->width(), 30);
    const auto shot = [&](const char* name) {
        motionframes::frame(*header, QStringLiteral("motion/writing"), QString::fromLatin1(name))
            .copy(QRect(strip.topLeft() * 2, strip.size() * 2))
            .save(QStringLiteral(TALLYO_TEST_OUTPUT_DIR "/motion/writing/%1-strip.png")
                      .arg(QLatin1String(name)));
    };
    driver.advance(0);
    shot("prompter-time-start");
    driver.advance(90);
    // Not counting down: the new digits rise from below.
    EXPECT_NEAR(time->roll().incomingOffset(), 1.0 - springSnappy().displacement(0.09), 1e-9);
    shot("prompter-time-middle");
    driver.advance(int(springSnappy().settleDuration() * 1000) + 20);
    EXPECT_FALSE(time->roll().rolling());
    shot("prompter-time-end");

    page->toggleEditing();
    EXPECT_TRUE(page->shownTimeLeft().isEmpty());
    page->scrub(-400);
    page->toggleEditing();
    EXPECT_FALSE(page->shownTimeLeft().isEmpty());
    EXPECT_FALSE(time->roll().rolling()) << "back in view it shows at once";

    auto* size = page->findChild<RollingLabel*>(QStringLiteral("fontSize"));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->text(), QStringLiteral("30"));
    page->stepFontSize(4);
    EXPECT_EQ(size->text(), QStringLiteral("34"));
    ASSERT_TRUE(size->roll().rolling());
    EXPECT_EQ(size->roll().animation()->duration(), std::lround(springQuick().settleDuration() * 1000));
    page->hide();
    EXPECT_FALSE(size->roll().rolling()) << "hidden, nothing runs";
}

namespace {

// A script long enough to fill the stage at every place it is drawn.
QString longScript() {
    QStringList lines;
    for (int i = 1; i <= 30; ++i)
        lines << QStringLiteral("Line %1 of the script").arg(i);
    return lines.join(u'\n');
}

bool anyRunning(const QWidget& w) {
    const QList<QVariantAnimation*> all = w.findChildren<QVariantAnimation*>();
    return std::any_of(all.begin(), all.end(),
                       [](const QVariantAnimation* a) { return motionframes::running(a); });
}

const QString folder = QStringLiteral("motion/writing");

// `w` at the start, a quarter in and the end of `moving`, held together
// (held, not ended: the end is its last moment before it stops).
QList<QImage> heldFrames(QWidget& w, const QList<QVariantAnimation*>& moving, const QString& name) {
    QList<QImage> out;
    const int d = moving.first()->duration();
    for (const auto& [ms, moment] : {std::pair{0, "start"}, {d / 4, "middle"}, {d - 1, "end"}}) {
        for (QVariantAnimation* a : moving)
            motionframes::at(a, ms);
        out << motionframes::frame(w, folder, name + QStringLiteral("-") + QLatin1String(moment));
    }
    return out;
}

} // namespace

// The editor and the player cross-fade on the snappy spring when the
// controls swap them: the one leaving fades out as the other fades in.
TEST_F(PrompterFixture, TheEditorAndThePlayerCrossFade) {
    ManualAnimationDriver driver;
    open([](Preferences& p) {
        p.prompterText = longScript();
        p.prompterSpeed = 40;
    });
    driver.advance(0);
    ASSERT_FALSE(page->showsEditor());
    ASSERT_FALSE(anyRunning(*page)) << "nothing moves at rest";

    page->toggleEditing();
    EXPECT_TRUE(page->showsEditor());
    EXPECT_EQ(transitions::running(), 2) << "the player leaving, the editor arriving";
    QList<QVariantAnimation*> moving = motiontest::running(*page, springSnappy());
    ASSERT_EQ(moving.size(), 2);
    QList<QImage> frames = heldFrames(*page, moving, QStringLiteral("prompter-to-editor"));
    EXPECT_NE(frames[0], frames[1]);
    EXPECT_NE(frames[1], frames[2]);
    EXPECT_GT(widgettest::meanBrightness(frames[2]), widgettest::meanBrightness(frames[0]))
        << "the editor's ground is lighter than the played text's stage";
    transitions::finishAll();

    // Done editing: the editor's snapshot fades out while the player draws
    // itself fading in.
    page->toggleEditing();
    EXPECT_FALSE(page->showsEditor());
    EXPECT_EQ(transitions::running(), 1) << "the editor leaving";
    QVariantAnimation* appear = motionframes::named(*page, "prompterAppear");
    ASSERT_TRUE(motionframes::running(appear));
    moving = motiontest::running(*page, springSnappy());
    ASSERT_EQ(moving.size(), 2);
    frames = heldFrames(*page, moving, QStringLiteral("prompter-to-player"));
    EXPECT_NE(frames[0], frames[1]);
    EXPECT_NE(frames[1], frames[2]);
    motionframes::at(appear, 60);
    EXPECT_GT(page->playerOpacity(), 0.2);
    EXPECT_LT(page->playerOpacity(), 1.0);
    motionframes::expectSpring(appear, springSnappy(), 0, 1);
    transitions::finishAll();
    EXPECT_EQ(page->playerOpacity(), 1.0);

    // Play from the editor fades the player in too, and it plays from the
    // first frame. Hidden midway, everything stops where it was going.
    page->toggleEditing();
    transitions::finishAll();
    driver.advance(0);
    page->togglePlay();
    EXPECT_TRUE(page->playing());
    EXPECT_TRUE(motionframes::running(appear));
    EXPECT_EQ(transitions::running(), 1);
    page->hide();
    EXPECT_EQ(transitions::running(), 0);
    EXPECT_FALSE(anyRunning(*page));
    EXPECT_EQ(page->playerOpacity(), 1.0);

    // A script emptied from elsewhere shows the editor at once.
    page->show();
    driver.advance(0);
    store->updateSettings([](Preferences& p) { p.prompterText.clear(); });
    EXPECT_TRUE(page->showsEditor());
    EXPECT_EQ(transitions::running(), 0);
    EXPECT_FALSE(anyRunning(*page));
}

// "Back to the top" springs the text up to its start on the snappy spring;
// the time left is the top's at once, and a playing script plays on under
// the spring.
TEST_F(PrompterFixture, BackToTheTopSpringsTheTextToItsStart) {
    ManualAnimationDriver driver;
    open([](Preferences& p) {
        p.prompterText = longScript();
        p.prompterSpeed = 40;
    });
    driver.advance(0);
    ASSERT_GT(page->endOffset(), 400);
    page->scrub(-300);
    ASSERT_EQ(page->offset(), 300);
    EXPECT_EQ(page->shownOffset(), 300);
    const QString fromTop = [&] {
        const double at = page->offset();
        page->scrub(at);
        const QString t = page->timeLeft();
        page->scrub(-at);
        return t;
    }();

    page->backToTop();
    EXPECT_EQ(page->offset(), 0);
    EXPECT_EQ(page->timeLeft(), fromTop);
    QVariantAnimation* rewind = motionframes::named(*page, "prompterRewind");
    ASSERT_TRUE(motionframes::running(rewind));
    EXPECT_EQ(page->shownOffset(), 300) << "it starts where the text stood";
    const QList<QImage> frames = heldFrames(*page, {rewind}, QStringLiteral("prompter-rewind"));
    EXPECT_NE(frames[0], frames[1]);
    EXPECT_NE(frames[1], frames[2]);
    motionframes::at(rewind, 60);
    EXPECT_GT(page->shownOffset(), 0);
    EXPECT_LT(page->shownOffset(), 300);
    motionframes::expectSpring(rewind, springSnappy(), 300, 0);
    EXPECT_FALSE(motionframes::running(rewind));
    EXPECT_EQ(page->shownOffset(), 0);

    // Playing, the text moves on from the top while it springs there.
    page->scrub(-200);
    page->togglePlay();
    page->frame(env.clock.now());
    page->backToTop();
    ASSERT_TRUE(motionframes::running(rewind));
    motionframes::at(rewind, 100);
    const double spring = page->shownOffset();
    frameAfter(0.05);
    EXPECT_NEAR(page->offset(), 0.05 * 40, 1e-6);
    EXPECT_NEAR(page->shownOffset(), spring + 0.05 * 40, 1e-6);

    // Hidden, the spring ends: the text stands at its offset.
    page->hide();
    EXPECT_FALSE(motionframes::running(rewind));
    EXPECT_EQ(page->shownOffset(), page->offset());
    EXPECT_FALSE(anyRunning(*page));
}
