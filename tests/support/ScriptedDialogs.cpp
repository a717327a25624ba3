/*
 * Turns each dialog request into a recorded question and a reply closure. answer() runs the
 * closure at once or parks it, and answerHeld() runs the parked ones later. The closure takes its
 * answer from the queue only when it runs, so answers queued after the question still count.
 */
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

void ScriptedDialogs::answer(std::function<void()> reply) {
    // The question is already recorded here, so the hook can inspect it, and it can still set
    // holdAnswers for this one.
    if (whileAsking)
        whileAsking();
    if (holdAnswers)
        held_.push_back(std::move(reply));
    else
        reply();
}

void ScriptedDialogs::answerHeld() {
    // A reply may ask again; what it asks waits for the next call.
    std::deque<std::function<void()>> waiting;
    // Emptying held_ first also keeps the loop valid, since a reply that asks again may push onto
    // held_.
    waiting.swap(held_);
    for (std::function<void()>& reply : waiting)
        reply();
}

void ScriptedDialogs::saveFile(const QString& suggestedName, const FileType& type, QObject* context,
                               PathDone done) {
    saveRequests.push_back({suggestedName, type});
    answer([this, suggestedName, done = guarded(context, std::move(done))] {
        std::optional<QString> path;
        if (saveAnswers.empty()) {
            ADD_FAILURE() << "unexpected save dialog for " << suggestedName.toStdString();
        } else {
            path = saveAnswers.front();
            saveAnswers.pop_front();
        }
        done(std::move(path));
    });
}

void ScriptedDialogs::openFile(const FileType& type, QObject* context, PathDone done) {
    openRequests.push_back(type);
    // The description is copied because a held reply can outlive the caller's `type`.
    answer([this, description = type.description, done = guarded(context, std::move(done))] {
        std::optional<QString> path;
        if (openAnswers.empty()) {
            ADD_FAILURE() << "unexpected open dialog for " << description.toStdString();
        } else {
            path = openAnswers.front();
            openAnswers.pop_front();
        }
        done(std::move(path));
    });
}

void ScriptedDialogs::confirm(const Confirmation& question, QObject* context, ConfirmDone done) {
    confirmations.push_back(question);
    answer([this, title = question.title, done = guarded(context, std::move(done))] {
        // With no queued answer, the reply still completes with false, so the asker isn't left
        // waiting.
        bool confirmed = false;
        if (confirmAnswers.empty()) {
            ADD_FAILURE() << "unexpected confirmation: " << title.toStdString();
        } else {
            confirmed = confirmAnswers.front();
            confirmAnswers.pop_front();
        }
        done(confirmed);
    });
}
