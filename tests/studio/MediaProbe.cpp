/*
 * Inspects media files through GStreamer so that tests can judge a file by its contents. One
 * function runs the discoverer and sorts the streams into expected and other formats; the other
 * decodes the video and keeps its two end pictures. They share no state, and each initialises
 * GStreamer if nothing has done so yet. Both block the caller until they finish or time out.
 */
#include "MediaProbe.h"

#include <QUrl>

#include <gst/gst.h>
#include <gst/app/gstappsink.h>
#include <gst/pbutils/pbutils.h>
#include <gst/video/video.h>

MediaProbe MediaProbe::of(const QString& path) {
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    MediaProbe probe;
    GError* error = nullptr;
    // The 20 second limit turns a file that stalls discovery into an error instead of a hanging
    // test.
    GstDiscoverer* discoverer = gst_discoverer_new(20 * GST_SECOND, &error);
    if (!discoverer) {
        probe.error = error ? QString::fromUtf8(error->message) : QStringLiteral("no discoverer");
        if (error)
            g_error_free(error);
        return probe;
    }
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    // An info object can come back together with an error, so the two are checked and released
    // separately.
    GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri.constData(), &error);
    if (error) {
        probe.error = QString::fromUtf8(error->message);
        g_error_free(error);
    }
    if (info && gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
        probe.readable = true;
        // Durations are in nanoseconds: 2500000000 divided by GST_SECOND gives 2.5.
        probe.seconds = double(gst_discoverer_info_get_duration(info)) / double(GST_SECOND);
        GList* videos = gst_discoverer_info_get_video_streams(info);
        for (GList* it = videos; it; it = it->next) {
            auto* v = GST_DISCOVERER_VIDEO_INFO(it->data);
            // The caps come with a reference that is released at the end of each round. A stream
            // without caps counts as another format. With several video streams, width and height
            // are those of the last one.
            GstCaps* caps = gst_discoverer_stream_info_get_caps(GST_DISCOVERER_STREAM_INFO(v));
            const bool h264 = caps && gst_structure_has_name(gst_caps_get_structure(caps, 0), "video/x-h264");
            (h264 ? probe.h264Tracks : probe.otherVideoTracks)++;
            probe.width = int(gst_discoverer_video_info_get_width(v));
            probe.height = int(gst_discoverer_video_info_get_height(v));
            if (caps)
                gst_caps_unref(caps);
        }
        gst_discoverer_stream_info_list_free(videos);
        GList* audios = gst_discoverer_info_get_audio_streams(info);
        for (GList* it = audios; it; it = it->next) {
            auto* a = GST_DISCOVERER_AUDIO_INFO(it->data);
            GstCaps* caps = gst_discoverer_stream_info_get_caps(GST_DISCOVERER_STREAM_INFO(a));
            int version = 0;
            // The name "audio/mpeg" also covers MP3, which has mpegversion 1, so the version has
            // to be checked too.
            const bool aac = caps && gst_structure_has_name(gst_caps_get_structure(caps, 0), "audio/mpeg") &&
                             gst_structure_get_int(gst_caps_get_structure(caps, 0), "mpegversion", &version) &&
                             version == 4;
            // AAC in mono or at 44100 Hz therefore lands in the other count.
            const bool stereo48 = gst_discoverer_audio_info_get_channels(a) == 2 &&
                                  gst_discoverer_audio_info_get_sample_rate(a) == 48000;
            (aac && stereo48 ? probe.aacStereoTracks : probe.otherAudioTracks)++;
            if (caps)
                gst_caps_unref(caps);
        }
        gst_discoverer_stream_info_list_free(audios);
    } else if (probe.error.isEmpty()) {
        // Discovery can fail without a GError; this gives such a file a reason while keeping any
        // message already stored.
        probe.error = QStringLiteral("not readable");
    }
    if (info)
        g_object_unref(info);
    g_object_unref(discoverer);
    return probe;
}

std::pair<QImage, QImage> MediaProbe::endFrames(const QString& path) {
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    std::pair<QImage, QImage> frames;
    // The chain is fixed to H.264 in an MP4 or QuickTime container. With sync=false pictures
    // arrive as fast as they decode, not at playback speed. RGBx matches the QImage format used
    // below.
    GstElement* pipeline = gst_parse_launch(
        "filesrc name=file ! qtdemux ! h264parse ! avdec_h264 ! videoconvert ! video/x-raw,format=RGBx ! "
        "appsink name=sink sync=false",
        nullptr);
    if (!pipeline)
        return frames;
    GstElement* file = gst_bin_get_by_name(GST_BIN(pipeline), "file");
    // Setting the path as a property avoids having to quote it in the pipeline text. Unlike the
    // discoverer, filesrc takes a plain path.
    g_object_set(file, "location", path.toLocal8Bit().constData(), nullptr);
    gst_object_unref(file);
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    // Every picture is decoded; only the first and the latest are kept.
    while (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 10 * GST_SECOND)) {
        // Pulling returns null at the end of the stream or after 10 seconds without a picture, and
        // either ends the loop.
        GstVideoInfo info;
        GstMapInfo map;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
            gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            // This QImage only wraps the mapped buffer, so the copy must be made before unmapping.
            // The stride is passed because rows can be padded.
            const QImage picture = QImage(map.data, GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info),
                                          GST_VIDEO_INFO_PLANE_STRIDE(&info, 0), QImage::Format_RGBX8888)
                                       .copy();
            gst_buffer_unmap(buffer, &map);
            if (frames.first.isNull())
                frames.first = picture;
            // With a single picture, both ends are the same.
            frames.second = picture;
        }
        gst_sample_unref(sample);
    }
    // A pipeline has to be back in the NULL state before its last reference goes; this also stops
    // its streaming threads.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return frames;
}
