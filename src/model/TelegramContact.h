#pragma once

#include "model/Json.h"

#include <QString>

// A chat allowed to command the computer; the id is Telegram's chat id as text.
struct TelegramContact {
    QString id;
    QString name;
    bool operator==(const TelegramContact&) const = default;
};

QJsonObject toJson(const TelegramContact& c);
template <> TelegramContact fromJson<TelegramContact>(const QJsonValue& v);
