#include "model/TelegramContact.h"

QJsonObject toJson(const TelegramContact& c) {
    return QJsonObject{{QStringLiteral("id"), c.id}, {QStringLiteral("name"), c.name}};
}

template <> TelegramContact fromJson<TelegramContact>(const QJsonValue& v) {
    const QJsonObject o = json::object(v, "chat");
    // The chat id is text; a JSON number fails like any other wrong type.
    return TelegramContact{json::string(o, "id"), json::string(o, "name")};
}
