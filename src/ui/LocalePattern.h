#pragma once

#include <QList>
#include <QLocale>
#include <QString>

// A Qt date/time pattern (as QLocale::timeFormat and dateFormat give it) cut
// into fields ("HH", "MMMM", "AP") and the literal text between them, so the
// formatters can keep some fields of a locale's pattern and drop others.
struct PatternToken {
    bool field = false;
    QChar letter; // fields only: the pattern letter ('h', 'M', 'a', ...)
    QString text; // as written in the pattern, quotes included for literals
};

QList<PatternToken> tokenizePattern(const QString& pattern);
QString joinPattern(const QList<PatternToken>& tokens);

// `pattern` without its seconds field and the separator before it.
QString withoutSeconds(const QString& pattern);
// The locale's short time of day, hours and minutes ("14:05", "2:05 PM"); some
// locales' short format carries seconds.
QString shortTimePattern(const QLocale& locale);
// Day and abbreviated month (or numeric month with its unit mark) in the
// locale's order and punctuation: «2 Mar», «Mar 2», «3月2日».
QString monthDayPattern(const QLocale& locale);
