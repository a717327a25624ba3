/*
 * Runs GStreamer pipelines for camera frames, for recording the screen into segments and for
 * joining segments into one file. GStreamer calls back on its own threads, so the live camera and
 * capture objects keep a Shared block whose weak pointers travel with the callbacks; onMain then
 * brings the news to the main thread, where the owner is looked up and emits its signals.
 * Callbacks are attached before a pipeline plays, so no early message or frame is missed. Joining
 * differs: it waits on the bus in a thread of its own and reports once through onMain.
 */
#include "platform/Camera.h"
#include "platform/ScreenCapture.h"
#include "platform/linux/CaptureDescription.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <QRegularExpression>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// Both factories call this from their constructors; the flag makes the second call do nothing.
void initGstreamer() {
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

// Runs `f` on the main thread.
void onMain(std::function<void()> f) {
    // With no application object the function is dropped. Otherwise it is queued even when called
    // from the main thread, so it never runs inside the caller.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(f), Qt::QueuedConnection);
}

// Only for error messages. The parse call hands over a GError that is ours to free, so the text is
// copied out first.
QString errorText(GstMessage* message) {
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    const QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("Unknown media error");
    if (error)
        g_error_free(error);
    return text;
}

// Stopping a pipeline can block on its devices: it runs on a thread of its own.
void releasePipeline(GstElement* pipeline) {
    // Takes over the caller's reference and does not wait, so the caller must not touch the
    // pipeline afterwards. The state has to reach NULL before the last reference goes.
    std::thread([pipeline] {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }).detach();
}

// What the streaming threads of one pipeline share with its main-thread
// owner; the owner is read on the main thread only.
template <typename Owner> struct Shared {
    // A QPointer, so it turns null when the owner is destroyed, even if a queued call still holds
    // the block.
    QPointer<Owner> owner;
    // Guards frame and pending, which a streaming thread writes and the main thread reads.
    std::mutex mutex;
    QImage frame;
    // True while a frame notice is queued for the main thread and has not run yet.
    bool pending = false;
};

// Runs on whichever thread posts the message. Dropping it keeps the bus queue from filling, since
// nothing pops from it, but also gives up the bus's reference; the extra one taken here keeps the
// message alive until the queued call has run, with or without an owner.
template <typename Owner> GstBusSyncReply postToOwner(GstMessage* message, std::weak_ptr<Shared<Owner>> weak) {
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    if (type != GST_MESSAGE_ERROR && type != GST_MESSAGE_EOS && type != GST_MESSAGE_STATE_CHANGED)
        return GST_BUS_DROP;
    gst_message_ref(message);
    onMain([weak, message] {
        if (auto shared = weak.lock())
            if (shared->owner)
                shared->owner->busMessage(message);
        gst_message_unref(message);
    });
    return GST_BUS_DROP;
}

// Hands the pipeline's bus messages to the owner of `shared`, on the main thread.
template <typename Owner> void watchBus(GstElement* pipeline, const std::shared_ptr<Shared<Owner>>& shared) {
    using Weak = std::weak_ptr<Shared<Owner>>;
    // The handler owns a heap copy of the weak pointer, which the bus deletes when the handler
    // goes. Being weak, it does not keep the owner's block alive through the pipeline.
    GstBus* bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(
        bus, [](GstBus*, GstMessage* message, gpointer data) { return postToOwner(message, *static_cast<Weak*>(data)); },
        new Weak(shared), [](gpointer data) { delete static_cast<Weak*>(data); });
    gst_object_unref(bus);
}

// One found device of a class ("Video/Source", "Audio/Source").
struct FoundDevice {
    QString name;
    QString internalName; // the device's own name where it has one (the sound server's)
    QString deviceClass;  // "monitor" for the monitor of an output
    QString path;         // a video device's node
};

// Asks the device providers once, without starting the monitor, so later plugging in is not
// noticed. Values are copied into QStrings because the properties and names are freed on the way.
QList<FoundDevice> findDevices(const char* deviceClass) {
    QList<FoundDevice> list;
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, deviceClass, nullptr);
    GList* found = gst_device_monitor_get_devices(monitor);
    for (GList* it = found; it; it = it->next) {
        auto* device = GST_DEVICE(it->data);
        FoundDevice d;
        if (GstStructure* props = gst_device_get_properties(device)) {
            if (const gchar* cls = gst_structure_get_string(props, "device.class"))
                d.deviceClass = QString::fromUtf8(cls);
            // Providers name the node differently; the first key present wins, and path stays
            // empty when neither is.
            for (const char* key : {"device.path", "api.v4l2.path"})
                if (const gchar* value = gst_structure_get_string(props, key)) {
                    d.path = QString::fromUtf8(value);
                    break;
                }
            gst_structure_free(props);
        }
        // Reading a property that the device's class lacks would raise a GLib warning, so it is
        // looked up first.
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(device), "internal-name")) {
            gchar* internal = nullptr;
            g_object_get(device, "internal-name", &internal, nullptr);
            d.internalName = QString::fromUtf8(internal ? internal : "");
            g_free(internal);
        }
        gchar* name = gst_device_get_display_name(device);
        d.name = QString::fromUtf8(name);
        g_free(name);
        list.append(d);
    }
    // The list and the reference held on each device in it are both ours to release.
    g_list_free_full(found, gst_object_unref);
    gst_object_unref(monitor);
    return list;
}

// MARK: camera

class GstCameraStream final : public CameraStream {
public:
    explicit GstCameraStream(GstElement* pipeline) : pipeline_(pipeline), shared_(std::make_shared<Shared<GstCameraStream>>()) {
        // Set before the callbacks and the bus handler are attached, and playing comes last, so
        // the first frame already finds its owner.
        shared_->owner = this;
        GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline_), "sink");
        // Zeroed so that the callbacks not used here stay null.
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = &GstCameraStream::newSample;
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new std::weak_ptr(shared_),
                                   [](gpointer data) { delete static_cast<std::weak_ptr<Shared<GstCameraStream>>*>(data); });
        gst_object_unref(sink);
        watchBus(pipeline_, shared_);
        gst_element_set_state(pipeline_, GST_STATE_PLAYING);
    }
    // Returns at once while the pipeline winds down elsewhere. Callbacks that still arrive find
    // the weak pointer expired and drop their frame.
    ~GstCameraStream() override { releasePipeline(pipeline_); }

    // Null until the first frame has arrived. The copy shares its pixels with the stored image, so
    // the lock is held only briefly.
    QImage latestFrame() const override {
        std::lock_guard lock(shared_->mutex);
        return shared_->frame;
    }

    void busMessage(GstMessage* message) {
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
            Q_EMIT failed(errorText(message));
    }

private:
    // Runs on the streaming thread. The sample is pulled even when the owner is gone, so that the
    // sink does not hold on to it, and the flow stays OK: a frame that can't be read is skipped
    // and does not stop the stream.
    static GstFlowReturn newSample(GstAppSink* sink, gpointer data) {
        auto weak = *static_cast<std::weak_ptr<Shared<GstCameraStream>>*>(data);
        auto shared = weak.lock();
        GstSample* sample = gst_app_sink_pull_sample(sink);
        if (!sample || !shared) {
            if (sample)
                gst_sample_unref(sample);
            return GST_FLOW_OK;
        }
        GstVideoInfo info;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) && buffer &&
            gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            // The view borrows the mapped memory, so the deep copy must be made before the unmap.
            // The stride is passed because rows may be padded beyond width times four bytes.
            const QImage view(map.data, GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info),
                              GST_VIDEO_INFO_PLANE_STRIDE(&info, 0), QImage::Format_RGB32);
            QImage copy = view.copy();
            gst_buffer_unmap(buffer, &map);
            bool post = false;
            {
                std::lock_guard lock(shared->mutex);
                shared->frame = std::move(copy);
                // If frames 1, 2 and 3 arrive before the main thread gets its turn, only frame 1
                // posts a call; the single frameReady that follows finds frame 3 in latestFrame.
                post = !shared->pending;
                shared->pending = true;
            }
            // One hand-over in flight at a time: frames that arrive meanwhile
            // only replace the newest.
            if (post)
                onMain([weak] {
                    auto s = weak.lock();
                    if (!s)
                        return;
                    {
                        // Cleared before the signal, so a frame arriving while the listeners run
                        // posts a new call. The lock is let go first, because a listener will call
                        // latestFrame, which takes the same mutex.
                        std::lock_guard lock(s->mutex);
                        s->pending = false;
                    }
                    if (s->owner)
                        Q_EMIT s->owner->frameReady();
                });
        }
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    }

    GstElement* pipeline_;
    std::shared_ptr<Shared<GstCameraStream>> shared_;
};

class GstCamera final : public Camera {
public:
    explicit GstCamera(QString source) : source_(std::move(source)) { initGstreamer(); }

    QList<CameraDevice> devices() override {
        // Any source element other than v4l2src stands as one device whose id is the element's own
        // name.
        if (source_ != QLatin1String("v4l2src"))
            return {{source_, QStringLiteral("Test camera")}};
        QList<CameraDevice> list;
        // The same node can be reported by more than one provider; the first entry for a path is
        // kept, and devices without a path are left out since they couldn't be opened by it.
        for (const FoundDevice& d : findDevices("Video/Source"))
            if (!d.path.isEmpty() &&
                !std::any_of(list.begin(), list.end(), [&](const CameraDevice& c) { return c.id == d.path; }))
                list.append({d.path, d.name});
        return list;
    }

    // An id no longer present falls back to the first device; null means no device or a pipeline
    // that couldn't be built. Failures after that come through the stream's failed signal.
    std::unique_ptr<CameraStream> open(const QString& id) override {
        const QList<CameraDevice> all = devices();
        if (all.isEmpty())
            return nullptr;
        QString chosen = all.first().id;
        for (const CameraDevice& d : all)
            if (d.id == id)
                chosen = d.id;
        GstElement* pipeline = gst_pipeline_new("camera");
        GstElement* src = gst_element_factory_make(source_.toUtf8().constData(), "src");
        GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
        GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
        GstElement* sink = gst_element_factory_make("appsink", "sink");
        // Nothing has been added to the pipeline yet, so each element that was made must be
        // released by itself.
        if (!pipeline || !src || !convert || !filter || !sink) {
            for (GstElement* e : {pipeline, src, convert, filter, sink})
                if (e)
                    gst_object_unref(e);
            return nullptr;
        }
        if (source_ == QLatin1String("v4l2src"))
            g_object_set(src, "device", chosen.toUtf8().constData(), nullptr);
        // The sink does not wait on the clock, so a generated source would run as fast as it can;
        // live, it keeps its frame rate.
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(src), "is-live"))
            g_object_set(src, "is-live", TRUE, nullptr);
        // On a little-endian machine BGRx has the byte layout of QImage's Format_RGB32, which
        // newSample relies on.
        GstCaps* caps = gst_caps_from_string("video/x-raw,format=BGRx");
        g_object_set(filter, "caps", caps, nullptr);
        gst_caps_unref(caps);
        // Holds one frame and throws away the older one, so a slow reader sees the newest picture
        // and never stalls the source.
        g_object_set(sink, "max-buffers", 1, "drop", TRUE, "sync", FALSE, nullptr);
        // The pipeline now owns the elements, so from here releasing it is enough.
        gst_bin_add_many(GST_BIN(pipeline), src, convert, filter, sink, nullptr);
        if (!gst_element_link_many(src, convert, filter, sink, nullptr)) {
            gst_object_unref(pipeline);
            return nullptr;
        }
        return std::make_unique<GstCameraStream>(pipeline);
    }

private:
    QString source_;
};

// MARK: screen capture

class GstCaptureSegment final : public CaptureSegment {
public:
    // Takes over the caller's reference to the pipeline. It must not be playing yet, or the first
    // frame could pass before its probe is in place.
    explicit GstCaptureSegment(GstElement* pipeline)
        : pipeline_(pipeline), shared_(std::make_shared<Shared<GstCaptureSegment>>()) {
        shared_->owner = this;
        watchBus(pipeline_, shared_);
        watchFirstFrame();
    }
    ~GstCaptureSegment() override {
        if (pipeline_)
            releasePipeline(pipeline_);
    }

    // True also when the change is still under way; a later failure comes as a bus error.
    bool play() { return gst_element_set_state(pipeline_, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE; }

    // Ends the capture once; further calls do nothing. The answer comes later as finished or
    // failed, and from here on started is no longer emitted.
    void finish() override {
        if (!pipeline_ || ending_)
            return;
        ending_ = true;
        if (!running_) {
            // Nothing reached the file yet: there is no stream to end.
            stopPipeline();
            // Told on the next turn, as every other report of the capture.
            QMetaObject::invokeMethod(
                this, [this] { Q_EMIT failed(QStringLiteral("The capture had not started")); }, Qt::QueuedConnection);
            return;
        }
        // The end of stream travels through the muxer, which then writes its index; the pipeline
        // is stopped only when the EOS message comes back to busMessage.
        gst_element_send_event(pipeline_, gst_event_new_eos());
    }

    void busMessage(GstMessage* message) {
        // One fault can bring several errors, and some may already be queued when the pipeline is
        // stopped. They are ignored, so the capture reports its end once.
        if (!pipeline_)
            return;
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_STATE_CHANGED:
            // Elements inside the pipeline post their own state changes; only the pipeline's
            // counts.
            if (GST_MESSAGE_SRC(message) == GST_OBJECT(pipeline_)) {
                GstState oldState, newState;
                gst_message_parse_state_changed(message, &oldState, &newState, nullptr);
                if (newState == GST_STATE_PLAYING) {
                    playing_ = true;
                    tellStarted();
                }
            }
            break;
        case GST_MESSAGE_EOS:
            // The muxer has written the file's index: the file is complete
            // once the pipeline lets go of it.
            stopPipeline();
            Q_EMIT finished();
            break;
        case GST_MESSAGE_ERROR: {
            // Read before the stop, then emitted after it, so the file is already closed when
            // listeners hear of the failure.
            const QString reason = errorText(message);
            stopPipeline();
            Q_EMIT failed(reason);
            break;
        }
        default:
            break;
        }
    }

    // On the steady clock, in nanoseconds.
    void firstFrameKept(qint64 takenAt) {
        firstFrameAt_ = takenAt;
        tellStarted();
    }

private:
    static qint64 steadyNs() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    // Running once the pipeline plays and its first frame is kept (a
    // pipeline without the muxer's queue has none to wait for), the time
    // counted from that frame: a shared stream may send it well after the
    // pipeline plays, and the X screen's before the sound sources play.
    void tellStarted() {
        // Called from both sides, as either the playing state or the first frame may come first;
        // whichever comes second gets through, and running_ keeps it to one signal.
        if (!pipeline_ || running_ || ending_ || !playing_ || (watchesFirstFrame_ && !firstFrameAt_))
            return;
        running_ = true;
        // The signal carries the seconds already recorded: a frame taken at 5.0 s and told at 5.4
        // s gives 0.4. Without a watched frame it is 0.
        Q_EMIT started(firstFrameAt_ ? double(std::max<qint64>(0, steadyNs() - *firstFrameAt_)) / 1e9 : 0.0);
    }

    // The recording's time runs from its first frame that reaches the
    // muxer.
    void watchFirstFrame() {
        GstElement* kept = gst_bin_get_by_name(GST_BIN(pipeline_), "kept");
        if (!kept)
            return;
        GstPad* pad = gst_element_get_static_pad(kept, "src");
        gst_object_unref(kept);
        if (!pad)
            return;
        // Set only when the probe will really be there; otherwise tellStarted would wait for a
        // frame that nobody reports.
        watchesFirstFrame_ = true;
        using Weak = std::weak_ptr<Shared<GstCaptureSegment>>;
        gst_pad_add_probe(
            pad, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad* pad, GstPadProbeInfo* info, gpointer data) {
                // Turned into a moment on the steady clock here, on the streaming thread, so the
                // wait for the main thread's turn counts as recorded time and is not lost.
                const qint64 takenAt = steadyNs() - qint64(frameAge(pad, GST_PAD_PROBE_INFO_BUFFER(info)) * 1e9);
                onMain([weak = *static_cast<Weak*>(data), takenAt] {
                    if (auto shared = weak.lock())
                        if (shared->owner)
                            shared->owner->firstFrameKept(takenAt);
                });
                // Only the first buffer matters. Removing the probe also deletes its weak pointer,
                // which the queued call has copied by then.
                return GST_PAD_PROBE_REMOVE;
            },
            new Weak(shared_), [](gpointer data) { delete static_cast<Weak*>(data); });
        gst_object_unref(pad);
    }

    // How long ago `buffer` was taken: the pipeline's running time now less
    // the buffer's (its time stamp is when the source took it).
    static double frameAge(GstPad* pad, GstBuffer* buffer) {
        if (!buffer || !GST_BUFFER_PTS_IS_VALID(buffer))
            return 0.0;
        GstElement* element = gst_pad_get_parent_element(pad);
        if (!element)
            return 0.0;
        double age = 0.0;
        // The segment maps time stamps to running time. Without it, the clock or a valid time
        // stamp, the age is taken as 0, as if the frame were new.
        GstEvent* event = gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0);
        GstClock* clock = gst_element_get_clock(element);
        if (event && clock) {
            const GstSegment* segment = nullptr;
            gst_event_parse_segment(event, &segment);
            const GstClockTime taken = gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
            // Running time is the clock less the base time. A frame taken at 2.0 s and seen at 2.3
            // s is 0.3 s old; a time stamp ahead of the clock gives 0, and the age is capped at 10
            // s.
            const GstClockTime now = gst_clock_get_time(clock) - gst_element_get_base_time(element);
            if (GST_CLOCK_TIME_IS_VALID(taken) && now > taken)
                age = std::min(double(now - taken) / double(GST_SECOND), 10.0);
        }
        if (clock)
            gst_object_unref(clock);
        if (event)
            gst_event_unref(event);
        gst_object_unref(element);
        return age;
    }

    // Unlike releasePipeline this stops on the calling thread, so the file is let go before the
    // next signal. pipeline_ must not be null; afterwards it is, which marks the capture as over.
    void stopPipeline() {
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(pipeline_);
        pipeline_ = nullptr;
    }

    GstElement* pipeline_;
    std::shared_ptr<Shared<GstCaptureSegment>> shared_;
    bool running_ = false;
    bool ending_ = false;
    bool watchesFirstFrame_ = false;
    bool playing_ = false;
    // Steady-clock nanoseconds; empty until the probe's call has reached the main thread.
    std::optional<qint64> firstFrameAt_;
};

// A description that names an element the framework lacks says which
// package brings it; other parse errors as GStreamer tells them.
QString parseFailure(const GError* error) {
    const QString message = QString::fromUtf8(error->message);
    if (error->domain == GST_PARSE_ERROR && error->code == GST_PARSE_ERROR_NO_SUCH_ELEMENT) {
        // The element's name is taken from between the quotes of GStreamer's message; without
        // quotes the plain message is used.
        const QRegularExpressionMatch name = QRegularExpression(QStringLiteral("\"([^\"]+)\"")).match(message);
        if (name.hasMatch())
            return missingElementText(name.captured(1));
    }
    return message;
}

class GstScreenCapture final : public ScreenCapture {
public:
    GstScreenCapture() { initGstreamer(); }

    std::unique_ptr<CaptureSegment> record(const CaptureSettings& s, const QString& path, QString* error) override {
        // Only numbers of ours go into the description; the file and device
        // names are set as properties.
        QString description = captureDescription(s);
        GError* parseError = nullptr;
        GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &parseError);
        // The parser can return a pipeline and an error together, for a fault it could work
        // around. That counts as failure too, so both may need releasing.
        if (!pipeline || parseError) {
            if (error)
                *error = parseError ? parseFailure(parseError) : QStringLiteral("No capture");
            if (parseError)
                g_error_free(parseError);
            if (pipeline)
                gst_object_unref(pipeline);
            return nullptr;
        }
        setProperty(pipeline, "file", "location", path);
        if (s.microphone && !s.microphoneDevice.isEmpty())
            setProperty(pipeline, "mic", "device", s.microphoneDevice);
        if (s.systemAudio)
            setProperty(pipeline, "system", "device", QStringLiteral("@DEFAULT_MONITOR@"));
        // The segment owns the pipeline from here, so when play fails, leaving the function
        // releases it.
        auto segment = std::make_unique<GstCaptureSegment>(pipeline);
        if (!segment->play()) {
            if (error)
                *error = QStringLiteral("The screen capture could not start");
            return nullptr;
        }
        return segment;
    }

    void assemble(const QStringList& segments, int audioTracks, const QString& destination,
                  std::function<void(std::optional<QString>)> done) override {
        // Video is joined as it is, without encoding again, while audio is decoded, joined per
        // track, mixed into one stereo track and encoded anew. concat plays its inputs in the
        // order they are linked, so the loop over the segments sets the playing order.
        QString d = QStringLiteral("concat name=video ! h264parse ! mp4mux name=mux ! filesink name=out");
        if (audioTracks > 0) {
            d += QStringLiteral(" audiomixer name=mix ! audioconvert ! audioresample ! "
                                "audio/x-raw,rate=48000,channels=2 ! avenc_aac bitrate=160000 ! aacparse ! queue ! "
                                "mux.");
            for (int t = 0; t < audioTracks; ++t)
                d += QStringLiteral(" concat name=track%1 ! audioconvert ! queue ! mix.").arg(t);
        }
        for (int i = 0; i < segments.size(); ++i) {
            // One arg call replaces each %1, so segment 0 gives in0 and demux0. The queues let the
            // demuxer go on feeding one branch while another waits its turn at concat.
            d += QStringLiteral(" filesrc name=in%1 ! qtdemux name=demux%1 demux%1.video_0 ! queue ! video.").arg(i);
            for (int t = 0; t < audioTracks; ++t)
                d += QStringLiteral(" demux%1.audio_%2 ! queue ! aacparse ! avdec_aac ! audioconvert ! track%2.")
                         .arg(i)
                         .arg(t);
        }
        const QByteArray description = d.toUtf8();
        // Everything is captured by value because the thread outlives this call and may outlive
        // the object; run is static for the same reason.
        std::thread([description, segments, destination, done = std::move(done)] {
            // An empty result means success. On failure the partly written file is removed before
            // done hears of it on the main thread.
            std::optional<QString> failure = run(description, segments, destination);
            if (failure)
                QFile::remove(destination);
            onMain([done, failure] { done(failure); });
        }).detach();
    }

    QList<AudioInput> microphones() override {
        QList<AudioInput> list;
        // By the sound server's own name of the source, as pulsesrc takes it.
        for (const FoundDevice& d : findDevices("Audio/Source"))
            if (!d.internalName.isEmpty() && d.deviceClass != QLatin1String("monitor") &&
                !d.internalName.endsWith(QLatin1String(".monitor")))
                list.append({d.internalName, d.name});
        return list;
    }

    // The opposite test to the one in microphones: a monitor is known by its class or, where that
    // is missing, by the ending of its name.
    bool systemAudioAvailable() override {
        const QList<FoundDevice> sources = findDevices("Audio/Source");
        return std::any_of(sources.begin(), sources.end(), [](const FoundDevice& d) {
            return d.deviceClass == QLatin1String("monitor") || d.internalName.endsWith(QLatin1String(".monitor"));
        });
    }

private:
    // Does nothing when the pipeline has no element of that name. Setting values as properties
    // keeps quotes and spaces in a path from being read as pipeline syntax.
    static void setProperty(GstElement* pipeline, const char* element, const char* property, const QString& value) {
        if (GstElement* e = gst_bin_get_by_name(GST_BIN(pipeline), element)) {
            g_object_set(e, property, value.toUtf8().constData(), nullptr);
            gst_object_unref(e);
        }
    }

    // Blocks until the file is written, so it belongs on a worker thread. The result is the
    // failure's text, or empty on success.
    static std::optional<QString> run(const QByteArray& description, const QStringList& segments,
                                      const QString& destination) {
        GError* parseError = nullptr;
        GstElement* pipeline = gst_parse_launch(description.constData(), &parseError);
        if (!pipeline || parseError) {
            const QString text = parseError ? parseFailure(parseError) : QStringLiteral("Couldn't write the recording");
            if (parseError)
                g_error_free(parseError);
            if (pipeline)
                gst_object_unref(pipeline);
            return text;
        }
        for (int i = 0; i < segments.size(); ++i)
            setProperty(pipeline, QStringLiteral("in%1").arg(i).toUtf8().constData(), "location", segments[i]);
        setProperty(pipeline, "out", "location", destination);
        std::optional<QString> failure;
        if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            failure = QStringLiteral("Couldn't read the recording");
        } else {
            GstBus* bus = gst_element_get_bus(pipeline);
            // Other messages are discarded while waiting. After ten minutes without an end or an
            // error the result is null, which counts as a failure.
            GstMessage* message = gst_bus_timed_pop_filtered(
                bus, 10 * 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
            if (!message)
                failure = QStringLiteral("Couldn't write the recording");
            else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
                failure = errorText(message);
            if (message)
                gst_message_unref(message);
            gst_object_unref(bus);
        }
        // Reached on success and failure alike, so the output file is closed before the caller
        // removes it or reports it.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        return failure;
    }
};

} // namespace

extern "C" {

// The caller owns the returned object. "v4l2src" offers the machine's cameras; another element
// name becomes the single test camera.
Q_DECL_EXPORT Camera* tallyo_desktop_camera(const char* sourceElement) {
    return new GstCamera(QString::fromUtf8(sourceElement));
}

// The caller owns the returned object here too; nothing in this library keeps a pointer to it.
Q_DECL_EXPORT ScreenCapture* tallyo_desktop_screen_capture() {
    return new GstScreenCapture();
}

} // extern "C"
