#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// One camera the system offers.
struct CameraDevice {
    QString id;   // stable while plugged in
    QString name; // as the user knows it
    bool operator==(const CameraDevice&) const = default;
};

// A running camera: frames arrive on the main thread while it is open; the
// camera is released when the object is destroyed.
class CameraStream : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~CameraStream() override = default;
    // The newest full-size frame; null before the first.
    virtual QImage latestFrame() const = 0;

Q_SIGNALS:
    // A new frame is ready (latestFrame() holds it).
    void frameReady();
    // The camera stopped delivering (unplugged, busy, refused).
    void failed(const QString& reason);
};

class Camera {
public:
    virtual ~Camera() = default;
    virtual QList<CameraDevice> devices() = 0;
    // Opens the camera with `id`, or the first one when `id` matches none
    // (also when empty); nothing when there is no camera at all.
    virtual std::unique_ptr<CameraStream> open(const QString& id) = 0;

    // Which frame becomes the picture and how it is encoded. A camera that
    // has just started delivers dark, unsettled frames first.
    struct FrameRule {
        int frame = 1;     // the first candidate, counted from 1
        int quality = 90;  // JPEG, 0 to 100
    };

    // One frame from camera `id`, as a JPEG of the full-size frame: opens the
    // camera, waits for the rule's frame (at most `timeoutMs`; an empty frame
    // passes to the next), releases it and hands the bytes (empty on
    // failure) to `done` on the main thread.
    void grabOne(const QString& id, int timeoutMs, std::function<void(QByteArray jpeg)> done);
    void grabOne(const QString& id, int timeoutMs, FrameRule rule, std::function<void(QByteArray jpeg)> done);

    // The machine's video devices (v4l2src).
    static Camera& system();
    // A camera over another GStreamer source element, e.g. "videotestsrc"
    // (tests).
    static std::unique_ptr<Camera> withSource(const QString& sourceElement);
};
