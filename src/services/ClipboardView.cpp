/*
 * Paints the clipboard history as a searchable grid of cards, under a header for the search, the
 * history size and clearing. The view keeps no history of its own: cards and buttons call the
 * monitor, whose itemsChanged leads back to refresh(), as does a change of the search text.
 * refresh() matches cards to clippings by id, so existing cards stay and can glide to their new
 * place, and layoutGrid() puts them there. A timer renews the ages while the page is shown. A
 * click can thus remove the very card whose handler is running, so cards have to go by
 * deleteLater().
 */
#include "services/ClipboardView.h"
#include "model/SettingsWatch.h"

#include "model/Store.h"
#include "platform/Clock.h"
#include "services/ClipboardMonitor.h"
#include "services/PaneParts.h"
#include "ui/Spring.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/Transition.h"

#include <QContextMenuEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

// A date in the future counts as 0 seconds. The first unit that fits is used and the rest is cut
// off, not rounded: 7199 seconds give "1h ago", and 30 days are still short of the average month
// of 2629800 seconds, so they give "4w ago".
QString clipAgeText(const QDateTime& date, const QDateTime& now) {
    const qint64 s = std::max<qint64>(0, date.secsTo(now));
    struct Unit {
        qint64 seconds;
        const char* suffix;
    };
    // Largest unit first; months and years by their average length.
    static constexpr Unit units[] = {
        {365 * 86400 + 21600, "y"}, {2629800, "mo"}, {7 * 86400, "w"}, {86400, "d"}, {3600, "h"}, {60, "m"},
    };
    for (const Unit& u : units)
        if (s >= u.seconds)
            return QString::number(s / u.seconds) + QLatin1String(u.suffix) + QStringLiteral(" ago");
    return QString::number(s) + QStringLiteral("s ago");
}

// Finds the first match only, as start and length in `text`. For "Hello World" and the query " wor
// " the blanks go and the result is 6 and 3.
std::optional<std::pair<qsizetype, qsizetype>> clipHighlight(const QString& text, const QString& query) {
    const QString q = trimmedClipQuery(query);
    if (q.isEmpty())
        return std::nullopt;
    const qsizetype at = text.indexOf(q, 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    return std::pair{at, q.size()};
}

namespace {

constexpr double cardRadius = 14;
constexpr double bottomRowHeight = 22;
constexpr double inset = 9;

QString kindSymbolOf(ClipItem::Kind kind) {
    switch (kind) {
    case ClipItem::Kind::text:
        return QStringLiteral("text.alignleft");
    case ClipItem::Kind::image:
        return QStringLiteral("photo");
    case ClipItem::Kind::files:
        break;
    }
    return QStringLiteral("doc");
}

QString fileName(const QUrl& url) {
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
    return QFileInfo(path).fileName();
}

// The round-cornered pin over a card's bottom-trailing corner.
class PinButton : public PressButton {
public:
    PinButton(ClipCard* card, std::function<void()> action)
        : PressButton(std::move(action), card), card_(card) {
        setFixedSize(26, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool pinned = card_->item().pinned;
        // An unpinned card's button fades in and out with the card's hover, while a pinned one
        // stays fully opaque.
        p.setOpacity(pinned ? 1.0 : card_->hoverAmount());
        pressStyle().apply(p, QRectF(rect()), 1.0 + 0.03 * card_->hoverAmount());
        Symbols::draw(p, QRectF(rect()), pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"), 10,
                      QFont::Bold, pinned ? Theme::yellow : whiteAt(0.8));
    }

private:
    ClipCard* card_;
};

// The label of the history-size menu: "12/25" and an up-down chevron.
class HistorySizeButton : public MenuButton {
public:
    using MenuButton::MenuButton;
    static QFont font() { return Symbols::systemFont(11, QFont::Medium, true); }
    static constexpr double chevron = 8;
    static constexpr double spacing = 4;

    QSize sizeHint() const override {
        // Measures the same parts that paintEvent() draws, in the same font and sizes, so a change
        // has to go into both. Rounding up keeps the chevron from being cut by a fraction of a
        // point.
        const double w = QFontMetricsF(font()).horizontalAdvance(text()) + spacing +
                         Symbols::sizeOf(QStringLiteral("chevron.up.chevron.down"), chevron).width();
        return {int(std::ceil(w)), Theme::menuButton.height};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor color = dimmedWhenDown(whiteAt(0.5), isDown());
        p.setFont(font());
        p.setPen(color);
        const double textWidth = QFontMetricsF(font()).horizontalAdvance(text());
        p.drawText(QRectF(0, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        const QSizeF s = Symbols::sizeOf(QStringLiteral("chevron.up.chevron.down"), chevron);
        Symbols::draw(p, QRectF(textWidth + spacing, (height() - s.height()) / 2, s.width(), s.height()),
                      QStringLiteral("chevron.up.chevron.down"), chevron, QFont::Bold, color);
    }
};

// The search field's ground and magnifying glass; the field lies on it.
class SearchBox : public QWidget {
public:
    explicit SearchBox(QWidget* parent) : QWidget(parent) { setFixedSize(260, 26); }
    // Set by the view after it has made the field; until then the box paints as unfocused. The box
    // doesn't learn of focus changes itself: the view's event filter calls update() for it.
    QLineEdit* edit = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool focused = edit && edit->hasFocus();
        paintRoundedPanel(p, QRectF(rect()), 9, whiteAt(focused ? 0.1 : 0.06), Qt::transparent);
        const double size = 11;
        Symbols::draw(p, QRectF(10, 0, size, height()), QStringLiteral("magnifyingglass"), size,
                      QFont::DemiBold, whiteAt(focused ? 0.8 : 0.4));
    }
};

// A symbol button without a ground: the field's clear button.
class PlainSymbolButton : public PressButton {
public:
    PlainSymbolButton(QString symbol, double size, QColor color, std::function<void()> action,
                      QWidget* parent)
        : PressButton(std::move(action), parent), symbol_(std::move(symbol)), size_(size),
          color_(std::move(color)) {
        setFixedSize(int(std::ceil(size_)) + 4, int(std::ceil(size_)) + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        pressStyle().apply(p, QRectF(rect()));
        Symbols::draw(p, QRectF(rect()), symbol_, size_, QFont::Normal, color_);
    }

private:
    QString symbol_;
    double size_;
    QColor color_;
};

// The grid's content: tells the page when its width changes.
class GridContent : public QWidget {
public:
    explicit GridContent(std::function<void()> resized) : resized_(std::move(resized)) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (resized_)
            resized_();
    }

private:
    std::function<void()> resized_;
};

QLabel* centredLabel(QWidget* parent, const QFont& font, double opacity) {
    auto* label = styledLabel(new QLabel(parent), font, whiteAt(opacity));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

// ---- ClipCard

ClipCard::ClipCard(ClipboardMonitor& clipboard, const Clock& clock, ClipItem item, QString query,
                   std::function<void()> action, QWidget* parent)
    : PressButton(std::move(action), parent), clipboard_(clipboard), clock_(clock), item_(std::move(item)),
      query_(std::move(query)) {
    pin_ = new PinButton(this, [this] { togglePin(); });
    pin_->setToolTip(pinHelp());
    pin_->setVisible(showsPinButton());
    age_ = clipAgeText(item_.date, clock_.now());
}

void ClipCard::setItem(ClipItem item) {
    if (item == item_)
        return;
    // Pinning or copying changes the item but not its picture. The scaled pixmap is then kept,
    // which spares scaling the full image again at the next paint.
    const bool sameImage = item.kind == ClipItem::Kind::image && item.image == item_.image;
    item_ = std::move(item);
    if (!sameImage)
        imageCache_ = {};
    age_ = clipAgeText(item_.date, clock_.now());
    pin_->setToolTip(pinHelp());
    pin_->setVisible(showsPinButton());
    update();
}

void ClipCard::setQuery(const QString& query) {
    if (query == query_)
        return;
    query_ = query;
    update();
}

// White space at both ends is cut for display, so the highlight has to be searched in this text
// and not in the item's own. Several files show the first name and the number of others: three
// files give "a.txt +2".
QString ClipCard::previewText() const {
    switch (item_.kind) {
    case ClipItem::Kind::text:
        return item_.text.trimmed();
    case ClipItem::Kind::image:
        return {};
    case ClipItem::Kind::files:
        break;
    }
    if (item_.files.isEmpty())
        return {};
    QString name = fileName(item_.files.first());
    if (item_.files.size() > 1)
        name += QStringLiteral(" +") + QString::number(item_.files.size() - 1);
    return name;
}

void ClipCard::refreshAge(const QDateTime& now) {
    const QString age = clipAgeText(item_.date, now);
    // Called every second while the page is shown, so it repaints only if the words differ; a card
    // at "3h ago" does so about once an hour.
    if (age == age_)
        return;
    age_ = age;
    update();
}

QString ClipCard::kindSymbol() const {
    return kindSymbolOf(item_.kind);
}

bool ClipCard::showsPinButton() const {
    return hovered() || item_.pinned;
}

double ClipCard::trailingPadding() const {
    // 30 is the pin button's width of 26 plus the 4 that placePin() leaves beside it, so the texts
    // of the bottom row end where the button begins.
    return hovered() || item_.pinned ? 30 : inset;
}

QString ClipCard::pinHelp() const {
    return item_.pinned ? QStringLiteral("Unpin")
                        : QStringLiteral("Pin: keep it at the top, even after a restart");
}

// Both actions reach the view's refresh() through the monitor's signals before they return, and
// Remove leads to this card's own removal. The card lives on until control is back in the event
// loop, so item_ stays valid during the call.
QMenu* ClipCard::buildMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->addAction(item_.pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"), this,
                    [this] { togglePin(); });
    menu->addAction(QStringLiteral("Remove"), this, [this] { clipboard_.remove(item_); });
    return menu;
}

// The widget is larger than the card by `margin` on each side; a hovered card grows into that
// border without being cut by the widget's edge.
QRectF ClipCard::cardRect() const {
    return QRectF(rect()).adjusted(margin, margin, -margin, -margin);
}

void ClipCard::togglePin() {
    clipboard_.togglePin(item_.id);
}

void ClipCard::placePin() {
    const QRectF r = cardRect();
    pin_->move(int(std::lround(r.right() - 4 - pin_->width())),
               int(std::lround(r.bottom() - bottomRowHeight)));
}

void ClipCard::resizeEvent(QResizeEvent* event) {
    PressButton::resizeEvent(event);
    placePin();
}

void ClipCard::enterEvent(QEnterEvent* event) {
    PressButton::enterEvent(event);
    pin_->setVisible(showsPinButton());
    update();
}

void ClipCard::leaveEvent(QEvent* event) {
    PressButton::leaveEvent(event);
    pin_->setVisible(showsPinButton());
    update();
}

void ClipCard::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = buildMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// Only the rounded card itself takes clicks; the border around it and the cut corners don't.
bool ClipCard::hitButton(const QPoint& pos) const {
    QPainterPath shape;
    shape.addRoundedRect(cardRect(), cardRadius, cardRadius);
    return shape.contains(QPointF(pos));
}

void ClipCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Clamped since the opacities below are computed from it: the fill goes from 0.05 at rest to
    // 0.10 when fully hovered, the outline from 0.06 to 0.18.
    const double h = std::clamp(hoverAmount(), 0.0, 1.0);
    const QRectF r = cardRect();
    pressStyle().apply(p, r, 1.0 + 0.03 * h);
    QPainterPath shape;
    shape.addRoundedRect(r, cardRadius, cardRadius);
    p.fillPath(shape, whiteAt(0.05 + 0.05 * h));
    p.save();
    // Keeps pictures and text inside the round corners. The outline is drawn after restore(), on
    // top of the content and without this clip, so its edge isn't cut.
    p.setClipPath(shape);
    paintPreview(p, QRectF(r.left(), r.top(), r.width(), r.height() - bottomRowHeight));
    paintBottomRow(p, QRectF(r.left(), r.bottom() - bottomRowHeight, r.width(), bottomRowHeight));
    p.restore();
    paintRoundedPanel(p, r, cardRadius, Qt::transparent, whiteAt(0.06 + 0.12 * h));
}

void ClipCard::paintPreview(QPainter& p, const QRectF& area) {
    p.save();
    // Intersecting keeps the rounded clip that paintEvent() has set; replacing it would let
    // pictures stick out at the corners.
    p.setClipRect(area, Qt::IntersectClip);
    switch (item_.kind) {
    case ClipItem::Kind::text: {
        const QString shown = previewText();
        const QFont font = Symbols::systemFont(11.5, QFont::Normal);
        QList<QTextLayout::FormatRange> formats;
        // `shown` is both searched and laid out, so the start and length of the range fit. Without
        // a query, or without a match in the text, the list stays empty and the text is drawn
        // plain.
        if (const auto mark = clipHighlight(shown, query_)) {
            QTextLayout::FormatRange range;
            range.start = int(mark->first);
            range.length = int(mark->second);
            range.format.setForeground(Theme::yellow);
            range.format.setFont(Symbols::systemFont(11.5, QFont::Bold));
            formats.append(range);
        }
        const WrappedText text(shown, font, area.width() - 2 * inset, 5, false, formats);
        text.draw(p, area.topLeft() + QPointF(inset, inset), whiteAt(0.85));
        break;
    }
    case ClipItem::Kind::image: {
        p.fillRect(area, withOpacity(Qt::black, 0.25));
        const qreal dpr = devicePixelRatioF();
        const QSize want = (area.size() * dpr).toSize();
        // The pixmap is made again when setItem() has cleared it or when the size in device pixels
        // differs, which also covers a move to a screen with another scale.
        if (imageCache_.isNull() || imageCacheSize_ != want) {
            imageCacheSize_ = want;
            // Scaled to fill the area, so one side may be too long and is cut by the clip: a 200
            // by 100 image in an area of 150 by 90 becomes 180 by 90, and centring hides 15 at the
            // left and at the right.
            imageCache_ = QPixmap::fromImage(
                item_.image.scaled(want, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
            imageCache_.setDevicePixelRatio(dpr);
        }
        const QSizeF shown = imageCache_.deviceIndependentSize();
        p.drawPixmap(QPointF(area.center().x() - shown.width() / 2, area.center().y() - shown.height() / 2),
                     imageCache_);
        break;
    }
    case ClipItem::Kind::files: {
        if (item_.files.isEmpty())
            break;
        const QRectF icon(area.left() + inset, area.top() + inset, 36, 36);
        const QFileInfo first(item_.files.first().toLocalFile());
        const QIcon fileIcon = QFileIconProvider().icon(first);
        if (!fileIcon.isNull())
            fileIcon.paint(&p, icon.toRect());
        else
            Symbols::draw(p, icon, QStringLiteral("doc"), 30, QFont::Normal, whiteAt(0.6));
        const WrappedText name(previewText(), Symbols::systemFont(11, QFont::Medium),
                               area.width() - 2 * inset, 2, true);
        name.draw(p, QPointF(icon.left(), icon.bottom() + 6), Theme::text);
        break;
    }
    }
    p.restore();
}

void ClipCard::paintBottomRow(QPainter& p, const QRectF& row) {
    const double h = std::clamp(hoverAmount(), 0.0, 1.0);
    const QColor color = whiteAt(0.35 + 0.45 * h);
    double x = row.left() + inset;
    const QSizeF symbol = Symbols::sizeOf(kindSymbol(), 9);
    Symbols::draw(
        p, QRectF(x, row.top() + (row.height() - symbol.height()) / 2, symbol.width(), symbol.height()),
        kindSymbol(), 9, QFont::Bold, color);
    x += symbol.width() + 4;
    const QFont font = Symbols::systemFont(10, QFont::Normal);
    const double right = row.right() - trailingPadding();
    QString copy;
    double copyWidth = 0;
    const QFont copyFont = Symbols::systemFont(10, QFont::DemiBold);
    // "Copy" is laid out only while the card is hovered, and it takes its width and a gap of 4
    // from the age, which is elided to what remains. The max() below keeps that width from going
    // negative on narrow cards.
    if (h > 0.001) {
        copy = QStringLiteral("Copy");
        copyWidth = QFontMetricsF(copyFont).horizontalAdvance(copy);
    }
    p.setPen(color);
    p.setFont(font);
    const double ageRight = right - (copy.isEmpty() ? 0 : copyWidth + 4);
    const QString age =
        QFontMetricsF(font).elidedText(ageText(), Qt::ElideRight, std::max(0.0, ageRight - x));
    p.drawText(QRectF(x, row.top(), std::max(0.0, ageRight - x), row.height()),
               Qt::AlignLeft | Qt::AlignVCenter, age);
    if (!copy.isEmpty()) {
        p.save();
        p.setOpacity(p.opacity() * h);
        p.setFont(copyFont);
        p.drawText(QRectF(right - copyWidth, row.top(), copyWidth + 1, row.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, copy);
        p.restore();
    }
}

// ---- ClipboardView

ClipboardView::ClipboardView(ClipboardMonitor& clipboard, Store& store, const Clock& clock, Notch notch,
                             QWidget* parent)
    : QWidget(parent), clipboard_(clipboard), store_(store), clock_(clock), notch_(std::move(notch)),
      ageTimer_(this) {
    // Seconds are the smallest unit an age shows.
    ageTimer_.setInterval(1000);
    ageTimer_.setObjectName(QStringLiteral("clipAges"));
    connect(&ageTimer_, &QTimer::timeout, this, [this] { tickAges(clock_.now()); });
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(10);
    header->addWidget(new SectionLabel(QStringLiteral("Clipboard"), this), 0, Qt::AlignVCenter);

    auto* box = new SearchBox(this);
    searchBox_ = box;
    auto* boxLayout = new QHBoxLayout(box);
    // The glass is painted by the box; the field starts after it.
    boxLayout->setContentsMargins(10 + 11 + 6, 0, 10, 0);
    boxLayout->setSpacing(6);
    search_ = new QLineEdit(box);
    box->edit = search_;
    search_->setFrame(false);
    search_->setFocusPolicy(Qt::ClickFocus);
    search_->setFont(Symbols::systemFont(12, QFont::Normal));
    search_->setPlaceholderText(QStringLiteral("Search clippings"));
    QPalette palette = search_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::PlaceholderText, whiteAt(0.3));
    search_->setPalette(palette);
    search_->installEventFilter(this);
    boxLayout->addWidget(search_, 1);
    clearQuery_ = new PlainSymbolButton(
        QStringLiteral("xmark.circle.fill"), 11, whiteAt(0.4), [this] { setQuery(QString()); }, box);
    clearQuery_->hide();
    boxLayout->addWidget(clearQuery_, 0, Qt::AlignVCenter);
    header->addWidget(box, 0, Qt::AlignVCenter);
    header->addStretch(1);

    auto* size = new HistorySizeButton(
        [this](QWidget* parent) {
            auto* menu = new QMenu(parent);
            for (const auto& [title, value] : historySizeItems()) {
                const qint64 v = value;
                menu->addAction(title, this, [this, v] { chooseHistorySize(v); });
            }
            return menu;
        },
        this);
    size->setToolTip(QStringLiteral("How many clippings to keep (pinned ones don't count)"));
    size_ = size;
    header->addWidget(size_, 0, Qt::AlignVCenter);
    clear_ = new Chip(
        QStringLiteral("Clear"), QStringLiteral("trash"), false, Qt::white,
        [this] { clipboard_.clearUnpinned(); }, this);
    clear_->setToolTip(QStringLiteral("Clear the history. Pinned clippings stay."));
    header->addWidget(clear_, 0, Qt::AlignVCenter);
    page->addLayout(header);

    empty_ = new QWidget(this);
    QVBoxLayout* emptyLayout = centredNotice(empty_, QStringLiteral("doc.on.clipboard"), 26, 0.25, 8);
    QLabel* first = centredLabel(empty_, Symbols::systemFont(12, QFont::Normal), 0.4);
    first->setText(QStringLiteral("Copy something — text, images or files show up here."));
    emptyLayout->addWidget(first);
    QLabel* second = centredLabel(empty_, Symbols::systemFont(11, QFont::Normal), 0.25);
    second->setText(
        QStringLiteral("Kept in memory only, except what you pin. Password managers are ignored."));
    emptyLayout->addWidget(second);
    emptyLayout->addStretch(1);
    page->addWidget(empty_, 1);

    noMatch_ = centredLabel(this, Symbols::systemFont(12, QFont::Normal), 0.4);
    page->addWidget(noMatch_, 1);

    // The grid's place in the column; the scroll area lies over it, 6 pt
    // beyond it on every side, so hovered cards grow without being cut.
    gridPlace_ = new QWidget(this);
    gridPlace_->installEventFilter(this);
    page->addWidget(gridPlace_, 1);
    scroll_ = quietScrollArea(this);
    // Each resize of the content runs layoutGrid(), which fits the columns to the width and sets
    // the height that the rows need.
    grid_ = new GridContent([this] { layoutGrid(); });
    scroll_->setWidget(grid_);
    grid_->setAutoFillBackground(false);

    move_ = new QVariantAnimation(this);
    // Runs from 0 to 1 as the share of the way from a card's old place in from_ to its new one;
    // each step lays out the grid.
    move_->setStartValue(0.0);
    move_->setEndValue(1.0);
    applySpringSnappy(move_);
    connect(move_, &QVariantAnimation::valueChanged, this, [this] { layoutGrid(); });

    connect(search_, &QLineEdit::textChanged, this, [this] { refresh(true); });
    connect(&clipboard_, &ClipboardMonitor::itemsChanged, this, [this] { refresh(true); });
    // A changed limit touches only the count in the header here; should clippings be dropped for
    // it, itemsChanged brings the grid up to date.
    watchSettings(store_, this, [](const Preferences& p) { return p.clipboardLimit; }, [this] { refreshHeader(); });
    refresh(false);
}

ClipboardView::State ClipboardView::state() const {
    // An empty history comes before the search: with nothing to search in, the page shows its hint
    // and not the text for no match.
    if (clipboard_.items().isEmpty())
        return State::empty;
    return clipboard_.filtered(query()).isEmpty() ? State::noMatch : State::grid;
}

QString ClipboardView::query() const {
    return search_->text();
}

void ClipboardView::setQuery(const QString& query) {
    search_->setText(query);
}

ClipCard* ClipboardView::card(const QUuid& id) const {
    for (ClipCard* c : cards_)
        if (c->item().id == id)
            return c;
    return nullptr;
}

QString ClipboardView::noMatchText() const {
    return QStringLiteral("Nothing matches “") + query() + QStringLiteral("”");
}

QString ClipboardView::historyLabel() const {
    // Counts what the limit counts, the unpinned clippings: 12 of them, three pins and a limit of
    // 25 give "12/25".
    return QString::number(clipboard_.recentItems().size()) + u'/' +
           QString::number(store_.settings().clipboardLimit);
}

QList<std::pair<QString, qint64>> ClipboardView::historySizeItems() const {
    const qint64 current = store_.settings().clipboardLimit;
    QList<std::pair<QString, qint64>> items;
    for (const qint64 value : {10, 25, 50, 100})
        items.append({(value == current ? QStringLiteral("✓ Keep last ") : QStringLiteral("Keep last ")) +
                          QString::number(value),
                      value});
    return items;
}

void ClipboardView::chooseHistorySize(qint64 limit) {
    // The setting comes first, because trim() asks limit() for the number to keep.
    store_.updateSettings([limit](Preferences& p) { p.clipboardLimit = limit; });
    clipboard_.trim();
}

void ClipboardView::copy(const ClipItem& item) {
    // A clipboard that refused the write must not be reported as copied.
    if (!clipboard_.copy(item)) {
        if (notch_.toast)
            notch_.toast(notCopiedText());
        return;
    }
    if (notch_.toast)
        notch_.toast(copiedText());
    if (notch_.collapse)
        notch_.collapse();
}

void ClipboardView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeGrid();
}

bool ClipboardView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        searchBox_->update();
    // The layout may move or resize the placeholder without resizing the page, for example when
    // the header's height changes, and the scroll area has to follow it.
    if (watched == gridPlace_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeGrid();
    return QWidget::eventFilter(watched, event);
}

void ClipboardView::refreshHeader() {
    static_cast<MenuButton*>(size_)->setLabel(historyLabel());
    // The label's width changes with its digits, as from "9/25" to "10/25", so the layout has to
    // ask for the size again.
    size_->updateGeometry();
    clear_->setVisible(!clipboard_.recentItems().isEmpty());
    clearQuery_->setVisible(!query().isEmpty());
}

// Brings the whole page in line with the monitor and the search text. A card whose clipping is
// still shown is reused, missing ones are made, and the rest go. With `animate` false all cards
// stand at their places at once.
void ClipboardView::refresh(bool animate) {
    refreshHeader();
    const State now = state();
    empty_->setVisible(now == State::empty);
    noMatch_->setVisible(now == State::noMatch);
    noMatch_->setText(noMatchText());
    gridPlace_->setVisible(now == State::grid);
    scroll_->setVisible(now == State::grid);

    const QList<ClipItem> shown = now == State::grid ? clipboard_.filtered(query()) : QList<ClipItem>();
    QList<QUuid> before;
    for (ClipCard* c : std::as_const(cards_))
        before.append(c->item().id);
    QList<QUuid> after;
    for (const ClipItem& item : shown)
        after.append(item.id);
    // The same ids in the same order mean that no card moves, as when a further letter hides
    // nothing; a hidden page skips the animation too.
    animate = animate && isVisible() && before != after;

    QHash<QUuid, ClipCard*> old;
    for (ClipCard* c : std::as_const(cards_))
        old.insert(c->item().id, c);
    from_.clear();
    QList<ClipCard*> next;
    QList<ClipCard*> arrived;
    for (const ClipItem& item : shown) {
        // take() empties `old` of the clippings still shown, so what is left after the loop are
        // the cards to remove.
        ClipCard* card = old.take(item.id);
        if (card) {
            card->setItem(item);
            // An earlier move may still be running, so the card goes on from where it is seen now
            // instead of jumping. The place must be read before layoutGrid() changes it.
            from_.insert(card, card->geometry());
        } else {
            const QUuid id = item.id;
            card = new ClipCard(clipboard_, clock_, item, query(), {}, grid_);
            // The action holds the id and looks the card up when it is clicked, so it copies the
            // clipping as it is then, and does nothing if the card is gone.
            card->setAction([this, id] {
                if (ClipCard* c = this->card(id))
                    copy(c->item());
            });
            arrived.append(card);
        }
        card->setQuery(query());
        next.append(card);
    }
    for (ClipCard* gone : std::as_const(old)) {
        if (animate)
            transitions::leave(gone, ViewTransition::grow(0.8));
        gone->hide();
        // refresh() can run inside this card's own pin or menu handler, so the card mustn't be
        // deleted at once.
        gone->deleteLater();
    }
    cards_ = next;
    if (!animate)
        from_.clear();
    // With the animation stopped, layoutGrid() puts every card at its target, so new cards are
    // first shown in their final place. The start further down lets the cards in from_ begin at
    // their old place.
    move_->stop();
    layoutGrid();
    for (ClipCard* c : std::as_const(arrived))
        c->show();
    if (animate) {
        for (ClipCard* c : std::as_const(arrived))
            transitions::arrive(c, ViewTransition::grow(0.8));
        move_->start();
    }
}

void ClipboardView::placeGrid() {
    const QRect place = gridPlace_->geometry();
    scroll_->setGeometry(
        place.adjusted(-int(gridPadding), -int(gridPadding), int(gridPadding), int(gridPadding)));
    // The scroll area reaches beyond its place by gridPadding and has to lie on top of its
    // neighbours for hovered cards at the edge to be seen whole.
    scroll_->raise();
}

void ClipboardView::layoutGrid() {
    const double width = grid_->width();
    // The width left after the padding and the gaps between the columns is shared equally. The
    // floor of 10 keeps it positive while the content is still too narrow.
    const double column = std::max(10.0, (width - 2 * gridPadding - (columns - 1) * gridSpacing) / columns);
    const double t = move_->state() == QAbstractAnimation::Running ? move_->currentValue().toDouble() : 1.0;
    // Rounds up: if `columns` were 3, 7 cards would give (7 + 2) / 3 = 3 rows, and the card at
    // index 4 would stand in column 1 of row 1, both counted from 0.
    const qsizetype rows = (cards_.size() + columns - 1) / columns;
    for (qsizetype i = 0; i < cards_.size(); ++i) {
        const double x = gridPadding + double(i % columns) * (column + gridSpacing);
        const double y = gridPadding + double(i / columns) * (ClipCard::height + gridSpacing);
        const QRect target = QRectF(x - ClipCard::margin, y - ClipCard::margin, column + 2 * ClipCard::margin,
                                    ClipCard::height + 2 * ClipCard::margin)
                                 .toRect();
        const auto from = from_.constFind(cards_[i]);
        // New cards have no entry in from_ and go to their target at once. The same holds for all
        // cards from t = 1 on, so an overshoot of the spring isn't followed.
        if (t >= 1.0 || from == from_.constEnd()) {
            cards_[i]->setGeometry(target);
            continue;
        }
        const QRect a = *from;
        // Only the position is interpolated, the size is the final one right away: from x = 10 to
        // 110 at t = 0.25 the card stands at 35.
        cards_[i]->setGeometry(QRect(int(std::lround(a.x() + (target.x() - a.x()) * t)),
                                     int(std::lround(a.y() + (target.y() - a.y()) * t)), target.width(),
                                     target.height()));
    }
    const double height =
        rows == 0 ? 0 : 2 * gridPadding + rows * ClipCard::height + (rows - 1) * gridSpacing;
    grid_->setMinimumHeight(int(std::ceil(height)));
}

void ClipboardView::tickAges(const QDateTime& now) {
    for (ClipCard* card : cards_)
        card->refreshAge(now);
}

void ClipboardView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The ages stood still while the page was hidden, so they are renewed now and not a second
    // later.
    tickAges(clock_.now());
    ageTimer_.start();
}

void ClipboardView::hideEvent(QHideEvent* event) {
    ageTimer_.stop();
    QWidget::hideEvent(event);
}
