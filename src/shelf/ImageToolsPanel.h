#pragma once

#include "shelf/ImageToolsModel.h"
#include "shelf/ShelfContext.h"

#include <QFont>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class CapsuleButton;
class Chip;
class IconButton;
class QLabel;
class QSlider;
class TextButton;

// The card in which shelf images are converted and compressed: format,
// quality, size, metadata and whether the original stays, with an estimate
// of the result's size.
class ImageToolsPanel : public QWidget {
    Q_OBJECT
public:
    ImageToolsPanel(ShelfContext& context, const QList<ShelfItem>& items, std::function<void()> close,
                    QWidget* parent = nullptr);

    const ImageToolsModel& model() const { return model_; }
    void setOptions(const ImageOptions& options);
    void setKeepOriginal(bool keep);
    std::optional<qint64> estimate() const { return estimate_; }
    bool estimating() const { return estimating_; }
    std::optional<int> working() const { return working_; }
    QString mainButtonText() const;
    void convert();
    // Where the estimate's size-change badge was last drawn, in the panel;
    // empty while there is none.
    QRectF estimateBadgeRect() const;
    QFont estimateBadgeFont() const;
    // Measures now instead of after the pause.
    void measureNow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void showOption(QWidget* row, bool shown);
    void restartEstimate();
    void measure();
    QWidget* buildLeft();
    QWidget* buildRight();
    QWidget* buildFooter();

    ShelfContext& context_;
    ImageToolsModel model_;
    std::function<void()> close_;
    std::optional<qint64> estimate_;
    bool estimating_ = false;
    std::optional<int> working_;
    int generation_ = 0;
    QTimer delay_;

    IconButton* closeButton_ = nullptr;
    QLabel* title_ = nullptr;
    QList<Chip*> formatChips_;
    QLabel* formatNote_ = nullptr;
    QWidget* qualityRow_ = nullptr;
    QSlider* quality_ = nullptr;
    QLabel* qualityValue_ = nullptr;
    QLabel* qualityNote_ = nullptr;
    QWidget* sizeRow_ = nullptr;
    QLabel* sizeNote_ = nullptr;
    Chip* strip_ = nullptr;
    Chip* keep_ = nullptr;
    QWidget* estimateLine_ = nullptr;
    TextButton* cancel_ = nullptr;
    CapsuleButton* main_ = nullptr;
};
