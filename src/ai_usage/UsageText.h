#pragma once

#include "ai_usage/AIUsageRecords.h"

#include <QColor>

// The text and colour rules of the AI page: ages, countdowns, percents,
// warning colours and the texts of a remembered account's row.
namespace UsageText {

QString agoText(const QDateTime& date, const QDateTime& now);
QString resetText(const QDateTime& reset, const QDateTime& now);
QString percentText(double percent);
// The ring and large number of a gauge; the percents of an account row.
QColor gaugeColor(double percent, const QColor& tint);
QColor percentTint(double percent);
// "5-hour window" reads "5 hours".
QString gaugeLabel(const QString& label);

struct Badge {
    QString label;
    QString help;
    bool live = false;
};
Badge sourceBadge(const ProviderUsage& usage, const QDateTime& now);

// A remembered account's windows now: one that has reset reads 0 % without a reset.
QList<LimitWindow> effectiveWindows(const QList<LimitWindow>& windows, const QDateTime& now);
QString statusText(const SavedAccount& account, const QDateTime& now);
QString helpText(const SavedAccount& account, const QDateTime& now);

} // namespace UsageText
