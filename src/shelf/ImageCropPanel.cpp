/*
 * Draws an image with a crop frame over it, turns mouse drags into changes of the crop geometry
 * and hands the final rectangle to a background job. The panel owns the geometry and the preview;
 * the canvas keeps only the state of the current gesture and reads the rest through the panel.
 * Drags, presets, loading and saving end in changed(), which brings the chips, read-out, buttons
 * and canvas into line. Presets and Reset set the geometry at once, and only the drawn frame
 * travels there through shownCrop(). Loading and saving come back to the panel through a QPointer,
 * since it can be closed meanwhile.
 */
#include "shelf/ImageCropPanel.h"

#include "shelf/ImageJobs.h"
#include "shelf/ShelfPaint.h"
#include "ui/Controls.h"
#include "ui/Motion.h"
#include "ui/SpringValue.h"
#include "ui/Symbols.h"
#include "ui/TextButton.h"
#include "ui/Theme.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThreadPool>
#include <QVBoxLayout>

#include <cmath>

namespace {

using ShelfPaint::recolor;

// The image under the crop frame, fitted into the space it has.
class CropCanvas : public QWidget {
public:
    CropCanvas(ImageCropPanel& panel, QWidget* parent) : QWidget(parent), panel_(panel) {
        setMinimumSize(200, 150);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Moves now arrive without a button held too, which is why mouseMoveEvent() checks press_
        // first.
        setMouseTracking(true);
    }

    // Worked out from the current widget size on each call, so drawing and dragging agree after
    // the window is resized. Before the load there are no pixels and the scale is 1.
    double scale() const { return CropGeometry::fitScale(size(), panel_.geometry().pixels); }
    QRectF canvasRect() const {
        const QSizeF s = panel_.geometry().pixels * scale();
        return QRectF(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), s);
    }
    // Maps the drawn crop from image pixels to widget points. At scale 0.2 with the canvas at (0,
    // 100), a crop at (500, 250) starts at (100, 150).
    QRectF cropRect() const {
        const QRectF c = panel_.shownCrop();
        const double s = scale();
        return QRectF(canvasRect().topLeft() + QPointF(c.x() * s, c.y() * s),
                      QSizeF(c.width() * s, c.height() * s));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!panel_.loaded() || panel_.geometry().pixels.width() <= 0) {
            if (panel_.failed()) {
                p.setFont(Theme::font({12}));
                p.setPen(whiteAt(0.5));
                p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Couldn't open this image"));
            } else {
                p.setPen(QPen(whiteAt(0.5), 2, Qt::SolidLine, Qt::RoundCap));
                // Qt counts arc angles in sixteenths of a degree: this is three quarters of a
                // circle, clockwise from the top.
                p.drawArc(QRectF(width() / 2.0 - 8, height() / 2.0 - 8, 16, 16), 90 * 16, -270 * 16);
            }
            return;
        }
        const QRectF canvas = canvasRect();
        p.save();
        // The 8-point tiles overrun the right and bottom edges unless the canvas measures a
        // multiple of 8, so they are clipped to it.
        p.setClipRect(canvas);
        p.fillRect(canvas, Theme::grey(0.22));
        for (int r = 0; r * 8 < canvas.height(); ++r)
            for (int c = 0; c * 8 < canvas.width(); ++c)
                if ((r + c) % 2 == 0)
                    p.fillRect(QRectF(canvas.left() + 8 * c, canvas.top() + 8 * r, 8, 8), Theme::grey(0.3));
        p.restore();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The preview is stretched over the whole canvas, so its own resolution has no bearing on
        // the crop coordinates, which follow the full image size.
        p.drawImage(canvas, panel_.preview());
        const QRectF crop = cropRect();
        QPainterPath dim;
        dim.addRect(canvas);
        dim.addRect(crop);
        // With odd-even filling the crop lies inside two rectangles and stays clear, so only the
        // part outside it is darkened.
        dim.setFillRule(Qt::OddEvenFill);
        QColor shade(Qt::black);
        shade.setAlphaF(0.55f);
        p.fillPath(dim, shade);
        p.setPen(QPen(whiteAt(panel_.geometry().dragStart ? 0.4 : 0.18), 0.5));
        for (int i = 1; i <= 2; ++i) {
            const double x = crop.left() + crop.width() * i / 3, y = crop.top() + crop.height() * i / 3;
            p.drawLine(QPointF(x, crop.top()), QPointF(x, crop.bottom()));
            p.drawLine(QPointF(crop.left(), y), QPointF(crop.right(), y));
        }
        p.setPen(QPen(whiteAt(0.9), 1.5));
        p.setBrush(Qt::NoBrush);
        // Inset by half the pen width, so the stroke stays inside the crop's edge.
        p.drawRect(crop.adjusted(0.75, 0.75, -0.75, -0.75));
        // The corner marks: an L whose bend lies 1 point outside each corner.
        QPen mark(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(mark);
        // sx and sy point from each corner into the crop; negated they push the bend outward, and
        // multiplied by 12 they give the arms.
        const struct {
            QPointF corner;
            double sx, sy;
        } corners[] = {{crop.topLeft(), 1, 1},
                       {crop.topRight(), -1, 1},
                       {crop.bottomLeft(), 1, -1},
                       {crop.bottomRight(), -1, -1}};
        for (const auto& c : corners) {
            const QPointF bend = c.corner + QPointF(-c.sx, -c.sy);
            QPainterPath path(bend + QPointF(0, 12 * c.sy));
            path.lineTo(bend);
            path.lineTo(bend + QPointF(12 * c.sx, 0));
            p.drawPath(path);
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (!panel_.loaded())
            return;
        const QPointF at = event->position();
        const QRectF crop = cropRect();
        const struct {
            QPointF point;
            CropGeometry::Corner corner;
        } corners[] = {{crop.topLeft(), CropGeometry::Corner::topLeft},
                       {crop.topRight(), CropGeometry::Corner::topRight},
                       {crop.bottomLeft(), CropGeometry::Corner::bottomLeft},
                       {crop.bottomRight(), CropGeometry::Corner::bottomRight}};
        corner_.reset();
        moving_ = false;
        // Corners are tested before the inside, and their reach of 15 points extends outside the
        // frame. There is no early exit, so where the reaches overlap on a small frame, the later
        // corner in the list wins.
        for (const auto& c : corners)
            if (std::abs(at.x() - c.point.x()) <= 15 && std::abs(at.y() - c.point.y()) <= 15)
                corner_ = c.corner;
        if (!corner_ && crop.contains(at))
            moving_ = true;
        if (corner_ || moving_)
            press_ = at;
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!press_)
            return;
        const QPointF translation = event->position() - *press_;
        // A movement under 1 point doesn't start a drag, so a plain click leaves the crop alone.
        // Once a drag is latched the distance no longer matters; otherwise the frame couldn't
        // return exactly to where it began.
        if (!panel_.geometry().dragStart && std::hypot(translation.x(), translation.y()) < 1)
            return;
        if (corner_)
            panel_.geometry().resize(*corner_, translation, scale());
        else
            panel_.geometry().move(translation, scale());
        panel_.changed();
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        press_.reset();
        corner_.reset();
        moving_ = false;
        panel_.geometry().endDrag();
        panel_.changed();
    }

private:
    ImageCropPanel& panel_;
    // Set only between a press on the frame and the release; corner_ and moving_ are never both
    // active.
    std::optional<QPointF> press_;
    std::optional<CropGeometry::Corner> corner_;
    bool moving_ = false;
};

// The size read-out: its numbers roll on springQuick when a preset or Reset
// changes them, and follow a drag of the frame at once.
class CropReadout : public QWidget {
public:
    explicit CropReadout(QWidget* parent)
        : QWidget(parent), roll_(new DigitRoll(springQuick(), DigitRoll::Direction::up, this)) {
        roll_->animation()->setObjectName(QStringLiteral("cropReadoutRoll"));
        setFixedHeight(18);
    }
    void setText(const QString& text, bool animate) {
        roll_->setText(text, animate);
        setMinimumWidth(int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text))) + 8);
        updateGeometry();
    }
    QString text() const { return roll_->text(); }
    const DigitRoll& rolling() const { return *roll_; }
    static QFont font() { return Symbols::systemFont(12, QFont::DemiBold, true); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setClipRect(rect());
        p.setFont(font());
        p.setPen(whiteAt(0.6));
        const QFontMetricsF m(font());
        // Puts the baseline where the text is centred vertically: height 18, ascent 12 and descent
        // 3 give 13.5.
        roll_->paint(p, QPointF(0, (height() + m.ascent() - m.descent()) / 2.0));
    }

private:
    DigitRoll* roll_;
};

} // namespace

ImageCropPanel::ImageCropPanel(ShelfContext& context, const ShelfItem& item, std::function<void()> close,
                               QWidget* parent)
    : QWidget(parent), context_(context), item_(item), close_(std::move(close)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    header->addWidget(new ShelfSymbol(QStringLiteral("crop"), 11, QFont::Bold, Theme::blue, this));
    header->addWidget(new SectionLabel(QStringLiteral("Crop"), this));
    QLabel* name = textLabel(QString(), {{11, QFont::Normal}, whiteAt(0.4)}, this);
    // The text is set after the label exists because eliding needs its font; cutting the middle
    // keeps the extension visible.
    name->setText(QFontMetricsF(name->font()).elidedText(item.fileName(), Qt::ElideMiddle, 300));
    header->addWidget(name);
    header->addStretch(1);
    closeButton_ = ShelfPaint::closeButton([this] { close_(); }, this);
    header->addWidget(closeButton_);
    column->addLayout(header);

    auto* work = new QHBoxLayout();
    work->setSpacing(16);
    canvas_ = new CropCanvas(*this, this);
    // 1.0 means arrived, so the frame starts out at rest on the geometry's crop.
    cropMotion_ = new SpringValue(canvas_, springQuick(), 1.0);
    work->addWidget(canvas_, 1);
    auto* sidebar = new QWidget(this);
    sidebar->setFixedWidth(150);
    auto* side = new QVBoxLayout(sidebar);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(10);
    side->addWidget(textLabel(QStringLiteral("Aspect"), {{11, QFont::DemiBold}, whiteAt(0.5)}, sidebar));
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    int i = 0;
    for (CropGeometry::Aspect a : CropGeometry::aspects()) {
        auto* chip = new Chip(
            CropGeometry::label(a), std::nullopt, false, Theme::blue, [this, a] { apply(a); }, sidebar);
        grid->addWidget(chip, i / 2, i % 2, Qt::AlignLeft);
        aspectChips_.append(chip);
        ++i;
    }
    side->addLayout(grid);
    side->addSpacing(2);
    side->addWidget(new Chip(
                        QStringLiteral("Reset"), QStringLiteral("arrow.counterclockwise"), false, Qt::white,
                        [this] { reset(); }, sidebar),
                    0, Qt::AlignLeft);
    side->addStretch(1);
    keep_ = new Chip(
        QStringLiteral("Keep original"), QStringLiteral("checkmark"), true, Theme::blue,
        [this] { setKeepOriginal(!keepOriginal_); }, sidebar);
    side->addWidget(keep_, 0, Qt::AlignLeft);
    work->addWidget(sidebar);
    column->addLayout(work, 1);

    auto* actions = new QHBoxLayout();
    actions->setSpacing(10);
    readout_ = new CropReadout(this);
    actions->addWidget(readout_);
    actions->addStretch(1);
    cancel_ = new TextButton(QStringLiteral("Cancel"), {.text = {12, QFont::Medium}, .color = whiteAt(0.6)},
                             [this] { close_(); }, this);
    actions->addWidget(cancel_);
    save_ = ShelfPaint::actionButton([this] { save(); }, this);
    actions->addWidget(save_);
    column->addLayout(actions);

    // These calls touch the chips, buttons and read-out, so they come after all of those are
    // built.
    setKeepOriginal(true);
    changed();
    load();
}

// Reads the size and preview on a pool thread, then applies both on the application object's
// thread. The job copies the path but uses the engine by pointer, so the engine has to outlive it.
// The panel's members are touched only after the return, through self.
void ImageCropPanel::load() {
    QPointer<ImageCropPanel> self(this);
    ImageEngine* engine = &context_.engine;
    const QString path = item_.path;
    QThreadPool::globalInstance()->start([self, engine, path] {
        const std::optional<ImageInfo> info = engine->info(path);
        QImage preview = info ? engine->load(path, 1600) : QImage();
        const QSizeF pixels = info ? QSizeF(info->width, info->height) : QSizeF();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, preview, pixels] {
                // Closed before the load finished: nothing to apply.
                if (!self)
                    return;
                // The preview and the geometry are set together, so loaded() also implies a known
                // image width. On failure preview_ stays null and the canvas shows its message.
                if (preview.isNull() || pixels.width() <= 0) {
                    self->failed_ = true;
                } else {
                    self->preview_ = preview;
                    self->geometry_.loaded(pixels);
                }
                self->changed();
            },
            Qt::QueuedConnection);
    });
}

bool ImageCropPanel::canSave() const {
    return !working_ && loaded() && !geometry_.isUnchanged();
}

void ImageCropPanel::changed(bool animated) {
    for (qsizetype i = 0; i < aspectChips_.size(); ++i)
        aspectChips_[i]->setSelected(CropGeometry::aspects()[i] == geometry_.aspect);
    // readout_ is held as a plain QWidget because CropReadout is local to this file; the
    // constructor is the one place that sets it, so the cast holds.
    static_cast<CropReadout*>(readout_)->setText(geometry_.readout(), animated);
    save_->setEnabled(canSave());
    closeButton_->setEnabled(!working_);
    cancel_->setEnabled(!working_);
    canvas_->update();
    ShelfPaint::setAction(save_, QStringLiteral("crop"), QStringLiteral("Save crop"), working_);
}

const DigitRoll& ImageCropPanel::readoutRoll() const {
    return static_cast<const CropReadout*>(readout_)->rolling();
}

QRectF ImageCropPanel::shownCrop() const {
    if (!cropMotion_ || !cropMotion_->moving())
        return geometry_.crop;
    const double x = cropMotion_->value();
    const QRectF& to = geometry_.crop;
    return QRectF(cropFrom_.x() + (to.x() - cropFrom_.x()) * x, cropFrom_.y() + (to.y() - cropFrom_.y()) * x,
                  cropFrom_.width() + (to.width() - cropFrom_.width()) * x,
                  cropFrom_.height() + (to.height() - cropFrom_.height()) * x);
}

void ImageCropPanel::apply(CropGeometry::Aspect aspect) {
    // Has to be read before the geometry changes and the spring jumps. In mid-animation this is
    // the frame as drawn, so a second preset continues from there instead of snapping.
    cropFrom_ = shownCrop();
    geometry_.apply(aspect);
    // The frame moves to the preset's rectangle on springQuick.
    cropMotion_->jump(0.0);
    cropMotion_->setTarget(1.0);
    changed(true);
}

void ImageCropPanel::reset() {
    cropFrom_ = shownCrop();
    geometry_.reset();
    cropMotion_->jump(0.0);
    cropMotion_->setTarget(1.0);
    changed(true);
}

void ImageCropPanel::setKeepOriginal(bool keep) {
    keepOriginal_ = keep;
    keep_->setSelected(keep);
    keep_->setSymbol(keep ? QStringLiteral("checkmark") : QStringLiteral("circle"));
    keep_->setToolTip(
        keep ? QStringLiteral("The cropped copy goes next to the original")
             : QStringLiteral("The cropped copy takes the original's place on the shelf. Your file is "
                              "never touched."));
}

// Hands over the geometry's crop, not the drawn one, so saving during an animation cuts the final
// rectangle. working_ makes canSave() false until the job reports back, which blocks a second
// save.
void ImageCropPanel::save() {
    if (!canSave())
        return;
    working_ = true;
    changed();
    QPointer<ImageCropPanel> self(this);
    ImageJobs::crop(item_, geometry_.crop, !keepOriginal_, context_.shelf, context_.engine, context_.toast,
                    [self](bool filed) {
                        if (!self)
                            return;
                        self->working_ = false;
                        self->changed();
                        // Comes last because closing may destroy the panel; after a failed save it
                        // stays open for another try.
                        if (filed)
                            self->close_();
                    });
}

void ImageCropPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    p.fillPath(shape, Theme::grey(0.09));
    p.setPen(QPen(whiteAt(0.1), 1));
    p.drawPath(shape);
}
