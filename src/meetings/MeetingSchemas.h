#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QJsonValue;

// A JSON array of strings, or nothing when it is not one.
std::optional<QStringList> jsonStringList(const QJsonValue& value);

// The structured answers of the language model. Each type gives its schema
// (properties in order, one description each) and reads an answer strictly:
// a missing property or a wrong type gives nothing.

struct MeetingNotes {
    QString title;
    QString summary;
    QStringList actionItems;
    bool operator==(const MeetingNotes&) const = default;

    static QJsonObject schema();
    static std::optional<MeetingNotes> fromJson(const QJsonObject& object);
};

struct MeetingBrief {
    QString topic;
    QStringList terms;
    bool operator==(const MeetingBrief&) const = default;

    static QJsonObject schema();
    static std::optional<MeetingBrief> fromJson(const QJsonObject& object);
};

struct ProofreadLine {
    qint64 line = 0;
    QString corrected;
    bool operator==(const ProofreadLine&) const = default;

    static QJsonObject schema();
    static std::optional<ProofreadLine> fromJson(const QJsonObject& object);
};

struct ProofreadLines {
    QList<ProofreadLine> lines;
    bool operator==(const ProofreadLines&) const = default;

    static QJsonObject schema();
    static std::optional<ProofreadLines> fromJson(const QJsonObject& object);
};
