/*
 * Shows one shelf item as a tile with its picture, name and size, and starts the actions on it
 * from buttons, a context menu, a double click or a drag. Hover and busy state both go through
 * setHovered, which drives the lift spring and the reveal of the buttons. Image jobs set the card
 * busy, run through ImageJobs and clear the flag in their completion callback. Thumbnails and size
 * changes are read from the shelf store at paint time, so its signals only need to trigger a
 * repaint.
 */
#include "shelf/ShelfCard.h"

#include "shelf/ImageFormats.h"
#include "shelf/ImageJobs.h"
#include "shelf/ImageToolsModel.h"
#include "shelf/ShelfPaint.h"
#include "shelf/Thumbnails.h"
#include "ui/Controls.h"
#include "ui/LiteralText.h"
#include "ui/SpringValue.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QEnterEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

using ShelfPaint::recolor;

// A round symbol button of the card: a filled circle with the symbol in white.
// It comes and goes by growing from nothing about its centre while fading,
// on springQuick.
class RoundButton : public PressButton {
public:
    RoundButton(const QString& symbol, const QColor& fill, double side, double symbolSize, bool ringed,
                const QString& help, std::function<void()> action, QWidget* parent)
        : PressButton(std::move(action), parent), symbol_(symbol), fill_(fill), symbolSize_(symbolSize),
          ringed_(ringed), reveal_(new SpringValue(this, springQuick(), 0.0)) {
        setFixedSize(int(side), int(side));
        setToolTip(help);
        setCursor(Qt::PointingHandCursor);
        hide();
        // Gone once it has shrunk away, so it takes no clicks.
        connect(reveal_, &SpringValue::settled, this, [this] {
            if (reveal_->target() == 0.0)
                hide();
        });
    }

    void reveal(bool shown) {
        // Compares with the target, not the current value, so a repeated call during the motion
        // changes nothing. A call with the opposite value turns the motion round midway.
        if (shown == (reveal_->target() == 1.0))
            return;
        // Made visible before the spring starts, as a hidden widget isn't painted and the growth
        // would be missed.
        if (shown)
            show();
        reveal_->setTarget(shown ? 1.0 : 0.0);
        // If the spring has nothing to move, there may be no settled signal to wait for, so the
        // button hides at once.
        if (!shown && !reveal_->moving())
            hide();
    }
    double revealed() const { return reveal_->value(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double amount = std::max(0.0, reveal_->value());
        // The spring may overshoot. Below zero is cut off, while a value such as 1.05 still
        // enlarges the button but leaves its opacity at 1.
        p.setOpacity(std::min(1.0, amount));
        pressStyle().apply(p, r, std::max(amount, 1e-5));
        p.setPen(ringed_ ? QPen(whiteAt(0.12), 0.5) : Qt::NoPen);
        p.setBrush(fill_);
        p.drawEllipse(r);
        Symbols::draw(p, r, symbol_, symbolSize_, QFont::Bold, Qt::white);
    }

private:
    QString symbol_;
    QColor fill_;
    double symbolSize_;
    bool ringed_;
    SpringValue* reveal_;
};

} // namespace

namespace shelfdrag {

QList<FileDrag::File> files(const QList<ShelfItem>& items, const QHash<QUuid, QImage>& thumbnails) {
    QList<FileDrag::File> out;
    // An item without a thumbnail yet still gets its entry, with a null image, because value
    // returns a default for a missing key.
    for (const ShelfItem& item : items)
        out.append({item.path, thumbnails.value(item.id)});
    return out;
}

void run(QWidget* source, const QList<ShelfItem>& items, ShelfContext& context) {
    FileDrag::run(source, files(items, context.shelf.thumbnails()), context.dragActive);
}

} // namespace shelfdrag

ShelfCard::ShelfCard(ShelfContext& context, const ShelfItem& item, std::function<void()> openTools,
                     std::function<void()> openCrop, QWidget* parent)
    : QWidget(parent), context_(context), item_(item), openTools_(std::move(openTools)),
      openCrop_(std::move(openCrop)), lift_(new SpringValue(this, springQuick(), 0.0)) {
    // Decided once from the path; it settles whether the card has the action buttons and the image
    // part of the menu.
    image_ = ImageFormats::isImage(item.path, context.engine);
    setToolTip(QStringLiteral("Drag out to use · double-click to open"));
    setAttribute(Qt::WA_Hover);
    ShelfStore* shelf = &context.shelf;
    const ShelfItem mine = item;
    // The action holds the store and a copy of the item, so it reads nothing from the card while
    // the item is being removed.
    remove_ = new RoundButton(
        QStringLiteral("xmark"), blackAt(0.7), 18, 8, false, QString(), [shelf, mine] { shelf->remove(mine); },
        this);
    if (image_) {
        // The order in the list is the order from left to right in the tile's bottom corner, see
        // layoutButtons.
        actions_.append(new RoundButton(
            QStringLiteral("crop"), Theme::grey(0.2), 22, 9.5, true, QStringLiteral("Crop"),
            [this] { openCrop_(); }, this));
        actions_.append(new RoundButton(
            QStringLiteral("person.and.background.dotted"), Theme::grey(0.2), 22, 9.5, true,
            QStringLiteral("Remove background"), [this] { removeBackground(); }, this));
        actions_.append(new RoundButton(
            QStringLiteral("wand.and.stars"), Theme::convertBlue, 22, 9.5, true,
            QStringLiteral("Convert or compress"), [this] { openTools_(); }, this));
    }
    // Puts the lift and the buttons in their resting state.
    setHovered(false);
    connect(&context.shelf, &ShelfStore::thumbnailsChanged, this, qOverload<>(&QWidget::update));
    connect(&context.shelf, &ShelfStore::savingsChanged, this, qOverload<>(&QWidget::update));
}

QSize ShelfCard::sizeHint() const {
    // Tile, gap, name line, gap and size line: 92 + 6 + 14 + 1 + 13 = 126. paintEvent and sizeLine
    // use the same numbers, so a change has to be made in all three.
    return QSize(120, int(tileHeight + 6 + 14 + 1 + 13));
}

QRectF ShelfCard::tileRect() const {
    return QRectF(0, 0, width(), tileHeight);
}

void ShelfCard::layoutButtons() {
    const QRectF tile = tileRect();
    remove_->move(int(tile.right() - 5 - remove_->width()), int(tile.top() + 5));
    int x = int(tile.right() - 5);
    // Goes from the last button to the first, so the row is right-aligned whatever its length.
    // With a card 120 wide and three buttons of 22, x is 93, 67 and 41, with 4 pixels between
    // neighbours.
    for (qsizetype i = actions_.size() - 1; i >= 0; --i) {
        x -= actions_[i]->width();
        actions_[i]->move(x, int(tile.bottom() - 5 - actions_[i]->height()));
        x -= 4;
    }
}

void ShelfCard::resizeEvent(QResizeEvent*) {
    layoutButtons();
}

void ShelfCard::setHovered(bool hover) {
    hover_ = hover;
    lift_->setTarget(hover ? 1.0 : 0.0);
    // The casts hold because the constructor fills remove_ and actions_ with RoundButton objects
    // only; another button type there would break them.
    static_cast<RoundButton*>(remove_)->reveal(hover);
    // While a job runs, the action buttons stay away even under the pointer and the busy mark
    // takes the place of the rightmost one. The remove button isn't affected.
    for (PressButton* b : actions_)
        static_cast<RoundButton*>(b)->reveal(hover && !busy_);
    update();
}

double ShelfCard::buttonReveal(const PressButton* button) {
    // Valid only for buttons of a card, as the type isn't checked.
    return static_cast<const RoundButton*>(button)->revealed();
}

void ShelfCard::setBusy(bool busy) {
    busy_ = busy;
    // Applies the unchanged hover state again, so the action buttons leave or return at once
    // without the pointer having to move.
    setHovered(hover_);
}

void ShelfCard::enterEvent(QEnterEvent*) {
    setHovered(true);
}

void ShelfCard::leaveEvent(QEvent*) {
    setHovered(false);
}

double ShelfCard::tileScale() const {
    return 1.0 + 0.04 * lift_->value();
}

std::optional<QString> ShelfCard::badge() const {
    // An item without an entry was not given a size change, which is kept apart from an entry near
    // zero.
    if (!context_.shelf.savings().contains(item_.id))
        return std::nullopt;
    const double v = context_.shelf.savings().value(item_.id);
    // The limit works in both directions: 0.005 and -0.005 give no badge, while 0.01 does.
    if (std::abs(v) < 0.01)
        return std::nullopt;
    return SizeText::change(SizeText::percentSmaller(v));
}

void ShelfCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QRectF tile = tileRect();
    p.save();
    // Lifted a little while hovered; the lift eases in and out.
    const double lift = lift_->value();
    const double scale = tileScale();
    // Moves the origin to the tile's centre and back, so the tile grows evenly to all sides. The
    // matching restore comes before the name and size, which therefore keep their place and scale.
    p.translate(tile.center());
    p.scale(scale, scale);
    p.translate(-tile.center());
    QPainterPath shape;
    shape.addRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(shape, whiteAt(std::clamp(0.06 + 0.06 * lift, 0.0, 1.0)));
    p.setPen(QPen(whiteAt(std::clamp(0.06 + 0.14 * lift, 0.0, 1.0)), 1));
    p.drawPath(shape);

    const QRectF inner = tile.adjusted(4, 4, -4, -4);
    const QHash<QUuid, QImage> thumbnails = context_.shelf.thumbnails();
    // There are three cases: no entry means the thumbnail is still to come, an entry with a null
    // image means there is no picture and the file's icon is drawn, and otherwise the picture is
    // shown.
    if (thumbnails.contains(item_.id)) {
        const QImage thumb = thumbnails.value(item_.id);
        if (!thumb.isNull()) {
            // Fits the picture inside without cropping, and enlarges small ones. On a card 120
            // wide the inner area is 112 by 84, so a 400 by 200 thumbnail becomes 112 by 56 and is
            // centred in height.
            QSizeF size = QSizeF(thumb.size()).scaled(inner.size(), Qt::KeepAspectRatio);
            const QRectF target(inner.center() - QPointF(size.width() / 2, size.height() / 2), size);
            QPainterPath clip;
            clip.addRoundedRect(target, 6, 6);
            p.save();
            p.setClipPath(clip);
            p.drawImage(target, thumb);
            p.restore();
        } else {
            const QIcon icon = FileDrag::typeIcon(item_.path);
            const double side = std::min(inner.width(), inner.height()) * 0.7;
            const QRectF box(inner.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
            if (!icon.isNull())
                icon.paint(&p, box.toRect());
            else
                Symbols::draw(
                    p, box, QFileInfo(item_.path).isDir() ? QStringLiteral("folder") : QStringLiteral("doc"),
                    side * 0.8, QFont::Normal, whiteAt(0.6));
        }
    } else {
        // Not made yet: a small spinner.
        p.setPen(QPen(whiteAt(0.5), 2, Qt::SolidLine, Qt::RoundCap));
        // Angles are in sixteenths of a degree: the arc starts at twelve o'clock and runs 270
        // degrees clockwise, leaving a quarter open.
        p.drawArc(QRectF(inner.center() - QPointF(8, 8), QSizeF(16, 16)), 90 * 16, -270 * 16);
    }

    const QString ext = QFileInfo(item_.path).suffix().toUpper();
    // A folder called "photos.old" has a suffix by name only, so folders get no pill.
    if (!ext.isEmpty() && !QFileInfo(item_.path).isDir()) {
        const QFont f = Theme::font({9, QFont::Black});
        // The 10 extra pixels leave 5 on each side of the text.
        const double w = QFontMetricsF(f).horizontalAdvance(ext) + 10;
        const QRectF pill(tile.left() + 6, tile.bottom() - 6 - 15, w, 15);
        p.setPen(Qt::NoPen);
        p.setBrush(blackAt(0.6));
        p.drawRoundedRect(pill, 7.5, 7.5);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(pill, Qt::AlignCenter, ext);
    }
    if (busy_) {
        // The same 22 pixel square in which layoutButtons puts the last action button, which is
        // hidden while the card is busy.
        const QRectF spot(tile.right() - 5 - 22, tile.bottom() - 5 - 22, 22, 22);
        p.setPen(Qt::NoPen);
        p.setBrush(blackAt(0.7));
        p.drawEllipse(spot);
        p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(spot.adjusted(6, 6, -6, -6), 90 * 16, -270 * 16);
    }
    p.restore();

    // The name, truncated in the middle, and the size with its change.
    const QFont nameFont = Theme::font({11, QFont::Medium});
    p.setFont(nameFont);
    p.setPen(Theme::text);
    const QRectF nameRect(0, tile.bottom() + 6, width(), 14);
    p.drawText(nameRect, Qt::AlignHCenter | Qt::AlignVCenter,
               QFontMetricsF(nameFont).elidedText(item_.fileName(), Qt::ElideMiddle, width()));
    if (const std::optional<SizeLine> line = sizeLine()) {
        p.setFont(sizeFont());
        p.setPen(whiteAt(0.4));
        p.drawText(line->size, Qt::AlignVCenter | Qt::AlignLeft, line->sizeText);
        if (line->change) {
            p.setFont(badgeFont());
            // The badge's leading sign tells the direction: "+" marks a larger file, and badgeHelp
            // goes by the same sign.
            p.setPen(line->change->startsWith(u'+') ? Theme::orange : Theme::mint);
            p.drawText(line->badge, Qt::AlignVCenter | Qt::AlignLeft, *line->change);
        }
    }
}

QFont ShelfCard::sizeFont() {
    return Theme::font({10});
}

QFont ShelfCard::badgeFont() {
    return Theme::font({9, QFont::Black, Theme::Design::rounded});
}

// The size and its change, centred together under the name.
std::optional<ShelfCard::SizeLine> ShelfCard::sizeLine() const {
    const std::optional<qint64> size = item_.fileSize();
    // Without a known size, or for a folder, there is no line at all, and badgeRect is then empty
    // even if badge has a text.
    if (!size || QFileInfo(item_.path).isDir())
        return std::nullopt;
    SizeLine out;
    out.sizeText = SizeText::bytes(*size);
    out.change = badge();
    const double sw = QFontMetricsF(sizeFont()).horizontalAdvance(out.sizeText);
    const double bw = out.change ? QFontMetricsF(badgeFont()).horizontalAdvance(*out.change) : 0;
    const double gap = out.change ? 4 : 0;
    // Centres size, gap and badge as one block. With a width of 120, a size text of 40 and a badge
    // of 26, x is (120 - 40 - 4 - 26) / 2 = 25 and the badge starts at 69.
    const double x = (width() - sw - gap - bw) / 2;
    const double top = tileHeight + 6 + 14 + 1;
    // One pixel of slack, as the measured text width can be fractional.
    out.size = QRectF(x, top, sw + 1, 13);
    if (out.change)
        out.badge = QRectF(x + sw + gap, top, bw + 1, 13);
    return out;
}

std::optional<QString> ShelfCard::badgeHelp() const {
    const std::optional<QString> change = badge();
    if (!change)
        return std::nullopt;
    return change->startsWith(u'+') ? QStringLiteral("Larger than the original")
                                    : QStringLiteral("Smaller than the original");
}

QRectF ShelfCard::badgeRect() const {
    const std::optional<SizeLine> line = sizeLine();
    return line && line->change ? line->badge : QRectF();
}

bool ShelfCard::event(QEvent* event) {
    // The size change tells what it compares with; the rest of the card how
    // to use it.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QRectF badgeArea = badgeRect();
        // An empty rectangle contains no point, so a card without a drawn badge falls through to
        // the general tooltip. Passing the badge's area to showText makes the tip go away once the
        // pointer leaves it.
        if (const std::optional<QString> text = badgeHelp(); text && badgeArea.contains(help->pos())) {
            QToolTip::showText(help->globalPos(), *text, this, badgeArea.toAlignedRect());
            return true;
        }
        QToolTip::showText(help->globalPos(), toolTip(), this);
        return true;
    }
    return QWidget::event(event);
}

void ShelfCard::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        drag_.press(event->position());
    event->accept();
}

void ShelfCard::mouseMoveEvent(QMouseEvent* event) {
    // drag_ got the press position in mousePressEvent and decides from it whether this move starts
    // a drag.
    if ((event->buttons() & Qt::LeftButton) && drag_.moved(event->position()))
        shelfdrag::run(this, {item_}, context_);
}

void ShelfCard::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt sends a double click in place of the second press, so drag_ has to be given the new
    // starting point here as well.
    drag_.press(event->position());
    if (event->button() == Qt::LeftButton && context_.open)
        context_.open(item_.path);
}

void ShelfCard::contextMenuEvent(QContextMenuEvent* event) {
    menu()->popup(event->globalPos());
}

QMenu* ShelfCard::menu() {
    // The menu deletes itself on closing, which sets the guarded pointer to null, so this removes
    // only a menu that is still there. The returned pointer is therefore good only until the menu
    // closes or is asked for again.
    delete menu_;
    menu_ = new QMenu(this);
    menu_->setAttribute(Qt::WA_DeleteOnClose);
    ShelfContext* c = &context_;
    const QString path = item_.path;
    // Path and context are captured rather than the card, and each action is checked because it
    // may not have been filled in.
    menu_->addAction(QStringLiteral("Open"), [c, path] {
        if (c->open)
            c->open(path);
    });
    menu_->addAction(QStringLiteral("Show in file manager"), [c, path] {
        if (c->reveal)
            c->reveal(path);
    });
    menu_->addAction(QStringLiteral("Copy"), [c, path] {
        if (c->copy)
            c->copy(path);
    });
    if (image_) {
        menu_->addSeparator();
        menu_->addAction(QStringLiteral("Crop"), [this] { openCrop_(); });
        menu_->addAction(QStringLiteral("Remove Background"), [this] { removeBackground(); });
        menu_->addSeparator();
        // Read when the menu is built; Compress later uses this same copy. If nothing could be
        // read, no format is left out of the submenu below.
        const std::optional<ImageInfo> info = context_.engine.info(item_.path);
        QMenu* to = menu_->addMenu(QStringLiteral("Convert to"));
        for (ImageFormat format : ImageFormats::writable(context_.engine)) {
            if (info && info->format == format)
                continue;
            to->addAction(literalText(ImageFormats::label(format)), [this, format] { convert(format); });
        }
        menu_->addAction(QStringLiteral("Compress"), [this, info] { compress(info); });
        // "&&": a single "&" would mark a mnemonic.
        menu_->addAction(literalText(QStringLiteral("Convert & Compress…")), [this] { openTools_(); });
    }
    menu_->addSeparator();
    // Guarded, since the action runs later, when the store might be gone.
    QPointer<ShelfStore> shelf(&context_.shelf);
    const ShelfItem mine = item_;
    menu_->addAction(QStringLiteral("Remove from Shelf"), [shelf, mine] {
        if (shelf)
            shelf->remove(mine);
    });
    return menu_;
}

void ShelfCard::run(const ImageOptions& options) {
    // Set before the job starts, so a completion that comes back immediately still leaves the card
    // not busy.
    setBusy(true);
    QPointer<ShelfCard> self(this);
    ImageJobs::convertAll({item_}, options, false, context_.shelf, context_.engine, context_.toast, {},
                          [self] {
                              // The card may have been removed from the page during the job.
                              if (self)
                                  self->setBusy(false);
                          });
}

void ShelfCard::convert(ImageFormat format) {
    run({format, 0.85, std::nullopt, true});
}

void ShelfCard::compress(const std::optional<ImageInfo>& info) {
    // Differs from convert in two ways: the format is picked from the image's own info and the
    // writable formats, and the second value is 0.7 rather than 0.85.
    run({ImageFormats::suggested(info, ImageFormats::writable(context_.engine)), 0.7, std::nullopt, true});
}

void ShelfCard::removeBackground() {
    setBusy(true);
    QPointer<ShelfCard> self(this);
    ImageJobs::removeBackground(item_, context_.shelf, context_.engine, context_.toast, [self] {
        if (self)
            self->setBusy(false);
    });
}
