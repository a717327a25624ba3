#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class Calendar;

// The criteria of one file search, parsed from loose typed text.
struct FileQuery {
    QStringList words;
    QStringList nameWords;
    QStringList contentWords;
    QStringList exts;
    QStringList types;
    QStringList kindLabels;
    bool screenshots = false;
    std::optional<QString> scope; // a folder path; none is the home folder
    std::optional<QDateTime> since;
    std::optional<QString> sinceLabel;
    std::optional<qint64> minSize;
    std::optional<qint64> maxSize;
    bool namesOnly = false;

    bool operator==(const FileQuery&) const = default;

    static FileQuery parse(const QString& text, const QDateTime& now, const Calendar& cal);
    // The parsed query when text typed without a search prefix reads as a
    // file search, else none.
    static std::optional<FileQuery> implied(const QString& text, const QDateTime& now, const Calendar& cal);

    bool hasFilters() const;
};
