#pragma once

#include "mascot/JorvSprite.h"

class NotchModel;
class Store;

// The mascot beside the greeting: typing while a task runs, peeking
// otherwise, masked while tracking late at night, looking where the notch
// model says. The header syncs it whenever it refreshes (store changes and
// its minute clock).
class HeaderMascot : public JorvSprite {
    Q_OBJECT
public:
    HeaderMascot(Store& store, NotchModel& model, const Clock& clock, QWidget* parent = nullptr);

    // Reads mood, coat and mask afresh.
    void sync();

private:
    Store& store_;
    const Clock& clock_;
};
