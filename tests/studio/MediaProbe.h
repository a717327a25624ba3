#pragma once

#include <QImage>
#include <QString>

#include <utility>

// What a media file holds, read by GStreamer's discoverer.
struct MediaProbe {
    bool readable = false;
    double seconds = 0;
    int h264Tracks = 0;
    int otherVideoTracks = 0;
    int aacStereoTracks = 0; // MPEG-4 AAC, 2 channels, 48 kHz
    int otherAudioTracks = 0;
    int width = 0;
    int height = 0;
    QString error;

    static MediaProbe of(const QString& path);
    // The first and the last picture of the file's video track, decoded;
    // null images when it has none or cannot be read.
    static std::pair<QImage, QImage> endFrames(const QString& path);
};
