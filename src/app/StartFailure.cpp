/*
 * Words the message for a start that stops at the data folder's lock and builds the window for it;
 * the caller shows it.
 */
#include "app/StartFailure.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace startFailure {

QString dataFolderText(const QString& lockPath, const QString& error) {
    const QFileInfo lock(lockPath);
    // This form of arg() fills %1 to %3 in one pass, so a percent sign in a folder name or in the
    // system's text is not taken for a place marker.
    return QStringLiteral("tallyo cannot write in its data folder\n\n%1\n\nThe lock %2 cannot be made there: %3. "
                          "Without that lock another copy could write the same data file, so tallyo does not "
                          "start.")
        .arg(QDir::toNativeSeparators(lock.absolutePath()), lock.fileName(), error);
}

std::unique_ptr<QMessageBox> box(const QString& text) {
    auto window = std::make_unique<QMessageBox>(QMessageBox::Critical, QString::fromLatin1(title), text,
                                                QMessageBox::Ok);
    // The folder's path can be copied.
    window->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return window;
}

} // namespace startFailure
