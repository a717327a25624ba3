#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One saved login with its earlier passwords.
struct Credential {
    // A retired password and the moment it was replaced.
    struct Previous {
        QString password;
        QDateTime retiredAt;
        bool operator==(const Previous& other) const;
    };

    QUuid id;
    QString title;
    QString website;
    QString username;
    QString password;
    QString notes;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> lastFilledAt;
    // Newest first, at most ten.
    QList<Previous> history;

    // Texts compare as canonically equivalent Unicode.
    bool operator==(const Credential& other) const;

    // A fresh login: a random id, both dates `now`, nothing filled yet.
    static Credential make(const QDateTime& now);
};

// Canonically equivalent Unicode (the same characters in any normalisation form).
bool sameText(const QString& a, const QString& b);

// The vault's plain content: a JSON array of the logins in stored order,
// written compactly. Dates lose their fraction of a second; nothing for a date
// the reader could not take back.
std::optional<QByteArray> credentialsToJson(const QList<Credential>& credentials);
// Strict: a missing required key, a value of another type or a date not in
// the "2025-03-01T09:30:00Z" form makes the whole list unreadable.
std::optional<QList<Credential>> credentialsFromJson(const QByteArray& json);
