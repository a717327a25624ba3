#include "model/TimeZones.h"

#include "model/NaturalDate.h"
#include "model/TextScan.h"

#include <QHash>

using namespace quickentry;

namespace {

// Place words, consulted before anything else so that «ist», «bst», «cst» and
// «gst» mean India, London, Chicago and Dubai whatever else they may name.
const QHash<QString, QByteArray>& aliases() {
    static const QHash<QString, QByteArray> table = [] {
        const std::pair<const char*, const char*> rows[] = {
            {"ist", "Asia/Kolkata"},
            {"india", "Asia/Kolkata"},
            {"bangalore", "Asia/Kolkata"},
            {"bengaluru", "Asia/Kolkata"},
            {"mumbai", "Asia/Kolkata"},
            {"delhi", "Asia/Kolkata"},
            {"pt", "America/Los_Angeles"},
            {"pst", "America/Los_Angeles"},
            {"pdt", "America/Los_Angeles"},
            {"sf", "America/Los_Angeles"},
            {"la", "America/Los_Angeles"},
            {"san francisco", "America/Los_Angeles"},
            {"seattle", "America/Los_Angeles"},
            {"et", "America/New_York"},
            {"est", "America/New_York"},
            {"edt", "America/New_York"},
            {"nyc", "America/New_York"},
            {"ny", "America/New_York"},
            {"ct", "America/Chicago"},
            {"cst", "America/Chicago"},
            {"cdt", "America/Chicago"},
            {"mt", "America/Denver"},
            {"mst", "America/Denver"},
            {"mdt", "America/Denver"},
            {"uk", "Europe/London"},
            {"bst", "Europe/London"},
            {"gmt", "GMT"},
            {"utc", "UTC"},
            {"cet", "Europe/Paris"},
            {"cest", "Europe/Paris"},
            {"france", "Europe/Paris"},
            {"aest", "Australia/Sydney"},
            {"aedt", "Australia/Sydney"},
            {"jst", "Asia/Tokyo"},
            {"japan", "Asia/Tokyo"},
            {"sgt", "Asia/Singapore"},
            {"hkt", "Asia/Hong_Kong"},
            {"china", "Asia/Shanghai"},
            {"beijing", "Asia/Shanghai"},
            {"gst", "Asia/Dubai"},
            {"uae", "Asia/Dubai"},
            {"germany", "Europe/Berlin"},
        };
        QHash<QString, QByteArray> h;
        for (const auto& [word, zone] : rows)
            h.insert(QString::fromUtf8(word), QByteArray(zone));
        return h;
    }();
    return table;
}

// Further abbreviations, one zone each, for places the words above leave out.
const QHash<QString, QByteArray>& abbreviations() {
    static const QHash<QString, QByteArray> table = [] {
        const std::pair<const char*, const char*> rows[] = {
            {"HST", "Pacific/Honolulu"},
            {"AKST", "America/Anchorage"},
            {"AKDT", "America/Anchorage"},
            {"AST", "America/Halifax"},
            {"ADT", "America/Halifax"},
            {"NST", "America/St_Johns"},
            {"NDT", "America/St_Johns"},
            {"BRT", "America/Sao_Paulo"},
            {"ART", "America/Argentina/Buenos_Aires"},
            {"CLT", "America/Santiago"},
            {"COT", "America/Bogota"},
            {"PET", "America/Lima"},
            {"WET", "Europe/Lisbon"},
            {"WEST", "Europe/Lisbon"},
            {"EET", "Europe/Athens"},
            {"EEST", "Europe/Athens"},
            {"MSK", "Europe/Moscow"},
            {"IDT", "Asia/Jerusalem"},
            {"WAT", "Africa/Lagos"},
            {"CAT", "Africa/Maputo"},
            {"EAT", "Africa/Nairobi"},
            {"SAST", "Africa/Johannesburg"},
            {"IRST", "Asia/Tehran"},
            {"PKT", "Asia/Karachi"},
            {"NPT", "Asia/Kathmandu"},
            {"ICT", "Asia/Bangkok"},
            {"WIB", "Asia/Jakarta"},
            {"PHT", "Asia/Manila"},
            {"KST", "Asia/Seoul"},
            {"AWST", "Australia/Perth"},
            {"ACST", "Australia/Adelaide"},
            {"ACDT", "Australia/Adelaide"},
            {"NZST", "Pacific/Auckland"},
            {"NZDT", "Pacific/Auckland"},
        };
        QHash<QString, QByteArray> h;
        for (const auto& [abbreviation, zone] : rows)
            h.insert(QString::fromLatin1(abbreviation), QByteArray(zone));
        return h;
    }();
    return table;
}

// Lower-cased last part of every zone identifier of the system's database
// («tokyo», «new_york») -> the first identifier with it, in the database's order.
const QHash<QString, QByteArray>& cities() {
    static const QHash<QString, QByteArray> table = [] {
        QHash<QString, QByteArray> h;
        for (const QByteArray& id : QTimeZone::availableTimeZoneIds()) {
            const qsizetype slash = id.lastIndexOf('/');
            const QString city = QString::fromLatin1(id.mid(slash + 1)).toLower();
            if (!h.contains(city))
                h.insert(city, id);
        }
        return h;
    }();
    return table;
}

std::optional<QTimeZone> zoneWithId(const QByteArray& id) {
    QTimeZone zone(id);
    if (!zone.isValid())
        return std::nullopt;
    return zone;
}

QString capitalised(QStringView word) {
    const qsizetype first =
        (word.size() >= 2 && word[0].isHighSurrogate() && word[1].isLowSurrogate()) ? 2 : 1;
    return word.left(first).toString().toUpper() + word.mid(first).toString().toLower();
}

bool sameZone(const QTimeZone& a, const QTimeZone& b) {
    return a.id() == b.id();
}

// The part after the time: (?:\s+(.*?))?\s+(?:in|to)\s+(.+) from `at`, in one
// pass. The source place is the shortest text before a connector that the rest
// accepts; a run of white space is tried once, since every split inside it
// meets the same connector.
std::optional<TimeZones::GivenTime> placesAfter(QStringView s, qsizetype at, qsizetype lastBreak) {
    const qsizetype n = s.size();
    if (at >= n || !isSpace(s[at]))
        return std::nullopt;
    // The target runs to the end and may hold no line break.
    auto target = [&](qsizetype connector) -> std::optional<qsizetype> {
        if (!hasWordAt(s, connector, QLatin1StringView("in")) &&
            !hasWordAt(s, connector, QLatin1StringView("to")))
            return std::nullopt;
        const qsizetype after = connector + 2;
        if (after >= n || !isSpace(s[after]))
            return std::nullopt;
        const qsizetype start = skipSpaces(s, after);
        if (start >= n || start <= lastBreak)
            return std::nullopt;
        return start;
    };
    const qsizetype sourceStart = skipSpaces(s, at);
    qsizetype e = sourceStart;
    while (e < n) {
        if (!isSpace(s[e])) {
            ++e;
            continue;
        }
        const qsizetype connector = skipSpaces(s, e);
        if (const auto start = target(connector))
            return TimeZones::GivenTime{QString(), s.mid(sourceStart, e - sourceStart).toString(),
                                        s.mid(*start).toString()};
        // The source place cannot cross a line break.
        for (qsizetype k = e; k < connector; ++k)
            if (isLineBreak(s[k]))
                e = n;
        if (e < n)
            e = connector;
    }
    // No source place: the connector right after the time.
    if (const auto start = target(sourceStart)) {
        std::optional<QString> from;
        if (sourceStart - at >= 2)
            from = QString(); // an empty place between two spaces
        return TimeZones::GivenTime{QString(), from, s.mid(*start).toString()};
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> TimeZones::splitNow(const QString& text) {
    const QStringView s(text);
    qsizetype i = hasWordAt(s, 0, QLatin1StringView("now"))    ? 3
                  : hasWordAt(s, 0, QLatin1StringView("time")) ? 4
                                                               : -1;
    if (i < 0 || i >= s.size() || !isSpace(s[i]))
        return std::nullopt;
    i = skipSpaces(s, i);
    if (!hasWordAt(s, i, QLatin1StringView("in")))
        return std::nullopt;
    i += 2;
    if (i >= s.size() || !isSpace(s[i]))
        return std::nullopt;
    i = skipSpaces(s, i);
    if (i >= s.size())
        return std::nullopt;
    for (qsizetype k = i; k < s.size(); ++k)
        if (isLineBreak(s[k]))
            return std::nullopt;
    return s.mid(i).toString();
}

std::optional<TimeZones::GivenTime> TimeZones::splitGivenTime(const QString& text) {
    // (noon|midnight|\d{1,2}(?::\d{2})?\s*(?:am|pm|a|p)?) then the places, tried
    // in the order a backtracking matcher would try them.
    const QStringView s(text);
    const qsizetype n = s.size();
    qsizetype lastBreak = -1;
    for (qsizetype k = n - 1; k >= 0 && lastBreak < 0; --k)
        if (isLineBreak(s[k]))
            lastBreak = k;
    auto attempt = [&](qsizetype timeEnd) -> std::optional<GivenTime> {
        auto places = placesAfter(s, timeEnd, lastBreak);
        if (places)
            places->time = s.left(timeEnd).toString();
        return places;
    };
    if (hasWordAt(s, 0, QLatin1StringView("noon")))
        return attempt(4);
    if (hasWordAt(s, 0, QLatin1StringView("midnight")))
        return attempt(8);
    const qsizetype digits = skipDigits(s, 0);
    if (digits < 1 || digits > 2)
        return std::nullopt;
    qsizetype p = digits;
    if (p + 2 < n && s[p] == u':' && isDigit(s[p + 1]) && isDigit(s[p + 2]))
        p += 3;
    const qsizetype q = skipSpaces(s, p);
    for (const char* suffix : {"am", "pm", "a", "p"}) {
        const QLatin1StringView word(suffix);
        if (hasWordAt(s, q, word))
            if (auto found = attempt(q + word.size()))
                return found;
    }
    // Without a suffix the time gives back its last white space to what follows.
    if (q > p)
        return attempt(q - 1);
    return std::nullopt;
}

std::optional<QTimeZone> TimeZones::zone(const QString& place, const QTimeZone& here) {
    const QString p = place.toLower().trimmed();
    if (p == u"local" || p == u"here" || p == u"my time")
        return here;
    if (const auto it = aliases().constFind(p); it != aliases().cend())
        return zoneWithId(*it);
    if (const auto it = abbreviations().constFind(p.toUpper()); it != abbreviations().cend())
        return zoneWithId(*it);
    QString city = p;
    city.replace(u' ', u'_');
    if (const auto it = cities().constFind(city); it != cities().cend())
        return zoneWithId(*it);
    return std::nullopt;
}

QString TimeZones::label(const QString& place) {
    const QString p = place.trimmed();
    if (p.size() <= 4)
        return p.toUpper();
    QStringList words;
    for (QStringView piece : QStringView(p).split(u' ', Qt::SkipEmptyParts))
        words.push_back(capitalised(piece));
    return words.join(u' ');
}

QString TimeZones::formatHour(const QDateTime& instant, const QTimeZone& zone, const QLocale& locale) {
    return locale.toString(instant.toTimeZone(zone).time(), QLocale::ShortFormat);
}

std::optional<QString> TimeZones::formatWeekday(const QDateTime& instant, const QTimeZone& from,
                                                const QTimeZone& to, const QLocale& locale) {
    const QDate there = instant.toTimeZone(to).date();
    if (instant.toTimeZone(from).date().day() == there.day())
        return std::nullopt;
    return locale.dayName(there.dayOfWeek(), QLocale::ShortFormat);
}

std::optional<TimeZones::Answer> TimeZones::answer(const QString& input, const QDateTime& now,
                                                   const Calendar& calendar) {
    const QString text = input.trimmed();
    const QTimeZone& here = calendar.timeZone();
    static const QString yourTime = QStringLiteral("your time");

    if (const auto place = splitNow(text)) {
        if (const auto target = zone(*place, here))
            return Answer{now, *target, here, label(*place), yourTime};
    }

    const auto question = splitGivenTime(text);
    if (!question)
        return std::nullopt;
    QString clock = question->time;
    clock.remove(u' ');
    const auto time = parseTime(clock);
    if (!time)
        return std::nullopt;
    const auto target = zone(question->to, here);
    if (!target)
        return std::nullopt;
    const bool named = question->from && !question->from->isEmpty();
    std::optional<QTimeZone> source = named ? zone(*question->from, here) : here;
    if (!source || sameZone(*source, *target))
        return std::nullopt;
    // The user's own date, at that clock time in the source place.
    const QDateTime moment =
        Calendar(*source, calendar.locale()).moment(calendar.date(now), QTime(time->hour, time->minute));
    if (!isStorable(moment))
        return std::nullopt;
    return Answer{moment, *target, *source, label(question->to), named ? label(*question->from) : yourTime};
}
