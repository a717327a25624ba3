#pragma once

#include "meetings/Meeting.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

struct JorvTask;
struct TaskCategory;

// The text rules of transcription and proofreading, free of any state.
namespace MeetingText {

// User-perceived characters.
qsizetype length(const QString& text);
QString left(const QString& text, qsizetype characters);

// Live lines.
constexpr double echoWindow = 6.0;
constexpr double echoOverlap = 0.6;
constexpr double mergeGap = 1.5;
constexpr qsizetype mergeLength = 320;
constexpr int hintsPerLine = 12;

QStringList hints(const QString& text, const QStringList& alternatives);
double overlap(const QString& lineText, const QString& resultText);
bool isEcho(const TranscriptLine& line, const QString& text, double start);
// Files one final result into the meeting: dropped as an echo (false),
// merged into the last line or inserted by start time. `elapsed` stands in
// for a start that is not finite.
bool add(Meeting& meeting, Speaker speaker, const QString& text, const QStringList& hints, double start,
         double end, double elapsed);

// The words that prime the recogniser and the proofreading.
QStringList builtInVocabulary();
QStringList vocabulary(const QList<TaskCategory>& categories, const QList<JorvTask>& tasks,
                       const QString& userName, const std::optional<QString>& title);

// Proofreading.
QList<std::pair<int, int>> proofreadBatches(const QList<TranscriptLine>& lines);
QString proofreadLine(int index, const Meeting& meeting);
QString cleanCorrection(const QString& corrected, Speaker speaker);
QStringList words(const QString& text);
bool isPlausibleCorrection(const QString& corrected, const QString& original);
QString termsText(const QStringList& briefTerms, const QStringList& vocabulary);
QString correctedMessage(int count);

// Notes: a transcript cut into parts of at most 6001 characters.
constexpr qsizetype notesLimit = 6000;
QStringList transcriptParts(const QString& text);

} // namespace MeetingText
