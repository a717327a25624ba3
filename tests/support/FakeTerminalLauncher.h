#pragma once

#include "platform/TerminalLauncher.h"

#include <QStringList>

// Records the scripts it was asked to open.
class FakeTerminalLauncher final : public TerminalLauncher {
public:
    bool works = true;
    QStringList opened;
    bool openScript(const QString& path) override {
        opened << path;
        return works;
    }
};
