#include "capture_bar/FileSearch.h"

// Placeholder until the search lands: it never finds anything.
FileSearch::FileSearch(QObject* parent) : QObject(parent) {}

QList<FileSearch::Hit> FileSearch::search(const FileQuery&, int) { return {}; }

void FileSearch::cancel() {
    setHits({});
    setSearching(false);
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
