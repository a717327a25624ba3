#include "ui/LocalePattern.h"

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

QList<PatternToken> tokenizePattern(const QString& pattern) {
    QList<PatternToken> tokens;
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
