#include "platform/Camera.h"

#include <QBuffer>
#include <QTimer>

#include <memory>

void Camera::grabOne(const QString& id, int timeoutMs, std::function<void(QByteArray)> done) {
    std::unique_ptr<CameraStream> opened = open(id);
    if (!opened) {
        QTimer::singleShot(0, [done] { done({}); });
        return;
    }
    CameraStream* stream = opened.release();
    // The stream's connections own this; deleting the stream ends them.
    auto finished = std::make_shared<bool>(false);
    auto finish = [stream, finished, done](const QImage& frame) {
        if (*finished)
            return;
        *finished = true;
        QByteArray jpeg;
        if (!frame.isNull()) {
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            frame.save(&buffer, "JPEG", 90);
        }
        stream->deleteLater();
        done(jpeg);
    };
    QObject::connect(stream, &CameraStream::frameReady, stream, [stream, finish] { finish(stream->latestFrame()); });
    QObject::connect(stream, &CameraStream::failed, stream, [finish] { finish({}); });
    QTimer::singleShot(timeoutMs, stream, [finish] { finish({}); });
}
