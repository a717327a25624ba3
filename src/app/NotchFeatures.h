#pragma once

#include "apps/AppsModel.h"
#include "apps/LockPrompt.h"
#include "backdrop/Backdrop.h"
#include "media/NowPlaying.h"
#include "meetings/MeetingTranscriber.h"
#include "reminders/Reminders.h"
#include "settings/SettingsLinks.h"
#include "shelf/ShelfStore.h"
#include "studio/ScreenRecorder.h"
#include "tool/NotchTool.h"
#include "tool/ToolModels.h"
#include "workrooms/RoomTimer.h"

#include <QSizeF>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <typeindex>

class Affirmations;
class AIUsageMonitor;
class AppLock;
class AppsModel;
class CalendarModel;
class DisplayManager;
class HotKeys;
class PermissionCenter;
class UpdaterControls;
class ClipboardMonitor;
class KeepAwake;
class N2N;
class Pasteboard;
class Scratchpad;
class QuickCaptureController;
class Studio;
class TelegramBot;
class UsageTracker;
class Dialogs;

// The models of the features around the notch, created once at start-up.
// Until each feature's engine exists they stay in their idle state.
struct NotchFeatures : ToolModels {
    ScreenRecorder recorder;
    MeetingTranscriber transcriber;
    NowPlaying music;
    ShelfStore shelf;
    Backdrop backdrop;
    RoomTimers rooms;
    Reminders reminders;
    LockPrompts lock;
    // Owned by the application delegate; none reads as off.
    KeepAwake* keepAwake = nullptr;
    ClipboardMonitor* clipboard = nullptr;
    CalendarModel* calendar = nullptr;
    UsageTracker* usage = nullptr;
    // The monitors' brightness, contrast and volume.
    DisplayManager* displays = nullptr;
    // The writing tools: the note, and the clipboard the teleprompter pastes from.
    Scratchpad* scratchpad = nullptr;
    Pasteboard* pasteboard = nullptr;
    // The settings' registry of permissions, hot keys and updater.
    PermissionCenter* permissions = nullptr;
    HotKeys* hotKeys = nullptr;
    // How the hot keys reach the program; unset: the key grabs.
    std::function<HotKeyWay()> hotKeyWay;
    UpdaterControls* updater = nullptr;
    Affirmations* affirmations = nullptr;
    QuickCaptureController* captureBar = nullptr;
    // The AI usage tab's model.
    AIUsageMonitor* aiUsage = nullptr;
    // The snap engine and the recorder's picker, countdown and bubble.
    Studio* studio = nullptr;
    N2N* n2n = nullptr;
    // The dialogs the pages ask (files, apps).
    Dialogs* dialogs = nullptr;
    // The phone remote's link, which its settings section drives.
    TelegramBot* telegram = nullptr;
    // The app lock and the app manager (the Disk tab's Apps section).
    AppLock* appLock = nullptr;
    AppsModel* apps = nullptr;

protected:
    void* lookup(const std::type_info& type) override;

public:
    // What the app manager borrows from the tools it sits beside.
    void linkAppManager(AppsModel::Services& apps);

private:
    // What the tools borrow from each other, rebuilt from the members above
    // on every lookup so a test may set them in any order.
    std::map<std::type_index, std::shared_ptr<void>> links_;
    void* links(const std::type_info& type);
    template <class Links> void* hold(Links links);
};

// The models behind a context the program made (tests and the delegate give
// their tools the whole bag).
inline NotchFeatures& featuresOf(const NotchToolContext& context) {
    return static_cast<NotchFeatures&>(context.models);
}
