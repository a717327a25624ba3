/*
 * Asks the PulseAudio server which output is its default and describes it: name, hardware volume,
 * whether it is a display. Each request opens its own connection and turns the main loop on the
 * calling thread, so it blocks until answered, failed or timed out. The callbacks only set flags
 * and fields in a state object on the stack; the loop reads them to decide the next request:
 * ready, then server info, then the sink of that name.
 */
#include "platform/SoundOutput.h"

#include <QByteArray>

#include <pulse/pulseaudio.h>

#include <unistd.h>

#include <chrono>

namespace {

// Whether a name the sound server gives a port or profile is a display's.
bool namesDisplay(const char* name) {
    // A null name, as for a property the server did not set, becomes empty text and matches
    // nothing. "output:hdmi-stereo" matches through "hdmi".
    const QByteArray text = QByteArray(name ? name : "").toLower();
    return text.contains("hdmi") || text.contains("displayport");
}

// The server's default output as libpulse describes it (its fields, not the
// translated text of a command), asked on a main loop of its own and waiting
// at most `timeout` for the answers.
class DefaultSink {
public:
    static SoundOutput::Transport read(std::chrono::milliseconds timeout) {
        DefaultSink state;
        pa_mainloop* loop = pa_mainloop_new();
        if (!loop)
            return state.transport;
        pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "tallyo");
        if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
            pa_context_set_state_callback(context, &DefaultSink::stateChanged, &state);
            // The connection is only begun here; the ready state needs the server's reply, which
            // arrives while the loop below is turned.
            const auto deadline = std::chrono::steady_clock::now() + timeout;
            pa_operation* server = nullptr;
            pa_operation* sink = nullptr;
            while (!state.failed && !state.done && std::chrono::steady_clock::now() < deadline) {
                // Each null check keeps a request from being sent again on every turn while its
                // answer is pending.
                if (state.ready && !server)
                    server = pa_context_get_server_info(context, &DefaultSink::serverInfo, &state);
                if (!state.defaultSink.isEmpty() && !sink)
                    sink = pa_context_get_sink_info_by_name(context, state.defaultSink.constData(),
                                                            &DefaultSink::sinkInfo, &state);
                // This turn does not block, so the deadline is checked again each round; the 2 ms
                // sleep below keeps the wait from spinning.
                if (pa_mainloop_iterate(loop, 0, nullptr) < 0)
                    break;
                if (!state.done && !state.failed)
                    usleep(2000);
            }
            // On a timeout a request may still be running: cancelling it keeps its callback from
            // writing to the state, which dies with this function. Either pointer is null if its
            // request was never made.
            for (pa_operation* operation : {server, sink}) {
                if (!operation)
                    continue;
                if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
                    pa_operation_cancel(operation);
                pa_operation_unref(operation);
            }
            pa_context_disconnect(context);
        }
        if (context)
            pa_context_unref(context);
        pa_mainloop_free(loop);
        // Details from a sink whose closing callback never came are dropped, giving a default
        // Transport.
        return state.done ? state.transport : SoundOutput::Transport{};
    }

private:
    static void stateChanged(pa_context* context, void* data) {
        auto* state = static_cast<DefaultSink*>(data);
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
    static void serverInfo(pa_context*, const pa_server_info* info, void* data) {
        auto* state = static_cast<DefaultSink*>(data);
        // The info is valid only during the callback, so the name is copied.
        if (info && info->default_sink_name && *info->default_sink_name)
            state->defaultSink = info->default_sink_name;
        else
            state->done = true; // no output at all
    }
    static void sinkInfo(pa_context*, const pa_sink_info* info, int eol, void* data) {
        auto* state = static_cast<DefaultSink*>(data);
        // Non-zero marks the end of the list or an error; after an error the transport still holds
        // its defaults.
        if (eol != 0) {
            state->done = true;
            return;
        }
        if (!info)
            return;
        SoundOutput::Transport& t = state->transport;
        if (info->description && *info->description)
            t.name = QString::fromUtf8(info->description);
        t.ownVolume = (info->flags & PA_SINK_HW_VOLUME_CTRL) != 0;
        // A display's output: its active port (by type or name), its card
        // profile, or a TV's form factor.
        const pa_sink_port_info* port = info->active_port;
        const char* formFactor = pa_proplist_gets(info->proplist, PA_PROP_DEVICE_FORM_FACTOR);
        t.display = (port && (port->type == PA_DEVICE_PORT_TYPE_HDMI || namesDisplay(port->name))) ||
                    namesDisplay(pa_proplist_gets(info->proplist, PA_PROP_DEVICE_PROFILE_NAME)) ||
                    (formFactor && QByteArray(formFactor) == "tv");
    }

    bool ready = false;
    bool failed = false;
    bool done = false;
    QByteArray defaultSink;
    SoundOutput::Transport transport;
};

class PulseSoundOutput final : public SoundOutput {
public:
    explicit PulseSoundOutput(std::chrono::milliseconds timeout) : timeout_(timeout) {}
    Transport outputTransport() override { return DefaultSink::read(timeout_); }

private:
    std::chrono::milliseconds timeout_;
};

} // namespace

// Found by name once the program loads this library.
extern "C" Q_DECL_EXPORT SoundOutput* tallyo_desktop_sound_output(qint64 timeoutMs) {
    // Nothing here keeps the pointer, so the caller owns the object.
    return new PulseSoundOutput(std::chrono::milliseconds(timeoutMs));
}
