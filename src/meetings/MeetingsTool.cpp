/*
 * Describes the meetings feature to the notch as one NotchTool value: its tab, hot key, start-up,
 * settings card, wing, banners and change signal. The start callback creates the store, language
 * model and transcriber and leaves them in the tool models. The other callbacks look them up there
 * at each call and keep no state of their own. The transcriber's phase decides the wing, while the
 * captions banner needs a setting as well.
 */
#include "meetings/MeetingsTool.h"

#include "meetings/MeetingModelServer.h"
#include "meetings/MeetingStore.h"
#include "meetings/MeetingTranscriber.h"
#include "meetings/MeetingsPages.h"
#include "meetings/MeetingsSettings.h"
#include "model/Store.h"
#include "platform/FileManager.h"
#include "platform/LanguageModel.h"
#include "platform/Pasteboard.h"
#include "platform/UserDefaults.h"

namespace {

bool transcriberLive(ToolModels& models) {
    // True in the live phase alone, so the wing and captions stay away while a meeting is being
    // prepared or saved.
    return models.get<MeetingTranscriber>().phase().kind == MeetingTranscriber::Phase::Kind::live;
}

double meetingsWing(const NotchToolContext& c) {
    return transcriberLive(c.models) ? 84 : 0;
}

void meetingsWingInput(const NotchToolContext& c, WingInput& in) {
    in.transcriberLive = transcriberLive(c.models);
    // With no live meeting, meetingStart is left as the caller set it.
    if (const auto meeting = c.models.get<MeetingTranscriber>().live())
        in.meetingStart = meeting->start;
}

std::optional<NotchModel::Peek> callOfferBanner(const NotchToolContext& c) {
    return shownIf(c.models.get<MeetingTranscriber>().offer().has_value(), 40, 440);
}

std::optional<NotchModel::Peek> captionsBanner(const NotchToolContext& c) {
    // Both are read at each call, so the captions go as soon as either the live phase ends or the
    // setting is off when this is next asked.
    return shownIf(transcriberLive(c.models) && c.store.settings().meetingCaptions, 30, 520);
}

QWidget* callOfferBannerView(const NotchToolContext& c, QWidget* parent) {
    return new MeetingOfferBanner(c.models.get<MeetingTranscriber>(), parent);
}

QWidget* captionsBannerView(const NotchToolContext& c, QWidget* parent) {
    return new LiveCaptionRow(c.models.get<MeetingTranscriber>(), parent);
}

QWidget* meetingsPage(const NotchToolContext& c, NotchModel& model, QWidget* parent) {
    MeetingStore* meetings = c.models.find<MeetingStore>();
    // No store means no page. A missing pasteboard is tolerated instead: copying then does
    // nothing.
    if (!meetings)
        return nullptr;
    Pasteboard* pasteboard = c.models.find<Pasteboard>();
    // The hooks outlast this call, so they hold pointers rather than the context itself. The
    // store, pasteboard and clock must therefore outlive the page.
    Store* store = &c.store;
    // Filled by position, so the order has to match the fields of MeetingPageHooks: toast,
    // copyText, reveal, hotKeyLabel, clock.
    MeetingPageHooks hooks{
        toastsTo(model),
        [pasteboard](const QString& text) {
            if (pasteboard)
                pasteboard->writeText(text);
        },
        [](const QString& path) { revealInFileManager(path); },
        [store] { return hotKeyLabel(comboFor(ShortcutAction::transcribe, store->settings().shortcuts)); },
        &c.clock};
    return new MeetingsView(c.store, *meetings, c.models.get<MeetingTranscriber>(), hooks, parent);
}

} // namespace

NotchTool meetingsTool() {
    NotchTool meetings;
    meetings.tab = NotchModel::Tab::meetings;
    meetings.row = {.title = "Meetings",
                    .symbol = "waveform",
                    .blurb = "On-device meeting transcripts",
                    .hotKeyHelp = "Meeting notes",
                    .group = 2,
                    .place = 2};
    meetings.hotKeys = {
        {ShortcutAction::transcribe,
         {46, HotKeyCombo::control | HotKeyCombo::option},
         6,
         [](const NotchToolContext& c, NotchModel&) { c.models.get<MeetingTranscriber>().toggle(); }}};
    // The saved meetings, read from their folder beside the data file, and
    // the transcriber, which the program joins to its sound and notes once
    // the notch is made.
    meetings.start = [](ToolServices& s) {
        MeetingStore& store = s.models.keep(std::make_unique<MeetingStore>(s.store.dataFolder()));
        // The transcriber's sound, recogniser and the local model server that
        // writes meeting notes: its address and model (empty: the server's
        // own), read at each request. The model outlives the transcriber.
        UserDefaults* defaults = &s.defaults;
        // The readers are static and need only the defaults, which is why this model can be made
        // before the MeetingModelServer is kept below.
        LanguageModel& languageModel =
            s.models.keep(LanguageModel::overHttp([defaults] { return MeetingModelServer::addressIn(*defaults); },
                                                  [defaults] { return MeetingModelServer::modelIn(*defaults); }));
        MeetingTranscriber& transcriber = s.models.keep(std::make_unique<MeetingTranscriber>());
        s.models.keep(std::make_unique<MeetingModelServer>(s.defaults));
        transcriber.setNotices(s.notices);
        // Hands over bare pointers to the store and the language model. Both were given to the
        // tool models above, which own them.
        transcriber.attach({&s.store, &store, s.sound, s.speech, &languageModel, &s.workspace, &s.sounds, &s.clock,
                            s.paused});
    };
    meetings.settings = {{SettingsPane::general, 2, meetingsSettingsCard}};
    meetings.page = meetingsPage;
    meetings.keepsItsTab = true;
    meetings.wingRank = 2;
    meetings.wingWidth = meetingsWing;
    meetings.wingInput = meetingsWingInput;
    meetings.banners = {{CollapsedBanner::Kind::callOffer, callOfferBanner, callOfferBannerView},
                        {CollapsedBanner::Kind::captions, captionsBanner, captionsBannerView}};
    meetings.watch = [](const NotchToolContext& c, QObject* receiver, const std::function<void()>& changed) {
        // Using the receiver as context drops the connection when either it or the transcriber is
        // destroyed, so changed isn't called for a receiver that is gone.
        QObject::connect(&c.models.get<MeetingTranscriber>(), &MeetingTranscriber::changed, receiver,
                         changed);
    };
    return meetings;
}
