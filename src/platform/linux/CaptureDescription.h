#pragma once

#include "platform/ScreenCapture.h"

#include <QString>

#include <algorithm>

// The media pipeline of one recording segment: the screen (the X screen's
// area, or a PipeWire stream shared through the portal), scaled to the
// encoded size, H.264 into an MP4 file, with its sound tracks. Only numbers
// of ours go into the description; the file and device names are set as
// properties ("file", "mic", "system").
inline QString captureDescription(const CaptureSettings& s) {
    const int fps = std::max(1, s.framesPerSecond);
    QString source;
    if (s.pipewireFd >= 0)
        // A stream sends frames only when the screen changes: the rate is
        // made steady here.
        source = QStringLiteral("pipewiresrc name=screen fd=%1 path=%2 do-timestamp=true keepalive-time=1000 "
                                "always-copy=true ! videoconvert ! videorate ! video/x-raw,framerate=%3/1")
                     .arg(s.pipewireFd)
                     .arg(s.pipewireNode)
                     .arg(fps);
    else
        source =
            QStringLiteral("ximagesrc name=screen use-damage=false show-pointer=true startx=%1 starty=%2 "
                           "endx=%3 endy=%4 ! video/x-raw,framerate=%5/1")
                .arg(std::max(0, s.area.left()))
                .arg(std::max(0, s.area.top()))
                .arg(std::max(0, s.area.right()))
                .arg(std::max(0, s.area.bottom()))
                .arg(fps);
    QString description =
        source + QStringLiteral(" ! queue ! videoconvert ! videoscale ! "
                                "video/x-raw,format=I420,width=%1,height=%2 ! x264enc tune=zerolatency "
                                "speed-preset=ultrafast key-int-max=%3 ! h264parse ! queue name=kept ! mp4mux name=mux "
                                "start-gap-threshold=1000000000 ! filesink name=file")
                     .arg(std::max(2, s.size.width()))
                     .arg(std::max(2, s.size.height()))
                     .arg(fps);
    const auto audioBranch = [](const char* name) {
        return QStringLiteral(
                   " pulsesrc name=%1 ! audioconvert ! audioresample ! audio/x-raw,rate=48000,channels=2 ! "
                   "queue ! avenc_aac bitrate=160000 ! aacparse ! queue ! mux.")
            .arg(QLatin1String(name));
    };
    if (s.microphone)
        description += audioBranch("mic");
    if (s.systemAudio)
        description += audioBranch("system");
    return description;
}

// What a recording says when the media framework lacks one of the elements
// above: the Debian package that brings it (the encoders are recommended,
// not required, by tallyo's package).
inline QString missingElementText(const QString& element) {
    static const struct {
        const char* element;
        const char* package;
    } packages[] = {
        {"x264enc", "gstreamer1.0-plugins-ugly"}, {"h264parse", "gstreamer1.0-plugins-bad"},
        {"avenc_aac", "gstreamer1.0-libav"},      {"avdec_aac", "gstreamer1.0-libav"},
        {"aacparse", "gstreamer1.0-plugins-good"}, {"mp4mux", "gstreamer1.0-plugins-good"},
        {"qtdemux", "gstreamer1.0-plugins-good"}, {"ximagesrc", "gstreamer1.0-plugins-good"},
        {"pulsesrc", "gstreamer1.0-pulseaudio"},  {"pipewiresrc", "gstreamer1.0-pipewire"},
    };
    for (const auto& p : packages)
        if (element == QLatin1String(p.element))
            return QStringLiteral("Recording needs GStreamer's %1: install the package %2")
                .arg(element, QLatin1String(p.package));
    return QStringLiteral("Recording needs GStreamer's %1, which is not installed").arg(element);
}
