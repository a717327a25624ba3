/*
 * Answers what the program may use on this machine by trying each thing directly: opening device
 * nodes, asking the X server, pinging a bus service. Each probe runs on the calling thread, and
 * some wait for another process. Only the XTEST answer is remembered; the others are found anew at
 * each call.
 */
#include "platform/PermissionCenter.h"
#include "platform/linux/DesktopModule.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>

#include <X11/Xlib.h>

#include <chrono>
#include <fcntl.h>
#include <unistd.h>

namespace {

using Device = PermissionProbes::Device;

class LinuxPermissionProbes final : public PermissionProbes {
public:
    Device camera() override {
        // QDir::System is needed because device nodes are not regular files and would otherwise be
        // left out.
        const QStringList devices =
            QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System | QDir::Files);
        if (devices.isEmpty())
            return Device::none;
        // One node that opens is enough. Nodes that exist but all refuse to open give notAllowed,
        // unlike no nodes at all, which gives none.
        for (const QString& name : devices) {
            const QByteArray path = QFile::encodeName(QStringLiteral("/dev/") + name);
            // Opening a capture device does not start it.
            const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
                return Device::usable;
            }
        }
        return Device::notAllowed;
    }

    Device microphone() override { return desktop_module::microphone(std::chrono::milliseconds(500)); }

    bool screenCapture() override { return true; }

    bool keyPosting() override {
        // The extensions of a server do not change while it runs.
        if (!xtest_) {
            Display* display = XOpenDisplay(nullptr);
            // xtest_ stays unset here, so a display that cannot be reached now is tried again at
            // the next call.
            if (!display)
                return false;
            int opcode = 0;
            int event = 0;
            int error = 0;
            xtest_ = XQueryExtension(display, "XTEST", &opcode, &event, &error) != 0;
            XCloseDisplay(display);
        }
        return *xtest_;
    }

    bool locationService() override {
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected())
            return false;
        QDBusMessage ping = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.GeoClue2"), QStringLiteral("/org/freedesktop/GeoClue2/Manager"),
            QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
        // Any error reply or a silence of 1000 ms counts as no service; the caller is blocked for
        // that time.
        return bus.call(ping, QDBus::Block, 1000).type() == QDBusMessage::ReplyMessage;
    }

    bool sessionBus() override { return QDBusConnection::sessionBus().isConnected(); }

    bool claudeInstalled() override { return QDir::home().exists(QStringLiteral(".claude")); }

private:
    std::optional<bool> xtest_;
};

} // namespace

std::unique_ptr<PermissionProbes> PermissionProbes::system() {
    return std::make_unique<LinuxPermissionProbes>();
}
