/*
 * Turns a coat name into a palette. The five coats are constant tables of hex strings; named()
 * picks one by exact comparison and build() parses its entries into colours anew on every call, so
 * nothing is cached. A null entry stands for a default: white whiskers, or no stripes or points.
 */
#include "mascot/JorvCoat.h"

#include "ui/Colors.h"

QColor coatColor(const QString& hex) {
    // The first character is the "#", whatever it is.
    return colorFromRgbNumber(scanHexNumber(QStringView(hex).mid(1)));
}

namespace {

// The tables below fill this by position, so a field added or moved here shifts the entries of
// every coat.
struct CoatHex {
    const char* base;
    const char* shade;
    const char* light;
    const char* bib;
    const char* innerEar;
    const char* irisLight;
    const char* irisDark;
    const char* nose;
    const char* outline;
    const char* whisker; // nullptr: stock white
    const char* stripe;  // nullptr: none
    const char* points;  // nullptr: none
};

constexpr CoatHex tabby{"#EFA04E", "#CC7A2C", "#F9CC8E", "#FBF3E6", "#F4A6B0", "#B5DB63",
                        "#5E8F2A", "#E77F8E", "#6B3A17", nullptr,   "#B4622A", nullptr};
constexpr CoatHex silver{"#AAB0BA", "#858A95", "#D3D6DC", "#F2F3F5", "#EBA7B2", "#F3D26A",
                         "#B8862A", "#D98A96", "#3B3E45", nullptr,   "#5B606B", nullptr};
constexpr CoatHex snow{"#F4F1EA", "#D6CFC2", "#FFFFFF", "#FFFFFF", "#F5B0BC", "#9ED4F2",
                       "#3E86B8", "#EE98A7", "#8A8378", "#BDB6AA", nullptr,   nullptr};
constexpr CoatHex midnight{"#2F2E35", "#1F1E24", "#4A4953", "#3C3B44", "#6E4C58", "#E4F07A",
                           "#8FA832", "#4E3C44", "#6A6977", "#9A99A6", nullptr,   nullptr};
constexpr CoatHex siamese{"#EFE4D2", "#D6C3A6", "#FBF6EC", "#F8F1E5", "#8C6B5F", "#9CD0F5",
                          "#3A78BC", "#3E2E28", "#6E5A48", nullptr,   nullptr,   "#4E3A2F"};

QColor color(const char* hex) {
    return coatColor(QString::fromLatin1(hex));
}

std::optional<QColor> optionalColor(const char* hex) {
    // An absent marking has to stay an empty optional, since any parsed text, even a bad one,
    // gives a colour.
    if (!hex)
        return std::nullopt;
    return color(hex);
}

JorvCoat build(const CoatHex& h) {
    // Positional again, following the field order of JorvCoat: the first ten are all QColor, so
    // the compiler accepts two that are swapped.
    return JorvCoat{color(h.base),           color(h.shade),
                    color(h.light),          color(h.bib),
                    color(h.innerEar),       color(h.irisLight),
                    color(h.irisDark),       color(h.nose),
                    color(h.outline),        h.whisker ? color(h.whisker) : QColor(Qt::white),
                    optionalColor(h.stripe), optionalColor(h.points)};
}

} // namespace

JorvCoat JorvCoat::named(const QString& name) {
    if (name == u"silver")
        return build(silver);
    if (name == u"snow")
        return build(snow);
    if (name == u"midnight")
        return build(midnight);
    if (name == u"siamese")
        return build(siamese);
    return build(tabby);
}

const QStringList& JorvCoat::names() {
    // "tabby" is listed although named() never tests for it: it gets there through the fallback.
    static const QStringList list = {QStringLiteral("tabby"), QStringLiteral("silver"),
                                     QStringLiteral("snow"), QStringLiteral("midnight"),
                                     QStringLiteral("siamese")};
    return list;
}
