#pragma once

#include "platform/Screens.h"

class QScreen;

// The screens of the running QGuiApplication. Linux screens have no camera
// housing: the safe-area inset is 0 and there are no auxiliary areas.
class QtScreens final : public Screens {
    Q_OBJECT
public:
    explicit QtScreens(QObject* parent = nullptr);

    QList<ScreenInfo> screens() const override;

    static ScreenInfo info(const QScreen& screen);

private:
    void watch(QScreen* screen);
};
