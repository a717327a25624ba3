#pragma once

#include "shelf/ShelfContext.h"
#include "shelf/ShelfStore.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <optional>

class Bounce;
class Chip;
class ImageCropPanel;
class ImageToolsPanel;
class QGridLayout;
class QLabel;
class QScrollArea;
class SectionLabel;
class ShelfCard;
class SharingCorner;

// The Shelf page: a header with the count and bulk actions over a grid of
// cards, an empty state, the drop highlight, the sharing corner and the
// convert and crop panels.
class ShelfView : public QWidget {
    Q_OBJECT
public:
    explicit ShelfView(ShelfContext context, QWidget* parent = nullptr);

    QList<ShelfItem> images() const;
    QList<ShelfCard*> cards() const { return cards_; }
    // What the header shows now.
    QString countText() const;
    Chip* optimizeChip() const { return optimize_; }
    QWidget* dragAllPill() const { return dragAll_; }
    Chip* clearChip() const { return clear_; }
    SharingCorner* corner() const { return corner_; }
    ImageToolsPanel* toolsPanel() const;
    ImageCropPanel* cropPanel() const;
    static constexpr int emptyBouncePauseMs = 2500;

    bool emptyShown() const;
    // The empty state's symbol hop.
    Bounce* emptyBounce() const;
    // Says that the image tools' package is missing, while an image is on
    // the shelf; hidden otherwise.
    QLabel* missingToolsNote() const { return missingTools_; }
    bool dropHighlightShown() const;

    void openTools(const QList<ShelfItem>& items);
    void openCrop(const ShelfItem& item);
    void closeTools();
    void closeCrop();

public Q_SLOTS:
    void setDropTargeted(bool targeted);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void refreshHeader();
    ShelfCard* makeCard(const ShelfItem& item);
    void placeCards();
    void itemAdded(const QUuid& id, int index);
    void itemRemoved(const QUuid& id, int index);
    QHash<ShelfCard*, QPoint> cardPlaces() const;
    void moveCards(const QHash<ShelfCard*, QPoint>& before);
    void itemsChanged();
    void showPanels();
    void layoutOverlays();

    ShelfContext context_;
    SectionLabel* caption_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* missingTools_ = nullptr;
    Chip* optimize_ = nullptr;
    QWidget* dragAll_ = nullptr;
    Chip* clear_ = nullptr;
    QWidget* area_ = nullptr;
    QWidget* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* grid_ = nullptr;
    QGridLayout* gridLayout_ = nullptr;
    QWidget* highlight_ = nullptr;
    SharingCorner* corner_ = nullptr;
    QList<ShelfCard*> cards_;
    std::optional<QList<ShelfItem>> tools_;
    std::optional<ShelfItem> cropping_;
    QPointer<ImageToolsPanel> toolsPanel_;
    QPointer<ImageCropPanel> cropPanel_;
};
