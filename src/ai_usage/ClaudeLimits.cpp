#include "ai_usage/ClaudeLimits.h"

#include "ai_usage/UsageRequest.h"

#include <QTimeZone>
#include <cmath>

namespace ClaudeUsage {

namespace {

void settle(LimitWindow& w, const QDateTime& now) {
    if (w.resetsAt && *w.resetsAt < now) {
        w.resetsAt.reset();
        w.percent = 0;
    }
}

} // namespace

QList<LimitWindow> parseUsage(const QJsonObject& object, const QString& percentKey, const QDateTime& now) {
    static const QList<QPair<QString, QString>> rows{
        {QStringLiteral("five_hour"), QStringLiteral("5-hour window")},
        {QStringLiteral("seven_day"), QStringLiteral("Weekly")},
        {QStringLiteral("seven_day_opus"), QStringLiteral("Weekly · Opus")},
        {QStringLiteral("seven_day_sonnet"), QStringLiteral("Weekly · Sonnet")},
    };
    QList<LimitWindow> windows;
    for (const auto& [key, label] : rows) {
        const QJsonValue member = object.value(key);
        if (!member.isObject())
            continue;
        const QJsonObject o = member.toObject();
        const QJsonValue p = o.value(percentKey);
        std::optional<double> percent;
        if (p.isDouble())
            percent = p.toDouble();
        else if (p.isString())
            percent = AIUsageRequest::decimal(p.toString());
        if (!percent)
            continue;
        const QJsonValue r = o.value(QStringLiteral("resets_at"));
        LimitWindow w{label, *percent,
                      (r.isString() || r.isDouble()) ? AIUsageRequest::date(r) : std::nullopt};
        settle(w, now);
        windows.append(w);
    }
    return windows;
}

QList<LimitWindow> parseRateLimitHeaders(const std::function<QByteArray(const QByteArray&)>& header,
                                         const QDateTime& now) {
    static const QList<QPair<QByteArray, QString>> rows{
        {"5h", QStringLiteral("5-hour window")},
        {"7d", QStringLiteral("Weekly")},
    };
    QList<LimitWindow> windows;
    for (const auto& [key, label] : rows) {
        const QByteArray prefix = "anthropic-ratelimit-unified-" + key + '-';
        const auto utilization = AIUsageRequest::decimal(QString::fromLatin1(header(prefix + "utilization")));
        if (!utilization)
            continue;
        const auto reset = AIUsageRequest::decimal(QString::fromLatin1(header(prefix + "reset")));
        LimitWindow w{label, *utilization * 100,
                      reset ? std::optional(QDateTime::fromMSecsSinceEpoch(
                                  qint64(std::llround(*reset * 1000)), Qt::UTC))
                            : std::nullopt};
        settle(w, now);
        windows.append(w);
    }
    return windows;
}

} // namespace ClaudeUsage
