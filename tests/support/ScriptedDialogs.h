#pragma once

#include "platform/Dialogs.h"

#include <deque>
#include <functional>
#include <vector>

// Dialogs that answer from queues the test fills, and record every question.
// A question with no queued answer fails the test and is treated as cancelled.
//
// Answers come at once, through the completion, unless the test holds them:
// then each question waits until answerHeld(), so a test can delete the asker
// in between, as the panel may while a real dialog is up.
class ScriptedDialogs final : public Dialogs {
public:
    struct SaveRequest {
        QString suggestedName;
        FileType type;
    };

    void saveFile(const QString& suggestedName, const FileType& type, QObject* context,
                  PathDone done) override;
    void openFile(const FileType& type, QObject* context, PathDone done) override;
    void confirm(const Confirmation& question, QObject* context, ConfirmDone done) override;

    // nullopt answers as a cancelled dialog.
    void answerSave(std::optional<QString> path) { saveAnswers.push_back(std::move(path)); }
    void answerOpen(std::optional<QString> path) { openAnswers.push_back(std::move(path)); }
    void answerConfirm(bool confirmed) { confirmAnswers.push_back(confirmed); }

    // While held, questions wait for answerHeld(), which answers the waiting
    // ones in the order asked (from the queues as they stand then).
    bool holdAnswers = false;
    void answerHeld();
    std::size_t heldCount() const { return held_.size(); }
    // Runs as each question is asked, before any answer: what the program's
    // events may do while a real dialog is up (the panel deleting the asker).
    std::function<void()> whileAsking;

    std::deque<std::optional<QString>> saveAnswers;
    std::deque<std::optional<QString>> openAnswers;
    std::deque<bool> confirmAnswers;

    std::vector<SaveRequest> saveRequests;
    std::vector<FileType> openRequests;
    std::vector<Confirmation> confirmations;

private:
    void answer(std::function<void()> reply);

    std::deque<std::function<void()>> held_;
};
