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
        s.audio.files = &files_;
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
    struct NoFiles final : AudioFiles {
        bool info(const QString&, Info*) override { return false; }
        bool read(const QString&, qint64, qint64, Audio*) override { return false; }
        bool scan(const QString&, qint64, const std::function<void(const float*, qint64)>&, Info*) override {
            return false;
        }
        bool writeLossless(const QString&, const Audio&) override { return false; }
        Audio resample(const Audio& a, double) override { return a; }
    };
    Backdrop& backdrop_;
    TempDir dir_;
    FakeAudioLine line_;
    NoFiles files_;
};
