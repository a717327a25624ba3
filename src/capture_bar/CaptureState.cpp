/*
 * Each setter ignores an equal value and stores before it signals, so listeners read the new value
 * and setting it back unchanged ends there.
 */
#include "capture_bar/CaptureState.h"

void CaptureState::setText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    Q_EMIT textChanged();
}

void CaptureState::setAdded(const std::optional<QString>& added) {
    if (added == added_)
        return;
    added_ = added;
    Q_EMIT addedChanged();
}

void CaptureState::setSelection(std::optional<int> selection) {
    if (selection == selection_)
        return;
    selection_ = selection;
    Q_EMIT selectionChanged();
}
