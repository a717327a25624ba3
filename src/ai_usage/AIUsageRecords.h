#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <variant>

// The values every part of the AI usage tool passes around, their JSON forms
// and the accounts file that keeps them between runs.

enum class Provider { claude, codex };
QString providerRaw(Provider p);
std::optional<Provider> providerFromRaw(const QString& raw);
QString providerTitle(Provider p);

struct LimitWindow {
    QString label;
    double percent = 0;
    std::optional<QDateTime> resetsAt;
    bool operator==(const LimitWindow&) const = default;

    static QString labelForMinutes(double minutes);
    QString shortLabel() const;
};

struct ProviderUsage {
    enum class Source { live, statusLine, log, cached };
    std::optional<QString> plan;
    QList<LimitWindow> windows;
    std::optional<QDateTime> asOf;
    Source source = Source::live;
    bool operator==(const ProviderUsage&) const = default;
};

struct SavedAccount {
    Provider provider = Provider::claude;
    QString email;
    ProviderUsage usage;
    bool operator==(const SavedAccount&) const = default;
    QString identity() const { return providerRaw(provider) + u':' + email; }
};

struct AccountBook {
    struct Current {
        QString email;
        QDateTime since;
        bool operator==(const Current&) const = default;
    };
    QList<SavedAccount> accounts;
    QMap<QString, Current> current;
    bool operator==(const AccountBook&) const = default;
};

// What one provider card shows.
struct ProviderState {
    enum class Kind { ok, failed, absent, needsConnect, loading, signedOut };
    Kind kind = Kind::absent;
    ProviderUsage usage; // ok only
    QString message;     // failed only
    bool operator==(const ProviderState& o) const {
        return kind == o.kind && (kind != Kind::ok || usage == o.usage) &&
               (kind != Kind::failed || message == o.message);
    }
    static ProviderState ok(ProviderUsage u) { return {Kind::ok, std::move(u), {}}; }
    static ProviderState failed(QString m) { return {Kind::failed, {}, std::move(m)}; }
    static ProviderState of(Kind k) { return {k, {}, {}}; }
    bool is(Kind k) const { return kind == k; }
};

// The distant past that stands in for a missing date.
QDateTime distantPast();

// Dates as the accounts file writes them: UTC, whole seconds, a trailing Z.
QString isoDate(const QDateTime& moment);
// Only that form is accepted.
std::optional<QDateTime> strictIsoDate(const QString& text);

QJsonObject toJson(const LimitWindow& w);
QJsonObject toJson(const ProviderUsage& u);
QJsonObject toJson(const SavedAccount& a);
QJsonObject toJson(const AccountBook& b);
// Strict: any fault rejects the whole value.
std::optional<LimitWindow> limitWindowFromJson(const QJsonValue& v);
std::optional<ProviderUsage> providerUsageFromJson(const QJsonValue& v);
std::optional<SavedAccount> savedAccountFromJson(const QJsonValue& v);
std::optional<AccountBook> accountBookFromJson(const QJsonValue& v);

// The other tools' files are read on the page's workers, which the quit
// waits for: a FIFO or a device in their place is refused rather than
// waited on, and a file past this size (far above a long history in
// ~/.claude.json) is not read into memory.
constexpr qint64 jsonFileLimit = 32 * 1024 * 1024;

// The JSON object in a regular file of at most `jsonFileLimit`; nothing when
// it cannot be read, is not JSON or holds another kind of value.
std::optional<QJsonObject> readJsonObject(const QString& path);

// The accounts file "ai-accounts.json" in `dataDirectory`.
AccountBook loadBook(const QString& dataDirectory);
void saveBook(const QString& dataDirectory, const AccountBook& book);
