#include "model/QuickDraft.h"

#include "model/NaturalDate.h"
#include "model/TextScan.h"

namespace quickentry {

namespace {

constexpr QLatin1StringView kConnectorWords[] = {
    QLatin1StringView("@"),   QLatin1StringView("on"), QLatin1StringView("by"),
    QLatin1StringView("due"), QLatin1StringView("at"),
};

bool isConnectorWord(const QString& lower) {
    for (QLatin1StringView word : kConnectorWords)
        if (lower == word)
            return true;
    return false;
}

// One to three "!".
int bangCount(const QString& token) {
    if (token.isEmpty() || token.size() > 3)
        return 0;
    for (QChar c : token)
        if (c != u'!')
            return 0;
    return int(token.size());
}

bool containsDigit(const QString& token) {
    for (QChar c : token)
        if (isDigit(c))
            return true;
    return false;
}

} // namespace

bool allMeta(qsizetype from, const QStringList& tokens) {
    for (qsizetype i = std::max<qsizetype>(from, 0); i < tokens.size(); ++i) {
        const QString& t = tokens[i];
        if (t.startsWith(u'#') || t.startsWith(u'~') || t.startsWith(u'@') || bangCount(t) > 0)
            continue;
        if (isConnectorWord(t.toLower()) || parseTime(t))
            continue;
        return false;
    }
    return true;
}

} // namespace quickentry

using namespace quickentry;

QuickDraft QuickDraft::parse(const QString& text, const QDateTime& now, const Calendar& calendar) {
    const QDateTime today = calendar.startOfDay(now);
    QuickDraft draft;
    draft.day = today;

    QStringList tokens = text.split(u' ', Qt::SkipEmptyParts);
    bool dateFound = false;
    std::optional<TimeOfDay> time;
    QStringList titleWords;

    qsizetype i = 0;
    while (i < tokens.size()) {
        const QString t = tokens[i];
        if (t.size() >= 2 && t.startsWith(u'#')) {
            draft.category = t.mid(1);
            ++i;
            continue;
        }
        if (const int bangs = bangCount(t)) {
            draft.priority = bangs == 1 ? Priority::low : bangs == 2 ? Priority::medium : Priority::high;
            ++i;
            continue;
        }
        if (t.startsWith(u'~')) {
            if (const auto seconds = parseEstimate(t.mid(1))) {
                draft.estimate = *seconds;
                ++i;
                continue;
            }
        }

        // Where a date or time may stand, and whether a connector or "@" marks it.
        qsizetype j = i;
        bool marked = false;
        if (isConnectorWord(t.toLower()) && i + 1 < tokens.size()) {
            j = i + 1;
            marked = true;
        } else if (t.size() >= 2 && t.startsWith(u'@')) {
            tokens[i] = t.mid(1);
            marked = true;
        }

        if (!dateFound) {
            if (const auto match = parseDate(tokens, j, today, calendar, marked)) {
                // A bare weekday name is a day only where nothing but meta words follow.
                if (marked || !match->weekdayOnly || allMeta(j + match->used, tokens)) {
                    draft.day = match->day;
                    dateFound = true;
                    i = j + match->used;
                    continue;
                }
            }
        }
        if (!time) {
            if (const auto read = parseTime(tokens[j]); read && (marked || containsDigit(tokens[j]))) {
                time = read;
                i = j + 1;
                continue;
            }
        }

        tokens[i] = t;
        titleWords.push_back(t);
        ++i;
    }

    draft.title = titleWords.join(u' ').trimmed();
    if (time) {
        // A time already past today stays today: the user typed that day.
        const QDateTime due = calendar.moment(calendar.date(draft.day), QTime(time->hour, time->minute));
        if (isStorable(due))
            draft.due = due;
    }
    return draft;
}
