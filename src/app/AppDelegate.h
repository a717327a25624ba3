#pragma once

#include "mascot/JorvDirector.h"
#include "model/HotKeyCombo.h"
#include "model/Store.h"
#include "platform/AudioOutput.h"
#include "services/KeepAwake.h"
#include "settings/SettingsLinks.h"
#include "tool/Notices.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class Affirmations;
class Camera;
class Location;
class TelegramBot;
class AIUsageMonitor;
class CalendarModel;
class Calendars;
class CapturePrivacy;
class ClipboardMonitor;
class DesktopEntries;
class DisplayManager;
class MediaPlayers;
struct DesktopEntry;
class FileSearch;
class KeyPoster;
class SoundServer;
class SpeechEngine;
class Opener;
class OwnerAuthentication;
class AppsModel;
class QuickCaptureController;
class Pasteboard;
class UsageTracker;

class Clock;
class GlobalShortcuts;
class HotKeys;
class MessageScheduler;
class Scratchpad;
class Studio;
class IdleTime;
class NotchController;
class OnboardingController;
class PermissionCenter;
class PermissionProbes;
class UpdaterLink;
class NotchModel;
class ToolModels;
struct NotchToolContext;
struct ToolServices;
class Power;
class PowerEvents;
class Screens;
class SettingsWatch;
class Updater;
class UserDefaults;
class Workspace;

// The composition root. Once launching has finished it builds the shared
// services, starts every tool's entry in the list's order (each builds and
// keeps its own models), links the tools, then builds what needs the notch
// model or its own state and the views; it registers the global hot keys,
// runs the activity clock and the settings watches, and at quit saves what
// must survive. Main thread only.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    struct Services {
        const Clock& clock;
        Store::Services store;
        Screens& screens;
        Workspace& workspace;
        HotKeys& hotKeys;
        PowerEvents& powerEvents;
        UserDefaults& defaults;
        IdleTime& idleTime;
        CapturePrivacy& capturePrivacy;
        Updater& updater;
        DisplayInhibitor& displayInhibitor;
        Pasteboard& pasteboard;
        Calendars& calendars;
        DesktopEntries& desktopEntries;
        // The readings behind the permission registry; the machine's when unset.
        std::function<std::unique_ptr<PermissionProbes>()> permissionProbes = {};
        // The quick-capture bar's typing into other windows and handing
        // things to the desktop; none leaves them undone.
        KeyPoster* keys = nullptr;
        Opener* opener = nullptr;
        // Lists the applications for the bar on a worker thread; none asks
        // desktopEntries on the main thread's behalf.
        std::function<QList<DesktopEntry>()> readApps = {};
        // The media players and the monitors' controls; none leaves them inert.
        MediaPlayers* players = nullptr;
        std::function<std::unique_ptr<DisplayManager>()> displays = {};
        // Backdrop's sound output; none: the sound server's.
        std::function<std::unique_ptr<AudioOutput>()> audioOutput = {};
        // The meetings' sound server and recogniser; none hears nothing.
        SoundServer* sound = nullptr;
        SpeechEngine* speech = nullptr;
        // Confirms the owner for the app lock and the vault; none: nobody can be confirmed.
        OwnerAuthentication* ownerAuthentication = nullptr;
        // The phone remote's camera and position, asked for only when a
        // snapshot runs; none: neither.
        std::function<Camera*()> camera = {};
        std::function<Location*()> location = {};
        // Runs start-up work that can wait until the notch is on screen (the
        // mascot, the global hot keys); none: at once.
        std::function<void(std::function<void()>)> afterFirstFrame = {};
        // A Wayland session: key grabs see only X windows, and the front
        // window cannot be known.
        bool waylandSession = false;
        // The desktop's own global shortcuts, bound beside the key grabs
        // where the session offers them; none: not asked for.
        GlobalShortcuts* globalShortcuts = nullptr;

        // The machine's services.
        static Services system();
    };

    explicit AppDelegate(Services services, QObject* parent = nullptr);
    // The owner check's window in the program's look and treated as its
    // prompt; the system services install it.
    static void installOwnerPromptLook();
    ~AppDelegate() override;

    // Launching has finished: the edit shortcuts, the updater, then start()
    // on the next turn of the event loop.
    void didFinishLaunching();
    // Ctrl with A, C, V, X, Z and Shift-Z act on the focused text field of
    // any of the program's windows.
    void installMainMenu();
    // The start-up sequence; runs once.
    void start();
    bool started() const { return started_; }

    // Files opened with the program (by the desktop or handed over by a later
    // copy). Files that arrive before start-up has finished are kept and
    // handled once it has.
    void openFiles(const QList<QUrl>& urls);
    QList<QUrl> pendingFiles() const { return pendingFiles_; }

    // The quit steps; they do something only once start-up has run.
    void applicationWillTerminate();
    // The session manager asks to save before the session may end.
    void saveForSession();

    // Feature reports end as a notch toast.
    void showMessage(const QString& text);
    void updateReady(const QString& version);

    // Registers the eight global hot keys, with one toast for the
    // combinations another application holds.
    void registerHotKeys();
    // What a press of the action's hot key does, asked for another way (by
    // `tallyo --action` or the desktop portal); nothing before start-up or
    // while a combination is being recorded.
    void performAction(ShortcutAction action);
    // How the hot keys reach the program on this desktop.
    HotKeyWay hotKeyWay() const;
    void startActivityClock();
    // One step of the activity clock.
    struct ActivityStep {
        double step = 0; // seconds since the previous tick, 0 to 15
        double idle = 0; // seconds since the last input event
    };
    ActivityStep activityTick(const QDateTime& now);
    static constexpr int activityIntervalMs = 10'000;
    static constexpr double maxActivityStep = 15.0;

    // The eleven keys of an earlier version's features, removed at every start.
    static const QStringList& obsoleteDefaultsKeys();

    Store* store() const { return store_.get(); }
    NotchModel* model() const { return model_.get(); }
    JorvDirector* jorv() const { return jorv_.get(); }
    KeepAwake& keepAwake() const { return *keepAwake_; }
    NotchController* notch() const { return notch_.get(); }
    Power& power() const { return *power_; }
    ClipboardMonitor& clipboard() const { return *clipboard_; }
    CalendarModel& calendar() const { return *calendar_; }
    // None before start-up.
    UsageTracker* usage() const;
    Scratchpad* scratchpad() const;
    MessageScheduler* messages() const;
    PermissionCenter* permissions() const { return permissions_.get(); }
    // Shows the onboarding on a first run; none before start-up.
    OnboardingController* onboarding() const { return onboarding_.get(); }
    // The tools' models; none before start-up.
    ToolModels* models() const { return models_.get(); }
    Affirmations* affirmations() const;
    AIUsageMonitor* aiUsage() const;
    // None before start-up.
    TelegramBot* telegram() const;
    // An automatic affirmation may show: the notch is closed and nothing else
    // holds the space under it.
    bool affirmationsMayShow() const;
    QuickCaptureController* captureBar() const { return captureBar_.get(); }

Q_SIGNALS:
    // start() has made every model and written the data file once.
    void startUpFinished();
    // A file to hand to the feature that reads it (invite files go to messaging).
    void fileOpened(const QUrl& url);

private:
    std::function<void()> hotKeyHandler(ShortcutAction action);
    // Start-up work that waits for the notch on screen (Services::afterFirstFrame).
    void whenStartupShown(std::function<void()> step);
    // The steps of start(), in their order.
    ToolServices toolServices();
    void lendModels();
    void startPermissions();
    void buildViews();
    void startMascot();
    void startHotKeys();
    void startSettingsWatches();
    void startOnboarding();
    void startCaptureBar();
    NotchToolContext tools() const;

    // The models' notices, shown as the notch toast once the notch is made.
    class Toasts final : public Notices {
    public:
        explicit Toasts(AppDelegate& app) : app_(app) {}
        void post(const QString& text) override;

    private:
        AppDelegate& app_;
    };

    Services services_;
    Toasts notices_{*this};
    std::unique_ptr<Power> power_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<KeepAwake> keepAwake_;
    std::unique_ptr<ClipboardMonitor> clipboard_;
    std::unique_ptr<CalendarModel> calendar_;
    // The models the tools built at their start and those the delegate lends
    // them; before the notch model, whose sources point into them.
    std::unique_ptr<ToolModels> models_;
    std::unique_ptr<NotchModel> model_;
    std::unique_ptr<PermissionCenter> permissions_;
    std::unique_ptr<UpdaterLink> updaterLink_;
    std::unique_ptr<OnboardingController> onboarding_;
    std::unique_ptr<NotchController> notch_;
    std::unique_ptr<JorvDirector::Host> jorvHost_;
    std::unique_ptr<JorvDirector> jorv_;
    // The bar's panel goes before the models it reads.
    std::unique_ptr<FileSearch> fileSearch_;
    std::unique_ptr<KeyPoster> noKeys_;
    std::unique_ptr<Opener> noOpener_;
    std::unique_ptr<QuickCaptureController> captureBar_;
    // On the frame clock, within its 2-s tolerance: it falls on the store's
    // second instead of waking the program by itself.
    FrameClock::Timer activityClock_{activityIntervalMs, 2000,
                                     [this] { activityTick(services_.clock.now()); }};
    QDateTime lastActivityTick_;
    std::unique_ptr<SettingsWatch> settingsWatch_;
    std::unique_ptr<SettingsWatch> displayWatch_;
    std::unique_ptr<SettingsWatch> captureWatch_;
    std::unique_ptr<QObject> editShortcuts_;
    void startAppManager();
    std::unique_ptr<AppsModel> apps_;
    QList<QUrl> pendingFiles_;
    // Actions asked for before start-up has finished, in their order.
    QList<ShortcutAction> pendingActions_;
    bool startingUp_ = true;
    bool started_ = false;
};
