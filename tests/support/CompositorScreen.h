#pragma once

#include <QImage>
#include <QProcess>

// What a wlroots compositor (sway) shows, in its output's pixels, read
// through grim; null when it cannot be read.
inline QImage compositorScreen() {
    QProcess grim;
    grim.start("grim", {"-t", "ppm", "-"});
    if (!grim.waitForFinished(10000))
        return {};
    QImage image;
    image.loadFromData(grim.readAllStandardOutput(), "PPM");
    return image;
}
