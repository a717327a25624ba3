#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

class QMimeData;
class QWidget;

// Drags files out of the notch as file URLs, copy only, the way a file
// manager hands them over: a press that moves more than 3 points starts one
// drag. The shelf's cards and the snap tiles drag this way.
class FileDrag {
public:
    static constexpr double threshold = 3.0;

    // One file of a drag and its picture (null: the file type's icon); no
    // path: a file that has gone, dragged as its picture alone.
    struct File {
        QString path;
        QImage picture;
    };

    // The fan of drag images: 64 × 64, each next one 6 right and 6 down.
    static QPixmap dragImage(const QList<File>& files);
    // One file URL per file with a path, in order.
    static QMimeData* mimeData(const QList<File>& files);
    // The file type's icon (main thread only).
    static QIcon typeIcon(const QString& path);

    void press(const QPointF& at) { down_ = at; }
    // True when this move starts the drag.
    bool moved(const QPointF& at);
    bool pressed() const { return down_.has_value(); }

    // Runs one drag from `source` to its end; `active` hears it begin (true)
    // and end (false), however it ends. Nothing happens for no files.
    static void run(QWidget* source, const QList<File>& files, const std::function<void(bool)>& active);

private:
    std::optional<QPointF> down_;
};
