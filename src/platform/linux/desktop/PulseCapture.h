#pragma once

#include "platform/AudioCapture.h"

#include <chrono>
#include <functional>
#include <optional>

struct pa_context;
struct pa_mainloop;

// The sound server over libpulse: each capture is its own record stream on
// its own threaded main loop. The recording clients come over one connection kept open between looks
// (a new one each time costs the server a client and us its configuration).
// Used from one thread.
class PulseSoundServer final : public SoundServer {
public:
    PulseSoundServer() = default;
    ~PulseSoundServer() override;
    std::unique_ptr<AudioCapture> makeCapture() override;
    std::optional<QList<RecordingClient>> recordingClients() override;

private:
    bool connected(std::chrono::steady_clock::time_point deadline);
    bool iterateUntil(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline);
    void disconnect();

    struct Answer {
        std::chrono::steady_clock::time_point at;
        QList<RecordingClient> clients;
    };
    pa_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::optional<std::chrono::steady_clock::time_point> lastFailure_;
    bool swept_ = false;
    std::optional<Answer> last_;
};
