/*
 * Answers a request for a model or a links bundle by its type. A lookup compares the requested
 * type with the models that the struct holds or points to, and when none that is set matches, it
 * tries the bundles, which are built on the spot and kept in links_. The bundles carry callbacks
 * over those models, so one tool's page can use another tool's model. Most callbacks hold plain
 * pointers, so the models must outlive the pages that use them. Null means that the type is
 * unknown or its model is not set.
 */
#include "app/NotchFeatures.h"

#include "app/SettingsWiring.h"
#include "apps/AppLockLinks.h"
#include "apps/AppsPages.h"
#include "disk/Cleared.h"
#include "disk/DiskControls.h"
#include "disk/DiskLinks.h"
#include "mascot/JorvSprite.h"
#include "media/MusicCard.h"
#include "services/CalendarPane.h"
#include "services/UsageLinks.h"
#include "settings/SettingsPageLinks.h"
#include "studio/RecordLinks.h"
#include "tasks/TodayLinks.h"
#include "writing/MessageLinks.h"

#include "ai_usage/AIUsageMonitor.h"
#include "apps/AppLock.h"
#include "apps/AppsModel.h"
#include "capture_bar/QuickCaptureController.h"
#include "disk/DiskScanner.h"
#include "media/DisplayManager.h"
#include "n2n/N2N.h"
#include "platform/Dialogs.h"
#include "platform/Pasteboard.h"
#include "platform/PermissionCenter.h"
#include "reminders/Affirmations.h"
#include "remote/TelegramBot.h"
#include "services/CalendarModel.h"
#include "services/ClipboardMonitor.h"
#include "services/HotKeys.h"
#include "services/KeepAwake.h"
#include "services/UsageTracker.h"
#include "studio/Studio.h"
#include "writing/Scratchpad.h"

#include <QPointer>

#include <typeindex>

namespace {

// Matches the exact type: a request for a base class of a model does not find the model.
template <class T> bool is(const std::type_info& type) {
    return std::type_index(type) == std::type_index(typeid(T));
}

// The app manager's pages in the Disk tab, with what they borrow from it.
DiskAppsPages appsPages(AppsModel* apps, DiskScanner& scanner) {
    // Without an app manager the result is value-initialised and the scanner is not touched.
    if (!apps)
        return {};
    DiskScanner* disk = &scanner;
    // The hooks hold the scanner by plain pointer, and the view gets a copy of them, so the
    // scanner must outlive each view built from these pages.
    AppsPageHooks hooks;
    hooks.formatBytes = &DiskScanner::formatBytes;
    hooks.abbreviatePath = [disk](const QString& path) { return disk->abbreviatePath(path); };
    hooks.reveal = [disk](const QString& path) { disk->showInFileManager(path); };
    hooks.confirm = [disk](const QString& title, const QString& detail, const QString& button,
                           const QColor& tint, std::function<void()> action) {
        // Nothing is asked or run here: the question and its action are handed to the scanner
        // through setConfirm().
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
    hooks.setBusy = [](QAbstractButton* button, bool busy) {
        // The hook takes any button, but the busy state belongs to CapsuleButton. The cast gives
        // null for another class, and such a button stays as it is.
        if (auto* action = qobject_cast<CapsuleButton*>(button))
            action->setBusy(busy);
    };
    hooks.iconOf = [](const QString& path) { return appIcon(path); };
    return {[apps, hooks](QWidget* parent) -> QWidget* { return new AppsView(*apps, hooks, parent); },
            [apps](QWidget* parent) -> QWidget* { return new AppsTopBarAccessory(*apps, parent); }};
}

// Without a calendar the callbacks stay as a new Calendar has them. With one, each callback checks
// a guarded pointer when it runs, so after the model is destroyed the access reads as unknown and
// the two requests do nothing.
MessageView::Calendar messageCalendar(CalendarModel* calendar) {
    MessageView::Calendar access;
    if (!calendar)
        return access;
    QPointer<CalendarModel> cal(calendar);
    access.access = [cal] {
        if (!cal)
            return MessageView::Calendar::Access::unknown;
        switch (cal->access()) {
        case CalendarModel::Access::granted:
            return MessageView::Calendar::Access::granted;
        case CalendarModel::Access::denied:
            return MessageView::Calendar::Access::denied;
        // Falls to the shared return below. Leaving out a default case lets the compiler warn when
        // the model gains another access state.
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

TodayView::Parts todayParts(NotchFeatures& f, const NotchToolContext& c, NotchModel& model) {
    QPointer<NotchModel> notch(&model);
    // The factories below run later, when the page builds its parts, so they capture the clock and
    // the store that the context refers to and not the context itself.
    const Clock* clock = &c.clock;
    // Stays empty without a calendar. Calling an empty std::function throws, so its user has to
    // test it first.
    std::function<QWidget*(QWidget*)> calendarPane;
    if (CalendarModel* calendar = f.calendar) {
        Store* store = &c.store;
        calendarPane = [calendar, store, clock](QWidget* parent) -> QWidget* {
            return new CalendarPane(*calendar, *store, *clock, parent);
        };
    }
    NowPlaying* music = &f.music;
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
                    // The guard covers a card that outlives the notch model: its click then does
                    // nothing.
                    if (notch)
                        notch->setTab(NotchModel::Tab::media);
                },
                parent);
        },
        .calendarPane = calendarPane,
        .trackTitle = [music]() -> std::optional<QString> {
            // No track gives nothing, which differs from a track whose title is an empty string.
            if (const auto track = music->track())
                return track->title;
            return std::nullopt;
        },
    };
}

} // namespace

// Each bundle type has one slot. A new request for the same type replaces the bundle and frees the
// former one, so a returned pointer holds until the next lookup of that type. The shared_ptr<void>
// still destroys the bundle as its real type, because make_shared created it as such.
template <class Links> void* NotchFeatures::hold(Links links) {
    std::shared_ptr<void>& slot = links_[std::type_index(typeid(Links))];
    slot = std::make_shared<Links>(std::move(links));
    return slot.get();
}

void NotchFeatures::linkAppManager(AppsModel::Services& apps) {
    // What the app manager removes counts toward the Disk tab's cleared total.
    Cleared* cleared = find<Cleared>();
    // The pointer found during this call is the one used for later removals. If none was found,
    // recording gives nothing.
    apps.recordCleared = [cleared](qint64 bytes, int count, int items) {
        return cleared ? cleared->record(bytes, count, items) : std::nullopt;
    };
    apps.formatBytes = &DiskScanner::formatBytes;
}

// Most branches copy the member pointers they need, so a bundle keeps the values of its lookup,
// and a member set afterwards shows up in the next one. The Today parts differ: they capture the
// struct and read the calendar when they run.
void* NotchFeatures::links(const std::type_info& type) {
    if (is<TodayLinks>(type)) {
        NowPlaying* playing = &music;
        QuickCaptureController* bar = captureBar;
        return hold(TodayLinks{
            .parts = [this](const NotchToolContext& c,
                            NotchModel& model) { return todayParts(*this, c, model); },
            .attach =
                [playing](TodayView& page) {
                    // The page is the receiver, so the connection ends by itself when the page or
                    // the player is destroyed.
                    QObject::connect(playing, &NowPlaying::changed, &page, &TodayView::nowPlayingChanged);
                },
            .quickCapture =
                [bar] {
                    if (bar)
                        bar->toggle();
                },
        });
    }
    if (is<MessageLinks>(type)) {
        CalendarModel* cal = calendar;
        return hold(MessageLinks{
            .calendar = [cal] { return messageCalendar(cal); },
            .attach =
                [cal](MessageView& page) {
                    if (cal)
                        QObject::connect(cal, &CalendarModel::accessChanged, &page,
                                         &MessageView::calendarChanged);
                },
        });
    }
    if (is<RecordLinks>(type)) {
        ShelfStore* tray = &shelf;
        return hold(RecordLinks{.keep = [tray](const QString& path) { tray->add(path, false); }});
    }
    if (is<UsageLinks>(type)) {
        UsageLinks usage;
        if (AppLock* locks = appLock)
            usage.removeLock = [locks](const QString& id) { locks->removeLock(id); };
        return hold(std::move(usage));
    }
    if (is<AppLockLinks>(type)) {
        AppLockLinks names;
        // This is the member; the local of the same name in the branch above ends with that
        // branch.
        if (UsageTracker* tracker = usage) {
            names.appName = [tracker](const QString& id) { return tracker->name(id); };
            names.appIcon = [tracker](const QString& id) { return tracker->icon(id); };
        }
        return hold(std::move(names));
    }
    if (is<DiskLinks>(type)) {
        // May be null here, since appsPages() tests it when the Disk tab asks for the pages.
        AppsModel* manager = apps;
        return hold(
            DiskLinks{.appsPages = [manager](DiskScanner& scanner) { return appsPages(manager, scanner); }});
    }
    if (is<SettingsPageLinks>(type)) {
        // Points at the shared settingsLinks, so rebuilding the holder on a later lookup still
        // leads to the same object.
        return hold(SettingsPageLinks{.links = &settingsLinks});
    }
    return nullptr;
}

void* NotchFeatures::lookup(const std::type_info& type) {
    const auto entry = [&type](auto* model) -> void* {
        // The type comes from the pointer's declaration, and typeid needs a complete class, so a
        // model added to the list needs its header included. The caller must cast the void pointer
        // back to exactly this type.
        return is<std::remove_pointer_t<decltype(model)>>(type) ? static_cast<void*>(model) : nullptr;
    };
    // The listed types differ, so at most one entry is non-null. A match whose pointer is not set
    // also reads as null; it then goes on to links(), which has no branch for it.
    void* const found[] = {
        entry(&recorder),   entry(&transcriber), entry(&music),   entry(&shelf),       entry(&backdrop),
        entry(&rooms),      entry(&reminders),   entry(&lock),    entry(keepAwake),    entry(clipboard),
        entry(calendar),    entry(usage),        entry(displays), entry(scratchpad),   entry(pasteboard),
        entry(permissions), entry(hotKeys),      entry(updater),  entry(affirmations), entry(captureBar),
        entry(aiUsage),     entry(studio),       entry(n2n),      entry(dialogs),      entry(telegram),
        entry(appLock),     entry(apps),
    };
    for (void* model : found)
        if (model)
            return model;
    return links(type);
}
