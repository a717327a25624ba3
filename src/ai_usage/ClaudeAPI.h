#pragma once

#include "ai_usage/AIUsageEnvironment.h"
#include "ai_usage/AIUsageRecords.h"
#include "ai_usage/ClaudeCredentials.h"
#include "ai_usage/UsageRequest.h"

#include <mutex>

// Claude's limits asked of the Claude service with Claude Code's sign-in: the
// OAuth usage endpoint, else a one-token Messages request whose headers carry
// the limits. One answer serves an account for three minutes; a busy service
// is left alone for at least five, a failing usage endpoint for half an hour.
// Its operations run one at a time, on worker threads.
class ClaudeAPI {
public:
    explicit ClaudeAPI(AIUsageEnvironment environment);

    static constexpr double cacheSeconds = 180;
    static constexpr double usagePauseSeconds = 1800;
    static constexpr double busySeconds = 300;
    static constexpr int messagesTimeoutMs = 20'000;
    static inline const QString busyText =
        QStringLiteral("Anthropic is busy right now. tallyo will try again in a few minutes.");
    static inline const QString refusedText =
        QStringLiteral("The keyring is locked or refused to let tallyo read Claude Code's sign-in. Use the "
                       "status line instead.");

    // `account`: the signed-in e-mail, when known. ok, failed or signedOut.
    ProviderState fetch(const std::optional<QString>& account);
    std::optional<ProviderUsage> lastGood();

private:
    ProviderState load(const QDateTime& now);
    ProviderState probeMessages(const ClaudeUsage::Creds& creds);
    ProviderState handleFailure(const std::variant<UsageError, TransportError>& error);
    QNetworkRequest request(const QString& path, const ClaudeUsage::Creds& creds) const;
    QDateTime now() const;

    AIUsageEnvironment env_;
    std::mutex mutex_;
    std::optional<ProviderUsage> lastGood_;
    std::optional<QDateTime> lastCall_;
    QDateTime notBefore_;
    std::optional<ProviderState> lastResult_;
    std::optional<QString> lastAccount_;
    QDateTime usageEndpointBlockedUntil_;
    bool keychainDenied_ = false;
};
