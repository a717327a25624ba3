#pragma once

#include "backdrop/Backdrop.h"
#include "support/FakeAudioOutput.h"
#include "support/TempDir.h"

// A controller's services for a test: its clock, a fake output on `line`,
// and folders for recordings, packs and prepared loops under `folders`.
inline Backdrop::Services backdropTestServices(const Clock& clock, const TempDir& folders, FakeAudioLine& line,
                                               const QString& packServer, std::function<bool()> lowPower = {}) {
    FakeAudioLine* l = &line;
    return Backdrop::Services{
        .clock = &clock,
        .audio = {.output = [l] { return std::make_unique<FakeAudioOutput>(*l); },
                  .files = nullptr,
                  .clock = nullptr,
                  .cacheDir = folders.file("cache")},
        .resourceFolder = folders.file("resources"),
        .packsFolder = folders.file("packs"),
        .packServer = packServer,
        .lowPowerMode = std::move(lowPower),
    };
}
