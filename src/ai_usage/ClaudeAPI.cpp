#include "ai_usage/ClaudeAPI.h"

#include "ai_usage/ClaudeLimits.h"
#include "platform/Clock.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

ClaudeAPI::ClaudeAPI(AIUsageEnvironment environment)
    : env_(std::move(environment)), notBefore_(distantPast()), usageEndpointBlockedUntil_(distantPast()) {}

QDateTime ClaudeAPI::now() const {
    return env_.clock->now();
}

std::optional<ProviderUsage> ClaudeAPI::lastGood() {
    std::lock_guard lock(mutex_);
    return lastGood_;
}

ProviderState ClaudeAPI::fetch(const std::optional<QString>& account) {
    std::lock_guard lock(mutex_);
    const QDateTime now = this->now();
    if (account != lastAccount_) {
        lastAccount_ = account;
        lastGood_.reset();
        lastResult_.reset();
        lastCall_.reset();
        notBefore_ = distantPast();
        usageEndpointBlockedUntil_ = distantPast();
    }
    const bool fresh = lastCall_ && lastCall_->msecsTo(now) < qint64(cacheSeconds * 1000);
    if (lastResult_ && (now < notBefore_ || (fresh && !lastResult_->is(ProviderState::Kind::signedOut))))
        return *lastResult_;
    lastCall_ = now;
    ProviderState result = load(now);
    lastResult_ = result;
    if (result.is(ProviderState::Kind::ok)) {
        ProviderUsage kept = result.usage;
        kept.source = ProviderUsage::Source::cached;
        lastGood_ = kept;
    }
    return result;
}

QNetworkRequest ClaudeAPI::request(const QString& path, const ClaudeUsage::Creds& creds) const {
    QUrl url = env_.claudeBase;
    url.setPath(url.path().chopped(url.path().endsWith(u'/') ? 1 : 0) + path);
    QNetworkRequest r(url);
    r.setRawHeader("Authorization", "Bearer " + creds.token.toUtf8());
    r.setRawHeader("anthropic-beta", "oauth-2025-04-20");
    return r;
}

ProviderState ClaudeAPI::load(const QDateTime& now) {
    const auto creds =
        ClaudeUsage::loadCreds(env_.secrets ? &env_.secrets() : nullptr, env_.home, now, keychainDenied_);
    if (!creds)
        return keychainDenied_ ? ProviderState::failed(refusedText)
                               : ProviderState::of(ProviderState::Kind::signedOut);
    if (now >= usageEndpointBlockedUntil_) {
        QNetworkRequest r = request(QStringLiteral("/api/oauth/usage"), *creds);
        r.setRawHeader("Accept", "application/json");
        const FetchResult answer = AIUsageRequest::fetchJSON(r, env_.cancelled);
        if (const auto* object = std::get_if<QJsonObject>(&answer)) {
            const auto windows = ClaudeUsage::parseUsage(*object, QStringLiteral("utilization"), this->now());
            if (!windows.isEmpty())
                return ProviderState::ok({creds->plan, windows, std::nullopt, ProviderUsage::Source::live});
        } else {
            usageEndpointBlockedUntil_ = this->now().addSecs(qint64(usagePauseSeconds));
        }
    }
    return probeMessages(*creds);
}

ProviderState ClaudeAPI::probeMessages(const ClaudeUsage::Creds& creds) {
    QNetworkRequest r = request(QStringLiteral("/v1/messages"), creds);
    r.setRawHeader("anthropic-version", "2023-06-01");
    r.setRawHeader("Content-Type", "application/json");
    const QJsonObject body{
        {"model", "claude-haiku-4-5-20251001"},
        {"max_tokens", 1},
        {"messages", QJsonArray{QJsonObject{{"role", "user"}, {"content", "hi"}}}},
    };
    const HttpAnswer answer = sendBlocking(r, "POST", QJsonDocument(body).toJson(QJsonDocument::Compact),
                                           messagesTimeoutMs, env_.cancelled);
    if (answer.transportError)
        return handleFailure(TransportError{*answer.transportError});
    if (answer.status == 0)
        return handleFailure(
            UsageError{UsageError::Kind::message, std::nullopt, QStringLiteral("Unexpected reply")});
    if (answer.status == 401 || answer.status == 403)
        return handleFailure(UsageError{UsageError::Kind::signedOut, std::nullopt, {}});
    const auto windows = ClaudeUsage::parseRateLimitHeaders(
        [&](const QByteArray& name) { return answer.header(name); }, now());
    if (!windows.isEmpty())
        return ProviderState::ok({creds.plan, windows, std::nullopt, ProviderUsage::Source::live});
    if (answer.status == 429 || answer.status == 529)
        return handleFailure(
            UsageError{UsageError::Kind::rateLimited,
                       AIUsageRequest::decimal(QString::fromLatin1(answer.header("Retry-After"))),
                       {}});
    return handleFailure(
        UsageError{UsageError::Kind::message, std::nullopt,
                   QStringLiteral("Couldn't reach the server (") + QString::number(answer.status) + u')'});
}

ProviderState ClaudeAPI::handleFailure(const std::variant<UsageError, TransportError>& error) {
    if (const auto* transport = std::get_if<TransportError>(&error))
        return ProviderState::failed(QStringLiteral("Offline? ") + transport->description);
    const UsageError& e = std::get<UsageError>(error);
    switch (e.kind) {
    case UsageError::Kind::rateLimited:
        notBefore_ = now().addMSecs(qint64(std::max(e.retryAfter.value_or(0), busySeconds) * 1000));
        return ProviderState::failed(busyText);
    case UsageError::Kind::message:
        return ProviderState::failed(e.text);
    case UsageError::Kind::signedOut:
        return ProviderState::of(ProviderState::Kind::signedOut);
    }
    return ProviderState::failed(e.text);
}
