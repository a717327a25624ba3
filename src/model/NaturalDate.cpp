#include "model/NaturalDate.h"

#include "model/TextScan.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace quickentry {

namespace {

struct WeekdayWord {
    QLatin1StringView word;
    int number;
};

constexpr WeekdayWord kWeekdayWords[] = {
    {QLatin1StringView("sun"), 1},     {QLatin1StringView("sunday"), 1},
    {QLatin1StringView("mon"), 2},     {QLatin1StringView("monday"), 2},
    {QLatin1StringView("tue"), 3},     {QLatin1StringView("tues"), 3},
    {QLatin1StringView("tuesday"), 3}, {QLatin1StringView("wed"), 4},
    {QLatin1StringView("weds"), 4},    {QLatin1StringView("wednesday"), 4},
    {QLatin1StringView("thu"), 5},     {QLatin1StringView("thur"), 5},
    {QLatin1StringView("thurs"), 5},   {QLatin1StringView("thursday"), 5},
    {QLatin1StringView("fri"), 6},     {QLatin1StringView("friday"), 6},
    {QLatin1StringView("sat"), 7},     {QLatin1StringView("saturday"), 7},
};

const QHash<QString, int>& monthNumbers() {
    static const QHash<QString, int> table = [] {
        const std::pair<const char*, int> rows[] = {
            {"jan", 1},  {"january", 1},  {"feb", 2},    {"february", 2},  {"mar", 3},  {"march", 3},
            {"apr", 4},  {"april", 4},    {"may", 5},    {"jun", 6},       {"june", 6}, {"jul", 7},
            {"july", 7}, {"aug", 8},      {"august", 8}, {"sep", 9},       {"sept", 9}, {"september", 9},
            {"oct", 10}, {"october", 10}, {"nov", 11},   {"november", 11}, {"dec", 12}, {"december", 12},
        };
        QHash<QString, int> h;
        for (const auto& [word, number] : rows)
            h.insert(QString::fromLatin1(word), number);
        return h;
    }();
    return table;
}

// 1 Sunday ... 7 Saturday.
int weekdayOf(const QDate& day) {
    return day.dayOfWeek() % 7 + 1;
}

QDate nextMondayDate(const QDate& today) {
    int ahead = (9 - weekdayOf(today)) % 7;
    if (ahead == 0)
        ahead = 7;
    return today.addDays(ahead);
}

// The start of `day`, when the calendar has that day and the data file can
// hold it.
std::optional<QDateTime> dayStart(const QDate& day, const Calendar& calendar) {
    if (!day.isValid() || day.year() < 1 || day.year() > 9999)
        return std::nullopt;
    const QDateTime start = calendar.startOfDay(day);
    if (!isStorable(start) || calendar.date(start) != day)
        return std::nullopt;
    return start;
}

std::optional<DateMatch> matchAt(const QDate& day, int used, bool weekdayOnly, const Calendar& calendar) {
    const auto start = dayStart(day, calendar);
    if (!start)
        return std::nullopt;
    return DateMatch{*start, used, weekdayOnly};
}

QDate addUnits(const QDate& day, qint64 count, CalendarUnit unit) {
    // Past these counts the year leaves 1 to 9999 whatever the start.
    auto within = [count](qint64 limit) { return count >= -limit && count <= limit; };
    switch (unit) {
    case CalendarUnit::day:
        return within(4'000'000) ? day.addDays(count) : QDate();
    case CalendarUnit::week:
        return within(600'000) ? day.addDays(count * 7) : QDate();
    case CalendarUnit::month:
        return within(130'000) ? day.addMonths(int(count)) : QDate();
    }
    return QDate();
}

// A day from year, month and day of month with an implied year rolled to the
// next year when it has passed. A date that does not exist is none; that also
// holds after the roll, so 29 February never turns into 28 February.
QDate buildDay(int year, int month, int dayOfMonth, bool yearImplied, const QDate& today) {
    QDate date(year, month, dayOfMonth);
    if (!date.isValid())
        return QDate();
    if (yearImplied && date < today)
        date = QDate(year + 1, month, dayOfMonth);
    return date.isValid() ? date : QDate();
}

std::optional<int> numberOf(QStringView digits) {
    const auto value = readInteger(digits);
    if (!value || *value > 1'000'000)
        return std::nullopt;
    return int(*value);
}

// One piece of a locale's date format: a field (a run of d, M or y) or literal
// text kept in the format's own syntax (quotes included).
struct FormatPiece {
    char16_t field = 0; // 0 for literal text
    int count = 0;
    QString text;
};

QList<FormatPiece> splitDateFormat(const QString& format) {
    QList<FormatPiece> pieces;
    auto literal = [&](QStringView text) {
        if (!pieces.isEmpty() && pieces.last().field == 0)
            pieces.last().text += text;
        else
            pieces.push_back(FormatPiece{0, 0, text.toString()});
    };
    qsizetype i = 0;
    while (i < format.size()) {
        const char16_t c = format[i].unicode();
        if (c == u'\'') {
            qsizetype end = i + 1;
            while (end < format.size()) {
                if (format[end] == u'\'') {
                    if (end + 1 < format.size() && format[end + 1] == u'\'') {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            end = std::min(end + 1, format.size());
            literal(QStringView(format).mid(i, end - i));
            i = end;
        } else if (c == u'd' || c == u'M' || c == u'y') {
            qsizetype end = i;
            while (end < format.size() && format[end] == QChar(c))
                ++end;
            pieces.push_back(FormatPiece{c, int(end - i), QString()});
            i = end;
        } else {
            literal(QStringView(format).mid(i, 1));
            ++i;
        }
    }
    return pieces;
}

bool isWeekdayField(const FormatPiece& p) {
    return p.field == u'd' && p.count >= 3;
}
bool isDayField(const FormatPiece& p) {
    return p.field == u'd' && p.count <= 2;
}

} // namespace

QString abbreviatedDayMonthFormat(const QLocale& locale) {
    QList<FormatPiece> pieces = splitDateFormat(locale.dateFormat(QLocale::LongFormat));
    auto isField = [](const FormatPiece& p) { return p.field != 0; };
    qsizetype year = -1;
    for (qsizetype k = 0; k < pieces.size(); ++k)
        if (pieces[k].field == u'y') {
            year = k;
            break;
        }
    if (year >= 0) {
        qsizetype before = -1, after = -1;
        for (qsizetype k = year - 1; k >= 0 && before < 0; --k)
            if (isField(pieces[k]))
                before = k;
        for (qsizetype k = year + 1; k < pieces.size() && after < 0; ++k)
            if (isField(pieces[k]))
                after = k;
        if (after < 0 && before >= 0)
            pieces.erase(pieces.begin() + before + 1, pieces.end()); // «d MMMM yyyy 'г'.»
        else if (after >= 0)
            pieces.erase(pieces.begin() + year, pieces.begin() + after); // «yyyy年M月d日»
        else
            pieces.erase(pieces.begin() + year);
    }
    bool hasWeekday = false;
    for (FormatPiece& p : pieces) {
        if (isWeekdayField(p)) {
            p.count = 3;
            hasWeekday = true;
        } else if (p.field == u'M' && p.count >= 3) {
            p.count = 3;
        }
    }
    QString format = hasWeekday ? QString() : QStringLiteral("ddd ");
    for (const FormatPiece& p : pieces)
        format += p.field ? QString(p.count, QChar(p.field)) : p.text;
    return format;
}

namespace {

bool isDayWord(const QString& lower) {
    for (const char* word :
         {"today", "tod", "tomorrow", "tmr", "tmrw", "tom", "weekend", "nextweek", "next-week"})
        if (lower == QLatin1StringView(word))
            return true;
    for (const auto& row : kWeekdayWords)
        if (lower == row.word)
            return true;
    return false;
}

std::optional<int> suffixedDayNumber(QStringView t) {
    const qsizetype end = skipDigits(t, 0);
    if (end < 1 || end > 2)
        return std::nullopt;
    const QStringView rest = t.mid(end);
    if (!(rest.isEmpty() || rest == u"st" || rest == u"nd" || rest == u"rd" || rest == u"th"))
        return std::nullopt;
    const int day = *numberOf(t.left(end));
    if (day < 1 || day > 31)
        return std::nullopt;
    return day;
}

} // namespace

std::optional<QList<std::optional<QString>>> matchWhole(const QString& pattern, const QString& text) {
    // Compiled once per pattern; the cache is small because callers pass a
    // handful of fixed patterns.
    thread_local QHash<QString, QRegularExpression> cache;
    auto it = cache.constFind(pattern);
    if (it == cache.cend()) {
        if (cache.size() >= 64)
            cache.clear();
        it = cache.insert(pattern, QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                                                      QRegularExpression::CaseInsensitiveOption));
    }
    const QRegularExpression& re = *it;
    if (!re.isValid())
        return std::nullopt;
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    QList<std::optional<QString>> groups;
    for (int g = 1; g <= re.captureCount(); ++g) {
        if (m.capturedStart(g) < 0)
            groups.push_back(std::nullopt);
        else
            groups.push_back(m.captured(g));
    }
    return groups;
}

QString cleanToken(const QString& token) {
    const QString lower = token.toLower();
    auto trimmable = [](QChar c) { return c == u'.' || c == u',' || c == u';'; };
    qsizetype start = 0, end = lower.size();
    while (start < end && trimmable(lower[start]))
        ++start;
    while (end > start && trimmable(lower[end - 1]))
        --end;
    return lower.mid(start, end - start);
}

std::optional<int> weekdayNumber(const QString& word) {
    for (const auto& row : kWeekdayWords)
        if (word == row.word)
            return row.number;
    return std::nullopt;
}

std::optional<int> monthNumber(const QString& word) {
    const auto& table = monthNumbers();
    const auto it = table.constFind(word);
    if (it == table.cend())
        return std::nullopt;
    return *it;
}

std::optional<QDateTime> nextMonday(const QDateTime& today, const Calendar& calendar) {
    return dayStart(nextMondayDate(calendar.date(today)), calendar);
}

std::optional<QDateTime> dayWord(const QString& word, const QDateTime& today, const Calendar& calendar) {
    const QString w = word.toLower();
    if (!isDayWord(w))
        return std::nullopt;
    const QDate base = calendar.date(today);
    if (!base.isValid())
        return std::nullopt;
    if (w == u"today" || w == u"tod")
        return dayStart(base, calendar);
    if (w == u"tomorrow" || w == u"tmr" || w == u"tmrw" || w == u"tom")
        return dayStart(base.addDays(1), calendar);
    if (w == u"weekend")
        return dayStart(base.addDays((14 - weekdayOf(base)) % 7), calendar);
    if (w == u"nextweek" || w == u"next-week")
        return dayStart(nextMondayDate(base), calendar);
    if (const auto n = weekdayNumber(w))
        return dayStart(base.addDays((*n - weekdayOf(base) + 7) % 7), calendar);
    return std::nullopt;
}

std::optional<int> ordinalDay(const QString& token) {
    return suffixedDayNumber(cleanToken(token));
}

std::optional<int> yearNumber(const QString& token) {
    const auto value = readInteger(cleanToken(token));
    if (!value || *value < 2000 || *value > 2100)
        return std::nullopt;
    return int(*value);
}

bool dayComesFirst(const QLocale& locale) {
    // The long format carries the locale's order of day and month more
    // faithfully than the short one (a year-first short format such as
    // «yyyy-MM-dd» says nothing about how the locale writes «d/M»).
    const QString format = locale.dateFormat(QLocale::LongFormat);
    if (format.isEmpty())
        return true; // «d/M»
    const QList<FormatPiece> pieces = splitDateFormat(format);
    qsizetype dayPos = -1, monthPos = pieces.size();
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        if (dayPos < 0 && isDayField(pieces[k]))
            dayPos = k;
        if (monthPos == pieces.size() && pieces[k].field == u'M')
            monthPos = k;
    }
    return dayPos < monthPos;
}

std::optional<CalendarUnit> calendarUnit(const QString& word) {
    if (word == u"day" || word == u"days" || word == u"d")
        return CalendarUnit::day;
    if (word == u"week" || word == u"weeks" || word == u"wk" || word == u"wks" || word == u"w")
        return CalendarUnit::week;
    if (word == u"month" || word == u"months" || word == u"mo")
        return CalendarUnit::month;
    return std::nullopt;
}

std::optional<DateMatch> parseDate(const QStringList& tokens, qsizetype at, const QDateTime& today,
                                   const Calendar& calendar, bool marked) {
    if (at < 0 || at >= tokens.size())
        return std::nullopt;
    // Most tokens fail on their letters alone; only a token that could be a
    // date pays for finding today's date in the zone.
    std::optional<QDate> todayDate;
    auto base = [&]() -> QDate {
        if (!todayDate)
            todayDate = calendar.date(today);
        return *todayDate;
    };
    const qsizetype count = tokens.size();
    const QString t0 = cleanToken(tokens[at]);
    const std::optional<QString> t1 =
        at + 1 < count ? std::optional<QString>(cleanToken(tokens[at + 1])) : std::nullopt;
    const QString* t2 = at + 2 < count ? &tokens[at + 2] : nullptr;

    // «next week», «next fri»: the week after the current Monday-based one.
    if (t0 == u"next" && t1) {
        if (*t1 == u"week") {
            if (auto m = matchAt(nextMondayDate(base()), 2, false, calendar))
                return m;
        } else if (const auto n = weekdayNumber(*t1)) {
            if (auto m = matchAt(nextMondayDate(base()).addDays((*n - 2 + 7) % 7), 2, false, calendar))
                return m;
        }
    }

    // «this fri», today included.
    if (t0 == u"this" && t1) {
        if (const auto n = weekdayNumber(*t1))
            if (auto m = matchAt(base().addDays((*n - weekdayOf(base()) + 7) % 7), 2, false, calendar))
                return m;
    }

    // «in 3 days», «in a week», «in 3d», «in 2w».
    if (t0 == u"in" && t1) {
        const std::optional<qint64> n = *t1 == u"a" ? std::optional<qint64>(1) : readInteger(*t1);
        const std::optional<CalendarUnit> unit = (n && t2) ? calendarUnit(cleanToken(*t2)) : std::nullopt;
        if (unit) {
            if (auto m = matchAt(addUnits(base(), *n, *unit), 3, false, calendar))
                return m;
        } else {
            const QStringView s(*t1);
            const qsizetype digitsEnd = skipDigits(s, 0);
            const qsizetype letter = skipSpaces(s, digitsEnd);
            if (digitsEnd > 0 && letter == s.size() - 1 && (s[letter] == u'd' || s[letter] == u'w')) {
                if (const auto k = readInteger(s.left(digitsEnd)))
                    if (auto m = matchAt(
                            addUnits(base(), *k, s[letter] == u'd' ? CalendarUnit::day : CalendarUnit::week),
                            2, false, calendar))
                        return m;
            }
        }
    }

    // «5th march», «5 of march 2027».
    if (const auto d = ordinalDay(tokens[at])) {
        qsizetype k = at + 1;
        if (k < count && cleanToken(tokens[k]) == u"of")
            k = at + 2;
        if (k < count) {
            if (const auto month = monthNumber(cleanToken(tokens[k]))) {
                const auto year = k + 1 < count ? yearNumber(tokens[k + 1]) : std::nullopt;
                const QDate day = buildDay(year.value_or(base().year()), *month, *d, !year, base());
                if (auto m = matchAt(day, int(k - at + 1) + (year ? 1 : 0), false, calendar))
                    return m;
            }
        }
    }

    // «march 5», «mar 5th, 2027».
    if (const auto month = monthNumber(t0); month && t1) {
        if (const auto d = ordinalDay(tokens[at + 1])) {
            const auto year = t2 ? yearNumber(*t2) : std::nullopt;
            const QDate day = buildDay(year.value_or(base().year()), *month, *d, !year, base());
            if (auto m = matchAt(day, year ? 3 : 2, false, calendar))
                return m;
        }
    }

    // ISO «2026-03-05»; past dates are kept.
    {
        const QStringView s(t0);
        const qsizetype y = skipDigits(s, 0);
        if (y == 4 && y < s.size() && s[y] == u'-') {
            const qsizetype mo = skipDigits(s, y + 1);
            if (mo - (y + 1) >= 1 && mo - (y + 1) <= 2 && mo < s.size() && s[mo] == u'-') {
                const qsizetype d = skipDigits(s, mo + 1);
                if (d - (mo + 1) >= 1 && d - (mo + 1) <= 2 && d == s.size()) {
                    const int month = *numberOf(s.mid(y + 1, mo - y - 1));
                    // A month outside 1 to 12 is no date (not a day of another year).
                    if (month >= 1 && month <= 12) {
                        const QDate day(*numberOf(s.left(4)), month, *numberOf(s.mid(mo + 1)));
                        if (auto m = matchAt(day, 1, false, calendar))
                            return m;
                    }
                }
            }
        }
    }

    // Numeric «5/3», «5.3.26», only after a connector or "@", in the locale's order.
    if (marked) {
        const QStringView s(t0);
        auto isSep = [&](qsizetype i) { return i < s.size() && (s[i] == u'/' || s[i] == u'.'); };
        const qsizetype aEnd = skipDigits(s, 0);
        if (aEnd >= 1 && aEnd <= 2 && isSep(aEnd)) {
            const qsizetype bEnd = skipDigits(s, aEnd + 1);
            const qsizetype bLen = bEnd - aEnd - 1;
            std::optional<int> year;
            bool ok = bLen >= 1 && bLen <= 2;
            if (ok && bEnd < s.size()) {
                ok = isSep(bEnd);
                const qsizetype yEnd = skipDigits(s, bEnd + 1);
                const qsizetype yLen = yEnd - bEnd - 1;
                ok = ok && yEnd == s.size() && (yLen == 2 || yLen == 4);
                if (ok)
                    year = *numberOf(s.mid(bEnd + 1));
            }
            if (ok) {
                const int a = *numberOf(s.left(aEnd));
                const int b = *numberOf(s.mid(aEnd + 1, bLen));
                const bool dayFirst = dayComesFirst(calendar.locale());
                const int month = dayFirst ? b : a;
                const int dayOfMonth = dayFirst ? a : b;
                if (month >= 1 && month <= 12) {
                    if (year && *year < 100)
                        *year += 2000;
                    const QDate day =
                        buildDay(year.value_or(base().year()), month, dayOfMonth, !year, base());
                    if (auto m = matchAt(day, 1, false, calendar))
                        return m;
                }
            }
        }
    }

    if (isDayWord(t0))
        if (const auto day = dayWord(t0, today, calendar))
            return DateMatch{*day, 1, weekdayNumber(t0).has_value()};
    return std::nullopt;
}

std::optional<TimeOfDay> parseTime(const QString& token) {
    const QString t = token.toLower();
    if (t == u"noon")
        return TimeOfDay{12, 0};
    if (t == u"midnight")
        return TimeOfDay{0, 0};
    const QStringView s(t);
    const qsizetype hourEnd = skipDigits(s, 0);
    if (hourEnd < 1 || hourEnd > 2)
        return std::nullopt;
    qsizetype i = hourEnd;
    std::optional<int> minute;
    if (i < s.size() && s[i] == u':') {
        if (!(i + 2 < s.size() && isDigit(s[i + 1]) && isDigit(s[i + 2])))
            return std::nullopt;
        minute = (s[i + 1].unicode() - u'0') * 10 + (s[i + 2].unicode() - u'0');
        i += 3;
    }
    i = skipSpaces(s, i);
    const QStringView suffix = s.mid(i);
    const bool hasSuffix = !suffix.isEmpty();
    if (hasSuffix && !(suffix == u"am" || suffix == u"pm" || suffix == u"a" || suffix == u"p"))
        return std::nullopt;
    const int h = *numberOf(s.left(hourEnd));
    const int m = minute.value_or(0);
    if (m > 59)
        return std::nullopt;
    if (hasSuffix) {
        if (h < 1 || h > 12)
            return std::nullopt;
        return TimeOfDay{h % 12 + (suffix[0] == u'p' ? 12 : 0), m};
    }
    if (!minute || h >= 24)
        return std::nullopt;
    return TimeOfDay{h, m};
}

std::optional<double> parseEstimate(const QString& text) {
    auto accept = [](double seconds) -> std::optional<double> {
        if (std::isfinite(seconds) && seconds > 0)
            return seconds;
        return std::nullopt;
    };
    if (const auto minutes = readDecimal(text); minutes && std::isfinite(*minutes) && *minutes > 0)
        return accept(*minutes * 60);

    const QStringView s(text);
    // The minutes part and the end: \s*(?:(\d+)\s*(?:m|mins?|minutes?)?)?$
    auto minutesFrom = [&](qsizetype i, std::optional<double>& minutes) {
        i = skipSpaces(s, i);
        const qsizetype digitsEnd = skipDigits(s, i);
        if (digitsEnd == i)
            return i == s.size();
        minutes = readDecimal(s.mid(i, digitsEnd - i), false);
        const QStringView unit = s.mid(skipSpaces(s, digitsEnd));
        if (unit.isEmpty())
            return true;
        for (const char* word : {"m", "min", "mins", "minute", "minutes"}) {
            const QLatin1StringView w(word);
            if (unit.size() == w.size() && hasWordAt(unit, 0, w))
                return true;
        }
        return false;
    };

    std::optional<double> hours, minutes;
    bool matched = false;
    // The hours part: (\d+(?:\.\d+)?)\s*h(?:rs?|ours?)?
    const qsizetype intEnd = skipDigits(s, 0);
    if (intEnd > 0) {
        qsizetype numberEnd = intEnd;
        if (numberEnd < s.size() && s[numberEnd] == u'.') {
            const qsizetype fracEnd = skipDigits(s, numberEnd + 1);
            if (fracEnd > numberEnd + 1)
                numberEnd = fracEnd;
        }
        qsizetype i = skipSpaces(s, numberEnd);
        if (i < s.size() && asciiLower(s[i]) == u'h') {
            ++i;
            if (hasWordAt(s, i, QLatin1StringView("rs")))
                i += 2;
            else if (hasWordAt(s, i, QLatin1StringView("r")))
                i += 1;
            else if (hasWordAt(s, i, QLatin1StringView("ours")))
                i += 4;
            else if (hasWordAt(s, i, QLatin1StringView("our")))
                i += 3;
            if (minutesFrom(i, minutes)) {
                hours = readDecimal(s.left(numberEnd), false);
                matched = true;
            } else {
                minutes.reset();
            }
        }
    }
    if (!matched)
        matched = minutesFrom(0, minutes);
    if (!matched || (!hours && !minutes))
        return std::nullopt;
    return accept(hours.value_or(0) * 3600 + minutes.value_or(0) * 60);
}

QString dayLabel(const QDateTime& date, const QDateTime& now, const Calendar& calendar) {
    const QDate day = calendar.date(date);
    const QDate today = calendar.date(now);
    if (day == today)
        return QStringLiteral("Today");
    if (day == today.addDays(1))
        return QStringLiteral("Tomorrow");
    const QLocale& locale = calendar.locale();
    if (today.daysTo(day) <= 6)
        return locale.dayName(day.dayOfWeek(), QLocale::LongFormat);
    return locale.toString(day, abbreviatedDayMonthFormat(locale));
}

} // namespace quickentry
