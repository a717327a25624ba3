#pragma once

#include <QRectF>
#include <QString>

#include <optional>

// What a recording captures: one whole display (by its index among the
// screens) or one window (by its X window id).
struct CaptureSource {
    enum class Kind { display, window };
    Kind kind = Kind::display;
    quint64 id = 0;

    static CaptureSource display(quint64 id) { return {Kind::display, id}; }
    static CaptureSource window(quint64 id) { return {Kind::window, id}; }
    bool operator==(const CaptureSource&) const = default;

    // Where a source lies: the screen to record on (and to count down and
    // show the bubble on) and, for a window, its rectangle cut to that
    // screen. Global desktop coordinates.
    struct Target {
        QRectF screen;
        QRectF visibleScreen;
        double scale = 1.0; // device pixels per point on that screen
        std::optional<QRectF> rect;
        bool operator==(const Target&) const = default;
    };
};
