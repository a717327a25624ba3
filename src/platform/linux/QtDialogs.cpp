/*
 * Asks the user for a path or a confirmation without blocking. Each request builds a dialog on the
 * heap over the window activateProgram finds, opens it and returns at once; the answer reaches the
 * caller's callback later, from the dialog's finished signal. Both file requests end in ask, which
 * handles closing and answering, while confirm wires its message box in the same way. Callbacks go
 * through guarded together with the caller's context object before they are stored.
 */
#include "platform/linux/QtDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QWidget>

namespace {

// writableLocation names a folder without creating it, so its existence is checked before a dialog
// starts there.
QString startFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

QString QtDialogs::nameFilter(const FileType& type) {
    return type.description + QStringLiteral(" (*.") + type.extension + u')';
}

QWidget* QtDialogs::activateProgram() {
    QWidget* window = QApplication::activeWindow();
    // A dialog just answered stays the active window until its deletion,
    // which would take a new question over it along.
    if (window && !window->isVisible())
        window = nullptr;
    // With no usable active window, the first visible top-level widget that is not minimized
    // serves. If there is none either, null is returned and the dialog opens without a parent.
    if (!window) {
        for (QWidget* candidate : QApplication::topLevelWidgets()) {
            if (candidate->isVisible() && !candidate->isMinimized()) {
                window = candidate;
                break;
            }
        }
    }
    if (window) {
        window->raise();
        window->activateWindow();
    }
    return window;
}

namespace {

// Shows the file dialog over the program's window without waiting for it, and
// answers `done` with its one chosen path once it closes.
void ask(QFileDialog* dialog, std::function<void(std::optional<QString>)> done) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        std::optional<QString> path;
        const QStringList files = dialog->selectedFiles();
        // Cancelling, or accepting without a usable path, leaves `path` empty, so `done` is called
        // once the dialog finishes, whichever way it closed.
        if (result == QDialog::Accepted && !files.isEmpty() && !files.first().isEmpty())
            path = files.first();
        done(std::move(path));
    });
    dialog->open();
}

} // namespace

void QtDialogs::saveFile(const QString& suggestedName, const FileType& type, QObject* context,
                         PathDone done) {
    auto* dialog = new QFileDialog(activateProgram(), QString(), startFolder(), nameFilter(type));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // A typed name without the extension still gets it.
    dialog->setDefaultSuffix(type.extension);
    dialog->selectFile(suggestedName);
    ask(dialog, guarded(context, std::move(done)));
}

void QtDialogs::openFile(const FileType& type, QObject* context, PathDone done) {
    auto* dialog = new QFileDialog(activateProgram(), QString(),
                                   type.folder.isEmpty() ? startFolder() : type.folder, nameFilter(type));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (!type.acceptTitle.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, type.acceptTitle);
    ask(dialog, guarded(context, std::move(done)));
}

void QtDialogs::confirm(const Confirmation& question, QObject* context, ConfirmDone done) {
    auto* box = new QMessageBox(activateProgram());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(question.critical ? QMessageBox::Critical : QMessageBox::Warning);
    box->setText(question.title);
    box->setInformativeText(question.text);
    QPushButton* confirmButton = box->addButton(question.confirmButton, QMessageBox::AcceptRole);
    QPushButton* cancelButton = box->addButton(question.cancelButton, QMessageBox::RejectRole);
    // Enter confirms, while Escape or closing the box counts as the cancel button.
    box->setDefaultButton(confirmButton);
    box->setEscapeButton(cancelButton);
    QObject::connect(box, &QDialog::finished, box,
                     [box, confirmButton, done = guarded(context, std::move(done))] {
                         // Compares the button itself rather than the result code, so whatever is
                         // not the confirm button answers false.
                         done(box->clickedButton() == confirmButton);
                     });
    box->open();
}

Dialogs& Dialogs::system() {
    static QtDialogs dialogs;
    return dialogs;
}
