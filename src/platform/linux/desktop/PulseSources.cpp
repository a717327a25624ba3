/*
 * Tells whether the PulseAudio server offers a microphone by listing its sources on a private main
 * loop, blocking the caller up to about the timeout. Callbacks record the connection state and the
 * count in a stack object, which the polling loop reads until the listing ends, the connection
 * fails or time runs out.
 */
#include "platform/PermissionCenter.h"

#include <pulse/pulseaudio.h>

#include <chrono>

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
                // Sources can be listed only once the context is ready, and the null check sends
                // the request once.
                if (state.ready && !listing)
                    listing = pa_context_get_source_info_list(context, &PulseSourceCount::sourceInfo, &state);
                if (pa_mainloop_iterate(loop, 0, nullptr) < 0)
                    break;
                if (!state.listed && !state.failed)
                    usleep(2000);
            }
            if (listing)
                pa_operation_unref(listing);
            // Without a finished listing the result stays none, even if some sources were counted.
            // A finished one with only monitors gives notAllowed; a speaker's monitor plus one
            // microphone counts 1 and gives usable.
            if (state.listed)
                result = state.inputs > 0 ? Device::usable : Device::notAllowed;
            // Disconnecting before the state goes out of scope matters, as the callbacks hold its
            // address.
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
        // An error also arrives as non-zero, so a refused listing ends the wait with no inputs and
        // reads as notAllowed.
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

} // namespace

// Found by name once the program loads this library.
extern "C" Q_DECL_EXPORT int tallyo_desktop_microphone(qint64 timeoutMs) {
    // The enum crosses the C interface as a plain int, so its numeric values must agree on both
    // sides.
    return int(PulseSourceCount::read(std::chrono::milliseconds(timeoutMs)));
}
