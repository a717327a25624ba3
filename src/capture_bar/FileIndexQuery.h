#pragma once

#include "capture_bar/FileQuery.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class Calendar;

// A file query as a SPARQL statement for the desktop's file index: every
// text the user typed travels as a bound parameter, never inside the text.
namespace FileIndexQuery {

struct Statement {
    QString sparql;
    QVariantMap bindings; // parameter name (without "~") -> QString, qint64 or QDateTime
    bool operator==(const Statement&) const = default;
};

// The statement for `query`, searching below `scope` or, without one, below
// `home`; `now` and `cal` date the "used lately" clause of a query without
// criteria. At most `rowLimit` rows, most recently used first.
Statement make(const FileQuery& query, const QString& home, const QDateTime& now, const Calendar& cal);

inline constexpr int rowLimit = 400;

// The MIME types that a content-type identifier stands for: whole names and
// prefixes ("image/"). None for an identifier that has no counterpart here.
struct MimeSet {
    QStringList names;
    QStringList prefixes;
    bool matches(const QString& mime) const;
};
std::optional<MimeSet> mimeTypes(const QString& identifier);

// The MIME types an ordinary search leaves out (desktop entries, mail).
const QStringList& hiddenMimeTypes();

// An image whose name or folder marks it as a screen capture.
bool isScreenshot(const QString& path, const QString& mime);

// A text as a SPARQL string literal, quotes included.
QString literal(const QString& text);

} // namespace FileIndexQuery
