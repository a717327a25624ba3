#include "platform/Camera.h"
#include "platform/DesktopSession.h"
#include "platform/ScreenCapture.h"
#include "platform/linux/DesktopModule.h"
#include "platform/linux/PortalScreenCapture.h"

// The machine's camera and screen capture load the desktop library on first use.
Camera& Camera::system() {
    static std::unique_ptr<Camera> camera = desktop_module::makeCamera(QStringLiteral("v4l2src"));
    return *camera;
}

std::unique_ptr<Camera> Camera::withSource(const QString& sourceElement) {
    return desktop_module::makeCamera(sourceElement);
}

ScreenCapture& ScreenCapture::system() {
    static std::unique_ptr<ScreenCapture> capture = desktop_module::makeScreenCapture();
    // An X capture on a Wayland session would hold only the X windows.
    static std::unique_ptr<ScreenCapture> shared =
        DesktopSession::current().wayland
            ? std::make_unique<PortalScreenCapture>(*capture, QDBusConnection::sessionBus())
            : nullptr;
    return shared ? *shared : *capture;
}
