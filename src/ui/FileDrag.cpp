/*
 * Turns a press and its moves into at most one file drag, and builds what that drag carries. The
 * press point is held until a move goes far enough, then dropped. Running the drag combines the
 * URLs with a fanned picture of the files and blocks until the drop or cancel.
 */
#include "ui/FileDrag.h"

#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPainter>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cmath>

bool FileDrag::moved(const QPointF& at) {
    if (!down_)
        return false;
    // Straight-line distance, strictly more than the threshold: (3, 0) stays a press, (3, 1) is
    // about 3.16 and starts the drag.
    if (std::hypot(at.x() - down_->x(), at.y() - down_->y()) <= threshold)
        return false;
    // Forgetting the press keeps later moves from starting a second drag.
    down_.reset();
    return true;
}

QMimeData* FileDrag::mimeData(const QList<File>& files) {
    auto* data = new QMimeData();
    QList<QUrl> urls;
    for (const File& file : files)
        if (!file.path.isEmpty())
            urls.append(QUrl::fromLocalFile(file.path));
    if (!urls.isEmpty())
        data->setUrls(urls);
    return data;
}

QIcon FileDrag::typeIcon(const QString& path) {
    static const QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForFile(path);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    // Last resort when the theme has neither the exact nor the generic icon.
    if (icon.isNull())
        icon = QIcon::fromTheme(QFileInfo(path).isDir() ? QStringLiteral("folder")
                                                        : QStringLiteral("text-x-generic"));
    return icon;
}

QPixmap FileDrag::dragImage(const QList<File>& files) {
    // At most eight files are pictured, giving 64 + 6 × 7 = 106 points a side; the URLs still
    // cover them all.
    const int fan = int(std::min<qsizetype>(files.size(), 8));
    QPixmap pixmap(64 + 6 * (fan - 1), 64 + 6 * (fan - 1));
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    for (int i = 0; i < fan; ++i) {
        const QRect frame(6 * i, 6 * i, 64, 64);
        const QImage& picture = files[i].picture;
        if (!picture.isNull()) {
            const QImage fitted = picture.scaled(frame.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            p.drawImage(frame.topLeft() + QPoint((64 - fitted.width()) / 2, (64 - fitted.height()) / 2),
                        fitted);
        } else {
            typeIcon(files[i].path).paint(&p, frame);
        }
    }
    return pixmap;
}

void FileDrag::run(QWidget* source, const QList<File>& files, const std::function<void(bool)>& active) {
    if (files.isEmpty())
        return;
    auto* drag = new QDrag(source);
    drag->setMimeData(mimeData(files));
    drag->setPixmap(dragImage(files));
    // The pointer holds the centre of the first picture.
    drag->setHotSpot(QPoint(32, 32));
    if (active)
        active(true);
    // Copy only: the file stays where it is, whatever the target does.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    if (active)
        active(false);
}
