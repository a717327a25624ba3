#include "ai_usage/UsageText.h"
#include "ui/Paint.h"
#include "ui/Theme.h"

#include <cmath>

namespace UsageText {

namespace {

// Whole seconds from a to b, truncated toward zero.
qint64 seconds(const QDateTime& a, const QDateTime& b) {
    return a.msecsTo(b) / 1000;
}

} // namespace

QString agoText(const QDateTime& date, const QDateTime& now) {
    const qint64 s = seconds(date, now);
    if (s < 60)
        return QStringLiteral("just now");
    if (s < 3600)
        return QString::number(s / 60) + QStringLiteral("m ago");
    if (s < 86400)
        return QString::number(s / 3600) + QStringLiteral("h ago");
    return QString::number(s / 86400) + QStringLiteral("d ago");
}

QString resetText(const QDateTime& reset, const QDateTime& now) {
    const qint64 s = seconds(now, reset);
    if (s < 1)
        return QStringLiteral("resetting now");
    const qint64 d = s / 86400, h = (s % 86400) / 3600, m = (s % 3600) / 60;
    if (s < 3600)
        return QStringLiteral("resets in ") + QString::number(s < 120 ? 1 : m) + u'm';
    if (s < 86400)
        return QStringLiteral("resets in ") + QString::number(h) + QStringLiteral("h ") + QString::number(m) +
               u'm';
    return QStringLiteral("resets in ") + QString::number(d) + QStringLiteral("d ") + QString::number(h) +
           u'h';
}

QString percentText(double percent) {
    return QString::number(qint64(std::round(percent))) + u'%';
}

QColor gaugeColor(double p, const QColor& tint) {
    if (p >= 90)
        return Theme::brightRed;
    if (p >= 75)
        return Theme::trackedOrange;
    return tint;
}

QColor percentTint(double p) {
    return gaugeColor(p, whiteAt(0.75));
}

QString gaugeLabel(const QString& label) {
    QString s = label;
    s.replace(QStringLiteral("-hour window"), QStringLiteral(" hours"));
    s.replace(QStringLiteral("-day window"), QStringLiteral(" days"));
    return s;
}

Badge sourceBadge(const ProviderUsage& usage, const QDateTime& now) {
    const QString age = usage.asOf ? agoText(*usage.asOf, now) : QStringLiteral("just now");
    switch (usage.source) {
    case ProviderUsage::Source::live:
        return {QStringLiteral("Live"), QStringLiteral("Fetched just now"), true};
    case ProviderUsage::Source::statusLine:
        return {QStringLiteral("Claude Code · ") + age,
                QStringLiteral("Saved from Claude Code's status line, on this computer"), false};
    case ProviderUsage::Source::log:
        return {QStringLiteral("Last session · ") + age,
                QStringLiteral("From Codex's last session log; live limits weren't available"), false};
    case ProviderUsage::Source::cached:
        return {QStringLiteral("Saved · ") + age,
                QStringLiteral("The last numbers tallyo fetched; the server is busy right now"), false};
    }
    return {};
}

QList<LimitWindow> effectiveWindows(const QList<LimitWindow>& windows, const QDateTime& now) {
    QList<LimitWindow> out;
    for (const LimitWindow& w : windows)
        out.append(w.resetsAt && *w.resetsAt <= now ? LimitWindow{w.label, 0, std::nullopt} : w);
    return out;
}

QString statusText(const SavedAccount& account, const QDateTime& now) {
    std::optional<QDateTime> latest;
    for (const LimitWindow& w : effectiveWindows(account.usage.windows, now))
        if (w.percent >= 90 && w.resetsAt && (!latest || *w.resetsAt > *latest))
            latest = w.resetsAt;
    if (latest)
        return resetText(*latest, now).replace(QStringLiteral("resets"), QStringLiteral("free"));
    if (account.usage.asOf)
        return agoText(*account.usage.asOf, now);
    return {};
}

QString helpText(const SavedAccount& account, const QDateTime& now) {
    QStringList lines;
    lines << account.email + (account.usage.plan ? QStringLiteral(" · ") + *account.usage.plan : QString());
    for (const LimitWindow& w : effectiveWindows(account.usage.windows, now))
        lines << w.label + QStringLiteral(": ") + percentText(w.percent) +
                     (w.resetsAt ? QStringLiteral(", ") + resetText(*w.resetsAt, now) : QString());
    if (account.usage.asOf)
        lines << QStringLiteral("Last seen ") + agoText(*account.usage.asOf, now) +
                     QStringLiteral(". Right-click to forget.");
    return lines.join(u'\n');
}

} // namespace UsageText
