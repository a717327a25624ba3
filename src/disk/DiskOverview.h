#pragma once

#include "disk/DiskControls.h"
#include "disk/DiskTypes.h"

#include <QWidget>

class DiskScanner;
class QVBoxLayout;

// The kinds the storage card lists: those with at least one byte, largest
// first (declaration order on a tie).
QList<std::pair<DiskKind, qint64>> listedKinds(const DiskReport& report);

// Where the volume's space goes: a capacity bar split by kind and its legend.
class StorageCard : public QWidget {
    Q_OBJECT
public:
    explicit StorageCard(const DiskReport& report, QWidget* parent = nullptr);
    // The bar's segments for a bar `width` wide: each kind, then the space
    // outside the scan (none when 0), as (width, colour, help).
    struct Segment {
        double width;
        QColor color;
        QString help;
    };
    QList<Segment> segments(double width) const;
    // The free space and the volume's size as the card's first line shows
    // them: in one unit, to as many places.
    static std::pair<QString, QString> freeAndTotalTexts(qint64 free, qint64 total);
    QSize sizeHint() const override { return {400, 86}; }
    QSize minimumSizeHint() const override { return {200, 86}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRectF barRect() const;
    DiskReport report_;
};

// A one-line file or folder row: reveals on a click, offers the Trash on hover
// for what lies in the home folder.
class DiskFileRow : public DiskHoverRow {
    Q_OBJECT
public:
    DiskFileRow(DiskScanner& disk, const DiskItem& item, bool compact, QWidget* parent = nullptr);
    bool offersTrash() const;
    QRectF trashRect() const;
    QSize sizeHint() const override { return {200, compact_ ? 26 : 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    DiskScanner& disk_;
    DiskItem item_;
    bool compact_;
    bool folder_;
};

// The overview: storage, the two clean-up summaries, the largest folders and
// the biggest files of the last report.
class DiskOverview : public QWidget {
    Q_OBJECT
public:
    explicit DiskOverview(DiskScanner& disk, QWidget* parent = nullptr);

private:
    void rebuild();
    DiskScanner& disk_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    int version_ = -1;
};
