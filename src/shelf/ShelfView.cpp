/*
 * Draws the shelf page and keeps its cards in step with the store. A single arrival or removal
 * touches one card and slides the others, while a reset, or an index that does not match, makes
 * all cards anew. The panels follow two optional values, tools_ and cropping_: the open and close
 * methods change those, and showPanels then makes, hides or closes widgets to match. The empty
 * state, scroll area, highlight, corner and panels share one area and overlap, so layoutOverlays
 * places them by hand and settles what lies on top.
 */
#include "shelf/ShelfView.h"

#include "platform/DeviceShare.h"
#include "shelf/ImageCropPanel.h"
#include "shelf/ImageFormats.h"
#include "shelf/ImageToolsPanel.h"
#include "shelf/SharingCorner.h"
#include "shelf/ShelfCard.h"
#include "shelf/ShelfPaint.h"
#include "shelf/Thumbnails.h"
#include "ui/Controls.h"
#include "ui/SymbolMotion.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/Transition.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

#include <algorithm>

namespace {

using ShelfPaint::recolor;

// "Drag all": drags every item on the shelf out at once.
class DragAllPill : public QWidget {
public:
    // The width is measured from the same pieces that paintEvent lays out: 10 of padding, the
    // symbol, a gap of 5, the text and 10 again. A change to the font or a gap has to be made in
    // both places.
    DragAllPill(ShelfContext& context, QWidget* parent) : QWidget(parent), context_(context) {
        setToolTip(QStringLiteral("Drag every item out at once"));
        const double w =
            10 + Symbols::sizeOf(QStringLiteral("hand.draw"), 10).width() + 5 +
            QFontMetricsF(Theme::font({12, QFont::Medium})).horizontalAdvance(QStringLiteral("Drag all")) +
            10;
        // Rounded up, since a width cut down to whole pixels could clip the text.
        setFixedSize(int(std::ceil(w)), 24);
        setCursor(Qt::OpenHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(whiteAt(0.08));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        const QSizeF symbol = Symbols::sizeOf(QStringLiteral("hand.draw"), 10);
        Symbols::draw(p, QRectF(10, (height() - symbol.height()) / 2, symbol.width(), symbol.height()),
                      QStringLiteral("hand.draw"), 10, QFont::Bold, whiteAt(0.7));
        p.setFont(Theme::font({12, QFont::Medium}));
        p.setPen(whiteAt(0.7));
        p.drawText(QRectF(10 + symbol.width() + 5, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("Drag all"));
    }
    void mousePressEvent(QMouseEvent* event) override {
        // The press only notes the starting point. The drag itself begins from a later move with
        // the left button down, and it takes the items on the shelf at that moment.
        drag_.press(event->position());
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if ((event->buttons() & Qt::LeftButton) && drag_.moved(event->position()))
            shelfdrag::run(this, context_.shelf.items(), context_);
    }

private:
    // Refers to the context_ member of ShelfView. That member is gone by the time Qt deletes the
    // view's children, so the pill must not use it while being destroyed.
    ShelfContext& context_;
    FileDrag drag_;
};

class EmptyState : public QWidget {
public:
    explicit EmptyState(QWidget* parent) : QWidget(parent), bounce_(new Bounce(this, 4)) {
        // One hop, then a rest, for as long as the empty shelf shows.
        bounce_->setRepeating(ShelfView::emptyBouncePauseMs);
    }
    Bounce* bounce() const { return bounce_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The heights of symbol, gap, first line, gap and second line add up to 88. In an area 288
        // high the block starts at 100, and its lines of text at 146 and 173.
        const double total = 36 + 10 + 17 + 10 + 15;
        double y = (height() - total) / 2;
        // The lift is taken from the symbol's own rectangle and not from y, so the text below
        // stays still during a hop.
        Symbols::draw(p, QRectF(0, y - bounce_->lift(), width(), 36), QStringLiteral("tray.and.arrow.down"), 30, QFont::Light,
                      whiteAt(0.35));
        y += 36 + 10;
        p.setFont(Theme::font({13, QFont::Medium}));
        p.setPen(whiteAt(0.65));
        p.drawText(QRectF(0, y, width(), 17), Qt::AlignCenter,
                   QStringLiteral("Drag anything onto the notch and it parks here"));
        y += 17 + 10;
        p.setFont(Theme::font({12}));
        p.setPen(whiteAt(0.35));
        p.drawText(QRectF(0, y, width(), 15), Qt::AlignCenter,
                   QStringLiteral(
                       "Files, images, links or text. Drag them back out into any app when you need them."));
    }

private:
    Bounce* bounce_;
};

class DropHighlight : public QWidget {
public:
    explicit DropHighlight(QWidget* parent) : QWidget(parent) {
        // The highlight covers the whole card area, so mouse events have to pass through to what
        // lies beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 2 pixel pen is centred on the path, so an inset of 1 keeps the entire stroke inside
        // the widget.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath shape;
        shape.addRoundedRect(r, 18, 18);
        QColor fill = Theme::blue;
        fill.setAlphaF(0.08f);
        p.fillPath(shape, fill);
        QPen pen(Theme::blue, 2, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        // Qt counts dashes in pen widths. Dividing by the width of 2 gives dashes of 7 pixels and
        // gaps of 6.
        pen.setDashPattern({7 / 2.0, 6 / 2.0});
        p.setPen(pen);
        p.drawPath(shape);
        const QString text = QStringLiteral("Drop to park it here");
        const QFont f = Theme::font({13, QFont::DemiBold});
        const QSizeF symbol = Symbols::sizeOf(QStringLiteral("tray.and.arrow.down.fill"), 13);
        // Symbol, gap and text are centred as one group. With a symbol 14 wide and text 140 wide,
        // w is 160; in a width of 600 the symbol starts at 220 and the text at 240.
        const double w = symbol.width() + 6 + QFontMetricsF(f).horizontalAdvance(text);
        const double x = (width() - w) / 2;
        Symbols::draw(p, QRectF(x, (height() - symbol.height()) / 2, symbol.width(), symbol.height()),
                      QStringLiteral("tray.and.arrow.down.fill"), 13, QFont::DemiBold, Theme::paleBlue);
        p.setFont(f);
        p.setPen(Theme::paleBlue);
        p.drawText(QRectF(x + symbol.width() + 6, 0, w, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
};

} // namespace

// Children of area_ stack in the order they are made, until layoutOverlays raises some of them.
// The first rebuild comes last because it reaches the header, the grid and every overlay, which
// must all exist by then.
ShelfView::ShelfView(ShelfContext context, QWidget* parent) : QWidget(parent), context_(std::move(context)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    caption_ = new SectionLabel(QStringLiteral("Shelf"), this);
    count_ = new QLabel(this);
    count_->setFont(Theme::font({11}));
    QPalette dim = count_->palette();
    dim.setColor(QPalette::WindowText, whiteAt(0.35));
    count_->setPalette(dim);
    optimize_ = new Chip(
        QString(), QStringLiteral("wand.and.stars"), false, Qt::white, [this] { openTools(images()); }, this);
    optimize_->setToolTip(QStringLiteral("Convert or compress every image on the shelf at once"));
    // Passes the member context_, as the pill keeps a reference and the constructor's argument has
    // been moved from and ends with the call.
    dragAll_ = new DragAllPill(context_, this);
    clear_ = new Chip(
        QStringLiteral("Clear"), QStringLiteral("trash"), false, Qt::white,
        [this] { context_.shelf.clear(); }, this);
    header->addWidget(caption_);
    header->addWidget(count_);
    header->addStretch(1);
    header->addWidget(optimize_);
    header->addWidget(dragAll_);
    header->addWidget(clear_);
    column->addLayout(header);
    missingTools_ = new QLabel(QStringLiteral("The image tools are not installed: install the package "
                                              "tallyo-image-tools to convert, crop and cut out images"),
                               this);
    missingTools_->setFont(Theme::font({11}));
    missingTools_->setWordWrap(true);
    missingTools_->setPalette(dim);
    missingTools_->hide();
    column->addWidget(missingTools_);

    area_ = new QWidget(this);
    // The layout can resize area_ while the page keeps its size, for instance when the note about
    // missing tools appears. The filter catches that case for the overlays.
    area_->installEventFilter(this);
    column->addWidget(area_, 1);
    empty_ = new EmptyState(area_);
    scroll_ = quietScrollArea(area_);
    grid_ = new QWidget();
    grid_->setAutoFillBackground(false);
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setContentsMargins(6, 6, 6, 86);
    gridLayout_->setHorizontalSpacing(12);
    gridLayout_->setVerticalSpacing(14);
    // Five equal columns. placeCards divides by the same 5, so both must change together.
    for (int c = 0; c < 5; ++c)
        gridLayout_->setColumnStretch(c, 1);
    scroll_->setWidget(grid_);
    highlight_ = new DropHighlight(area_);
    highlight_->hide();
    corner_ = new SharingCorner(context_, area_);
    // Without KDE Connect nothing can be sent to other devices.
    corner_->setVisible(context_.share.installed());

    // A card is made or dropped for the item that came or went; the others stay.
    connect(&context_.shelf, &ShelfStore::itemAdded, this, &ShelfView::itemAdded);
    connect(&context_.shelf, &ShelfStore::itemRemoved, this, &ShelfView::itemRemoved);
    connect(&context_.shelf, &ShelfStore::itemsReset, this, &ShelfView::rebuild);
    connect(&context_.shelf, &ShelfStore::itemsChanged, this, &ShelfView::itemsChanged);
    // Picks up the items that were on the shelf before the signals were connected.
    rebuild();
}

// Defined here because getting a plain pointer out of a QPointer needs the full panel type, which
// the header only declares.
ImageToolsPanel* ShelfView::toolsPanel() const {
    return toolsPanel_;
}

ImageCropPanel* ShelfView::cropPanel() const {
    return cropPanel_;
}

// Makes a new list in shelf order on each call. The Optimize chip shows its length and, when
// clicked, asks again, so the panel gets the images of that moment.
QList<ShelfItem> ShelfView::images() const {
    QList<ShelfItem> list;
    for (const ShelfItem& item : context_.shelf.items())
        if (ImageFormats::isImage(item.path, context_.engine))
            list.append(item);
    return list;
}

// Gives an empty text for 0, "1 item" for 1 and "3 items" for 3.
QString ShelfView::countText() const {
    const qsizetype n = context_.shelf.items().size();
    return n == 0 ? QString()
                  : QString::number(n) + (n == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
}

// The cast holds because empty_ is only ever given an EmptyState, a type known in this file alone.
Bounce* ShelfView::emptyBounce() const {
    return static_cast<EmptyState*>(empty_)->bounce();
}

// Asks for the widget's own hidden flag. isVisible would also be false whenever the page itself is
// not on screen.
bool ShelfView::emptyShown() const {
    return !empty_->isHidden();
}

bool ShelfView::dropHighlightShown() const {
    return !highlight_->isHidden();
}

// Works everything out from the store's present list, so it can be called at any time and any
// number of times.
void ShelfView::refreshHeader() {
    const QList<ShelfItem> items = context_.shelf.items();
    count_->setText(countText());
    count_->setVisible(!items.isEmpty());
    const QList<ShelfItem> pictures = images();
    optimize_->setTitle(QStringLiteral("Optimize ") + QString::number(pictures.size()) +
                        QStringLiteral(" images"));
    // Bulk actions need at least two items. A single image reaches the same panel through the
    // callback its card gets in makeCard.
    optimize_->setVisible(pictures.size() >= 2);
    dragAll_->setVisible(items.size() >= 2);
    clear_->setVisible(!items.isEmpty());
    missingTools_->setVisible(!context_.engine.installed() &&
                              std::any_of(items.begin(), items.end(), [](const ShelfItem& item) {
                                  // Judges by the path alone, without the engine, because the note
                                  // is needed exactly when the engine is not installed.
                                  return ImageFormats::looksLikeImage(item.path);
                              }));
    // The drop highlight says what to do instead of the empty state's lines.
    empty_->setVisible(items.isEmpty() && highlight_->isHidden());
    scroll_->setVisible(!items.isEmpty());
    layoutOverlays();
}

// The callbacks hold a copy of the item, so they stay valid when the store's list changes.
ShelfCard* ShelfView::makeCard(const ShelfItem& item) {
    return new ShelfCard(
        context_, item, [this, item] { openTools({item}); }, [this, item] { openCrop(item); }, grid_);
}

// Lays the cards out again in the order of cards_. Taking a card out of the layout does not delete
// it; it remains a child of grid_.
void ShelfView::placeCards() {
    for (ShelfCard* card : cards_)
        gridLayout_->removeWidget(card);
    // A grid layout keeps its row count when rows empty, so the stretch given to a row last time
    // has to be cleared.
    for (int r = 0; r < gridLayout_->rowCount(); ++r)
        gridLayout_->setRowStretch(r, 0);
    // Index 7 lands in row 1, column 2.
    for (qsizetype i = 0; i < cards_.size(); ++i)
        gridLayout_->addWidget(cards_[i], int(i / 5), int(i % 5), Qt::AlignTop);
    // Rounds up to the number of rows in use and gives the spare height to the first row after
    // them, which holds the cards at the top. With 7 cards that is row 2, with 11 it is row 3.
    gridLayout_->setRowStretch(int((cards_.size() + 4) / 5), 1);
}

// Replaces all cards without animation. It serves the first fill and resets, and is the way back
// when an index from the store does not fit cards_.
void ShelfView::rebuild() {
    qDeleteAll(cards_);
    cards_.clear();
    for (const ShelfItem& item : context_.shelf.items())
        cards_.append(makeCard(item));
    placeCards();
    refreshHeader();
}

namespace {

// A card comes and goes by growing from 0.7 about its centre with a fade,
// on springSnappy, as the shelf changes its list.
ViewTransition cardTransition() {
    return ViewTransition::grow(0.7);
}

} // namespace

// Has to be called before the grid is laid out again, as moveCards compares these positions with
// the new ones.
QHash<ShelfCard*, QPoint> ShelfView::cardPlaces() const {
    QHash<ShelfCard*, QPoint> places;
    for (ShelfCard* card : cards_)
        places.insert(card, card->pos());
    return places;
}

// The cards that stayed slide from where they were to their new cell, on
// the same spring as the one that came or went.
void ShelfView::moveCards(const QHash<ShelfCard*, QPoint>& before) {
    for (ShelfCard* card : cards_) {
        // A card that was just added has no earlier place and is skipped, since it has its own way
        // of arriving.
        const auto it = before.constFind(card);
        if (it == before.cend() || card->size().isEmpty())
            continue;
        // A pixel or two is the grid sharing out its width anew, not a move.
        const QPoint d = it.value() - card->pos();
        if (d.manhattanLength() < 4)
            continue;
        // Full opacity makes this a slide without a fade. The offset is counted in card sizes: a
        // card 120 wide that goes from x 264 to x 132 starts 1.1 widths to the right of its new
        // cell.
        ViewTransition move;
        move.opacity = 1.0;
        move.offset = QPointF(double(d.x()) / card->width(), double(d.y()) / card->height());
        transitions::arrive(card, move);
    }
}

// An index equal to the number of cards is valid and appends. An item that has already left the
// store, or an index outside the list, leads to a full rebuild.
void ShelfView::itemAdded(const QUuid& id, int index) {
    const std::optional<ShelfItem> item = context_.shelf.item(id);
    if (!item || index < 0 || index > cards_.size())
        return rebuild();
    const QHash<ShelfCard*, QPoint> before = cardPlaces();
    ShelfCard* card = makeCard(*item);
    cards_.insert(index, card);
    placeCards();
    // A new card grows into its place once the grid has placed it.
    card->show();
    // Lays out at once instead of on the next event, because moveCards reads the new positions
    // right away. The card is shown first since a layout gives hidden widgets no cell.
    gridLayout_->activate();
    transitions::arrive(card, cardTransition());
    moveCards(before);
}

// The id is checked as well as the index, so a list that is out of step never loses the wrong
// card.
void ShelfView::itemRemoved(const QUuid& id, int index) {
    if (index < 0 || index >= cards_.size() || cards_[index]->item().id != id)
        return rebuild();
    // This also holds the card about to be deleted. Its pointer is never followed, as moveCards
    // looks up only cards still in cards_.
    const QHash<ShelfCard*, QPoint> before = cardPlaces();
    ShelfCard* card = cards_.takeAt(index);
    // Must run while the card still exists and sits in its old cell.
    transitions::leave(card, cardTransition());
    delete card;
    placeCards();
    gridLayout_->activate();
    moveCards(before);
}

void ShelfView::itemsChanged() {
    const QList<ShelfItem> items = context_.shelf.items();
    auto onShelf = [&](const QUuid& id) {
        for (const ShelfItem& item : items)
            if (item.id == id)
                return true;
        return false;
    };
    // The convert panel stays as long as one of its items is on the shelf. Opened for three
    // images, it survives the removal of two and closes with the third.
    if (tools_) {
        bool any = false;
        for (const ShelfItem& item : *tools_)
            any = any || onShelf(item.id);
        if (!any)
            tools_.reset();
    }
    if (cropping_ && !onShelf(cropping_->id))
        cropping_.reset();
    refreshHeader();
    showPanels();
}

// Deleting the old panel clears the QPointer, which makes showPanels build one for the new items.
// Otherwise the open panel would stay with the earlier list.
void ShelfView::openTools(const QList<ShelfItem>& items) {
    tools_ = items;
    delete toolsPanel_;
    showPanels();
}

void ShelfView::openCrop(const ShelfItem& item) {
    cropping_ = item;
    delete cropPanel_;
    showPanels();
}

// If a crop is still wanted, its panel, hidden until now by the convert panel, shows again.
void ShelfView::closeTools() {
    tools_.reset();
    showPanels();
}

void ShelfView::closeCrop() {
    cropping_.reset();
    showPanels();
}

namespace {

// A panel comes and goes by growing from 0.96 about its centre with a fade.
ViewTransition panelTransition() {
    return ViewTransition::grow(0.96);
}

// Shows or hides `view` with a plain fade on `timing`'s spring.
void fadeTo(QWidget* view, bool shown, ViewTransition::Timing timing) {
    if (view->isVisible() == shown)
        return;
    ViewTransition fade;
    fade.timing = timing;
    if (!shown)
        transitions::leave(view, fade);
    // Leaving is started before the view is hidden and arriving after it is shown, so the
    // transition meets a visible view both times.
    view->setVisible(shown);
    if (shown)
        transitions::arrive(view, fade);
}

// The call can come from the panel's own close callback, so the panel is deleted later, once that
// callback has returned.
void closePanel(QWidget* panel) {
    transitions::leave(panel, panelTransition());
    panel->hide();
    panel->deleteLater();
}

} // namespace

void ShelfView::showPanels() {
    // The pointer is cleared at once, though the panel lives on until the event loop deletes it. A
    // new panel can then be made without waiting.
    if (!tools_ && toolsPanel_)
        closePanel(toolsPanel_), toolsPanel_ = nullptr;
    if (!cropping_ && cropPanel_)
        closePanel(cropPanel_), cropPanel_ = nullptr;
    // New panels are collected here and animated at the end, after layoutOverlays has given them
    // their size.
    QList<QWidget*> opened;
    if (tools_ && !toolsPanel_) {
        toolsPanel_ = new ImageToolsPanel(
            context_, *tools_, [this] { closeTools(); }, area_);
        opened.append(toolsPanel_);
    }
    if (cropping_ && !cropPanel_) {
        cropPanel_ = new ImageCropPanel(
            context_, *cropping_, [this] { closeCrop(); }, area_);
        opened.append(cropPanel_);
    }
    // One panel at a time: converting wins over cropping.
    if (toolsPanel_) {
        toolsPanel_->show();
        toolsPanel_->raise();
    }
    if (cropPanel_)
        cropPanel_->setVisible(!toolsPanel_);
    layoutOverlays();
    fadeTo(corner_, context_.share.installed() && !tools_ && !cropping_, ViewTransition::Timing::snappy);
    for (QWidget* panel : opened)
        transitions::arrive(panel, panelTransition());
}

void ShelfView::setDropTargeted(bool targeted) {
    // Raised before it fades in, so that it lies over the cards, the corner and an open panel.
    if (targeted)
        highlight_->raise();
    // The highlight eases with the drop flag on springQuick.
    fadeTo(highlight_, targeted, ViewTransition::Timing::quick);
    empty_->setVisible(context_.shelf.items().isEmpty() && !targeted);
}

void ShelfView::layoutOverlays() {
    const QRect r = area_->rect();
    empty_->setGeometry(r);
    scroll_->setGeometry(r);
    highlight_->setGeometry(r);
    // QRect::right() is the last pixel inside, hence the 1. In an area 600 wide, a corner 80 wide
    // goes to x 520 and covers 520 to 599.
    corner_->move(r.right() - corner_->width() + 1, r.bottom() - corner_->height() + 1);
    corner_->raise();
    if (toolsPanel_)
        toolsPanel_->setGeometry(r);
    if (cropPanel_)
        cropPanel_->setGeometry(r);
    // Comes after the corner is raised, so the highlight stays on top during a drop.
    if (!highlight_->isHidden())
        highlight_->raise();
}

// Only watches: the event is passed on, and area_ still handles its own resize.
bool ShelfView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_ && event->type() == QEvent::Resize)
        layoutOverlays();
    return QWidget::eventFilter(watched, event);
}

void ShelfView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutOverlays();
}

// Runs at every showing, so files that vanished in the meantime are dealt with before thumbnails
// are asked for.
void ShelfView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    context_.shelf.pruneMissing();
    context_.shelf.wantThumbnails();
    layoutOverlays();
}
