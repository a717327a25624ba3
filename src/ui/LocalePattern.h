#pragma once

#include <QList>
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
