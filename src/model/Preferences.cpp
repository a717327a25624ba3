#include "model/Preferences.h"

#include <string_view>
#include <type_traits>

const QStringList& Preferences::builtInAffirmations() {
    static const QStringList lines{
        QStringLiteral("One thing at a time. This thing, right now."),
        QStringLiteral("Progress, not perfection."),
        QStringLiteral("I've done hard things before. I can do this one too."),
        QStringLiteral("My worth isn't measured by my to-do list."),
        QStringLiteral("Unclench your jaw. Drop your shoulders. Breathe."),
        QStringLiteral("Small steps still move me forward."),
        QStringLiteral("Done is better than perfect."),
        QStringLiteral("I don't have to earn my rest."),
        QStringLiteral("I trust myself to figure it out."),
        QStringLiteral("Mistakes mean I'm learning."),
        QStringLiteral("I bring something no one else can."),
        QStringLiteral("Focus on what I can control."),
        QStringLiteral("I don't have to do it all today."),
        QStringLiteral("I'm proud of how far I've come."),
        QStringLiteral("Every expert was once a beginner."),
        QStringLiteral("Slow is smooth. Smooth is fast."),
        QStringLiteral("This feeling is temporary."),
        QStringLiteral("I am capable, calm and ready."),
        QStringLiteral("Be as kind to yourself as you are to others."),
        QStringLiteral("The best time to start is now."),
    };
    return lines;
}

namespace {

namespace legacy {
constexpr const char* showCat = "showCat";
constexpr const char* waterReminder = "waterReminder";
constexpr const char* waterMinutes = "waterMinutes";
constexpr const char* walkReminder = "walkReminder";
constexpr const char* walkMinutes = "walkMinutes";
} // namespace legacy

std::optional<QString> findKey(const QStringList& keys, QStringView text) {
    for (const QString& key : keys)
        if (key == text)
            return key;
    return std::nullopt;
}

// Reading one value of each field type. `key` names the field in errors.

void read(const QJsonValue& v, const char* key, QString& out) {
    out = json::toString(v, key);
}
void read(const QJsonValue& v, const char* key, bool& out) {
    out = json::toBoolean(v, key);
}
void read(const QJsonValue& v, const char* key, qint64& out) {
    out = json::toInteger(v, key);
}
void read(const QJsonValue& v, const char* key, double& out) {
    out = json::toNumber(v, key);
}
void read(const QJsonValue& v, const char* key, std::optional<QUuid>& out) {
    out = json::toUuid(v, key);
}

void read(const QJsonValue& v, const char* key, QStringList& out) {
    QStringList items;
    for (const QJsonValue& item : json::array(v, key))
        items.append(json::toString(item, key));
    out = items;
}

template <class T> void read(const QJsonValue& v, const char* key, QList<T>& out) {
    out = json::list<T>(json::array(v, key));
}

// Reminders read leniently; all of them share the one moment of reading.
void read(const QJsonValue& v, const char* key, QList<CustomReminder>& out, const QDateTime& now) {
    QList<CustomReminder> reminders;
    for (const QJsonValue& item : json::array(v, key))
        reminders.append(customReminderFromJson(item, now));
    out = reminders;
}

template <class T> T readMapValue(const QJsonValue& v, const char* key) {
    if constexpr (std::is_same_v<T, double>)
        return json::toNumber(v, key);
    else if constexpr (std::is_same_v<T, QUuid>)
        return json::toUuid(v, key);
    else
        return fromJson<T>(v);
}

// Entries are kept whatever their keys: a key that names no known kind,
// action or part of the day is carried through untouched.
template <class T> void read(const QJsonValue& v, const char* key, QMap<QString, T>& out) {
    const QJsonObject o = json::object(v, key);
    QMap<QString, T> map;
    for (auto it = o.begin(); it != o.end(); ++it)
        map.insert(it.key(), readMapValue<T>(it.value(), key));
    out = map;
}

// Writing one value of each field type.

QJsonValue write(const QString& v) {
    return v;
}
QJsonValue write(bool v) {
    return v;
}
QJsonValue write(qint64 v) {
    return v;
}
QJsonValue write(double v) {
    return v;
}
QJsonValue write(const QUuid& v) {
    return json::uuidText(v);
}
QJsonValue write(const QStringList& v) {
    return QJsonArray::fromStringList(v);
}

template <class T> QJsonValue write(const QList<T>& items) {
    return json::arrayOf(items, [](const T& item) { return toJson(item); });
}

template <class T> QJsonValue writeMapValue(const T& v) {
    if constexpr (std::is_same_v<T, double> || std::is_same_v<T, QUuid>)
        return write(v);
    else
        return toJson(v);
}

template <class T> QJsonValue write(const QMap<QString, T>& map) {
    QJsonObject o;
    for (auto it = map.begin(); it != map.end(); ++it)
        o.insert(it.key(), writeMapValue(it.value()));
    return o;
}

// The health breaks of the time before the per-kind map: an on/off key and an
// optional minutes key per kind. An entry already in the map wins.
void carryOverHealthBreak(const QJsonObject& o, QMap<QString, HealthPref>& health, const QString& kind,
                          const char* onKey, const char* minutesKey, qint64 defaultMinutes) {
    if (health.contains(kind))
        return;
    const std::optional<bool> on = json::optBoolean(o, onKey);
    if (!on)
        return;
    const qint64 minutes = json::optInteger(o, minutesKey).value_or(defaultMinutes);
    health.insert(kind, HealthPref{*on, minutes});
}

template <class F> bool isField(const F& field, const auto& other) {
    return static_cast<const void*>(&field) == static_cast<const void*>(&other);
}

} // namespace

const QStringList& Preferences::CodingKeys::all() {
    static const QStringList keys = [] {
        QStringList out;
        const Preferences p;
        forEachField(p, [&](const char* key, const auto&) { out.append(QString::fromLatin1(key)); });
        return out;
    }();
    return keys;
}

std::optional<QString> Preferences::CodingKeys::fromText(QStringView text) {
    return findKey(all(), text);
}

const QStringList& Preferences::LegacyKeys::all() {
    static const QStringList keys{
        QString::fromLatin1(legacy::showCat),      QString::fromLatin1(legacy::waterReminder),
        QString::fromLatin1(legacy::waterMinutes), QString::fromLatin1(legacy::walkReminder),
        QString::fromLatin1(legacy::walkMinutes),
    };
    return keys;
}

std::optional<QString> Preferences::LegacyKeys::fromText(QStringView text) {
    return findKey(all(), text);
}

QJsonObject toJson(const Preferences& p) {
    QJsonObject o;
    Preferences::forEachField(p, [&](const char* key, const auto& field) {
        using T = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<T, std::optional<QUuid>>) {
            if (field)
                o.insert(QLatin1String(key), write(*field));
        } else {
            o.insert(QLatin1String(key), write(field));
        }
    });
    return o;
}

Preferences preferencesFromJson(const QJsonValue& v, const QDateTime& now) {
    const QJsonObject o = json::object(v, "settings");
    // Starts as the defaults, so a missing or null key keeps its default.
    Preferences p;
    Preferences::forEachField(p, [&](const char* key, auto& field) {
        using T = std::decay_t<decltype(field)>;
        const std::optional<QJsonValue> value = json::present(o, key);
        if (value) {
            if constexpr (std::is_same_v<T, QList<CustomReminder>>)
                read(*value, key, field, now);
            else
                read(*value, key, field);
        }

        if (isField(field, p.showJorv) && !value) {
            if (const std::optional<bool> showCat = json::optBoolean(o, legacy::showCat))
                p.showJorv = *showCat;
        } else if (isField(field, p.health)) {
            // Default minutes of the two kinds that had legacy keys.
            carryOverHealthBreak(o, p.health, QStringLiteral("water"), legacy::waterReminder,
                                 legacy::waterMinutes, 120);
            carryOverHealthBreak(o, p.health, QStringLiteral("walk"), legacy::walkReminder,
                                 legacy::walkMinutes, 60);
        } else if (isField(field, p.telegramAllowedChats) && !value) {
            // The single linked chat of files from before the list (whitespace
            // counts as an id). Every save writes the list, so a present empty
            // list is one the user emptied: refilling it would give a removed
            // chat its control of the computer back.
            if (!p.telegramOwnerChatID.isEmpty())
                p.telegramAllowedChats = {
                    TelegramContact{p.telegramOwnerChatID, QStringLiteral("Linked chat")}};
        }
    });
    return p;
}

template <> Preferences fromJson<Preferences>(const QJsonValue& v) {
    return preferencesFromJson(v, QDateTime::currentDateTimeUtc());
}
