/*
 * Turns the running counters in /proc into costs per application by comparing each sample with the
 * one before. sample() walks the processes, asks keyFor whose they are, adds the growth since
 * last_ to the current slot of days_, drops old slots and saves once five samples are unsaved. The
 * constructor loads days_ from the file, and summary() folds one application's slots into totals,
 * a peak and 24 hourly figures. keyFor has to be set before the first sample, because a process
 * that gets no key is remembered in unowned_ for as long as it lives.
 */
#include "apps/AppActivity.h"

#include "platform/Clock.h"
#include "platform/PrivateFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// Plain system calls: the sample reads a few small files of every process
// once a minute, and Qt's file classes cost more than the reads themselves.
QByteArray readSmall(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buffer[4096];
    // A single read, so anything past 4096 bytes is cut off. A failed read and an empty file both
    // give an empty array, which is how a process that ended in the meantime looks to the callers.
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return n > 0 ? QByteArray(buffer, qsizetype(n)) : QByteArray();
}

// The numeric entries of /proc: the process ids.
QList<qint32> processIDs(const QString& proc) {
    QList<qint32> pids;
    DIR* dir = ::opendir(QFile::encodeName(proc).constData());
    if (!dir)
        return pids;
    while (const dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // The whole name has to be a positive number: "1234" counts, "self" and "12a" don't.
        if (end != entry->d_name && *end == '\0' && pid > 0)
            pids.append(qint32(pid));
    }
    ::closedir(dir);
    return pids;
}

struct Stat {
    quint64 cpu = 0; // user + system, in clock ticks
    quint64 start = 0;
};

// /proc/<pid>/stat: the fields after the command name, which may hold spaces
// and parentheses itself.
std::optional<Stat> readStat(const QString& dir) {
    const QByteArray bytes = readSmall(dir + QStringLiteral("/stat"));
    // Searching from the end finds the parenthesis that closes the name: in "7 (a) b) S 1" parsing
    // goes on at " S 1".
    const qsizetype close = bytes.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    // After the name come the fields from 3 on: utime is 14, stime 15, starttime 22.
    const char* p = bytes.constData() + close + 1;
    const char* end = bytes.constData() + bytes.size();
    Stat stat;
    // Counting starts at the name, field 2, so the first word after it becomes field 3. A line
    // that ends before all three values are found gives nothing rather than a partial sum.
    int field = 2;
    int found = 0;
    while (p < end && found < 3) {
        while (p < end && *p == ' ')
            ++p;
        ++field;
        if (field == 14 || field == 15 || field == 22) {
            char* after = nullptr;
            const quint64 value = std::strtoull(p, &after, 10);
            if (after == p)
                return std::nullopt;
            if (field == 22)
                stat.start = value;
            else
                stat.cpu += value;
            ++found;
        }
        while (p < end && *p != ' ')
            ++p;
    }
    if (found < 3)
        return std::nullopt;
    return stat;
}

quint64 keyValue(const QByteArray& bytes, const QByteArray& key) {
    // The line break in front keeps "write_bytes:" from matching inside "cancelled_write_bytes:".
    // A key on the very first line has no break before it, hence the startsWith test; a missing
    // key reads as 0.
    const QByteArray line = QByteArray("\n") + key;
    const qsizetype found = bytes.indexOf(line);
    const qsizetype at = found >= 0 ? found + 1 : bytes.startsWith(key) ? 0 : -1;
    if (at < 0)
        return 0;
    qsizetype end = bytes.indexOf('\n', at);
    if (end < 0)
        end = bytes.size();
    QByteArray value = bytes.mid(at + key.size(), end - at - key.size()).trimmed();
    // Values with a unit are turned into bytes: "12 kB" gives 12288.
    if (value.endsWith(" kB"))
        return value.chopped(3).trimmed().toULongLong() * 1024;
    return value.toULongLong();
}

// "…/app-flatpak-org.example.Editor-12345.scope" names the app.
QString flatpakOf(const QString& dir) {
    const QByteArray cgroup = readSmall(dir + QStringLiteral("/cgroup"));
    const qsizetype at = cgroup.indexOf("app-flatpak-");
    if (at < 0)
        return {};
    const qsizetype from = at + 12;
    qsizetype end = cgroup.indexOf(".scope", from);
    if (end < 0)
        return {};
    // The last dash before ".scope" splits off the number, so an id that holds dashes itself stays
    // whole. Without a number the search lands on the prefix's own dash, just before `from`, and
    // the end stays at ".scope".
    const qsizetype dash = cgroup.lastIndexOf('-', end);
    if (dash > from)
        end = dash;
    return QString::fromUtf8(cgroup.mid(from, end - from));
}

// The process's own resident memory (what is not shared with files or other
// processes), from /proc/<pid>/statm: counters the kernel keeps, where
// smaps_rollup walks every page table of the process at each read.
qint64 footprintOf(const QString& dir) {
    static const long page = sysconf(_SC_PAGESIZE);
    const QByteArray statm = readSmall(dir + QStringLiteral("/statm"));
    // size resident shared text lib data dirty, in pages
    const QList<QByteArray> fields = statm.split(' ');
    if (fields.size() < 3)
        return 0;
    bool residentRead = false;
    bool sharedRead = false;
    const qint64 resident = fields[1].toLongLong(&residentRead);
    const qint64 shared = fields[2].toLongLong(&sharedRead);
    // Bad or inconsistent counters give 0 instead of a negative size. With 5000 resident and 1200
    // shared pages of 4096 bytes the result is 3800 * 4096 = 15564800 bytes.
    if (!residentRead || !sharedRead || resident < shared)
        return 0;
    return (resident - shared) * qint64(page > 0 ? page : 4096);
}

QString executableOf(const QString& dir) {
    QString target = QFileInfo(dir + QStringLiteral("/exe")).symLinkTarget();
    // Linux adds this suffix, 10 characters long, when the running file has been removed or
    // replaced. Cutting it lets a program updated while it runs keep its path and so its key.
    if (target.endsWith(QLatin1String(" (deleted)")))
        target.chop(10);
    return target;
}

} // namespace

AppActivity::AppActivity(const QString& dir, const Clock& clock, QString procRoot, QObject* parent)
    : QObject(parent), file_(QDir(dir).filePath(QStringLiteral("activity.json"))), clock_(clock),
      proc_(std::move(procRoot)) {
    const long ticks = sysconf(_SC_CLK_TCK);
    // Seconds per clock tick: 100 ticks a second give 0.01, which is also the fallback.
    scale_ = ticks > 0 ? 1.0 / double(ticks) : 0.01;
    timer_.setInterval(60 * 1000);
    timer_.setTimerType(Qt::CoarseTimer);
    connect(&timer_, &QTimer::timeout, this, &AppActivity::sample);
    if (const std::optional<QByteArray> bytes = file_.read()) {
        // A file that doesn't decode leaves days_ empty and is marked as damaged before any save()
        // writes over it.
        if (std::optional<Days> days = decode(*bytes))
            days_ = std::move(*days);
        else
            file_.setDamaged();
    }
}

void AppActivity::start() {
    // The first reading waits for the first tick, so start-up reads nothing.
    timer_.start();
}

QList<qint32> AppActivity::processes(const QString& key) const {
    QList<qint32> pids;
    if (key.isEmpty() || !keyFor)
        return pids;
    // Reads /proc afresh instead of using last_, so processes started since the last sample are
    // found too, at the price of looking up every executable.
    for (const qint32 pid : processIDs(proc_)) {
        const QString dir = proc_ + u'/' + QString::number(pid);
        if (keyFor(executableOf(dir), flatpakOf(dir)) == key)
            pids.append(pid);
    }
    return pids;
}

void AppActivity::sample() {
    QElapsedTimer cost;
    cost.start();
    const qint64 now = clock_.now().toSecsSinceEpoch();
    // Slots are numbered from the epoch: seconds 1700000100 to 1700000399 all fall in slot
    // 5666667.
    const qint64 slot = now / slotSeconds;

    QHash<qint32, Seen> seen;
    QHash<QString, qint64> memory;
    QHash<qint32, quint64> unowned;
    for (const qint32 pid : processIDs(proc_)) {
        const QString dir = proc_ + u'/' + QString::number(pid);
        const std::optional<Stat> stat = readStat(dir);
        if (!stat)
            continue;
        // Known to be no application's: nothing more to read.
        if (const auto it = unowned_.find(pid); it != unowned_.end() && *it == stat->start) {
            // Carried over by hand, since the table is rebuilt on each sample. The start time
            // guards against a reused id: if it differs, the process is looked up again.
            unowned.insert(pid, stat->start);
            continue;
        }
        QString key;
        // A process from the last sample keeps its key, which saves reading its executable and
        // cgroup every minute.
        if (const auto it = last_.find(pid); it != last_.end()) {
            key = it->key;
        } else {
            key = keyFor ? keyFor(executableOf(dir), flatpakOf(dir)) : QString();
            if (key.isEmpty()) {
                unowned.insert(pid, stat->start);
                continue;
            }
        }
        const QByteArray io = readSmall(dir + QStringLiteral("/io"));
        Seen now{key, stat->cpu, keyValue(io, "read_bytes:"), keyValue(io, "write_bytes:")};
        seen.insert(pid, now);
        // Summed over all processes of the application first, so the slot's maximum below is that
        // of their total at one moment, not a sum of separate peaks.
        memory[key] += footprintOf(dir);
        // A process seen for the first time only sets the baseline; what it used earlier isn't
        // counted. At 100 ticks a second, a counter going from 500 to 650 adds 1.5 seconds to the
        // slot of this sample.
        if (const auto it = last_.find(pid); it != last_.end()) {
            // Counters that went down belong to a new process under an old id.
            if (now.cpu >= it->cpu && now.read >= it->read && now.written >= it->written) {
                Bucket& bucket = days_[key][slot];
                bucket.cpu += scale_ * double(now.cpu - it->cpu);
                bucket.read += qint64(now.read - it->read);
                bucket.written += qint64(now.written - it->written);
            }
        }
    }
    for (auto it = memory.begin(); it != memory.end(); ++it) {
        Bucket& bucket = days_[it.key()][slot];
        bucket.memory = std::max(bucket.memory, it.value());
    }
    // Replacing both tables whole forgets the processes that have ended.
    last_ = std::move(seen);
    unowned_ = std::move(unowned);
    for (auto it = days_.begin(); it != days_.end();) {
        auto& slots = it.value();
        // At slot 1000 everything up to 712 goes and 713 to 1000 stay, which is 288 slots or 24
        // hours. An application left without slots is removed, so summary() has nothing for it.
        slots.erase(slots.begin(), slots.upperBound(slot - retainedSlots));
        it = slots.isEmpty() ? days_.erase(it) : std::next(it);
    }
    // With one sample a minute, a program that stops without save() loses about five minutes at
    // most.
    if (++dirty_ >= 5)
        save();
    lastCost_ = cost.nsecsElapsed() / 1000;
}

QByteArray AppActivity::encode(const Days& days) {
    QJsonObject top;
    for (auto app = days.begin(); app != days.end(); ++app) {
        QJsonObject slots;
        for (auto s = app->begin(); s != app->end(); ++s) {
            // JSON keys are strings, so the slot number is written in decimal and decode() parses
            // it back.
            slots.insert(QString::number(s.key()), QJsonObject{{QStringLiteral("cpu"), s->cpu},
                                                               {QStringLiteral("memory"), s->memory},
                                                               {QStringLiteral("read"), s->read},
                                                               {QStringLiteral("written"), s->written}});
        }
        top.insert(app.key(), slots);
    }
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

// All or nothing: one key that isn't a whole number, or one missing or non-numeric figure, rejects
// the entire file. An application with no slots is accepted but leaves no entry.
std::optional<AppActivity::Days> AppActivity::decode(const QByteArray& bytes) {
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return std::nullopt;
    Days days;
    const QJsonObject top = doc.object();
    for (auto app = top.begin(); app != top.end(); ++app) {
        if (!app->isObject())
            return std::nullopt;
        const QJsonObject slots = app->toObject();
        for (auto s = slots.begin(); s != slots.end(); ++s) {
            bool whole = false;
            const qint64 n = s.key().toLongLong(&whole);
            if (!whole || !s->isObject())
                return std::nullopt;
            const QJsonObject b = s->toObject();
            for (const char* key : {"cpu", "memory", "read", "written"})
                if (!b.value(QLatin1String(key)).isDouble())
                    return std::nullopt;
            days[app.key()][n] = Bucket{b.value(QStringLiteral("cpu")).toDouble(),
                                        qint64(b.value(QStringLiteral("memory")).toDouble()),
                                        qint64(b.value(QStringLiteral("read")).toDouble()),
                                        qint64(b.value(QStringLiteral("written")).toDouble())};
        }
    }
    return days;
}

void AppActivity::save() {
    privateFile::makeFolder(QFileInfo(file_.path()).absolutePath());
    const FeatureFile::Written written = file_.write(encode(days_), clock_.now());
    if (written.keptAt)
        notices_->post(QStringLiteral("Couldn't read the apps' activity — the old file was kept as %1")
                           .arg(*written.keptAt));
    dirty_ = 0;
}

std::optional<AppActivity::Summary> AppActivity::summary(const QString& key) const {
    const auto it = days_.find(key);
    if (it == days_.end() || it->isEmpty())
        return std::nullopt;
    const QDateTime now = clock_.now();
    const QDateTime local = now.toLocalTime();
    const QDateTime hourStart(local.date(), QTime(local.time().hour(), 0));
    const qint64 h = hourStart.isValid() ? hourStart.toSecsSinceEpoch() : now.toSecsSinceEpoch();
    // 23 hours before the current local hour, so the last of the 24 bars is the hour still
    // running. At 14:20 the bars begin at 15:00 yesterday, and the slot of 14:05 lies 83100
    // seconds in, which gives index 23.
    const qint64 w = h - 82800;
    Summary s;
    s.hourly = QList<double>(24, 0.0);
    for (auto slot = it->begin(); slot != it->end(); ++slot) {
        s.cpu += slot->cpu;
        s.read += slot->read;
        s.written += slot->written;
        const qint64 t = slot.key() * slotSeconds;
        // The strict comparison keeps the earliest of equal peaks and leaves peakAt unset when no
        // memory was recorded.
        if (slot->memory > s.peakMemory) {
            s.peakMemory = slot->memory;
            s.peakAt = QDateTime::fromSecsSinceEpoch(t, Qt::UTC);
        }
        // Slots before the first bar still count in the totals above, so the bars can add up to
        // less than the CPU total. The limit of 23 keeps a slot past the running hour inside the
        // list.
        if (t >= w)
            s.hourly[std::min<qint64>((t - w) / 3600, 23)] += slot->cpu;
    }
    int busiest = 0;
    for (int i = 1; i < 24; ++i)
        if (s.hourly[i] > s.hourly[busiest])
            busiest = i;
    // Of equal hours the earliest wins; without any processor time there is no busiest hour.
    if (s.hourly[busiest] > 0)
        s.busiestHour = QDateTime::fromSecsSinceEpoch(w + busiest * 3600, Qt::UTC);
    return s;
}
