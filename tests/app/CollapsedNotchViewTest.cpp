#include "app/CollapsedNotchView.h"

#include "StoreHarness.h"
#include "app/NotchFeatures.h"
#include "app/NotchModel.h"
#include "app/NotchTool.h"
#include "support/FakeDisplayInhibitor.h"

#include <QDir>
#include <QLabel>

#include <gtest/gtest.h>

#include <functional>

namespace {

NotchMetrics notch() {
    NotchMetrics m;
    m.width = 198;
    m.height = 32;
    m.hasNotch = true;
    return m;
}

struct CollapsedFixture : ::testing::Test {
    StoreHarness h;
    std::unique_ptr<Store> store = h.makeStore();
    NotchFeatures features;
    FakeDisplayInhibitor inhibitor;
    KeepAwake keepAwake{inhibitor, h.clock};
    NotchModel model{*store, notch(), h.clock, notchSources({*store, features, h.clock})};

    CollapsedFixture() { features.keepAwake = &keepAwake; }

    // Grabs the strip on black (the notch surface) and checks that the wings
    // drew something exactly when they are wider than zero.
    QImage render(CollapsedNotchView& view, const QString& name) {
        view.refresh();
        const QSizeF size = model.collapsedSize();
        view.resize(size.toSize());
        QImage image(view.size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QString dir = QStringLiteral(TALLYO_TEST_OUTPUT_DIR) + QStringLiteral("/collapsed");
        QDir().mkpath(dir);
        EXPECT_TRUE(image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
        EXPECT_EQ(image.size(), size.toSize());
        return image;
    }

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
             features.transcriber.setPhase(MeetingTranscriber::Phase::live());
             features.transcriber.setLive(Meeting{h.clock.now().addSecs(-90)});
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
             features.backdrop.setMixLayers({{"rain", "Rain", "cloud.rain.fill", QColor("#4DABF7")}});
             features.backdrop.setShowsInNotch(true);
         },
         [&] { features.backdrop.setShowsInNotch(false); }},
        {"keepawake", [&] { keepAwake.set(KeepAwake::Mode::forMinutes(25)); },
         [&] { keepAwake.set(KeepAwake::Mode::offMode()); }},
        {"shelf",
         [&] {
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
        ASSERT_GT(wing, 0);
        const QImage image = render(view, QString::fromLatin1(s.name));
        EXPECT_EQ(view.wings().width, wing);
        const int w = int(wing);
        EXPECT_GT(litPixels(image, QRect(0, 0, w, 32)), 5) << "left wing";
        EXPECT_GT(litPixels(image, QRect(image.width() - w, 0, w, 32)), 5) << "right wing";
        EXPECT_EQ(litPixels(image, QRect(w, 0, image.width() - 2 * w, 32)), 0) << "the notch stays empty";
        s.off();
    }
    const QImage idle = render(view, QStringLiteral("idle"));
    EXPECT_EQ(idle.size(), QSize(198, 32));
    EXPECT_EQ(litPixels(idle, idle.rect()), 0);
}

TEST_F(CollapsedFixture, OnlyARunningTimeKeepsASecondClockAndOnlyWhileShown) {
    CollapsedNotchView view(model, *store, features, h.clock);
    view.resize(400, 32);
    view.show();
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
    const QString before = view.wings().right.text;
    h.clock.advance(5);
    view.refresh();
    EXPECT_NE(view.wings().right.text, before);

    view.hide();
    EXPECT_FALSE(view.secondClockRunning());
    EXPECT_FALSE(view.minuteClockRunning());
    view.show();
    EXPECT_TRUE(view.secondClockRunning());

    store->stop(h.clock.now());
    EXPECT_FALSE(view.secondClockRunning());
}

TEST_F(CollapsedFixture, ToastBannerSitsBelowTheWingsRow) {
    CollapsedNotchView view(model, *store, features, h.clock);
    model.toast(QStringLiteral("Saved"));
    ASSERT_EQ(view.banners().size(), 1);
    EXPECT_EQ(view.banners().first().kind, CollapsedBanner::Kind::toast);
    auto* label = view.findChild<QLabel*>(QStringLiteral("toast"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Saved");
    const QImage image = render(view, QStringLiteral("toast"));
    EXPECT_EQ(image.height(), 32 + int(model.peekSize().height));
    EXPECT_EQ(label->height(), 30);
    EXPECT_GT(litPixels(image, QRect(0, 32, image.width(), 30)), 5);
}

TEST_F(CollapsedFixture, LyricsAreAskedForOncePerTrackWhileTheSettingIsOn) {
    store->updateSettings([](Preferences& p) { p.lyricsInNotch = true; });
    features.music.setTrack(NowPlaying::Track{"One", "Band", "Album", true, "player"});
    CollapsedNotchView view(model, *store, features, h.clock);
    view.show();
    EXPECT_EQ(features.music.lyricsKey(), QStringLiteral("player|Band|One"));
    features.music.setTrack(NowPlaying::Track{"Two", "Band", "Album", true, "player"});
    EXPECT_EQ(features.music.lyricsKey(), QStringLiteral("player|Band|Two"));
    store->updateSettings([](Preferences& p) { p.lyricsInNotch = false; });
    features.music.setTrack(NowPlaying::Track{"Three", "Band", "Album", true, "player"});
    EXPECT_EQ(features.music.lyricsKey(), QStringLiteral("player|Band|Two"));
}

} // namespace
