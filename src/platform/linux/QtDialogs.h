#pragma once

#include "platform/Dialogs.h"

class QWidget;

// Qt's file dialogs and message boxes, shown window-modal over the program's
// window after bringing it to the front; each answers from its finished
// signal and is deleted on closing.
class QtDialogs final : public Dialogs {
public:
    void saveFile(const QString& suggestedName, const FileType& type, QObject* context,
                  PathDone done) override;
    void openFile(const FileType& type, QObject* context, PathDone done) override;
    void confirm(const Confirmation& question, QObject* context, ConfirmDone done) override;

    // The name filter for a file type: "JSON (*.json)".
    static QString nameFilter(const FileType& type);

private:
    // The window the question belongs to, raised and activated; may be none.
    static QWidget* activateProgram();
};
