#pragma once

#include <QString>

#include <optional>

// The sound server's default output.
class SoundOutput {
public:
    struct Transport {
        std::optional<QString> name; // the output's description; none without one
        bool display = false;        // HDMI or DisplayPort
        bool ownVolume = false;      // the device has a hardware volume
    };
    virtual ~SoundOutput() = default;
    virtual Transport outputTransport() = 0;

    static SoundOutput& system();
};
