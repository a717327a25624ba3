/*
 * Takes one still picture from a camera stream and hands it over as JPEG bytes. A usable frame, a
 * stream failure and the timeout all end in the same closure, and the first to arrive decides the
 * result.
 */
#include "platform/Camera.h"

#include <QBuffer>
#include <QTimer>

#include <memory>

void Camera::grabOne(const QString& id, int timeoutMs, std::function<void(QByteArray)> done) {
    grabOne(id, timeoutMs, FrameRule{}, std::move(done));
}

void Camera::grabOne(const QString& id, int timeoutMs, FrameRule rule, std::function<void(QByteArray)> done) {
    std::unique_ptr<CameraStream> opened = open(id);
    if (!opened) {
        // Deferred to the event loop so that `done` does not run inside grabOne.
        QTimer::singleShot(0, [done] { done({}); });
        return;
    }
    CameraStream* stream = opened.release();
    // The stream's connections own this; deleting the stream ends them.
    auto finished = std::make_shared<bool>(false);
    auto finish = [stream, finished, done, quality = rule.quality](const QImage& frame) {
        // deleteLater leaves the stream alive for a while, so another frame or the timeout can
        // still get here.
        if (*finished)
            return;
        *finished = true;
        QByteArray jpeg;
        if (!frame.isNull()) {
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            if (!frame.save(&buffer, "JPEG", quality))
                jpeg.clear();
        }
        stream->deleteLater();
        done(jpeg);
    };
    auto seen = std::make_shared<int>(0);
    QObject::connect(stream, &CameraStream::frameReady, stream, [stream, finish, seen, first = rule.frame] {
        // With `first` 3, frames 1 and 2 are skipped; if frame 3 is null, frame 4 is tried.
        if (++*seen < first)
            return;
        const QImage frame = stream->latestFrame();
        if (!frame.isNull())
            finish(frame);
    });
    QObject::connect(stream, &CameraStream::failed, stream, [finish] { finish({}); });
    QTimer::singleShot(timeoutMs, stream, [finish] { finish({}); });
}
