#pragma once

#include "shelf/CropGeometry.h"
#include "shelf/ShelfContext.h"
#include "shelf/ShelfStore.h"

#include <QImage>
#include <QWidget>

#include <functional>

class DigitRoll;
class CapsuleButton;
class Chip;
class IconButton;
class QLabel;
class TextButton;

// The card that cuts a rectangle out of one shelf image.
class SpringValue;

class ImageCropPanel : public QWidget {
    Q_OBJECT
public:
    ImageCropPanel(ShelfContext& context, const ShelfItem& item, std::function<void()> close,
                   QWidget* parent = nullptr);

    CropGeometry& geometry() { return geometry_; }
    bool failed() const { return failed_; }
    bool working() const { return working_; }
    bool loaded() const { return !preview_.isNull(); }
    bool canSave() const;
    bool keepOriginal() const { return keepOriginal_; }
    QString readout() const { return geometry_.readout(); }
    void apply(CropGeometry::Aspect aspect);
    void reset();
    void setKeepOriginal(bool keep);
    void save();
    const QImage& preview() const { return preview_; }
    // The crop as drawn now: on its way to geometry().crop after a preset or
    // Reset (springQuick), else that crop.
    QRectF shownCrop() const;

    // The canvas reports its gestures here; `animated`: a preset's or Reset's
    // change, which the read-out rolls to.
    void changed(bool animated = false);
    // The read-out as drawn: rolling after a preset or Reset.
    const DigitRoll& readoutRoll() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void load();

    ShelfContext& context_;
    ShelfItem item_;
    std::function<void()> close_;
    CropGeometry geometry_;
    QImage preview_;
    bool failed_ = false;
    bool working_ = false;
    bool keepOriginal_ = true;
    IconButton* closeButton_ = nullptr;
    QWidget* canvas_ = nullptr;
    QList<Chip*> aspectChips_;
    Chip* keep_ = nullptr;
    QWidget* readout_ = nullptr;
    TextButton* cancel_ = nullptr;
    CapsuleButton* save_ = nullptr;
    SpringValue* cropMotion_ = nullptr;
    QRectF cropFrom_;
};
