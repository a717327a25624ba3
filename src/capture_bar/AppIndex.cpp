/*
 * Builds a list of applications on a pool thread and ranks it against typed text. refresh() reads
 * and scans on the worker, then queues the result to the application object's thread, where
 * setApps() replaces the list and its lowered names together. match() relies on those two lists
 * having the same order and length.
 */
#include "capture_bar/AppIndex.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>
#include <QThreadPool>

#include <algorithm>

AppIndex::AppIndex(std::function<QList<DesktopEntry>()> read, QObject* parent)
    : QObject(parent), read_(std::move(read)) {}

AppIndex::~AppIndex() = default;

void AppIndex::refresh() {
    if (scanning_ || !read_)
        return;
    scanning_ = true;
    QPointer<AppIndex> self(this);
    // The worker uses its own copy, so it never reaches into an index that may be destroyed
    // meanwhile.
    auto read = read_;
    QThreadPool::globalInstance()->start([self, read] {
        QList<Entry> found = scan(read());
        // Back on the index's thread; dropped when the index is gone.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, found = std::move(found)]() mutable {
                if (!self)
                    return;
                // `scanning_` is still true while appsChanged is emitted, so a refresh() called
                // directly from a listener does nothing.
                self->setApps(std::move(found));
                self->scanning_ = false;
            },
            Qt::QueuedConnection);
    });
}

QList<AppIndex::Entry> AppIndex::scan(const QList<DesktopEntry>& entries) {
    QList<Entry> result;
    QSet<QString> seen;
    for (const DesktopEntry& e : entries) {
        if (e.name.isEmpty() || e.id == u"tallyo")
            continue;
        const QString key = e.name.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.append(Entry{e.name, e.path, e});
    }
    return result;
}

void AppIndex::setApps(QList<Entry> apps) {
    apps_ = std::move(apps);
    folded_.clear();
    folded_.reserve(apps_.size());
    for (const Entry& e : apps_)
        folded_.append(e.name.toLower());
    Q_EMIT appsChanged();
}

QList<AppIndex::Entry> AppIndex::match(const QString& query, int limit) const {
    const QString q = query.toLower();
    struct Scored {
        int score;
        qsizetype length;
        qsizetype index;
    };
    QList<Scored> scored;
    for (qsizetype i = 0; i < apps_.size(); ++i) {
        const QString& n = folded_[i];
        int score = -1;
        // An empty query is a prefix of every name, so everything matches, shortest first.
        if (n.startsWith(q)) {
            score = 0;
        } else if (n.contains(q)) {
            // A word that begins with the query also contains it.
            score = 2;
            qsizetype start = 0;
            for (qsizetype j = 0; j <= n.size(); ++j) {
                if (j == n.size() || n[j] == u' ' || n[j] == u'-') {
                    // Words hold no spaces, so "studio code" in "visual studio code" keeps score
                    // 2, while "code" gets 1.
                    if (j > start && QStringView(n).mid(start, j - start).startsWith(q)) {
                        score = 1;
                        break;
                    }
                    start = j + 1;
                }
            }
        }
        if (score >= 0)
            scored.append({score, apps_[i].name.size(), i});
    }
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
        return a.score != b.score ? a.score < b.score : a.length < b.length;
    });
    QList<Entry> out;
    for (qsizetype i = 0; i < scored.size() && i < limit; ++i)
        out.append(apps_[scored[i].index]);
    return out;
}
