#pragma once

#include "shelf/ShelfContext.h"

#include <QList>
#include <QString>
#include <QWidget>

class QMenu;
class QVariantAnimation;
class SpringValue;

// The tile in the Shelf page's corner that sends files to the user's paired
// devices: a click sends everything on the shelf, a drop sends what is dropped.
class SharingCorner : public QWidget {
    Q_OBJECT
public:
    explicit SharingCorner(ShelfContext& context, QWidget* parent = nullptr);

    void sendAll();
    void send(const QStringList& paths);
    bool targeted() const { return targeted_; }
    void setTargeted(bool targeted);
    bool hovered() const { return hover_; }
    // The device menu while there is more than one to choose from.
    QMenu* chooser() const { return chooser_; }
    // The icon as drawn now: its scale (1, 1.08 hovered, 1.2 under a drag)
    // and the opacity of its pulse.
    double iconScale() const;
    double iconOpacity() const;
    bool pulsing() const;

    QSize sizeHint() const override { return QSize(88, 72); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ease();
    void sendTo(const QStringList& paths, const QString& id, const QString& name);

    ShelfContext& context_;
    bool targeted_ = false;
    bool hover_ = false;
    QMenu* chooser_ = nullptr;
    SpringValue* hoverAmount_;
    SpringValue* targetAmount_;
    SpringValue* iconScale_;
    QVariantAnimation* pulse_;
};
