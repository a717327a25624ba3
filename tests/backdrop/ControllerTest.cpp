/*
 * Tests the playback controller without a view, over a fake audio line and a settable clock. A
 * test changes the stored mix or flips the flags for music, microphone, calls and power, then
 * calls timerTick() for the watch or stopPollTick() for the engine's delayed stop. The controller
 * both plays from the settings and writes its own changes back to them, so results are read there
 * as well as from the voices' targets and the messages posted. The length of the last fade often
 * tells which rule acted, since starting, calls, the schedule and coming back from away use
 * different ones.
 */
#include "BackdropTesting.h"
#include "backdrop/Backdrop.h"
#include "backdrop/BackdropPacks.h"
#include "model/Json.h"
#include "support/FakeAudioOutput.h"
#include "support/ListNotices.h"
#include "support/StoreEnvironment.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The flags are read through callbacks at the moment the controller asks, so flipping a plain bool
// is enough to make music or a call begin. The backdrop is declared after the store, line and
// folders and so is destroyed before them.
struct Controller : ::testing::Test {
    StoreEnvironment env;
    TempDir folders;
    FakeAudioLine line;
    std::unique_ptr<Store> store = std::make_unique<Store>(env.services());
    Backdrop backdrop;
    QStringList messages;
    ListNotices notices{messages};
    bool lowPower = false, music = false, mic = false, callApp = false, meeting = false;

    // Builds a new set at each call, but over the same clock, folders and line, so configuring
    // again differs just in what the folders hold by then. No test here needs an answer from the
    // pack server.
    Backdrop::Services services() {
        return backdropTestServices(env.clock, folders, line, "http://127.0.0.1:1", [this] { return lowPower; });
    }
    // Empty files stand for the built-in recordings named.
    void recordings(std::initializer_list<const char*> names) {
        QDir().mkpath(folders.file("resources"));
        // Opening for writing creates the file, and the temporary QFile closes it at the end of
        // the statement.
        for (const char* name : names)
            QFile(folders.file("resources/") + name).open(QIODevice::WriteOnly);
        // The constructor has configured the backdrop already, before these files existed, so it
        // is done again to have them found.
        backdrop.configure(services());
    }

    // Services, notices and callbacks are in place before attach(), so whatever the controller
    // does on getting its store can already use them.
    Controller() {
        backdrop.configure(services());
        backdrop.setNotices(notices);
        backdrop.musicPlaying = [this] { return music; };
        backdrop.micInUse = [this] { return mic; };
        backdrop.callDetected = [this] { return callApp; };
        backdrop.meetingLive = [this] { return meeting; };
        backdrop.attach(store.get());
    }

    // Writes past setLevel() and so past its clamping and its removal of silent levels. A test can
    // therefore begin with entries the controller itself would not have stored, such as a level of
    // 0.005.
    void mix(const BackdropMix& m) {
        store->updateSettings([&](Preferences& p) { p.backdropMix = m; });
    }
    BackdropMix currentMix() const { return store->settings().backdropMix; }
    // The gain the voice is heading for, not the one it has reached. Without a bank it gives -1,
    // which can't be mistaken for a silent voice's 0. The id has to be that of a known voice,
    // since the index is used unchecked.
    float target(const QString& id) {
        SynthBank* bank = backdrop.audio().bank();
        return bank ? bank->target(*SynthBank::voiceIndex(id)) : -1;
    }
    // The length of the fade last given to the voice. It needs a bank, so something must have
    // played before.
    float ramp(const QString& id) { return backdrop.audio().bank()->ramp(*SynthBank::voiceIndex(id)); }
    // Renders until every voice has settled.
    void settle() {
        // Ends early only when the audio falls silent. While a sound plays on, the full 2000 pulls
        // are made, which carries a fade-in to its end and keeps the loop from running for ever.
        for (int i = 0; i < 2000 && !backdrop.audio().isSilent(); ++i)
            line.pull(4800);
    }
    // Gives the first preset of that name, built-in ones such as "Quiet fan" included. An unknown
    // name gives a default preset and no failure.
    BackdropPreset presetNamed(const QString& name) {
        for (const BackdropPreset& p : store->settings().backdropPresets)
            if (p.name == name)
                return p;
        return {};
    }
};

TEST_F(Controller, PlayingAnEmptyMixFallsBackToWhatIsAvailable) {
    // Neither rain nor fire has a recording here: brown it is.
    mix({{"stream", 0.4}, {"rain", 0.005}});
    backdrop.play(2.5f);
    EXPECT_EQ(currentMix(), (BackdropMix{{"brown", 0.6}}));
    EXPECT_TRUE(backdrop.playing());
    EXPECT_TRUE(backdrop.watchRunning());
}

TEST_F(Controller, PlayingAnEmptyMixWithRecordingsTakesTheDefaultMix) {
    // The files have to be there before play(), which is when the choice between the default mix
    // and brown noise is made.
    recordings({"rain.wav", "fire.wav"});
    mix({});
    backdrop.play(2.5f);
    EXPECT_EQ(currentMix(), (BackdropMix{{"rain", 0.55}, {"fire", 0.3}}));
}

// For the first row, 0.55 squared is 0.3025, and the volume of 0.7, left as it is by the test,
// squares to 0.49; together they give about 0.148. Music with ducking on takes 0.3 of that, about
// 0.044. With ducking off, music changes nothing.
TEST_F(Controller, GainIsDuckTimesLevelSquaredTimesVolumeSquared) {
    mix({{"brown", 0.55}});
    const struct {
        bool music, duckMusic, call;
        float gain;
    } cases[] = {
        {false, true, false, 0.3025f * 0.49f},
        {true, true, false, 0.3f * 0.3025f * 0.49f},
        {true, false, false, 0.3025f * 0.49f},
        {false, true, true, 0},
    };
    for (const auto& c : cases) {
        music = c.music;
        // A call is recognised by a call app together with the microphone, so both flags move as
        // one here.
        callApp = mic = c.call;
        store->updateSettings([&](Preferences& p) { p.backdropDuckMusic = c.duckMusic; });
        // Pausing first makes the next play() a fresh start, which asks the callbacks again with
        // this row's values.
        backdrop.pause(0.1f);
        backdrop.play(2.5f);
        if (!c.call)
            EXPECT_NEAR(target("brown"), c.gain, 1e-5) << c.music << c.duckMusic;
        else
            EXPECT_EQ(backdrop.duck(), Backdrop::Duck::call);
        EXPECT_EQ(target("pink"), 0);
    }
    EXPECT_NEAR(0.55 * 0.55 * 0.7 * 0.7, 0.148, 0.001);
}

// The smallest level kept is 0.01 itself: 0.009 leaves the mix while 0.01 stays. Above 1 the level
// is cut to 1, so 1.7 is stored as 1.0, and a negative one counts as silent.
TEST_F(Controller, LevelsAreClampedAndSilentLevelsLeaveTheMix) {
    mix({{"brown", 0.5}});
    const struct {
        double in;
        std::optional<double> stored;
    } cases[] = {{0.009, std::nullopt}, {1.7, 1.0}, {-0.2, std::nullopt}, {0.01, 0.01}, {0.42, 0.42}};
    // The rows work on one mix in turn, so -0.2 also shows that a level already stored, the 1.0 of
    // the row before, is taken out.
    for (const auto& c : cases) {
        backdrop.setLevel(c.in, "pink");
        if (c.stored)
            EXPECT_EQ(currentMix().value("pink"), *c.stored) << c.in;
        else
            EXPECT_FALSE(currentMix().contains("pink")) << c.in;
    }
}

// Lowering the last sound empties the mix and sends its voice to 0, but the controller goes on
// playing. Raising another tile then needs no new start.
TEST_F(Controller, RaisingATileWhileStoppedStartsAndLoweringTheLastKeepsPlaying) {
    mix({});
    backdrop.toggleLayer("white");
    EXPECT_TRUE(backdrop.playing());
    EXPECT_EQ(currentMix().value("white"), 0.5);
    EXPECT_NEAR(ramp("white"), 2.5f, 1e-6);
    backdrop.toggleLayer("white");
    EXPECT_TRUE(backdrop.playing());
    EXPECT_FALSE(currentMix().contains("white"));
    EXPECT_EQ(target("white"), 0);
}

// The three highest levels, 0.9, 0.8 and 0.7, keep a gain, and the others are sent to 0. The
// summary names just the sounds that are heard, and the line is opened with a buffer of 4096
// frames.
TEST_F(Controller, LowPowerPlaysOnlyTheThreeLoudest) {
    lowPower = true;
    mix({{"brown", 0.9}, {"pink", 0.8}, {"white", 0.7}, {"fan", 0.6}, {"focusBeats", 0.5}});
    backdrop.play(1);
    EXPECT_GT(target("brown"), 0);
    EXPECT_GT(target("pink"), 0);
    EXPECT_GT(target("white"), 0);
    EXPECT_EQ(target("fan"), 0);
    EXPECT_EQ(target("focusBeats"), 0);
    EXPECT_EQ(backdrop.mixSummary(), "Brown noise + Pink noise + White noise");
    EXPECT_EQ(line.bufferFrames, 4096);
}

TEST_F(Controller, PauseFadesOutAndTheEngineStopsOnlyOnceSilent) {
    mix({{"brown", 0.6}});
    backdrop.play(0.5f);
    settle();
    line.pull(4800 * 10);
    backdrop.pause(2.0f);
    // pause() ends the watch at once but not the engine. A poll takes over, which stops the engine
    // when the fade is through; stopping right away would cut the sound off.
    EXPECT_FALSE(backdrop.watchRunning());
    EXPECT_TRUE(backdrop.stopPollRunning());
    // No frames have been pulled since the pause, so the fade hasn't moved and this poll has to
    // leave the engine on.
    backdrop.stopPollTick();
    EXPECT_TRUE(backdrop.audio().running()) << "still fading";
    // Playing again during the fade keeps the engine.
    backdrop.play(2.5f);
    EXPECT_FALSE(backdrop.stopPollRunning());
    // Still the one start from the beginning: the voices turned round in mid-fade and the output
    // was not opened again.
    EXPECT_EQ(line.starts, 1);
    backdrop.pause(2.0f);
    // Enough frames to carry the fade to silence, so the next poll may stop the engine and end
    // itself.
    for (int i = 0; i < 30; ++i)
        line.pull(4800);
    backdrop.stopPollTick();
    EXPECT_FALSE(backdrop.audio().running());
    EXPECT_FALSE(backdrop.stopPollRunning());
}

// playing() has to follow the engine and not the request: when the line refuses to start it stays
// false, and one message says so.
TEST_F(Controller, AFailedStartReportsAndStaysStopped) {
    line.failStart = true;
    mix({{"brown", 0.6}});
    backdrop.toggle();
    EXPECT_FALSE(backdrop.playing());
    EXPECT_EQ(messages, QStringList{"Couldn't start sound output"});
}

// Layers without a scene are passed over, however loud: white at 0.95 gives way to rain at 0.2.
// Among those with one the louder wins, so cafe and rain change places between the second and
// third row.
TEST_F(Controller, SceneIsThatOfTheLoudestLayerWithOne) {
    recordings({"rain.wav", "cafe.wav"});
    const struct {
        BackdropMix mix;
        BackdropScene scene;
    } cases[] = {
        {{{"cafe", 0.19}, {"rain", 0.2}}, BackdropScene::rain},
        {{{"cafe", 0.4}, {"rain", 0.3}}, BackdropScene::cafe},
        {{{"cafe", 0.3}, {"rain", 0.4}}, BackdropScene::rain},
        {{{"brown", 0.9}, {"white", 0.5}}, BackdropScene::focus},
        {{{"white", 0.95}, {"rain", 0.2}}, BackdropScene::rain},
        {{{"white", 0.9}}, BackdropScene::none},
    };
    // A stopped backdrop has no scene, so it has to play before the table is run.
    backdrop.play(1);
    for (const auto& c : cases) {
        mix(c.mix);
        // mix() only writes the settings; this has the controller take up the new levels before
        // the scene is read.
        backdrop.applyLevels(1);
        EXPECT_EQ(backdrop.scene(), c.scene) << c.mix.keys().join(",").toStdString();
    }
    backdrop.pause(1);
    EXPECT_EQ(backdrop.scene(), BackdropScene::none);
}

TEST_F(Controller, SavedMixesKeepAudibleLayersAndDeletionClearsAssignments) {
    mix({{"brown", 0.5}, {"pink", 0.005}});
    backdrop.saveMix("  Desk\t");
    const BackdropPreset saved = store->settings().backdropPresets.last();
    EXPECT_EQ(saved.name, "Desk");
    EXPECT_EQ(saved.symbol, "waveform.path");
    // Pink at 0.005 is too quiet to be heard and is left out of the preset. The saved mix still
    // counts as the active one, although the current mix holds that extra entry.
    EXPECT_EQ(saved.mix, (BackdropMix{{"brown", 0.5}}));
    EXPECT_EQ(backdrop.activePreset()->id, saved.id);

    // Having entries is enough for saving, even when none can be heard: the preset then has no
    // layers and a different symbol. An empty mix or a blank name, tried below, saves nothing.
    mix({{"pink", 0.005}});
    backdrop.saveMix("Quiet");
    EXPECT_EQ(store->settings().backdropPresets.last().symbol, "square.stack.3d.up.fill");
    EXPECT_TRUE(store->settings().backdropPresets.last().mix.isEmpty());
    const qsizetype count = store->settings().backdropPresets.size();
    mix({});
    backdrop.saveMix("Nothing");
    backdrop.saveMix("   ");
    EXPECT_EQ(store->settings().backdropPresets.size(), count);

    // A blank name is ignored and the old one stays. Any other is trimmed as on saving.
    backdrop.rename(saved.id, " ");
    EXPECT_EQ(backdrop.preset(saved.id)->name, "Desk");
    backdrop.rename(saved.id, " Study ");
    EXPECT_EQ(backdrop.preset(saved.id)->name, "Study");

    store->updateSettings([&](Preferences& p) {
        p.backdropCategoryPresets.insert("CAT", saved.id);
        p.backdropDayparts.insert("evening", saved.id);
        // Points to an id other than the deleted one. It has to survive the deletion, although no
        // preset carries it.
        p.backdropDayparts.insert("morning", QUuid::createUuid());
    });
    // Deleting also clears the category and the part of the day that pointed to this preset, so no
    // rule is left with a mix that is gone.
    backdrop.deletePreset(saved.id);
    EXPECT_FALSE(backdrop.preset(saved.id));
    EXPECT_TRUE(store->settings().backdropCategoryPresets.isEmpty());
    EXPECT_EQ(store->settings().backdropDayparts.keys(), QStringList{"morning"});
}

TEST_F(Controller, AvailablePresetsHideThoseWithMissingLayers) {
    // No recordings: of the built-ins only "Deep focus" and "Quiet fan" play.
    QStringList names;
    for (const BackdropPreset& p : backdrop.availablePresets())
        names << p.name;
    EXPECT_EQ(names, (QStringList{"Deep focus", "Quiet fan"}));
}

// Stream simply drops out of the current mix. In "Night shift" rain at 0.25 takes its place beside
// the unchanged crickets and wind. "Brook" had nothing else and is removed, and so is the preset
// that was empty to begin with.
TEST_F(Controller, MigrationDropsTheOldStreamLayerOnce) {
    store->updateSettings([](Preferences& p) {
        p.backdropMix = {{"stream", 0.3}, {"brown", 0.4}};
        p.backdropPresets = {
            {QUuid::createUuid(), "Night shift", "moon.stars.fill", {{"crickets", 0.45}, {"wind", 0.25}, {"stream", 0.3}}},
            {QUuid::createUuid(), "Brook", "drop", {{"stream", 0.5}}},
            {QUuid::createUuid(), "Empty", "x", {}},
        };
    });
    backdrop.migratePreferences();
    const Preferences once = store->settings();
    EXPECT_EQ(once.backdropMix, (BackdropMix{{"brown", 0.4}}));
    ASSERT_EQ(once.backdropPresets.size(), 1);
    EXPECT_EQ(once.backdropPresets[0].mix, (BackdropMix{{"crickets", 0.45}, {"wind", 0.25}, {"rain", 0.25}}));
    // A second run meets settings that are already converted and has to leave the presets as they
    // are.
    backdrop.migratePreferences();
    EXPECT_EQ(store->settings().backdropPresets, once.backdropPresets);
}

// MARK: automation

TEST_F(Controller, SleepTimerStartsPlaybackAndFadesOutWhenItEnds) {
    mix({{"brown", 0.6}});
    backdrop.setSleepTimer(15);
    EXPECT_TRUE(backdrop.playing());
    EXPECT_EQ(*backdrop.sleepUntil(), env.clock.now().addSecs(900));
    // 15 minutes are 900 seconds. After 899 the sound plays on, and at exactly 900 the tick ends
    // it, so the end time itself already counts as reached.
    env.clock.advance(899);
    backdrop.timerTick();
    EXPECT_TRUE(backdrop.playing());
    env.clock.advance(1);
    backdrop.timerTick();
    EXPECT_FALSE(backdrop.playing());
    EXPECT_FALSE(backdrop.sleepUntil());
    EXPECT_NEAR(ramp("brown"), 12.0f, 1e-6);
    EXPECT_EQ(messages, QStringList{"Backdrop faded out"});

    backdrop.setSleepTimer(25);
    // Taking the timer away leaves the sound playing, even though setting it was what started
    // playback.
    backdrop.setSleepTimer(std::nullopt);
    EXPECT_TRUE(backdrop.playing());
    EXPECT_FALSE(backdrop.sleepUntil());
}

// The flag alone does nothing until the tick asks for it. The 0.3 applies to the finished gain, on
// top of the squared level and volume, and when the music ends the target returns to the same
// value as before.
TEST_F(Controller, MusicDucksToThirtyPercentAtTheNextWatchStep) {
    mix({{"brown", 0.6}});
    backdrop.play(1);
    const float full = target("brown");
    music = true;
    backdrop.timerTick();
    EXPECT_EQ(backdrop.duck(), Backdrop::Duck::music);
    EXPECT_NEAR(target("brown"), full * 0.3f, 1e-6);
    EXPECT_NEAR(ramp("brown"), 2.5f, 1e-6);
    music = false;
    backdrop.timerTick();
    EXPECT_NEAR(target("brown"), full, 1e-6);
}

TEST_F(Controller, ACallSilencesAndStopsTheEngineThenTheSoundComesBack) {
    mix({{"brown", 0.6}});
    backdrop.play(1);
    mic = true;
    backdrop.timerTick();
    EXPECT_EQ(backdrop.duck(), Backdrop::Duck::none) << "the microphone alone is no call";
    callApp = true;
    backdrop.timerTick();
    EXPECT_EQ(backdrop.duck(), Backdrop::Duck::call);
    EXPECT_FALSE(backdrop.showsInNotch());
    EXPECT_NEAR(ramp("brown"), 1.2f, 1e-6);
    // During a call the engine stops as it does after a pause: the voices fade to silence first,
    // and then the poll turns it off.
    settle();
    backdrop.stopPollTick();
    EXPECT_FALSE(backdrop.audio().running());
    mic = callApp = false;
    // The tick that finds the call over starts the engine again by itself, without a play(), and
    // with a longer fade than the one that silenced it: 3.0 against 1.2.
    backdrop.timerTick();
    EXPECT_TRUE(backdrop.audio().running());
    EXPECT_NEAR(ramp("brown"), 3.0f, 1e-6);
    EXPECT_GT(target("brown"), 0);
    EXPECT_TRUE(backdrop.showsInNotch());
}

// A live meeting counts as a call by itself, without microphone or call app. By the time it ends
// the engine has stopped and must be started anew. When that fails, playing and the watch both go
// off, so the state shown matches the silence.
TEST_F(Controller, AFailedRestartAfterACallShowsStoppedAndSaysSo) {
    mix({{"brown", 0.6}});
    backdrop.play(1);
    meeting = true;
    backdrop.timerTick();
    settle();
    backdrop.stopPollTick();
    line.failStart = true;
    meeting = false;
    backdrop.timerTick();
    EXPECT_FALSE(backdrop.playing());
    EXPECT_FALSE(backdrop.watchRunning());
    EXPECT_EQ(messages, QStringList{"Couldn't start sound output"});
    // The user can try again.
    line.failStart = false;
    backdrop.toggle();
    EXPECT_TRUE(backdrop.playing());
}

TEST_F(Controller, TheScheduleCrossfadesWhenThePeriodChanges) {
    // The part of the day comes from the hour, so the times are given in a named zone and not in
    // that of the machine.
    const QTimeZone berlin("Europe/Berlin");
    env.clock.set(QDateTime(QDate(2026, 3, 2), QTime(11, 58), berlin));
    mix({{"brown", 0.6}});
    const BackdropPreset fan = presetNamed("Quiet fan");
    store->updateSettings([&](Preferences& p) {
        p.backdropSchedule = true;
        p.backdropDayparts.insert("afternoon", fan.id);
    });
    backdrop.play(1);
    backdrop.timerTick();
    EXPECT_EQ(currentMix(), (BackdropMix{{"brown", 0.6}}));
    // At 11:58 it was still morning, which has no preset assigned. 12:00 belongs to the afternoon,
    // so the tick finds a new period and fades over to its preset.
    env.clock.set(QDateTime(QDate(2026, 3, 2), QTime(12, 0), berlin));
    backdrop.timerTick();
    EXPECT_EQ(currentMix(), fan.mix);
    EXPECT_NEAR(ramp("fan"), 8.0f, 1e-6);
    // Evening without an assignment: the mix keeps playing.
    env.clock.set(QDateTime(QDate(2026, 3, 2), QTime(17, 0), berlin));
    backdrop.timerTick();
    EXPECT_EQ(currentMix(), fan.mix);
}

TEST_F(Controller, RulesChangedAppliesTheCurrentPeriodAtOnce) {
    const QTimeZone berlin("Europe/Berlin");
    env.clock.set(QDateTime(QDate(2026, 3, 2), QTime(9, 0), berlin));
    mix({{"brown", 0.6}});
    backdrop.play(1);
    const BackdropPreset fan = presetNamed("Quiet fan");
    store->updateSettings([&](Preferences& p) {
        p.backdropSchedule = true;
        p.backdropDayparts.insert("morning", fan.id);
    });
    // The schedule acts when the period changes. The preset was assigned to a period already under
    // way, so a plain tick leaves the mix alone until rulesChanged() asks for it.
    backdrop.timerTick();
    EXPECT_EQ(currentMix(), (BackdropMix{{"brown", 0.6}})) << "play took this period as seen";
    backdrop.rulesChanged();
    EXPECT_EQ(currentMix(), fan.mix);
}

// The pause for being away is the controller's own: it is undone on return and leaves the sleep
// timer's end where it was. Time spent away therefore counts against the timer.
TEST_F(Controller, AwayPausesAndResumesKeepingTheSleepTimer) {
    mix({{"brown", 0.6}});
    backdrop.setSleepTimer(30);
    const QDateTime until = *backdrop.sleepUntil();
    backdrop.setAway(true);
    EXPECT_FALSE(backdrop.playing());
    EXPECT_NEAR(ramp("brown"), 1.0f, 1e-6);
    EXPECT_EQ(backdrop.sleepUntil(), until);
    backdrop.setAway(false);
    EXPECT_TRUE(backdrop.playing());
    EXPECT_NEAR(ramp("brown"), 3.0f, 1e-6);
    EXPECT_EQ(backdrop.sleepUntil(), until);

    // The timer ran out during sleep: stay stopped.
    backdrop.setAway(true);
    // An hour is past the end of the 30-minute timer, so coming back clears the timer and doesn't
    // resume.
    env.clock.advance(3600);
    backdrop.setAway(false);
    EXPECT_FALSE(backdrop.playing());
    EXPECT_FALSE(backdrop.sleepUntil());

    // Switched off: sleep changes nothing.
    store->updateSettings([](Preferences& p) { p.backdropPauseWhenAway = false; });
    backdrop.play(1);
    backdrop.setAway(true);
    EXPECT_TRUE(backdrop.playing());
}

// Playing by hand while away replaces the automatic pause. The pause that follows is then the
// user's own, and coming back finds nothing to resume.
TEST_F(Controller, AManualPlayClearsTheAwayPauseSoWakingDoesNotStartAgain) {
    mix({{"brown", 0.6}});
    backdrop.play(1);
    backdrop.setAway(true);
    backdrop.play(1);
    backdrop.pause(1);
    backdrop.setAway(false);
    EXPECT_FALSE(backdrop.playing());
}

// followStarted() records whether the timer began the sound, and only such sound is stopped when
// the timer ends.
TEST_F(Controller, TheTaskTimerStartsAndStopsWhatItStarted) {
    store->updateSettings([](Preferences& p) { p.backdropFollowTimer = true; });
    mix({{"brown", 0.6}});
    backdrop.followTimer(QStringLiteral("focus"));
    EXPECT_TRUE(backdrop.playing());
    EXPECT_TRUE(backdrop.followStarted());
    EXPECT_NEAR(ramp("brown"), 2.5f, 1e-6);
    backdrop.followTimer(std::nullopt);
    EXPECT_FALSE(backdrop.playing());
    EXPECT_NEAR(ramp("brown"), 4.0f, 1e-6);

    // Sound the user started keeps playing when the timer stops.
    backdrop.play(1);
    // Sound is already playing, so the timer doesn't take it over and its end leaves it alone.
    backdrop.followTimer(QStringLiteral("focus"));
    EXPECT_FALSE(backdrop.followStarted());
    backdrop.followTimer(std::nullopt);
    EXPECT_TRUE(backdrop.playing());
}

// A task is running while it has an entry with a start and no end. Its id comes before the focus
// phase, an idle task is passed over, and with neither of them there is no key.
TEST_F(Controller, TimerKeyPrefersARunningTaskOverFocus) {
    JorvTask idle, running;
    idle.id = QUuid::createUuid();
    running.id = QUuid::createUuid();
    TimeEntry open;
    open.start = env.clock.now();
    running.entries << open;
    Pomodoro focus;
    focus.phase = Pomodoro::Phase::focus;
    EXPECT_EQ(Backdrop::timerKey({idle, running}, focus), json::uuidText(running.id));
    EXPECT_EQ(Backdrop::timerKey({idle}, focus), "focus");
    EXPECT_EQ(Backdrop::timerKey({idle}, Pomodoro{}), std::nullopt);
}

TEST_F(Controller, AnOutputChangeRestartsAndWarnsOnSpeakersForBinauralLayers) {
    mix({{"focusBeats", 0.5}});
    line.speakers = true;
    backdrop.play(1);
    EXPECT_EQ(messages, QStringList{"Binaural beats work best with headphones"});
    // Acts on the output now open. The cast holds because the services' factory makes nothing but
    // FakeAudioOutput objects.
    static_cast<FakeAudioOutput*>(line.live)->changeDevice();
    // The change of device opens the line a second time, and the sound comes back with a short
    // fade of 0.8.
    EXPECT_EQ(line.starts, 2);
    EXPECT_NEAR(ramp("focusBeats"), 0.8f, 1e-6);
    EXPECT_EQ(messages.last(), "Binaural beats need headphones");
    // Changing the level while still on speakers doesn't repeat the hint that was given when
    // playback began.
    backdrop.setLevel(0.6, "focusBeats");
    EXPECT_EQ(messages.count("Binaural beats work best with headphones"), 1);
}

} // namespace
