#pragma once

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

#include <optional>

// One display as the notch sees it. Rectangles are in global desktop
// coordinates: device-independent pixels, y growing downward.
struct ScreenInfo {
    QString name;
    // The whole screen.
    QRectF frame;
    // The part that top and bottom panels leave to windows (the work area).
    QRectF visibleFrame;
    // Height of a camera housing cut into the top edge; 0 when there is none.
    double safeAreaTop = 0.0;
    // Height of a shell's panel along the top edge that no window of ours
    // can go above (weston's); 0 when there is none.
    double shellPanelTop = 0.0;
    // The usable parts of the top band left and right of the housing.
    std::optional<QRectF> auxiliaryTopLeftArea;
    std::optional<QRectF> auxiliaryTopRightArea;

    bool operator==(const ScreenInfo&) const = default;
};

class Screens : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Screens() override = default;

    // The primary screen first, then the others in the system's order; empty
    // when there is none.
    virtual QList<ScreenInfo> screens() const = 0;

    // The application's screens (QScreen). They report no camera housing.
    static Screens& system();

Q_SIGNALS:
    // A screen came or went, moved, changed size or work area, or another
    // screen became the primary one.
    void screensChanged();
};
