#include "ai_usage/ClaudeCredentials.h"

#include "ai_usage/AIUsageRecords.h"
#include "ai_usage/UsageRequest.h"
#include "platform/NamedFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace ClaudeUsage {

QList<QString> orderKeychainServices(QList<ForeignSecrets::Item> items) {
    const QString exact = QLatin1String(keyringService);
    std::stable_sort(items.begin(), items.end(),
                     [&](const ForeignSecrets::Item& a, const ForeignSecrets::Item& b) {
                         const bool ae = a.value == exact;
                         const bool be = b.value == exact;
                         if (ae != be)
                             return ae;
                         return a.modified.value_or(distantPast()) > b.modified.value_or(distantPast());
                     });
    QList<QString> names;
    for (const auto& item : items)
        names.append(item.value);
    return names;
}

std::optional<Creds> parseCreds(const QByteArray& bytes, const QDateTime& now) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue oauth = doc.object().value(QStringLiteral("claudeAiOauth"));
    if (!oauth.isObject())
        return std::nullopt;
    const QJsonObject o = oauth.toObject();
    const QJsonValue token = o.value(QStringLiteral("accessToken"));
    if (!token.isString() || token.toString().isEmpty())
        return std::nullopt;
    Creds creds;
    creds.token = token.toString();
    if (const QJsonValue plan = o.value(QStringLiteral("subscriptionType")); plan.isString()) {
        QString p = plan.toString();
        if (!p.isEmpty())
            p[0] = p[0].toUpper();
        creds.plan = p;
    }
    // The same reading as every time value of the services.
    creds.expires = AIUsageRequest::date(o.value(QStringLiteral("expiresAt")));
    if (creds.expires && *creds.expires < now)
        return std::nullopt;
    return creds;
}

std::optional<Creds> loadCreds(ForeignSecrets* secrets, const QString& home, const QDateTime& now,
                               bool& keychainDenied) {
    if (secrets) {
        const QString attribute = QLatin1String(keyringAttribute);
        if (const auto items = secrets->list(attribute, QLatin1String(keyringService))) {
            keychainDenied = false;
            for (const QString& service : orderKeychainServices(*items)) {
                const ForeignSecrets::Secret secret = secrets->read(attribute, service);
                if (secret.status == ForeignSecrets::Status::refused) {
                    keychainDenied = true;
                    continue;
                }
                if (secret.status == ForeignSecrets::Status::found)
                    if (auto creds = parseCreds(secret.bytes, now))
                        return creds;
            }
        }
    }
    if (const auto bytes = namedFile::read(home + QStringLiteral("/.claude/.credentials.json"), jsonFileLimit))
        if (auto creds = parseCreds(*bytes, now))
            return creds;
    return std::nullopt;
}

} // namespace ClaudeUsage
