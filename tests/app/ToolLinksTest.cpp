/*
 * Tests what linkTools() connects between the models kept in one ToolModels. A LinkedTools holds
 * those models and plays the notch by writing down the tabs and toasts asked of it. A test fires a
 * callback on one model, or changes its state, and looks for the effect in another model or in
 * those lists. Some links push a result on as it arrives; others are questions that read the other
 * model when they are asked.
 */
#include "app/ToolLinks.h"
#include "backdrop/Backdrop.h"
#include "media/NowPlaying.h"
#include "meetings/MeetingStore.h"
#include "meetings/MeetingTranscriber.h"
#include "services/CalendarModel.h"
#include "shelf/ShelfStore.h"
#include "studio/ScreenRecorder.h"
#include "support/FakeCalendars.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"
#include "tool/ToolModels.h"
#include "writing/MessageLinks.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// The models as the recorder's, the meetings', the shelf's, the music's and
// the ambient sound's starts keep them, linked with a notch that records.
struct LinkedTools {
    TempDir folder;
    ManualClock clock;
    ToolModels models;
    // Members are initialised in the order they are declared, so folder and models have to stand
    // above these references: keep() is called on models, and the meeting store is given
    // folder.path() while it is built.
    ShelfStore& shelf = models.keep(std::make_unique<ShelfStore>());
    ScreenRecorder& recorder = models.keep(std::make_unique<ScreenRecorder>());
    MeetingStore& meetings = models.keep(std::make_unique<MeetingStore>(folder.path()));
    MeetingTranscriber& transcriber = models.keep(std::make_unique<MeetingTranscriber>());
    NowPlaying& music = models.keep(std::make_unique<NowPlaying>());
    Backdrop& backdrop = models.keep(std::make_unique<Backdrop>());
    QList<std::optional<NotchModel::Tab>> expanded;
    QStringList toasts;

    LinkedTools() {
        shelf.open(folder.path(), clock);
        linkTools(models,
                  ToolLinkNotch{.expand = [this](std::optional<NotchModel::Tab> tab) { expanded << tab; },
                                .toast = [this](const QString& text) { toasts << text; }});
    }
};

} // namespace

TEST(ToolLinks, AToolsResultReachesTheToolThatKeepsIt) {
    struct Case {
        const char* name;
        std::function<void(LinkedTools&)> act;
        std::function<void(LinkedTools&)> check;
        QList<std::optional<NotchModel::Tab>> expanded;
        QStringList toasts;
    };
    const QList<Case> cases = {
        {"a saved recording lands on the shelf",
         [](LinkedTools& t) {
             // Calling an empty std::function throws, so the link is checked first. A failed
             // ASSERT leaves just this lambda; the case's check still runs.
             ASSERT_TRUE(t.recorder.onSaved);
             t.recorder.onSaved(t.folder.write("clip.mp4", "video"));
         },
         [](LinkedTools& t) {
             ASSERT_EQ(t.shelf.items().size(), 1);
             EXPECT_EQ(t.shelf.items()[0].path, t.folder.file("clip.mp4"));
         },
         {NotchModel::Tab::shelf},
         {"Recording saved & copied · paste it anywhere"}},
        {"a finished meeting opens in its tab",
         [](LinkedTools& t) {
             ASSERT_TRUE(t.transcriber.onFinished);
             Meeting meeting;
             t.transcriber.onFinished(meeting);
             EXPECT_EQ(t.meetings.openID(), meeting.id);
         },
         [](LinkedTools& t) { EXPECT_TRUE(t.shelf.items().isEmpty()); },
         {NotchModel::Tab::meetings},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the lists hold no tab or toast from the case before.
        LinkedTools tools;
        c.act(tools);
        c.check(tools);
        EXPECT_EQ(tools.expanded, c.expanded);
        EXPECT_EQ(tools.toasts, c.toasts);
    }
}

TEST(ToolLinks, TheAmbientSoundReadsTheMusicAndTheMeeting) {
    LinkedTools tools;
    ASSERT_TRUE(tools.backdrop.musicPlaying && tools.backdrop.meetingLive);
    EXPECT_FALSE(tools.backdrop.musicPlaying());
    // The two tracks differ in nothing but the bool, so the changed answer comes from it.
    tools.music.setTrack(NowPlaying::Track{"Song", "Band", "Album", true, "player"});
    EXPECT_TRUE(tools.backdrop.musicPlaying());
    tools.music.setTrack(NowPlaying::Track{"Song", "Band", "Album", false, "player"});
    EXPECT_FALSE(tools.backdrop.musicPlaying());

    EXPECT_FALSE(tools.backdrop.meetingLive());
    tools.transcriber.setPhase(MeetingTranscriber::Phase::live());
    EXPECT_TRUE(tools.backdrop.meetingLive());
}

// A model lent after the links were made is found when a page asks, and one
// taken away is no longer offered.
TEST(ToolLinks, BorrowedPartsFindTheModelsOfTheirMoment) {
    LinkedTools tools;
    MessageLinks* links = tools.models.find<MessageLinks>();
    ASSERT_TRUE(links && links->calendar);
    // With no calendar model lent the question can still be asked, and its answer has no access.
    EXPECT_FALSE(links->calendar().access);

    FakeCalendars calendars;
    CalendarModel calendar(calendars, tools.clock);
    tools.models.lend(&calendar);
    EXPECT_TRUE(links->calendar().access);

    // The type is spelled out because it can't be deduced from nullptr. The same links object
    // answers before, during and after the loan, so the model has to be looked up at each question
    // and not remembered.
    tools.models.lend<CalendarModel>(nullptr);
    EXPECT_FALSE(links->calendar().access);
}
