/*
 * Cuts a locale's date or time pattern into fields and literals, drops or shortens some, and joins
 * the rest. Quotes stay in the literal text, so the joined result can be used as a Qt pattern
 * again. monthDayPattern keeps its results in a static table that has no lock, so it has to be
 * called from one thread at a time.
 */
#include "ui/LocalePattern.h"

#include <QHash>

namespace {

bool isFieldLetter(QChar c) {
    switch (c.unicode()) {
    case u'd':
    case u'M':
    case u'y':
    case u'h':
    case u'H':
    case u'm':
    case u's':
    case u'z':
    case u'a':
    case u'A':
    case u't':
        return true;
    default:
        return false;
    }
}

} // namespace

// Neighbouring literals are merged into one token, while each run of the same letter is its own
// field: "d 'de' MMMM" gives "d", " 'de' " and "MMMM". No character is dropped, so joinPattern
// restores the input.
QList<PatternToken> tokenizePattern(const QString& pattern) {
    QList<PatternToken> tokens;
    // The reference points into the list and holds only until the next append.
    auto literal = [&]() -> QString& {
        if (tokens.isEmpty() || tokens.back().field)
            tokens.append(PatternToken{});
        return tokens.back().text;
    };
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            // A quoted literal runs to the next lone quote; '' inside is a quote.
            qsizetype j = i + 1;
            while (j < pattern.size()) {
                if (pattern[j] == u'\'') {
                    if (j + 1 < pattern.size() && pattern[j + 1] == u'\'') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // An unclosed quote leaves j at the pattern's size; the limit then makes the literal
            // run to the end.
            const qsizetype end = qMin(j + 1, pattern.size());
            literal() += pattern.mid(i, end - i);
            i = end;
        } else if (isFieldLetter(c)) {
            qsizetype j = i + 1;
            while (j < pattern.size() && pattern[j] == c)
                ++j;
            // "AP" / "ap" (and mixed case) is one day-period field.
            if ((c == u'a' || c == u'A') && j == i + 1 && j < pattern.size() &&
                (pattern[j] == u'p' || pattern[j] == u'P'))
                ++j;
            tokens.append(PatternToken{true, c, pattern.mid(i, j - i)});
            i = j;
        } else {
            literal() += c;
            ++i;
        }
    }
    return tokens;
}

QString joinPattern(const QList<PatternToken>& tokens) {
    QString out;
    for (const auto& t : tokens)
        out += t.text;
    return out;
}

QString withoutSeconds(const QString& pattern) {
    QList<PatternToken> kept;
    for (const PatternToken& t : tokenizePattern(pattern)) {
        if (t.field && t.letter == u's') {
            // The separator goes with the seconds: "h:mm:ss AP" becomes "h:mm AP", the space after
            // the seconds being kept.
            if (!kept.isEmpty() && !kept.last().field)
                kept.removeLast();
            continue;
        }
        kept.append(t);
    }
    return joinPattern(kept);
}

QString shortTimePattern(const QLocale& locale) {
    return withoutSeconds(locale.timeFormat(QLocale::ShortFormat));
}

QString monthDayPattern(const QLocale& locale) {
    static QHash<QString, QString> known; // by locale name: asked for every row drawn
    const auto cached = known.constFind(locale.name());
    if (cached != known.constEnd())
        return *cached;
    const QList<PatternToken> tokens = tokenizePattern(locale.dateFormat(QLocale::LongFormat));
    qsizetype day = -1;
    qsizetype month = -1;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const PatternToken& t = tokens[i];
        if (!t.field)
            continue;
        // One or two letters are the day of the month; longer runs such as "dddd" are the weekday
        // and are passed over.
        if (t.letter == u'd' && t.text.size() <= 2 && day < 0)
            day = i;
        else if (t.letter == u'M' && month < 0)
            month = i;
    }
    // Stands when the locale's long format lacks a day or a month.
    QString pattern = QStringLiteral("d MMM");
    if (day >= 0 && month >= 0) {
        const bool monthName = tokens[month].text.size() >= 3;
        QList<PatternToken> kept;
        const qsizetype first = std::min(day, month);
        const qsizetype last = std::max(day, month);
        // Only the stretch between the two fields is kept, in the locale's order: "dddd, MMMM d,
        // yyyy" becomes "MMM d".
        for (qsizetype i = first; i <= last; ++i) {
            PatternToken t = tokens[i];
            if (i == day)
                t.text = QStringLiteral("d");
            else if (i == month)
                t.text = monthName ? QStringLiteral("MMM") : QStringLiteral("M");
            else if (t.field)
                continue;
            kept.append(t);
        }
        // A numeric month's unit mark after the last field («3月2日»).
        if (!monthName && last + 1 < tokens.size() && !tokens[last + 1].field &&
            !tokens[last + 1].text.trimmed().isEmpty())
            kept.append(tokens[last + 1]);
        pattern = joinPattern(kept);
    }
    known.insert(locale.name(), pattern);
    return pattern;
}
