#include "platform/linux/QtDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QWidget>

namespace {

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

std::optional<QString> QtDialogs::saveFile(const QString& suggestedName, const FileType& type) {
    QFileDialog dialog(activateProgram(), QString(), startFolder(), nameFilter(type));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A typed name without the extension still gets it.
    dialog.setDefaultSuffix(type.extension);
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return std::nullopt;
    return files.first();
}

std::optional<QString> QtDialogs::openFile(const FileType& type) {
    QFileDialog dialog(activateProgram(), QString(), type.folder.isEmpty() ? startFolder() : type.folder,
                       nameFilter(type));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!type.acceptTitle.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, type.acceptTitle);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return std::nullopt;
    return files.first();
}

bool QtDialogs::confirm(const Confirmation& question) {
    QMessageBox box(activateProgram());
    box.setIcon(question.critical ? QMessageBox::Critical : QMessageBox::Warning);
    box.setText(question.title);
    box.setInformativeText(question.text);
    QPushButton* confirmButton = box.addButton(question.confirmButton, QMessageBox::AcceptRole);
    QPushButton* cancelButton = box.addButton(question.cancelButton, QMessageBox::RejectRole);
    box.setDefaultButton(confirmButton);
    box.setEscapeButton(cancelButton);
    box.exec();
    return box.clickedButton() == confirmButton;
}

Dialogs& Dialogs::system() {
    static QtDialogs dialogs;
    return dialogs;
}
