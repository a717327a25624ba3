#pragma once

#include "studio/RingLight.h"

#include <QImage>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class Camera;
class CameraStream;
class Clock;
class Pasteboard;
class Sounds;
class Store;

// The camera snaps behind the Snap tab: the camera while the page shows, the
// self-timer, the ring light and its flash, and the JPEG files in the
// Pictures folder. Main thread only.
class QuickSnap : public QObject {
    Q_OBJECT
public:
    enum class Access { notDetermined, authorized, denied };

    struct Services {
        Store* store = nullptr;
        Camera* camera = nullptr;
        const Clock* clock = nullptr;
        Sounds* sounds = nullptr;
        Pasteboard* pasteboard = nullptr;
        // The notch's screen and its expanded size; none while the notch
        // is not placed.
        std::function<std::optional<std::pair<QRectF, QSizeF>>()> notchGeometry;
        std::function<void(const QString&)> toast;
        QString folder; // Pictures/tallyo Snaps
        int timerStepMs = 1000;
        int flashMs = 320;
        int blinkMs = 120;
    };

    explicit QuickSnap(QObject* parent = nullptr);
    ~QuickSnap() override;
    void setServices(Services services);

    Access access() const { return access_; }
    bool running() const { return running_; }
    // The last start found no camera to open (none there, or it refused).
    bool cameraMissing() const { return cameraMissing_; }
    std::optional<int> countdown() const { return countdown_; }
    bool busy() const { return busy_; }
    bool shutterBlink() const { return shutterBlink_; }
    QStringList recent() const { return recent_; }
    QString cameraID() const { return cameraID_; }
    QString folder() const { return services_.folder; }
    RingLight& light() { return light_; }
    // The newest camera frame, as the preview shows it (not mirrored).
    QImage frame() const;
    // The cameras to choose from.
    QList<std::pair<QString, QString>> cameras() const;

    std::function<void(const QString&)> onSaved;

    void start();
    void stop();
    void selectCamera(const QString& id);
    void updateLight();
    void shutter();
    // One self-timer step (the timer calls it each second).
    void advanceTimer();
    // Writes a snap from a camera frame; the new file, or nothing.
    std::optional<QString> save(const QImage& frame);
    void copy(const QString& path);
    void trash(const QString& path);
    void refreshRecent();

    // "Snap 2026-12-15 at 09.41.07.jpg".
    static QString snapName(const QDateTime& localTime);

Q_SIGNALS:
    void changed();
    void frameReady();

private:
    void configure();
    void cameraFailed();
    void capture();
    void takePhoto();
    void finishCapture(const QImage& frame, bool flash);

    Services services_;
    Access access_ = Access::authorized;
    bool running_ = false;
    bool cameraMissing_ = false;
    std::optional<int> countdown_;
    bool busy_ = false;
    bool shutterBlink_ = false;
    QStringList recent_;
    QString cameraID_;
    RingLight light_;
    std::unique_ptr<CameraStream> stream_;
    QTimer timer_;
};
