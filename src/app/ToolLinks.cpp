/*
 * Joins the tools' models through callbacks, so that one tool can use another's data, actions or
 * widgets. linkTools first sets handlers on models that are already there, then hands ToolModels
 * bundles of functions to keep. Those bundles mainly look their models up when called, while
 * captureSources and linkAppManager take theirs at once and close over plain pointers. A model got
 * with find may be null and is tested; one got with get is used as a reference. The closures own
 * none of the models, so the models have to outlive them.
 */
#include "app/ToolLinks.h"

#include "ai_usage/AIUsageLinks.h"
#include "app/SettingsWiring.h"
#include "apps/AppLock.h"
#include "apps/AppLockLinks.h"
#include "apps/AppsPages.h"
#include "backdrop/Backdrop.h"
#include "capture_bar/QuickCaptureController.h"
#include "disk/Cleared.h"
#include "disk/DiskControls.h"
#include "disk/DiskLinks.h"
#include "disk/DiskScanner.h"
#include "mascot/JorvSprite.h"
#include "media/MusicCard.h"
#include "media/NowPlaying.h"
#include "meetings/MeetingStore.h"
#include "meetings/MeetingTranscriber.h"
#include "n2n/N2N.h"
#include "passwords/AutoFill.h"
#include "passwords/Vault.h"
#include "platform/Workspace.h"
#include "reminders/Affirmations.h"
#include "reminders/Reminders.h"
#include "services/CalendarModel.h"
#include "services/CalendarPane.h"
#include "services/ClipboardMonitor.h"
#include "services/UsageLinks.h"
#include "services/UsageTracker.h"
#include "settings/SettingsPageLinks.h"
#include "shelf/ShelfStore.h"
#include "studio/RecordLinks.h"
#include "studio/ScreenRecorder.h"
#include "studio/Studio.h"
#include "tasks/TodayLinks.h"
#include "tool/ToolModels.h"
#include "ui/CapsuleButton.h"
#include "writing/MessageLinks.h"
#include "writing/MessageScheduler.h"

#include <QPointer>

#include <algorithm>

namespace {

// The app manager's pages in the Disk tab, with what they borrow from it.
DiskAppsPages appsPages(AppsModel* apps, DiskScanner& scanner) {
    // Without an app manager the result is value-initialised, so the Disk tab gets neither the
    // view nor the top bar accessory.
    if (!apps)
        return {};
    // The hooks run long after this function returns, so they copy this pointer. The scanner has
    // to outlive the views that hold them.
    DiskScanner* disk = &scanner;
    AppsPageHooks hooks;
    hooks.formatBytes = &DiskScanner::formatBytes;
    hooks.abbreviatePath = [disk](const QString& path) { return disk->abbreviatePath(path); };
    hooks.reveal = [disk](const QString& path) { disk->showInFileManager(path); };
    // Asking does not run the action. The question and its action are packed together and handed
    // to the scanner, so the Disk tab's own confirmation serves the app pages too.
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
        return diskActionButton(title, symbol, color, prominent, std::move(action), parent);
    };
    // The hook takes the general button type, but the busy state belongs to CapsuleButton. The
    // cast gives null for another kind of button, and the call then does nothing.
    hooks.setBusy = [](QAbstractButton* button, bool busy) {
        if (auto* action = qobject_cast<CapsuleButton*>(button))
            action->setBusy(busy);
    };
    hooks.iconOf = [](const QString& path) { return appIcon(path); };
    // The order matters, as the result is filled by position: the view's factory first, then the
    // accessory's. The view's factory keeps its own copy of the hooks, as the local one ends with
    // this call.
    return {[apps, hooks](QWidget* parent) -> QWidget* { return new AppsView(*apps, hooks, parent); },
            [apps](QWidget* parent) -> QWidget* { return new AppsTopBarAccessory(*apps, parent); }};
}

MessageView::Calendar messageCalendar(CalendarModel* calendar) {
    MessageView::Calendar access;
    // Here the functions stay as constructed. That differs from a calendar that goes away later:
    // the functions are then set, but answer unknown or do nothing.
    if (!calendar)
        return access;
    // QPointer turns null when the model is destroyed, so each function tests it again at the time
    // of the call.
    QPointer<CalendarModel> cal(calendar);
    access.access = [cal] {
        if (!cal)
            return MessageView::Calendar::Access::unknown;
        switch (cal->access()) {
        case CalendarModel::Access::granted:
            return MessageView::Calendar::Access::granted;
        case CalendarModel::Access::denied:
            return MessageView::Calendar::Access::denied;
        // Leaves the switch for the shared return below, which also answers for a value outside
        // the enumeration.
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
    return access;
}

TodayView::Parts todayParts(ToolModels& models, const NotchToolContext& c, NotchModel& model) {
    // A click on the music card may come after the notch is gone; the guarded pointer then makes
    // it do nothing. The clock and the store are held as plain pointers and must outlive the
    // widgets built here.
    QPointer<NotchModel> notch(&model);
    const Clock* clock = &c.clock;
    std::function<QWidget*(QWidget*)> calendarPane;
    // Looked up once per call of todayParts. Without a calendar the factory stays an empty
    // function, which the page can test, rather than one that returns a null widget.
    if (CalendarModel* calendar = models.find<CalendarModel>()) {
        Store* store = &c.store;
        calendarPane = [calendar, store, clock](QWidget* parent) -> QWidget* {
            return new CalendarPane(*calendar, *store, *clock, parent);
        };
    }
    NowPlaying* music = &models.get<NowPlaying>();
    return TodayView::Parts{
        .confusedMascot = [clock](const QString& coat, QWidget* parent) -> QWidget* {
            auto* cat = new JorvSprite(*clock, parent);
            cat->setMood(JorvMood::confused);
            cat->setCoatName(coat);
            cat->setFacingRight(true);
            return cat;
        },
        .musicCard = [music, notch](QWidget* parent) -> QWidget* {
            return new MusicCard(
                *music,
                [notch] {
                    if (notch)
                        notch->setTab(NotchModel::Tab::media);
                },
                parent);
        },
        .calendarPane = calendarPane,
        .trackTitle = [music]() -> std::optional<QString> {
            // No track gives nullopt, which stays distinct from a track whose title is empty.
            if (const auto track = music->track())
                return track->title;
            return std::nullopt;
        },
    };
}

} // namespace

namespace {

// Maps the phases by name, so the two enumerations may list them in different orders. A value
// outside the listed ones counts as idle.
CaptureSources::Recorder recorderPhase(const ScreenRecorder& recorder) {
    using K = ScreenRecorder::Phase::Kind;
    using R = CaptureSources::Recorder;
    switch (recorder.phase().kind) {
    case K::countdown:
        return R::countdown;
    case K::idle:
        return R::idle;
    case K::recording:
        return R::recording;
    case K::paused:
        return R::paused;
    case K::saving:
        return R::saving;
    }
    return R::idle;
}

CaptureSources::Transcriber transcriberPhase(const MeetingTranscriber& transcriber) {
    using K = MeetingTranscriber::Phase::Kind;
    using T = CaptureSources::Transcriber;
    switch (transcriber.phase().kind) {
    case K::preparing:
        return T::preparing;
    case K::idle:
        return T::idle;
    case K::live:
        return T::live;
    case K::finishing:
        return T::finishing;
    }
    return T::idle;
}

// One tool's result handed to another, set on the models the tools built.
void joinResults(ToolModels& models, const ToolLinkNotch& notch) {
    // Copies the notch's functions, since the handlers outlive this call. A default ToolLinkNotch
    // leaves them unset, and calling an empty std::function throws, hence the test.
    const auto toast = [notch](const QString& text) {
        if (notch.toast)
            notch.toast(text);
    };
    const auto expand = [notch](NotchModel::Tab tab) {
        if (notch.expand)
            notch.expand(tab);
    };
    // Read once, for both handlers below. A shelf that arrives after linking is not seen by them,
    // so the shelf has to be among the models by now.
    ShelfStore* shelf = models.find<ShelfStore>();
    // The recordings and the snaps land on the shelf.
    if (ScreenRecorder* recorder = models.find<ScreenRecorder>())
        recorder->onSaved = [shelf, toast, expand](const QString& path) {
            // The file goes onto the shelf before the panel opens there, so the page can show it
            // from the start. Without a shelf the tab and the toast still come.
            if (shelf)
                shelf->add(path, false);
            expand(NotchModel::Tab::shelf);
            toast(QStringLiteral("Recording saved & copied · paste it anywhere"));
        };
    // A snap gives only the toast; unlike a recording, it does not open the panel.
    if (Studio* studio = models.find<Studio>())
        studio->snap().onSaved = [shelf, toast](const QString& path) {
            if (shelf)
                shelf->add(path, false);
            toast(QStringLiteral("Snap saved & copied · paste it anywhere"));
        };
    MeetingTranscriber* transcriber = models.find<MeetingTranscriber>();
    if (transcriber) {
        MeetingStore* meetings = models.find<MeetingStore>();
        transcriber->onFinished = [meetings, expand](const Meeting& meeting) {
            // Chosen before the tab opens, so that the page comes up on the meeting that has just
            // finished.
            if (meetings)
                meetings->setOpenID(meeting.id);
            expand(NotchModel::Tab::meetings);
        };
    }
    // The ambient sound yields to the music and to a call.
    if (Backdrop* backdrop = models.find<Backdrop>()) {
        // True only while a track exists and is playing; a paused track does not count. Without a
        // player this question stays unset, while the transcriber's three are still set.
        if (NowPlaying* music = models.find<NowPlaying>())
            backdrop->musicPlaying = [music] { return music->track() && music->track()->playing; };
        if (transcriber) {
            backdrop->meetingLive = [transcriber] {
                // Only the live phase counts. While the transcriber is preparing or finishing, the
                // answer is false.
                return transcriber->phase().kind == MeetingTranscriber::Phase::Kind::live;
            };
            backdrop->micInUse = [transcriber] { return transcriber->micInUse(); };
            backdrop->callDetected = [transcriber] { return transcriber->detectCall(false).has_value(); };
        }
    }
}

} // namespace

// Takes its models with get at once, and the returned functions keep plain pointers to them and to
// the workspace. They must not be called once those are gone.
CaptureSources captureSources(ToolModels& models, Workspace& workspace, ToolLinkNotch notch) {
    CaptureSources sources;
    ClipboardMonitor* clipboard = &models.get<ClipboardMonitor>();
    sources.clips = [clipboard](const QString& query) { return clipboard->filtered(query); };
    sources.clipCount = [clipboard] { return clipboard->items().size(); };
    sources.copyClip = [clipboard](const ClipItem& clip) { return clipboard->copy(clip); };
    sources.togglePin = [clipboard](const QUuid& id) { clipboard->togglePin(id); };
    ScreenRecorder* recorder = &models.get<ScreenRecorder>();
    MeetingTranscriber* transcriber = &models.get<MeetingTranscriber>();
    sources.recorder = [recorder] { return recorderPhase(*recorder); };
    sources.toggleRecording = [recorder] { recorder->toggle(); };
    sources.transcriber = [transcriber] { return transcriberPhase(*transcriber); };
    sources.toggleTranscription = [transcriber] { transcriber->toggle(); };
    Vault* vault = &models.get<Vault>();
    AutoFill* autoFill = &models.get<AutoFill>();
    sources.vaultHasFile = [vault] { return vault->hasFile(); };
    sources.vaultUnlocked = [vault] { return vault->isUnlocked(); };
    // Copies five fields of each credential; whatever else it holds stays in the vault, and fill
    // finds it again by id.
    sources.logins = [vault] {
        QList<CaptureSources::Login> logins;
        for (const Credential& c : vault->items())
            logins.append({c.id, c.title, c.website, c.username, c.lastFilledAt});
        return logins;
    };
    sources.unlockVault = [vault](std::function<void()> then) { vault->unlock(std::move(then)); };
    Workspace* front = &workspace;
    sources.fill = [front, notch, vault, autoFill](const CaptureSources::Login& login,
                                                   std::optional<quint64> window) {
        // The bar's login is a copy and may be out of date, so the credential is looked up afresh.
        // If its id is no longer among the items, nothing is filled and nothing is reported.
        const auto found = std::find_if(vault->items().begin(), vault->items().end(),
                                        [&](const Credential& c) { return c.id == login.id; });
        if (found == vault->items().end())
            return;
        // Without a window the target stays empty. With window 42 it becomes 42 paired with the
        // application in front at this moment, or with a default RunningApp when there is none.
        std::optional<FillTarget> target;
        if (window)
            target = FillTarget{*window, front->frontApplication().value_or(RunningApp{})};
        autoFill->fill(*found, target, AutoFill::Mode::both,
                       notch.handle ? notch.handle(NotchModel::Tab::passwords) : ToolNotch{});
    };
    Reminders* reminders = &models.get<Reminders>();
    sources.saveReminder = [reminders](const CustomReminder& reminder) { reminders->save(reminder); };
    Affirmations* rotation = &models.get<Affirmations>();
    sources.showAffirmation = [rotation] { rotation->showNext(); };
    sources.openTab = [notch](const QString& raw) {
        if (notch.expand)
            notch.expand(NotchModel::tabFromRaw(raw));
    };
    sources.toast = [notch](const QString& text) {
        if (notch.toast)
            notch.toast(text);
    };
    N2N* n2n = &models.get<N2N>();
    sources.messagingOn = [n2n] { return n2n->enabled(); };
    sources.myID = [n2n] { return n2n->myID(); };
    // Inside this function `notch` is the flag passed on to send; it hides the ToolLinkNotch of
    // the enclosing function.
    sources.send = [n2n](const QString& text, bool notch, const QString& topic) {
        n2n->send(text, notch, topic);
    };
    sources.topics = [n2n] {
        // Built anew on each call, so the bar holds a snapshot and has to ask again after a
        // change.
        QList<CaptureSources::Topic> topics;
        for (const N2NTopic& t : n2n->topics()) {
            CaptureSources::Topic topic{.id = t.id,
                                        .name = t.name,
                                        .members = int(t.members.size()),
                                        .messages = {},
                                        .unread = t.unread,
                                        .removed = t.removed};
            // The kind is carried over by its number, not by name as the phases are. Both
            // enumerations must therefore keep the same values: reordering one alone would
            // mislabel messages without a compile error.
            for (const N2NMessage& m : t.messages)
                topic.messages.append({CaptureSources::Message::Kind(int(m.kind)), m.from, m.name, m.text});
            topics.append(topic);
        }
        return topics;
    };
    // Five signals share one callback that does not say which model changed, so the receiver has
    // to read again whatever it shows. The connections end with the receiver; calling this twice
    // for the same one would run the callback twice per change.
    sources.watch = [clipboard, recorder, transcriber, n2n, vault](QObject* receiver,
                                                                   const std::function<void()>& changed) {
        QObject::connect(clipboard, &ClipboardMonitor::itemsChanged, receiver, changed);
        QObject::connect(recorder, &ScreenRecorder::changed, receiver, changed);
        QObject::connect(transcriber, &MeetingTranscriber::changed, receiver, changed);
        QObject::connect(n2n, &N2N::topicsChanged, receiver, changed);
        QObject::connect(vault, &Vault::changed, receiver, changed);
    };
    return sources;
}

void linkAppManager(ToolModels& models, AppsModel::Services& apps) {
    // What the app manager removes counts toward the Disk tab's cleared total.
    Cleared* cleared = models.find<Cleared>();
    // The cleared total is looked up when linking, not when called. If it was absent then, each
    // call returns nullopt and records nothing.
    apps.recordCleared = [cleared](qint64 bytes, int count, int items) {
        return cleared ? cleared->record(bytes, count, items) : std::nullopt;
    };
    apps.formatBytes = &DiskScanner::formatBytes;
}

void linkTools(ToolModels& models, ToolLinkNotch notch) {
    // The kept functions copy this pointer and search through it when they run, so the ToolModels
    // must stay at the same address as long as they are in use.
    ToolModels* m = &models;
    joinResults(models, notch);
    models.keep(std::make_unique<TodayLinks>(TodayLinks{
        .parts = [m](const NotchToolContext& c, NotchModel& model) { return todayParts(*m, c, model); },
        .attach =
            [m](TodayView& page) {
                // With the page as receiver the connection ends when the page is destroyed. It
                // reports later changes only, not the present track.
                QObject::connect(&m->get<NowPlaying>(), &NowPlaying::changed, &page,
                                 &TodayView::nowPlayingChanged);
            },
        .quickCapture =
            [m] {
                if (QuickCaptureController* bar = m->find<QuickCaptureController>())
                    bar->toggle();
            },
    }));
    models.keep(std::make_unique<MessageLinks>(MessageLinks{
        .calendar = [m] { return messageCalendar(m->find<CalendarModel>()); },
        .attach =
            [m](MessageView& page) {
                // Tested when the page attaches: a calendar that arrives afterwards is not
                // connected to that page.
                if (CalendarModel* cal = m->find<CalendarModel>())
                    QObject::connect(cal, &CalendarModel::accessChanged, &page,
                                     &MessageView::calendarChanged);
            },
    }));
    // A limit's reset shows on the notch sign.
    models.keep(std::make_unique<AIUsageLinks>(AIUsageLinks{
        .announce =
            [m](const QString& text, const QDateTime& end) {
                // Without a scheduler the announcement is dropped, not kept for later.
                if (MessageScheduler* sign = m->find<MessageScheduler>())
                    sign->announce(text, end);
            },
    }));
    // Finds the shelf each time a path is kept, unlike the handlers in joinResults, which hold the
    // one found when linking.
    models.keep(std::make_unique<RecordLinks>(
        RecordLinks{.keep = [m](const QString& path) { m->get<ShelfStore>().add(path, false); }}));
    UsageLinks usage;
    // Read once here: without an app lock at this point removeLock stays unset, even if one
    // arrives later.
    if (AppLock* locks = models.find<AppLock>())
        usage.removeLock = [locks](const QString& id) { locks->removeLock(id); };
    models.keep(std::make_unique<UsageLinks>(std::move(usage)));
    // The app lock's card names applications the way the usage page knows them.
    AppLockLinks names;
    // Without a tracker the id itself serves as the name, so "org.example.editor" would show as
    // just that, and the icon is a null QIcon.
    names.appName = [m](const QString& id) {
        UsageTracker* tracker = m->find<UsageTracker>();
        return tracker ? tracker->name(id) : id;
    };
    names.appIcon = [m](const QString& id) {
        UsageTracker* tracker = m->find<UsageTracker>();
        return tracker ? tracker->icon(id) : QIcon();
    };
    models.keep(std::make_unique<AppLockLinks>(std::move(names)));
    // The app manager is looked up anew on each call, and appsPages turns a missing one into an
    // empty result.
    models.keep(std::make_unique<DiskLinks>(DiskLinks{
        .appsPages = [m](DiskScanner& scanner) { return appsPages(m->find<AppsModel>(), scanner); }}));
    models.keep(std::make_unique<SettingsPageLinks>(SettingsPageLinks{.links = &settingsLinks}));
}
