/*
 * Records a screen that the desktop portal has to share first. record() returns a PortalSegment at
 * once; on the next event loop turn it starts its PortalScreenCast, and when a stream arrives it
 * has the inner capture record it and passes that segment's signals on. The cast owns the PipeWire
 * descriptor, so it is stopped only when the inner recording has ended or could not begin. The
 * restore token is shared by the segments of one PortalScreenCapture.
 */
#include "platform/linux/PortalScreenCapture.h"

#include "platform/linux/PortalScreenCast.h"

#include <QPointer>
#include <QTimer>

namespace {

// A segment that waits for the portal before its pipeline exists.
class PortalSegment final : public CaptureSegment {
public:
    // `inner` is held by reference and must outlive the segment; the token is held jointly, so it
    // survives the capture that made it.
    PortalSegment(ScreenCapture& inner, QDBusConnection bus, CaptureSettings settings, QString path,
                  std::shared_ptr<QString> restoreToken)
        : inner_(inner), cast_(std::move(bus)), settings_(std::move(settings)), path_(std::move(path)),
          restoreToken_(std::move(restoreToken)) {
        QPointer<PortalSegment> self(this);
        // On the next turn: the caller connects to the signals first.
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->ask();
        });
    }

    // Before sharing, ended_ holds back an ask() still queued by the constructor, and stopping the
    // cast drops its callback, so shared() is not called afterwards.
    void finish() override {
        if (segment_) {
            segment_->finish();
            return;
        }
        // Stopped before the screen was shared: no file was begun.
        ended_ = true;
        cast_.stop();
        Q_EMIT failed(QStringLiteral("The recording stopped before the screen was shared"));
    }

private:
    void ask() {
        if (ended_)
            return;
        QPointer<PortalSegment> self(this);
        cast_.start(PortalScreenCast::monitor | PortalScreenCast::window, *restoreToken_,
                    [self](std::optional<PortalScreenCast::Stream> stream, const QString& error) {
                        if (self)
                            self->shared(stream, error);
                    });
    }

    void shared(const std::optional<PortalScreenCast::Stream>& stream, const QString& error) {
        if (!stream) {
            // A portal whose back-end was not ready yet may share on a second
            // ask; a user who declined is not asked again.
            if (!retried_ && !ended_ && error != PortalScreenCast::declined) {
                // Set before asking, so there is one retry at most; the second error goes to
                // failed().
                retried_ = true;
                ask();
                return;
            }
            Q_EMIT failed(error);
            return;
        }
        *restoreToken_ = cast_.restoreToken();
        // The size is rounded down to even numbers: 1367 by 769 becomes 1366 by 768. A stream that
        // reports no size, or a side under 2, leaves the caller's size in place.
        CaptureSettings settings = settings_;
        settings.pipewireFd = stream->fd;
        settings.pipewireNode = stream->node;
        // What was shared is known only now: the portal's dialog chose it.
        if (stream->size.width() >= 2 && stream->size.height() >= 2)
            settings.size = QSize(stream->size.width() & ~1, stream->size.height() & ~1);
        QString reason;
        segment_ = inner_.record(settings, path_, &reason);
        if (!segment_) {
            cast_.stop();
            Q_EMIT failed(reason);
            return;
        }
        connect(segment_.get(), &CaptureSegment::started, this, &CaptureSegment::started);
        // The descriptor must stay open while the inner segment records, so the cast stops here
        // and not once recording has begun.
        connect(segment_.get(), &CaptureSegment::finished, this, [this] {
            cast_.stop();
            Q_EMIT finished();
        });
        connect(segment_.get(), &CaptureSegment::failed, this, [this](const QString& why) {
            cast_.stop();
            Q_EMIT failed(why);
        });
    }

    ScreenCapture& inner_;
    PortalScreenCast cast_;
    CaptureSettings settings_;
    QString path_;
    std::shared_ptr<QString> restoreToken_;
    // Declared after cast_, so it is destroyed first and the recorder is gone before the cast
    // closes its descriptor.
    std::unique_ptr<CaptureSegment> segment_;
    bool ended_ = false;
    bool retried_ = false;
};

} // namespace

PortalScreenCapture::PortalScreenCapture(ScreenCapture& inner, QDBusConnection bus)
    : inner_(inner), bus_(std::move(bus)), restoreToken_(std::make_shared<QString>()) {}

PortalScreenCapture::~PortalScreenCapture() = default;

std::unique_ptr<CaptureSegment> PortalScreenCapture::record(const CaptureSettings& settings,
                                                            const QString& path, QString* error) {
    // Nothing can fail yet at this point; later errors are reported by the segment's failed().
    Q_UNUSED(error);
    return std::make_unique<PortalSegment>(inner_, bus_, settings, path, restoreToken_);
}
