#pragma once

#include "meetings/Meeting.h"
#include "meetings/MeetingSchemas.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class LanguageModel;

// The language model's work on a finished meeting: the brief and the
// proofreading, then the notes (condensing a long transcript first). Every
// request is a fresh conversation, one after the other.
namespace NotesRun {

extern const char* const briefInstructions;
extern const char* const condenseInstructions;
extern const char* const notesInstructions;
QString proofreadInstructions(const QString& topic, const QString& terms);
QString proofreadPrompt(const Meeting& meeting, int lower, int upper);

// Fails (nothing, with the error) on the first failed request.
void proofread(LanguageModel& model, const Meeting& meeting, const QStringList& vocabulary,
               std::function<void(std::optional<Corrections>, const QString& error)> done);
void summarize(LanguageModel& model, const QString& transcript,
               std::function<void(std::optional<MeetingNotes>, const QString& error)> done);

} // namespace NotesRun
