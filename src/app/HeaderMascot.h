#pragma once

#include "mascot/JorvSprite.h"

#include <QTimer>

class NotchModel;
class Store;

// The mascot beside the greeting: typing while a task runs, peeking
// otherwise, masked while tracking late at night, looking where the notch
// model says.
class HeaderMascot : public JorvSprite {
    Q_OBJECT
public:
    HeaderMascot(Store& store, NotchModel& model, const Clock& clock, QWidget* parent = nullptr);

    // Reads mood, coat and mask afresh.
    void sync();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Store& store_;
    const Clock& clock_;
    // The mask comes and goes with the hour even when nothing else changes.
    QTimer minuteTimer_;
};
