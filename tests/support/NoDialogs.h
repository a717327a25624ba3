#pragma once

#include "platform/Dialogs.h"

// Dialogs that nobody answers but to cancel, at once: for runs with no user,
// where nothing should ask.
class NoDialogs final : public Dialogs {
public:
    void saveFile(const QString&, const FileType&, QObject*, PathDone done) override { done(std::nullopt); }
    void openFile(const FileType&, QObject*, PathDone done) override { done(std::nullopt); }
    void confirm(const Confirmation&, QObject*, ConfirmDone done) override { done(false); }
};
