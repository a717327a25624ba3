#include "capture_bar/FileSearch.h"

#include "capture_bar/DirectoryWalk.h"
#include "capture_bar/FileIndexQuery.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "platform/FileIndex.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <utility>

FileSearch::FileSearch(QObject* parent) : FileSearch(FileIndex::system(), Clock::system(), parent) {}

FileSearch::FileSearch(FileIndex& index, const Clock& clock, QObject* parent)
    : QObject(parent), index_(&index), clock_(clock) {
    debounce_.setSingleShot(true);
    connect(&debounce_, &QTimer::timeout, this, [this] {
        if (wanted_)
            start(*wanted_);
    });
    connect(index_, &FileIndex::answered, this, &FileSearch::answered);
    connect(index_, &FileIndex::failed, this, [this](quint64 request) {
        if (request != request_ || !running_)
            return;
        request_.reset();
        finish(*running_, {});
        setSearching(false);
    });
    walkPool_.setMaxThreadCount(1);
}

FileSearch::~FileSearch() {
    cancelWalk();
    walkPool_.waitForDone();
    stop();
}

QList<FileSearch::Hit> FileSearch::search(const FileQuery& query, int limit) {
    if (query != wanted_) {
        wanted_ = query;
        debounce_.start(query.namesOnly ? namesOnlyDebounceMs : debounceMs);
    }
    if (current_ && current_->namesOnly == query.namesOnly)
        return hits_.mid(0, std::max(0, limit));
    return {};
}

void FileSearch::cancel() {
    debounce_.stop();
    stop();
    cancelWalk();
    wanted_.reset();
    current_.reset();
    running_.reset();
    setHits({});
    setSearching(false);
}

void FileSearch::start(const FileQuery& query) {
    stop();
    cancelWalk();
    running_ = query;
    const QString home = QDir::homePath();
    if (!index_->available()) {
        // Without the index every search is a walk, except for content.
        if (!query.contentWords.isEmpty()) {
            finish(query, {});
            setSearching(false);
            return;
        }
        setSearching(true);
        startWalk(query, query.scope.value_or(home));
        return;
    }
    const FileIndexQuery::Statement statement =
        FileIndexQuery::make(query, home, clock_.now(), Calendar::current());
    setSearching(true);
    request_ = index_->query(statement.sparql, statement.bindings);
}

void FileSearch::stop() {
    if (request_)
        index_->cancel(*request_);
    request_.reset();
}

void FileSearch::answered(quint64 request, const QList<FileIndexEntry>& entries) {
    if (request != request_ || !running_)
        return;
    request_.reset();
    const FileQuery query = *running_;
    QStringList terms = query.words + query.nameWords;
    QList<Hit> hits;
    QSet<QString> seen;
    for (const FileIndexEntry& entry : entries) {
        if (hits.size() >= FileIndexQuery::rowLimit)
            break;
        if (entry.path.isEmpty() || seen.contains(entry.path) || isExcluded(entry.path, query.scope))
            continue;
        seen.insert(entry.path);
        Hit hit;
        hit.path = entry.path;
        hit.name = entry.name.isEmpty() ? QFileInfo(entry.path).fileName() : entry.name;
        hit.modified = entry.modified;
        hit.isFolder = entry.mimeType == u"inode/directory";
        if (!hit.isFolder)
            hit.size = entry.size;
        hit.byContent = !query.contentWords.isEmpty() ||
                        std::any_of(terms.cbegin(), terms.cend(), [&](const QString& term) {
                            return !hit.name.contains(term, Qt::CaseInsensitive);
                        });
        hits.append(hit);
    }
    if (hits.isEmpty() && query.scope && query.contentWords.isEmpty()) {
        // The folder may lie where the index does not look.
        startWalk(query, *query.scope);
        return;
    }
    finish(query, rank(hits, query));
    setSearching(false);
}

void FileSearch::finish(const FileQuery& query, const QList<Hit>& hits) {
    current_ = query;
    setHits(hits);
}

void FileSearch::startWalk(const FileQuery& query, const QString& scope) {
    const quint64 walk = ++walks_;
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    walkCancelled_ = cancelled;
    walkPool_.start([this, query, scope, walk, cancelled] {
        QList<Hit> hits = DirectoryWalk::walk(scope, query, *cancelled);
        if (cancelled->load())
            return;
        // The destructor waits for this task, so `this` outlives it.
        QMetaObject::invokeMethod(
            this, [this, query, walk, hits = std::move(hits)] { walkDone(query, walk, hits); },
            Qt::QueuedConnection);
    });
}

void FileSearch::walkDone(const FileQuery& query, quint64 walk, const QList<Hit>& hits) {
    if (walk != walks_ || query != wanted_)
        return;
    finish(query, rank(hits, query));
    setSearching(false);
}

void FileSearch::cancelWalk() {
    if (walkCancelled_)
        walkCancelled_->store(true);
    walkCancelled_.reset();
    ++walks_;
}

bool FileSearch::isExcluded(const QString& path, const std::optional<QString>& scope) {
    if (scope && scope->contains(u"/Library"))
        return false;
    if (path.contains(u"/Library/") && !path.contains(u"/Library/Mobile Documents/") &&
        !path.contains(u"/Library/CloudStorage/"))
        return true;
    static const QStringList fragments{"/node_modules/", "/.git/",        "/.Trash/",
                                       "/DerivedData/",  "/.build/",      "/Pods/",
                                       "/.venv/",        "/__pycache__/", "/.next/",
                                       "/.cache/",       "/dist/assets/", "/build/intermediates/"};
    for (const QString& fragment : fragments) {
        if (!path.contains(fragment))
            continue;
        if (!scope || !scope->contains(fragment.chopped(1)))
            return true;
    }
    return false;
}

int FileSearch::score(const Hit& hit, const QStringList& terms) {
    if (terms.isEmpty())
        return 5;
    const QString name = hit.name.toLower();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString& first = terms.front();
    if (stem == terms.join(u' ') || stem == first)
        return 0;
    if (name.startsWith(first))
        return 1;
    static const QRegularExpression separators(QStringLiteral("[ \\-_.]"));
    const QStringList pieces = name.split(separators, Qt::SkipEmptyParts);
    if (std::any_of(pieces.cbegin(), pieces.cend(), [&](const QString& p) { return p.startsWith(first); }))
        return 2;
    if (std::all_of(terms.cbegin(), terms.cend(), [&](const QString& t) { return name.contains(t); }))
        return 3;
    return 5;
}

QList<FileSearch::Hit> FileSearch::rank(const QList<Hit>& hits, const FileQuery& query) {
    QStringList terms;
    for (const QString& term : query.nameWords + query.words)
        terms.append(term.toLower());
    if (terms.isEmpty())
        return hits;
    QList<std::pair<int, Hit>> scored;
    scored.reserve(hits.size());
    for (const Hit& hit : hits)
        scored.append({score(hit, terms), hit});
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<Hit> out;
    out.reserve(scored.size());
    for (auto& [s, hit] : scored)
        out.append(std::move(hit));
    return out;
}

void FileSearch::setHits(const QList<Hit>& hits) {
    if (hits == hits_)
        return;
    hits_ = hits;
    Q_EMIT hitsChanged();
}

void FileSearch::setSearching(bool searching) {
    if (searching == searching_)
        return;
    searching_ = searching;
    Q_EMIT searchingChanged();
}
