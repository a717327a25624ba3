#pragma once

#include "ai_usage/AIUsageRecords.h"

#include <QByteArray>
#include <QJsonObject>

#include <functional>

// Claude's plan limits from its two shapes: a JSON object with one member per
// window, and the rate-limit headers of a Messages answer. A window whose
// reset has passed by `now` reads 0 % without a reset.
namespace ClaudeUsage {

QList<LimitWindow> parseUsage(const QJsonObject& object, const QString& percentKey, const QDateTime& now);
// `header` gives a header's value by name (compared without case), empty when missing.
QList<LimitWindow> parseRateLimitHeaders(const std::function<QByteArray(const QByteArray&)>& header,
                                         const QDateTime& now);

} // namespace ClaudeUsage
