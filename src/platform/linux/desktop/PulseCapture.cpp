/*
 * Records the microphone or the computer's output as mono floats, and separately lists the
 * programs that are recording from a microphone. A capture has a threaded main loop of its own:
 * start and stop work under its lock and poll for answers, while the loop's thread passes buffers
 * to the sink. The listing side keeps one connection on a plain main loop, which moves only while
 * the caller steps it, and it reuses connections and recent answers. Both sides can unload echo
 * cancellers left on the server, and the shared set of live module indexes keeps them from taking
 * one that a capture here still holds.
 */
#include "platform/linux/desktop/PulseCapture.h"

#include <pulse/pulseaudio.h>

#include <QSet>

#include <chrono>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr const char* echoModule = "module-echo-cancel";
// The same name is spelled out in the load arguments and as the device in PulseCapture::start; all
// three must agree, or a leftover is not recognised or the wrong source is opened.
constexpr const char* echoSource = "tallyo_echo_cancel";

// The echo cancellers this process holds now; any other module of ours was
// left by a run that ended without unloading it.
std::mutex liveLock;
// Server-wide module indexes, guarded by liveLock: loop threads add to it and the sweeps read it
// on other connections.
QSet<uint32_t> liveModules;

// Ours only when the module was loaded with our source name.
bool isOurEchoCanceller(const char* name, const char* argument) {
    if (!name || !argument || qstrcmp(name, echoModule) != 0)
        return false;
    // Whole words are compared: "source_name=tallyo_echo_cancel" matches, while
    // "source_name=tallyo_echo_cancel2" and "sink_name=tallyo_echo_cancel" do not.
    const QByteArray wanted = QByteArray("source_name=") + echoSource;
    const QList<QByteArray> words = QByteArray(argument).split(' ');
    return words.contains(wanted);
}

// Unloads the echo cancellers of ours that no capture of this process holds.
// `wait` runs the context's main loop until its argument says done or the
// time runs out.
template <typename Wait>
void unloadLeftovers(pa_context* context, Wait wait) {
    // The callback only collects indexes. Unloading comes after the list has ended, because each
    // unload has to run the main loop again to get its answer.
    struct Listing {
        bool done = false;
        QList<uint32_t> leftovers;
    } listing;
    pa_operation* op = pa_context_get_module_info_list(
        context,
        [](pa_context*, const pa_module_info* info, int eol, void* data) {
            auto* l = static_cast<Listing*>(data);
            if (eol) {
                l->done = true;
                return;
            }
            if (!info || !isOurEchoCanceller(info->name, info->argument))
                return;
            std::lock_guard guard(liveLock);
            if (!liveModules.contains(info->index))
                l->leftovers.append(info->index);
        },
        &listing);
    if (!op)
        return;
    const bool listed = wait(1000ms, [&listing] { return listing.done; });
    // The callback writes to listing on this stack frame, so a request that timed out is cancelled
    // before the return. A list cut short is not acted on.
    if (!listed)
        pa_operation_cancel(op);
    pa_operation_unref(op);
    if (!listed)
        return;
    for (const uint32_t index : listing.leftovers) {
        bool answered = false;
        pa_operation* unload = pa_context_unload_module(
            context, index, [](pa_context*, int, void* data) { *static_cast<bool*>(data) = true; }, &answered);
        if (!unload)
            continue;
        const bool done = wait(1000ms, [&answered] { return answered; });
        if (!done)
            pa_operation_cancel(unload); // its late answer must not reach this frame
        pa_operation_unref(unload);
    }
}

// Waits on a locked threaded main loop, letting its thread run, until `done`
// or the time runs out.
template <typename Done>
bool waitLocked(pa_threaded_mainloop* loop, std::chrono::milliseconds limit, Done done) {
    // The caller must hold the lock exactly once: with a second hold the unlock below would not
    // let the loop's thread in, and nothing could change. It is held again on return, whether true
    // or false. Because done is polled every 2 ms, the callbacks here just set a flag and need not
    // signal. The condition is tested before the clock, so an answer that arrives during the last
    // sleep still counts.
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
        // Comes before the new sink is stored, because stop clears sink_.
        stop();
        {
            std::lock_guard guard(sinkLock_);
            sink_ = std::move(sink);
        }
        loop_ = pa_threaded_mainloop_new();
        if (!loop_ || pa_threaded_mainloop_start(loop_) < 0)
            return fail(QStringLiteral("The sound server can't be reached"));
        // The thread is already running, so from here each call on the context or stream needs the
        // lock. Every failure path releases it before fail, whose stop takes it again and then
        // joins the thread.
        pa_threaded_mainloop_lock(loop_);
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "tallyo");
        if (!context_ || pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            pa_threaded_mainloop_unlock(loop_);
            return fail(QStringLiteral("The sound server can't be reached"));
        }
        // A failed state ends the wait too, so a refused connection is reported at once and not
        // after five seconds. The check that follows tells the two endings apart.
        const bool ready = waitLocked(loop_, 5000ms, [this] {
            const auto s = pa_context_get_state(context_);
            return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
        });
        if (!ready || pa_context_get_state(context_) != PA_CONTEXT_READY) {
            pa_threaded_mainloop_unlock(loop_);
            return fail(QStringLiteral("The sound server can't be reached"));
        }
        // Names the server resolves itself: its default source, or the monitor of its default
        // sink.
        QByteArray device =
            side == Side::microphone ? QByteArray("@DEFAULT_SOURCE@") : QByteArray("@DEFAULT_MONITOR@");
        // Stays false when the module does not load or answer. Recording then goes on from the
        // plain default source, and the result tells the caller that echo is not cancelled.
        bool cancelled = false;
        if (side == Side::microphone && echoCancel) {
            // The server's echo canceller, when it can load one, between the
            // default source and sink.
            // One left by a run that crashed holds the source name (and
            // the microphone) and would make the load fail.
            unloadLeftovers(context_, [this](std::chrono::milliseconds limit, auto done) {
                return waitLocked(loop_, limit, done);
            });
            moduleIndex_ = PA_INVALID_INDEX;
            bool answered = false;
            pa_operation* op = pa_context_load_module(
                context_, echoModule,
                "source_name=tallyo_echo_cancel sink_name=tallyo_echo_cancel_sink use_master_format=1",
                [](pa_context*, uint32_t index, void* data) {
                    auto* self = static_cast<PulseCapture*>(data);
                    self->moduleIndex_ = index;
                    self->moduleAnswered_ = true;
                    // A failed load answers with PA_INVALID_INDEX, which must not enter the set. A
                    // real index is entered on arrival, so that the sweeps count the module as
                    // held.
                    if (index != PA_INVALID_INDEX) {
                        std::lock_guard guard(liveLock);
                        liveModules.insert(index);
                    }
                },
                this);
            // Clearing the flag after the request is sound because the lock has been held since
            // before it: the answer can be handled only once waitLocked lets the thread run.
            moduleAnswered_ = false;
            if (op) {
                answered = waitLocked(loop_, 3000ms, [this] { return moduleAnswered_; });
                if (!answered)
                    pa_operation_cancel(op);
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
        // Mono, so a sample is one float: at a rate of 16000 this would be 1600 samples, or 6400
        // bytes. PA_STREAM_ADJUST_LATENCY asks the server to fit the source's latency to this
        // size.
        attr.fragsize = uint32_t(sampleRate / 10 * sizeof(float)); // 100 ms per buffer
        if (pa_stream_connect_record(stream_, device.constData(), &attr, PA_STREAM_ADJUST_LATENCY) < 0) {
            pa_threaded_mainloop_unlock(loop_);
            return fail(side == Side::microphone ? QStringLiteral("No microphone found")
                                                 : QStringLiteral("The computer's audio can't be read"));
        }
        // As with the context, failure also ends the wait, and ok then accepts only the ready
        // state.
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
            // readable holds the same mutex while it calls the sink, so this waits for a call in
            // progress. For that reason the sink must not call stop itself.
            sink_ = nullptr;
        }
        if (!loop_)
            return;
        pa_threaded_mainloop_lock(loop_);
        // Each ending is waited for (a little while): a disconnect right
        // after the requests drops them, and the echo canceller would hold
        // the microphone on after the meeting.
        if (stream_) {
            // The order below matters: the stream goes first, then the echo canceller it may be
            // reading from, then the connection that carries both requests. The two waits add up
            // to about 2.5 seconds at most.
            pa_stream_set_read_callback(stream_, nullptr, nullptr);
            if (pa_stream_disconnect(stream_) == 0)
                waitLocked(loop_, 1000ms, [this] { return !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)); });
            pa_stream_unref(stream_);
            stream_ = nullptr;
        }
        if (context_) {
            if (moduleIndex_ != PA_INVALID_INDEX) {
                bool answered = false;
                if (pa_operation* op = pa_context_unload_module(
                        context_, moduleIndex_,
                        [](pa_context*, int, void* data) { *static_cast<bool*>(data) = true; }, &answered)) {
                    // On a timeout the request is cancelled, since its answer would write to a
                    // local that is gone.
                    if (!waitLocked(loop_, 1500ms, [&answered] { return answered; }))
                        pa_operation_cancel(op);
                    pa_operation_unref(op);
                }
                {
                    // Removed even when no answer came, so that a later sweep can unload the
                    // module if it is still there.
                    std::lock_guard guard(liveLock);
                    liveModules.remove(moduleIndex_);
                }
                moduleIndex_ = PA_INVALID_INDEX;
            }
            pa_context_disconnect(context_);
            pa_context_unref(context_);
            context_ = nullptr;
        }
        // The join in pa_threaded_mainloop_stop needs the lock free, or the thread could not
        // finish.
        pa_threaded_mainloop_unlock(loop_);
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }

private:
    Result fail(const QString& text) {
        // Leaves the loop, context and stream null, so a failed start can simply be tried again.
        // The loop's lock must not be held here.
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
            // Nothing to read, and an empty peek must not be followed by a drop.
            if (size == 0)
                return;
            // Null bytes with a size above zero mark a hole in the recording. It is dropped
            // without reaching the sink; leaving it undropped would keep the loop on the same
            // fragment.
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
    // PA_INVALID_INDEX means there is no module for stop to unload. Written on the loop's thread,
    // and read by start and stop under the loop's lock.
    uint32_t moduleIndex_ = PA_INVALID_INDEX;
    bool moduleAnswered_ = false;
    std::mutex sinkLock_;
    Sink sink_;
};

// One look at the server's source outputs and which sources are monitors.
struct ClientList {
    bool ready = false, failed = false;
    // Lists still to finish; recordingClients sets it to 2 and waits for it to reach zero.
    int pending = 0;
    QSet<uint32_t> monitors;
    struct Output {
        uint32_t source;
        RecordingClient client;
    };
    // Kept with their source index until both lists are in, since whether a source is a monitor is
    // known only from the other list.
    QList<Output> outputs;
};

} // namespace

std::unique_ptr<AudioCapture> PulseSoundServer::makeCapture() {
    // Each capture opens its own connection, so dropping the one used for listing does not disturb
    // a recording.
    return std::make_unique<PulseCapture>();
}

PulseSoundServer::~PulseSoundServer() {
    disconnect();
}

void PulseSoundServer::disconnect() {
    // The context was made on the loop's API and so goes first. Both pointers are nulled, which
    // makes a repeated call harmless.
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
        // Recomputed on each pass and handed to the poll in microseconds, so 1000 ms starts as
        // 1000000. Time that has run out must return here, because a negative timeout would make
        // the poll block without limit.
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
    // Clears away a connection that was lost or never finished before a new one is made.
    disconnect();
    // A server that is not there is asked again only now and then: each try
    // reads the client configuration and opens a socket.
    const auto now = std::chrono::steady_clock::now();
    // After a failure at 0 s, a call at 10 s returns false without trying and one at 30 s tries
    // again. A success clears the mark.
    if (lastFailure_ && now - *lastFailure_ < 30s)
        return false;
    loop_ = pa_mainloop_new();
    // A null loop gives a null context, and ready then comes out false without touching either.
    context_ = loop_ ? pa_context_new(pa_mainloop_get_api(loop_), "tallyo") : nullptr;
    const bool ready = context_ && pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
                       iterateUntil([this] { return pa_context_get_state(context_) == PA_CONTEXT_READY; }, deadline);
    if (!ready) {
        disconnect();
        lastFailure_ = now;
        return false;
    }
    lastFailure_.reset();
    if (!swept_) {
        // A run that crashed may have left its echo canceller holding the
        // microphone: the first look after start lets it go.
        swept_ = true;
        unloadLeftovers(context_, [this](std::chrono::milliseconds limit, auto done) {
            return iterateUntil(done, std::chrono::steady_clock::now() + limit);
        });
    }
    return true;
}

std::optional<QList<RecordingClient>> PulseSoundServer::recordingClients() {
    // The call probes ask twice in one look; one answer serves both.
    const auto now = std::chrono::steady_clock::now();
    // The age counts from the start of the query: one that took 300 ms is reused for another 200
    // ms. Failures are not kept here.
    if (last_ && now - last_->at < 500ms)
        return last_->clients;
    // One deadline for connecting and for both lists: if connecting takes 400 ms, 600 ms are left
    // for the answers.
    const auto deadline = now + 1000ms;
    if (!connected(deadline))
        return std::nullopt;
    ClientList state;
    // Both requests are sent before either is waited for. Each takes one off when its list ends,
    // or at once if it could not be sent, so the wait cannot hang on a request that never went
    // out.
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
                // Clients supply these properties themselves and may leave them out, in which case
                // the field keeps its default. A pid that is not a number becomes 0.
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
    // With source 1 a microphone and source 2 a monitor, outputs on 1 and 2 leave only the client
    // on 1. A program with two microphone recordings appears twice.
    QList<RecordingClient> clients;
    // A recording of a monitor hears the computer's output, not a microphone.
    for (const auto& output : state.outputs)
        if (!state.monitors.contains(output.source))
            clients.append(output.client);
    last_ = Answer{now, clients};
    return clients;
}
