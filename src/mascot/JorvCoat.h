#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

// The mascot's palette: one colour per role, read by every drawing routine
// instead of naming colours itself.
struct JorvCoat {
    QColor base;      // main fur
    QColor shade;     // darker fur: back, far-side limbs, top of the body gradient
    QColor light;     // lighter fur: lower end of the body and head gradients
    QColor bib;       // muzzle, chest ruff, belly, paws
    QColor innerEar;  // inside of the ears
    QColor irisLight; // light tone of the eyes
    QColor irisDark;  // dark tone of the eyes
    QColor nose;
    QColor outline; // contours, always drawn with partial opacity
    QColor whisker;
    std::optional<QColor> stripe; // tabby stripes
    std::optional<QColor> points; // colour-point markings

    bool operator==(const JorvCoat&) const = default;

    // The coat of this name; every unknown name (case matters) is the tabby.
    static JorvCoat named(const QString& name);
    // The five names in the order the coat picker offers them.
    static const QStringList& names();
};

// "#RRGGBB" as an opaque sRGB colour. The first character is dropped unread;
// text that does not scan as hexadecimal gives black, and only the low 24 bits
// of a longer number count.
QColor coatColor(const QString& hex);
