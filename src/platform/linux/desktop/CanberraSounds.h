#pragma once

#include "platform/Sounds.h"

#include <mutex>

struct ca_context;

// The program's sound names mapped to events of the freedesktop sound theme,
// played through libcanberra. Failures and unknown names play nothing.
class CanberraSounds final : public Sounds {
public:
    CanberraSounds() = default;
    ~CanberraSounds() override;
    CanberraSounds(const CanberraSounds&) = delete;
    CanberraSounds& operator=(const CanberraSounds&) = delete;

    void play(const QString& name) override;

    // The sound-theme event id for one of our names, or nullptr when unknown.
    static const char* eventId(const QString& name);

private:
    std::mutex mutex_;
    ca_context* context_ = nullptr;
    bool failed_ = false;
};
