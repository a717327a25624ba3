/*
 * Turns loosely typed text into search criteria in three steps. tokenize() splits at white space
 * and quotes, rewrite() turns natural phrases into tokens with a prefix such as "in:" or ">", and
 * parse() runs both and reads the tokens into the fields of the query. Typed prefixes pass through
 * rewrite() unchanged, so they and the rewritten phrases take the same path in parse(). A token
 * that no branch of parse() takes becomes a plain search word. implied() sits on top and decides
 * whether text without a search prefix looks like a file search.
 */
#include "capture_bar/FileQuery.h"

#include "capture_bar/FileQueryValues.h"

#include <QSet>

using FileQueryValues::readInteger;
using FileQueryValues::readNumber;

namespace {

// kinds() copies this list when it is first called, so that call must not come from another file's
// static initialisation, when the list may still be empty.
const QStringList documentTypes{"public.composite-content", "public.plain-text", "public.rtf",
                                "com.apple.iwork.pages.sffpages"};

// Each of these is a stop word as well, so in a longer text one that opens no folder phrase is
// dropped by rewrite(), unless it reads as a size limit ("under 2gb").
const QSet<QString>& scopeWords() {
    static const QSet<QString> words{"on", "in", "from", "inside", "at", "under"};
    return words;
}

const QSet<QString>& stopWords() {
    static const QSet<QString> words{
        "find",  "search", "show",    "get",      "look",   "for",     "me",         "my",    "all",
        "the",   "a",      "an",      "any",      "some",   "files",   "file",       "stuff", "things",
        "that",  "which",  "are",     "were",     "is",     "was",     "i",          "of",    "where",
        "saved", "made",   "created", "modified", "edited", "changed", "downloaded", "added", "from",
        "on",    "in",     "inside",  "at",       "under",  "with",    "since"};
    return words;
}

// rewrite() accepts these bare and with a plural s; other extensions need a dot or a prefix.
const QSet<QString>& extensionWords() {
    static const QSet<QString> words{"png", "jpg", "jpeg", "gif", "heic", "svg",  "webp", "mp4",   "mov",
                                     "mp3", "wav", "m4a",  "dmg", "csv",  "xlsx", "docx", "pptx",  "key",
                                     "txt", "md",  "json", "psd", "fig",  "epub", "html", "sketch"};
    return words;
}

// Gives the letters that relativeDate() reads, so "3 months" ends up as "3m". The "modified:"
// prefix keeps that apart from the "m" for megabytes in byteCount().
std::optional<QString> unitLetter(const QString& word) {
    if (word == u"hour" || word == u"hours")
        return QStringLiteral("h");
    if (word == u"day" || word == u"days")
        return QStringLiteral("d");
    if (word == u"week" || word == u"weeks")
        return QStringLiteral("w");
    if (word == u"month" || word == u"months")
        return QStringLiteral("m");
    if (word == u"year" || word == u"years")
        return QStringLiteral("y");
    return std::nullopt;
}

// Straight and curly quotes count alike, so one kind may close what another opened.
bool isQuote(QChar c) {
    return c == u'"' || c == QChar(0x201C) || c == QChar(0x201D);
}

// The text after the prefix that `low` starts with, or none.
std::optional<QString> after(const QString& low, const QString& typed,
                             std::initializer_list<QStringView> prefixes) {
    // `low` must be the lower-case form of `typed`. The cut is made in `typed`, so "IN:Code"
    // yields "Code"; callers that want a lower-case value pass `low` twice.
    for (QStringView prefix : prefixes)
        if (low.startsWith(prefix))
            return typed.mid(prefix.size());
    return std::nullopt;
}

// Types pile up while labels stay unique: "image photo" lists public.image twice but holds
// "Images" once.
void applyKind(FileQuery& q, const FileQuery::Kind& kind) {
    q.types.append(kind.types);
    if (!q.kindLabels.contains(kind.label))
        q.kindLabels.append(kind.label);
}

// The pointer refers to a static table and stays valid. Plurals take a second step: "images" is no
// key, but its alias "image" is. On null, parse() goes on to its later branches, where "type:png"
// is read as an extension.
const FileQuery::Kind* findKind(const QString& word) {
    const auto& kinds = FileQuery::kinds();
    auto it = kinds.constFind(word);
    if (it != kinds.cend())
        return &*it;
    const auto alias = FileQuery::kindAliases().constFind(word);
    if (alias == FileQuery::kindAliases().cend())
        return nullptr;
    it = kinds.constFind(*alias);
    return it != kinds.cend() ? &*it : nullptr;
}

void setSince(FileQuery& q, const FileQuery::RelativeDate& date) {
    q.since = date.date;
    q.sinceLabel = date.label;
}

} // namespace

// Keys are lower case because parse() looks them up in lower-case text. A word listed here works
// behind "kind:", "type:" or "is:"; to work bare it also needs an entry in kindAliases() or in the
// kindWords of rewrite().
const QHash<QString, FileQuery::Kind>& FileQuery::kinds() {
    static const QHash<QString, Kind> table{
        {"image", {"Images", {"public.image"}}},
        {"photo", {"Images", {"public.image"}}},
        {"video", {"Videos", {"public.movie"}}},
        {"movie", {"Videos", {"public.movie"}}},
        {"audio", {"Audio", {"public.audio"}}},
        {"music", {"Audio", {"public.audio"}}},
        {"song", {"Audio", {"public.audio"}}},
        {"pdf", {"PDFs", {"com.adobe.pdf"}}},
        {"doc", {"Documents", documentTypes}},
        {"document", {"Documents", documentTypes}},
        {"text", {"Text", {"public.plain-text"}}},
        {"code",
         {"Code", {"public.source-code", "public.script", "public.json", "public.xml", "public.yaml"}}},
        {"sheet", {"Spreadsheets", {"public.spreadsheet"}}},
        {"spreadsheet", {"Spreadsheets", {"public.spreadsheet"}}},
        {"slides", {"Presentations", {"public.presentation"}}},
        {"presentation", {"Presentations", {"public.presentation"}}},
        {"archive", {"Archives", {"public.archive"}}},
        {"zip", {"Archives", {"public.archive"}}},
        {"folder", {"Folders", {"public.folder"}}},
        {"dir", {"Folders", {"public.folder"}}},
        {"app", {"Apps", {"com.apple.application-bundle"}}},
        {"font", {"Fonts", {"public.font"}}},
        {"email", {"Mail", {"com.apple.mail.emlx"}}},
    };
    return table;
}

// Each value has to be a key of kinds(), otherwise the lookup finds nothing.
const QHash<QString, QString>& FileQuery::kindAliases() {
    static const QHash<QString, QString> table{
        {"images", "image"},       {"photos", "image"},         {"pictures", "image"},
        {"videos", "video"},       {"movies", "video"},         {"pdfs", "pdf"},
        {"docs", "doc"},           {"documents", "doc"},        {"songs", "audio"},
        {"spreadsheets", "sheet"}, {"presentations", "slides"}, {"archives", "archive"},
        {"zips", "archive"},       {"folders", "folder"},       {"apps", "app"},
    };
    return table;
}

QStringList FileQuery::terms(const QString& text) {
    QStringList out;
    QString current;
    for (QChar c : text) {
        if (c.isSpace()) {
            // The exchange hands over the piece and leaves `current` empty, so a run of white
            // space yields no empty pieces.
            if (!current.isEmpty())
                out.append(std::exchange(current, {}));
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        out.append(current);
    return out;
}

// Name words come before plain words. Content words are not considered, so a query made only of
// those gives none.
std::optional<QString> FileQuery::firstTerm() const {
    if (!nameWords.isEmpty())
        return nameWords.front();
    if (!words.isEmpty())
        return words.front();
    return std::nullopt;
}

bool FileQuery::hasFilters() const {
    return !exts.isEmpty() || !types.isEmpty() || screenshots || scope || since || minSize || maxSize;
}

QList<FileQuery::Token> FileQuery::tokenize(const QString& text) {
    QList<Token> tokens;
    QString current;
    bool inside = false;
    bool sawQuote = false;
    const auto end = [&] {
        // A colon cancels the phrase flag: name:"tax 2023" becomes the single token name:tax 2023,
        // which parse() can still read as a prefix. Empty quotes leave no token.
        if (!current.isEmpty())
            tokens.append({current, sawQuote && !current.contains(u':')});
        current.clear();
        sawQuote = false;
    };
    for (QChar c : text) {
        if (isQuote(c)) {
            // The quotes themselves vanish from the text, and an unclosed one runs to the end of
            // the input.
            inside = !inside;
            sawQuote = true;
        } else if (c.isSpace() && !inside) {
            end();
        } else {
            current.append(c);
        }
    }
    end();
    return tokens;
}

// Walks the tokens once. A rule that takes tokens moves `i` past all of them and continues, so the
// first fitting rule wins and their order matters.
QList<FileQuery::Token> FileQuery::rewrite(const QList<Token>& tokens) {
    const qsizetype n = tokens.size();
    const auto low = [&](qsizetype k) {
        // Giving an empty string for quoted tokens and for positions past the end lets the rules
        // look ahead without bounds checks, and keeps quoted words from acting as keywords.
        if (k >= n || tokens[k].phrase)
            return QString();
        return tokens[k].text.toLower();
    };
    const auto isNumber = [](const QString& s) { return readInteger(s) || readNumber(s); };
    static const QSet<QString> larger{"bigger", "larger", "over", "above", "more"};
    static const QSet<QString> smaller{"smaller", "under", "below", "less"};
    static const QSet<QString> content{"containing", "contains", "mentioning", "mention",
                                       "mentions",   "about",    "saying"};
    static const QSet<QString> kindWords{"pdf",   "image", "photo",   "picture",     "video",
                                         "movie", "zip",   "archive", "spreadsheet", "presentation"};

    QList<Token> out;
    qsizetype i = 0;
    while (i < n) {
        const Token& token = tokens[i];
        const QString w = low(i);
        if (token.phrase || w.contains(u':')) {
            out.append(token);
            ++i;
            continue;
        }
        // Folder phrase: "in downloads", "on the desktop", "in Code folder".
        if (scopeWords().contains(w)) {
            // "in my downloads" sets j to 2 and gives "in:downloads"; a following "folder" is
            // swallowed as well.
            const qsizetype j = (low(i + 1) == u"my" || low(i + 1) == u"the") ? i + 2 : i + 1;
            const QString name = low(j);
            if (folderAlias(name)) {
                out.append({u"in:" + name});
                i = j + 1 + (low(j + 1) == u"folder" ? 1 : 0);
                continue;
            }
            // A name that is no alias needs the word "folder" after it. Its typed case is kept. An
            // empty name here means a quoted token, which is not taken.
            if (low(j + 1) == u"folder" && !name.isEmpty()) {
                out.append({u"in:" + tokens[j].text});
                i = j + 2;
                continue;
            }
        }
        // Next to other words this limits the folder; on its own it stays a search word.
        if ((w == u"desktop" || w == u"downloads") && n != 1) {
            out.append({u"in:" + w});
            ++i;
            continue;
        }
        // Size comparison: "larger than 50 mb", "under 2gb".
        if (larger.contains(w) || smaller.contains(w)) {
            const qsizetype j = low(i + 1) == u"than" ? i + 2 : i + 1;
            QString amount = low(j);
            qsizetype last = j;
            // "larger than 50 mb" joins "50" and "mb" and becomes ">50mb". byteCount() demands a
            // unit, so "over 50" is not taken as a size.
            if (isNumber(amount) && byteCount(amount + low(j + 1))) {
                amount += low(j + 1);
                last = j + 1;
            }
            if (byteCount(amount)) {
                out.append({(larger.contains(w) ? u">" : u"<") + amount});
                i = last + 1;
                continue;
            }
        }
        // The next token may be quoted: called "tax return" gives name:tax return, which parse()
        // splits into two name words.
        if ((w == u"called" || w == u"named" || w == u"titled") && i + 1 < n) {
            out.append({u"name:" + tokens[i + 1].text});
            i += 2;
            continue;
        }
        // Marking the token as a phrase sends it to the content words. With nothing after the
        // keyword the rule does not apply.
        if (content.contains(w) && i + 1 < n) {
            out.append({tokens[i + 1].text, true});
            i += 2;
            continue;
        }
        if (w == u"with" && i + 2 < n && (low(i + 2) == u"inside" || low(i + 2) == u"in")) {
            out.append({tokens[i + 1].text, true});
            i += 3;
            continue;
        }
        if (w == u"last" || w == u"past") {
            const auto count = readInteger(low(i + 1));
            const auto unit = unitLetter(low(i + 2));
            // "last 3 days" becomes "modified:3d". "last week" has no count and passes through for
            // parse() to read as a pair.
            if (count && unit) {
                out.append({u"modified:" + QString::number(*count) + *unit});
                i += 3;
                continue;
            }
        }
        if (const auto count = readInteger(w)) {
            const auto unit = unitLetter(low(i + 1));
            if (unit && low(i + 2) == u"ago") {
                out.append({u"modified:" + QString::number(*count) + *unit});
                i += 3;
                continue;
            }
        }
        if (w == u"recent" || w == u"recently" || w == u"latest") {
            out.append({QStringLiteral("modified:week")});
            ++i;
            continue;
        }
        if (kindWords.contains(w)) {
            // kinds() has "image" but no "picture", hence the swap.
            out.append({u"kind:" + (w == u"picture" ? QStringLiteral("image") : w)});
            ++i;
            continue;
        }
        const QString singular = w.endsWith(u's') ? w.chopped(1) : w;
        if (extensionWords().contains(w)) {
            out.append({u"." + w});
            ++i;
            continue;
        }
        if (extensionWords().contains(singular)) {
            out.append({u"." + singular});
            ++i;
            continue;
        }
        // Comes after the phrase rules because words such as "with" and "under" also open phrases.
        // A lone stop word is kept, so that typing just "file" still searches for something.
        if (stopWords().contains(w) && n != 1) {
            ++i;
            continue;
        }
        out.append(token);
        ++i;
    }
    return out;
}

// A token goes to the first branch that accepts it; in several branches a value that cannot be
// read lets it fall through to the later ones. `low` serves for comparison, and `token.text` is
// used where the typed case is kept, as for folders and plain words.
FileQuery FileQuery::parse(const QString& text, const QDateTime& now, const Calendar& cal) {
    const QList<Token> tokens = rewrite(tokenize(text));
    FileQuery q;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        const QString low = token.text.toLower();

        // The pair uses up two tokens, hence the ++i besides the loop's own. The three words are
        // treated alike: "last month" and "past month" both ask relativeDate() for "month".
        if ((low == u"this" || low == u"last" || low == u"past") && i + 1 < tokens.size()) {
            const QString next = tokens[i + 1].text.toLower();
            if (next == u"week" || next == u"month" || next == u"year") {
                if (const auto date = relativeDate(next, now, cal)) {
                    setSince(q, *date);
                    ++i;
                    continue;
                }
            }
        }
        // Comes before the filter branches, so a quoted "today" or ">5mb" is searched as content.
        if (token.phrase) {
            q.contentWords.append(terms(token.text));
            continue;
        }
        if (const auto value = after(low, token.text, {u"in:", u"from:", u"folder:"})) {
            // An empty "in:" is swallowed. A folder that cannot be resolved leaves the scope
            // unset, which stands for home.
            if (!value->isEmpty())
                q.scope = resolveFolder(*value);
            continue;
        }
        // "type:" is shared with the extension branch below, and the kind is tried first:
        // "type:pdf" is a kind, "type:png" falls through and becomes an extension.
        if (const auto value = after(low, low, {u"kind:", u"type:", u"is:"})) {
            if (const Kind* kind = findKind(*value)) {
                applyKind(q, *kind);
                continue;
            }
        }
        if (const auto value = after(low, low, {u"ext:", u"type:"}); value && !value->isEmpty()) {
            // "ext:.jpg,png" gives jpg and png; extensions are stored without their dot.
            for (QString piece : value->split(u',', Qt::SkipEmptyParts)) {
                while (piece.startsWith(u'.'))
                    piece.remove(0, 1);
                while (piece.endsWith(u'.'))
                    piece.chop(1);
                if (!piece.isEmpty())
                    q.exts.append(piece);
            }
            continue;
        }
        if (const auto value = after(low, low, {u"name:"})) {
            q.nameWords.append(terms(*value));
            continue;
        }
        if (const auto value = after(low, low, {u"content:", u"has:", u"text:"})) {
            q.contentWords.append(terms(*value));
            continue;
        }
        // An unreadable date such as "modified:soon" falls through and ends up as a plain word.
        if (const auto value = after(low, low, {u"modified:", u"since:", u"changed:", u"date:"})) {
            if (const auto date = relativeDate(*value, now, cal)) {
                setSince(q, *date);
                continue;
            }
        }
        if (low == u"today" || low == u"yesterday") {
            if (const auto date = relativeDate(low, now, cal)) {
                setSince(q, *date);
                continue;
            }
        }
        if (low.startsWith(u'>') || low.startsWith(u'<')) {
            // ">50mb" sets minSize to 50000000. When a limit is repeated, the last one wins.
            if (const auto bytes = byteCount(low.mid(1))) {
                (low.startsWith(u'>') ? q.minSize : q.maxSize) = *bytes;
                continue;
            }
        }
        if (low.startsWith(u'.') && low.size() >= 2) {
            // Only letters and digits may follow the dot: ".tar.gz" has a second dot and stays a
            // search word.
            bool plain = true;
            for (qsizetype k = 1; k < low.size(); ++k)
                plain = plain && low[k].isLetterOrNumber();
            if (plain) {
                q.exts.append(low.mid(1));
                continue;
            }
        }
        // Sets a flag instead of types; the label is what lets implied() accept the query.
        if (low == u"screenshots" || low == u"screenshot") {
            q.screenshots = true;
            q.kindLabels.append(QStringLiteral("Screenshots"));
            continue;
        }
        if (const auto alias = kindAliases().constFind(low); alias != kindAliases().cend()) {
            if (const auto kind = kinds().constFind(*alias); kind != kinds().cend()) {
                applyKind(q, *kind);
                continue;
            }
        }
        // A token with a colon may still hold spaces from its quotes, so it is split here too.
        q.words.append(terms(token.text));
    }
    return q;
}

std::optional<FileQuery> FileQuery::implied(const QString& text, const QDateTime& now, const Calendar& cal) {
    FileQuery q = parse(text, now, cal);
    // Looks at the raw text, because rewrite() drops "file" and "files" as stop words.
    const QStringList pieces = text.toLower().split(u' ');
    const bool mentionsFiles = pieces.contains(u"file") || pieces.contains(u"files") ||
                               pieces.contains(u"folder") || pieces.contains(u"folders");
    // A kind, extension or folder is enough by itself, while a date or size counts only if files
    // or folders are mentioned: "files over 5mb" passes, "over 5mb" does not. More than two plain
    // words rule the text out.
    if (q.words.size() <= 2 &&
        (!q.kindLabels.isEmpty() || !q.exts.isEmpty() || q.scope || (mentionsFiles && q.hasFilters())))
        return q;
    return std::nullopt;
}
