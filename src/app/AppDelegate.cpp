#include "app/AppDelegate.h"

#include "media/DisplayManager.h"
#include "media/NowPlaying.h"
#include "platform/Backlight.h"
#include "platform/DesktopSession.h"
#include "platform/DisplayOutputs.h"
#include "platform/FirstFrame.h"
#include "platform/GlobalShortcuts.h"
#include "platform/HotKeyCenter.h"
#include "platform/I2cBus.h"
#include "platform/MediaPlayers.h"
#include "platform/OwnerAuthentication.h"
#include "platform/SleepWatcher.h"
#include "platform/SoundOutput.h"

#include "ai_usage/AIUsageMonitor.h"
#include "apps/AppLock.h"
#include "apps/AppsModel.h"
#include "platform/AppSources.h"
#include "platform/ServiceUnits.h"
#include "app/CapturePrivacy.h"
#include "app/FocusControl.h"
#include "app/HeaderMascot.h"
#include "app/NotchController.h"
#include "app/ToolLinks.h"
#include "apps/LockPrompt.h"
#include "backdrop/Backdrop.h"
#include "meetings/MeetingTranscriber.h"
#include "reminders/Reminders.h"
#include "studio/ScreenRecorder.h"
#include "tool/ToolModels.h"
#include "tool/ToolServices.h"
#include "platform/Dialogs.h"
#include "app/NotchJorvHost.h"
#include "tool/NotchMetrics.h"
#include "tool/NotchModel.h"
#include "app/NotchRootView.h"
#include "app/NotchTools.h"
#include "app/Power.h"
#include "model/SettingsWatch.h"
#include "app/SettingsWiring.h"
#include "app/Updater.h"
#include "capture_bar/FileSearch.h"
#include "capture_bar/QuickCaptureController.h"
#include "n2n/N2N.h"
#include "passwords/AutoFill.h"
#include "passwords/Vault.h"
#include "platform/AudioCapture.h"
#include "platform/BlankPages.h"
#include "platform/Calendars.h"
#include "platform/Clock.h"
#include "platform/DesktopEntries.h"
#include "platform/IdleTime.h"
#include "platform/ImageEngine.h"
#include "platform/Camera.h"
#include "platform/KeyPoster.h"
#include "platform/Location.h"
#include "platform/Opener.h"
#include "platform/Pasteboard.h"
#include "platform/PermissionCenter.h"
#include "platform/Power.h"
#include "platform/Screens.h"
#include "platform/Sounds.h"
#include "platform/SpeechRecognizer.h"
#include "platform/Trash.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "reminders/Affirmations.h"
#include "remote/TelegramBot.h"
#include "services/CalendarModel.h"
#include "services/ClipboardMonitor.h"
#include "services/HotKeys.h"
#include "services/KeepAwakeControl.h"
#include "services/UsageTracker.h"
#include "settings/OnboardingView.h"
#include "shelf/Thumbnails.h"
#include "studio/Studio.h"
#include "ui/EditKeys.h"
#include "ui/Theme.h"
#include "ui/WindowCard.h"
#include "writing/MessageScheduler.h"
#include "writing/Scratchpad.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QKeyEvent>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QWidget>

#include <algorithm>

#include <signal.h>

namespace {

// The edit menu's shortcuts, application-wide: the program has no menu bar,
// and its panels never become the active window on their own.
class EditShortcuts final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (handleEditKeys(static_cast<QKeyEvent*>(event), widget->window()))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Stands in for an unset typing or opening service: does nothing.
class NoKeys final : public KeyPoster {
public:
    std::optional<quint64> activeWindow() const override { return std::nullopt; }
    bool activate(quint64) override { return false; }
    bool canPostKeys() const override { return false; }
    bool postPaste() override { return false; }
    bool postText(const QString&) override { return false; }
    bool postTab() override { return false; }
};

class NoOpener final : public Opener {
public:
    bool open(const QUrl&) override { return false; }
    void reveal(const QString&) override {}
    bool launch(const DesktopEntry&) override { return false; }
};

NotchMetrics firstScreenMetrics(const Screens& screens) {
    const QList<ScreenInfo> list = screens.screens();
    // With no screen at all the simulated notch stands in until one appears.
    return list.isEmpty() ? NotchMetrics{} : NotchMetrics::detect(list.first());
}

} // namespace

void AppDelegate::installOwnerPromptLook() {
    // It is a prompt of ours: below the open panel and above it, in the
    // shared controls.
    OwnerAuthentication::setWindowLook([](QWidget& window) {
        WindowCard::dress(window, Theme::sheetGround);
        NotchController::markPrompt(window);
    });
    OwnerAuthentication::setPromptControls(WindowCard::promptControls());
}

AppDelegate::Services AppDelegate::Services::system() {
    Store::Services store = Store::Services::system();
    store.shortcutLabel = &HotKeys::label;
    // The owner check's window is drawn as our other windows outside the panel.
    installOwnerPromptLook();
    return Services{
        .clock = Clock::system(),
        .store = std::move(store),
        .screens = Screens::system(),
        .workspace = Workspace::system(),
        .hotKeys = HotKeys::shared(),
        .powerEvents = PowerEvents::system(),
        .defaults = UserDefaults::standard(),
        .idleTime = IdleTime::system(),
        .capturePrivacy = CapturePrivacy::shared(),
        .updater = Updater::shared(),
        .displayInhibitor = SessionDisplayInhibitor::shared(),
        .pasteboard = Pasteboard::system(),
        .calendars = Calendars::system(),
        .desktopEntries = DesktopEntries::system(),
        .keys = &KeyPoster::system(),
        .opener = &Opener::system(),
        .readApps = &DesktopEntries::readApplications,
        .players = &MediaPlayers::system(),
        .displays =
            [] {
                return std::make_unique<DisplayManager>(DisplayManager::Services{
                    DisplayOutputs::system(), I2cBuses::system(), Backlight::system(),
                    UserDefaults::standard(), SoundOutput::system(), &HotKeyCenter::system(),
                    &SleepWatcher::system()});
            },
        .sound = &SoundServer::system(),
        .speech = &SpeechEngine::system(),
        .ownerAuthentication = &OwnerAuthentication::system(),
        .camera = [] { return &Camera::system(); },
        .location = [] { return &Location::system(); },
        .afterFirstFrame = &whenFirstFrameShown,
        .waylandSession = DesktopSession::current().wayland,
        .globalShortcuts = DesktopSession::current().wayland ? &GlobalShortcuts::system() : nullptr,
    };
}

AppDelegate::AppDelegate(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)), power_(std::make_unique<Power>(services_.powerEvents)),
      keepAwake_(std::make_unique<KeepAwake>(services_.displayInhibitor, services_.clock)),
      clipboard_(std::make_unique<ClipboardMonitor>(services_.pasteboard, services_.clock)),
      calendar_(std::make_unique<CalendarModel>(services_.calendars, services_.clock)),
      lastActivityTick_(services_.clock.now()) {
    // The tab rows and default hot keys come from the tools, before anything reads them.
    installNotchTables();
}

AppDelegate::~AppDelegate() {
    // The bar, the onboarding window and the controller's panel host views
    // of the models: they go first.
    captureBar_.reset();
    onboarding_.reset();
    notch_.reset();
}

const QStringList& AppDelegate::obsoleteDefaultsKeys() {
    static const QStringList keys = {
        QStringLiteral("snap.on"),        QStringLiteral("snap.edges"),
        QStringLiteral("snap.notch"),     QStringLiteral("snap.keys"),
        QStringLiteral("snap.mode"),      QStringLiteral("snap.restore"),
        QStringLiteral("snap.gap"),       QStringLiteral("layouts.remember"),
        QStringLiteral("layouts.reopen"), QStringLiteral("layouts.memory"),
        QStringLiteral("layouts.saved"),
    };
    return keys;
}

// MARK: launching

void AppDelegate::didFinishLaunching() {
    installMainMenu();
    services_.updater.start();
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!started_)
                start();
        },
        Qt::QueuedConnection);
}

void AppDelegate::installMainMenu() {
    if (editShortcuts_)
        return;
    editShortcuts_ = std::make_unique<EditShortcuts>();
    qApp->installEventFilter(editShortcuts_.get());
}

// Every model is made here, in this order: the shared services, every
// tool's start in the list's order, the links between the tools, then what
// the delegate builds over them and the views.
void AppDelegate::start() {
    if (started_)
        return;
    started_ = true;
    QPointer<AppDelegate> self(this);

    // The store first: it loads the data file. Every model that keeps files
    // gets the store's folder (store_->dataFolder()).
    store_ = std::make_unique<Store>(services_.store);
    models_ = std::make_unique<ToolModels>();
    lendModels();
    ToolServices shared = toolServices();
    for (const NotchTool& tool : notchTools())
        if (tool.start)
            tool.start(shared);
    linkTools(*models_, ToolLinkNotch{
                            .expand =
                                [self](std::optional<NotchModel::Tab> tab) {
                                    if (self && self->model_)
                                        self->model_->expand(tab);
                                },
                            .toast =
                                [self](const QString& text) {
                                    if (self)
                                        self->showMessage(text);
                                },
                        });

    startPermissions();
    model_ = std::make_unique<NotchModel>(*store_, firstScreenMetrics(services_.screens), services_.clock,
                                          notchSources(tools()));
    startAppManager();

    for (const QString& key : obsoleteDefaultsKeys())
        services_.defaults.removeObject(key);

    apps_->activity().start();

    power_->start();

    clipboard_->limit = [self] { return self ? self->store_->settings().clipboardLimit : qint64(25); };
    clipboard_->paused = [self] { return self && self->power_->paused(); };
    clipboard_->setNotices(notices_);
    clipboard_->configure(store_->dataFolder() + QStringLiteral("/pinned-clips.json"));

    buildViews();
    startMascot();
    startCaptureBar();
    models_->get<TelegramBot>().startIfEnabled();

    store_->setOnEvent([self](const QString& text) {
        if (self)
            self->showMessage(text);
    });
    store_->setOnNeedsAttention([self] {
        if (self)
            self->model_->expand(NotchModel::Tab::today);
    });

    models_->get<AppLock>().attach(store_.get(), &models_->get<LockPrompts>());
    Affirmations& rotation = models_->get<Affirmations>();
    rotation.setStore(store_.get());
    rotation.canShow = [self] { return self && self->affirmationsMayShow(); };

    services_.updater.onAvailable = [self](const QString& version) {
        if (self)
            self->updateReady(version);
    };
    services_.updater.onReport = [self](const QString& text) {
        if (self)
            self->showMessage(text);
    };
    startHotKeys();
    clipboard_->start();
    startActivityClock();
    startSettingsWatches();
    startOnboarding();

    // The relay stream once the views exist (it does nothing while messaging is off).
    models_->get<N2N>().restartStream();

    // Files opened while starting.
    const QList<QUrl> files = std::exchange(pendingFiles_, {});
    for (const QUrl& url : files)
        Q_EMIT fileOpened(url);
    startingUp_ = false;
    for (const ShortcutAction action : std::exchange(pendingActions_, {}))
        performAction(action);
    Q_EMIT startUpFinished();
}

// The delegate's own models and services, which the tools find beside theirs.
void AppDelegate::lendModels() {
    models_->lend(keepAwake_.get());
    models_->lend(clipboard_.get());
    models_->lend(calendar_.get());
    models_->lend(&services_.pasteboard);
    models_->lend(&services_.hotKeys);
    models_->lend(&services_.store.dialogs);
    models_->keep(std::make_unique<HotKeyWays>(HotKeyWays{.current = [this] { return hotKeyWay(); }}));
    models_->frontWindowKnown = !services_.waylandSession;
    keepAwake_->setNotices(notices_);
}

ToolServices AppDelegate::toolServices() {
    // The stand-in keys serve the vault's fill and the bar alike.
    if (!services_.keys && !noKeys_)
        noKeys_ = std::make_unique<NoKeys>();
    QPointer<AppDelegate> self(this);
    return ToolServices{.store = *store_,
                        .clock = services_.clock,
                        .defaults = services_.defaults,
                        .sounds = services_.store.sounds,
                        .notices = notices_,
                        .models = *models_,
                        .powerEvents = services_.powerEvents,
                        .keys = services_.keys ? *services_.keys : *noKeys_,
                        .pasteboard = services_.pasteboard,
                        .workspace = services_.workspace,
                        .desktopEntries = services_.desktopEntries,
                        .owner = services_.ownerAuthentication,
                        .players = services_.players,
                        .screens = services_.screens,
                        .calendars = services_.calendars,
                        .displays = services_.displays,
                        .audioOutput = services_.audioOutput,
                        .sound = services_.sound,
                        .speech = services_.speech,
                        .camera = services_.camera,
                        .location = services_.location,
                        .paused = [self] { return self && self->power_->paused(); },
                        .powerChanged =
                            [self](QObject* receiver, std::function<void()> changed) {
                                if (self)
                                    connect(self->power_.get(), &Power::changed, receiver, std::move(changed));
                            },
                        .notch =
                            [self](NotchModel::Tab tab) {
                                return notchHandle([self] { return self ? self->model_.get() : nullptr; }, tab);
                            },
                        .notchScreen = [self]() -> QRectF {
                            if (!self || !self->model_ || !self->notch_ || !self->notch_->panel().screen())
                                return {};
                            return QRectF(self->notch_->panel().screen()->geometry());
                        },
                        .filesOpened =
                            [self](QObject* receiver, std::function<void(const QUrl&)> open) {
                                if (self)
                                    connect(self.data(), &AppDelegate::fileOpened, receiver, std::move(open));
                            }};
}

void AppDelegate::buildViews() {
    auto* rootView = new NotchRootView(*store_, *model_, *models_, services_.clock);
    rootView->playSound = [&sounds = services_.store.sounds](const QString& name) { sounds.play(name); };
    rootView->setPageFactory(notchPages(tools(), *model_));
    rootView->setHeaderParts(HeaderBar::Parts{
        .focusControl = [this](QWidget* parent) -> QWidget* {
            return new FocusControl(*store_, services_.store.sounds, parent);
        },
        .keepAwakeControl = [this](QWidget* parent) -> QWidget* {
            return new KeepAwakeControl(*keepAwake_, *store_, services_.clock, parent);
        },
        .mascot = [this](QWidget* parent) -> QWidget* {
            return new HeaderMascot(*store_, *model_, services_.clock, parent);
        },
    });
    notch_ = std::make_unique<NotchController>(*model_, rootView,
                                               NotchController::Services{
                                                   .screens = services_.screens,
                                                   .workspace = services_.workspace,
                                                   .clock = services_.clock,
                                                   .power = power_.get(),
                                               });
    // The panel's store is transparent but for what the notch draws: what the
    // collapsed notch leaves blank goes back to the system after each large
    // paint (the first, an expose, a collapse).
    blank_pages::keepReleased(notch_->panel());
}

// The cat walks once the notch is on screen.
void AppDelegate::startMascot() {
    QPointer<AppDelegate> self(this);
    auto host = std::make_unique<NotchJorvHost>(*model_, services_.workspace, *power_, tools());
    // The scene of the ambient mix, for the cat's prop.
    host->setBackdrop(models_->find<Backdrop>());
    host->setStripHidesCat(!services_.waylandSession);
    jorvHost_ = std::move(host);
    whenStartupShown([self] {
        if (!self)
            return;
        self->jorv_ = std::make_unique<JorvDirector>(*self->store_, *self->jorvHost_, self->services_.screens,
                                                     self->services_.clock);
        self->notch_->watchCrossings(self->jorv_->window());
        connect(self->power_.get(), &Power::changed, self->jorv_.get(), &JorvDirector::powerChanged);
    });
}

// The settings' registry of permissions and the updater's controls.
void AppDelegate::startPermissions() {
    permissions_ = std::make_unique<PermissionCenter>(
        services_.permissionProbes ? services_.permissionProbes() : PermissionProbes::system(),
        services_.calendars, services_.defaults);
    updaterLink_ = std::make_unique<UpdaterLink>(services_.updater);
    models_->lend(permissions_.get());
    models_->lend<UpdaterControls>(updaterLink_.get());
}

// The screen the notch sits on and whether the panels hide from captures.
void AppDelegate::startSettingsWatches() {
    displayWatch_ = std::make_unique<SettingsWatch>(
        *store_, [](const Preferences& p) { return p.displayChoice; }, SettingsWatch::First::skipped, this,
        [this](const QString&) { notch_->place(); });
    CapturePrivacy& privacy = services_.capturePrivacy;
    captureWatch_ = std::make_unique<SettingsWatch>(
        *store_, [](const Preferences& p) { return p.hideFromCapture; }, SettingsWatch::First::delivered,
        this, [&privacy](bool hidden) { privacy.apply(hidden); });
}

// The first run introduces the program; the panel opens after the window
// has faded.
void AppDelegate::startOnboarding() {
    QPointer<AppDelegate> self(this);
    onboarding_ = std::make_unique<OnboardingController>(*permissions_, settingsLinks(tools(), model_.get()));
    if (!store_->settings().onboarded) {
        onboarding_->show(*store_, [self] {
            if (!self)
                return;
            QTimer::singleShot(350, self.data(), [self] {
                if (self)
                    self->model_->expand();
            });
        });
    }
}

// The hot keys: the desktop's shortcuts, the key grabs once the notch shows,
// and again whenever the shortcuts change.
void AppDelegate::startHotKeys() {
    QPointer<AppDelegate> self(this);
    if (GlobalShortcuts* portal = services_.globalShortcuts)
        connect(portal, &GlobalShortcuts::activated, this, [this](const QString& id) {
            if (const std::optional<ShortcutAction> action = shortcutActionFromCommand(id))
                performAction(*action);
        });
    services_.hotKeys.reload = [self] {
        if (self)
            self->registerHotKeys();
    };
    whenStartupShown([self] {
        if (self)
            self->registerHotKeys();
    });
    settingsWatch_ = std::make_unique<SettingsWatch>(
        *store_, [](const Preferences& p) { return p.shortcuts; }, SettingsWatch::First::skipped, this,
        [this](const QMap<QString, HotKeyCombo>&) { registerHotKeys(); });
}

void AppDelegate::whenStartupShown(std::function<void()> step) {
    if (services_.afterFirstFrame)
        services_.afterFirstFrame(std::move(step));
    else
        step();
}

void AppDelegate::startCaptureBar() {
    QPointer<AppDelegate> self(this);
    CaptureSources sources = captureSources(
        *models_, services_.workspace,
        ToolLinkNotch{
            .expand =
                [self](std::optional<NotchModel::Tab> tab) {
                    if (self)
                        self->model_->expand(tab);
                },
            .toast =
                [self](const QString& text) {
                    if (self)
                        self->showMessage(text);
                },
            .handle = [self](NotchModel::Tab tab) {
                return self ? notchHandle(*self->model_, tab) : ToolNotch{};
            },
        });
    fileSearch_ = std::make_unique<FileSearch>();
    if (!services_.opener)
        noOpener_ = std::make_unique<NoOpener>();
    std::function<QList<DesktopEntry>()> readApps = services_.readApps;
    if (!readApps) {
        DesktopEntries* entries = &services_.desktopEntries;
        // Only for lists that nothing writes while the bar runs (tests).
        readApps = [entries] { return entries->applications(); };
    }
    captureBar_ = std::make_unique<QuickCaptureController>(
        *store_, std::move(sources), *fileSearch_,
        QuickCaptureController::Services{
            .screens = services_.screens,
            .workspace = services_.workspace,
            .keys = services_.keys ? *services_.keys : *noKeys_,
            .opener = services_.opener ? *services_.opener : *noOpener_,
            .pasteboard = services_.pasteboard,
            .clock = services_.clock,
            .readApps = readApps,
        });
    models_->lend(captureBar_.get());
}

void AppDelegate::openFiles(const QList<QUrl>& urls) {
    if (!started_) {
        pendingFiles_ += urls;
        return;
    }
    // Started again with nothing to open (from the menu): present the notch,
    // as an application presents its window.
    if (urls.isEmpty() && model_ && !model_->expanded())
        model_->expand();
    for (const QUrl& url : urls)
        Q_EMIT fileOpened(url);
}

// MARK: the app manager

void AppDelegate::startAppManager() {
    QPointer<AppDelegate> self(this);
    Sounds* sounds = &services_.store.sounds;
    Pasteboard* pasteboard = &services_.pasteboard;
    Opener* opener = services_.opener;
    DesktopEntries* entries = &services_.desktopEntries;
    AppsModel::Services apps{AppSources::session(&Flatpaks::system(), &Packages::system()), Trash::system(),
                             services_.clock};
    apps.userUnits = &ServiceUnits::user();
    apps.systemUnits = &ServiceUnits::systemManager();
    apps.playRemoved = [sounds] { sounds->play(QStringLiteral("Pop")); };
    linkAppManager(*models_, apps);
    apps.copyText = [pasteboard](const QString& text) { pasteboard->writeText(text); };
    apps.launch = [opener, entries](const InstalledApp& app) {
        if (app.origin == InstalledApp::Origin::appImage) {
            QProcess::startDetached(app.path, {});
        } else if (opener) {
            if (const auto entry = entries->forId(app.bundleID))
                opener->launch(*entry);
        }
    };
    apps.fetchFeed = [](const QUrl& url) {
        QNetworkAccessManager network;
        QNetworkRequest request(url);
        request.setRawHeader("User-Agent", "tallyo/1 Sparkle");
        request.setTransferTimeout(12000);
        QNetworkReply* reply = network.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
        delete reply;
        return body;
    };
    // $XDG_CONFIG_HOME's autostart folder, then those of $XDG_CONFIG_DIRS.
    const QStringList autostart = DesktopEntries::autostartFolders();
    apps.autostartHome = autostart.first();
    apps.autostartSystem = autostart.mid(1);
    apps_ = std::make_unique<AppsModel>(apps, store_->dataFolder());
    AppsModel* model = apps_.get();
    AppActivity* activity = &apps_->activity();
    apps_->activity().keyFor = [model](const QString& executable, const QString& flatpak) {
        return model->activityKeyOf(executable, flatpak);
    };
    apps_->setProcessHooks([activity](const InstalledApp& app) { return activity->processes(AppsModel::activityKey(app)); },
                           [](qint32 pid) { return ::kill(pid, SIGTERM) == 0; });
    models_->lend(apps_.get());
    apps_->setNotices(notices_);
    activity->setNotices(notices_);
}

UsageTracker* AppDelegate::usage() const {
    return models_ ? models_->find<UsageTracker>() : nullptr;
}

Scratchpad* AppDelegate::scratchpad() const {
    return models_ ? models_->find<Scratchpad>() : nullptr;
}

MessageScheduler* AppDelegate::messages() const {
    return models_ ? models_->find<MessageScheduler>() : nullptr;
}

TelegramBot* AppDelegate::telegram() const {
    return models_ ? models_->find<TelegramBot>() : nullptr;
}

AIUsageMonitor* AppDelegate::aiUsage() const {
    return models_ ? models_->find<AIUsageMonitor>() : nullptr;
}

Affirmations* AppDelegate::affirmations() const {
    return models_ ? models_->find<Affirmations>() : nullptr;
}

// MARK: quitting

void AppDelegate::applicationWillTerminate() {
    if (!started_)
        return;
    usage()->save();
    // The key leaves memory, and no delayed fill types after the quit.
    models_->get<Vault>().lock();
    models_->get<AutoFill>().cancelPending();
    apps_->activity().save();
    // The last half second of typing in the note, and the user's own sign
    // message rather than an alert that happens to show.
    scratchpad()->flush();
    models_->get<MessageScheduler>().prepareForQuit();
    // The pending save of the topics, and no invite holding a raw key left behind.
    N2N& n2n = models_->get<N2N>();
    n2n.flush();
    n2n.removeInviteFiles();
    store_->prepareForQuit();
    keepAwake_->set(KeepAwake::Mode::offMode());
    if (DisplayManager* displays = models_->find<DisplayManager>())
        displays->restoreAll();
}

void AppDelegate::saveForSession() {
    if (!started_)
        return;
    scratchpad()->flush();
    store_->saveNow();
}

// MARK: callbacks

bool AppDelegate::affirmationsMayShow() const {
    if (!model_ || !models_)
        return false;
    Studio* studio = models_->find<Studio>();
    const bool snapCounting = studio && studio->snap().countdown().has_value();
    return !model_->expanded() && !models_->get<Reminders>().due() && !snapCounting &&
           models_->get<ScreenRecorder>().phase().kind == ScreenRecorder::Phase::Kind::idle &&
           models_->get<MeetingTranscriber>().phase().kind == MeetingTranscriber::Phase::Kind::idle &&
           !models_->get<LockPrompts>().lockPrompt();
}

void AppDelegate::Toasts::post(const QString& text) {
    app_.showMessage(text);
}

void AppDelegate::showMessage(const QString& text) {
    if (model_)
        model_->toast(text);
}

void AppDelegate::updateReady(const QString& version) {
    showMessage(QStringLiteral("tallyo ") + version + QStringLiteral(" is ready · Settings to update"));
}

// MARK: hot keys

NotchToolContext AppDelegate::tools() const {
    return NotchToolContext{*store_, *models_, services_.clock};
}

std::function<void()> AppDelegate::hotKeyHandler(ShortcutAction action) {
    QPointer<AppDelegate> self(this);
    return [self, action] {
        if (self)
            pressNotchHotKey(action, self->tools(), *self->model_);
    };
}

void AppDelegate::performAction(ShortcutAction action) {
    // One asked for while starting (a desktop shortcut pressed as the
    // program comes up) waits for the notch rather than being lost.
    if (startingUp_) {
        pendingActions_.append(action);
        return;
    }
    if (model_->recordingShortcut())
        return;
    hotKeyHandler(action)();
}

void AppDelegate::registerHotKeys() {
    if (!started_)
        return;
    HotKeys& hotKeys = services_.hotKeys;
    hotKeys.unregisterAll();
    // No hot key is live while a combination is being recorded.
    if (model_->recordingShortcut())
        return;
    const QMap<QString, HotKeyCombo> shortcuts = store_->settings().shortcuts;
    QStringList conflicts;
    for (const ShortcutAction action : HotKeys::registrationOrder()) {
        const HotKeyCombo combo = HotKeys::comboFor(action, shortcuts);
        // A key the layout lacks is no conflict: it is grabbed once a layout
        // has it (a change of layout registers everything again).
        if (!hotKeys.registerHotKey(combo.keyCode, combo.modifiers, hotKeyHandler(action)) &&
            hotKeys.hasKey(combo.keyCode))
            conflicts << HotKeys::label(combo);
    }
    if (!conflicts.isEmpty())
        model_->toast(conflicts.join(QStringLiteral(", ")) + QStringLiteral(" is used by another app"));
    // The grabs see only X windows on a Wayland session; the desktop's own
    // shortcuts see every window.
    if (GlobalShortcuts* portal = services_.globalShortcuts) {
        QList<GlobalShortcuts::Shortcut> list;
        for (const ShortcutAction action : HotKeys::registrationOrder())
            list.append({shortcutActionCommand(action), shortcutActionTitle(action),
                         HotKeys::portalTrigger(HotKeys::comboFor(action, shortcuts))});
        portal->bind(list);
    }
}

HotKeyWay AppDelegate::hotKeyWay() const {
    if (!services_.waylandSession)
        return HotKeyWay::grabs;
    const GlobalShortcuts* portal = services_.globalShortcuts;
    if (!portal)
        return HotKeyWay::commands;
    switch (portal->state()) {
    case GlobalShortcuts::State::available:
    case GlobalShortcuts::State::binding:
    case GlobalShortcuts::State::bound:
        return HotKeyWay::portal;
    case GlobalShortcuts::State::checking:
    case GlobalShortcuts::State::unavailable:
    case GlobalShortcuts::State::failed:
        break;
    }
    return HotKeyWay::commands;
}

// MARK: activity clock

void AppDelegate::startActivityClock() {
    activityClock_.stop();
    activityClock_.start();
}

AppDelegate::ActivityStep AppDelegate::activityTick(const QDateTime& now) {
    const double elapsed = lastActivityTick_.msecsTo(now) / 1000.0;
    // After a sleep or a stall the step is still 15 s; a clock set back
    // gives no step rather than a negative one.
    const double step = std::clamp(elapsed, 0.0, maxActivityStep);
    lastActivityTick_ = now;
    const double idle = services_.idleTime.idleSeconds();
    if (UsageTracker* usage = this->usage())
        usage->tick(idle);
    if (Reminders* reminders = models_ ? models_->find<Reminders>() : nullptr)
        reminders->tick(step, idle);
    if (Affirmations* rotation = affirmations())
        rotation->tick(step, idle);
    return ActivityStep{step, idle};
}
