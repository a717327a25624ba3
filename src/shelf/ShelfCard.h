#pragma once

#include "platform/ImageEngine.h"
#include "shelf/ShelfContext.h"
#include "shelf/ShelfStore.h"
#include "ui/FileDrag.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QMenu;
class PressButton;
class SpringValue;

// The shelf's drags out: the items' files with their thumbnails, telling the
// notch while one runs.
namespace shelfdrag {
QList<FileDrag::File> files(const QList<ShelfItem>& items, const QHash<QUuid, QImage>& thumbnails);
void run(QWidget* source, const QList<ShelfItem>& items, ShelfContext& context);
} // namespace shelfdrag

// One item of the Shelf page: its picture with the extension badge, name,
// size and size change; on hover a remove button and, for images, crop,
// cut-out and convert buttons.
class ShelfCard : public QWidget {
    Q_OBJECT
public:
    ShelfCard(ShelfContext& context, const ShelfItem& item, std::function<void()> openTools,
              std::function<void()> openCrop, QWidget* parent = nullptr);

    const ShelfItem& item() const { return item_; }
    bool isImage() const { return image_; }
    bool hovered() const { return hover_; }
    bool busy() const { return busy_; }
    void setHovered(bool hover);
    // The size-change badge's text, none below 1 %.
    std::optional<QString> badge() const;
    // The badge's tooltip and where it is drawn (empty without a badge).
    std::optional<QString> badgeHelp() const;
    QRectF badgeRect() const;
    QMenu* menu();
    void convert(ImageFormat format);
    void compress(const std::optional<ImageInfo>& info);
    void removeBackground();
    QList<PressButton*> actionButtons() const { return actions_; }
    PressButton* removeButton() const { return remove_; }
    // The tile's hover lift as drawn now: 1 at rest, 1.04 hovered.
    double tileScale() const;
    // How far one of the card's buttons has come in: 0 gone ... 1 in place.
    static double buttonReveal(const PressButton* button);

    static constexpr double tileHeight = 92;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(60, sizeHint().height()); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct SizeLine {
        QString sizeText;
        std::optional<QString> change;
        QRectF size;
        QRectF badge;
    };
    std::optional<SizeLine> sizeLine() const;
    static QFont sizeFont();
    static QFont badgeFont();
    void run(const ImageOptions& options);
    void setBusy(bool busy);
    void layoutButtons();
    QRectF tileRect() const;

    ShelfContext& context_;
    ShelfItem item_;
    std::function<void()> openTools_;
    std::function<void()> openCrop_;
    bool image_ = false;
    bool hover_ = false;
    bool busy_ = false;
    FileDrag drag_;
    PressButton* remove_ = nullptr;
    QList<PressButton*> actions_;
    QPointer<QMenu> menu_;
    SpringValue* lift_;
};
