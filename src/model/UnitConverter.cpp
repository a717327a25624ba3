/*
 * Answers a typed unit question in two steps. split cuts the text into a number, a source unit and
 * a target unit without knowing whether the words name units; convert then looks both words up in
 * one table built from kUnits. The value goes from the source unit to the base unit of its
 * dimension and from there to the target, so a new unit needs one table row and no pairwise
 * factors. Every failure along the way ends in an empty result.
 */
#include "model/UnitConverter.h"

#include "model/TextScan.h"

#include <QHash>

#include <cmath>

using namespace quickentry;

namespace {

// Conversion stays within one dimension. The base unit of each is the row with factor 1 and offset
// 0: m, kg, K, L, m/s, B, s and m².
enum class Dimension { length, mass, temperature, volume, speed, storage, duration, area };

// value in the dimension's base unit = value × factor + offset.
struct Unit {
    Dimension dimension;
    double factor;
    double offset;
    const char16_t* symbol;
    const char16_t* words[7]; // ends at the first null
};

// Standard definitions: US customary volumes, decimal storage units.
constexpr Unit kUnits[] = {
    {Dimension::length, 0.001, 0, u"mm", {u"mm", u"millimeter", u"millimeters"}},
    {Dimension::length, 0.01, 0, u"cm", {u"cm", u"centimeter", u"centimeters"}},
    {Dimension::length, 1, 0, u"m", {u"m", u"meter", u"meters", u"metre", u"metres"}},
    {Dimension::length, 1000, 0, u"km", {u"km", u"kilometer", u"kilometers", u"kms"}},
    {Dimension::length, 0.0254, 0, u"in", {u"in", u"inch", u"inches", u"\""}},
    {Dimension::length, 0.3048, 0, u"ft", {u"ft", u"foot", u"feet", u"'"}},
    {Dimension::length, 0.9144, 0, u"yd", {u"yd", u"yard", u"yards"}},
    {Dimension::length, 1609.344, 0, u"mi", {u"mi", u"mile", u"miles"}},
    {Dimension::mass, 1e-6, 0, u"mg", {u"mg"}},
    {Dimension::mass, 0.001, 0, u"g", {u"g", u"gram", u"grams"}},
    {Dimension::mass, 1, 0, u"kg", {u"kg", u"kgs", u"kilo", u"kilos", u"kilogram", u"kilograms"}},
    {Dimension::mass, 0.45359237, 0, u"lb", {u"lb", u"lbs", u"pound", u"pounds"}},
    {Dimension::mass, 0.028349523125, 0, u"oz", {u"oz", u"ounce", u"ounces"}},
    {Dimension::mass, 6.35029318, 0, u"st", {u"st", u"stone", u"stones"}},
    {Dimension::temperature, 1, 273.15, u"°C", {u"c", u"°c", u"celsius"}},
    {Dimension::temperature, 5.0 / 9.0, 459.67 * 5.0 / 9.0, u"°F", {u"f", u"°f", u"fahrenheit"}},
    {Dimension::temperature, 1, 0, u"K", {u"k", u"kelvin"}},
    {Dimension::volume, 0.001, 0, u"mL", {u"ml", u"milliliter", u"milliliters"}},
    {Dimension::volume, 1, 0, u"L", {u"l", u"liter", u"liters", u"litre", u"litres"}},
    {Dimension::volume, 0.2365882365, 0, u"cup", {u"cup", u"cups"}},
    {Dimension::volume, 0.0295735295625, 0, u"fl oz", {u"floz", u"fl oz"}},
    {Dimension::volume, 3.785411784, 0, u"gal", {u"gal", u"gallon", u"gallons"}},
    {Dimension::volume, 0.01478676478125, 0, u"tbsp", {u"tbsp", u"tablespoon", u"tablespoons"}},
    {Dimension::volume, 0.00492892159375, 0, u"tsp", {u"tsp", u"teaspoon", u"teaspoons"}},
    {Dimension::speed, 1 / 3.6, 0, u"km/h", {u"kmh", u"km/h", u"kph"}},
    {Dimension::speed, 0.44704, 0, u"mph", {u"mph"}},
    {Dimension::speed, 1, 0, u"m/s", {u"m/s", u"mps"}},
    {Dimension::storage, 1, 0, u"B", {u"b", u"byte", u"bytes"}},
    {Dimension::storage, 1e3, 0, u"kB", {u"kb"}},
    {Dimension::storage, 1e6, 0, u"MB", {u"mb"}},
    {Dimension::storage, 1e9, 0, u"GB", {u"gb"}},
    {Dimension::storage, 1e12, 0, u"TB", {u"tb"}},
    {Dimension::duration, 1, 0, u"s", {u"s", u"sec", u"secs", u"second", u"seconds"}},
    {Dimension::duration, 60, 0, u"min", {u"min", u"mins", u"minute", u"minutes"}},
    {Dimension::duration, 3600, 0, u"hr", {u"h", u"hr", u"hrs", u"hour", u"hours"}},
    {Dimension::area, 1, 0, u"m²", {u"sqm", u"m²"}},
    {Dimension::area, 0.09290304, 0, u"ft²", {u"sqft", u"ft²"}},
    {Dimension::area, 4046.8564224, 0, u"ac", {u"acre", u"acres"}},
    {Dimension::area, 10000, 0, u"ha", {u"ha", u"hectare", u"hectares"}},
};

// Word -> unit, built on first use and only read afterwards.
const QHash<QString, const Unit*>& units() {
    // The values point into kUnits, which lives as long as the program, so convert can compare two
    // pointers to see whether both words name one unit. Words must be in lower case, because
    // convert lowers what was typed. insert replaces an earlier value, so a word repeated in a
    // later row would belong to that row.
    static const QHash<QString, const Unit*> table = [] {
        QHash<QString, const Unit*> h;
        for (const Unit& unit : kUnits)
            for (const char16_t* word : unit.words)
                if (word)
                    h.insert(QString::fromUtf16(word), &unit);
        return h;
    }();
    return table;
}

// [a-z°²"'/ ], letters in either case.
bool isUnitChar(QChar c) {
    const char16_t u = asciiLower(c);
    return (u >= u'a' && u <= u'z') || u == u'°' || u == u'²' || u == u'"' || u == u'\'' || u == u'/' ||
           u == u' ';
}

// Separators count wherever they stand, so «1.2.3» passes as a number here; whether it is one is
// decided later, when convert calls readDecimal.
bool isNumberChar(QChar c) {
    return isDigit(c) || c == u'.' || c == u',';
}

constexpr QLatin1StringView kConnectors[] = {QLatin1StringView("in"), QLatin1StringView("to"),
                                             QLatin1StringView("as"), QLatin1StringView("into")};

} // namespace

std::optional<UnitConverter::Query> UnitConverter::split(const QString& text) {
    // (-?[\d.,]+)\s*([a-z°²"'/ ]+?)\s+(?:in|to|as|into)\s+([a-z°²"'/ ]+), whole text,
    // read left to right in one pass: the first split that the rest accepts wins.
    const QStringView s(text);
    const qsizetype n = s.size();
    qsizetype i = 0;
    if (i < n && s[i] == u'-')
        ++i;
    const qsizetype digitsStart = i;
    while (i < n && isNumberChar(s[i]))
        ++i;
    if (i == digitsStart)
        return std::nullopt;
    const qsizetype numberEnd = i;
    const qsizetype unitStart = skipSpaces(s, numberEnd);

    // The target unit runs to the end, so it can start no earlier than the last
    // character that is not a unit character.
    qsizetype lastForeign = -1;
    // In «5 km in mi2» the last foreign character is the 2 at index 10. The target would start at
    // 8, before it, so the match is refused.
    for (qsizetype k = n - 1; k >= 0; --k)
        if (!isUnitChar(s[k])) {
            lastForeign = k;
            break;
        }

    // The source unit takes at least one character, which is why the first «in» of «12 in in cm»
    // is read as the unit and the second as the connector.
    qsizetype end = unitStart + 1;
    while (end <= n && isUnitChar(s[end - 1])) {
        if (end >= n || !isSpace(s[end])) {
            ++end;
            continue;
        }
        const qsizetype connector = skipSpaces(s, end);
        for (QLatin1StringView word : kConnectors) {
            if (!hasWordAt(s, connector, word))
                continue;
            const qsizetype after = connector + word.size();
            // The white space after the word tells «in» from «into»: in «2 hours into min» a hit
            // on «in» would be dropped because a t follows, and the loop goes on to the longer
            // word.
            if (after >= n || !isSpace(s[after]))
                continue;
            // \s+ gives back spaces only to a target that is nothing but spaces,
            // which names no unit; the trimmed text cannot end in one anyway.
            const qsizetype target = skipSpaces(s, after);
            if (target < n && target > lastForeign)
                return Query{s.left(numberEnd).toString(), s.mid(unitStart, end - unitStart).toString(),
                             s.mid(target).toString()};
        }
        // Every shorter split inside this run of white space meets the same
        // connector, so skip the run; a source unit holds plain spaces only.
        qsizetype k = end;
        while (k < connector && s[k] == u' ')
            ++k;
        if (k < connector)
            break;
        // In «8 fl oz as ml» the run after «fl» leads to «oz», which is no connector, so the unit
        // grows past the o and the next stop, before «as», yields «fl oz».
        end = connector + 1;
    }
    return std::nullopt;
}

std::optional<UnitConverter::Conversion> UnitConverter::convert(const QString& input) {
    const auto query = split(input.trimmed());
    if (!query)
        return std::nullopt;
    QString number = query->number;
    // Commas go wherever they stand: «1,500» becomes 1500 and «2,5» becomes 25.
    number.remove(u',');
    const auto value = readDecimal(number, false);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    const auto& table = units();
    // Only the ends are trimmed. Spaces inside a unit must match the table, so «fl  oz» with two
    // spaces finds nothing.
    const auto from = table.constFind(query->from.toLower().trimmed());
    const auto to = table.constFind(query->to.toLower().trimmed());
    if (from == table.cend() || to == table.cend())
        return std::nullopt;
    const Unit* a = *from;
    const Unit* b = *to;
    if (a == b || a->dimension != b->dimension)
        return std::nullopt;
    // 100 °F to °C: 100 × 5/9 + 255.372 = 310.928 K, and (310.928 − 273.15) / 1 = 37.778. The
    // target's offset must come off before the division, as the reverse of how it was added.
    const double base = *value * a->factor + a->offset;
    const double converted = (base - b->offset) / b->factor;
    // A finite input can still overflow on the way through the base unit, such as a number of 301
    // digits given in TB and multiplied by 1e12.
    if (!std::isfinite(converted))
        return std::nullopt;
    return Conversion{converted, QString::fromUtf16(b->symbol)};
}
