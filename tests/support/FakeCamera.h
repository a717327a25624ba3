#pragma once

#include "platform/Camera.h"

// Cameras that show a fixed picture; the test says when a frame arrives.
class FakeCameraStream final : public CameraStream {
public:
    explicit FakeCameraStream(QImage image, int* openCount) : image_(std::move(image)), open_(openCount) {
        ++*open_;
    }
    ~FakeCameraStream() override { --*open_; }
    QImage latestFrame() const override { return delivered_ ? image_ : QImage(); }
    void deliver() {
        delivered_ = true;
        Q_EMIT frameReady();
    }
    // Stops delivering, as an unplugged camera does.
    void fail() { Q_EMIT failed(QStringLiteral("unplugged")); }

private:
    QImage image_;
    int* open_;
    bool delivered_ = false;
};

class FakeCamera final : public Camera {
public:
    QList<CameraDevice> devices() override { return list; }
    std::unique_ptr<CameraStream> open(const QString& id) override {
        if (list.isEmpty() || refuses)
            return nullptr;
        opened << id;
        auto stream = std::make_unique<FakeCameraStream>(image, &openStreams);
        latest = stream.get();
        if (deliversAtOnce)
            stream->deliver();
        return stream;
    }

    QList<CameraDevice> list{{"cam-a", "Front"}};
    QImage image;
    QStringList opened;
    int openStreams = 0;
    bool deliversAtOnce = true;
    bool refuses = false; // listed, but busy or not allowed
    FakeCameraStream* latest = nullptr;
};
