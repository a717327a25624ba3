/*
 * Translates a FileQuery into one SPARQL statement with its parameters, and keeps the MIME tables
 * that the statement relies on. make() gathers filter clauses as text while a Builder hands out
 * parameter names and collects their values, so clauses and bindings have to come from the same
 * Builder. The scope clause is kept apart from the criteria, because an empty criteria list is
 * what triggers the fallback to lately used files. MIME names from the fixed tables are written in
 * through literal(), while words, extensions and the folder are bound.
 */
#include "capture_bar/FileIndexQuery.h"

#include "platform/Calendar.h"

#include <QFileInfo>
#include <QHash>
#include <QUrl>

namespace FileIndexQuery {

namespace {

// Expects at least one clause, as an empty list would give "()"; callers test for that first. The
// parentheses keep a joined || list from mixing with the && that make() puts around it.
QString group(const QStringList& clauses, const QString& separator) {
    if (clauses.size() == 1)
        return clauses.front();
    return u"(" + clauses.join(separator) + u")";
}

// The full-text form of one word: a quoted phrase matching words that begin
// with it, so no character of the word acts as an operator.
QString ftsPrefix(const QString& word) {
    QString quoted = word;
    // A quote inside a quoted phrase is written twice: 5"disk becomes "5""disk"*.
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u"\"" + quoted + u"\"*";
}

QString folderUrl(const QString& folder) {
    QString url = QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded);
    if (!url.endsWith(u'/'))
        url += u'/';
    return url;
}

class Builder {
public:
    QString bind(const QString& stem, const QVariant& value) {
        // Counting per stem keeps the names distinct: two words give name0 and name1, and a lower
        // and an upper size limit give size0 and size1. A new stem starts at 0 because QHash
        // inserts a zero for it.
        const QString name = stem + QString::number(counts_[stem]++);
        bindings.insert(name, value);
        return u"~" + name;
    }
    QString nameClause(const QString& word) {
        return u"CONTAINS(LCASE(?name), " + bind("name", word.toLower()) + u")";
    }
    QString contentClause(const QString& word) {
        const QString parameter = bind("text", ftsPrefix(word));
        // bind() has already raised the count, so the first clause pairs ~text0 with ?fts1. The
        // number differs from clause to clause, so no two share a variable.
        const QString element = u"?fts" + QString::number(counts_["text"]);
        return u"EXISTS { " + element + u" nie:isStoredAs ?file ; fts:match " + parameter + u" }";
    }
    QString extensionClause(const QString& ext) {
        // The dot is part of the bound value, so "gz" matches a.tar.gz but not a file named foogz.
        return u"STRENDS(LCASE(?name), " + bind("ext", QString(u"." + ext.toLower())) + u")";
    }

    QVariantMap bindings;

private:
    QHash<QString, int> counts_;
};

} // namespace

QString literal(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (QChar c : text) {
        // An unescaped quote or backslash would end or alter the literal, and SPARQL allows no raw
        // line break in a string quoted this way.
        switch (c.unicode()) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'"':
            out += QStringLiteral("\\\"");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        default:
            out += c;
        }
    }
    out += u'"';
    return out;
}

bool MimeSet::matches(const QString& mime) const {
    if (names.contains(mime))
        return true;
    for (const QString& prefix : prefixes)
        if (mime.startsWith(prefix))
            return true;
    return false;
}

std::optional<MimeSet> mimeTypes(const QString& identifier) {
    static const QHash<QString, MimeSet> table{
        {"public.image", {{}, {"image/"}}},
        {"public.movie", {{}, {"video/"}}},
        {"public.audio", {{}, {"audio/"}}},
        {"com.adobe.pdf", {{"application/pdf"}, {}}},
        {"public.composite-content",
         {{"application/pdf", "application/vnd.oasis.opendocument.text", "application/msword",
           "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
          {}}},
        {"public.plain-text", {{}, {"text/"}}},
        {"public.rtf", {{"application/rtf", "text/rtf"}, {}}},
        {"public.source-code",
         {{"text/x-csrc", "text/x-chdr", "text/x-c++src", "text/x-c++hdr", "text/x-java", "text/x-rust",
           "text/x-go", "text/javascript", "application/javascript", "text/x-python", "text/x-python3",
           "text/css", "text/html"},
          {}}},
        {"public.script",
         {{"application/x-shellscript", "text/x-python", "text/x-python3", "application/x-perl",
           "text/x-perl", "application/x-ruby"},
          {}}},
        {"public.json", {{"application/json"}, {}}},
        {"public.xml", {{"application/xml", "text/xml"}, {}}},
        {"public.yaml", {{"application/x-yaml", "application/yaml", "text/yaml"}, {}}},
        {"public.spreadsheet",
         {{"application/vnd.oasis.opendocument.spreadsheet", "application/vnd.ms-excel", "text/csv",
           "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
          {}}},
        {"public.presentation",
         {{"application/vnd.oasis.opendocument.presentation", "application/vnd.ms-powerpoint",
           "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
          {}}},
        {"public.archive",
         {{"application/zip", "application/x-tar", "application/gzip", "application/x-compressed-tar",
           "application/x-bzip2", "application/x-bzip2-compressed-tar", "application/x-xz",
           "application/x-xz-compressed-tar", "application/x-7z-compressed", "application/vnd.rar",
           "application/x-rar"},
          {}}},
        {"public.folder", {{"inode/directory"}, {}}},
        {"com.apple.application-bundle", {{"application/x-desktop"}, {}}},
        {"public.font", {{"application/x-font-ttf", "application/vnd.ms-opentype"}, {"font/"}}},
        {"com.apple.mail.emlx", {{"message/rfc822"}, {}}},
    };
    // An identifier is matched whole and in its exact case; the caller gets a copy of the entry.
    const auto it = table.constFind(identifier);
    if (it == table.cend())
        return std::nullopt;
    return *it;
}

const QStringList& hiddenMimeTypes() {
    static const QStringList types{"application/x-desktop", "message/rfc822"};
    return types;
}

// Follows the same rule as the screenshots clause in make(), so a change to one belongs in the
// other too. The file name is compared without regard to case, the folder name with it.
bool isScreenshot(const QString& path, const QString& mime) {
    return mime.startsWith(u"image/") && (QFileInfo(path).fileName().toLower().startsWith(u"screenshot") ||
                                          path.contains(u"/Screenshots/"));
}

Statement make(const FileQuery& q, const QString& home, const QDateTime& now, const Calendar& cal) {
    Builder b;
    QStringList clauses;
    // Goes into clauses, not criteria, so a query that names only a folder still counts as empty
    // below.
    clauses.append(u"STRSTARTS(?url, " + b.bind("scope", folderUrl(q.scope.value_or(home))) + u")");
    QStringList criteria;

    if (!q.words.isEmpty()) {
        QStringList names;
        for (const QString& w : q.words)
            names.append(b.nameClause(w));
        if (q.namesOnly) {
            criteria.append(group(names, " && "));
        } else {
            QStringList contents;
            for (const QString& w : q.words)
                contents.append(b.contentClause(w));
            // All words must be in the name or all in the content; a file with one word in each
            // does not match.
            criteria.append(u"(" + group(names, " && ") + u" || " + group(contents, " && ") + u")");
        }
    }
    for (const QString& w : q.nameWords)
        criteria.append(b.nameClause(w));
    for (const QString& w : q.contentWords)
        criteria.append(b.contentClause(w));
    if (!q.exts.isEmpty()) {
        QStringList exts;
        for (const QString& e : q.exts)
            exts.append(b.extensionClause(e));
        criteria.append(group(exts, " || "));
    }
    QStringList typeClauses;
    for (const QString& identifier : q.types) {
        // An identifier without a table entry adds nothing. A repeated one merely repeats an
        // alternative of the || list.
        const auto set = mimeTypes(identifier);
        if (!set)
            continue;
        for (const QString& name : set->names)
            typeClauses.append(u"?mime = " + literal(name));
        for (const QString& prefix : set->prefixes)
            typeClauses.append(u"STRSTARTS(?mime, " + literal(prefix) + u")");
    }
    if (!typeClauses.isEmpty())
        criteria.append(group(typeClauses, " || "));
    if (q.screenshots)
        criteria.append(
            QStringLiteral("STRSTARTS(?mime, \"image/\") && "
                           "(STRSTARTS(LCASE(?name), \"screenshot\") || CONTAINS(?url, \"/Screenshots/\"))"));
    // Date and size are OPTIONAL in the pattern, and a SPARQL filter rejects a row when it
    // compares an unbound variable, so files without the value drop out here.
    if (q.since)
        criteria.append(u"?modified >= " + b.bind("since", q.since->toUTC()));
    if (q.minSize)
        criteria.append(u"?size > " + b.bind("size", *q.minSize));
    // The fallback fires only if nothing above added a criterion. On 20 March it keeps files used
    // since the start of 6 March.
    if (q.maxSize)
        criteria.append(u"?size < " + b.bind("size", *q.maxSize));
    else if (criteria.isEmpty())
        criteria.append(u"?used >= " + b.bind("used", cal.startOfDay(cal.date(now).addDays(-14))));
    // Has to follow the emptiness test above, or this clause would count as a criterion and
    // suppress the fallback. The BOUND test keeps files whose MIME type is not indexed. Naming a
    // type lifts the exclusion, so "kind:app" can find desktop entries.
    if (q.types.isEmpty()) {
        QStringList hidden;
        for (const QString& mime : hiddenMimeTypes())
            hidden.append(literal(mime));
        criteria.append(u"(!BOUND(?mime) || ?mime NOT IN (" + hidden.join(", ") + u"))");
    }
    clauses.append(criteria);

    Statement s;
    // DISTINCT merges the equal rows that arise when several elements with the same MIME type are
    // stored in one file.
    s.sparql = u"SELECT DISTINCT ?url ?name ?modified ?size ?mime ?used WHERE {\n"
               u"  ?file a nfo:FileDataObject ; nie:url ?url ; nfo:fileName ?name .\n"
               u"  OPTIONAL { ?file nfo:fileLastModified ?modified }\n"
               u"  OPTIONAL { ?file nfo:fileSize ?size }\n"
               u"  OPTIONAL { ?file nfo:fileLastAccessed ?used }\n"
               u"  OPTIONAL { ?element nie:isStoredAs ?file ; nie:mimeType ?mime }\n"
               u"  FILTER (" +
               clauses.join(u" && ") +
               u")\n"
               u"}\n"
               u"ORDER BY DESC(?used) DESC(?modified)\n"
               u"LIMIT " +
               QString::number(rowLimit);
    s.bindings = b.bindings;
    return s;
}

} // namespace FileIndexQuery
