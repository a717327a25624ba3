/*
 * Resolves the values behind the prefix tokens: numbers, relative dates, byte counts and folders.
 * Each resolver gives none for input it cannot read, which lets the rewriting and parsing code try
 * another meaning. relativeDate(), byteCount() and folderAlias() compare with lower-case words and
 * expect lower-case input, while resolveFolder() takes the text as typed. The two number readers
 * are stricter than the Qt conversions they use, and the date and size resolvers build on them.
 */
#include "capture_bar/FileQueryValues.h"

#include "capture_bar/FileQuery.h"

#include "platform/Calendar.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>
#include <cmath>
#include <limits>
#include <utility>

std::optional<qint64> FileQueryValues::readInteger(const QString& text) {
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    // Refuses an empty text and a lone sign.
    if (i == text.size())
        return std::nullopt;
    // Checked by hand because toLongLong() would also accept surrounding white space.
    for (qsizetype k = i; k < text.size(); ++k)
        if (text[k] < u'0' || text[k] > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // `ok` is false when the digits exceed 64 bits, so an overflow gives none.
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<double> FileQueryValues::readNumber(const QString& text) {
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

namespace {

using FileQueryValues::readInteger;
using FileQueryValues::readNumber;

QString homePath() {
    return QDir::homePath();
}

QString expandHome(const QString& path) {
    if (path.startsWith(u'~'))
        return homePath() + path.mid(1);
    return path;
}

} // namespace

std::optional<FileQuery::RelativeDate> FileQuery::relativeDate(const QString& word, const QDateTime& now,
                                                               const Calendar& cal) {
    const QDate today = cal.date(now);
    // Day-based dates begin at the start of the day, and a shift that leaves the valid date range
    // gives none. With now at 15:00 on 10 March, "3d" means the start of 7 March, while "3h" below
    // means 12:00 on 10 March.
    const auto fromDay = [&](const QDate& day, const QString& label) -> std::optional<RelativeDate> {
        if (!day.isValid())
            return std::nullopt;
        const QDateTime start = cal.startOfDay(day);
        if (!start.isValid())
            return std::nullopt;
        return RelativeDate{start, label};
    };
    if (word == u"today")
        return fromDay(today, QStringLiteral("Today"));
    if (word == u"yesterday")
        return fromDay(today.addDays(-1), QStringLiteral("Since yesterday"));
    if (word == u"week")
        return fromDay(today.addDays(-7), QStringLiteral("Past week"));
    // addMonths() falls back to the last day of a shorter month, so 31 March gives the end of
    // February.
    if (word == u"month")
        return fromDay(today.addMonths(-1), QStringLiteral("Past month"));
    if (word == u"year")
        return fromDay(today.addYears(-1), QStringLiteral("Past year"));
    if (word.isEmpty())
        return std::nullopt;
    const QChar unit = word.back();
    // The last character is the unit and the rest must be a whole number: "2w" splits into 2 and
    // w, while a lone "d" leaves no number and gives none.
    const std::optional<qint64> n = readInteger(word.chopped(1));
    // Zero and negative counts are refused. The upper bound makes the cast to int below exact, as
    // addMonths() and addYears() take an int.
    if (!n || *n < 1 || *n > std::numeric_limits<int>::max())
        return std::nullopt;
    const int count = int(*n);
    const QString amount = QString::number(count);
    switch (unit.unicode()) {
    case u'h': {
        // Widened before multiplying, since a large count times 3600 would overflow an int.
        const QDateTime date = now.addSecs(-qint64(count) * 3600);
        if (!date.isValid())
            return std::nullopt;
        return RelativeDate{date, u"Past " + amount + u"h"};
    }
    case u'd':
        return fromDay(today.addDays(-qint64(count)), u"Past " + amount + u"d");
    case u'w':
        return fromDay(today.addDays(-qint64(count) * 7), u"Past " + amount + u"w");
    case u'm':
        return fromDay(today.addMonths(-count), u"Past " + amount + u"mo");
    case u'y':
        return fromDay(today.addYears(-count), u"Past " + amount + u"y");
    default:
        return std::nullopt;
    }
}

std::optional<qint64> FileQuery::byteCount(const QString& text) {
    // Two-letter units come before one-letter ones, and "b" is last: "5gb" also ends in "b", and
    // testing that first would leave "5g", which is no number.
    static const std::array<std::pair<QStringView, double>, 7> suffixes{{
        {u"gb", 1e9},
        {u"mb", 1e6},
        {u"kb", 1e3},
        {u"g", 1e9},
        {u"m", 1e6},
        {u"k", 1e3},
        {u"b", 1},
    }};
    for (const auto& [suffix, multiple] : suffixes) {
        if (!text.endsWith(suffix))
            continue;
        // The first matching suffix decides, and a text without a unit, such as "500", matches
        // none. "1.5gb" gives 1.5 times 1e9, or 1500000000.
        const std::optional<double> number = readNumber(text.chopped(suffix.size()));
        if (!number)
            return std::nullopt;
        const double bytes = std::trunc(*number * multiple);
        // Refused rather than converted when it lies outside 64 bits (2^63
        // itself is one past the largest value).
        constexpr double limit = 9223372036854775808.0;
        if (!std::isfinite(bytes) || bytes >= limit || bytes < -limit)
            return std::nullopt;
        return qint64(bytes);
    }
    return std::nullopt;
}

// The path is not checked for existence. rewrite() uses the result only to test whether a word is
// an alias; resolveFolder() looks the path up again.
std::optional<QString> FileQuery::folderAlias(const QString& word) {
    using L = QStandardPaths::StandardLocation;
    const auto xdg = [](L location) { return QStandardPaths::writableLocation(location); };
    if (word == u"home" || word == u"~")
        return homePath();
    if (word == u"desktop")
        return xdg(L::DesktopLocation);
    if (word == u"downloads" || word == u"dl")
        return xdg(L::DownloadLocation);
    if (word == u"documents" || word == u"docs")
        return xdg(L::DocumentsLocation);
    if (word == u"pictures" || word == u"photos")
        return xdg(L::PicturesLocation);
    if (word == u"movies" || word == u"videos")
        return xdg(L::MoviesLocation);
    if (word == u"music")
        return xdg(L::MusicLocation);
    if (word == u"applications" || word == u"apps")
        return QStringLiteral("/usr/share/applications");
    return std::nullopt;
}

std::optional<QString> FileQuery::resolveFolder(const QString& text) {
    const QString key = text.toLower();
    // `text` rather than `key` is the fallback, because paths keep their typed case.
    QString path = folderAlias(key).value_or(text);
    path = expandHome(path);
    // A path that is relative or no existing directory goes on to the search by name.
    if (path.startsWith(u'/') && QFileInfo(path).isDir())
        return QDir::cleanPath(path);

    // Two levels below home, breadth first, never into hidden folders or the
    // ones that hold other programs' files.
    const auto skipped = [](const QString& name) {
        return name == u"Library" || name == u"node_modules" || name == u".Trash";
    };
    // The first round compares the folders directly in home, the second those one level deeper, so
    // a match in home wins over a nested one.
    QStringList level{homePath()};
    for (int depth = 0; depth < 2; ++depth) {
        QStringList next;
        for (const QString& folder : std::as_const(level)) {
            // Hidden folders are left out because QDir::Hidden is not requested. Leaving out
            // symbolic links keeps the search inside the real tree.
            const QFileInfoList children =
                QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
            for (const QFileInfo& child : children) {
                const QString name = child.fileName();
                // Tested before the name, so a skipped folder is neither entered nor found by its
                // own name.
                if (!child.isDir() || skipped(name))
                    continue;
                if (name.toLower() == key)
                    return child.absoluteFilePath();
                next.append(child.absoluteFilePath());
            }
        }
        level = std::move(next);
    }
    return std::nullopt;
}
