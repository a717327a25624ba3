/*
 * Adds up the seconds each application spends in front, per local day, and keeps them in a JSON
 * file. The constructor loads the history; after that tick measures the time since the previous
 * tick, credits it to the front application and saves at intervals. Queries read the same
 * in-memory maps that tick fills, so they include time not yet written. Days are keyed by the text
 * from dayKey, applications by desktop entry id or, failing that, window class.
 */
#include "services/UsageTracker.h"

#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "platform/DesktopEntries.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>

UsageTracker::UsageTracker(const QString& folder, const Clock& clock, Workspace& workspace,
                           DesktopEntries& entries, QObject* parent)
    : QObject(parent), clock_(clock), workspace_(workspace), entries_(entries),
      file_(QDir(folder).filePath(QStringLiteral("usage.json"))), last_(clock.now()) {
    load();
}

QString UsageTracker::unreadableMessage(const QString& keptAt) {
    return QStringLiteral("Couldn't read your screen time — the old file was kept as %1").arg(keptAt);
}

QString UsageTracker::keptMessage() {
    return QStringLiteral(
        "Couldn't read your screen time — the file was left untouched and new time won't be saved");
}

// Zero padding makes text order match date order, so month 9 becomes 09 and sorts before 10. The
// cutoff in save relies on this.
QString UsageTracker::dayKey(const QDateTime& moment) {
    const QDate day = Calendar::current().date(moment);
    return QStringLiteral("%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

bool UsageTracker::isSkipped(const QString& id) {
    static const QStringList skipped{QStringLiteral("com.apple.loginwindow"),
                                     QStringLiteral("com.apple.ScreenSaver.Engine"),
                                     QStringLiteral("app.tallyo.mac"), QStringLiteral("app.jorv.mac")};
    return skipped.contains(id);
}

// Decoding is all or nothing: it fills local maps, and one value of the wrong type rejects the
// whole file. The members are assigned only on success, so a damaged file leaves the history empty
// rather than half read.
void UsageTracker::load() {
    const std::optional<QByteArray> bytes = file_.read();
    if (!bytes)
        return;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &error);
    Days days;
    QMap<QString, QString> names;
    const auto decoded = [&] {
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            return false;
        const QJsonObject root = doc.object();
        const QJsonValue dayValue = root.value(QStringLiteral("days"));
        const QJsonValue nameValue = root.value(QStringLiteral("names"));
        if (!dayValue.isObject() || !nameValue.isObject())
            return false;
        const QJsonObject dayObject = dayValue.toObject();
        for (auto d = dayObject.constBegin(); d != dayObject.constEnd(); ++d) {
            if (!d.value().isObject())
                return false;
            QMap<QString, double>& apps = days[d.key()];
            const QJsonObject appObject = d.value().toObject();
            for (auto a = appObject.constBegin(); a != appObject.constEnd(); ++a) {
                if (!a.value().isDouble())
                    return false;
                apps.insert(a.key(), a.value().toDouble());
            }
        }
        const QJsonObject nameObject = nameValue.toObject();
        for (auto n = nameObject.constBegin(); n != nameObject.constEnd(); ++n) {
            if (!n.value().isString())
                return false;
            names.insert(n.key(), n.value().toString());
        }
        return true;
    }();
    if (!decoded) {
        file_.setDamaged();
        return;
    }
    days_ = std::move(days);
    names_ = std::move(names);
}

void UsageTracker::tick(double idle) {
    const QDateTime now = clock_.now();
    // A clock set back adds nothing rather than taking time away.
    const double delta = std::clamp(double(last_.msecsTo(now)) / 1000.0, 0.0, maxStep);
    // Must come before the early returns below. Idle or skipped time is thereby used up, instead
    // of landing on the next application that counts.
    last_ = now;
    ++ticks_;
    // At rest nothing changes from one save to the next.
    if (ticks_ % ticksPerSave == 0 && (unsaved_ || dayKey(now) != savedDay_))
        save();
    if (idle >= idleLimit)
        return;
    const std::optional<RunningApp> front = workspace_.frontApplication();
    if (!front || front->identifier.isEmpty())
        return;
    if (front->pid != 0 && front->pid == QCoreApplication::applicationPid())
        return;
    // Resolving to an entry id first lets window classes that share an entry add up under one id,
    // and the skip list is checked against the resolved id.
    const std::optional<DesktopEntry> entry = entries_.forWindowClass(front->identifier);
    const QString id = entry ? entry->id : front->identifier;
    if (isSkipped(id))
        return;
    // The first name seen is stored with the history, so it can still be shown when the desktop
    // entry is gone.
    if (!names_.contains(id) && entry && !entry->name.isEmpty())
        names_.insert(id, entry->name);
    // Missing days and applications start at zero here. The whole step goes to the day it ends in,
    // even if it began before midnight.
    days_[dayKey(now)][id] += delta;
    unsaved_ = true;
    Q_EMIT daysChanged();
}

void UsageTracker::save() {
    const QDateTime now = clock_.now();
    const Calendar cal = Calendar::current();
    // The day exactly `keptDays` back is still written; older ones are left out of the file but
    // stay in memory.
    const QString cutoffKey = dayKey(cal.startOfDay(cal.date(now).addDays(-keptDays)));
    QJsonObject dayObject;
    for (auto d = days_.constBegin(); d != days_.constEnd(); ++d) {
        if (d.key() < cutoffKey)
            continue;
        QJsonObject apps;
        for (auto a = d.value().constBegin(); a != d.value().constEnd(); ++a)
            apps.insert(a.key(), a.value());
        dayObject.insert(d.key(), apps);
    }
    QJsonObject nameObject;
    for (auto n = names_.constBegin(); n != names_.constEnd(); ++n)
        nameObject.insert(n.key(), n.value());
    const QJsonObject root{{QStringLiteral("days"), dayObject}, {QStringLiteral("names"), nameObject}};
    const FeatureFile::Written written = file_.write(QJsonDocument(root).toJson(QJsonDocument::Compact), now);
    if (written.keptAt)
        notices_->post(unreadableMessage(*written.keptAt));
    // The blocked notice is posted once per tracker, though later saves may be blocked again.
    if (written.blocked && !keptFileTold_)
        notices_->post(keptMessage());
    keptFileTold_ = keptFileTold_ || written.blocked;
    // After a failed write `unsaved_` keeps its value, so pending time is tried again at the next
    // interval.
    if (written.written) {
        unsaved_ = false;
        savedDay_ = dayKey(now);
    }
}

QList<UsageTracker::AppSeconds> UsageTracker::apps(const QDateTime& date) const {
    QList<AppSeconds> out;
    const auto day = days_.constFind(dayKey(date));
    if (day == days_.constEnd())
        return out;
    for (auto a = day->constBegin(); a != day->constEnd(); ++a)
        out.append({a.key(), a.value()});
    // Longest first; equal times keep the map's id order, so rows don't swap places between calls.
    // With a at 60, b at 90 and c at 60 the result is b, a, c.
    std::stable_sort(out.begin(), out.end(),
                     [](const AppSeconds& a, const AppSeconds& b) { return a.seconds > b.seconds; });
    return out;
}

double UsageTracker::total(const QDateTime& date) const {
    const auto day = days_.constFind(dayKey(date));
    if (day == days_.constEnd())
        return 0;
    double sum = 0;
    for (double seconds : *day)
        sum += seconds;
    return sum;
}

// Tries the stored name, then the desktop entry, and falls back to the raw id.
QString UsageTracker::name(const QString& id) const {
    if (const auto it = names_.constFind(id); it != names_.constEnd())
        return *it;
    if (const auto entry = entries_.forId(id); entry && !entry->name.isEmpty())
        return entry->name;
    return id;
}

QIcon UsageTracker::icon(const QString& id) {
    if (const auto it = icons_.constFind(id); it != icons_.constEnd())
        return *it;
    QIcon icon;
    if (const auto entry = entries_.forId(id))
        icon = DesktopEntries::icon(*entry);
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    // The fallback is cached as well, so an id without an icon of its own is looked up only once.
    icons_.insert(id, icon);
    return icon;
}
