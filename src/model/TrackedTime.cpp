#include "model/TrackedTime.h"

#include "model/Json.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

namespace trackedTime {

namespace {

const QString kNoneId = QStringLiteral("none");
const QString kUncategorised = QStringLiteral("Uncategorised");

qint64 msOf(const QDateTime& moment) {
    return moment.toMSecsSinceEpoch();
}

// The part of [start, end) inside [from, to), in milliseconds; never negative.
qint64 overlapMs(qint64 start, qint64 end, qint64 from, qint64 to) {
    const qint64 s = std::max(start, from);
    const qint64 e = std::min(end, to);
    return e > s ? e - s : 0;
}

qint64 entryEndMs(const TimeEntry& entry, qint64 nowMs) {
    return entry.end ? msOf(*entry.end) : nowMs;
}

// Category lookup by id, built once per call; the first category with an id
// wins, as a lookup by id would find it.
class CategoryIndex {
public:
    explicit CategoryIndex(const QList<TaskCategory>& categories) : categories_(categories) {
        byId_.reserve(categories.size());
        for (qsizetype i = 0; i < categories.size(); ++i) {
            if (!byId_.contains(categories[i].id))
                byId_.insert(categories[i].id, i);
        }
    }

    const TaskCategory* find(const std::optional<QUuid>& id) const {
        if (!id)
            return nullptr;
        const auto it = byId_.constFind(*id);
        return it == byId_.cend() ? nullptr : &categories_[*it];
    }

    QString colorHex(const std::optional<QUuid>& id) const {
        const TaskCategory* category = find(id);
        return category ? category->colorHex : QString();
    }

private:
    const QList<TaskCategory>& categories_;
    QHash<QUuid, qsizetype> byId_;
};

// Small integer keys for the tasks' category ids; the absent id is a key of
// its own (so a category whose id happens to be the null UUID stays apart).
class CategoryKeys {
public:
    int keyOf(const std::optional<QUuid>& id) {
        if (!id) {
            if (none_ < 0) {
                none_ = int(ids_.size());
                ids_.push_back(std::nullopt);
            }
            return none_;
        }
        const auto it = byId_.constFind(*id);
        if (it != byId_.cend())
            return *it;
        const int key = int(ids_.size());
        byId_.insert(*id, key);
        ids_.push_back(id);
        return key;
    }

    Slice slice(int key, double seconds, const CategoryIndex& categories) const {
        const std::optional<QUuid>& id = ids_[size_t(key)];
        Slice s;
        s.id = id ? json::uuidText(*id) : kNoneId;
        if (const TaskCategory* category = categories.find(id)) {
            s.name = category->name;
            s.colorHex = category->colorHex;
        } else {
            s.name = kUncategorised;
        }
        s.seconds = seconds;
        return s;
    }

private:
    QHash<QUuid, int> byId_;
    std::vector<std::optional<QUuid>> ids_;
    int none_ = -1;
};

// A category's time within one table, in order of first appearance.
struct Cell {
    int key;
    qint64 ms;
};

void sortLargestFirst(std::vector<Cell>& cells) {
    std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.ms > b.ms; });
}

} // namespace

QString DayBar::id() const {
    return QString::number(double(day.toMSecsSinceEpoch()) / 1000.0, 'f', QLocale::FloatingPointShortest) +
           QLatin1Char('-') + category;
}

QDateTime today(const Calendar& cal, const QDateTime& now) {
    return cal.startOfDay(now);
}

QDateTime tomorrow(const Calendar& cal, const QDateTime& now) {
    return cal.startOfNextDay(now);
}

DateInterval todayInterval(const Calendar& cal, const QDateTime& now) {
    return DateInterval{today(cal, now), tomorrow(cal, now)};
}

double trackedSeconds(const QList<JorvTask>& tasks, const DateInterval& interval, const QDateTime& now) {
    double total = 0;
    for (const JorvTask& task : tasks)
        total += task.seconds(interval, now);
    return total;
}

QList<Slice> slices(const QList<JorvTask>& tasks, const QList<TaskCategory>& categories,
                    const DateInterval& interval, const QDateTime& now) {
    CategoryKeys keys;
    std::vector<double> secondsByKey;
    std::vector<int> order; // keys in order of first appearance
    for (const JorvTask& task : tasks) {
        const double seconds = task.seconds(interval, now);
        if (seconds <= 0)
            continue;
        const int key = keys.keyOf(task.categoryID);
        if (size_t(key) >= secondsByKey.size()) {
            secondsByKey.resize(size_t(key) + 1, 0);
            order.push_back(key);
        }
        secondsByKey[size_t(key)] += seconds;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return secondsByKey[size_t(a)] > secondsByKey[size_t(b)]; });

    const CategoryIndex index(categories);
    QList<Slice> out;
    out.reserve(qsizetype(order.size()));
    for (int key : order)
        out.append(keys.slice(key, secondsByKey[size_t(key)], index));
    return out;
}

double lateNightSeconds(const QList<JorvTask>& tasks, const Calendar& cal, const DateInterval& interval,
                        const QDateTime& now) {
    if (!interval.start.isValid() || !interval.end.isValid())
        return 0;
    const qint64 from = msOf(interval.start);
    const qint64 to = msOf(interval.end);

    // The night windows of the interval's days, clipped to it: sorted and
    // disjoint, so each entry needs only the few windows it touches.
    std::vector<std::pair<qint64, qint64>> windows;
    QDateTime day = cal.startOfDay(interval.start);
    while (day < interval.end) {
        const QDate date = cal.date(day);
        const QDateTime nightStart = cal.moment(date, QTime(1, 0));
        const QDateTime nightEnd = cal.moment(date, QTime(5, 0));
        if (nightStart.isValid() && nightEnd.isValid()) {
            const qint64 s = std::max(msOf(nightStart), from);
            const qint64 e = std::min(msOf(nightEnd), to);
            if (e > s)
                windows.emplace_back(s, e);
        }
        const QDateTime next = cal.addDays(day, 1);
        if (!next.isValid() || next <= day)
            break;
        day = next;
    }
    if (windows.empty())
        return 0;

    const qint64 nowMs = msOf(now);
    qint64 total = 0;
    for (const JorvTask& task : tasks) {
        for (const TimeEntry& entry : task.entries) {
            const qint64 s = msOf(entry.start);
            const qint64 e = entryEndMs(entry, nowMs);
            if (e <= s)
                continue;
            auto w = std::partition_point(windows.begin(), windows.end(),
                                          [s](const auto& window) { return window.second <= s; });
            for (; w != windows.end() && w->first < e; ++w)
                total += overlapMs(s, e, w->first, w->second);
        }
    }
    return double(total) / 1000.0;
}

QList<TaskSeconds> topTasks(const QList<JorvTask>& tasks, const DateInterval& interval, int limit,
                            const QDateTime& now) {
    if (limit <= 0)
        return {};
    std::vector<std::pair<double, qsizetype>> timed; // seconds, stored position
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const double seconds = tasks[i].seconds(interval, now);
        if (seconds > 0)
            timed.emplace_back(seconds, i);
    }
    // The position breaks ties, which makes the partial sort as stable as a full one.
    const auto count = std::min(timed.size(), size_t(limit));
    std::partial_sort(timed.begin(), timed.begin() + qsizetype(count), timed.end(),
                      [](const auto& a, const auto& b) {
                          return a.first > b.first || (a.first == b.first && a.second < b.second);
                      });
    QList<TaskSeconds> out;
    out.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i)
        out.append({tasks[timed[i].second], timed[i].first});
    return out;
}

QList<Session> sessions(const QList<JorvTask>& tasks, const QList<TaskCategory>& categories,
                        const DateInterval& interval, const QDateTime& now) {
    const qint64 from = msOf(interval.start);
    const qint64 to = msOf(interval.end);
    const qint64 nowMs = msOf(now);

    // Find and sort small positions first; the records are built once, in order.
    // Sorting by (start, task, entry) keeps equal starts in task and entry order.
    struct Found {
        qint64 start;
        qsizetype task;
        qsizetype entry;
        bool operator<(const Found& o) const {
            return std::tie(start, task, entry) < std::tie(o.start, o.task, o.entry);
        }
    };
    std::vector<Found> found;
    for (qsizetype t = 0; t < tasks.size(); ++t) {
        const QList<TimeEntry>& entries = tasks[t].entries;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const qint64 s = std::max(msOf(entries[i].start), from);
            const qint64 e = std::min(entryEndMs(entries[i], nowMs), to);
            if (e > s)
                found.push_back(Found{s, t, i});
        }
    }
    std::sort(found.begin(), found.end());

    const CategoryIndex index(categories);
    QList<Session> out;
    out.reserve(qsizetype(found.size()));
    for (const Found& f : found) {
        const JorvTask& task = tasks[f.task];
        const TimeEntry& entry = task.entries[f.entry];
        const QDateTime& end = entry.end ? *entry.end : now;
        out.append(Session{entry.id, task.title, msOf(entry.start) >= from ? entry.start : interval.start,
                           msOf(end) <= to ? end : interval.end, index.colorHex(task.categoryID)});
    }
    return out;
}

QList<DayBar> dayBars(const QList<JorvTask>& tasks, const QList<TaskCategory>& categories,
                      const Calendar& cal, const DateInterval& interval, const QDateTime& now) {
    if (!interval.start.isValid() || !interval.end.isValid())
        return {};
    // Day steps from the interval's start: step k runs from bounds[k] to bounds[k + 1].
    QList<QDateTime> bounds;
    QDateTime day = interval.start;
    while (day < interval.end) {
        const QDateTime next = cal.addDays(day, 1);
        if (!next.isValid() || next <= day)
            break;
        if (bounds.isEmpty())
            bounds.append(day);
        bounds.append(next);
        day = next;
    }
    if (bounds.size() < 2)
        return {};
    std::vector<qint64> b;
    b.reserve(size_t(bounds.size()));
    for (const QDateTime& bound : bounds)
        b.push_back(msOf(bound));
    const size_t steps = b.size() - 1;

    // Each step's table in order of first appearance, as the slices of that
    // day would have it; found through one hash of (step, key).
    CategoryKeys keys;
    std::vector<std::vector<Cell>> tables(steps);
    QHash<qint64, qsizetype> cellAt;
    const qint64 nowMs = msOf(now);
    for (const JorvTask& task : tasks) {
        int key = -1;
        for (const TimeEntry& entry : task.entries) {
            const qint64 s = std::max(msOf(entry.start), b.front());
            const qint64 e = std::min(entryEndMs(entry, nowMs), b.back());
            if (e <= s)
                continue;
            if (key < 0)
                key = keys.keyOf(task.categoryID);
            size_t k = size_t(std::upper_bound(b.begin(), b.end(), s) - b.begin()) - 1;
            for (; k < steps && b[k] < e; ++k) {
                const qint64 ms = overlapMs(s, e, b[k], b[k + 1]);
                if (ms <= 0)
                    continue;
                std::vector<Cell>& table = tables[k];
                const qint64 cellKey = (qint64(k) << 32) | qint64(key);
                const auto it = cellAt.constFind(cellKey);
                if (it == cellAt.cend()) {
                    cellAt.insert(cellKey, qsizetype(table.size()));
                    table.push_back(Cell{key, ms});
                } else {
                    table[size_t(*it)].ms += ms;
                }
            }
        }
    }

    const CategoryIndex index(categories);
    QList<DayBar> out;
    for (size_t k = 0; k < steps; ++k) {
        std::vector<Cell>& table = tables[k];
        sortLargestFirst(table);
        for (const Cell& cell : table) {
            const Slice slice = keys.slice(cell.key, double(cell.ms) / 1000.0, index);
            out.append(DayBar{bounds[qsizetype(k)], slice.name, slice.colorHex, slice.seconds / 3600.0});
        }
    }
    return out;
}

bool isLateNight(const QDateTime& date, const Calendar& current) {
    const int hour = current.time(date).hour();
    return hour >= 1 && hour <= 4;
}

} // namespace trackedTime
