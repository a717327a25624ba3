#pragma once

#include <QString>

#include <optional>

// The unit answer of the quick-capture bar: «5 km in mi», «100 f to c»,
// «8 fl oz as ml», «2 hours into min».
class UnitConverter {
public:
    struct Conversion {
        double value = 0;
        QString symbol; // of the target unit
        bool operator==(const Conversion&) const = default;
    };

    // The three parts of a conversion question, as typed.
    struct Query {
        QString number;
        QString from;
        QString to;
        bool operator==(const Query&) const = default;
    };

    // Nothing when the text is no conversion, a word is unknown, the units
    // measure different things or are the same unit, or the result is not finite.
    static std::optional<Conversion> convert(const QString& text);

    // Splits «<number> <unit> in|to|as|into <unit>» (the whole text, trimmed).
    // The source unit is the shortest run that lets the rest match, so a unit
    // may hold a space («fl oz») and «12 in in cm» reads inches.
    static std::optional<Query> split(const QString& text);
};
