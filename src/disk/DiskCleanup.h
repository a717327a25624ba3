#pragma once

#include "disk/DiskControls.h"
#include "disk/DiskTypes.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

class CapsuleButton;
class DiskScanner;
class QScrollArea;
class QVBoxLayout;

// One clean-up group: its tick circle, title, total and count, and while
// open its first 150 items.
class CleanGroupRow : public DiskHoverRow {
    Q_OBJECT
public:
    CleanGroupRow(DiskScanner& disk, const CleanGroup& group, const QColor& color, QWidget* parent = nullptr);
    static constexpr int shownItems = 150;
    QRectF tickRect() const { return QRectF(10, 12, 16, 16); }
    const CleanGroup& group() const { return group_; }
    static QString countText(qsizetype items);
    // Opens or closes from `height`, the height of the row it replaces, and
    // the state it showed.
    void animateFrom(int height, bool wasOpen);
    // 0 ... 1 of the way from the state it replaced to its own.
    double disclosure() const;
    int naturalHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    DiskScanner& disk_;
    CleanGroup group_;
    QColor color_;
    SpringValue* opening_ = nullptr;
    int fromHeight_ = -1;
};

// One item of an open group: tick, name, folder, size.
class CleanItemRow : public DiskHoverRow {
    Q_OBJECT
public:
    CleanItemRow(DiskScanner& disk, const DiskItem& item, const QColor& color, QWidget* parent = nullptr);
    QRectF revealRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    DiskScanner& disk_;
    DiskItem item_;
    QColor color_;
};

// The clean-up page: safe groups, groups worth a look, and the footer that
// sends the ticked items to the Trash.
class DiskCleanup : public QWidget {
    Q_OBJECT
public:
    explicit DiskCleanup(DiskScanner& disk, QWidget* parent = nullptr);
    CapsuleButton* cleanButton() const { return clean_; }
    QList<CleanGroupRow*> groupRows() const;

private:
    void rebuild();
    void refresh();

    DiskScanner& disk_;
    QScrollArea* scroll_;
    QWidget* list_ = nullptr;
    CapsuleButton* clean_;
    int version_ = -1;
    QSet<CleanGroupID> expanded_;
};
