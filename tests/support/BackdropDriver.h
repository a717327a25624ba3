#pragma once

#include "backdrop/Backdrop.h"
#include "support/FakeAudioOutput.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>

// Drives a Backdrop for the notch's tests: it plays its default mix (rain,
// from an empty stand-in recording that never loads) on a fake output that
// renders nothing unless pulled.
class BackdropDriver {
public:
    explicit BackdropDriver(Backdrop& backdrop) : backdrop_(backdrop) {
        QDir().mkpath(dir_.file("Backdrop"));
        QFile(dir_.file("Backdrop/rain.wav")).open(QIODevice::WriteOnly);
        Backdrop::Services s;
        s.audio.output = [this] { return std::make_unique<FakeAudioOutput>(line_); };
        s.audio.files = &AudioFiles::none();
        s.audio.cacheDir = dir_.file("cache");
        s.resourceFolder = dir_.file("Backdrop");
        s.packsFolder = dir_.file("packs");
        backdrop_.configure(s);
    }
    void play(bool on) {
        if (on)
            backdrop_.play(0.1f);
        else
            backdrop_.pause(0.1f);
    }

private:
    Backdrop& backdrop_;
    TempDir dir_;
    FakeAudioLine line_;
};
