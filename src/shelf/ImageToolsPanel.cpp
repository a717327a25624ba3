/*
 * Builds the convert & compress panel and keeps its widgets in step with one ImageToolsModel. The
 * controls don't change the look themselves: they hand new options to setOptions, which stores
 * them, lets refresh rewrite the widgets from the model and schedules a new estimate. The estimate
 * waits for a short pause, encodes a sample on a pool thread and comes back to the main thread,
 * where a generation number sorts out stale results. Convert hands the items to ImageJobs, and
 * working_ locks the buttons until that job reports its end.
 */
#include "shelf/ImageToolsPanel.h"

#include "shelf/ImageFormats.h"
#include "shelf/ImageJobs.h"
#include "shelf/ShelfPaint.h"
#include "shelf/ShelfStore.h"
#include "ui/Controls.h"
#include "ui/Motion.h"
#include "ui/Spring.h"
#include "ui/Symbols.h"
#include "ui/TextButton.h"
#include "ui/Theme.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSlider>
#include <QThreadPool>
#include <QVBoxLayout>

#include <cmath>

namespace {

using ShelfPaint::recolor;

// The fanned stack of up to three thumbnails.
class PreviewStack : public QWidget {
public:
    // Keeps the first three items only and repaints whenever the shelf's thumbnails change, so
    // pictures that arrive late still appear.
    PreviewStack(ShelfStore& shelf, const QList<ShelfItem>& items, QWidget* parent)
        : QWidget(parent), shelf_(shelf), items_(items.mid(0, 3)) {
        setFixedSize(176, 130);
        connect(&shelf, &ShelfStore::thumbnailsChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath ground;
        ground.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(ground, whiteAt(0.05));
        const int n = int(items_.size());
        for (int i = 0; i < n; ++i) {
            p.save();
            // The steps are centred as a group: three cards sit at -22, 0 and 22 sideways, and
            // each rises 6 more than the one before. They also turn by 0, 8 and 16 degrees and
            // shrink to 1, 0.88 and 0.76, with later cards painted on top.
            p.translate(width() / 2.0 + 22 * i - 11 * (n - 1), height() / 2.0 - 6 * i);
            p.rotate(8 * i);
            p.scale(1 - 0.12 * i, 1 - 0.12 * i);
            const QRectF frame(-75, -54, 150, 108);
            // A missing thumbnail comes back as a null image, and the photo symbol takes its
            // place.
            const QImage thumb = shelf_.thumbnails().value(items_[i].id);
            if (!thumb.isNull()) {
                // Fits the whole picture into the frame, centred on the moved origin: a 100 × 200
                // thumbnail becomes 54 × 108.
                const QSizeF size = QSizeF(thumb.size()).scaled(frame.size(), Qt::KeepAspectRatio);
                p.drawImage(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), thumb);
            } else {
                Symbols::draw(p, frame, QStringLiteral("photo"), 26, QFont::Normal, whiteAt(0.3));
            }
            p.restore();
        }
    }

private:
    ShelfStore& shelf_;
    QList<ShelfItem> items_;
};

// The footer's "now → estimate" line.
class EstimateLine : public QWidget {
public:
    // Holds the panel by reference and reads the total, the estimate and the busy state at paint
    // time. The panel therefore has to call update() when any of them changes.
    explicit EstimateLine(const ImageToolsPanel& panel, QWidget* parent)
        : QWidget(parent), panel_(panel), roll_(new DigitRoll(springQuick(), DigitRoll::Direction::up, this)),
          badgeRoll_(new DigitRoll(springQuick(), DigitRoll::Direction::up, this)) {
        setMinimumSize(160, 20);
        roll_->animation()->setObjectName(QStringLiteral("estimateRoll"));
        badgeRoll_->animation()->setObjectName(QStringLiteral("estimateBadgeRoll"));
    }
    const DigitRoll& rolling() const { return *roll_; }
    const DigitRoll& badgeRolling() const { return *badgeRoll_; }
    // Where the size-change badge was last drawn, and in what type; empty
    // without one.
    QRectF badgeRect() const { return badgeRect_; }
    QFont badgeType() const { return badgeType_; }

protected:
    // Out of sight the digits stand at their new values.
    void hideEvent(QHideEvent* event) override {
        roll_->finish();
        badgeRoll_->finish();
        QWidget::hideEvent(event);
    }

    // Lays the line out from left to right with a running x: current size, arrow, estimate, badge
    // and, if the result grows, a hint. The badge's place and font are kept for the accessors as a
    // by-product of painting, so they are only as fresh as the last paint.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont f = Theme::font({12, QFont::DemiBold, Theme::Design::rounded});
        p.setFont(f);
        const QFontMetricsF m(f);
        const qint64 total = panel_.model().totalBytes();
        double x = 0;
        // Draws one piece on the shared baseline and moves x past it plus a gap of 8, so the order
        // of the calls is the order on screen.
        auto text = [&](const QString& s, const QColor& color) {
            p.setPen(color);
            p.drawText(QPointF(x, height() / 2.0 + m.ascent() / 2 - 1), s);
            x += m.horizontalAdvance(s) + 8;
        };
        text(SizeText::bytes(total), whiteAt(0.5));
        Symbols::draw(p, QRectF(x, (height() - 10) / 2.0, 10, 10), QStringLiteral("arrow.right"), 9,
                      QFont::Bold, whiteAt(0.35));
        x += 10 + 8;
        const std::optional<qint64> e = panel_.estimate();
        // Cleared first, so that a paint without a badge doesn't leave the old place behind.
        badgeRect_ = QRectF();
        if (!e) {
            text(QStringLiteral("…"), whiteAt(0.4));
        } else {
            // The estimate's digits roll on springQuick as it changes.
            const QString estimate = QStringLiteral("≈ ") + SizeText::bytes(*e);
            // The new text goes in before rolling() is asked, so the answer is about this text.
            roll_->setText(estimate);
            if (roll_->rolling()) {
                p.save();
                p.setFont(f);
                p.setPen(Theme::text);
                // Keeps digits in motion from being painted above or below the row.
                p.setClipRect(QRectF(x, 0, width() - x, height()));
                roll_->paint(p, QPointF(x, height() / 2.0 + m.ascent() / 2 - 1));
                p.restore();
                // Advances by the width of the final text even while digits move, so the badge
                // doesn't slide along with the roll.
                x += QFontMetricsF(f).horizontalAdvance(estimate) + 8;
                p.setFont(f);
            } else {
                text(estimate, Theme::text);
            }
            // Without a known current size there is nothing to compare with, and the division
            // below would be by zero.
            if (total >= 1) {
                // From 2,000,000 to 1,300,000 bytes the fraction is 0.35, shown as −35% in mint;
                // to 2,240,000 it is -0.12, shown as +12% in orange.
                const qint64 percent = SizeText::percentSmaller(1.0 - double(*e) / double(total));
                const QString badge = SizeText::change(percent);
                const QColor color = percent >= 0 ? Theme::mint : Theme::orange;
                const QFont bf = badgeFont();
                const double bw = QFontMetricsF(bf).horizontalAdvance(badge) + 12;
                const QRectF pill(x, (height() - 18) / 2.0, bw, 18);
                badgeRect_ = pill;
                badgeType_ = bf;
                QColor ground = color;
                ground.setAlphaF(0.15f);
                p.setPen(Qt::NoPen);
                p.setBrush(ground);
                p.drawRoundedRect(pill, 9, 9);
                // Its digits roll with the estimate's, inside the capsule.
                badgeRoll_->setText(badge);
                p.save();
                p.setFont(bf);
                p.setPen(color);
                p.setClipRect(pill);
                badgeRoll_->paintCentred(p, pill);
                p.restore();
                x += bw + 8;
                // Goes by the rounded percent, so growth of less than half a percent brings no
                // hint.
                if (percent < 0) {
                    p.setFont(Theme::font({10.5}));
                    QColor warn = Theme::orange;
                    warn.setAlphaF(0.85f);
                    p.setPen(warn);
                    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                               QStringLiteral("Larger than now. Try lower quality or a smaller size."));
                }
            }
        }
        if (panel_.estimating()) {
            p.setPen(QPen(whiteAt(0.6), 1.5, Qt::SolidLine, Qt::RoundCap));
            // Qt counts arc angles in sixteenths of a degree: this starts at the top and runs
            // three quarters of a circle clockwise. The previous estimate stays readable beside
            // it.
            p.drawArc(QRectF(width() - 14, (height() - 12) / 2.0, 12, 12), 90 * 16, -270 * 16);
        }
    }

public:
    static QFont badgeFont() { return Theme::font({10.5, QFont::Black, Theme::Design::rounded}); }

private:
    const ImageToolsPanel& panel_;
    DigitRoll* roll_;
    DigitRoll* badgeRoll_;
    QRectF badgeRect_;
    QFont badgeType_;
};

QLabel* caption(const QString& text, QWidget* parent) {
    return textLabel(text, {{11, QFont::DemiBold}, whiteAt(0.5)}, parent);
}

} // namespace

// The order matters: the items, writable formats and probed headers must be in the model before
// proposedFormat can choose, and the build methods read the finished model for their chips and
// texts.
ImageToolsPanel::ImageToolsPanel(ShelfContext& context, const QList<ShelfItem>& items,
                                 std::function<void()> close, QWidget* parent)
    : QWidget(parent), context_(context), close_(std::move(close)) {
    model_.items = items;
    model_.writable = ImageFormats::writable(context.engine);
    // The probe, on the main thread: it reads the headers only.
    for (const ShelfItem& item : items)
        if (const std::optional<ImageInfo> info = context.engine.info(item.path))
            model_.infos.insert(item.id, *info);
    model_.options.format = model_.proposedFormat();

    // Starting a running single-shot timer sets it back, so dragging the slider leads to one
    // measurement, 180 ms after the last change.
    delay_.setSingleShot(true);
    delay_.setInterval(int(ImageToolsModel::estimateDelay * 1000));
    connect(&delay_, &QTimer::timeout, this, &ImageToolsPanel::measure);

    auto* column = new QVBoxLayout(this);
    // A little tighter than on a taller panel, so every row fits the page.
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    header->addWidget(new ShelfSymbol(QStringLiteral("wand.and.stars"), 11, QFont::Bold, Theme::blue, this));
    title_ = textLabel(model_.headerTitle(), {{13, QFont::DemiBold}, Theme::text}, this);
    header->addWidget(title_);
    header->addStretch(1);
    closeButton_ = ShelfPaint::closeButton([this] { close_(); }, this);
    header->addWidget(closeButton_);
    column->addLayout(header);

    auto* body = new QHBoxLayout();
    body->setSpacing(18);
    body->addWidget(buildLeft(), 0, Qt::AlignTop);
    body->addWidget(buildRight(), 1, Qt::AlignTop);
    column->addLayout(body);
    column->addStretch(1);
    column->addWidget(buildFooter());
    // A change of the options eases the chips into their new look.
    for (Chip* chip : findChildren<Chip*>())
        chip->animateSelection(springQuick());
    // Runs once all widgets exist, because refresh writes to the controls of the right column, the
    // header and the footer alike. The builders leave several labels and buttons blank for it to
    // fill.
    refresh();
    restartEstimate();
}

// The name and description are written once here and not touched by refresh, since the items stay
// the same for the panel's lifetime.
QWidget* ImageToolsPanel::buildLeft() {
    auto* left = new QWidget(this);
    left->setFixedWidth(176);
    auto* l = new QVBoxLayout(left);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    l->addWidget(new PreviewStack(context_.shelf, model_.items, left));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    const QString name = model_.items.size() == 1
                             ? model_.items.first().fileName()
                             : QString::number(model_.items.size()) + QStringLiteral(" images");
    QLabel* nameLabel = textLabel(QString(), {{12, QFont::Medium}, Theme::text}, left);
    // The label is created empty so that its own font can measure the text. Cutting in the middle
    // keeps the start of the name and its extension visible.
    nameLabel->setText(QFontMetricsF(nameLabel->font()).elidedText(name, Qt::ElideMiddle, 176));
    texts->addWidget(nameLabel);
    // A single image whose header couldn't be read has no description, and no empty row is added
    // for it.
    const QString description = model_.description();
    if (!description.isEmpty()) {
        QLabel* d = textLabel(description, {{11, QFont::Normal}, whiteAt(0.45)}, left);
        d->setWordWrap(true);
        texts->addWidget(d);
    }
    l->addLayout(texts);
    return left;
}

// Creates the option controls and wires them to the model. The selected states given here are
// provisional; refresh sets the real ones at the end of construction.
QWidget* ImageToolsPanel::buildRight() {
    auto* right = new QWidget(this);
    auto* r = new QVBoxLayout(right);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(10);

    auto* format = new QVBoxLayout();
    format->setSpacing(6);
    format->addWidget(caption(QStringLiteral("Format"), right));
    auto* chipRow = new QWidget(right);
    chipRow->setFixedHeight(Chip::fixedHeight);
    auto* chips = new QHBoxLayout(chipRow);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(6);
    // Chips are added in the order of model_.writable, and refresh pairs the two lists by index.
    // Neither may be reordered or filtered on its own.
    for (ImageFormat f : model_.writable) {
        auto* chip = new Chip(
            ImageFormats::label(f), std::nullopt, false, Theme::blue,
            [this, f] {
                // Works on a copy because setOptions compares the new options with the stored
                // ones. Changing model_.options in place would make the two equal, and neither the
                // widgets nor the estimate would follow.
                ImageOptions o = model_.options;
                o.format = f;
                setOptions(o);
            },
            chipRow);
        chips->addWidget(chip);
        formatChips_.append(chip);
    }
    chips->addStretch(1);
    format->addWidget(chipRow);
    formatNote_ = textLabel(QString(), {{11, QFont::Normal}, whiteAt(0.38)}, right);
    format->addWidget(formatNote_);
    r->addLayout(format);

    auto* quality = new QVBoxLayout();
    quality->setSpacing(6);
    quality->addWidget(caption(QStringLiteral("Quality"), right));
    // The slider and its labels share one widget so that showOption can take the whole row away
    // for a lossless format while the note below stays.
    qualityRow_ = new QWidget(right);
    auto* row = new QHBoxLayout(qualityRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(textLabel(QStringLiteral("Smaller"), {{10, QFont::Normal}, whiteAt(0.35)}, qualityRow_));
    quality_ = new QSlider(Qt::Horizontal, qualityRow_);
    // The slider counts whole percent, while the options hold a fraction: 10 to 100 stands for 0.1
    // to 1.0.
    quality_->setRange(10, 100);
    connect(quality_, &QSlider::valueChanged, this, [this](int v) {
        // Compares in whole percent, so a finer stored quality such as 0.834 isn't flattened to
        // 0.83 when the slider merely reports 83.
        if (std::lround(model_.options.quality * 100) == v)
            return;
        ImageOptions o = model_.options;
        o.quality = v / 100.0;
        setOptions(o);
    });
    row->addWidget(quality_, 1);
    row->addWidget(textLabel(QStringLiteral("Better"), {{10, QFont::Normal}, whiteAt(0.35)}, qualityRow_));
    qualityValue_ = textLabel(QString(), {{11, QFont::DemiBold}, Theme::text}, qualityRow_);
    // A fixed width keeps the slider's length steady when the text goes from 99% to 100%.
    qualityValue_->setFixedWidth(34);
    qualityValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(qualityValue_);
    quality->addWidget(qualityRow_);
    qualityNote_ = textLabel(QString(), {{11, QFont::Normal}, whiteAt(0.38)}, right);
    quality->addWidget(qualityNote_);
    r->addLayout(quality);

    auto* size = new QVBoxLayout();
    size->setSpacing(6);
    size->addWidget(caption(QStringLiteral("Size"), right));
    sizeRow_ = new QWidget(right);
    sizeRow_->setFixedHeight(Chip::fixedHeight);
    auto* sizes = new QHBoxLayout(sizeRow_);
    sizes->setContentsMargins(0, 0, 0, 0);
    sizes->setSpacing(6);
    auto* original = new Chip(
        model_.originalChipTitle(), std::nullopt, false, Theme::blue,
        [this] {
            ImageOptions o = model_.options;
            o.maxSide.reset();
            setOptions(o);
        },
        sizeRow_);
    // 0 marks the chip without a limit. Refresh reads this property back to find out which size
    // each chip stands for.
    original->setProperty("maxSide", 0);
    sizes->addWidget(original);
    // The choices are settled once from the probed sizes; changing the format or quality later
    // doesn't alter them.
    for (int s : model_.sizeOptions()) {
        auto* chip = new Chip(
            QString::number(s) + QStringLiteral("px"), std::nullopt, false, Theme::blue,
            [this, s] {
                ImageOptions o = model_.options;
                o.maxSide = s;
                setOptions(o);
            },
            sizeRow_);
        chip->setProperty("maxSide", s);
        sizes->addWidget(chip);
    }
    sizes->addStretch(1);
    size->addWidget(sizeRow_);
    sizeNote_ = textLabel(QStringLiteral("Longest side, aspect ratio kept"),
                          {{11, QFont::Normal}, whiteAt(0.38)}, right);
    size->addWidget(sizeNote_);
    r->addLayout(size);

    auto* toggles = new QHBoxLayout();
    toggles->setSpacing(6);
    // Acts as a switch: each click flips the stored value, and refresh then swaps the symbol
    // between checkmark and circle.
    strip_ = new Chip(
        QStringLiteral("Remove metadata"), QStringLiteral("checkmark"), true, Theme::blue,
        [this] {
            ImageOptions o = model_.options;
            o.stripMetadata = !o.stripMetadata;
            setOptions(o);
        },
        right);
    strip_->setToolTip(
        QStringLiteral("Drop location, camera and other EXIF data. Smaller and more private."));
    keep_ = new Chip(
        QStringLiteral("Keep original on shelf"), QStringLiteral("circle"), false, Theme::blue,
        [this] { setKeepOriginal(!model_.keepOriginal); }, right);
    toggles->addWidget(strip_);
    toggles->addWidget(keep_);
    toggles->addStretch(1);
    r->addLayout(toggles);
    return right;
}

QWidget* ImageToolsPanel::buildFooter() {
    auto* footer = new QWidget(this);
    auto* f = new QHBoxLayout(footer);
    f->setContentsMargins(0, 0, 0, 0);
    f->setSpacing(10);
    estimateLine_ = new EstimateLine(*this, footer);
    f->addWidget(estimateLine_, 1);
    cancel_ = new TextButton(QStringLiteral("Cancel"), {.text = {12, QFont::Medium}, .color = whiteAt(0.6)},
                             [this] { close_(); }, footer);
    f->addWidget(cancel_);
    // Starts without a caption; refresh gives it the text and symbol that fit the options or the
    // running job.
    main_ = ShelfPaint::actionButton([this] { convert(); }, footer);
    f->addWidget(main_);
    return footer;
}

// The one way for the controls to change the options. Equal options return early, so clicking the
// chip already selected neither repaints the panel nor throws away a valid estimate.
void ImageToolsPanel::setOptions(const ImageOptions& options) {
    if (model_.options == options)
        return;
    model_.options = options;
    refresh();
    restartEstimate();
}

// Starts no new estimate, because this choice decides where the result goes on the shelf, not how
// the image is encoded.
void ImageToolsPanel::setKeepOriginal(bool keep) {
    model_.keepOriginal = keep;
    refresh();
}

QString ImageToolsPanel::mainButtonText() const {
    return main_->text();
}

// A row that an option brings or takes away fades in or out on springQuick.
void ImageToolsPanel::showOption(QWidget* row, bool shown) {
    // isHidden() tells the row's own state even while the panel itself isn't on screen, where
    // isVisible() would be false for every row. Nothing happens when the row is already as wanted,
    // so refresh can call this each time.
    if (row->isHidden() != shown)
        return;
    ViewTransition fade;
    fade.timing = ViewTransition::Timing::quick;
    // The departure has to begin before setVisible takes the row off the screen.
    if (!shown)
        transitions::leave(row, fade);
    row->setVisible(shown);
    // Before the panel is shown, as during construction, the row simply becomes visible. Otherwise
    // the layouts settle first, so the fade starts with the row at its final place.
    if (shown && isVisible()) {
        motion::settleLayouts(this);
        transitions::arrive(row, fade);
    }
}

// Rewrites the changeable widgets from the model and working_, without changing either. It can be
// called after any change and as often as needed.
void ImageToolsPanel::refresh() {
    const QSet<ImageFormat> sources = model_.sourceFormats();
    for (qsizetype i = 0; i < formatChips_.size(); ++i) {
        const ImageFormat f = model_.writable[i];
        // A format is marked as current only if it is the only one found among the sources; with
        // mixed sources no chip gets the dot.
        const bool current = sources == QSet<ImageFormat>{f};
        formatChips_[i]->setSelected(model_.options.format == f);
        formatChips_[i]->setSymbol(current ? std::optional<QString>(QStringLiteral("circle.fill"))
                                           : std::nullopt);
        formatChips_[i]->setToolTip(current ? QStringLiteral("Current format · ") + ImageFormats::blurb(f)
                                            : ImageFormats::blurb(f));
    }
    formatNote_->setText(model_.formatNote());
    QColor warn = Theme::orange;
    warn.setAlphaF(0.9f);
    recolor(formatNote_, model_.formatNoteWarns() ? warn : whiteAt(0.38));
    // For PNG and TIFF the slider gives way to the note that explains why quality plays no part.
    const bool lossless =
        model_.options.format == ImageFormat::png || model_.options.format == ImageFormat::tiff;
    showOption(qualityRow_, !lossless);
    qualityNote_->setText(lossless ? ImageToolsModel::losslessNote(model_.options.format)
                                   : ImageToolsModel::qualityHint(model_.options.quality));
    {
        // Without the block, setValue would emit valueChanged and feed the value back towards
        // setOptions in the middle of a refresh.
        const QSignalBlocker block(quality_);
        quality_->setValue(int(std::lround(model_.options.quality * 100)));
    }
    qualityValue_->setText(QString::number(std::lround(model_.options.quality * 100)) + u'%');
    for (Chip* chip : sizeRow_->findChildren<Chip*>()) {
        const int s = chip->property("maxSide").toInt();
        // The chip marked 0 is selected when no limit is set. For the others the comparison is
        // false while maxSide is empty.
        chip->setSelected(s == 0 ? !model_.options.maxSide : model_.options.maxSide == s);
    }
    showOption(sizeNote_, model_.options.maxSide.has_value());
    strip_->setSelected(model_.options.stripMetadata);
    strip_->setSymbol(model_.options.stripMetadata ? QStringLiteral("checkmark") : QStringLiteral("circle"));
    keep_->setSelected(model_.keepOriginal);
    keep_->setSymbol(model_.keepOriginal ? QStringLiteral("checkmark") : QStringLiteral("circle"));
    keep_->setToolTip(
        model_.keepOriginal
            ? QStringLiteral("The new file goes next to the original")
            : QStringLiteral("The new file takes the original's place on the shelf. Your original file "
                             "is never touched."));
    CapsuleButton* button = main_;
    // An empty working_ means idle; a value, even 0, means a running job and counts the images
    // saved. With five images the button goes from 0/5 towards 5/5, while a single one shows a
    // plain text.
    if (working_) {
        ShelfPaint::setAction(button, {},
                              model_.items.size() >= 2
                                  ? QString::number(*working_) + u'/' + QString::number(model_.items.size())
                                  : QStringLiteral("Working…"),
                              true);
    } else {
        ShelfPaint::setAction(button,
                              model_.changesFormat() ? QStringLiteral("arrow.triangle.2.circlepath")
                                                     : QStringLiteral("arrow.down.right.and.arrow.up.left"),
                              model_.buttonTitle(), false);
    }
    // All three buttons are locked for the length of the job, so a second click can't start the
    // same conversion again.
    closeButton_->setEnabled(!working_);
    cancel_->setEnabled(!working_);
    main_->setEnabled(!working_);
    estimateLine_->update();
}

// The last estimate isn't cleared, so the line keeps showing it with the busy arc until the new
// figure replaces it.
void ImageToolsPanel::restartEstimate() {
    ++generation_; // a running measurement is dropped
    estimating_ = true;
    delay_.start();
    estimateLine_->update();
}

// The cast relies on buildFooter, which puts an EstimateLine into estimateLine_.
QFont ImageToolsPanel::estimateBadgeFont() const {
    return static_cast<const EstimateLine*>(estimateLine_)->badgeType();
}

// The line records the badge in its own coordinates; this moves it into the panel's. An empty
// rectangle is handed on unmoved, so it still reads as no badge.
QRectF ImageToolsPanel::estimateBadgeRect() const {
    const QRectF r = static_cast<const EstimateLine*>(estimateLine_)->badgeRect();
    return r.isEmpty() ? r : r.translated(estimateLine_->mapTo(this, QPoint(0, 0)));
}

// Skips the pause only. The encoding still runs on the pool, so the estimate isn't there yet when
// this returns.
void ImageToolsPanel::measureNow() {
    delay_.stop();
    measure();
}

// Encodes the first items with the current options and keeps only the sizes. Raising the
// generation makes this run the valid one; any restart or later run raises it again and so
// outdates this one.
void ImageToolsPanel::measure() {
    const int generation = ++generation_;
    estimating_ = true;
    QStringList paths;
    for (qsizetype i = 0; i < std::min<qsizetype>(model_.items.size(), ImageToolsModel::estimateSample); ++i)
        paths.append(model_.items[i].path);
    // The worker gets copies of the paths and options, so it never reads the model while the main
    // thread changes it. The engine goes along as a bare pointer and has to outlive the run.
    const ImageOptions options = model_.options;
    ImageEngine* engine = &context_.engine;
    QPointer<ImageToolsPanel> self(this);
    QThreadPool::globalInstance()->start([self, generation, paths, options, engine] {
        QList<qint64> counts;
        for (const QString& path : paths) {
            const ImageBytes out = engine->convert(path, options);
            counts.append(out.ok() ? out.bytes.size() : 0);
        }
        // The result is queued on the application object because the panel may be gone by now. The
        // pointer is then tested on the main thread, where widgets live, and can't turn null
        // between the test and its use.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, counts] {
                // A result for older options is dropped without touching estimating_, since the
                // newer request still has its own answer to come.
                if (!self || self->generation_ != generation)
                    return;
                self->estimate_ = self->model_.extrapolate(counts);
                self->estimating_ = false;
                self->estimateLine_->update();
            },
            Qt::QueuedConnection);
    });
}

// Setting working_ before refresh locks the buttons and shows the progress text before the job
// starts. The replace argument is the opposite of the keep-original choice.
void ImageToolsPanel::convert() {
    working_ = 0;
    refresh();
    QPointer<ImageToolsPanel> self(this);
    const std::function<void()> close = close_;
    ImageJobs::convertAll(
        model_.items, model_.options, !model_.keepOriginal, context_.shelf, context_.engine, context_.toast,
        [self](int saved) {
            // The job can outlast the panel, so both callbacks check the guarded pointer before
            // they touch it.
            if (!self)
                return;
            self->working_ = saved;
            self->refresh();
        },
        [self] {
            if (!self)
                return;
            self->working_.reset();
            // Comes last, since closing may take the panel down and nothing may use it afterwards.
            self->close_();
        });
}

void ImageToolsPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The inset of half a pixel centres the 1 px outline on whole pixels, so it stays sharp and
    // isn't cut off at the widget's edge.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    QColor ground = Theme::grey(0.09);
    ground.setAlphaF(0.98f);
    p.fillPath(shape, ground);
    p.setPen(QPen(whiteAt(0.1), 1));
    p.drawPath(shape);
}
