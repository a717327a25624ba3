#pragma once

#include "ai_usage/AIUsageEnvironment.h"
#include "ai_usage/AIUsageRecords.h"

#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>

class ClaudeAPI;

// The model behind the AI page: both provider cards' states, the time of the
// last refresh and the book of remembered accounts, plus the reset watch.
// Main thread; a refresh fetches both providers at once on worker threads.
class AIUsageMonitor : public QObject {
    Q_OBJECT
public:
    explicit AIUsageMonitor(AIUsageEnvironment environment, QObject* parent = nullptr);
    ~AIUsageMonitor() override;

    const ProviderState& claude() const { return claude_; }
    const ProviderState& codex() const { return codex_; }
    const ProviderState& state(Provider p) const { return p == Provider::claude ? claude_ : codex_; }
    std::optional<QDateTime> lastRefresh() const { return lastRefresh_; }
    const AccountBook& book() const { return book_; }
    bool inFlight() const { return inFlight_; }
    const AIUsageEnvironment& environment() const { return env_; }

    // Receives reset alert texts.
    std::function<void(const QString&)> onReset;

    // At most one at a time; unforced ones at least 60 s apart, except the
    // first after Claude was linked while its card asks to connect.
    void refresh(bool linked, bool force);
    static constexpr double refreshSpacing = 60;

    std::optional<QString> currentEmail(Provider p) const;
    // Of the provider's saved accounts, all but the signed-in one, newest first.
    QList<SavedAccount> otherAccounts(Provider p) const;
    void forget(const SavedAccount& account);

    QDateTime noteCurrentAccount(Provider p, const std::optional<QString>& email);
    void apply(const ProviderState& state, Provider p, const std::optional<QString>& email);

    bool claudeInstalled() const;
    bool codexInstalled() const;
    std::optional<QString> claudeEmail() const;
    std::optional<QString> codexEmail() const;

    // Every 30 s, the resets since the previous check.
    void startResetWatch();
    void checkResets();
    bool resetWatchRunning() const { return resetWatch_.isActive(); }

    // Stable sort newest first by `usage.asOf`, missing dates last.
    static QList<SavedAccount> newestFirst(QList<SavedAccount> accounts);
    // The alert for the resets in (since, now], if any.
    static std::optional<QString> resetAlert(const AccountBook& book, const QDateTime& since,
                                             const QDateTime& now);

Q_SIGNALS:
    void changed();
    void refreshFinished();

private:
    struct Pending;
    void fetchProviders(std::shared_ptr<Pending> pending);
    void finish(const std::shared_ptr<Pending>& pending);
    void setBook(AccountBook book);

    AIUsageEnvironment env_;
    std::shared_ptr<ClaudeAPI> api_;
    ProviderState claude_;
    ProviderState codex_;
    std::optional<QDateTime> lastRefresh_;
    AccountBook book_;
    bool inFlight_ = false;
    QTimer resetWatch_;
    QDateTime lastResetCheck_;
    QThreadPool pool_;
};
