#pragma once

#include "platform/Sounds.h"

#include <QStringList>

// Records the names of the sounds played, in order.
class FakeSounds final : public Sounds {
public:
    void play(const QString& name) override { played << name; }

    QStringList played;
};
