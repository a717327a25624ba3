#include "capture_bar/FileQuery.h"

// Placeholder until the grammar lands: every piece of text is a plain word.
FileQuery FileQuery::parse(const QString& text, const QDateTime&, const Calendar&) {
    FileQuery q;
    q.words = text.split(u' ', Qt::SkipEmptyParts);
    return q;
}

std::optional<FileQuery> FileQuery::implied(const QString&, const QDateTime&, const Calendar&) {
    return std::nullopt;
}

bool FileQuery::hasFilters() const {
    return !exts.isEmpty() || !types.isEmpty() || screenshots || scope || since || minSize || maxSize;
}
