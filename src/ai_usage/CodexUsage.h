#pragma once

#include "ai_usage/AIUsageEnvironment.h"
#include "ai_usage/AIUsageRecords.h"

#include <QFileInfo>
#include <QJsonObject>

// Codex's plan limits: live from its usage endpoint with the tool's own
// ChatGPT sign-in ("auth.json"), or from the newest rate-limit event of its
// session logs.
namespace CodexUsage {

inline const QString noAuthText = QStringLiteral("Run `codex` and sign in with ChatGPT to see your limits.");
inline const QString apiKeyText =
    QStringLiteral("Codex is using an API key. Plan limits need a ChatGPT sign-in.");
inline const QString rejectedText =
    QStringLiteral("Codex's sign-in was rejected. Run `codex` once to renew it.");
inline const QString noLimitsText = QStringLiteral("No limits reported for this account.");

// On a worker thread: ok or failed.
ProviderState fetchLive(const AIUsageEnvironment& env);
ProviderState parseUsage(const QJsonObject& answer, const QDateTime& now);
std::optional<LimitWindow> window(const QString& name, const QJsonObject& rateLimit, const QDateTime& now);
std::optional<QString> planName(const QJsonValue& value);

struct LogFile {
    QString path;
    QDateTime modified; // the distant past when unknown
};
// Newest first; equal times keep the walk's order.
QList<LogFile> orderLogs(QList<LogFile> logs);
std::optional<ProviderUsage> fromSessionLogs(const AIUsageEnvironment& env);

} // namespace CodexUsage
