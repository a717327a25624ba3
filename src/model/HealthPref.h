/*
 * A switch and its minutes, kept together and stored as one JSON object.
 */
#pragma once

#include "model/Json.h"

struct HealthPref {
    bool on = false;
    qint64 minutes = 0;
    bool operator==(const HealthPref&) const = default;
};

QJsonObject toJson(const HealthPref& h);
template <> HealthPref fromJson<HealthPref>(const QJsonValue& v);
