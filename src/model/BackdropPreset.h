#pragma once

#include "model/Json.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

// A saved ambient mix: layer id to level 0...1. It lives in the settings, so
// the record belongs to the data model; the sound engine reads it.
struct BackdropPreset {
    QUuid id;
    QString name;
    QString symbol;
    QMap<QString, double> mix;

    bool operator==(const BackdropPreset&) const = default;

    // The eight built-in presets, with fresh ids at every call.
    static QList<BackdropPreset> makeBuiltIn();
};

QJsonObject toJson(const BackdropPreset& p);
template <> BackdropPreset fromJson<BackdropPreset>(const QJsonValue& v);
