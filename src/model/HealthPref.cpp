/*
 * Converts a health break setting to and from JSON; reading throws if a key is missing or
 * mistyped.
 */
#include "model/HealthPref.h"

QJsonObject toJson(const HealthPref& h) {
    return QJsonObject{{QStringLiteral("on"), h.on}, {QStringLiteral("minutes"), h.minutes}};
}

template <> HealthPref fromJson<HealthPref>(const QJsonValue& v) {
    const QJsonObject o = json::object(v, "health break");
    return HealthPref{json::boolean(o, "on"), json::integer(o, "minutes")};
}
