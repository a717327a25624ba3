#include "ai_usage/AIUsageRecords.h"

#include "platform/NamedFile.h"
#include "platform/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimeZone>

#include <cmath>
#include <limits>

QString providerRaw(Provider p) {
    return p == Provider::claude ? QStringLiteral("claude") : QStringLiteral("codex");
}

std::optional<Provider> providerFromRaw(const QString& raw) {
    if (raw == u"claude")
        return Provider::claude;
    if (raw == u"codex")
        return Provider::codex;
    return std::nullopt;
}

QString providerTitle(Provider p) {
    return p == Provider::claude ? QStringLiteral("Claude Code") : QStringLiteral("Codex");
}

namespace {

QString roundedCount(double value) {
    const double n = std::round(value); // halves away from zero
    // Lengths too large to count are shown as the largest count.
    if (!std::isfinite(n) || std::fabs(n) >= 9.2e18)
        return QString::number(n < 0 ? std::numeric_limits<qint64>::min()
                                     : std::numeric_limits<qint64>::max());
    return QString::number(qint64(n));
}

const char* sourceText(ProviderUsage::Source s) {
    switch (s) {
    case ProviderUsage::Source::live:
        return "live";
    case ProviderUsage::Source::statusLine:
        return "statusLine";
    case ProviderUsage::Source::log:
        return "log";
    case ProviderUsage::Source::cached:
        return "cached";
    }
    return "live";
}

std::optional<ProviderUsage::Source> sourceFromText(const QString& t) {
    for (auto s : {ProviderUsage::Source::live, ProviderUsage::Source::statusLine, ProviderUsage::Source::log,
                   ProviderUsage::Source::cached})
        if (t == QLatin1String(sourceText(s)))
            return s;
    return std::nullopt;
}

std::optional<QString> requiredString(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

// An optional date member: missing is fine, present must be well formed.
bool optionalDate(const QJsonObject& o, const char* key, std::optional<QDateTime>& out) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return true;
    if (!v.isString())
        return false;
    out = strictIsoDate(v.toString());
    return out.has_value();
}

} // namespace

QString LimitWindow::labelForMinutes(double m) {
    if (m == 0)
        return QStringLiteral("Limit");
    if (m == 300)
        return QStringLiteral("5-hour window");
    if (m == 10080)
        return QStringLiteral("Weekly");
    if (m == 1440)
        return QStringLiteral("Daily");
    if (m < 1440)
        return roundedCount(m / 60) + QStringLiteral("-hour window");
    return roundedCount(m / 1440) + QStringLiteral("-day window");
}

QString LimitWindow::shortLabel() const {
    static const QMap<QString, QString> exact{
        {QStringLiteral("5-hour window"), QStringLiteral("5h")},
        {QStringLiteral("Weekly"), QStringLiteral("Wk")},
        {QStringLiteral("Daily"), QStringLiteral("Day")},
        {QStringLiteral("Weekly · Opus"), QStringLiteral("Opus")},
        {QStringLiteral("Weekly · Sonnet"), QStringLiteral("Sonnet")},
    };
    if (const auto it = exact.constFind(label); it != exact.constEnd())
        return *it;
    QString s = label;
    s.replace(QStringLiteral("-hour window"), QStringLiteral("h"));
    s.replace(QStringLiteral("-day window"), QStringLiteral("d"));
    return s;
}

QDateTime distantPast() {
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

QString isoDate(const QDateTime& moment) {
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
}

std::optional<QDateTime> strictIsoDate(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    QDateTime d = QDateTime::fromString(text, Qt::ISODate);
    if (!d.isValid())
        return std::nullopt;
    return d.toUTC();
}

namespace {

// A moment the strict reader takes back; one it would refuse (a year past
// 9999 a service reported) is left out, so the rest of the file stays readable.
void insertDate(QJsonObject& o, const char* key, const std::optional<QDateTime>& moment) {
    if (!moment)
        return;
    const QString text = isoDate(*moment);
    if (strictIsoDate(text))
        o.insert(QLatin1String(key), text);
}

} // namespace

QJsonObject toJson(const LimitWindow& w) {
    QJsonObject o{{"label", w.label}, {"percent", w.percent}};
    insertDate(o, "resetsAt", w.resetsAt);
    return o;
}

QJsonObject toJson(const ProviderUsage& u) {
    QJsonArray windows;
    for (const LimitWindow& w : u.windows)
        windows.append(toJson(w));
    QJsonObject o{{"windows", windows}, {"source", QLatin1String(sourceText(u.source))}};
    if (u.plan)
        o.insert("plan", *u.plan);
    insertDate(o, "asOf", u.asOf);
    return o;
}

QJsonObject toJson(const SavedAccount& a) {
    return {{"provider", providerRaw(a.provider)}, {"email", a.email}, {"usage", toJson(a.usage)}};
}

QJsonObject toJson(const AccountBook& b) {
    QJsonArray accounts;
    for (const SavedAccount& a : b.accounts)
        accounts.append(toJson(a));
    QJsonObject current;
    for (auto it = b.current.constBegin(); it != b.current.constEnd(); ++it)
        current.insert(it.key(), QJsonObject{{"email", it->email}, {"since", isoDate(it->since)}});
    return {{"accounts", accounts}, {"current", current}};
}

std::optional<LimitWindow> limitWindowFromJson(const QJsonValue& v) {
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    LimitWindow w;
    const auto label = requiredString(o, "label");
    if (!label || !o.value("percent").isDouble() || !optionalDate(o, "resetsAt", w.resetsAt))
        return std::nullopt;
    w.label = *label;
    w.percent = o.value("percent").toDouble();
    return w;
}

std::optional<ProviderUsage> providerUsageFromJson(const QJsonValue& v) {
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    ProviderUsage u;
    if (o.contains("plan")) {
        if (!o.value("plan").isString())
            return std::nullopt;
        u.plan = o.value("plan").toString();
    }
    if (!o.value("windows").isArray() || !optionalDate(o, "asOf", u.asOf))
        return std::nullopt;
    for (const QJsonValue& w : o.value("windows").toArray()) {
        auto window = limitWindowFromJson(w);
        if (!window)
            return std::nullopt;
        u.windows.append(*window);
    }
    const auto source = requiredString(o, "source");
    const auto parsed = source ? sourceFromText(*source) : std::nullopt;
    if (!parsed)
        return std::nullopt;
    u.source = *parsed;
    return u;
}

std::optional<SavedAccount> savedAccountFromJson(const QJsonValue& v) {
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    const auto raw = requiredString(o, "provider");
    const auto provider = raw ? providerFromRaw(*raw) : std::nullopt;
    const auto email = requiredString(o, "email");
    const auto usage = providerUsageFromJson(o.value("usage"));
    if (!provider || !email || !usage)
        return std::nullopt;
    return SavedAccount{*provider, *email, *usage};
}

std::optional<AccountBook> accountBookFromJson(const QJsonValue& v) {
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    if (!o.value("accounts").isArray() || !o.value("current").isObject())
        return std::nullopt;
    AccountBook book;
    for (const QJsonValue& a : o.value("accounts").toArray()) {
        auto account = savedAccountFromJson(a);
        if (!account)
            return std::nullopt;
        book.accounts.append(*account);
    }
    const QJsonObject current = o.value("current").toObject();
    for (auto it = current.constBegin(); it != current.constEnd(); ++it) {
        // Only the providers' own names; anything else is read as a fault.
        if (!providerFromRaw(it.key()) || !it->isObject())
            return std::nullopt;
        const QJsonObject entry = it->toObject();
        const auto email = requiredString(entry, "email");
        const auto sinceText = requiredString(entry, "since");
        const auto since = sinceText ? strictIsoDate(*sinceText) : std::nullopt;
        if (!email || !since)
            return std::nullopt;
        book.current.insert(it.key(), {*email, *since});
    }
    return book;
}

std::optional<QJsonObject> readJsonObject(const QString& path) {
    const std::optional<QByteArray> bytes = namedFile::read(path, jsonFileLimit);
    if (!bytes)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

AccountBook loadBook(const QString& dataDirectory) {
    const auto object = readJsonObject(QDir(dataDirectory).filePath(QStringLiteral("ai-accounts.json")));
    if (!object)
        return {};
    return accountBookFromJson(*object).value_or(AccountBook{});
}

void saveBook(const QString& dataDirectory, const AccountBook& book) {
    privateFile::makeFolder(dataDirectory);
    privateFile::writeAtomically(QDir(dataDirectory).filePath(QStringLiteral("ai-accounts.json")),
                                 QJsonDocument(toJson(book)).toJson(QJsonDocument::Indented));
}
