#include "ai_usage/CodexUsage.h"

#include "ai_usage/UsageRequest.h"
#include "platform/Clock.h"
#include "platform/NamedFile.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QTimeZone>

#include <algorithm>
#include <limits>

namespace CodexUsage {

std::optional<QString> planName(const QJsonValue& value) {
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    QString s = value.toString();
    s[0] = s[0].toUpper();
    return s;
}

std::optional<LimitWindow> window(const QString& name, const QJsonObject& rateLimit, const QDateTime& now) {
    const QJsonValue member = rateLimit.value(name);
    if (!member.isObject())
        return std::nullopt;
    const QJsonObject o = member.toObject();
    const auto percent = AIUsageRequest::number(o.value("used_percent"));
    if (!percent)
        return std::nullopt;
    const double minutes = AIUsageRequest::number(o.value("limit_window_seconds")).value_or(0) / 60;
    std::optional<QDateTime> reset = AIUsageRequest::date(o.value("reset_at"));
    if (!reset)
        if (const auto after = AIUsageRequest::number(o.value("reset_after_seconds")))
            reset = now.addMSecs(qint64(*after * 1000));
    return LimitWindow{LimitWindow::labelForMinutes(minutes), *percent, reset};
}

ProviderState parseUsage(const QJsonObject& answer, const QDateTime& now) {
    const QJsonObject rateLimit = answer.value("rate_limit").toObject();
    QList<LimitWindow> windows;
    for (const char* name : {"primary_window", "secondary_window"})
        if (auto w = window(QLatin1String(name), rateLimit, now))
            windows.append(*w);
    if (windows.isEmpty())
        return ProviderState::failed(noLimitsText);
    return ProviderState::ok(
        {planName(answer.value("plan_type")), windows, std::nullopt, ProviderUsage::Source::live});
}

ProviderState fetchLive(const AIUsageEnvironment& env) {
    const auto auth = readJsonObject(env.codexHome + QStringLiteral("/auth.json"));
    if (!auth)
        return ProviderState::failed(noAuthText);
    const QJsonValue tokens = auth->value("tokens");
    if (!tokens.isObject() || !tokens.toObject().value("access_token").isString())
        return ProviderState::failed(apiKeyText);
    QUrl url = env.codexBase;
    url.setPath(url.path().chopped(url.path().endsWith(u'/') ? 1 : 0) +
                QStringLiteral("/backend-api/wham/usage"));
    QNetworkRequest request(url);
    request.setRawHeader("Authorization",
                         "Bearer " + tokens.toObject().value("access_token").toString().toUtf8());
    if (const QJsonValue id = tokens.toObject().value("account_id"); id.isString())
        request.setRawHeader("ChatGPT-Account-Id", id.toString().toUtf8());
    request.setRawHeader("User-Agent", "codex_cli_rs");
    request.setRawHeader("Accept", "application/json");
    const FetchResult result = AIUsageRequest::fetchJSON(request, env.cancelled);
    if (const auto* object = std::get_if<QJsonObject>(&result))
        return parseUsage(*object, env.clock->now());
    if (const auto* error = std::get_if<UsageError>(&result)) {
        if (error->kind == UsageError::Kind::message)
            return ProviderState::failed(error->text);
        if (error->kind == UsageError::Kind::signedOut)
            return ProviderState::failed(rejectedText);
        return ProviderState::failed(QStringLiteral("Offline? The server is busy (too many requests)."));
    }
    return ProviderState::failed(QStringLiteral("Offline? ") + std::get<TransportError>(result).description);
}

QList<LogFile> orderLogs(QList<LogFile> logs) {
    std::stable_sort(logs.begin(), logs.end(),
                     [](const LogFile& a, const LogFile& b) { return a.modified > b.modified; });
    return logs;
}

namespace {

// The last lines of a session log, where its latest limits are: a long
// session's log is not read whole, and a FIFO named like one is not waited on.
QByteArray logTail(const QString& path) {
    constexpr qint64 tailBytes = 8 * 1024 * 1024;
    QFile file;
    if (!namedFile::open(file, path, std::numeric_limits<qint64>::max()))
        return {};
    const qint64 size = file.size();
    if (size <= tailBytes)
        return file.read(tailBytes);
    if (!file.seek(size - tailBytes))
        return {};
    QByteArray bytes = file.read(tailBytes);
    // The first line is cut.
    const qsizetype end = bytes.indexOf('\n');
    return end < 0 ? QByteArray() : bytes.mid(end + 1);
}

} // namespace

std::optional<ProviderUsage> fromSessionLogs(const AIUsageEnvironment& env) {
    const QString root = env.codexHome + QStringLiteral("/sessions");
    if (!QFileInfo(root).isDir())
        return std::nullopt;
    QList<LogFile> logs;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.suffix() != u"jsonl")
            continue;
        const QDateTime modified = info.lastModified().toUTC();
        logs.append({info.filePath(), modified.isValid() ? modified : distantPast()});
    }
    logs = orderLogs(logs);
    if (logs.size() > 5)
        logs.resize(5);
    for (const LogFile& log : logs) {
        const QList<QByteArray> lines = logTail(log.path).split('\n');
        for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
            if (line->isEmpty() || !line->contains("\"rate_limits\""))
                continue;
            const QJsonDocument doc = QJsonDocument::fromJson(*line);
            if (!doc.isObject())
                continue;
            const QJsonObject top = doc.object();
            const QJsonObject container =
                top.value("payload").isObject() ? top.value("payload").toObject() : top;
            if (!container.value("rate_limits").isObject())
                continue;
            const QJsonObject limits = container.value("rate_limits").toObject();
            const QDateTime event = AIUsageRequest::date(top.value("timestamp")).value_or(log.modified);
            QList<LimitWindow> windows;
            for (const char* name : {"primary", "secondary"}) {
                const QJsonValue member = limits.value(QLatin1String(name));
                if (!member.isObject())
                    continue;
                const QJsonObject o = member.toObject();
                const auto percent = AIUsageRequest::number(o.value("used_percent"));
                if (!percent)
                    continue;
                std::optional<QDateTime> reset = AIUsageRequest::date(o.value("resets_at"));
                if (!reset)
                    if (const auto in = AIUsageRequest::number(o.value("resets_in_seconds")))
                        reset = event.addMSecs(qint64(*in * 1000));
                windows.append({LimitWindow::labelForMinutes(
                                    AIUsageRequest::number(o.value("window_minutes")).value_or(0)),
                                *percent, reset});
            }
            if (windows.isEmpty())
                continue;
            return ProviderUsage{planName(limits.value("plan_type")), windows, event,
                                 ProviderUsage::Source::log};
        }
    }
    return std::nullopt;
}

} // namespace CodexUsage
