/*
 * Keeps lifetime clearing totals in memory and mirrors them to the user defaults: the constructor
 * loads them, record adds to them and save writes the set back. Both ways of changing the state
 * update the defaults first and emit changed afterwards, so a listener sees the new values in
 * either place. The summary only formats what is held.
 */
#include "disk/Cleared.h"
#include "ui/Format.h"

#include "disk/DiskTypes.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

const QString bytesKey = QStringLiteral("cleared.bytes");
const QString appsKey = QStringLiteral("cleared.apps");
const QString itemsKey = QStringLiteral("cleared.items");
const QString sinceKey = QStringLiteral("cleared.since");
const QString milestoneKey = QStringLiteral("cleared.milestone");

// A stored double as a whole count: anything not finite or out of range is 0.
qint64 storedCount(const std::optional<QVariant>& v) {
    if (!v)
        return 0;
    bool ok = false;
    const double d = v->toDouble(&ok);
    // The limit sits just under the largest qint64, about 9.22e18, so the cast below cannot
    // overflow.
    if (!ok || !std::isfinite(d) || d < 0 || d >= 9.2e18)
        return 0;
    return qint64(d);
}

qint64 saturatingAdd(qint64 a, qint64 b) {
    qint64 out;
    if (__builtin_add_overflow(a, b, &out))
        return std::numeric_limits<qint64>::max();
    return out;
}

} // namespace

Cleared::Cleared(UserDefaults& defaults, const Clock& clock, QObject* parent)
    : QObject(parent), defaults_(defaults), clock_(clock) {
    bytes_ = storedCount(defaults_.object(bytesKey));
    apps_ = int(std::min<qint64>(storedCount(defaults_.object(appsKey)), INT32_MAX));
    items_ = int(std::min<qint64>(storedCount(defaults_.object(itemsKey)), INT32_MAX));
    // The date is taken only when the stored value is a valid QDateTime; otherwise since_ stays
    // empty and the next record starts it.
    if (const auto s = defaults_.object(sinceKey);
        s && s->metaType().id() == QMetaType::QDateTime && s->toDateTime().isValid())
        since_ = s->toDateTime().toUTC();
    // save writes 0 for no milestone, so anything below 1 leaves milestone_ empty.
    const qint64 m = storedCount(defaults_.object(milestoneKey));
    if (m >= 1)
        milestone_ = m;
}

const QList<qint64>& Cleared::milestones() {
    static const QList<qint64> list = [] {
        QList<qint64> l;
        for (const qint64 gb : {1, 5, 10, 25, 50, 100, 250, 500})
            l.append(gb * 1000000000LL);
        return l;
    }();
    return list;
}

// Turns away a clearing under 1 byte before anything changes, so such a call neither saves nor
// emits. The total from before the addition decides which milestones were crossed and whether a
// line is returned.
std::optional<QString> Cleared::record(qint64 bytes, int apps, int items) {
    if (bytes < 1)
        return std::nullopt;
    const qint64 old = bytes_;
    bytes_ = saturatingAdd(bytes_, bytes);
    apps_ = int(std::min<qint64>(qint64(apps_) + apps, INT32_MAX));
    items_ = int(std::min<qint64>(qint64(items_) + items, INT32_MAX));
    if (!since_)
        since_ = clock_.now();
    // Searched from the largest down, so a jump over several marks keeps just the highest: going
    // from 4 GB to 26 GB gives 25, passing over 5 and 10. With none crossed, an earlier milestone
    // stays.
    const QList<qint64>& list = milestones();
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        if (old < *it && *it <= bytes_) {
            milestone_ = *it;
            break;
        }
    save();
    Q_EMIT changed();
    if (old < 1)
        return std::nullopt;
    return DiskText::formatBytes(bytes_) + QStringLiteral(" cleared with tallyo");
}

void Cleared::dismissMilestone() {
    milestone_.reset();
    defaults_.removeObject(milestoneKey);
    Q_EMIT changed();
}

QString Cleared::summary() const {
    QStringList parts{DiskText::formatBytes(bytes_) + QStringLiteral(" cleared with tallyo")};
    if (since_)
        parts << QStringLiteral("since ") +
                     QLocale().toString(since_->toLocalTime().date(), QStringLiteral("MMM d, yyyy"));
    if (apps_ >= 1)
        parts << formatCount(apps_, QStringLiteral("app"), QStringLiteral("apps")) + QStringLiteral(" removed");
    if (items_ >= 1)
        parts << formatCount(items_, QStringLiteral("item"), QStringLiteral("items")) + QStringLiteral(" trashed");
    return parts.join(QStringLiteral(" \u00b7 "));
}

void Cleared::save() {
    defaults_.setObject(bytesKey, double(bytes_));
    defaults_.setObject(appsKey, apps_);
    defaults_.setObject(itemsKey, items_);
    if (since_)
        defaults_.setObject(sinceKey, *since_);
    defaults_.setObject(milestoneKey, double(milestone_.value_or(0)));
}
