#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

std::optional<QString> ScriptedDialogs::saveFile(const QString& suggestedName, const FileType& type) {
    saveRequests.push_back({suggestedName, type});
    if (saveAnswers.empty()) {
        ADD_FAILURE() << "unexpected save dialog for " << suggestedName.toStdString();
        return std::nullopt;
    }
    std::optional<QString> answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
}

std::optional<QString> ScriptedDialogs::openFile(const FileType& type) {
    openRequests.push_back(type);
    if (openAnswers.empty()) {
        ADD_FAILURE() << "unexpected open dialog for " << type.description.toStdString();
        return std::nullopt;
    }
    std::optional<QString> answer = openAnswers.front();
    openAnswers.pop_front();
    return answer;
}

bool ScriptedDialogs::confirm(const Confirmation& question) {
    confirmations.push_back(question);
    if (confirmAnswers.empty()) {
        ADD_FAILURE() << "unexpected confirmation: " << question.title.toStdString();
        return false;
    }
    const bool answer = confirmAnswers.front();
    confirmAnswers.pop_front();
    return answer;
}
