#pragma once

#include "platform/Dialogs.h"

#include <deque>
#include <vector>

// Dialogs that answer from queues the test fills, and record every question.
// A question with no queued answer fails the test and is treated as cancelled.
class ScriptedDialogs final : public Dialogs {
public:
    struct SaveRequest {
        QString suggestedName;
        FileType type;
    };

    std::optional<QString> saveFile(const QString& suggestedName, const FileType& type) override;
    std::optional<QString> openFile(const FileType& type) override;
    bool confirm(const Confirmation& question) override;

    // nullopt answers as a cancelled dialog.
    void answerSave(std::optional<QString> path) { saveAnswers.push_back(std::move(path)); }
    void answerOpen(std::optional<QString> path) { openAnswers.push_back(std::move(path)); }
    void answerConfirm(bool confirmed) { confirmAnswers.push_back(confirmed); }

    std::deque<std::optional<QString>> saveAnswers;
    std::deque<std::optional<QString>> openAnswers;
    std::deque<bool> confirmAnswers;

    std::vector<SaveRequest> saveRequests;
    std::vector<FileType> openRequests;
    std::vector<Confirmation> confirmations;
};
