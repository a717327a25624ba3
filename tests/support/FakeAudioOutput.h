/*
 * Replaces the sound device with one that has no clock: audio is rendered only inside pull(), on
 * the caller's thread. The output registers its renderer on a line owned by the test, which must
 * outlive it, and the test drives and inspects that line.
 */
#pragma once

#include "platform/AudioOutput.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// A sound output that renders only when the test pulls blocks.
struct FakeAudioLine {
    bool failStart = false;
    int starts = 0;
    double rate = 48000;
    int bufferFrames = 0;
    bool speakers = false;
    AudioRenderer* renderer = nullptr;
    class FakeAudioOutput* live = nullptr;

    // Renders `frames` frames; the peak absolute sample of both channels.
    float pull(int frames);
};

class FakeAudioOutput final : public AudioOutput {
public:
    explicit FakeAudioOutput(FakeAudioLine& line) : line_(line) {}
    ~FakeAudioOutput() override {
        // Clears the pointer only if it is still this output's, since a newer output on the same
        // line may have started meanwhile.
        if (line_.live == this)
            line_.live = nullptr;
    }
    double deviceRate() const override { return line_.rate; }
    bool start(AudioRenderer* renderer, double, int bufferFrames, QString* error) override {
        // Counted before the failure check, so refused starts are included.
        ++line_.starts;
        if (line_.failStart) {
            *error = QStringLiteral("no device");
            return false;
        }
        line_.renderer = renderer;
        line_.bufferFrames = bufferFrames;
        line_.live = this;
        running_ = true;
        return true;
    }
    void stop() override {
        running_ = false;
        // An output that has been replaced must not silence its successor, so only the live one
        // detaches the renderer.
        if (line_.live == this)
            line_.renderer = nullptr;
    }
    bool running() const override { return running_; }
    bool onBuiltInSpeakers() const override { return line_.speakers; }
    void changeDevice() {
        if (onConfigurationChange)
            onConfigurationChange();
    }

private:
    FakeAudioLine& line_;
    bool running_ = false;
};

inline float FakeAudioLine::pull(int frames) {
    // Stopped or never started: nothing is rendered and the peak is 0, the same as for silence.
    if (!renderer)
        return 0;
    std::vector<float> l(static_cast<size_t>(frames)), r(static_cast<size_t>(frames));
    renderer->render(l.data(), r.data(), frames);
    float peak = 0;
    // Left samples 0.1 and -0.6 with right samples 0.3 and 0.2 give a peak of 0.6.
    for (int i = 0; i < frames; ++i)
        peak = std::max({peak, std::abs(l[size_t(i)]), std::abs(r[size_t(i)])});
    return peak;
}
