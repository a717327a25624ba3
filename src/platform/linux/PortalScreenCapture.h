#pragma once

#include "platform/ScreenCapture.h"

#include <QDBusConnection>

#include <memory>

class PortalScreenCast;

// Screen capture on a Wayland session, where an X capture holds only X
// windows: each segment first asks the desktop portal for the screen, then
// records its PipeWire stream through `inner`. A later segment passes the
// portal's restore token, so the same screen is shared again without asking
// where the portal allows it.
class PortalScreenCapture final : public ScreenCapture {
public:
    PortalScreenCapture(ScreenCapture& inner, QDBusConnection bus);
    ~PortalScreenCapture() override;

    // The segment comes back at once; it reports started() once the screen
    // is shared and recording, failed() when the user declines or the
    // portal refuses.
    std::unique_ptr<CaptureSegment> record(const CaptureSettings& settings, const QString& path,
                                           QString* error) override;
    void assemble(const QStringList& segments, int audioTracks, const QString& destination,
                  std::function<void(std::optional<QString> error)> done) override {
        inner_.assemble(segments, audioTracks, destination, std::move(done));
    }
    QList<AudioInput> microphones() override { return inner_.microphones(); }

private:
    ScreenCapture& inner_;
    QDBusConnection bus_;
    std::shared_ptr<QString> restoreToken_;
};
