/*
 * Checks the strip shown while the notch is closed: a wing on each side of an empty middle, with
 * banners below. Tests change the store or a feature model, NotchModel derives the sizes, and
 * CollapsedNotchView draws the result and runs only the clocks that state needs. Rendered images
 * are searched for lit pixels, and paint spies show how little is redrawn on a tick. Time comes
 * from the harness clock, and the tests call the tick methods themselves instead of waiting for
 * timers.
 */
#include "app/CollapsedNotchView.h"

#include "NotchTesting.h"
#include "StoreHarness.h"
#include "support/TestModels.h"
#include "tool/NotchModel.h"
#include "app/NotchTools.h"
#include "support/BackdropDriver.h"
#include "support/FakeDisplayInhibitor.h"

#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The members depend on each other in the order written: the store comes from the harness,
// keepAwake needs the inhibitor and the clock, and the model takes references to store and
// features. Moving one up would use an object that is not built yet.
struct CollapsedFixture : ::testing::Test {
    StoreHarness h;
    std::unique_ptr<Store> store = h.makeStore();
    TestModels features;
    BackdropDriver backdrop{features.backdrop};
    FakeDisplayInhibitor inhibitor;
    KeepAwake keepAwake{inhibitor, h.clock};
    NotchModel model{*store, testNotch(), h.clock, notchSources({*store, features, h.clock})};

    // The KeepAwake object belongs to the fixture, so features only gets its address. This runs
    // after the model was built, when notchSources has already been given features.
    CollapsedFixture() { features.lend<KeepAwake>(&keepAwake); }

    // Grabs the strip on black (the notch surface) and checks that the wings
    // drew something exactly when they are wider than zero.
    QImage render(CollapsedNotchView& view, const QString& name) {
        // The refresh comes first so that the view's content and the size asked from the model on
        // the next line describe the same state.
        view.refresh();
        const QSizeF size = model.collapsedSize();
        view.resize(size.toSize());
        QImage image(view.size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        // DrawChildren without DrawWindowBackground leaves the black fill in place wherever the
        // view paints nothing, which the pixel checks rely on.
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QString dir = QStringLiteral(TALLYO_TEST_OUTPUT_DIR) + QStringLiteral("/collapsed");
        QDir().mkpath(dir);
        EXPECT_TRUE(image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
        EXPECT_EQ(image.size(), size.toSize());
        return image;
    }

    // Counts pixels clearly brighter than the black fill; the threshold of 25 out of 255 ignores
    // near-black ones. bottom() and right() of a QRect are its last row and column, hence the <=
    // in both loops. The area must lie inside the image.
    static int litPixels(const QImage& image, const QRect& area) {
        int lit = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (QColor(image.pixel(x, y)).lightness() > 25)
                    ++lit;
        return lit;
    }

    QUuid runTask() {
        const QUuid id = StoreHarness::addTask(*store, QStringLiteral("Draft"));
        store->start(id);
        return id;
    }
};

// Every state is turned on, drawn and turned off again on one shared view and model. An off that
// left something behind would mix into the states after it and into the idle check at the end.
TEST_F(CollapsedFixture, EachWingStateRendersBothWings) {
    const struct {
        const char* name;
        std::function<void()> on;
        std::function<void()> off;
    } states[] = {
        {"recording", [&] { features.recorder.setPhase(ScreenRecorder::Phase::recording()); },
         [&] { features.recorder.setPhase(ScreenRecorder::Phase::idle()); }},
        {"paused", [&] { features.recorder.setPhase(ScreenRecorder::Phase::paused()); },
         [&] { features.recorder.setPhase(ScreenRecorder::Phase::idle()); }},
        {"transcription",
         [&] {
             // The phase and the live meeting are set separately, so both are set here and both
             // are cleared afterwards. The start 90 s back gives the meeting some elapsed time.
             features.transcriber.setPhase(MeetingTranscriber::Phase::live());
             features.transcriber.setLive(Meeting{.start = h.clock.now().addSecs(-90)});
         },
         [&] {
             features.transcriber.setPhase(MeetingTranscriber::Phase::idle());
             features.transcriber.setLive(std::nullopt);
         }},
        {"focus", [&] { store->startFocus(); }, [&] { store->stopPomodoro(); }},
        {"break", [&] { store->setPomodoro(Pomodoro::rest(h.clock.now(), h.clock.now().addSecs(300))); },
         [&] { store->stopPomodoro(); }},
        {"task", [&] { runTask(); }, [&] { store->stop(h.clock.now()); }},
        {"room",
         [&] {
             features.rooms.setRoomTimer(
                 RoomTimer{QStringLiteral("Standup"), Tracked{40, h.clock.now(), {}}});
         },
         [&] { features.rooms.setRoomTimer(std::nullopt); }},
        {"track",
         [&] {
             features.music.setTrack(NowPlaying::Track{"Song", "Band", "Album", true, "player"});
             features.music.setTint(QColor("#E8590C"));
         },
         [&] { features.music.setTrack(std::nullopt); }},
        {"backdrop",
         [&] {
             backdrop.play(true);
         },
         [&] { backdrop.play(false); }},
        {"keepawake", [&] { keepAwake.set(KeepAwake::Mode::forMinutes(25)); },
         [&] { keepAwake.set(KeepAwake::Mode::offMode()); }},
        {"shelf",
         [&] {
             // Turning this state off clears only the just-added mark and the two items stay. The
             // idle picture at the end must still be dark, so items on the shelf alone do not open
             // the wings.
             features.shelf.setItems({{"/tmp/a.png"}, {"/tmp/b.txt"}});
             features.shelf.setJustAdded(true);
         },
         [&] { features.shelf.setJustAdded(false); }},
    };
    CollapsedNotchView view(model, *store, features, h.clock);
    for (const auto& s : states) {
        SCOPED_TRACE(s.name);
        s.on();
        const double wing = model.wingWidth();
        // A width of zero would leave the areas below without pixels and say nothing about the
        // drawing, so the test stops here.
        ASSERT_GT(wing, 0);
        const QImage image = render(view, QString::fromLatin1(s.name));
        EXPECT_EQ(view.wings().width, wing);
        // The strip is cut into three parts by this width. With a wing of 40 in an image 278 wide,
        // the left part is columns 0 to 39, the right part 238 to 277, and the 198 columns between
        // them must have no lit pixel.
        const int w = int(wing);
        EXPECT_GT(litPixels(image, QRect(0, 0, w, 32)), 5) << "left wing";
        EXPECT_GT(litPixels(image, QRect(image.width() - w, 0, w, 32)), 5) << "right wing";
        EXPECT_EQ(litPixels(image, QRect(w, 0, image.width() - 2 * w, 32)), 0) << "the notch stays empty";
        s.off();
    }
    const QImage idle = render(view, QStringLiteral("idle"));
    // With everything off the wings add nothing, and the strip is the bare notch, 198 by 32.
    EXPECT_EQ(idle.size(), QSize(198, 32));
    EXPECT_EQ(litPixels(idle, idle.rect()), 0);
}

TEST_F(CollapsedFixture, OnlyARunningTimeKeepsASecondClockAndOnlyWhileShown) {
    CollapsedNotchView view(model, *store, features, h.clock);
    view.resize(400, 32);
    view.show();
    // The view is visible but has nothing to count, so no clock may run.
    EXPECT_FALSE(view.secondClockRunning());
    EXPECT_FALSE(view.minuteClockRunning());
    EXPECT_FALSE(view.keepAwakeClockRunning());

    keepAwake.set(KeepAwake::Mode::forMinutes(25));
    EXPECT_FALSE(view.secondClockRunning()) << "keep-awake's minutes need no second clock";
    EXPECT_TRUE(view.keepAwakeClockRunning());

    runTask();
    EXPECT_FALSE(view.keepAwakeClockRunning()) << "the task time replaced the remaining text";
    EXPECT_TRUE(view.secondClockRunning());
    EXPECT_TRUE(view.minuteClockRunning());
    // The text is kept before the clock moves by 5 s. Moving the harness clock does not redraw by
    // itself here, so refresh() is called to pick up the new time.
    const QString before = view.wings().right.text;
    h.clock.advance(5);
    view.refresh();
    EXPECT_NE(view.wings().right.text, before);

    // The task goes on running while the view is hidden; only the view's clocks stop, and showing
    // it again must bring them back.
    view.hide();
    EXPECT_FALSE(view.secondClockRunning());
    EXPECT_FALSE(view.minuteClockRunning());
    view.show();
    EXPECT_TRUE(view.secondClockRunning());

    // No refresh() follows, so the view has to notice by itself that the task stopped.
    store->stop(h.clock.now());
    EXPECT_FALSE(view.secondClockRunning());
}

TEST_F(CollapsedFixture, ToastBannerSitsBelowTheWingsRow) {
    CollapsedNotchView view(model, *store, features, h.clock);
    // The toast is sent after the view was built, and its banner must be there without a refresh.
    model.toast(QStringLiteral("Saved"));
    ASSERT_EQ(view.banners().size(), 1);
    EXPECT_EQ(view.banners().first().kind, CollapsedBanner::Kind::toast);
    auto* label = view.findChild<QLabel*>(QStringLiteral("toast"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Saved");
    const QImage image = render(view, QStringLiteral("toast"));
    // The wings row keeps its 32 pixels and the banner's height from the model is added below, so
    // the picture starts to show the toast at row 32.
    EXPECT_EQ(image.height(), 32 + int(model.peekSize().height));
    EXPECT_EQ(label->height(), 30);
    EXPECT_GT(litPixels(image, QRect(0, 32, image.width(), 30)), 5);
}

TEST_F(CollapsedFixture, ALongToastShowsWhole) {
    CollapsedNotchView view(model, *store, features, h.clock);
    const QString notice = QStringLiteral(
        "Couldn't read your data \u2014 a copy was kept at /home/alexandra/.local/share/tallyo/jorv.unreadable.json");
    model.toast(notice);
    view.show();
    // Rendering gives the view its final size, and the label's width is only meaningful after
    // that.
    render(view, QStringLiteral("long-toast"));
    auto* label = view.findChild<QLabel*>(QStringLiteral("toast"));
    ASSERT_NE(label, nullptr);
    // elidedText returns its input unchanged only when it fits the given width. An equal result
    // therefore means the whole notice can be read, without an ellipsis.
    EXPECT_EQ(label->fontMetrics().elidedText(notice, Qt::ElideRight, label->width()), notice)
        << "a line of " << label->width() << " px";
}

TEST_F(CollapsedFixture, LyricsAreAskedForOncePerTrackWhileTheSettingIsOn) {
    store->updateSettings([](Preferences& p) { p.lyricsInNotch = true; });
    features.music.setTrack(NowPlaying::Track{"One", "Band", "Album", true, "player"});
    CollapsedNotchView view(model, *store, features, h.clock);
    view.show();
    // The key is made of the player, the artist and the title, so a new title alone changes it.
    EXPECT_EQ(features.music.lyricsKey(), QStringLiteral("player|Band|One"));
    features.music.setTrack(NowPlaying::Track{"Two", "Band", "Album", true, "player"});
    EXPECT_EQ(features.music.lyricsKey(), QStringLiteral("player|Band|Two"));
    store->updateSettings([](Preferences& p) { p.lyricsInNotch = false; });
    features.music.setTrack(NowPlaying::Track{"Three", "Band", "Album", true, "player"});
    // With the setting off, the third track asks for nothing and the key stays at the second one.
    EXPECT_EQ(features.music.lyricsKey(), QStringLiteral("player|Band|Two"));
}

} // namespace

TEST_F(CollapsedFixture, EachSecondRepaintsOnlyTheTimeNotTheNotch) {
    QWidget root; // the notch surface the view sits on
    root.resize(600, 120);
    CollapsedNotchView view(model, *store, features, h.clock, {}, &root);
    runTask();
    view.setGeometry(0, 0, int(model.collapsedSize().width()), 32);
    root.show();
    // The first full paints are let through before the spies are attached; otherwise they would be
    // recorded and hide what the tick repaints.
    QApplication::processEvents();
    PaintSpy rootSpy(&root);
    PaintSpy viewSpy(&view);

    const QString before = view.wings().right.text;
    h.clock.advance(1);
    // The tick is called by hand after the clock moved by one second, so the test does not wait
    // for a real timer.
    view.secondTick();
    QApplication::processEvents();
    EXPECT_NE(view.wings().right.text, before);
    // The last 80 columns of the view. The bounding rectangle covers everything painted, so one
    // repaint starting at the left wing or the notch would make it stick out and fail. The view
    // sits at the root's origin, so the same rectangle serves for both spies.
    const QRect rightWing(view.width() - 80, 0, 80, 32);
    ASSERT_FALSE(viewSpy.painted.isEmpty());
    EXPECT_TRUE(rightWing.contains(viewSpy.painted.boundingRect())) << "only the time";
    EXPECT_TRUE(rightWing.contains(rootSpy.painted.boundingRect())) << "the surface only under it";

    // A change beyond the time (the task stopped) takes a full refresh.
    store->stop(h.clock.now());
    h.clock.advance(1);
    view.secondTick();
    EXPECT_EQ(view.wings().width, 0);
    // Once there is no time left to show, the clock behind the ticks must stop too.
    EXPECT_FALSE(view.secondClockRunning());
}

TEST_F(CollapsedFixture, LiveDotsPulseOnlyWhileTheyShow) {
    CollapsedNotchView view(model, *store, features, h.clock);
    view.resize(400, 32);
    view.show();
    // A state to switch on and off, and whether its dot is expected to pulse.
    struct Case {
        const char* name;
        std::function<void()> on;
        std::function<void()> off;
        bool pulses;
    };
    // Recording, live transcription, a running task and a room timer pulse. A paused recording,
    // the focus ring and the keep-awake sun show something but stand still, so an open wing alone
    // must not start the clock.
    const Case cases[] = {
        {"recording", [&] { features.recorder.setPhase(ScreenRecorder::Phase::recording()); },
         [&] { features.recorder.setPhase(ScreenRecorder::Phase::idle()); }, true},
        {"paused stands still", [&] { features.recorder.setPhase(ScreenRecorder::Phase::paused()); },
         [&] { features.recorder.setPhase(ScreenRecorder::Phase::idle()); }, false},
        {"transcribing", [&] { features.transcriber.setPhase(MeetingTranscriber::Phase::live()); },
         [&] { features.transcriber.setPhase(MeetingTranscriber::Phase::idle()); }, true},
        {"task dot", [&] { runTask(); }, [&] { store->stop(h.clock.now()); }, true},
        {"room",
         [&] {
             features.rooms.setRoomTimer(
                 RoomTimer{QStringLiteral("Standup"), Tracked{40, h.clock.now(), {}}});
         },
         [&] { features.rooms.setRoomTimer(std::nullopt); }, true},
        {"focus ring", [&] { store->startFocus(); }, [&] { store->stopPomodoro(); }, false},
        {"keep-awake sun", [&] { keepAwake.set(KeepAwake::Mode::indefiniteMode()); },
         [&] { keepAwake.set(KeepAwake::Mode::offMode()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Checked before each state goes on, which also proves that the previous one stopped its
        // pulse when it was turned off.
        EXPECT_FALSE(view.pulseClockRunning());
        c.on();
        EXPECT_EQ(view.pulseClockRunning(), c.pulses);
        if (c.pulses) {
            // The level is read before the ticks for comparison, and pending paints are flushed
            // before the spy is attached, so the spy sees only what the three ticks repaint.
            const double level = view.pulseLevel();
            QApplication::processEvents();
            PaintSpy spy(&view);
            for (int i = 0; i < 3; ++i)
                view.pulseTick();
            QApplication::processEvents();
            EXPECT_NE(view.pulseLevel(), level);
            EXPECT_FALSE(spy.painted.isEmpty());
            EXPECT_TRUE(view.pulseRect().contains(spy.painted.boundingRect())) << "only the dot";
            // The dot fades but never below 0.3 in these ticks, so it does not vanish.
            EXPECT_GE(view.pulseLevel(), 0.3);
            view.hide();
            EXPECT_FALSE(view.pulseClockRunning()) << "nothing pulses while the panel is open";
            // The state is still on, so showing the view again has to restart the pulse.
            view.show();
            EXPECT_TRUE(view.pulseClockRunning());
        }
        c.off();
    }
    EXPECT_FALSE(view.pulseClockRunning());
}

TEST_F(CollapsedFixture, TheArtworkAndTheBackdropSymbolOpenTheirToolsAndCarryTooltips) {
    QWidget root;
    root.resize(600, 120);
    CollapsedNotchView view(model, *store, features, h.clock, {}, &root);
    root.show();
    // The strip's width follows the model, so the view must be placed again after each change of
    // state, before leftItemRect() is asked for a point to click.
    auto place = [&] {
        view.setGeometry(0, 0, int(model.collapsedSize().width()), 32);
        QApplication::processEvents();
    };
    // Returns whether the view took the press. One that it ignores goes on to root, a plain
    // QWidget that ignores it as well, so the event comes back unaccepted.
    auto click = [&](QPointF at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, view.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&view, &press);
        return press.isAccepted();
    };
    // Sending the help event directly skips the hover delay. An empty string means that no tooltip
    // is visible.
    auto tooltipAt = [&](QPointF at) {
        QHelpEvent help(QEvent::ToolTip, at.toPoint(), view.mapToGlobal(at.toPoint()));
        QApplication::sendEvent(&view, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };

    features.music.setTrack(NowPlaying::Track{"Song", "Band", "Album", true, "player"});
    place();
    // The item's centre is taken while the strip is closed and reused for both the tooltip and the
    // click.
    const QPointF art = view.leftItemRect().center();
    ASSERT_FALSE(view.leftItemRect().isEmpty());
    EXPECT_EQ(tooltipAt(art), "Now Playing");
    EXPECT_TRUE(click(art));
    EXPECT_TRUE(model.expanded());
    EXPECT_EQ(model.tab(), NotchModel::Tab::media);
    // Closing it again matters for the next steps, which must start from a closed notch.
    model.collapse();
    // Beside the item a click is the notch's own (it opens on its own tab).
    EXPECT_FALSE(click(QPointF(view.width() / 2.0, 16)));
    // The track is removed first so that the backdrop's symbol is the left item in the next part.
    features.music.setTrack(std::nullopt);

    backdrop.play(true);
    place();
    // Only the start of the text is fixed here; what follows the dot is left open.
    EXPECT_TRUE(tooltipAt(view.leftItemRect().center()).startsWith(QString::fromUtf8("Backdrop · ")));
    EXPECT_TRUE(click(view.leftItemRect().center()));
    EXPECT_EQ(model.tab(), NotchModel::Tab::backdrop);
    model.collapse();
    backdrop.play(false);

    // The room's title shows as its tooltip; a click on it is the notch's.
    features.rooms.setRoomTimer(RoomTimer{QStringLiteral("Standup"), Tracked{40, h.clock.now(), {}}});
    place();
    EXPECT_EQ(tooltipAt(view.leftItemRect().center()), "Standup");
    EXPECT_FALSE(click(view.leftItemRect().center()));
    // The press was left to the notch, and the bare root does nothing with it, so the model stays
    // closed.
    EXPECT_FALSE(model.expanded());
}
