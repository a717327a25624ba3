#include "ai_usage/AIUsageMonitor.h"

#include "ai_usage/ClaudeAPI.h"
#include "ai_usage/ClaudeStatusLine.h"
#include "ai_usage/CodexUsage.h"
#include "platform/Clock.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using Kind = ProviderState::Kind;

struct AIUsageMonitor::Pending {
    bool claudeInstalled = false;
    bool codexInstalled = false;
    bool hooked = false;
    bool linked = false;
    std::optional<QString> claudeEmail;
    std::optional<QString> codexEmail;
    QDateTime sinceClaude;
    QDateTime sinceCodex;
    std::optional<ProviderState> claude;
    std::optional<ProviderState> codex;
    int waiting = 0;
};

AIUsageMonitor::AIUsageMonitor(AIUsageEnvironment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)), api_(std::make_shared<ClaudeAPI>(env_)),
      book_(loadBook(env_.dataDirectory)), lastResetCheck_(env_.clock->now()) {
    claude_ = ProviderState::of(Kind::absent);
    codex_ = ProviderState::of(Kind::absent);
    // The Claude and the Codex fetch overlap.
    pool_.setMaxThreadCount(2);
    resetWatch_.setInterval(30'000);
    resetWatch_.setTimerType(Qt::CoarseTimer);
    connect(&resetWatch_, &QTimer::timeout, this, &AIUsageMonitor::checkResets);
}

AIUsageMonitor::~AIUsageMonitor() {
    // Requests under way end now rather than at their time limits.
    env_.cancelled->store(true);
    pool_.waitForDone();
}

bool AIUsageMonitor::claudeInstalled() const {
    return QFileInfo::exists(env_.home + QStringLiteral("/.claude"));
}

bool AIUsageMonitor::codexInstalled() const {
    return QFileInfo::exists(env_.codexHome);
}

namespace {

std::optional<QString> lowered(const QJsonValue& v) {
    if (!v.isString() || v.toString().isEmpty())
        return std::nullopt;
    return v.toString().toLower();
}

} // namespace

std::optional<QString> AIUsageMonitor::claudeEmail() const {
    const auto account = readJsonObject(env_.claudeAccountPath());
    if (!account || !account->value("oauthAccount").isObject())
        return std::nullopt;
    return lowered(account->value("oauthAccount").toObject().value("emailAddress"));
}

std::optional<QString> AIUsageMonitor::codexEmail() const {
    const auto auth = readJsonObject(env_.codexHome + QStringLiteral("/auth.json"));
    if (!auth || !auth->value("tokens").isObject())
        return std::nullopt;
    const QJsonValue id = auth->value("tokens").toObject().value("id_token");
    if (!id.isString())
        return std::nullopt;
    const QStringList pieces = id.toString().split(u'.', Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    QByteArray payload = pieces[1].toLatin1();
    payload.replace('-', '+').replace('_', '/');
    while (payload.size() % 4)
        payload.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(*decoded);
    if (!doc.isObject())
        return std::nullopt;
    return lowered(doc.object().value("email"));
}

void AIUsageMonitor::refresh(bool linked, bool force) {
    if (inFlight_)
        return;
    const QDateTime now = env_.clock->now();
    if (!force && lastRefresh_ && lastRefresh_->msecsTo(now) < qint64(refreshSpacing * 1000) &&
        !(linked && claude_.is(Kind::needsConnect)))
        return;
    inFlight_ = true;
    lastRefresh_ = now;
    auto pending = std::make_shared<Pending>();
    pending->claudeInstalled = claudeInstalled();
    pending->codexInstalled = codexInstalled();
    pending->hooked = linked || ClaudeStatusLine::isInstalled(env_);
    pending->linked = linked;
    if (!pending->claudeInstalled)
        claude_ = ProviderState::of(Kind::absent);
    else if (!pending->hooked)
        claude_ = ProviderState::of(Kind::needsConnect);
    else if (!claude_.is(Kind::ok))
        claude_ = ProviderState::of(Kind::loading);
    if (!pending->codexInstalled)
        codex_ = ProviderState::of(Kind::absent);
    else if (!codex_.is(Kind::ok))
        codex_ = ProviderState::of(Kind::loading);
    Q_EMIT changed();

    // The e-mails are read off the main thread, the accounts noted on it.
    const AIUsageMonitor* self = this;
    pool_.start([self, pending] {
        if (pending->claudeInstalled)
            pending->claudeEmail = self->claudeEmail();
        if (pending->codexInstalled)
            pending->codexEmail = self->codexEmail();
        QMetaObject::invokeMethod(
            const_cast<AIUsageMonitor*>(self),
            [self, pending] {
                auto* monitor = const_cast<AIUsageMonitor*>(self);
                pending->sinceClaude = monitor->noteCurrentAccount(Provider::claude, pending->claudeEmail);
                pending->sinceCodex = monitor->noteCurrentAccount(Provider::codex, pending->codexEmail);
                monitor->fetchProviders(pending);
            },
            Qt::QueuedConnection);
    });
}

void AIUsageMonitor::fetchProviders(std::shared_ptr<Pending> pending) {
    const bool fetchClaude = pending->claudeInstalled && pending->hooked;
    pending->waiting = int(fetchClaude) + int(pending->codexInstalled);
    if (pending->waiting == 0) {
        finish(pending);
        return;
    }
    const AIUsageEnvironment env = env_;
    auto deliver = [this, pending] {
        QMetaObject::invokeMethod(
            this,
            [this, pending] {
                if (--pending->waiting == 0)
                    finish(pending);
            },
            Qt::QueuedConnection);
    };
    if (fetchClaude) {
        std::shared_ptr<ClaudeAPI> api = api_;
        pool_.start([env, api, pending, deliver] {
            pending->claude =
                ClaudeUsage::fetch(env, *api, pending->linked, pending->claudeEmail, pending->sinceClaude);
            deliver();
        });
    }
    if (pending->codexInstalled) {
        pool_.start([env, pending, deliver] {
            ProviderState live = CodexUsage::fetchLive(env);
            if (!live.is(Kind::ok)) {
                if (auto logs = CodexUsage::fromSessionLogs(env);
                    logs && logs->asOf.value_or(distantPast()) >= pending->sinceCodex)
                    live = ProviderState::ok(*logs);
            }
            pending->codex = live;
            deliver();
        });
    }
}

void AIUsageMonitor::finish(const std::shared_ptr<Pending>& pending) {
    if (pending->claude)
        claude_ = *pending->claude;
    if (pending->codex)
        codex_ = *pending->codex;
    if (pending->claude)
        apply(*pending->claude, Provider::claude, pending->claudeEmail);
    if (pending->codex)
        apply(*pending->codex, Provider::codex, pending->codexEmail);
    inFlight_ = false;
    Q_EMIT changed();
    Q_EMIT refreshFinished();
}

void AIUsageMonitor::setBook(AccountBook book) {
    book_ = std::move(book);
    saveBook(env_.dataDirectory, book_);
    Q_EMIT changed();
}

QDateTime AIUsageMonitor::noteCurrentAccount(Provider p, const std::optional<QString>& email) {
    if (!email)
        return distantPast();
    const QString key = providerRaw(p);
    const auto it = book_.current.constFind(key);
    if (it != book_.current.constEnd() && it->email == *email)
        return it->since;
    const QDateTime since = it == book_.current.constEnd() ? distantPast() : env_.clock->now();
    AccountBook book = book_;
    book.current.insert(key, {*email, since});
    setBook(std::move(book));
    return since;
}

void AIUsageMonitor::apply(const ProviderState& state, Provider p, const std::optional<QString>& email) {
    if (!email || !state.is(Kind::ok))
        return;
    ProviderUsage usage = state.usage;
    if (!usage.asOf)
        usage.asOf = env_.clock->now();
    usage.source = ProviderUsage::Source::cached;
    const SavedAccount account{p, *email, usage};
    AccountBook book = book_;
    const auto found = std::find_if(book.accounts.begin(), book.accounts.end(), [&](const SavedAccount& a) {
        return a.identity() == account.identity();
    });
    if (found != book.accounts.end()) {
        if (found->usage.asOf && *usage.asOf < *found->usage.asOf)
            return;
        if (*found == account)
            return;
        *found = account;
    } else {
        book.accounts.append(account);
    }
    setBook(std::move(book));
}

std::optional<QString> AIUsageMonitor::currentEmail(Provider p) const {
    const auto it = book_.current.constFind(providerRaw(p));
    if (it == book_.current.constEnd())
        return std::nullopt;
    return it->email;
}

QList<SavedAccount> AIUsageMonitor::newestFirst(QList<SavedAccount> accounts) {
    std::stable_sort(accounts.begin(), accounts.end(), [](const SavedAccount& a, const SavedAccount& b) {
        return a.usage.asOf.value_or(distantPast()) > b.usage.asOf.value_or(distantPast());
    });
    return accounts;
}

QList<SavedAccount> AIUsageMonitor::otherAccounts(Provider p) const {
    const auto current = currentEmail(p);
    QList<SavedAccount> others;
    for (const SavedAccount& a : book_.accounts)
        if (a.provider == p && (!current || a.email != *current))
            others.append(a);
    return newestFirst(others);
}

void AIUsageMonitor::forget(const SavedAccount& account) {
    AccountBook book = book_;
    book.accounts.removeIf([&](const SavedAccount& a) { return a.identity() == account.identity(); });
    setBook(std::move(book));
}

void AIUsageMonitor::startResetWatch() {
    lastResetCheck_ = env_.clock->now();
    resetWatch_.start();
}

std::optional<QString> AIUsageMonitor::resetAlert(const AccountBook& book, const QDateTime& since,
                                                  const QDateTime& now) {
    QList<QPair<const SavedAccount*, const LimitWindow*>> hits;
    for (const SavedAccount& a : book.accounts)
        for (const LimitWindow& w : a.usage.windows)
            if (w.percent >= 50.0 && w.resetsAt && *w.resetsAt > since && *w.resetsAt <= now)
                hits.append({&a, &w});
    if (hits.isEmpty())
        return std::nullopt;
    const SavedAccount& first = *hits.first().first;
    const QStringList pieces = first.email.split(u'@', Qt::SkipEmptyParts);
    const QString name = pieces.isEmpty() ? first.email : pieces.first();
    const bool oneAccount = std::all_of(
        hits.begin(), hits.end(), [&](const auto& hit) { return hit.first->identity() == first.identity(); });
    QString tail;
    if (hits.size() >= 2 && oneAccount) {
        tail = QStringLiteral("limits");
    } else {
        QString window = hits.first().second->label;
        window.remove(QStringLiteral(" window"));
        window.replace(QStringLiteral(" · "), QStringLiteral(" "));
        tail = window.toLower() + QStringLiteral(" limit");
    }
    return providerTitle(first.provider) + QStringLiteral(" - ") + name + QStringLiteral(": ") + tail +
           QStringLiteral(" reset");
}

void AIUsageMonitor::checkResets() {
    const QDateTime since = lastResetCheck_;
    const QDateTime now = env_.clock->now();
    lastResetCheck_ = now;
    if (const auto text = resetAlert(book_, since, now); text && onReset)
        onReset(*text);
}
