#pragma once

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// Which side of a call spoke: the microphone or the computer's own output.
enum class Speaker { you, them };

QString speakerRawValue(Speaker speaker);
std::optional<Speaker> speakerFromRaw(const QString& raw);
QString speakerLabel(Speaker speaker);
QColor speakerColor(Speaker speaker);

// One final recognised utterance of one side.
struct TranscriptLine {
    QUuid id = QUuid::createUuid();
    Speaker speaker = Speaker::you;
    double start = 0; // seconds from the meeting's start
    double end = 0;
    QString text;
    std::optional<QStringList> hints; // the recogniser's other readings
    bool operator==(const TranscriptLine&) const = default;
};

// The proofread text of one line; applied only while the line still reads `original`.
struct LineCorrection {
    QString original;
    QString corrected;
    bool operator==(const LineCorrection&) const = default;
};
using Corrections = QMap<int, LineCorrection>;

struct MeetingNotes;

// One transcribed meeting with its notes.
struct Meeting {
    QUuid id = QUuid::createUuid();
    QString title{};
    bool autoTitle = true;
    std::optional<QString> app{};
    QDateTime start{};
    std::optional<QDateTime> end{};
    QList<TranscriptLine> lines{};
    std::optional<QString> summary{};
    QStringList actionItems{};
    QStringList addedItems{};
    bool operator==(const Meeting&) const = default;

    // "You: …" / "Them: …", one line each.
    QString plainTranscript() const;
    void applyCorrections(const Corrections& corrections);
    void applyNotes(const MeetingNotes& notes);
    // The Markdown rendering; a live meeting's length runs to `now`.
    QString markdown(const QDateTime& now) const;
};

// The meeting file: compact JSON, dates in seconds since 2001-01-01 UTC.
// Encoding fails (nothing) when a time or date is not finite.
std::optional<QByteArray> meetingFileBytes(const Meeting& meeting);
// Strict: a missing required key, a wrong type, a bad UUID or speaker rejects
// the whole document.
std::optional<Meeting> meetingFromFile(const QByteArray& bytes);
std::optional<Meeting> meetingFromJson(const QJsonObject& object);

double referenceSeconds(const QDateTime& date);
QDateTime dateFromReferenceSeconds(double seconds);
