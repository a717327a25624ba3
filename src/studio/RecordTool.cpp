/*
 * Builds the record that plugs screen recording into the notch: its page, hot key, wing, banner
 * and start-up. The functions keep no state of their own and look the recorder up in the shared
 * models at each call, reading its phase to decide what to show. The start step puts the
 * ScreenRecorder there first and then the Studio that refers to it, and the other callbacks rely
 * on that. The page's own callbacks come from the Studio, with the RecordLinks joined in when
 * there are some.
 */
#include "studio/RecordTool.h"

#include "model/Store.h"
#include "platform/PermissionCenter.h"
#include "studio/RecordLinks.h"
#include "studio/RecordView.h"
#include "studio/RecordingControlsRow.h"
#include "studio/ScreenRecorder.h"
#include "studio/Studio.h"
#include "tool/Notices.h"

namespace {

using Kind = ScreenRecorder::Phase::Kind;

// Only a running or paused recording takes wing space. Countdown and saving give 0 here, though
// the banner below is shown for them too.
double recordWing(const NotchToolContext& c) {
    const auto kind = c.models.get<ScreenRecorder>().phase().kind;
    return kind == Kind::recording || kind == Kind::paused ? 84 : 0;
}

// Countdown and saving both become busy, so the wing cannot tell them apart. The caller must have
// set in.now already, as the elapsed time is worked out for that moment.
void recordWingInput(const NotchToolContext& c, WingInput& in) {
    const ScreenRecorder& recorder = c.models.get<ScreenRecorder>();
    switch (recorder.phase().kind) {
    case Kind::idle:
        in.recorder = WingInput::Recorder::idle;
        break;
    case Kind::recording:
        in.recorder = WingInput::Recorder::recording;
        break;
    case Kind::paused:
        in.recorder = WingInput::Recorder::paused;
        break;
    case Kind::countdown:
    case Kind::saving:
        in.recorder = WingInput::Recorder::busy;
        break;
    }
    in.recordingElapsed = recorder.elapsed(in.now);
}

// Gives no page at all without a Studio, while missing RecordLinks only mean that a recording is
// not passed on.
QWidget* recordPage(const NotchToolContext& c, NotchModel& model, QWidget* parent) {
    Studio* studio = c.models.find<Studio>();
    if (!studio)
        return nullptr;
    RecordLinks* links = c.models.find<RecordLinks>();
    // The function is copied here, so a page already built does not see a link that is filled in
    // later.
    std::function<void(const QString&)> keep = links ? links->keep : nullptr;
    // The lambda below runs after this call has returned, so it holds the store's address and not
    // the context. It reads the shortcut afresh each time it is asked.
    Store* store = &c.store;
    RecordCalls calls = studio->recordCalls(
        [keep](const QString& path) {
            // Calling an empty std::function throws, and this one is empty when there are no
            // links.
            if (keep)
                keep(path);
        },
        collapses(model),
        [store] { return hotKeyLabel(comboFor(ShortcutAction::record, store->settings().shortcuts)); });
    return new RecordView(c.models.get<ScreenRecorder>(), c.store, c.clock, calls, parent);
}

} // namespace

NotchTool recordTool() {
    NotchTool record;
    record.tab = NotchModel::Tab::record;
    record.row = {.title = "Record",
                  .symbol = "record.circle",
                  .blurb = "Screen recording with camera bubble",
                  .hotKeyHelp = "Record screen",
                  .group = 2,
                  .place = 0};
    record.hotKeys = {
        {ShortcutAction::record,
         {15, HotKeyCombo::control | HotKeyCombo::option},
         5,
         [](const NotchToolContext& c, NotchModel&) { c.models.get<ScreenRecorder>().toggle(); }}};
    record.page = recordPage;
    record.keepsItsTab = true;
    record.wingRank = 1;
    record.wingWidth = recordWing;
    record.wingInput = recordWingInput;
    record.banners = {{CollapsedBanner::Kind::recordingControls,
                       [](const NotchToolContext& c) {
                           // The controls stay up in every phase but idle, so a countdown can be
                           // cancelled and saving is still shown.
                           return shownIf(c.models.get<ScreenRecorder>().phase().kind != Kind::idle, 40, 320);
                       },
                       [](const NotchToolContext& c, QWidget* parent) -> QWidget* {
                           return new RecordingControlsRow(c.models.get<ScreenRecorder>(), parent);
                       }}};
    // Idle until asked; the program joins it to the shelf and the snaps.
    record.start = [](ToolServices& s) {
        // The recorder has to be kept before the Studio is made, because the Studio is handed a
        // reference to it.
        ScreenRecorder& recorder = s.models.keep(std::make_unique<ScreenRecorder>());
        recorder.setNotices(s.notices);
        // The recorder's picker, countdown and bubble and the snaps: they read
        // the panel's place and the permissions, which come later.
        std::function<QRectF()> notchScreen = s.notchScreen;
        // The lambdas outlive this call, so they take a copy of notchScreen and the addresses of
        // the models and notices, not the local reference s. Both objects must live as long as the
        // Studio.
        ToolModels* models = &s.models;
        Notices* notices = &s.notices;
        s.models.keep(std::make_unique<Studio>(
            recorder,
            Studio::Services{
                .store = s.store,
                .clock = s.clock,
                .sounds = s.sounds,
                .pasteboard = s.pasteboard,
                .workspace = s.workspace,
                .screens = s.screens,
                .notchGeometry = [notchScreen]() -> std::optional<std::pair<QRectF, QSizeF>> {
                    // A missing function and an empty rectangle both mean that the notch has no
                    // place yet, which is told as nullopt. Otherwise the size beside it is the
                    // fixed 760 by 440.
                    const QRectF screen = notchScreen ? notchScreen() : QRectF();
                    if (screen.isEmpty())
                        return std::nullopt;
                    return std::pair{screen, QSizeF(760, 440)};
                },
                .toast = [notices](const QString& text) { notices->post(text); },
                .screenRecordingGranted =
                    [models] {
                        // Looked up at each call because the permission center may be added after
                        // this step. Until it is there the answer is yes.
                        const PermissionCenter* permissions = models->find<PermissionCenter>();
                        return !permissions || permissions->screenRecordingGranted();
                    },
            }));
    };
    record.watch = [](const NotchToolContext& c, QObject* receiver, const std::function<void()>& changed) {
        // With the receiver as the connection's context, Qt drops the connection when the receiver
        // is destroyed.
        QObject::connect(&c.models.get<ScreenRecorder>(), &ScreenRecorder::changed, receiver, changed);
    };
    return record;
}
