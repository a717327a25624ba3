/*
 * Drives a BackdropView over a Store and a Backdrop, with a fake audio line, a local HTTP server
 * and a settable clock around them. A test changes the stored mix or sends clicks, drags and
 * controller calls, then reads back the view's texts, tiles, menus and animations. The store and
 * the controller are shared state: the fixture joins them first, and open() then builds the view
 * on top of both. The motion tests create a manual animation driver before open(), so that they
 * can step to a chosen moment and look at single frames.
 */
#include "BackdropTesting.h"
#include "backdrop/Backdrop.h"
#include "backdrop/BackdropPacks.h"
#include "backdrop/BackdropView.h"
#include "model/Json.h"
#include "platform/Digest.h"
#include "support/FakeAudioOutput.h"
#include "support/LocalHttpServer.h"
#include "support/ManualAnimationDriver.h"
#include "support/StoreEnvironment.h"
#include "support/WidgetTesting.h"
#include "ui/MenuButton.h"
#include "ui/Motion.h"
#include "ui/SpringValue.h"

#include <QFontInfo>
#include <QHelpEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QToolTip>

#include <gtest/gtest.h>


namespace {

using widgettest::spinUntil;

// Drawn once the layouts have followed the last change.
QImage render(QWidget& w, const QString& folder, const QString& name) {
    // Handling one layout request can post another for a parent or child, so the queue is drained
    // more than once before the picture is taken.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    return widgettest::render(w, folder, name);
}

// The order of the members matters: they are destroyed in reverse, so the view goes before the
// backdrop and the store it was built on, and the backdrop before the line its fake outputs use.
struct Page : ::testing::Test {
    StoreEnvironment env;
    TempDir folders;
    FakeAudioLine line;
    LocalHttpServer server;
    // The handler reads this at each request, so a test can swap the text and fetch again. As it
    // stands the listing loads with no packs in it.
    QByteArray manifest = "{\"packs\": []}";
    std::unique_ptr<Store> store = std::make_unique<Store>(env.services());
    Backdrop backdrop;
    QStringList toasts;
    std::unique_ptr<BackdropView> view;

    Page() {
        EXPECT_TRUE(server.listen());
        // Of the pack files just birds.wav can be had. Any other path gets a 404, which is how a
        // test makes a pack fail part way.
        server.setHandler([this](const HttpRequest& r) {
            if (r.path == "/backdrop/manifest.json")
                return HttpResponse::json(manifest);
            if (r.path == "/files/birds.wav")
                return HttpResponse{200, {}, "tweet"};
            return HttpResponse{404, {}, {}};
        });
        // The server's address goes into the services here, so it has to be listening already.
        backdrop.configure(backdropTestServices(env.clock, folders, line, server.url().toString()));
        backdrop.attach(store.get());
    }
    // Returns once the pack listing has left the loading state, or after five seconds, so that a
    // test doesn't begin with the request still in flight.
    void open() {
        view = std::make_unique<BackdropView>(BackdropView::Context{*store, backdrop, env.clock,
                                                                    [this](const QString& t) { toasts << t; },
                                                                    QStringLiteral("Ctrl+Alt+B")});
        view->resize(728, 380);
        view->show();
        spinUntil([&] { return backdrop.packs().listing() != BackdropPacks::Listing::loading; }, 5000);
    }
    // Replaces the whole mix rather than merging into it: sounds left out of `m` are gone
    // afterwards.
    void mix(const BackdropMix& m) {
        store->updateSettings([&](Preferences& p) { p.backdropMix = m; });
    }
    // Null when no tile has the id. Looking a tile up again after a change also shows whether the
    // view kept the same object, which the drag test relies on.
    BackdropTile* tile(const QString& id) {
        for (BackdropTile* t : view->tiles())
            if (t->layer().id == id)
                return t;
        return nullptr;
    }
    // A listing with one pack of three sounds. birds carries the true digest of the body the
    // handler serves, while owls and wind2 have "0" for a digest and paths that answer 404, so the
    // pack can be listed but not fetched in full.
    QString packJson(int version) {
        const BackdropPack p{"forest",
                             "Forest",
                             "leaf.fill",
                             "Birds at dawn",
                             version,
                             std::nullopt,
                             {{"birds", "Birds", "leaf.fill", server.url("/files/birds.wav").toString(),
                               QString::fromLatin1(Sha256::hexOf("tweet")), 1000000},
                              {"owls", "Owls", "moon.stars.fill", server.url("/files/owls.wav").toString(), "0",
                               1000000},
                              {"wind2", "Breeze", "wind", server.url("/files/wind2.wav").toString(), "0", 1000000}}};
        return QString::fromUtf8(QJsonDocument(QJsonObject{{"packs", QJsonArray{p.toJson()}}}).toJson());
    }
};

// Walks the header through an empty mix, a stopped one, playing, ducked by music and silenced by a
// meeting. Music is still on when the meeting begins, so the last step also shows that the call's
// words win over those for music.
TEST_F(Page, HeaderStatusFollowsPlayAndDuck) {
    mix({});
    open();
    EXPECT_EQ(view->status(), "Tap a sound to start");
    EXPECT_EQ(view->playTint(), QColor(Qt::white));
    EXPECT_EQ(view->playHelp(), "Play / pause  Ctrl+Alt+B");
    for (BackdropTile* t : view->tiles())
        EXPECT_FALSE(t->lead());
    mix({{"brown", 0.6}, {"pink", 0.3}});
    EXPECT_EQ(view->status(), "Paused");
    // Playback brings the colour: the play button takes the tint of the lead sound, and just one
    // of the two tiles, brown at 0.6 over pink at 0.3, is marked as the lead.
    backdrop.play(1);
    EXPECT_EQ(view->status(), "Brown noise + Pink noise");
    EXPECT_EQ(view->playTint(), QColor("#D0A77B"));
    EXPECT_TRUE(tile("brown")->lead());
    EXPECT_FALSE(tile("pink")->lead());
    bool music = true;
    // The controller asks these callbacks when its watch steps, so a timerTick() has to follow
    // each change before the status can show it.
    backdrop.musicPlaying = [&] { return music; };
    backdrop.timerTick();
    EXPECT_EQ(view->status(), "Quieter while music plays");
    backdrop.meetingLive = [] { return true; };
    backdrop.timerTick();
    EXPECT_EQ(view->status(), "Paused for your call");
}

// The first click stores the sound at 0.5 and starts playback from a stop; the second takes the
// sound out of the mix again instead of setting it to 0.
TEST_F(Page, ClickingATileAddsItAndStartsThenRemovesIt) {
    mix({});
    open();
    BackdropTile* white = tile("white");
    ASSERT_TRUE(white);
    widgettest::click(*white, QPointF(20, 12));
    EXPECT_EQ(store->settings().backdropMix.value("white"), 0.5);
    EXPECT_TRUE(backdrop.playing());
    EXPECT_TRUE(white->live());
    widgettest::click(*tile("white"), QPointF(20, 12));
    EXPECT_FALSE(store->settings().backdropMix.contains("white"));
    EXPECT_FALSE(tile("white")->on());
}

TEST_F(Page, DraggingABarSetsTheLevelAndItsLeftEndRemovesTheSound) {
    mix({{"brown", 0.5}});
    open();
    BackdropTile* brown = tile("brown");
    VolumeBar* bar = brown->bar();
    const double w = bar->width();
    // The level is the pointer's x as a share of the bar's width: 0.8 of the way along stores
    // about 0.8, and the tolerance leaves room for rounding.
    widgettest::mouse(*bar, QEvent::MouseButtonPress, QPointF(w * 0.8, 6));
    EXPECT_NEAR(store->settings().backdropMix.value("brown"), 0.8, 0.02);
    EXPECT_EQ(tile("brown"), brown) << "the tile stays while its bar is dragged";
    EXPECT_EQ(bar->opacity(), 1.0);
    // The tile's look springs into place; here only where it comes to rest counts.
    const auto rest = [brown] {
        for (SpringValue* spring : brown->findChildren<SpringValue*>())
            spring->finish();
    };
    // At the left end the share is 0, which is below the smallest level a mix keeps, so the entry
    // is removed and not stored as 0.
    widgettest::mouse(*bar, QEvent::MouseButtonPress, QPointF(0, 6));
    EXPECT_FALSE(store->settings().backdropMix.contains("brown"));
    // Off: the bar dims unless the pointer is over the tile.
    rest();
    EXPECT_EQ(bar->opacity(), 0.35);
    // Hovering brings the bar back to full although the sound is off, and leaving dims it again.
    // Each change sets springs going, so rest() comes before each reading.
    widgettest::enter(*brown);
    rest();
    EXPECT_EQ(bar->opacity(), 1.0);
    widgettest::leave(*brown);
    rest();
    EXPECT_EQ(bar->opacity(), 0.35);
    // A level of 0 draws nothing, but a small one gets a minimum width: 0.01 of 100 would be 1,
    // yet 5 is drawn, so a quiet sound can still be seen. At 0.5 the plain share of 50 applies.
    EXPECT_EQ(VolumeBar::fillWidth(100, 0), 0);
    EXPECT_EQ(VolumeBar::fillWidth(100, 0.01), 5);
    EXPECT_EQ(VolumeBar::fillWidth(100, 0.5), 50);
}

// The resource folder holds no recordings in this fixture, so a group whose sounds all need one
// has no tiles and gets no title. The two that remain have sounds that play without a recording.
TEST_F(Page, GroupsWithoutLayersAreLeftOut) {
    open();
    EXPECT_EQ(view->groupTitles(), (QStringList{"Noise", "Mind"}));
}

TEST_F(Page, PacksSectionShowsTheListingAndTheRowControls) {
    open();
    EXPECT_EQ(view->packsState(), "No packs yet. Recorded sound packs will show up here.");
    // The first listing is loaded by now, so the new text is seen only once fetchManifest() asks
    // the server again.
    manifest = packJson(2).toUtf8();
    backdrop.packs().fetchManifest();
    ASSERT_TRUE(spinUntil([&] { return backdrop.packs().listing() == BackdropPacks::Listing::loaded; }, 5000));
    ASSERT_EQ(view->packRows().size(), 1);
    const QString row = view->packRows()[0];
    // The row reads as title, details and button, parted by bars. The details add up the pack's
    // sounds: three of 1000000 bytes each give 3 MB.
    EXPECT_TRUE(row.startsWith("Forest|3 sounds \u00b7 3 MB \u00b7 Birds at dawn|Get")) << row.toStdString();
    // Pressing the row's button starts the download, which ends later, hence the wait for a toast.
    // One file can be fetched, but the pack fails as a whole, and the toast names the pack and not
    // a file.
    view->pressPack("forest");
    ASSERT_TRUE(spinUntil([&] { return !toasts.isEmpty(); }, 5000));
    EXPECT_EQ(toasts, QStringList{"Couldn't download Forest"}) << "two of its files are missing";
    render(*view, "backdrop", "packs");

    // Now the manifest itself fails. A listing was loaded before, yet the section's text still
    // turns to the failure.
    server.setHandler([](const HttpRequest&) { return HttpResponse{500, {}, {}}; });
    backdrop.packs().fetchManifest();
    ASSERT_TRUE(spinUntil([&] { return backdrop.packs().listing() == BackdropPacks::Listing::failed; }, 5000));
    EXPECT_EQ(view->packsState(), "Couldn't reach the pack library.");
}

// The star marks the active preset, and a near match is enough: 0.64 against 0.65 and 0.31 against
// 0.3 still count as Deep focus. "Gone" has no row because its one layer, stream, can't be played.
TEST_F(Page, SavedMixesHighlightTheActiveOneAndOfferSaving) {
    store->updateSettings([](Preferences& p) {
        p.backdropPresets = {{QUuid::createUuid(), "Deep focus", "brain.head.profile",
                              {{"brown", 0.65}, {"focusBeats", 0.3}}},
                             {QUuid::createUuid(), "Gone", "x", {{"stream", 0.5}}}};
        p.backdropMix = {{"brown", 0.64}, {"focusBeats", 0.31}};
    });
    open();
    EXPECT_EQ(view->mixRows(), QStringList{"Deep focus*"});
    EXPECT_FALSE(view->offersSave());
    // No preset is near pink alone, so the star goes and saving is offered.
    mix({{"pink", 0.4}});
    EXPECT_EQ(view->mixRows(), QStringList{"Deep focus"});
    EXPECT_TRUE(view->offersSave());
    view->startNaming();
    // The name is stored without its outer spaces. The new preset gets the star at once, since it
    // holds the very mix that is set.
    view->saveNamed("  Pinkish ");
    EXPECT_EQ(toasts, QStringList{"Saved \u201c  Pinkish \u201d"});
    EXPECT_EQ(store->settings().backdropPresets.last().name, "Pinkish");
    EXPECT_EQ(view->mixRows(), (QStringList{"Deep focus", "Pinkish*"}));
    // Nothing is left of this name after trimming, so nothing is saved and the number of toasts
    // stays at one.
    view->saveNamed("   ");
    EXPECT_EQ(toasts.size(), 1);
}

TEST_F(Page, SleepTimerRowReadsTheTimeLeft) {
    mix({{"brown", 0.6}});
    open();
    EXPECT_EQ(view->sleepText(), "Stop after|Never");
    // Setting the timer also starts playback, as the mix was stopped until here.
    backdrop.setSleepTimer(25);
    EXPECT_TRUE(backdrop.playing());
    EXPECT_EQ(view->sleepText(), "Stops in 25m|Change");
    // Less than a minute left still reads a minute.
    backdrop.setSleepTimer(1);
    // 50 of the 60 seconds pass. The 10 that remain are rounded up to 1m and not down to 0m.
    env.clock.advance(50);
    // Moving the clock notifies nobody, so the signal is sent by hand to have the row read the
    // time again.
    Q_EMIT backdrop.changed();
    EXPECT_EQ(view->sleepText(), "Stops in 1m|Change");
    // A pause by hand drops the sleep timer as well, and the row goes back to its first words.
    backdrop.pause(1);
    EXPECT_EQ(view->sleepText(), "Stop after|Never");
}

// With the switches off there are seven rows. Following the timer adds one for the single
// category, and the schedule adds four, one for each part of the day, which makes 12. The two
// leading spaces mark a picker that sits under its switch.
TEST_F(Page, RulesShowPickersUnderTheirSwitches) {
    store->setCategories({TaskCategory{QUuid::createUuid(), "Writing", "#FF8787"}});
    open();
    view->showRules(true);
    EXPECT_EQ(view->ruleRows().size(), 7);
    store->updateSettings([](Preferences& p) {
        p.backdropFollowTimer = true;
        p.backdropSchedule = true;
    });
    const QStringList rows = view->ruleRows();
    EXPECT_TRUE(rows.contains("  Writing"));
    EXPECT_TRUE(rows.contains("  Morning \u00b7 5\u201312"));
    EXPECT_TRUE(rows.contains("  Night \u00b7 22\u20135"));
    EXPECT_EQ(rows.size(), 7 + 1 + 4);
}

// Draws the page, the naming field and the rules with enough set to fill them. The one check is
// that the page isn't wholly black; otherwise the test shows that drawing these states runs
// through.
TEST_F(Page, Renders) {
    store->setCategories({TaskCategory{QUuid::createUuid(), "Writing", "#FF8787"}});
    mix({{"brown", 0.6}, {"focusBeats", 0.3}, {"fan", 0.2}});
    open();
    backdrop.play(1);
    backdrop.setSleepTimer(45);
    const QImage header = render(*view, "backdrop", "page");
    EXPECT_GT(widgettest::meanBrightness(header), 0.0);
    view->startNaming();
    render(*view, "backdrop", "naming");
    view->showRules(true);
    store->updateSettings([](Preferences& p) { p.backdropSchedule = true; });
    render(*view, "backdrop", "rules");
}

// MARK: motion

TEST_F(Page, ATileSpringsOnAndOffAndTheLeadPulsesWhilePlaying) {
    // Created before the view, so that the view's animations follow the driver's time from their
    // first start.
    ManualAnimationDriver driver;
    mix({});
    open();
    BackdropTile* white = tile("white");
    ASSERT_TRUE(white);
    QVariantAnimation* on = motionframes::named(*white, "tileOn");
    EXPECT_FALSE(white->leadPulse().running()) << "no tile pulses with nothing playing";

    // The driver's time begins anew right before the click, so the frames are counted from the
    // moment the tile goes on.
    driver.restart();
    widgettest::click(*white, QPointF(20, 12));
    ASSERT_TRUE(white->lead());
    ASSERT_TRUE(motionframes::running(on));
    driver.advance(0);
    motiontest::frames(*white, {on}, "backdrop-tile-on");
    // Drawn between off and on while it springs.
    motionframes::at(on, 60);
    // 60 ms in, the amount shown has to equal the spring's own curve at 0.06 s. It is held to 0..1
    // because a spring may overshoot its end.
    const double a = std::clamp(springQuick().displacement(0.06), 0.0, 1.0);
    EXPECT_NEAR(white->onAmount(), a, 1e-6);
    EXPECT_GT(white->fill().alphaF(), 0.04f);
    EXPECT_LT(white->fill().alphaF(), 0.16f);
    motionframes::expectSpring(on, springQuick(), 0, 1);

    // The lead's symbol pulses, the others' stand still.
    driver.restart();
    widgettest::click(*tile("brown"), QPointF(20, 12));
    ASSERT_EQ(backdrop.mixLayers().size(), 2);
    // Both sounds come in at 0.5, so the test doesn't assume which one leads: it takes the first
    // of mixLayers() and checks that this tile is the lead.
    BackdropTile* lead = tile(backdrop.mixLayers().first().id);
    BackdropTile* other = tile(backdrop.mixLayers().last().id);
    ASSERT_TRUE(lead->lead());
    ASSERT_TRUE(lead->leadPulse().running());
    EXPECT_FALSE(other->leadPulse().running());
    // Its on look in place, so the frames show the pulse alone.
    for (SpringValue* spring : lead->findChildren<SpringValue*>())
        spring->finish();
    QVariantAnimation* pulse = motionframes::named(*lead, "leadPulse");
    // The last sample lies one millisecond before the period ends, since at the full period a
    // looping animation is back at its start.
    for (const auto& [ms, moment] : {std::pair{0, "start"}, {Pulse::periodMs / 2, "middle"},
                                     {Pulse::periodMs - 1, "end"}}) {
        motionframes::at(pulse, ms);
        EXPECT_NEAR(lead->leadPulse().opacity(), motiontest::pulseOpacity(ms, Pulse::periodMs, Pulse::low), 1e-6);
        motiontest::frame(*lead, QStringLiteral("backdrop-lead-pulse-") + moment);
    }
    // Sampling by hand leaves the animation paused. It has to run again, or the checks below would
    // find it still for the wrong reason.
    pulse->resume();
    // Paused, nothing pulses; out of sight neither.
    backdrop.pause(0);
    EXPECT_FALSE(lead->leadPulse().running());
    backdrop.play(0);
    EXPECT_TRUE(lead->leadPulse().running());
    view->hide();
    EXPECT_FALSE(lead->leadPulse().running());
    // Goes through all animations under the view and not just the pulse, so one that keeps ticking
    // in a hidden page is reported by its name.
    for (const QVariantAnimation* a : view->findChildren<QVariantAnimation*>())
        EXPECT_FALSE(motionframes::running(a)) << a->objectName().toStdString();
}

TEST_F(Page, ThePlayButtonReplacesItsSymbolAndTheSidePagesCrossFade) {
    ManualAnimationDriver driver;
    mix({{"brown", 0.5}});
    open();
    // Works off what opening has posted, so that the symbol is at rest before playback starts.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QVariantAnimation* symbol = motionframes::named(*view, "playSymbol");
    ASSERT_FALSE(backdrop.playing());
    EXPECT_FALSE(motionframes::running(symbol));

    driver.restart();
    backdrop.play(0);
    ASSERT_TRUE(motionframes::running(symbol));
    driver.advance(0);
    // The animation's parent is its spring, and the spring's parent is the widget that shows the
    // symbol. The cast is unchecked and relies on that nesting.
    auto* play = static_cast<QWidget*>(symbol->parent()->parent());
    motiontest::frames(*play, {symbol}, "backdrop-play-replace");
    motionframes::expectSpring(symbol, springQuick(), 0, 1);
    // Ends the symbol's change first, so that the transitions counted below belong to the side
    // pages alone.
    transitions::finishAll();
    // The status words' own fade at rest too.
    static_cast<SpringValue*>(motionframes::named(*view, "statusFade")->parent())->finish();

    // The side panel's sub-pages: the one that goes fades out as the other fades in.
    driver.restart();
    view->showRules(true);
    EXPECT_EQ(transitions::running(), 2);
    driver.advance(0);
    const QList<QVariantAnimation*> fades = motiontest::running(*view, springQuick());
    ASSERT_EQ(fades.size(), 2);
    motiontest::frames(*view, fades, "backdrop-side-switch");
    for (QVariantAnimation* a : fades)
        motionframes::expectSpring(a, springQuick(), 0, 1);
    transitions::finishAll();
    view->showRules(true);
    EXPECT_EQ(transitions::running(), 0) << "the page shown already";
    view->hide();
    view->showRules(false);
    EXPECT_EQ(transitions::running(), 0) << "out of sight, at once";
}

// status() gives the new words as soon as playback starts, while previous() keeps the old ones to
// be faded out against them.
TEST_F(Page, TheStatusLineCrossFadesToItsNewWords) {
    ManualAnimationDriver driver;
    mix({{"brown", 0.5}});
    open();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(view->status(), "Paused");
    QVariantAnimation* fade = motionframes::named(*view, "statusFade");
    ASSERT_TRUE(fade);
    auto* line = static_cast<BackdropStatus*>(fade->parent()->parent());
    // The words set during opening may still be fading. Ending that fade here means the one seen
    // next comes from play() alone.
    static_cast<SpringValue*>(fade->parent())->finish();

    driver.restart();
    backdrop.play(0);
    EXPECT_EQ(view->status(), "Brown noise");
    EXPECT_EQ(line->previous(), "Paused");
    ASSERT_TRUE(motionframes::running(fade));
    driver.advance(0);
    QList<QImage> frames;
    const int d = fade->duration();
    // The middle frame is taken at a quarter of the duration, because a spring covers much of its
    // way early and then settles. A later frame could look the same as the last.
    for (const auto& [ms, moment] : {std::pair{0, "start"}, {d / 4, "middle"}, {d - 1, "end"}}) {
        motionframes::at(fade, ms);
        frames << motiontest::frame(*line, QStringLiteral("backdrop-status-fade-") + moment);
    }
    EXPECT_NE(frames[0], frames[1]);
    EXPECT_NE(frames[1], frames[2]);
    motionframes::expectSpring(fade, springQuick(), 0, 1);
    // Runs the fade 20 ms past its duration, so the checks below start from an animation that has
    // ended by itself.
    fade->resume();
    driver.advance(d + 20);

    // The same words again move nothing; out of sight the words just change.
    backdrop.timerTick();
    EXPECT_FALSE(motionframes::running(fade));
    view->hide();
    backdrop.pause(0);
    EXPECT_EQ(view->status(), "Paused");
    EXPECT_FALSE(motionframes::running(fade));
    // The fade rests at its end value, so the new words are fully shown although no animation ran
    // to bring them in.
    EXPECT_DOUBLE_EQ(line->fade().value(), 1.0);
}

// The tip depends on the spot: over the headphones symbol it gives the reason, and elsewhere on
// the tile it says what a click does.
TEST_F(Page, TheHeadphonesSymbolSaysWhyItIsThere) {
    mix({});
    open();
    BackdropTile* needs = nullptr;
    BackdropTile* plain = nullptr;
    // Keeps the last tile of each kind, so the test doesn't depend on which sounds need
    // headphones. The assert below stops it if either kind is absent.
    for (BackdropTile* t : view->tiles())
        (t->layer().headphones ? needs : plain) = t;
    ASSERT_TRUE(needs && plain);
    const QString why = QStringLiteral("Needs headphones: each ear hears a slightly different tone");
    EXPECT_EQ(needs->toolTipAt(needs->headphonesRect().center()), why);
    EXPECT_EQ(needs->toolTipAt(QPointF(20, 14)), "Click to add to the mix");
    EXPECT_TRUE(plain->headphonesRect().isEmpty());
    // A tile without the symbol has an empty rectangle for it, so even a point close to its right
    // edge gets the usual words.
    EXPECT_EQ(plain->toolTipAt(QPointF(plain->width() - 14, 35)), "Click to add to the mix");
    // Asked there by the pointer, the tip shows.
    QHelpEvent help(QEvent::ToolTip, needs->headphonesRect().center().toPoint(),
                    needs->mapToGlobal(needs->headphonesRect().center().toPoint()));
    // Sent straight to the tile, so there is no hover delay to wait for. QToolTip shows one tip
    // for the whole application, which is why it is hidden again afterwards.
    QApplication::sendEvent(needs, &help);
    QCoreApplication::processEvents();
    EXPECT_EQ(QToolTip::text(), why);
    QToolTip::hideText();
    EXPECT_FALSE(widgettest::renderToolTip(*needs, why, "backdrop", "headphones-tooltip").isNull());
}

} // namespace

// The timer's menu reads in the rounded face with a chevron after it, in the
// colour of the sound that leads the mix (white with none).
TEST_F(Page, TheSleepTimerMenuTakesTheMixesTintAndAChevron) {
    open();
    MenuButton* menu = nullptr;
    // The menu is recognised by its label, which is "Never" only while no sleep timer is set, so
    // the search comes before anything sets one.
    for (MenuButton* m : view->findChildren<MenuButton*>())
        if (m->label() == "Never")
            menu = m;
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->ink(), QColor(Qt::white));
    EXPECT_EQ(menu->decor().trailing, "chevron.up.chevron.down");
    EXPECT_EQ(menu->decor().trailingSize, 8);
    EXPECT_EQ(menu->decor().spacing, 4);
    EXPECT_EQ(QFontInfo(*menu->decor().font).family(), "Quicksand");
    mix({{"brown", 0.6}});
    // mix() writes to the store and not through the controller, so the controller's signal is sent
    // by hand to have the menu take up the new lead.
    Q_EMIT backdrop.changed();
    // Compared with the play button and not with a fixed colour, so the two have to agree. The
    // next check rules out that both simply stayed white.
    EXPECT_EQ(menu->ink(), view->playTint()) << "the play button's colour";
    EXPECT_NE(menu->ink(), QColor(Qt::white));
    widgettest::render(*menu, "backdrop", "sleep-timer-menu");
}
