/*
 * Builds the stock ambient mixes and carries a mix to JSON and back. toJson and fromJson use the
 * same four keys, with the layer levels in a nested "mix" object, so a key changed on one side
 * must change on the other. The built-in list goes through one local helper that fills a record
 * from literals.
 */
#include "model/BackdropPreset.h"

namespace {

BackdropPreset preset(const QString& name, const char* symbol,
                      std::initializer_list<std::pair<const char*, double>> mix) {
    BackdropPreset p;
    // Equality compares ids too, so two lists from makeBuiltIn do not compare equal although names
    // and mixes match.
    p.id = QUuid::createUuid();
    p.name = name;
    p.symbol = QString::fromLatin1(symbol);
    for (const auto& [layer, level] : mix)
        p.mix.insert(QString::fromLatin1(layer), level);
    return p;
}

} // namespace

// Each level stands for its own layer and a mix need not add up to 1: Cabin totals 1.15, Seaside
// 0.9.
QList<BackdropPreset> BackdropPreset::makeBuiltIn() {
    return {
        preset(QStringLiteral("Rainy caf\u00e9"), "cup.and.saucer.fill", {{"rain", 0.55}, {"cafe", 0.45}}),
        preset(QStringLiteral("Cabin"), "flame.fill", {{"fire", 0.6}, {"rain", 0.35}, {"wind", 0.2}}),
        preset(QStringLiteral("Deep focus"), "brain.head.profile", {{"brown", 0.65}, {"focusBeats", 0.3}}),
        preset(QStringLiteral("Seaside"), "water.waves", {{"waves", 0.7}, {"wind", 0.2}}),
        preset(QStringLiteral("Night shift"), "moon.stars.fill",
               {{"crickets", 0.45}, {"wind", 0.25}, {"rain", 0.25}}),
        preset(QStringLiteral("Office hours"), "keyboard",
               {{"keyboard", 0.4}, {"cafe", 0.25}, {"fan", 0.35}}),
        preset(QStringLiteral("Commute"), "tram.fill", {{"train", 0.7}, {"rain", 0.2}}),
        preset(QStringLiteral("Quiet fan"), "fan.fill", {{"fan", 0.6}, {"pink", 0.25}}),
    };
}

QJsonObject toJson(const BackdropPreset& p) {
    QJsonObject mix;
    for (auto it = p.mix.cbegin(); it != p.mix.cend(); ++it)
        mix.insert(it.key(), it.value());
    return QJsonObject{
        {QStringLiteral("id"), json::uuidText(p.id)},
        {QStringLiteral("name"), p.name},
        {QStringLiteral("symbol"), p.symbol},
        {QStringLiteral("mix"), mix},
    };
}

template <> BackdropPreset fromJson<BackdropPreset>(const QJsonValue& v) {
    const QJsonObject o = json::object(v, "preset");
    BackdropPreset p;
    // These are the helpers for required members; no default stands in for a missing one.
    p.id = json::uuid(o, "id");
    p.name = json::string(o, "name");
    p.symbol = json::string(o, "symbol");
    const QJsonObject mix = json::object(o, "mix");
    for (auto it = mix.constBegin(); it != mix.constEnd(); ++it)
        p.mix.insert(it.key(), json::toNumber(it.value(), "mix"));
    return p;
}
