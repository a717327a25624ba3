/*
 * Plays stereo float audio through PulseAudio by pull: the library's own thread asks for bytes,
 * and write has the renderer fill preallocated buffers to answer. start builds the main loop, the
 * context and the stream in that order and waits for both connections to be ready; stop ends the
 * thread first and then takes the rest down. Once the thread runs, calls on the context or stream
 * are made under the loop's lock, which must be released before stop. Server changes travel
 * through the Qt event queue by way of a small heap object that can outlive the output.
 */
#include "platform/AudioOutput.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// The largest block rendered at once; bigger requests are filled in pieces.
constexpr int kChunk = 8192;

// What the server thread may still reach after the output is gone.
struct Relay {
    std::atomic<bool> alive{true};
    // Points into the output object, so it may be followed only while alive is true.
    std::function<void()>* callback = nullptr;
};

class PulseAudioOutput final : public AudioOutput {
public:
    // Sized here so that write allocates nothing on the library's thread: 8192 floats a channel
    // and 16384 interleaved.
    PulseAudioOutput() : left_(kChunk), right_(kChunk), interleaved_(2 * kChunk) {}
    // The library's thread uses the members, so it has to end before they are destroyed.
    ~PulseAudioOutput() override { stop(); }

    // start does not use this value; it opens the stream at the rate it is handed.
    double deviceRate() const override { return 48000; }

    bool start(AudioRenderer* renderer, double sampleRate, int bufferFrames, QString* error) override {
        // Ends an earlier run. It also clears renderer_, so the new pointer is stored after it.
        stop();
        renderer_ = renderer;
        loop_ = pa_threaded_mainloop_new();
        if (!loop_)
            return fail(error, QStringLiteral("no main loop"));
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "tallyo");
        if (!context_)
            return fail(error, QStringLiteral("no context"));
        pa_context_set_state_callback(context_, &PulseAudioOutput::contextState, this);
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return fail(error, QString::fromUtf8(pa_strerror(pa_context_errno(context_))));
        // No thread runs yet, so the calls above need no lock. Holding it from before the thread
        // starts means no state change can slip in between the check below and the wait.
        pa_threaded_mainloop_lock(loop_);
        if (pa_threaded_mainloop_start(loop_) < 0) {
            pa_threaded_mainloop_unlock(loop_);
            return fail(error, QStringLiteral("the main loop did not start"));
        }
        // The wait releases the lock while it sleeps and holds it again on return. A wake-up says
        // only that something changed, so the state is read afresh each time round.
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context_);
            if (state == PA_CONTEXT_READY)
                break;
            if (!PA_CONTEXT_IS_GOOD(state)) {
                // Read before fail, whose stop releases the context that holds the error.
                const QString reason = QString::fromUtf8(pa_strerror(pa_context_errno(context_)));
                pa_threaded_mainloop_unlock(loop_);
                return fail(error, reason);
            }
            pa_threaded_mainloop_wait(loop_);
        }
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, uint32_t(sampleRate), 2};
        stream_ = pa_stream_new(context_, "Backdrop", &spec, nullptr);
        if (!stream_) {
            const QString reason = QString::fromUtf8(pa_strerror(pa_context_errno(context_)));
            pa_threaded_mainloop_unlock(loop_);
            return fail(error, reason);
        }
        pa_stream_set_state_callback(stream_, &PulseAudioOutput::streamState, this);
        pa_stream_set_write_callback(stream_, &PulseAudioOutput::write, this);
        pa_buffer_attr attr;
        attr.maxlength = uint32_t(-1);
        // In bytes: 512 frames of two 4-byte samples give 4096. The fields set to uint32_t(-1) are
        // left to the server.
        attr.tlength = uint32_t(bufferFrames * 2 * int(sizeof(float)));
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(-1);
        if (pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0) {
            const QString reason = QString::fromUtf8(pa_strerror(pa_context_errno(context_)));
            pa_threaded_mainloop_unlock(loop_);
            return fail(error, reason);
        }
        for (;;) {
            const pa_stream_state_t state = pa_stream_get_state(stream_);
            if (state == PA_STREAM_READY)
                break;
            if (!PA_STREAM_IS_GOOD(state)) {
                const QString reason = QString::fromUtf8(pa_strerror(pa_context_errno(context_)));
                pa_threaded_mainloop_unlock(loop_);
                return fail(error, reason);
            }
            pa_threaded_mainloop_wait(loop_);
        }
        // A new default output is a configuration change.
        relay_ = new Relay;
        relay_->callback = &onConfigurationChange;
        pa_context_set_subscribe_callback(context_, &PulseAudioOutput::serverEvent, relay_);
        pa_operation* op = pa_context_subscribe(context_, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr);
        // Drops only our reference; the request still goes out, and its outcome is not waited for.
        if (op)
            pa_operation_unref(op);
        pa_threaded_mainloop_unlock(loop_);
        // Set last, since onBuiltInSpeakers takes it to mean that the context and stream exist.
        running_ = true;
        return true;
    }

    void stop() override {
        running_ = false;
        // Joins the loop's thread, which needs the lock to finish, so a caller holding it would
        // hang here. Afterwards no callback runs on that thread and the calls below need no lock.
        if (loop_)
            pa_threaded_mainloop_stop(loop_);
        if (stream_) {
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
            stream_ = nullptr;
        }
        if (context_) {
            pa_context_disconnect(context_);
            pa_context_unref(context_);
            context_ = nullptr;
        }
        // Freed last: disconnecting the context can still run contextState, which signals this
        // loop.
        if (loop_) {
            pa_threaded_mainloop_free(loop_);
            loop_ = nullptr;
        }
        if (relay_) {
            // Events already queued to the main thread see it dead.
            relay_->alive = false;
            Relay* relay = relay_;
            relay_ = nullptr;
            // Queued behind the events serverEvent posted, so those run first, find alive false
            // and do nothing. Deleting at once would leave them a dangling pointer.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [relay] { delete relay; }, Qt::QueuedConnection);
        }
        renderer_ = nullptr;
    }

    bool running() const override { return running_; }

    bool onBuiltInSpeakers() const override {
        if (!running_ || !context_)
            return false;
        struct Query {
            pa_threaded_mainloop* loop;
            bool done = false;
            bool speakers = false;
        } query{loop_};
        pa_threaded_mainloop_lock(loop_);
        pa_operation* op = pa_context_get_sink_info_by_index(
            context_, pa_stream_get_device_index(stream_),
            [](pa_context*, const pa_sink_info* info, int eol, void* data) {
                auto* q = static_cast<Query*>(data);
                // The list ends with a call that has eol set; on an error eol is negative, which
                // also ends the query and leaves speakers false.
                if (eol) {
                    q->done = true;
                    pa_threaded_mainloop_signal(q->loop, 0);
                    return;
                }
                // Judged by the active port's name: "analog-output-speaker" gives true,
                // "analog-output-headphones" false, and a sink without an active port false.
                if (info && info->active_port && info->active_port->name)
                    q->speakers = QByteArray(info->active_port->name).contains("speaker");
            },
            &query);
        if (op) {
            // The operation's state is checked as well, because a lost connection ends it without
            // the eol call.
            while (!query.done && pa_operation_get_state(op) == PA_OPERATION_RUNNING)
                pa_threaded_mainloop_wait(loop_);
            pa_operation_unref(op);
        }
        pa_threaded_mainloop_unlock(loop_);
        return query.speakers;
    }

private:
    bool fail(QString* error, const QString& reason) {
        if (error)
            *error = reason;
        stop();
        return false;
    }

    static void contextState(pa_context*, void* data) {
        pa_threaded_mainloop_signal(static_cast<PulseAudioOutput*>(data)->loop_, 0);
    }
    static void streamState(pa_stream*, void* data) {
        pa_threaded_mainloop_signal(static_cast<PulseAudioOutput*>(data)->loop_, 0);
    }

    static void serverEvent(pa_context*, pa_subscription_event_type_t, uint32_t, void* data) {
        auto* relay = static_cast<Relay*>(data);
        // The lambda holds the relay and not the output, which may be gone when the event runs.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [relay] {
                if (relay->alive && *relay->callback)
                    (*relay->callback)();
            },
            Qt::QueuedConnection);
    }

    // The server's thread: render into the preallocated buffers and hand
    // them over interleaved.
    static void write(pa_stream* stream, size_t bytes, void* data) {
        auto* self = static_cast<PulseAudioOutput*>(data);
        // A frame is two 4-byte floats: 100000 bytes are 12500 frames, rendered as 8192 and then
        // 4308.
        size_t frames = bytes / (2 * sizeof(float));
        while (frames > 0) {
            const int n = int(std::min<size_t>(frames, kChunk));
            if (self->renderer_) {
                self->renderer_->render(self->left_.data(), self->right_.data(), n);
            } else {
                std::fill_n(self->left_.data(), n, 0.f);
                std::fill_n(self->right_.data(), n, 0.f);
            }
            float* out = self->interleaved_.data();
            for (int i = 0; i < n; ++i) {
                out[2 * i] = self->left_[size_t(i)];
                out[2 * i + 1] = self->right_[size_t(i)];
            }
            // The server copies the block; our buffers are reused.
            pa_stream_write(stream, out, size_t(n) * 2 * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE);
            frames -= size_t(n);
        }
    }

    // Borrowed from the caller of start; write uses it on the library's thread, so it must stay
    // valid until stop returns.
    AudioRenderer* renderer_ = nullptr;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    Relay* relay_ = nullptr;
    std::atomic<bool> running_{false};
    std::vector<float> left_, right_, interleaved_;
};

} // namespace

AudioOutput* makePulseAudioOutput() {
    return new PulseAudioOutput();
}
