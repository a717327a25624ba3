/*
 * Runs the camera, the self-timer and the capture sequence, and reports every state change through
 * changed(). A shutter press either counts down or goes straight to capture(), which may light a
 * flash first; finishCapture() then blinks, saves, copies and announces the file. busy_ spans that
 * whole sequence, so captures cannot overlap. Between them, start() and stop() bracket the time
 * the camera is held, and the ring light depends on running_, so it is updated after the camera's
 * state is settled.
 */
#include "studio/QuickSnap.h"

#include "model/Store.h"
#include "platform/Camera.h"
#include "platform/Clock.h"
#include "platform/Pasteboard.h"
#include "platform/Sounds.h"
#include "studio/RecentFiles.h"
#include "studio/ScreenRecorder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

QuickSnap::QuickSnap(QObject* parent) : QObject(parent) {
    timer_.setParent(this);
    // Each tick is started by hand, so cancelling needs no more than a stop.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &QuickSnap::advanceTimer);
}

QuickSnap::~QuickSnap() = default;

void QuickSnap::setServices(Services services) {
    // The folder is listed when the Snap page shows, not at start-up.
    services_ = std::move(services);
}

QImage QuickSnap::frame() const {
    return stream_ ? stream_->latestFrame() : QImage();
}

QList<std::pair<QString, QString>> QuickSnap::cameras() const {
    QList<std::pair<QString, QString>> list;
    if (services_.camera)
        for (const CameraDevice& d : services_.camera->devices())
            list.append({d.id, d.name});
    return list;
}

// The light comes after configure(), since updateLight() looks at running_.
void QuickSnap::start() {
    refreshRecent();
    access_ = Access::authorized;
    configure();
    updateLight();
    Q_EMIT changed();
}

void QuickSnap::stop() {
    timer_.stop();
    countdown_.reset();
    light_.hide();
    // Also keeps the light out if a flash is still pending: finishCapture() calls updateLight(),
    // which then hides it.
    running_ = false;
    // Releases the camera.
    stream_.reset();
    Q_EMIT changed();
}

void QuickSnap::configure() {
    // A running camera stays when another cannot be opened.
    const auto missing = [this] {
        cameraMissing_ = !running_;
        Q_EMIT changed();
    };
    if (!services_.camera)
        return missing();
    QString wanted = cameraID_;
    if (wanted.isEmpty() && services_.store)
        wanted = services_.store->settings().recCameraID;
    const QList<CameraDevice> devices = services_.camera->devices();
    if (devices.isEmpty())
        return missing();
    // The first device is the fallback: with cameras A and B and a wanted C, A is opened.
    QString id = devices.first().id;
    for (const CameraDevice& d : devices)
        if (d.id == wanted)
            id = d.id;
    // Opened before the old stream is let go, so a refusal leaves the running picture as it was.
    std::unique_ptr<CameraStream> stream = services_.camera->open(id);
    if (!stream)
        return missing();
    stream_ = std::move(stream);
    connect(stream_.get(), &CameraStream::frameReady, this, &QuickSnap::frameReady);
    connect(stream_.get(), &CameraStream::failed, this, &QuickSnap::cameraFailed);
    // The camera really opened, which may differ from the one wanted; the menu's check mark
    // follows it. The stored preference is not touched here.
    cameraID_ = id;
    running_ = true;
    cameraMissing_ = false;
    Q_EMIT changed();
}

void QuickSnap::cameraFailed() {
    // Unplugged or taken while the page shows: its last frame must not
    // become a photo, and the page says the camera is missing. The stream
    // goes once its own signal has returned.
    if (!stream_)
        return;
    stream_.release()->deleteLater();
    timer_.stop();
    countdown_.reset();
    running_ = false;
    cameraMissing_ = true;
    updateLight();
    Q_EMIT changed();
}

// While stopped, the choice is only remembered; the next start() opens it.
void QuickSnap::selectCamera(const QString& id) {
    cameraID_ = id;
    if (services_.store)
        services_.store->updateSettings([&](Preferences& p) { p.recCameraID = id; });
    if (running_)
        configure();
    Q_EMIT changed();
}

void QuickSnap::updateLight() {
    const auto geometry = services_.notchGeometry ? services_.notchGeometry() : std::nullopt;
    // Without a camera there is no one to light: no white frame over the screen.
    if (access_ == Access::authorized && running_ && services_.store && services_.store->settings().snapLight &&
        geometry)
        light_.show(false, geometry->first, geometry->second);
    else
        light_.hide();
}

// A press during the countdown cancels it and takes no photo.
void QuickSnap::shutter() {
    if (countdown_) {
        timer_.stop();
        countdown_.reset();
        Q_EMIT changed();
        return;
    }
    if (!running_ || busy_)
        return;
    const qint64 seconds = services_.store ? services_.store->settings().snapTimer : 0;
    if (seconds < 1) {
        capture();
        return;
    }
    // With 3 the page shows 3, 2 and 1 for one step each, with a sound at each number, and the
    // photo is taken at the third timeout, 3000 ms after the press by default.
    countdown_ = int(seconds);
    if (services_.sounds)
        services_.sounds->play(QStringLiteral("Tink"));
    timer_.start(services_.timerStepMs);
    Q_EMIT changed();
}

// Stops any pending tick first, so a direct call takes the place of that tick instead of adding to
// it.
void QuickSnap::advanceTimer() {
    if (!countdown_)
        return;
    timer_.stop();
    if (*countdown_ >= 2) {
        countdown_ = *countdown_ - 1;
        if (services_.sounds)
            services_.sounds->play(QStringLiteral("Tink"));
        timer_.start(services_.timerStepMs);
        Q_EMIT changed();
        return;
    }
    countdown_.reset();
    Q_EMIT changed();
    capture();
}

// The flash setting is read once and handed on, so a change in mid-capture cannot split the
// sequence.
void QuickSnap::capture() {
    busy_ = true;
    Q_EMIT changed();
    const bool flash = services_.store && services_.store->settings().snapLight;
    const auto geometry = services_.notchGeometry ? services_.notchGeometry() : std::nullopt;
    if (flash && geometry) {
        light_.show(true, geometry->first, geometry->second);
        // frame() is called when the delay ends, not now, so the photo comes from a frame taken
        // under the flash.
        QTimer::singleShot(services_.flashMs, this, [this, flash] { finishCapture(frame(), flash); });
        return;
    }
    finishCapture(frame(), flash);
}

void QuickSnap::finishCapture(const QImage& image, bool flash) {
    shutterBlink_ = true;
    Q_EMIT changed();
    if (services_.sounds)
        services_.sounds->play(QStringLiteral("Grab"));
    // Turns the flash back into the steady light, or off.
    if (flash)
        updateLight();
    // Encoding and writing wait until the blink is over, so they do not hold up its painting. The
    // image is captured by value, so later frames cannot replace it.
    QTimer::singleShot(services_.blinkMs, this, [this, image] {
        shutterBlink_ = false;
        const std::optional<QString> path = image.isNull() ? std::nullopt : save(image);
        if (path) {
            refreshRecent();
            copy(*path);
            if (onSaved)
                onSaved(*path);
        } else if (services_.toast) {
            services_.toast(QStringLiteral("Couldn't take the photo"));
        }
        busy_ = false;
        Q_EMIT changed();
    });
}

QString QuickSnap::snapName(const QDateTime& localTime) {
    // The quotes keep the letters of "at" from being read as format codes.
    return QStringLiteral("Snap ") + localTime.toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss")) +
           QStringLiteral(".jpg");
}

// Flipped when the mirror setting is on, to match the preview; without a store it is flipped too.
// The JPEG is encoded in memory first, so a failed encoding creates no file.
std::optional<QString> QuickSnap::save(const QImage& image) {
    if (image.isNull())
        return std::nullopt;
    const bool mirror = services_.store ? services_.store->settings().snapMirror : true;
    const QImage out = mirror ? image.mirrored(true, false) : image;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!out.save(&buffer, "JPEG", 90))
        return std::nullopt;
    QDir().mkpath(services_.folder);
    const QDateTime now = services_.clock ? services_.clock->now() : QDateTime::currentDateTimeUtc();
    // Two snaps in one second get two files.
    const QString path = ScreenRecorder::uniquePath(services_.folder, snapName(now.toLocalTime()));
    QFile file(path);
    // NewOnly refuses a name that already exists, so no earlier photo is overwritten, and a short
    // write counts as a failure.
    if (!file.open(QIODevice::NewOnly) || file.write(jpeg) != jpeg.size())
        return std::nullopt;
    return path;
}

void QuickSnap::copy(const QString& path) {
    if (services_.pasteboard)
        services_.pasteboard->writeFiles({QUrl::fromLocalFile(path)});
}

void QuickSnap::trash(const QString& path) {
    QFile::moveToTrash(path);
    // Read from the folder again, so a file that could not be moved stays listed.
    refreshRecent();
}

void QuickSnap::refreshRecent() {
    const QStringList list = newestFiles(services_.folder, {"jpg", "jpeg", "heic", "png"}, 6);
    // Silent when nothing changed, which spares listeners a needless refresh.
    if (list != recent_) {
        recent_ = list;
        Q_EMIT changed();
    }
}
