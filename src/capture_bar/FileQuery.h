#pragma once

#include <QDateTime>
#include <QHash>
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
    bool hasNoTerms() const { return words.isEmpty() && nameWords.isEmpty() && contentWords.isEmpty(); }
    std::optional<QString> firstTerm() const;
    // The pieces of text between white space.
    static QStringList terms(const QString& text);

    struct Kind {
        QString label;
        QStringList types;
    };
    // The kind words ("image", "pdf", ...) and the plural words that stand
    // for them ("images" -> "image").
    static const QHash<QString, Kind>& kinds();
    static const QHash<QString, QString>& kindAliases();

    struct Token {
        QString text;
        bool phrase = false; // its words are content words
        bool operator==(const Token&) const = default;
    };
    static QList<Token> tokenize(const QString& text);
    // Natural phrases ("larger than 5 mb", "in downloads") as prefix tokens.
    static QList<Token> rewrite(const QList<Token>& tokens);

    // The value resolvers of the prefix tokens (FileQueryValues.cpp).
    struct RelativeDate {
        QDateTime date;
        QString label;
        bool operator==(const RelativeDate&) const = default;
    };
    static std::optional<RelativeDate> relativeDate(const QString& word, const QDateTime& now,
                                                    const Calendar& cal);
    static std::optional<qint64> byteCount(const QString& text);
    // Folder words ("downloads", "dl", "~/Code", "/tmp", a folder's name up
    // to two levels below home) as a folder path.
    static std::optional<QString> resolveFolder(const QString& text);
    // The folder a folder word names ("downloads" -> the user's Downloads
    // folder), or none when the word is no alias.
    static std::optional<QString> folderAlias(const QString& word);
};
