/*
 * Describes the notch's tools in one static table and answers questions about them by walking it.
 * makeTools() fills one entry per tab, in tab order, then three entries without a tab; the free
 * functions above it supply pages, banners, wing widths and wing data. notchSources() hands sizes
 * to the model, notchBannerViews() and notchPages() build the widgets, notchWingInput() gathers
 * the data for the wings, and watchNotchTools() reports when something behind them changes. The
 * callbacks work on a context of references, so the store, features and clock must outlive what is
 * returned here.
 */
#include "app/NotchTool.h"

#include "ai_usage/AIUsageView.h"
#include "app/NotchFeatures.h"
#include "app/SettingsWiring.h"
#include "apps/AppLock.h"
#include "apps/AppsPages.h"
#include "apps/UnlockPromptView.h"
#include "backdrop/BackdropView.h"
#include "capture_bar/QuickCaptureController.h"
#include "disk/DiskControls.h"
#include "disk/DiskScanner.h"
#include "disk/DiskView.h"
#include "mascot/JorvSprite.h"
#include "media/DisplaysView.h"
#include "media/LyricsPane.h"
#include "media/MediaView.h"
#include "media/MusicCard.h"
#include "meetings/MeetingsPages.h"
#include "model/Store.h"
#include "n2n/N2NView.h"
#include "passwords/AutoFill.h"
#include "passwords/PasswordsView.h"
#include "passwords/Vault.h"
#include "platform/Battery.h"
#include "platform/Clock.h"
#include "platform/DesktopEntries.h"
#include "platform/DesktopSession.h"
#include "platform/DeviceShare.h"
#include "platform/FileManager.h"
#include "platform/ImageEngine.h"
#include "platform/Pasteboard.h"
#include "reminders/AffirmationBanner.h"
#include "reminders/Affirmations.h"
#include "reminders/AffirmationsView.h"
#include "reminders/ReminderBanner.h"
#include "reminders/RemindersView.h"
#include "services/CalendarModel.h"
#include "services/CalendarPane.h"
#include "services/ClipboardView.h"
#include "services/HotKeys.h"
#include "services/KeepAwakeControl.h"
#include "services/StatsView.h"
#include "services/UsageView.h"
#include "settings/SettingsView.h"
#include "shelf/ShelfView.h"
#include "studio/QuickSnapView.h"
#include "studio/RecordView.h"
#include "studio/RecordingControlsRow.h"
#include "studio/Studio.h"
#include "tasks/TaskDetailView.h"
#include "tasks/TodayView.h"
#include "ui/Colors.h"
#include "ui/Controls.h"
#include "ui/TabTable.h"
#include "ui/Theme.h"
#include "writing/MessageView.h"
#include "writing/NotchSign.h"
#include "writing/Scratchpad.h"
#include "writing/ScratchpadView.h"
#include "writing/TeleprompterView.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A page over a one-line notice of what it cannot see on this desktop.
QWidget* underNotice(QWidget* page, DesktopSession::FrontWindowUse use, QWidget* parent) {
    // Wraps the page in a box with the notice above it. The page was built with another parent and
    // moves into the box, which then owns it; the caller has to hand out the box, not the page.
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* notice = new QLabel(DesktopSession::frontWindowNotice(use), box);
    notice->setObjectName(QStringLiteral("frontWindowNotice"));
    notice->setWordWrap(true);
    QFont font = notice->font();
    font.setPixelSize(11);
    notice->setFont(font);
    QPalette palette = notice->palette();
    palette.setColor(QPalette::WindowText, whiteAt(0.5));
    notice->setPalette(palette);
    layout->addWidget(notice);
    page->setParent(box);
    layout->addWidget(page, 1);
    return box;
}

// What a page calls to show a toast or close the panel; nothing once the
// notch model is gone.
std::function<void(const QString&)> toastsTo(QPointer<NotchModel> notch) {
    return [notch](const QString& text) {
        if (notch)
            notch->toast(text);
    };
}

std::function<void()> collapses(QPointer<NotchModel> notch) {
    return [notch] {
        if (notch)
            notch->collapse();
    };
}

using Tab = NotchModel::Tab;
using Peek = NotchModel::Peek;
using Kind = CollapsedBanner::Kind;

// Turns a condition into a banner's size. Height comes first: shownIf(true, 40, 400) is a banner
// 40 tall and 400 wide, and a false condition gives nullopt, so no banner.
std::optional<Peek> shownIf(bool shown, double height, double width) {
    return shown ? std::optional<Peek>(Peek{height, width}) : std::nullopt;
}

// False with no track at all as well as with a paused one; the first test guards the dereference
// in the second.
bool musicPlaying(const NotchFeatures& f) {
    return f.music.track() && f.music.track()->playing;
}

// The feature is optional, so a missing one reads as off. keepAwakeWingInput() relies on this and
// dereferences the pointer once the answer is true.
bool keepAwakeOn(const NotchFeatures& f) {
    return f.keepAwake && !f.keepAwake->mode().isOff();
}

// MARK: Today

std::function<QWidget*(QWidget*)> calendarPaneFactory(const NotchToolContext& c) {
    // Without a calendar the result is an empty function, which leaves the today page's calendar
    // slot unset.
    CalendarModel* calendar = c.features.calendar;
    if (!calendar)
        return {};
    // Taken out of the context as pointers: the returned function runs later, when the reference c
    // may be gone.
    Store* store = &c.store;
    const Clock* clock = &c.clock;
    return [calendar, store, clock](QWidget* parent) -> QWidget* {
        return new CalendarPane(*calendar, *store, *clock, parent);
    };
}

// Picks between two pages by the model's detail id. The navigation callbacks write that id, and
// todayVariant() turns it into a string, so list and detail count as different variants of one
// tab.
QWidget* todayPage(const NotchToolContext& c, NotchModel& model, QWidget* parent) {
    QPointer<NotchModel> notch(&model);
    const TaskNavigation navigation{
        .openDetail =
            [notch](const QUuid& id) {
                if (notch)
                    notch->setDetailTaskID(id);
            },
        .closeDetail =
            [notch] {
                if (notch)
                    notch->setDetailTaskID(std::nullopt);
            },
    };
    if (const std::optional<QUuid> detail = model.detailTaskID())
        return new TaskDetailView(c.store, c.clock, *detail, navigation, parent);
    const Clock* clock = &c.clock;
    NotchFeatures* f = &c.features;
    TodayView::Parts parts{
        .confusedMascot = [clock](const QString& coat, QWidget* parent) -> QWidget* {
            auto* cat = new JorvSprite(*clock, parent);
            cat->setMood(JorvMood::confused);
            cat->setCoatName(coat);
            cat->setFacingRight(true);
            return cat;
        },
        .musicCard = [f, notch](QWidget* parent) -> QWidget* {
            return new MusicCard(
                f->music,
                [notch] {
                    if (notch)
                        notch->setTab(NotchModel::Tab::media);
                },
                parent);
        },
        .calendarPane = calendarPaneFactory(c),
        .trackTitle = [f]() -> std::optional<QString> {
            if (const auto track = f->music.track())
                return track->title;
            return std::nullopt;
        },
    };
    auto* page = new TodayView(c.store, c.clock, navigation, parts, parent);
    QObject::connect(&c.features.music, &NowPlaying::changed, page, &TodayView::nowPlayingChanged);
    return page;
}

QString todayVariant(const NotchModel& model) {
    const std::optional<QUuid> detail = model.detailTaskID();
    return detail ? detail->toString(QUuid::WithoutBraces) : QString();
}

// The list to and from the leading edge, a task's detail to and from the
// trailing edge.
ViewTransition todayTransition(const QString& variant) {
    return ViewTransition::slide(variant.isEmpty() ? Qt::LeftEdge : Qt::RightEdge);
}

double todayWing(const NotchToolContext& c) {
    // An active pomodoro outranks a running task: with both, the wing is 92 wide, not 80. With
    // neither, a width of 0 leaves no wing.
    if (!c.store.pomodoro().isIdle())
        return 92;
    if (c.store.runningTask())
        return 80;
    return 0;
}

void todayWingInput(const NotchToolContext& c, WingInput& in) {
    // Fills in both the pomodoro and the task, whichever of them set the width. A task whose
    // category is not found keeps the default colour.
    in.pomodoro = c.store.pomodoro();
    if (const auto task = c.store.runningTask()) {
        in.taskRunning = true;
        if (const auto category = c.store.category(task->categoryID))
            in.categoryColor = colorFromHex(category->colorHex);
    }
    if (const auto entry = c.store.runningEntry())
        in.runningEntryStart = entry->start;
    // Depends on in.now, which notchWingInput() sets before it calls the tools.
    in.lateNight = c.store.isLateNight(in.now);
}

// MARK: Clipboard

QWidget* clipboardPage(const NotchToolContext& c, NotchModel& model, QWidget* parent) {
    // A missing feature yields no page. Many page functions here open with the same test, and it
    // must come before the pointer is dereferenced.
    if (!c.features.clipboard)
        return nullptr;
    return new ClipboardView(*c.features.clipboard, c.store, c.clock, notchHandle(model, Tab::clipboard), parent);
}

// MARK: Now Playing

double mediaWing(const NotchToolContext& c) {
    // A paused track keeps its wing; the lyrics banner and the claim on the opening tab are what
    // ask for playing music.
    return c.features.music.track() ? 44 : 0;
}

void mediaWingInput(const NotchToolContext& c, WingInput& in) {
    if (const auto track = c.features.music.track()) {
        in.trackPresent = true;
        in.trackPlaying = track->playing;
    }
    in.musicTint = c.features.music.tint();
}

QWidget* mediaPage(const NotchToolContext& c, NotchModel&, QWidget* parent) {
    return new MediaView(c.features.music, c.store, parent);
}

QWidget* lyricsRow(const NotchToolContext& c, QWidget* parent) {
    return new NotchLyricRow(c.features.music, parent);
}

QWidget* displaysPage(const NotchToolContext& c, NotchModel&, QWidget* parent) {
    if (!c.features.displays)
        return nullptr;
    return new DisplaysView(*c.features.displays, Theme::yellow, parent);
}

std::optional<Peek> lyricsBanner(const NotchToolContext& c) {
    const NotchFeatures& f = c.features;
    // lyricsHaveLines is itself an optional callback, so it is tested for being set before it is
    // called; calling an empty std::function throws.
    return shownIf(c.store.settings().lyricsInNotch && musicPlaying(f) && f.lyricsHaveLines &&
                       f.lyricsHaveLines(),
                   28, 440);
}

// MARK: Backdrop

double backdropWing(const NotchToolContext& c) {
    return c.features.backdrop.showsInNotch() ? 44 : 0;
}

QWidget* backdropPage(const NotchToolContext& c, NotchModel& model, QWidget* parent) {
    QPointer<NotchModel> notch(&model);
    // The shortcut's label is worked out once, when the page is built; recordPage() instead passes
    // a function that reads the settings on each call.
    return new BackdropView(
        BackdropView::Context{
            c.store, c.features.backdrop, c.clock, toastsTo(notch),
            HotKeys::label(HotKeys::comboFor(ShortcutAction::backdrop, c.store.settings().shortcuts))},
        parent);
}

void backdropToggle(const NotchToolContext& c, NotchModel& model) {
    // Three outcomes. Playing and then stopped ends in the paused toast; silent and then playing
    // names the mix; silent before and after is a failed start, which returns without a second
    // message.
    Backdrop& b = c.features.backdrop;
    const bool wasPlaying = b.playing();
    b.toggle();
    // A start that failed has said so already.
    if (!wasPlaying && !b.playing())
        return;
    model.toast(b.playing() ? QStringLiteral("Backdrop \u00b7 ") + b.mixSummary()
                            : QStringLiteral("Backdrop paused"));
}

void backdropWingInput(const NotchToolContext& c, WingInput& in) {
    const Backdrop& b = c.features.backdrop;
    in.backdropShowsInNotch = b.showsInNotch();
    in.backdropDucked = b.duck() != Backdrop::Duck::none;
    // The layers are looked up (recordings, packs on disk) only once sound
    // plays, so the start reads nothing of them.
    if (!b.playing())
        return;
    const auto layers = b.mixLayers();
    if (!layers.isEmpty()) {
        in.backdropSymbol = layers.first().symbol;
        in.backdropTint = layers.first().tint;
    }
    in.backdropSummary = b.mixSummary();
}

// MARK: Affirmations, reminders, message

std::optional<Peek> affirmationBanner(const NotchToolContext& c) {
    const NotchFeatures& f = c.features;
    // Both callbacks are optional. With no affirmation callback, or no line to show at the moment,
    // there is no banner.
    const std::optional<QString> line = f.affirmation ? f.affirmation() : std::nullopt;
    if (!line)
        return std::nullopt;
    if (c.store.settings().affirmationStyle == QLatin1StringView("led"))
        return Peek{30, 460};
    // Sized to the line itself, where the led style has a fixed strip. QSizeF is width first and
    // Peek height first, so a 300 × 44 banner becomes Peek{44, 300}. Without the measuring
    // callback both are 0, yet the result is still set.
    const QSizeF banner = f.affirmationBannerSize ? f.affirmationBannerSize(*line) : QSizeF(0, 0);
    return Peek{banner.height(), banner.width()};
}

std::optional<Peek> reminderBanner(const NotchToolContext& c) {
    return shownIf(c.features.reminders.due().has_value(), 40, 400);
}

QWidget* reminderBannerView(const NotchToolContext& c, QWidget* parent) {
    return new ReminderBanner(c.features.reminders, parent);
}

QWidget* affirmationBannerView(const NotchToolContext& c, QWidget* parent) {
    if (!c.features.affirmations)
        return nullptr;
    return new AffirmationBanner(c.store, *c.features.affirmations, parent);
}

QWidget* remindersPage(const NotchToolContext& c, NotchModel&, QWidget* parent) {
    return new RemindersView(c.store, c.features.reminders, c.clock, parent);
}

QWidget* affirmationsPage(const NotchToolContext& c, NotchModel& model, QWidget* parent) {
    if (!c.features.affirmations)
        return nullptr;
    QPointer<NotchModel> notch(&model);
    return new AffirmationsView(c.store, *c.features.affirmations, c.clock, toastsTo(notch), parent);
}

std::optional<Peek> messageBanner(const NotchToolContext& c) {
    const Preferences s = c.store.settings();
    // Only spaces and tabs count as blank; a text of line breaks shows.
    const bool text = std::any_of(s.messageText.begin(), s.messageText.end(),
                                  [](QChar ch) { return ch != u' ' && ch != u'\t'; });
    // An empty text has no character to find, so it counts as blank too: with messageOn set,
    // neither it nor a text of two spaces gives a banner.
    return shownIf(s.messageOn && text, 30, 460);
}

// MARK: writing tools

QWidget* messagePage(const NotchToolContext& c, NotchModel&, QWidget* parent) {
    // Calendar access is passed as three callbacks that look the calendar up through a guarded
    // pointer. Without a calendar they stay empty, and no accessChanged connection is made.
    CalendarModel* calendar = c.features.calendar;
    MessageView::Calendar access;
    if (calendar) {
        QPointer<CalendarModel> cal(calendar);
        access.access = [cal] {
            if (!cal)
                return MessageView::Calendar::Access::unknown;
            // Translates one enum into the page's own. There is no default case, so a compiler can
            // warn when a value is added; unknown leaves the switch and gets the same answer as a
            // calendar that is gone.
            switch (cal->access()) {
            case CalendarModel::Access::granted:
                return MessageView::Calendar::Access::granted;
            case CalendarModel::Access::denied:
                return MessageView::Calendar::Access::denied;
            case CalendarModel::Access::unknown:
                break;
            }
            return MessageView::Calendar::Access::unknown;
        };
        access.requestAccess = [cal] {
            if (cal)
                cal->requestAccess();
        };
        access.openPrivacySettings = [cal] {
            if (cal)
                cal->openPrivacySettings();
        };
    }
    auto* page = new MessageView(c.store, access, parent);
    if (calendar)
        QObject::connect(calendar, &CalendarModel::accessChanged, page, &MessageView::calendarChanged);
    return page;
}

QWidget* notesPage(const NotchToolContext& c, NotchModel&, QWidget* parent) {
    if (!c.features.scratchpad)
        return nullptr;
    return new ScratchpadView(*c.features.scratchpad, parent);
}

QWidget* prompterPage(const NotchToolContext& c, NotchModel& model, QWidget* parent) {
    QPointer<NotchModel> notch(&model);
    // The page drives the model through these three calls; once the model is gone, pinned answers
    // false and the other two do nothing.
    TeleprompterView::Notch calls{
        .pinned = [notch] { return notch && notch->prompterPinned(); },
        .togglePin =
            [notch] {
                if (notch)
                    notch->setPrompterPinned(!notch->prompterPinned());
            },
        .setRolling =
            [notch](bool rolling) {
                if (notch)
                    notch->setPrompterRolling(rolling);
            },
    };
    // A pasteboard set in the features wins over the system one. shelfPage() has no such fallback:
    // without one, its copy does nothing.
    Pasteboard& pasteboard = c.features.pasteboard ? *c.features.pasteboard : Pasteboard::system();
    auto* page = new TeleprompterView(c.store, c.clock, pasteboard, calls, parent);
    QObject::connect(&model, &NotchModel::prompterPinnedChanged, page, &TeleprompterView::pinnedChanged);
    return page;
}

QWidget* signBanner(const NotchToolContext& c, QWidget* parent) {
    return new NotchSign(c.store, parent);
}

// MARK: Shelf

QWidget* shelfPage(const NotchToolContext& c, NotchModel& model, QWidget* parent) {
    QPointer<NotchModel> notch(&model);
    Pasteboard* pasteboard = c.features.pasteboard;
    ShelfContext context{
        .shelf = c.features.shelf,
        .engine = ImageEngine::system(),
        .share = DeviceShare::system(),
        .toast = toastsTo(notch),
        .collapse = collapses(notch),
        .dragActive =
            [notch](bool active) {
                if (notch)
                    notch->setShelfDragActive(active);
            },
        .open = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); },
        .reveal = [](const QString& path) { revealInFileManager(path); },
        .copy =
            [pasteboard](const QString& path) {
                if (pasteboard)
                    pasteboard->writeFiles({QUrl::fromLocalFile(path)});
            },
    };
    auto* page = new ShelfView(std::move(context), parent);
    // The signal reports only later changes, and a drag may already be over the notch when the
    // page is built, so the present state is set first.
    page->setDropTargeted(model.shelfDropTargeted());
    // With page as the context object, the lambda cannot run after the page is deleted, so
    // capturing it as a plain pointer holds.
    QObject::connect(&model, &NotchModel::shelfDropTargetedChanged, page,
                     [page, notch] { page->setDropTargeted(notch && notch->shelfDropTargeted()); });
    return page;
}

bool shelfHoldsItems(const NotchToolContext& c) {
    return !c.features.shelf.items().isEmpty();
}

double shelfWing(const NotchToolContext& c) {
    // Both are tested, so a shelf emptied while justAdded still holds gives 0.
    return c.features.shelf.justAdded() && !c.features.shelf.items().isEmpty() ? 40 : 0;
}

void shelfWingInput(const NotchToolContext& c, WingInput& in) {
    in.shelfJustAdded = c.features.shelf.justAdded();
    in.shelfCount = int(c.features.shelf.items().size());
}

// MARK: Record

double recordWing(const NotchToolContext& c) {
    // Countdown and saving get no wing of their own, though recordWingInput() reports them as busy
    // and the controls banner shows for them.
    const auto kind = c.features.recorder.phase().kind;
    return kind == ScreenRecorder::Phase::Kind::recording || kind == ScreenRecorder::Phase::Kind::paused ? 84
                                                                                                         : 0;
}

void recordWingInput(const NotchToolContext& c, WingInput& in) {
    // Countdown and saving share the busy state. There is no default case, so a compiler can warn
    // about a phase added later; unhandled, it would leave in.recorder at its default.
    switch (c.features.recorder.phase().kind) {
    case ScreenRecorder::Phase::Kind::idle:
        in.recorder = WingInput::Recorder::idle;
        break;
    case ScreenRecorder::Phase::Kind::recording:
        in.recorder = WingInput::Recorder::recording;
        break;
    case ScreenRecorder::Phase::Kind::paused:
        in.recorder = WingInput::Recorder::paused;
        break;
    case ScreenRecorder::Phase::Kind::countdown:
    case ScreenRecorder::Phase::Kind::saving:
        in.recorder = WingInput::Recorder::busy;
        break;
    }
    in.recordingElapsed = c.features.recorder.elapsed(in.now);
}

std::optional<Peek> recordingControlsBanner(const NotchToolContext& c) {
    // Shown for each phase but idle, so the row is there through countdown and saving as well.
    return shownIf(c.features.recorder.phase().kind != ScreenRecorder::Phase::Kind::idle, 40, 320);
}

QWidget* recordingControlsView(const NotchToolContext& c, QWidget* parent) {
    return new RecordingControlsRow(c.features.recorder, parent);
}

QWidget* recordPage(const NotchToolContext& c, NotchModel& model, QWidget* parent) {
    if (!c.features.studio)
        return nullptr;
    ShelfStore* shelf = &c.features.shelf;
    Store* store = &c.store;
    QPointer<NotchModel> notch(&model);
    // The first call files a path on the shelf, the second closes the panel, and the third reads
    // the shortcut anew each time it is asked, so a changed one shows up. Shelf and store are held
    // as plain pointers and must outlive the page.
    RecordCalls calls = c.features.studio->recordCalls(
        [shelf](const QString& path) { shelf->add(path, false); }, collapses(notch),
        [store] { return HotKeys::label(comboFor(ShortcutAction::record, store->settings().shortcuts)); });
    return new RecordView(c.features.recorder, c.store, c.clock, calls, parent);
}

QWidget* snapPage(const NotchToolContext& c, NotchModel&, QWidget* parent) {
    if (!c.features.studio)
        return nullptr;
    return new QuickSnapView(c.features.studio->snap(), c.store, c.features.studio->snapCalls(), parent);
}

// MARK: Meetings

bool transcriberLive(const NotchFeatures& f) {
    // The one test behind the wing, its data and the captions banner, so that the three agree.
    return f.transcriber.phase().kind == MeetingTranscriber::Phase::Kind::live;
}

double meetingsWing(const NotchToolContext& c) {
    return transcriberLive(c.features) ? 84 : 0;
}

void meetingsWingInput(const NotchToolContext& c, WingInput& in) {
    in.transcriberLive = transcriberLive(c.features);
    if (const auto meeting = c.features.transcriber.live())
        in.meetingStart = meeting->start;
}

std::optional<Peek> callOfferBanner(const NotchToolContext& c) {
    return shownIf(c.features.transcriber.offer().has_value(), 40, 440);
}

std::optional<Peek> captionsBanner(const NotchToolContext& c) {
    return shownIf(transcriberLive(c.features) && c.store.settings().meetingCaptions, 30, 520);
}

QWidget* callOfferBannerView(const NotchToolContext& c, QWidget* parent) {
    return new MeetingOfferBanner(c.features.transcriber, parent);
}

QWidget* captionsBannerView(const NotchToolContext& c, QWidget* parent) {
    return new LiveCaptionRow(c.features.transcriber, parent);
}

QWidget* meetingsPage(const NotchToolContext& c, NotchModel& model, QWidget* parent) {
    if (!c.features.meetings)
        return nullptr;
    QPointer<NotchModel> notch(&model);
    Pasteboard* pasteboard = c.features.pasteboard;
    Store* store = &c.store;
    // Given by position, so the order must follow MeetingPageHooks: toast, copy text, reveal a
    // file, shortcut label, clock.
    MeetingPageHooks hooks{
        toastsTo(notch),
        [pasteboard](const QString& text) {
            if (pasteboard)
                pasteboard->writeText(text);
        },
        [](const QString& path) { revealInFileManager(path); },
        [store] {
            return HotKeys::label(HotKeys::comboFor(ShortcutAction::transcribe, store->settings().shortcuts));
        },
        &c.clock};
    return new MeetingsView(c.store, *c.features.meetings, c.features.transcriber, hooks, parent);
}

// MARK: keep-awake, room timers, app lock

void toggleKeepAwake(const NotchToolContext& c, NotchModel& model) {
    KeepAwake* keepAwake = c.features.keepAwake;
    if (!keepAwake)
        return;
    // The mode is read on both sides of the toggle because a start may fail: off before and off
    // after is a refused start. Off then on toasts on, on then off toasts off.
    const bool wasOff = keepAwake->mode().isOff();
    keepAwake->toggle();
    // A start the system refused has told the user already.
    if (wasOff && keepAwake->mode().isOff())
        return;
    model.toast(keepAwake->mode().isOff() ? QStringLiteral("Keep Awake off")
                                          : QStringLiteral("Keep Awake on"));
}

double keepAwakeWing(const NotchToolContext& c) {
    return keepAwakeOn(c.features) ? 50 : 0;
}

void keepAwakeWingInput(const NotchToolContext& c, WingInput& in) {
    in.keepAwakeOn = keepAwakeOn(c.features);
    if (in.keepAwakeOn) {
        const KeepAwake& k = *c.features.keepAwake;
        in.keepAwakeShort = keepAwakeRemainingText(k.mode(), k.until(), in.now, true);
    }
}

double roomWing(const NotchToolContext& c) {
    return c.features.rooms.roomTimer() ? 80 : 0;
}

void roomWingInput(const NotchToolContext& c, WingInput& in) {
    if (const auto room = c.features.rooms.roomTimer())
        in.room = WingInput::Room{room->title, room->tracked.total, room->tracked.since};
}

// The app manager's pages in the Disk tab, with what they borrow from it.
DiskAppsPages appsPages(const NotchToolContext& c) {
    // The app pages borrow byte formatting, path display, file reveal and the confirmation from
    // the disk scanner, so both features must be there. Otherwise the result is two empty
    // factories.
    AppsModel* apps = c.features.apps;
    DiskScanner* disk = c.features.disk;
    if (!apps || !disk)
        return {};
    AppsPageHooks hooks;
    hooks.formatBytes = &DiskScanner::formatBytes;
    hooks.abbreviatePath = [disk](const QString& path) { return disk->abbreviatePath(path); };
    hooks.reveal = [disk](const QString& path) { disk->showInFileManager(path); };
    hooks.confirm = [disk](const QString& title, const QString& detail, const QString& button,
                           const QColor& tint, std::function<void()> action) {
        DiskConfirm confirm;
        confirm.title = title;
        confirm.detail = detail;
        confirm.button = button;
        confirm.tint = tint;
        confirm.action = std::move(action);
        disk->setConfirm(confirm);
    };
    hooks.actionButton = [](const QString& title, const QString& symbol, const QColor& color, bool prominent,
                            std::function<void()> action, QWidget* parent) -> QAbstractButton* {
        return new DiskActionButton(title, symbol, color, prominent, false, std::move(action), parent);
    };
    hooks.setBusy = [](QAbstractButton* button, bool busy) {
        // The hook takes any button, so the cast decides: one that is not a DiskActionButton is
        // left alone.
        if (auto* action = qobject_cast<DiskActionButton*>(button))
            action->setBusy(busy);
    };
    hooks.iconOf = [](const QString& path) { return appIcon(path); };
    // First the page, then its accessory for the top bar. Both copy the pointer, and the page its
    // hooks too, so they stay usable after this function returns; the apps model must outlive
    // them.
    return {[apps, hooks](QWidget* parent) -> QWidget* { return new AppsView(*apps, hooks, parent); },
            [apps](QWidget* parent) -> QWidget* { return new AppsTopBarAccessory(*apps, parent); }};
}

std::optional<Peek> unlockBanner(const NotchToolContext& c) {
    return shownIf(c.features.lock.lockPrompt().has_value(), 118, 260);
}

// MARK: the table

QList<NotchTool> makeTools() {
    // The space reserved below covers the tabs plus the three tools without one. A fourth
    // add(std::nullopt) needs a larger figure there, or the append could reallocate the list and
    // leave today, media and the other references dangling.
    QList<NotchTool> tools;
    // References into the list stay valid while it grows.
    tools.reserve(NotchModel::allTabs().size() + 3);
    // Returns a reference to the stored copy, so what is set on it afterwards lands in the table.
    auto add = [&tools](std::optional<Tab> tab) -> NotchTool& {
        NotchTool tool;
        tool.tab = tab;
        tools.append(tool);
        return tools.last();
    };
    // One entry per tab in allTabs() order. entry() and notchTool() index by the enum's value, so
    // that order has to match the enum without gaps: the tab with value 4 sits at index 4.
    for (const Tab tab : NotchModel::allTabs())
        add(tab);
    auto entry = [&tools](Tab tab) -> NotchTool& { return tools[qsizetype(tab)]; };

    NotchTool& today = entry(Tab::today);
    today.hotKeys = {
        {ShortcutAction::toggleTimer,
         [](const NotchToolContext& c, NotchModel& model) { model.toast(c.store.hotKeyToggle()); }},
        {ShortcutAction::quickTask,
         [](const NotchToolContext& c, NotchModel&) {
             if (c.features.captureBar)
                 c.features.captureBar->toggle();
         }},
    };
    today.page = todayPage;
    today.pageVariant = todayVariant;
    today.pageTransition = todayTransition;
    // Lower ranks win, see wingTools(). The ranks set in this function are record 1, meetings 2,
    // today 3, rooms 5, media 6, backdrop 7, keep awake 8 and shelf 9. A new wing needs a rank
    // that does not tie, or table order decides.
    today.wingRank = 3;
    today.wingWidth = todayWing;
    today.wingInput = todayWingInput;
    // Connects the signals behind the wing's width and data to one callback. The receiver is the
    // context, so the connections end when it is destroyed.
    today.watch = [](const NotchToolContext& c, QObject* receiver, const std::function<void()>& changed) {
        QObject::connect(&c.store, &Store::tasksChanged, receiver, changed);
        QObject::connect(&c.store, &Store::categoriesChanged, receiver, changed);
        QObject::connect(&c.store, &Store::pomodoroChanged, receiver, changed);
    };

    NotchTool& media = entry(Tab::media);
    // While music plays, media is offered as the opening tab through notchSources(); no other
    // entry in the table makes such a claim.
    media.claimsOpening = [](const NotchToolContext& c) { return musicPlaying(c.features); };
    media.wingRank = 6;
    media.wingWidth = mediaWing;
    media.wingInput = mediaWingInput;
    media.wingClicks = {LeftWing::Primary::artwork};
    media.page = mediaPage;
    media.banners = {{Kind::lyrics, lyricsBanner, lyricsRow}};
    media.watch = [](const NotchToolContext& c, QObject* receiver, const std::function<void()>& changed) {
        QObject::connect(&c.features.music, &NowPlaying::changed, receiver, changed);
    };

    entry(Tab::displays).page = displaysPage;

    NotchTool& backdrop = entry(Tab::backdrop);
    backdrop.hotKeys = {{ShortcutAction::backdrop, backdropToggle}};
    backdrop.page = backdropPage;
    backdrop.wingRank = 7;
    backdrop.wingWidth = backdropWing;
    backdrop.wingInput = backdropWingInput;
    backdrop.wingClicks = {LeftWing::Primary::backdropSymbol};
    backdrop.watch = [](const NotchToolContext& c, QObject* receiver, const std::function<void()>& changed) {
        QObject::connect(&c.features.backdrop, &Backdrop::changed, receiver, changed);
    };

    NotchTool& reminders = entry(Tab::reminders);
    reminders.page = remindersPage;
    reminders.banners = {{Kind::reminder, reminderBanner, reminderBannerView}};
    reminders.watch = [](const NotchToolContext& c, QObject* receiver, const std::function<void()>& changed) {
        QObject::connect(&c.features.reminders, &Reminders::dueChanged, receiver, changed);
    };

    NotchTool& affirmations = entry(Tab::affirmations);
    affirmations.page = affirmationsPage;
    affirmations.banners = {{Kind::affirmation, affirmationBanner, affirmationBannerView}};
    affirmations.watch = [](const NotchToolContext& c, QObject* receiver,
                            const std::function<void()>& changed) {
        if (c.features.affirmations)
            QObject::connect(c.features.affirmations, &Affirmations::currentChanged, receiver, changed);
    };

    NotchTool& shelf = entry(Tab::shelf);
    shelf.page = shelfPage;
    // Reaches the model as holdsItems in notchSources(); the shelf is the only entry that sets it.
    shelf.holdsItems = shelfHoldsItems;
    shelf.wingRank = 9;
    shelf.wingWidth = shelfWing;
    shelf.wingInput = shelfWingInput;
    shelf.watch = [](const NotchToolContext& c, QObject* receiver, const std::function<void()>& changed) {
        QObject::connect(&c.features.shelf, &ShelfStore::changed, receiver, changed);
    };

    NotchTool& record = entry(Tab::record);
    record.hotKeys = {{ShortcutAction::record,
                       [](const NotchToolContext& c, NotchModel&) { c.features.recorder.toggle(); }}};
    record.page = recordPage;
    record.keepsItsTab = true;
    record.wingRank = 1;
    record.wingWidth = recordWing;
    record.wingInput = recordWingInput;
    record.banners = {{Kind::recordingControls, recordingControlsBanner, recordingControlsView}};
    entry(Tab::snap).page = snapPage;
    record.watch = [](const NotchToolContext& c, QObject* receiver, const std::function<void()>& changed) {
        QObject::connect(&c.features.recorder, &ScreenRecorder::changed, receiver, changed);
    };

    NotchTool& meetings = entry(Tab::meetings);
    meetings.hotKeys = {{ShortcutAction::transcribe,
                         [](const NotchToolContext& c, NotchModel&) { c.features.transcriber.toggle(); }}};
    meetings.page = meetingsPage;
    meetings.keepsItsTab = true;
    meetings.wingRank = 2;
    meetings.wingWidth = meetingsWing;
    meetings.wingInput = meetingsWingInput;
    // The offer is listed before the captions, and notchSources() passes banners on in table
    // order.
    meetings.banners = {{Kind::callOffer, callOfferBanner, callOfferBannerView},
                        {Kind::captions, captionsBanner, captionsBannerView}};
    meetings.watch = [](const NotchToolContext& c, QObject* receiver, const std::function<void()>& changed) {
        QObject::connect(&c.features.transcriber, &MeetingTranscriber::changed, receiver, changed);
    };

    entry(Tab::usage).page = [](const NotchToolContext& c, NotchModel&, QWidget* parent) -> QWidget* {
        if (!c.features.usage)
            return nullptr;
        // The view is built first and may then be wrapped. Without an app lock it gets no way to
        // remove locks; without knowledge of the front window it goes under the notice, and the
        // box is returned in its place.
        auto* view = new UsageView(*c.features.usage, c.store, Battery::system(), c.clock, parent);
        if (AppLock* lock = c.features.appLock)
            view->setRemoveLock([lock](const QString& id) { lock->removeLock(id); });
        if (!c.features.frontWindowKnown)
            return underNotice(view, DesktopSession::FrontWindowUse::screenTime, parent);
        return view;
    };

    entry(Tab::ai).page = [](const NotchToolContext& c, NotchModel& model, QWidget* parent) -> QWidget* {
        if (!c.features.aiUsage)
            return nullptr;
        QPointer<NotchModel> notch(&model);
        return new AIUsageView(*c.features.aiUsage, c.store, c.clock, toastsTo(notch), parent);
    };

    entry(Tab::stats).page = [](const NotchToolContext& c, NotchModel&, QWidget* parent) -> QWidget* {
        return new StatsView(c.store, c.clock, parent);
    };

    entry(Tab::disk).page = [](const NotchToolContext& c, NotchModel&, QWidget* parent) -> QWidget* {
        if (!c.features.disk)
            return nullptr;
        return new DiskView(*c.features.disk, appsPages(c), parent);
    };

    NotchTool& clipboard = entry(Tab::clipboard);
    clipboard.hotKeys = {
        {ShortcutAction::clipboard,
         [](const NotchToolContext&, NotchModel& model) { model.toggle(Tab::clipboard); }},
    };
    clipboard.page = clipboardPage;

    NotchTool& passwords = entry(Tab::passwords);
    // The window in front is remembered before the notch takes the keyboard.
    passwords.hotKeys = {
        {ShortcutAction::passwords,
         [](const NotchToolContext& c, NotchModel& model) {
             if (c.features.autoFill)
                 c.features.autoFill->rememberFrontApp();
             model.expand(Tab::passwords);
             if (c.features.vault)
                 c.features.vault->unlock();
         }},
    };
    passwords.keepsItsTab = true;
    passwords.page = [](const NotchToolContext& c, NotchModel& model, QWidget* parent) -> QWidget* {
        // The page takes references to all three, so one missing feature is enough for no page.
        if (!c.features.vault || !c.features.autoFill || !c.features.dialogs)
            return nullptr;
        QPointer<NotchModel> notch(&model);
        Store* store = &c.store;
        return new PasswordsView(PasswordsLinks{
                                     .vault = *c.features.vault,
                                     .fill = *c.features.autoFill,
                                     .clock = c.clock,
                                     .dialogs = *c.features.dialogs,
                                     .toast = toastsTo(notch),
                                     .collapse = collapses(notch),
                                     .shortcutText =
                                         [store] {
                                             // When the settings hold no entry under this action's
                                             // key, the default combination is used. Both are read
                                             // on each call, so the text follows the settings.
                                             const QString key = shortcutActionRaw(ShortcutAction::passwords);
                                             return HotKeys::label(store->settings().shortcuts.value(
                                                 key, defaultCombo(ShortcutAction::passwords)));
                                         },
                                     .openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); },
                                 },
                                 parent);
    };
    // Fill goes into the front window, which may not be known here.
    static decltype(entry(Tab::passwords).page) passwordsPage = nullptr;
    // The plain page is saved before the entry is replaced. In the other order passwordsPage would
    // hold the wrapper, which calls passwordsPage, and so would recurse without end.
    passwordsPage = entry(Tab::passwords).page;
    // Captures nothing: passwordsPage is static and so reachable from the lambda. A null view,
    // from a missing feature, is passed through and not wrapped, as underNotice() needs a real
    // page.
    entry(Tab::passwords).page = [](const NotchToolContext& c, NotchModel& model, QWidget* parent) -> QWidget* {
        QWidget* view = passwordsPage(c, model, parent);
        if (view && !c.features.frontWindowKnown)
            return underNotice(view, DesktopSession::FrontWindowUse::fill, parent);
        return view;
    };

    NotchTool& message = entry(Tab::message);
    message.banners = {{Kind::notchSign, messageBanner, signBanner}};
    message.page = messagePage;
    entry(Tab::notes).page = notesPage;
    NotchTool& n2n = entry(Tab::n2n);
    n2n.keepsItsTab = true;
    n2n.page = [](const NotchToolContext& c, NotchModel& model, QWidget* parent) -> QWidget* {
        if (!c.features.n2n)
            return nullptr;
        NotchModel* shared = &model;
        return new N2NView(
            c.store, *c.features.n2n, [shared](bool wide) { shared->setN2nWide(wide); }, parent);
    };
    // No value means this tool asks for no size of its own; wide asks for 1000 × 580, subject to
    // the limits in clampPaneSize().
    n2n.paneSize = [](const NotchModel& model) -> std::optional<QSizeF> {
        if (!model.n2nWide())
            return std::nullopt;
        return model.clampPaneSize(QSizeF(1000, 580));
    };

    NotchTool& prompter = entry(Tab::prompter);
    prompter.keepsItsTab = true;
    // This flag is what makes NotchRootView put the resize grips on the open panel; no other entry
    // sets it.
    prompter.resizable = true;
    // The same clamp as in ResizeGrip, so the pane's size and the dragged size agree.
    prompter.paneSize = [](const NotchModel& model) -> std::optional<QSizeF> {
        return model.clampPaneSize(model.prompterSize());
    };
    prompter.page = prompterPage;
    // Either is enough: a rolling script holds the panel open without a pin, and a pinned one
    // while it stands still.
    prompter.holdsOpen = [](const NotchModel& model) {
        return model.prompterPinned() || model.prompterRolling();
    };

    NotchTool& settings = entry(Tab::settings);
    settings.keepsItsTab = true;
    settings.page = [](const NotchToolContext& c, NotchModel& model, QWidget* parent) -> QWidget* {
        if (!c.features.permissions)
            return nullptr;
        return new SettingsView(c.store, *c.features.permissions, settingsLinks(c, &model), parent);
    };

    // Beside the notch without a tab of their own.
    NotchTool& keepAwake = add(std::nullopt);
    // This entry and the two below are reached by walking the table, not by tab: title() and
    // symbol() are empty for them and group() is -1. They have to come after the tabs, or the
    // index in notchTool() would be off.
    keepAwake.hotKeys = {{ShortcutAction::keepAwake, toggleKeepAwake}};
    keepAwake.wingRank = 8;
    keepAwake.wingWidth = keepAwakeWing;
    keepAwake.wingInput = keepAwakeWingInput;
    keepAwake.watch = [](const NotchToolContext& c, QObject* receiver, const std::function<void()>& changed) {
        if (c.features.keepAwake)
            QObject::connect(c.features.keepAwake, &KeepAwake::changed, receiver, changed);
    };

    NotchTool& rooms = add(std::nullopt);
    rooms.wingRank = 5;
    rooms.wingWidth = roomWing;
    rooms.wingInput = roomWingInput;
    rooms.watch = [](const NotchToolContext& c, QObject* receiver, const std::function<void()>& changed) {
        QObject::connect(&c.features.rooms, &RoomTimers::roomTimerChanged, receiver, changed);
    };

    NotchTool& lock = add(std::nullopt);
    // The lock has a banner but no wing, so wingTools() leaves it out. As the last entry, its
    // banner also comes last in notchSources().
    lock.banners = {
        {Kind::unlockPrompt, unlockBanner, [](const NotchToolContext& c, QWidget* parent) -> QWidget* {
             auto* card = new UnlockPromptCard(c.features.lock, parent);
             card->view()->iconFor = [](const QString& id) {
                 const auto entry = DesktopEntries::system().forId(id);
                 return entry ? DesktopEntries::icon(*entry) : QIcon();
             };
             return card;
         }}};
    lock.watch = [](const NotchToolContext& c, QObject* receiver, const std::function<void()>& changed) {
        QObject::connect(&c.features.lock, &LockPrompts::lockPromptChanged, receiver, changed);
    };
    return tools;
}

// The tools with a wing, the winning rank first.
QList<const NotchTool*> wingTools() {
    // Points into the static table, so the pointers stay good for the life of the program. Tools
    // without a wingWidth are skipped.
    QList<const NotchTool*> list;
    for (const NotchTool& tool : notchTools())
        if (tool.wingWidth)
            list.append(&tool);
    // Stable, so tools of equal rank keep their table order.
    std::stable_sort(list.begin(), list.end(),
                     [](const NotchTool* a, const NotchTool* b) { return a->wingRank < b->wingRank; });
    return list;
}

} // namespace

QString NotchTool::title() const {
    return tab ? tabTable::title(NotchModel::tabRaw(*tab)) : QString();
}

QString NotchTool::symbol(bool holdingItems) const {
    return tab ? tabTable::symbol(NotchModel::tabRaw(*tab), holdingItems) : QString();
}

int NotchTool::group() const {
    // The index of the tool group that names this tab: a tab found in the second list gives 1. A
    // tool without a tab, or a tab in no group, gives -1, so callers must test before indexing.
    if (!tab)
        return -1;
    const QString raw = NotchModel::tabRaw(*tab);
    const QList<QStringList>& groups = tabTable::toolGroups();
    for (qsizetype i = 0; i < groups.size(); ++i)
        if (groups[i].contains(raw))
            return int(i);
    return -1;
}

const QList<NotchTool>& notchTools() {
    // Built on first use and constant afterwards, which is what lets references and pointers into
    // it be handed out. The language makes this first call thread safe.
    static const QList<NotchTool> tools = makeTools();
    return tools;
}

// Constant time, without a search. The tools added without a tab cannot be reached this way.
const NotchTool& notchTool(NotchModel::Tab tab) {
    // The table starts with the tabs in their order.
    return notchTools()[qsizetype(tab)];
}

const NotchTool* notchToolForHotKey(ShortcutAction action) {
    // The first tool in table order with this action wins, so an action listed by two tools would
    // reach just the first.
    for (const NotchTool& tool : notchTools())
        for (const NotchTool::HotKey& key : tool.hotKeys)
            if (key.action == action)
                return &tool;
    return nullptr;
}

void pressNotchHotKey(ShortcutAction action, const NotchToolContext& context, NotchModel& model) {
    if (const NotchTool* tool = notchToolForHotKey(action))
        for (const NotchTool::HotKey& key : tool->hotKeys)
            if (key.action == action && key.press)
                key.press(context, model);
}

ToolNotch notchHandle(NotchModel& model, NotchModel::Tab tab) {
    // A small handle that lets a page work the notch without holding the model. All four calls
    // check the guarded pointer; expand goes to the tab given here, and shows is true only while
    // the notch is open on it.
    QPointer<NotchModel> notch(&model);
    return ToolNotch{
        .toast = toastsTo(notch),
        .expand =
            [notch, tab] {
                if (notch)
                    notch->expand(tab);
            },
        .collapse = collapses(notch),
        .shows = [notch, tab] { return notch && notch->expanded() && notch->tab() == tab; },
    };
}

NotchModel::Sources notchSources(const NotchToolContext& context) {
    // The closures copy the context and the function they need, so the sources can outlive the
    // caller's context object, though not the store, features and clock behind it.
    NotchModel::Sources s;
    s.openingTab = [context]() -> std::optional<NotchModel::Tab> {
        // The first claim in table order wins. claimsOpening is asked only of tools with a tab,
        // since the answer has to be one.
        for (const NotchTool& tool : notchTools())
            if (tool.tab && tool.claimsOpening && tool.claimsOpening(context))
                return tool.tab;
        return std::nullopt;
    };
    // Widths go over sorted by rank; the banners after them keep table order and carry their kind.
    for (const NotchTool* tool : wingTools())
        s.wings.append([context, width = tool->wingWidth] { return width(context); });
    for (const NotchTool& tool : notchTools())
        for (const NotchTool::Banner& banner : tool.banners)
            s.banners.append({banner.kind, [context, size = banner.size] { return size(context); }});
    s.holdsItems = [context](NotchModel::Tab tab) {
        const auto holds = notchTool(tab).holdsItems;
        return holds && holds(context);
    };
    return s;
}

std::function<QWidget*(CollapsedBanner::Kind kind, QWidget* parent)>
notchBannerViews(const NotchToolContext& context) {
    return [context](CollapsedBanner::Kind kind, QWidget* parent) -> QWidget* {
        // Finds the banner by its kind; the first entry with a view wins. The answer can be null,
        // for an unknown kind or when the view function itself has none to give, as
        // affirmationBannerView() without affirmations.
        for (const NotchTool& tool : notchTools())
            for (const NotchTool::Banner& banner : tool.banners)
                if (banner.kind == kind && banner.view)
                    return banner.view(context, parent);
        return nullptr;
    };
}

std::function<QWidget*(NotchModel::Tab tab, QWidget* parent)> notchPages(const NotchToolContext& context,
                                                                         NotchModel& model) {
    QPointer<NotchModel> notch(&model);
    return [context, notch](NotchModel::Tab tab, QWidget* parent) -> QWidget* {
        const auto page = notchTool(tab).page;
        // Null has three causes the caller must be ready for: no page in the table, a model that
        // is gone, or a page function that lacks its feature.
        return page && notch ? page(context, *notch, parent) : nullptr;
    };
}

void watchNotchTools(const NotchToolContext& context, QObject* receiver,
                     const std::function<void()>& changed) {
    // Nothing is batched: each signal of a watched tool calls changed. Calling this twice for one
    // receiver connects twice, and changed then runs twice.
    for (const NotchTool& tool : notchTools())
        if (tool.watch)
            tool.watch(context, receiver, changed);
}

WingInput notchWingInput(const NotchToolContext& context) {
    WingInput in;
    // Taken once and first, because todayWingInput(), recordWingInput() and keepAwakeWingInput()
    // work from it.
    in.now = context.clock.now();
    // Each tool writes fields that no other tool writes, so the order of the calls makes no
    // difference.
    for (const NotchTool& tool : notchTools())
        if (tool.wingInput)
            tool.wingInput(context, in);
    return in;
}

std::optional<NotchModel::Tab> wingClickTab(LeftWing::Primary primary) {
    // Artwork leads to media and the backdrop symbol to backdrop; a click on something else gives
    // nullopt.
    for (const NotchTool& tool : notchTools())
        if (tool.tab && tool.wingClicks.contains(primary))
            return tool.tab;
    return std::nullopt;
}
