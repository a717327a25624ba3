#pragma once

#include <QString>

// Where a model tells the user something short (a file it could not read, a
// device it could not start). The running program shows it as the notch's
// toast; tests record it.
class Notices {
public:
    virtual ~Notices() = default;
    virtual void post(const QString& text) = 0;

    // Tells no one: what a model reports to until it is given notices.
    static Notices& none();
};
