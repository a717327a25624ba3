#include "platform/linux/desktop/PulseCapture.h"

#include <pulse/pulseaudio.h>

#include <QSet>

#include <chrono>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Waits on a locked threaded main loop, letting its thread run, until `done`
// or the time runs out.
template <typename Done>
bool waitLocked(pa_threaded_mainloop* loop, std::chrono::milliseconds limit, Done done) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        pa_threaded_mainloop_unlock(loop);
        std::this_thread::sleep_for(2ms);
        pa_threaded_mainloop_lock(loop);
    }
    return true;
}

class PulseCapture final : public AudioCapture {
public:
    ~PulseCapture() override { stop(); }

    Result start(Side side, bool echoCancel, Sink sink) override {
        stop();
        {
            std::lock_guard guard(sinkLock_);
            sink_ = std::move(sink);
        }
        loop_ = pa_threaded_mainloop_new();
        if (!loop_ || pa_threaded_mainloop_start(loop_) < 0)
            return fail(QStringLiteral("The sound server can't be reached"));
        pa_threaded_mainloop_lock(loop_);
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "tallyo");
        if (!context_ || pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            pa_threaded_mainloop_unlock(loop_);
            return fail(QStringLiteral("The sound server can't be reached"));
        }
        const bool ready = waitLocked(loop_, 5000ms, [this] {
            const auto s = pa_context_get_state(context_);
            return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
        });
        if (!ready || pa_context_get_state(context_) != PA_CONTEXT_READY) {
            pa_threaded_mainloop_unlock(loop_);
            return fail(QStringLiteral("The sound server can't be reached"));
        }
        QByteArray device =
            side == Side::microphone ? QByteArray("@DEFAULT_SOURCE@") : QByteArray("@DEFAULT_MONITOR@");
        bool cancelled = false;
        if (side == Side::microphone && echoCancel) {
            // The server's echo canceller, when it can load one, between the
            // default source and sink.
            moduleIndex_ = PA_INVALID_INDEX;
            bool answered = false;
            pa_operation* op = pa_context_load_module(
                context_, "module-echo-cancel",
                "source_name=tallyo_echo_cancel sink_name=tallyo_echo_cancel_sink use_master_format=1",
                [](pa_context*, uint32_t index, void* data) {
                    auto* self = static_cast<PulseCapture*>(data);
                    self->moduleIndex_ = index;
                    self->moduleAnswered_ = true;
                },
                this);
            moduleAnswered_ = false;
            if (op) {
                answered = waitLocked(loop_, 3000ms, [this] { return moduleAnswered_; });
                pa_operation_unref(op);
            }
            if (answered && moduleIndex_ != PA_INVALID_INDEX) {
                device = "tallyo_echo_cancel";
                cancelled = true;
            }
        }
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, uint32_t(sampleRate), 1};
        stream_ = pa_stream_new(context_, side == Side::microphone ? "Meeting microphone" : "Meeting audio",
                                &spec, nullptr);
        if (!stream_) {
            pa_threaded_mainloop_unlock(loop_);
            return fail(QStringLiteral("No microphone found"));
        }
        pa_stream_set_read_callback(stream_, &PulseCapture::readable, this);
        pa_buffer_attr attr{};
        attr.maxlength = uint32_t(-1);
        attr.fragsize = uint32_t(sampleRate / 10 * sizeof(float)); // 100 ms per buffer
        if (pa_stream_connect_record(stream_, device.constData(), &attr, PA_STREAM_ADJUST_LATENCY) < 0) {
            pa_threaded_mainloop_unlock(loop_);
            return fail(side == Side::microphone ? QStringLiteral("No microphone found")
                                                 : QStringLiteral("The computer's audio can't be read"));
        }
        const bool streaming = waitLocked(loop_, 5000ms, [this] {
            const auto s = pa_stream_get_state(stream_);
            return s == PA_STREAM_READY || !PA_STREAM_IS_GOOD(s);
        });
        const bool ok = streaming && pa_stream_get_state(stream_) == PA_STREAM_READY;
        pa_threaded_mainloop_unlock(loop_);
        if (!ok)
            return fail(side == Side::microphone ? QStringLiteral("No microphone found")
                                                 : QStringLiteral("The computer's audio can't be read"));
        return {true, {}, cancelled};
    }

    void stop() override {
        {
            // From here on no buffer reaches the sink; what the server still
            // holds is discarded with the stream.
            std::lock_guard guard(sinkLock_);
            sink_ = nullptr;
        }
        if (!loop_)
            return;
        pa_threaded_mainloop_lock(loop_);
        if (stream_) {
            pa_stream_set_read_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
            stream_ = nullptr;
        }
        if (context_) {
            if (moduleIndex_ != PA_INVALID_INDEX) {
                if (pa_operation* op = pa_context_unload_module(context_, moduleIndex_, nullptr, nullptr))
                    pa_operation_unref(op);
                moduleIndex_ = PA_INVALID_INDEX;
            }
            pa_context_disconnect(context_);
            pa_context_unref(context_);
            context_ = nullptr;
        }
        pa_threaded_mainloop_unlock(loop_);
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }

private:
    Result fail(const QString& text) {
        stop();
        return {false, text, false};
    }

    static void readable(pa_stream* stream, size_t, void* data) {
        auto* self = static_cast<PulseCapture*>(data);
        const void* bytes = nullptr;
        size_t size = 0;
        while (pa_stream_readable_size(stream) > 0) {
            if (pa_stream_peek(stream, &bytes, &size) < 0)
                return;
            if (size == 0)
                return;
            if (bytes) {
                std::lock_guard guard(self->sinkLock_);
                if (self->sink_)
                    self->sink_(static_cast<const float*>(bytes), qsizetype(size / sizeof(float)));
            }
            pa_stream_drop(stream);
        }
    }

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    uint32_t moduleIndex_ = PA_INVALID_INDEX;
    bool moduleAnswered_ = false;
    std::mutex sinkLock_;
    Sink sink_;
};

// One look at the server's source outputs and which sources are monitors.
struct ClientList {
    bool ready = false, failed = false;
    int pending = 0;
    QSet<uint32_t> monitors;
    struct Output {
        uint32_t source;
        RecordingClient client;
    };
    QList<Output> outputs;
};

} // namespace

std::unique_ptr<AudioCapture> PulseSoundServer::makeCapture() {
    return std::make_unique<PulseCapture>();
}

PulseSoundServer::~PulseSoundServer() {
    disconnect();
}

void PulseSoundServer::disconnect() {
    if (context_) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    if (loop_) {
        pa_mainloop_free(loop_);
        loop_ = nullptr;
    }
}

bool PulseSoundServer::iterateUntil(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline) {
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)))
            return false;
        if (pa_mainloop_prepare(loop_, int(left.count())) < 0 || pa_mainloop_poll(loop_) < 0 ||
            pa_mainloop_dispatch(loop_) < 0)
            return false;
    }
    return true;
}

bool PulseSoundServer::connected(std::chrono::steady_clock::time_point deadline) {
    if (context_ && pa_context_get_state(context_) == PA_CONTEXT_READY)
        return true;
    disconnect();
    // A server that is not there is asked again only now and then: each try
    // reads the client configuration and opens a socket.
    const auto now = std::chrono::steady_clock::now();
    if (lastFailure_ && now - *lastFailure_ < 30s)
        return false;
    loop_ = pa_mainloop_new();
    context_ = loop_ ? pa_context_new(pa_mainloop_get_api(loop_), "tallyo") : nullptr;
    const bool ready = context_ && pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
                       iterateUntil([this] { return pa_context_get_state(context_) == PA_CONTEXT_READY; }, deadline);
    if (!ready) {
        disconnect();
        lastFailure_ = now;
        return false;
    }
    lastFailure_.reset();
    return true;
}

std::optional<QList<RecordingClient>> PulseSoundServer::recordingClients() {
    // The call probes ask twice in one look; one answer serves both.
    const auto now = std::chrono::steady_clock::now();
    if (last_ && now - last_->at < 500ms)
        return last_->clients;
    const auto deadline = now + 1000ms;
    if (!connected(deadline))
        return std::nullopt;
    ClientList state;
    state.pending = 2;
    if (pa_operation* op = pa_context_get_source_info_list(
            context_,
            [](pa_context*, const pa_source_info* info, int eol, void* data) {
                auto* s = static_cast<ClientList*>(data);
                if (eol)
                    --s->pending;
                else if (info && info->monitor_of_sink != PA_INVALID_INDEX)
                    s->monitors.insert(info->index);
            },
            &state))
        pa_operation_unref(op);
    else
        --state.pending;
    if (pa_operation* op = pa_context_get_source_output_info_list(
            context_,
            [](pa_context*, const pa_source_output_info* info, int eol, void* data) {
                auto* s = static_cast<ClientList*>(data);
                if (eol) {
                    --s->pending;
                    return;
                }
                if (!info)
                    return;
                RecordingClient client;
                if (const char* pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID))
                    client.pid = QByteArray(pid).toLongLong();
                if (const char* binary = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_BINARY))
                    client.binary = QString::fromUtf8(binary);
                s->outputs.append({info->source, client});
            },
            &state))
        pa_operation_unref(op);
    else
        --state.pending;
    if (!iterateUntil([&state] { return state.pending <= 0; }, deadline)) {
        // A connection that did not answer in time is dropped: its late
        // replies would land in a list that is gone.
        disconnect();
        return std::nullopt;
    }
    QList<RecordingClient> clients;
    // A recording of a monitor hears the computer's output, not a microphone.
    for (const auto& output : state.outputs)
        if (!state.monitors.contains(output.source))
            clients.append(output.client);
    last_ = Answer{now, clients};
    return clients;
}
