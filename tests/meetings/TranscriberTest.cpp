#include "MeetingsFixture.h"

#include "model/TaskCategory.h"

#include <gtest/gtest.h>

using Kind = MeetingTranscriber::Phase::Kind;
using Result = MeetingTranscriber::Result;

// The part before the hyphen decides, in any letter case: "EN" and "en-GB" both give the US
// package. It must be exactly that code, so "english" gets no package although it begins with
// "en".
TEST(SpeechModels, TheHintNamesTheDebianPackageThatBringsTheModelOrNone) {
    FakeSpeechEngine engine;
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"en-US", "pocketsphinx-en-us"}, // Debian's English model is the US one
        {"en-GB", "pocketsphinx-en-us"},
        {"EN", "pocketsphinx-en-us"},
        {"de-DE", std::nullopt}, // no pocketsphinx-de, -fr ... exists
        {"fr", std::nullopt},
        {"english", std::nullopt},
    };
    for (const auto& [language, package] : cases)
        EXPECT_EQ(engine.packageFor(QString::fromLatin1(language)), package) << language;
}

// No audio is fed here, so neither side has a line at stop. Such a meeting leaves nothing behind:
// no stored file, no onFinished call, only the message.
TEST(Transcriber, StartWithoutACallTitlesItMeetingAndStopDiscardsSilence) {
    MeetingsFixture f;
    ASSERT_TRUE(f.startLive());
    ASSERT_TRUE(f.transcriber.live());
    EXPECT_EQ(f.transcriber.live()->title, "Meeting");
    EXPECT_FALSE(f.transcriber.live()->app);
    EXPECT_EQ(f.sounds.played, QStringList{"Tink"});
    EXPECT_EQ(f.sound.starts.size(), 2) << "both sides, each its own stream";
    f.transcriber.stop();
    ASSERT_TRUE(f.waitPhase(Kind::idle));
    EXPECT_TRUE(f.meetings.meetings().isEmpty());
    EXPECT_EQ(f.messages, QStringList{QStringLiteral("Nothing was said \u00B7 transcript discarded")});
    EXPECT_TRUE(f.finished.isEmpty());
}

// Two texts are in play: the partial handed in through consume() and the final text the fake
// recogniser gives at stop. Only the final one may be saved, so "hello fr" must be gone from both
// the lines and the partials.
TEST(Transcriber, AudioFedWhileLiveEndsAsSavedLines) {
    MeetingsFixture f;
    f.speech.finalText = "hello from the other side";
    ASSERT_TRUE(f.startLive());
    // Only the output side gets samples. The fake has the same final text ready for both sides, so
    // a single saved line shows that a side without audio adds none.
    ASSERT_TRUE(f.sound.feed(AudioCapture::Side::output, QList<float>(16000, 0.1f)));
    f.transcriber.consume(Speaker::them, Result{"hello fr", false, {}, 0, 0});
    EXPECT_EQ(f.transcriber.partial().value(Speaker::them), "hello fr");
    f.transcriber.stop();
    ASSERT_TRUE(f.waitPhase(Kind::idle));
    ASSERT_EQ(f.finished.size(), 1);
    // Read back from the store by id, not taken from the callback, so this checks the written
    // meeting and not just the notice of it.
    const Meeting saved = *f.meetings.meeting(f.finished[0].id);
    ASSERT_EQ(saved.lines.size(), 1) << "only the side that heard audio says something";
    EXPECT_EQ(saved.lines[0].speaker, Speaker::them);
    EXPECT_EQ(saved.lines[0].text, "hello from the other side");
    EXPECT_TRUE(saved.end);
    EXPECT_TRUE(f.transcriber.partial().isEmpty());
    // "Glass" follows only a meeting that was kept; the discarded one above played "Tink" alone.
    EXPECT_EQ(f.sounds.played, (QStringList{"Tink", "Glass"}));
    // One stop for each of the two captures started, microphone and output.
    EXPECT_EQ(f.sound.stops, 2);
    EXPECT_FALSE(f.sound.feed(AudioCapture::Side::output, QList<float>(10, 0.f))) << "nothing after stop";
}

// A title that is present but empty counts as no title: the app's name with " call" after it is
// used in its place.
TEST(Transcriber, ACallGivesTitleAppAndAnEmptyTitleRuleFallsBack) {
    MeetingsFixture f;
    ASSERT_TRUE(f.startLive(DetectedCall{"com.microsoft.teams", "Microsoft Teams", QString("")}));
    EXPECT_EQ(f.transcriber.live()->title, "Microsoft Teams call") << "never a meeting titled \"\"";
    EXPECT_EQ(f.transcriber.live()->app, "Microsoft Teams");
}

// Each block has its own fixture, so messages and captures of one failure don't reach the next.
// The first two end the start in idle; the other three go live in a reduced or changed form.
TEST(Transcriber, StartFailuresAndTheLanguageFallback) {
    {
        // A start refused for want of an engine must leave the chosen language for the next try.
        // The last block shows the opposite: a start that goes live uses the choice up.
        MeetingsFixture f;
        f.speech.isAvailable = false;
        f.transcriber.setNextLanguage("en-US");
        f.transcriber.start(std::nullopt);
        ASSERT_TRUE(f.waitPhase(Kind::idle));
        EXPECT_EQ(f.messages, QStringList{"On-device transcription isn't available on this computer"});
        EXPECT_EQ(f.transcriber.nextLanguage(), "en-US") << "a refused start keeps the one-time choice";
    }
    {
        // The microphone is required, so its failure ends the whole start. A failing output side,
        // two blocks below, only makes the meeting microphone-only and gives one message.
        MeetingsFixture f;
        f.sound.micFails = true;
        f.transcriber.start(std::nullopt);
        ASSERT_TRUE(f.waitPhase(Kind::idle));
        EXPECT_EQ(f.messages, QStringList{"No microphone found"});
        EXPECT_FALSE(f.transcriber.live());
    }
    {
        MeetingsFixture f;
        f.sound.micFailsWithEcho = true;
        ASSERT_TRUE(f.startLive()) << "echo cancelling that fails is retried without";
        EXPECT_TRUE(f.messages.isEmpty());
        // starts keeps the captures in the order they were asked for, with the echo flag as second
        // value: entry 0 is the failed try with echo cancelling, entry 1 the retry without. The
        // user gets no message, as the meeting can go on.
        EXPECT_EQ(f.sound.starts.value(1).second, false);
    }
    {
        MeetingsFixture f;
        f.sound.outputFails = true;
        ASSERT_TRUE(f.startLive());
        EXPECT_TRUE(f.transcriber.micOnly());
        EXPECT_EQ(f.messages.size(), 1);
    }
    {
        MeetingsFixture f;
        f.transcriber.setNextLanguage("xx-YY");
        ASSERT_TRUE(f.startLive());
        EXPECT_EQ(f.speech.madeFor.value(0), "en-US");
        EXPECT_EQ(f.messages, QStringList{QStringLiteral("xx-YY isn't supported \u00B7 using English")});
        EXPECT_FALSE(f.transcriber.nextLanguage());
    }
}

// start() returns while still preparing, so the second start and the toggle both run before any
// capture has come back. In that phase toggle() acts as a stop.
TEST(Transcriber, StopWhileStartingEndsTheStartQuietly) {
    MeetingsFixture f;
    f.transcriber.start(std::nullopt);
    EXPECT_EQ(f.transcriber.phase().kind, Kind::preparing);
    f.transcriber.start(std::nullopt); // ignored while preparing
    f.transcriber.toggle();
    ASSERT_TRUE(f.waitPhase(Kind::idle));
    // The condition is never true, so this is a plain wait of 200 ms during which events are still
    // handled.
    spinUntil([] { return false; }, 200); // let a capture start that was under way come back
    EXPECT_EQ(f.transcriber.phase().kind, Kind::idle) << "the returning captures do not go live";
    EXPECT_TRUE(f.messages.isEmpty());
    EXPECT_FALSE(f.transcriber.live());
    // How many captures were begun depends on how far the start had got, so the stops are compared
    // with the starts and not with a fixed number.
    ASSERT_TRUE(spinUntil([&] { return f.sound.stops == int(f.sound.starts.size()); }))
        << "captures started during the start are stopped";
}

TEST(Transcriber, AFailedWriteKeepsTheMeetingAndRetries) {
    MeetingsFixture f;
    f.speech.finalText = "important words";
    ASSERT_TRUE(f.startLive());
    // The samples are silence, yet the side counts as heard: the fake answers to having been fed,
    // not to loudness. Without this the meeting would be discarded and nothing would need writing.
    f.sound.feed(AudioCapture::Side::microphone, QList<float>(1600, 0.f));
    const QString folder = f.meetings.folder();
    // A plain file takes the folder's place, so no file can be written beneath that path. This is
    // done after going live, so that only the saving fails and not the start.
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    f.transcriber.stop();
    ASSERT_TRUE(f.waitPhase(Kind::idle));
    EXPECT_EQ(f.messages, QStringList{QStringLiteral("Couldn't save the meeting \u00B7 trying again")});
    EXPECT_TRUE(f.finished.isEmpty()) << "a meeting not written is not opened";
    EXPECT_FALSE(f.sounds.played.contains("Glass"));
    ASSERT_EQ(f.transcriber.unsaved().size(), 1);
    // A copy, since the retry that succeeds empties unsaved() and the meeting is still needed for
    // the comparison at the end.
    const Meeting kept = f.transcriber.unsaved()[0];
    EXPECT_EQ(kept.lines.value(0).text, "important words");

    // With the folder back, nothing is called on the transcriber: the retry has to come by itself.
    // The entry leaves unsaved() once written, and the file must then read as the very meeting
    // that was kept.
    QFile::remove(folder);
    QDir().mkpath(folder);
    ASSERT_TRUE(spinUntil([&] { return f.transcriber.unsaved().isEmpty(); }));
    QFile file(f.meetings.fileOf(kept.id));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(meetingFromFile(file.readAll()), kept);
}

TEST(Transcriber, LiveResultsAreSavedFourSecondsAfterTheLast) {
    MeetingsFixture f;
    ASSERT_TRUE(f.startLive());
    f.transcriber.consume(Speaker::you, Result{"  ", false, {}, 0, 0});
    // The default "unset" tells an empty partial from a missing one: white space that isn't final
    // leaves an entry with empty text, while the final white space below removes the entry and
    // adds no line.
    EXPECT_EQ(f.transcriber.partial().value(Speaker::you, "unset"), "") << "white space is an empty partial";
    f.transcriber.consume(Speaker::you, Result{" ", true, {}, 0, 0});
    EXPECT_FALSE(f.transcriber.partial().contains(Speaker::you));
    EXPECT_TRUE(f.transcriber.live()->lines.isEmpty());
    f.transcriber.consume(Speaker::you, Result{"first", true, {}, 1, 2});
    EXPECT_FALSE(f.meetings.meeting(f.transcriber.live()->id)) << "not written at once";
    // The meeting is still live, so this write can't come from a stop. Six seconds leave room for
    // the four-second delay, counted from the last result.
    ASSERT_TRUE(spinUntil([&] { return f.meetings.meeting(f.transcriber.live()->id).has_value(); }, 6000));
}

TEST(Transcriber, RenameLiveMakesTheTitleManual) {
    MeetingsFixture f;
    // With no meeting running, a rename must do nothing, and above all not create one.
    f.transcriber.renameLive("x");
    EXPECT_FALSE(f.transcriber.live());
    ASSERT_TRUE(f.startLive());
    f.transcriber.renameLive("Board call");
    EXPECT_EQ(f.transcriber.live()->title, "Board call");
    EXPECT_FALSE(f.transcriber.live()->autoTitle);
}

TEST(Transcriber, ActionItemsGoToTodayInTheMeetingsCategory) {
    MeetingsFixture f;
    const TaskCategory work{QUuid::createUuid(), "Work", "#fff"},
        meetings{QUuid::createUuid(), "Meetings", "#fff"}, prep{QUuid::createUuid(), "Meeting prep", "#fff"};
    // Of the three categories the task must get "Meetings". Further down "Team meetings" is the
    // nearest name on offer and is not taken, so a name that merely contains the word is no match.
    f.store->setCategories({work, meetings, prep});
    Meeting m;
    m.title = "M";
    m.start = f.env.clock.now();
    f.meetings.save(m);
    f.transcriber.addToToday("Send the deck", m.id);
    f.transcriber.addToToday("Send the deck", m.id);
    const QList<JorvTask> tasks = f.store->tasks();
    ASSERT_EQ(tasks.size(), 2) << "the same text twice makes two tasks";
    const JorvTask& t = tasks.last();
    EXPECT_EQ(t.title, "Send the deck");
    EXPECT_EQ(t.categoryID, meetings.id);
    EXPECT_EQ(t.day, f.store->today());
    EXPECT_EQ(t.priority, Priority::none);
    EXPECT_FALSE(t.dueDate);
    EXPECT_FALSE(t.estimate);
    // The meeting keeps one entry for each time an item was added, duplicates included, in step
    // with the two tasks.
    EXPECT_EQ(f.meetings.meeting(m.id)->addedItems, (QStringList{"Send the deck", "Send the deck"}));

    f.store->setCategories({work, {QUuid::createUuid(), "Team meetings", "#fff"}});
    // A fresh id no meeting has stands for a deleted one: the task is made even though there is no
    // meeting to note it in.
    f.transcriber.addToToday("Other", QUuid::createUuid());
    EXPECT_FALSE(f.store->tasks().last().categoryID);
    EXPECT_EQ(f.store->tasks().size(), 3) << "a deleted meeting still gets its task";
}

TEST(Transcriber, LanguagesSortMixedFirstAndPromptForMissingModels) {
    // By letters "de-DE" would come first; the mixed "mul-" languages are put ahead of that order.
    EXPECT_EQ(MeetingTranscriber::sortedLanguages({"en-US", "mul-IN", "de-DE"}).value(0).id, "mul-IN");
    EXPECT_EQ(MeetingLanguage{"mul-IN"}.name(), "Indian languages + English (mixed)");
    EXPECT_EQ(MeetingLanguage{"zz"}.name(), "zz");
    EXPECT_EQ(MeetingTranscriber::languageLabel(""), "System language");

    MeetingsFixture f;
    QString applied = "none";
    // The callback runs at once only if the language's model is present. For "de-DE" it is held
    // back and download() asks for confirmation, so the earlier choice stays applied.
    f.transcriber.chooseLanguage("en-US", [&](const QString& c) { applied = c; });
    EXPECT_EQ(applied, "en-US");
    EXPECT_FALSE(f.transcriber.download());
    f.transcriber.chooseLanguage("de-DE", [&](const QString& c) { applied = c; });
    EXPECT_EQ(applied, "en-US") << "held until its model is there";
    ASSERT_TRUE(f.transcriber.download());
    EXPECT_EQ(f.transcriber.download()->kind, LanguageDownload::Kind::confirm);
    // packageFor has no package for German, so confirming goes straight to failed, without a wait.
    // The failed state stays until cancelDownload() clears it.
    f.transcriber.confirmDownload();
    ASSERT_EQ(f.transcriber.download()->kind, LanguageDownload::Kind::failed);
    EXPECT_EQ(f.transcriber.download()->failure,
              "No speech model is packaged for German (Germany) on this system.")
        << "names no package that does not exist";
    f.transcriber.cancelDownload();
    EXPECT_FALSE(f.transcriber.download());
}
