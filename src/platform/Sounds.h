#pragma once

#include <QString>

// Named interface sounds: "Pop", "Glass", "Hero", ... Silent when no sound
// can be played.
class Sounds {
public:
    virtual ~Sounds() = default;
    virtual void play(const QString& name) = 0;

    static Sounds& system();
};
