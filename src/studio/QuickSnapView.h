#pragma once

#include "ui/FileDrag.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

class QGridLayout;
class QVBoxLayout;
class QuickSnap;
class Store;

// The live camera picture, filling its area (cropped, not letterboxed),
// mirrored when asked; black until frames arrive.
class CameraPreview : public QWidget {
    Q_OBJECT
public:
    CameraPreview(QuickSnap& snap, QWidget* parent = nullptr);
    void setMirrored(bool mirrored);
    bool mirrored() const { return mirrored_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QuickSnap& snap_;
    bool mirrored_ = true;
};

struct SnapCalls {
    std::function<void(const QString&)> toast;
    std::function<void(const QString&)> open;
    std::function<void(const QString&)> reveal;
    // A drag of a tile out of the notch begins (true) and ends (false).
    std::function<void(bool)> dragActive;
};

// One tile of the recent snaps: a cropped thumbnail read off the main
// thread; a click opens the file, the menu copies, reveals or trashes it.
class SpringValue;

class SnapThumb : public QWidget {
    Q_OBJECT
public:
    SnapThumb(QuickSnap& snap, const QString& path, const SnapCalls& calls, QWidget* parent = nullptr);
    QString path() const { return path_; }
    bool loaded() const { return !thumb_.isNull(); }
    QImage thumbnail() const { return thumb_; }
    QStringList menuTitles() const;
    // The thumbnail's size for an image of `size`: the longer side at most 240.
    static QSize thumbnailSize(const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QuickSnap& snap_;
    QString path_;
    SnapCalls calls_;
    FileDrag drag_;
    // The press became a drag, so its release opens nothing.
    bool dragged_ = false;
    QImage thumb_;
    bool hover_ = false;
    SpringValue* hoverAmount_ = nullptr;
    bool requested_ = false;
};

// The Snap tab: the preview with the self-timer and blink, the ring light,
// mirror, shutter and timer controls, and the recent snaps.
class QuickSnapView : public QWidget {
    Q_OBJECT
public:
    QuickSnapView(QuickSnap& snap, Store& store, SnapCalls calls, QWidget* parent = nullptr);
    QString shutterTip() const;
    // What lies over the preview while no picture runs: "spinner" while the
    // camera is on its way, a symbol's name when there is none; empty once it runs.
    static QString previewIndicator(const QuickSnap& snap);
    // The words under that symbol: why no picture comes; empty otherwise.
    static QString previewCaption(const QuickSnap& snap);
    bool shutterEnabled() const;
    QStringList cameraMenuTitles() const;
    QList<SnapThumb*> thumbs() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void rebuildRight();

    QuickSnap& snap_;
    Store& store_;
    SnapCalls calls_;
    CameraPreview* preview_ = nullptr;
    QWidget* overlay_ = nullptr;
    QWidget* shutter_ = nullptr;
    QWidget* lightToggle_ = nullptr;
    QWidget* mirrorToggle_ = nullptr;
    QList<QWidget*> timerChips_;
    QVBoxLayout* rightHolder_ = nullptr;
    QWidget* right_ = nullptr;
    QStringList shownRecent_;
    bool lastLight_ = true;
    bool shown_ = false;
};
