#include "app/NotchFeatures.h"

#include "ai_usage/AIUsageMonitor.h"
#include "apps/AppLock.h"
#include "apps/AppsModel.h"
#include "capture_bar/QuickCaptureController.h"
#include "disk/DiskScanner.h"
#include "media/DisplayManager.h"
#include "meetings/MeetingStore.h"
#include "n2n/N2N.h"
#include "passwords/AutoFill.h"
#include "passwords/Vault.h"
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

#include <typeindex>

namespace {

template <class T>
bool is(const std::type_info& type) {
    return std::type_index(type) == std::type_index(typeid(T));
}

} // namespace

void* NotchFeatures::lookup(const std::type_info& type) {
    const auto entry = [&type](auto* model) -> void* {
        return is<std::remove_pointer_t<decltype(model)>>(type) ? static_cast<void*>(model) : nullptr;
    };
    void* const found[] = {
        entry(&recorder),   entry(&transcriber), entry(&music),      entry(&shelf),      entry(&backdrop),
        entry(&rooms),      entry(&reminders),   entry(&lock),       entry(keepAwake),   entry(clipboard),
        entry(calendar),    entry(usage),        entry(displays),    entry(scratchpad),  entry(pasteboard),
        entry(permissions), entry(hotKeys),      entry(updater),     entry(affirmations), entry(captureBar),
        entry(aiUsage),     entry(disk),         entry(studio),      entry(n2n),         entry(meetings),
        entry(vault),       entry(autoFill),     entry(dialogs),     entry(telegram),    entry(appLock),
        entry(apps),
    };
    for (void* model : found)
        if (model)
            return model;
    return nullptr;
}
