/*
 * Stores the unlock prompt and signals listeners only when the new value differs.
 */
#include "apps/LockPrompt.h"

LockPrompts::LockPrompts(QObject* parent) : QObject(parent) {}

void LockPrompts::setLockPrompt(const std::optional<LockPrompt>& prompt) {
    if (lockPrompt_ == prompt)
        return;
    lockPrompt_ = prompt;
    Q_EMIT lockPromptChanged();
}
