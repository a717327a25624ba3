#include "platform/PermissionCenter.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>

#include <X11/Xlib.h>
#include <pulse/pulseaudio.h>

#include <chrono>
#include <fcntl.h>
#include <unistd.h>

namespace {

using Device = PermissionProbes::Device;

// Connects to the sound server without starting one and counts its input
// sources, waiting at most `timeout` for the answers.
class PulseSourceCount {
public:
    static Device read(std::chrono::milliseconds timeout) {
        pa_mainloop* loop = pa_mainloop_new();
        if (!loop)
            return Device::none;
        pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "tallyo");
        PulseSourceCount state;
        Device result = Device::none;
        if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
            pa_context_set_state_callback(context, &PulseSourceCount::stateChanged, &state);
            const auto deadline = std::chrono::steady_clock::now() + timeout;
            pa_operation* listing = nullptr;
            while (!state.failed && !state.listed && std::chrono::steady_clock::now() < deadline) {
                if (state.ready && !listing)
                    listing = pa_context_get_source_info_list(context, &PulseSourceCount::sourceInfo, &state);
                if (pa_mainloop_iterate(loop, 0, nullptr) < 0)
                    break;
                if (!state.listed && !state.failed)
                    usleep(2000);
            }
            if (listing)
                pa_operation_unref(listing);
            if (state.listed)
                result = state.inputs > 0 ? Device::usable : Device::notAllowed;
            pa_context_disconnect(context);
        }
        if (context)
            pa_context_unref(context);
        pa_mainloop_free(loop);
        return result;
    }

private:
    static void stateChanged(pa_context* context, void* data) {
        auto* state = static_cast<PulseSourceCount*>(data);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            state->ready = true;
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            state->failed = true;
            break;
        default:
            break;
        }
    }
    static void sourceInfo(pa_context*, const pa_source_info* info, int eol, void* data) {
        auto* state = static_cast<PulseSourceCount*>(data);
        if (eol != 0) {
            state->listed = true;
            return;
        }
        // A monitor repeats an output; it is no microphone.
        if (info && info->monitor_of_sink == PA_INVALID_INDEX)
            ++state->inputs;
    }

    bool ready = false;
    bool failed = false;
    bool listed = false;
    int inputs = 0;
};

class LinuxPermissionProbes final : public PermissionProbes {
public:
    Device camera() override {
        const QStringList devices =
            QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System | QDir::Files);
        if (devices.isEmpty())
            return Device::none;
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

    Device microphone() override { return PulseSourceCount::read(std::chrono::milliseconds(500)); }

    bool screenCapture() override { return true; }

    bool keyPosting() override {
        // The extensions of a server do not change while it runs.
        if (!xtest_) {
            Display* display = XOpenDisplay(nullptr);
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
