#pragma once

#include "platform/AudioCapture.h"

// The sound server over libpulse: each capture is its own record stream on
// its own threaded main loop.
class PulseSoundServer final : public SoundServer {
public:
    std::unique_ptr<AudioCapture> makeCapture() override;
    std::optional<QList<RecordingClient>> recordingClients() override;
};
