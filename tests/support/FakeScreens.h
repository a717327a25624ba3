#pragma once

#include "platform/Screens.h"

// Screens that the test lays out; change() announces a new layout.
class FakeScreens final : public Screens {
public:
    using Screens::Screens;
    QList<ScreenInfo> screens() const override { return screens_; }
    void change(QList<ScreenInfo> screens) {
        screens_ = std::move(screens);
        Q_EMIT screensChanged();
    }

    // A screen at `frame` whose top `band` is taken by a panel.
    static ScreenInfo screen(const QRectF& frame, double band, const QString& name = QStringLiteral("fake")) {
        ScreenInfo info;
        info.name = name;
        info.frame = frame;
        info.visibleFrame = frame.adjusted(0, band, 0, 0);
        return info;
    }

private:
    QList<ScreenInfo> screens_;
};
