/*
 * Moves two bounds inward past tabs and Unicode space separators, so "\t a b " gives "a b" and
 * text of blanks alone gives an empty string.
 */
#include "settings/SettingsRows.h"

QString trimmedBlanks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}
