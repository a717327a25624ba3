#include "platform/linux/desktop/CanberraSounds.h"

#include <canberra.h>

namespace {

struct SoundName {
    const char* name;
    const char* eventId;
    const char* description;
};

// One table for every named sound the program plays.
constexpr SoundName soundNames[] = {
    {"Pop", "complete", "Task completed"},
    {"Glass", "bell", "Focus finished"},
    {"Hero", "message-new-instant", "Break over"},
    {"Blow", "alarm-clock-elapsed", "Reminder due"},
};

const SoundName* find(const QString& name) {
    for (const SoundName& sound : soundNames) {
        if (name == QLatin1String(sound.name))
            return &sound;
    }
    return nullptr;
}

} // namespace

CanberraSounds::~CanberraSounds() {
    if (context_)
        ca_context_destroy(context_);
}

const char* CanberraSounds::eventId(const QString& name) {
    const SoundName* sound = find(name);
    return sound ? sound->eventId : nullptr;
}

void CanberraSounds::play(const QString& name) {
    const SoundName* sound = find(name);
    if (!sound)
        return;
    std::lock_guard lock(mutex_);
    if (!context_ && !failed_) {
        if (ca_context_create(&context_) != CA_SUCCESS) {
            context_ = nullptr;
            failed_ = true;
            return;
        }
        ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "tallyo", CA_PROP_APPLICATION_ID,
                                "app.tallyo.mac", nullptr);
    }
    if (!context_)
        return;
    // Playing is asynchronous; a missing device or theme just plays nothing.
    ca_context_play(context_, 0, CA_PROP_EVENT_ID, sound->eventId, CA_PROP_EVENT_DESCRIPTION,
                    sound->description, nullptr);
}
