/*
 * Converts saved logins to and from JSON text and decides when two logins are equal. On the way
 * out credentialsToJson builds one object per login through toObject; on the way in
 * credentialsFromJson parses the array and hands its entries to fromObject, which checks them
 * field by field. The helpers report trouble by throwing, and the two list functions turn that
 * into nullopt, so a caller gets the whole list or nothing. A key added to toObject needs its
 * counterpart in fromObject, or the value is lost on the next load.
 */
#include "passwords/Credential.h"

#include "model/Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Only the "Z" form is read; the data file's reader also takes offsets.
QDateTime strictDate(const QJsonObject& o, const char* key) {
    const QString text = json::string(o, key);
    // The length check refuses fractions and offsets before parsing: 2025-03-01T09:30:00Z has
    // exactly 20 characters, while 2025-03-01T09:30:00.5Z has 22.
    if (text.size() != 20 || !text.endsWith(u'Z'))
        throw DecodeError(QStringLiteral("%1 is not a UTC date").arg(QLatin1String(key)));
    const std::optional<QDateTime> moment = json::dateFromText(text);
    if (!moment)
        throw DecodeError(QStringLiteral("%1 is not a date").arg(QLatin1String(key)));
    return *moment;
}

QJsonObject toObject(const Credential& c) {
    QJsonObject o;
    o.insert(QStringLiteral("id"), json::uuidText(c.id));
    o.insert(QStringLiteral("title"), c.title);
    o.insert(QStringLiteral("website"), c.website);
    o.insert(QStringLiteral("username"), c.username);
    o.insert(QStringLiteral("password"), c.password);
    o.insert(QStringLiteral("notes"), c.notes);
    o.insert(QStringLiteral("createdAt"), json::dateText(c.createdAt));
    o.insert(QStringLiteral("updatedAt"), json::dateText(c.updatedAt));
    // The key is left out for a login that was never filled; fromObject then leaves the date
    // unset.
    if (c.lastFilledAt)
        o.insert(QStringLiteral("lastFilledAt"), json::dateText(*c.lastFilledAt));
    QJsonArray history;
    for (const Credential::Previous& p : c.history)
        history.append(QJsonObject{{QStringLiteral("password"), p.password},
                                   {QStringLiteral("retiredAt"), json::dateText(p.retiredAt)}});
    o.insert(QStringLiteral("history"), history);
    return o;
}

Credential fromObject(const QJsonObject& o) {
    Credential c;
    const QString id = json::string(o, "id");
    const std::optional<QUuid> uuid = json::uuidFromText(id);
    if (!uuid)
        throw DecodeError(QStringLiteral("id is not a UUID"));
    c.id = *uuid;
    c.title = json::string(o, "title");
    c.website = json::string(o, "website");
    c.username = json::string(o, "username");
    c.password = json::string(o, "password");
    c.notes = json::string(o, "notes");
    c.createdAt = strictDate(o, "createdAt");
    c.updatedAt = strictDate(o, "updatedAt");
    if (json::present(o, "lastFilledAt"))
        c.lastFilledAt = strictDate(o, "lastFilledAt");
    for (const QJsonValue& entry : json::array(o, "history")) {
        const QJsonObject p = json::object(entry, "history entry");
        c.history.append({json::string(p, "password"), strictDate(p, "retiredAt")});
    }
    return c;
}

} // namespace

bool sameText(const QString& a, const QString& b) {
    if (a == b)
        return true;
    // An é can be one code point or an e plus a combining accent. The plain comparison sees 1 and
    // 2 characters, but the decomposed forms are equal.
    return a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
}

bool Credential::Previous::operator==(const Previous& other) const {
    return sameText(password, other.password) && retiredAt == other.retiredAt;
}

// Only the texts are compared loosely; ids and dates must match exactly, and the history must
// agree in length and order.
bool Credential::operator==(const Credential& other) const {
    return id == other.id && sameText(title, other.title) && sameText(website, other.website) &&
           sameText(username, other.username) && sameText(password, other.password) &&
           sameText(notes, other.notes) && createdAt == other.createdAt && updatedAt == other.updatedAt &&
           lastFilledAt == other.lastFilledAt && history == other.history;
}

Credential Credential::make(const QDateTime& now) {
    Credential c;
    c.id = QUuid::createUuid();
    c.createdAt = now;
    c.updatedAt = now;
    return c;
}

std::optional<QByteArray> credentialsToJson(const QList<Credential>& credentials) {
    QJsonArray list;
    try {
        for (const Credential& c : credentials)
            list.append(toObject(c));
    } catch (const EncodeError&) {
        // One login that cannot be encoded drops the whole result, so a partial list is never
        // returned. An empty list is not a failure and gives [].
        return std::nullopt;
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

std::optional<QList<Credential>> credentialsFromJson(const QByteArray& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // Empty text fails here as a parse error, unlike [], which gives an empty list.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    try {
        QList<Credential> list;
        for (const QJsonValue& value : document.array())
            list.append(fromObject(json::object(value, "login")));
        return list;
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}
