#pragma once

#include "studio/ScreenRecorder.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class Camera;
class CameraStream;
class SpringAnimation;

// The round camera overlay of a recording: floats above other windows, is
// dragged anywhere, resized by its edge, a double click or its menu, and
// hidden from its menu.
class CameraBubble : public QObject, public RecorderBubble {
    Q_OBJECT
public:
    explicit CameraBubble(Camera* camera, QObject* parent = nullptr);
    ~CameraBubble() override;

    void show(const QString& cameraID, const CaptureSource::Target& target, double diameter) override;
    void hide() override;
    void setRecording(bool recording) override;

    bool recording() const { return recording_; }
    double diameter() const { return diameter_; }
    QWidget* panel() const { return panel_; }
    bool cameraOpen() const { return stream_ != nullptr; }
    QImage frame() const;

    std::function<void(double)> onSize;
    std::function<void()> onHide;

    // Presets (menu, double click) animate the frame; drags and pinches do not.
    void setDiameter(double diameter, bool notify, bool animate = false);
    // One step of a pinch: the size times (1 + magnification); `final` keeps it.
    void pinch(double magnification, bool final);
    // The resize handle's opacity now (0 hidden ... 1 shown).
    double handleOpacity() const;
    void cycleSize();
    // "Small", "Medium", "Large" with a check at the current size, then "Hide camera".
    QStringList menuTitles() const;
    void pick(int tag);

    static double clampDiameter(double d);
    static double nextPreset(double d);
    // The bubble's frame in `area` (global, y down): kept when it already
    // lies inside; else the bottom-left corner, inset by min(width / 10, 36).
    static QRectF placement(const QRectF& area, double diameter, const std::optional<QRectF>& current);

private:
    void makePanel();
    void place(double diameter);

    Camera* camera_;
    std::unique_ptr<CameraStream> stream_;
    QPointer<QWidget> panel_;
    double diameter_ = 210;
    bool recording_ = false;
    SpringAnimation* resize_;
};
