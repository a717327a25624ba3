/*
 * Runs the model requests for a meeting as chains of callbacks, in which the handler of one answer
 * sends the next request. Proofreading first asks for a brief, builds its instructions from it,
 * then walks the transcript in batches and gathers corrections by line index. Summarizing
 * condenses a text over the limit part by part and repeats on the joined answers until the text
 * fits or stops shrinking, then asks for notes. The state of a run lives in a shared struct kept
 * alive by the pending handler, and done receives either a result with an empty error or nothing
 * with an error text.
 */
#include "meetings/NotesRun.h"

#include "meetings/MeetingText.h"
#include "platform/LanguageModel.h"

#include <memory>

namespace NotesRun {

const char* const briefInstructions =
    "You read an automatic speech-to-text transcript of a meeting and work out what it is about. Speech "
    "recognition often writes a similar-sounding word instead of the real one, especially for names, "
    "products, "
    "acronyms and jargon, so read past those to the real subject.";

const char* const condenseInstructions = "You condense part of a meeting transcript into brief factual "
                                         "notes. Keep decisions, numbers, names, owners "
                                         "and follow-ups. Use short bullet points. Do not invent anything.";

const char* const notesInstructions =
    "You write meeting notes from a transcript between \"You\" (the user) and \"Them\" (everyone else on the "
    "call). Be concise and factual. Only include action items that were actually mentioned. Write the notes "
    "in "
    "the main language of the transcript.";

// Only the terms get a full stop added here; the topic is followed by a space, so it has to end
// its own sentence. The result is built once per run and sent unchanged with each batch.
QString proofreadInstructions(const QString& topic, const QString& terms) {
    return QStringLiteral("You proofread an automatic speech-to-text transcript of a meeting. The meeting is "
                          "about: ") +
           topic + QStringLiteral(" Terms that come up: ") + terms +
           QStringLiteral(
               ". Speech recognition sometimes writes a similar-sounding word or phrase instead of what "
               "was said (for example \"Air\" for \"AI\", \"chat GPT\" for \"ChatGPT\", \"cash\" for "
               "\"cache\", a person's name split into common words). Read each line in the context of "
               "the conversation and fix only words that don't make sense there. A word that is "
               "plausible in its sentence is left alone, even if it looks like a term above. Lines may "
               "end with [unsure: heard / alternative]: the recognizer's own second guess, a strong clue "
               "but not always right. Do not fix grammar, filler words, style or punctuation, and never "
               "add or drop content.");
}

QString proofreadPrompt(const Meeting& meeting, int lower, int upper) {
    QStringList context;
    // Clamped at the start of the meeting: lower 2 gives two context lines, and lower 0 gives
    // none, which also drops the heading below.
    for (int i = std::max(lower - 3, 0); i < lower; ++i)
        context.append(speakerLabel(meeting.lines[i].speaker) + QStringLiteral(": ") + meeting.lines[i].text);
    QStringList batch;
    for (int i = lower; i < upper; ++i)
        batch.append(MeetingText::proofreadLine(i, meeting));
    QString prompt;
    if (!context.isEmpty())
        prompt = QStringLiteral("Earlier (context only, don't correct):\n") + context.join(u'\n') +
                 QStringLiteral("\n\n");
    return prompt + QStringLiteral("Proofread these lines:\n") + batch.join(u'\n');
}

namespace {

// The meeting is held by value, so line indices keep their meaning while requests are pending. The
// model is only pointed to and must outlive the run.
struct Proofreading {
    LanguageModel* model;
    Meeting meeting;
    QString instructions;
    QList<std::pair<int, int>> batches;
    qsizetype next = 0;
    Corrections corrections;
    std::function<void(std::optional<Corrections>, const QString&)> done;
};

void nextBatch(const std::shared_ptr<Proofreading>& run) {
    // Also the way out for a meeting without batches, which succeeds with no corrections.
    if (run->next >= run->batches.size()) {
        run->done(run->corrections, {});
        return;
    }
    // The cursor moves on before the request is sent, so the handler's call to nextBatch finds the
    // following batch.
    const auto [lower, upper] = run->batches[run->next++];
    run->model->respond(
        run->instructions, proofreadPrompt(run->meeting, lower, upper), ProofreadLines::schema(),
        [run, lower, upper](const LanguageModel::Answer& answer) {
            const auto lines = answer.ok ? ProofreadLines::fromJson(answer.object) : std::nullopt;
            // A failed request and an unreadable answer both end the run here, and the corrections
            // of earlier batches are not handed out.
            if (!lines) {
                run->done(std::nullopt,
                          answer.ok ? QStringLiteral("The model's answer could not be read") : answer.error);
                return;
            }
            for (const ProofreadLine& line : lines->lines) {
                if (line.line < lower || line.line >= upper)
                    continue;
                const TranscriptLine& original = run->meeting.lines[int(line.line)];
                const QString cleaned = MeetingText::cleanCorrection(line.corrected, original.speaker);
                // A refused correction leaves no entry for its line, and the rest of the batch
                // still counts.
                if (MeetingText::isPlausibleCorrection(cleaned, original.text))
                    run->corrections.insert(int(line.line), LineCorrection{original.text, cleaned});
            }
            nextBatch(run);
        });
}

// text is the input of the current round and is replaced by the joined answers when a round ends;
// parts, next and answers belong to one round only.
struct Summary {
    LanguageModel* model;
    QString text;
    QStringList parts;
    qsizetype next = 0;
    QStringList answers;
    std::function<void(std::optional<MeetingNotes>, const QString&)> done;
};

// Declared ahead because nextPart and condenseOrWrite call each other.
void condenseOrWrite(const std::shared_ptr<Summary>& run);

// The cut to the limit only matters when condensing has stopped making progress; on the other path
// the text already fits.
void writeNotes(const std::shared_ptr<Summary>& run) {
    const QString prompt =
        QStringLiteral("Meeting transcript:\n\n") + MeetingText::left(run->text, MeetingText::notesLimit);
    run->model->respond(
        QString::fromUtf8(notesInstructions), prompt, MeetingNotes::schema(),
        [run](const LanguageModel::Answer& answer) {
            const auto notes = answer.ok ? MeetingNotes::fromJson(answer.object) : std::nullopt;
            if (!notes)
                run->done(std::nullopt,
                          answer.ok ? QStringLiteral("The model's answer could not be read") : answer.error);
            else
                run->done(*notes, {});
        });
}

void nextPart(const std::shared_ptr<Summary>& run) {
    if (run->next >= run->parts.size()) {
        const QString condensed = run->answers.join(u'\n');
        // Another round needs a strictly shorter text, which is what makes the rounds come to an
        // end. At this point run->text is still the input of the round, so the notes are written
        // from that and not from the answers.
        if (MeetingText::length(condensed) >= MeetingText::length(run->text)) {
            writeNotes(run); // no progress: the notes take the start of the text as it is
            return;
        }
        run->text = condensed;
        condenseOrWrite(run);
        return;
    }
    // No schema is passed, so the handler reads the plain text of the answer instead of an object.
    run->model->respond(QString::fromUtf8(condenseInstructions), run->parts[run->next++], std::nullopt,
                        [run](const LanguageModel::Answer& answer) {
                            if (!answer.ok) {
                                run->done(std::nullopt, answer.error);
                                return;
                            }
                            run->answers.append(answer.text);
                            nextPart(run);
                        });
}

void condenseOrWrite(const std::shared_ptr<Summary>& run) {
    if (MeetingText::length(run->text) <= MeetingText::notesLimit) {
        writeNotes(run);
        return;
    }
    // Each round starts afresh: an old cursor would skip parts, and old answers would be joined
    // into the new text.
    run->parts = MeetingText::transcriptParts(run->text);
    run->next = 0;
    run->answers.clear();
    nextPart(run);
}

} // namespace

void proofread(LanguageModel& model, const Meeting& meeting, const QStringList& vocabulary,
               std::function<void(std::optional<Corrections>, const QString&)> done) {
    // The brief is drawn from the start of a long transcript, while the batches below are made
    // from the full list of lines.
    const QString prompt = QStringLiteral("Transcript:\n\n") +
                           MeetingText::left(meeting.plainTranscript(), MeetingText::notesLimit);
    LanguageModel* m = &model;
    model.respond(
        QString::fromUtf8(briefInstructions), prompt, MeetingBrief::schema(),
        [m, meeting, vocabulary, done](const LanguageModel::Answer& answer) {
            const auto brief = answer.ok ? MeetingBrief::fromJson(answer.object) : std::nullopt;
            if (!brief) {
                done(std::nullopt,
                     answer.ok ? QStringLiteral("The model's answer could not be read") : answer.error);
                return;
            }
            auto run = std::make_shared<Proofreading>();
            run->model = m;
            run->meeting = meeting;
            run->instructions =
                proofreadInstructions(brief->topic, MeetingText::termsText(brief->terms, vocabulary));
            run->batches = MeetingText::proofreadBatches(meeting.lines);
            run->done = done;
            nextBatch(run);
        });
}

// A transcript within the limit takes a single request; a longer one first takes one request per
// part in each round.
void summarize(LanguageModel& model, const QString& transcript,
               std::function<void(std::optional<MeetingNotes>, const QString&)> done) {
    auto run = std::make_shared<Summary>();
    run->model = &model;
    run->text = transcript;
    run->done = std::move(done);
    condenseOrWrite(run);
}

} // namespace NotesRun
