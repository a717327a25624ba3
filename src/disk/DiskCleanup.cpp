/*
 * Draws the clean-up page from a DiskScanner and passes clicks on to it; the widgets hold no
 * selection of their own. Whenever the scanner emits changed, DiskCleanup rebuilds the list if the
 * version or the set of open groups differs from what it last built, and otherwise only refreshes
 * it. A rebuild replaces the group rows, so a new row is handed the height and state of the one it
 * replaces and animates from there. The scanner is held by reference throughout and must outlive
 * the page.
 */
#include "disk/DiskCleanup.h"
#include "ui/Format.h"

#include "disk/DiskControls.h"
#include "disk/DiskScanner.h"
#include "ui/SpringValue.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int headerHeight = 40;
constexpr int itemHeight = 24;

// A section's header: title, note and total.
class SectionHeader : public QWidget {
public:
    SectionHeader(const QString& title, const QString& note, qint64 total, const QColor& color,
                  QWidget* parent)
        : QWidget(parent), title_(title), note_(note), total_(total), color_(color) {
        setFixedHeight(20);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QFont titleFont = Symbols::systemFont(12, QFont::Bold);
        const double tw = QFontMetricsF(titleFont).horizontalAdvance(title_);
        // The 2 extra pixels keep paintLine from eliding text that was measured to fit exactly.
        paintLine(p, QRectF(4, 0, tw + 2, height()), title_, titleFont, Theme::text);
        const QFont totalFont = Symbols::systemFont(11.5, QFont::Bold, true);
        const QString total = DiskScanner::formatBytes(total_);
        const double sw = QFontMetricsF(totalFont).horizontalAdvance(total);
        paintLine(p, QRectF(width() - 4 - sw - 2, 0, sw + 2, height()), total, totalFont, color_,
                  Qt::AlignRight | Qt::AlignVCenter);
        paintLine(p, QRectF(4 + tw + 8, 1, width() - 4 - sw - 12 - (4 + tw + 8), height()), note_,
                  Symbols::systemFont(10.5, QFont::Normal), whiteAt(0.35));
    }

private:
    QString title_, note_;
    qint64 total_;
    QColor color_;
};

} // namespace

// MARK: CleanGroupRow

CleanGroupRow::CleanGroupRow(DiskScanner& disk, const CleanGroup& group, const QColor& color, QWidget* parent)
    : DiskHoverRow(parent), disk_(disk), group_(group), color_(color) {
    // Read once to decide which children the row gets. A later opening or closing shows up as a
    // new row built by DiskCleanup::rebuild, not as a change to this one.
    const bool open = disk.expanded().contains(group.id);
    auto* layout = new QVBoxLayout(this);
    // The top margin reserves the header, which paintEvent draws without child widgets. A closed
    // group has no children, so its natural height is that margin's 40 pixels; with five items it
    // is 40 + 5 * 24 + 6 = 166.
    layout->setContentsMargins(30, headerHeight, 6, open ? 6 : 0);
    layout->setSpacing(0);
    if (open) {
        for (qsizetype i = 0; i < std::min<qsizetype>(shownItems, group.items.size()); ++i)
            layout->addWidget(new CleanItemRow(disk, group.items[i], color, this));
        // With 400 items, 150 get a row and the label reads "and 250 more"; the count in the
        // header still says 400.
        if (group.items.size() > shownItems) {
            auto* more = styledLabel(new QLabel(QStringLiteral("and ") +
                                                    QString::number(group.items.size() - shownItems) +
                                                    QStringLiteral(" more"),
                                                this),
                                     Symbols::systemFont(10, QFont::Normal), whiteAt(0.35));
            more->setContentsMargins(6, 6, 6, 6);
            layout->addWidget(more);
        }
    }
    setMinimumHeight(headerHeight);
    setCursor(Qt::PointingHandCursor);
    opening_ = new SpringValue(this, springSnappy(), open ? 1.0 : 0.0);
    // While it opens or closes the row's height follows the spring from the
    // height it had; the chevron turns with it.
    connect(opening_, &SpringValue::changed, this, [this] {
        // Negative unless animateFrom has started a change, so other spring updates leave the
        // height to the layout.
        if (fromHeight_ < 0)
            return;
        // Going from 40 to a natural height of 166, a disclosure of 0.5 gives 103. The header's
        // height is the lower bound, so closing never cuts into it.
        const double h = fromHeight_ + (naturalHeight() - fromHeight_) * disclosure();
        setFixedHeight(std::max(headerHeight, int(std::lround(h))));
    });
    connect(opening_, &SpringValue::settled, this, [this] {
        // Ends the animation. Lifting the maximum below undoes setFixedHeight, so the layout can
        // size the row again.
        fromHeight_ = -1;
        // Never squeezed below its items once there.
        setMinimumHeight(std::max(headerHeight, naturalHeight()));
        setMaximumHeight(QWIDGETSIZE_MAX);
    });
}

int CleanGroupRow::naturalHeight() const {
    return layout()->sizeHint().height();
}

double CleanGroupRow::disclosure() const {
    // How far from the old state to the new one: 0 ... 1 either way.
    const bool open = disk_.expanded().contains(group_.id);
    // The spring runs to 1 to open and to 0 to close, so its value is flipped when closing: at
    // 0.25 the row is 0.75 of the way to closed.
    return open ? opening_->value() : 1.0 - opening_->value();
}

// Called on a row already built in its new state. If that state equals the old one the height is
// left alone, which keeps the other rows still when one group toggles.
void CleanGroupRow::animateFrom(int height, bool wasOpen) {
    const bool open = disk_.expanded().contains(group_.id);
    if (open == wasOpen)
        return;
    fromHeight_ = height;
    // The constructor left the spring resting at the new state, so it goes back to the old one
    // first; without the jump it would have no distance to cover.
    opening_->jump(wasOpen ? 1.0 : 0.0);
    setFixedHeight(std::max(headerHeight, height));
    opening_->setTarget(open ? 1.0 : 0.0);
}

QString CleanGroupRow::countText(qsizetype items) {
    return formatCount(items, QStringLiteral("item"), QStringLiteral("items"));
}

void CleanGroupRow::mouseReleaseEvent(QMouseEvent* e) {
    // Only the header reacts here; the item rows below it handle their own clicks.
    if (e->button() != Qt::LeftButton || e->position().y() > headerHeight)
        return;
    // The tick's hit area reaches 4 pixels past the circle on each side, 24 by 24 instead of 16 by
    // 16. The rest of the header opens or closes the group.
    if (tickRect().adjusted(-4, -4, 4, 4).contains(e->position()))
        disk_.toggleGroup(group_);
    else
        disk_.toggleExpanded(group_.id);
}

void CleanGroupRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Lit while hovered or open; both ease, the hover on springQuick and the
    // opening on springSnappy.
    const double lit = std::max(hoverAmount(), opening_->value());
    paintRoundedPanel(p, rect(), 12, whiteAt(0.04 + 0.02 * std::clamp(lit, 0.0, 1.0)), whiteAt(0.05));
    paintCheckCircle(p, tickRect(), disk_.selectionState(group_), color_);
    Symbols::draw(p, QRectF(36, 11, 18, 18), CleanGroups::symbol(group_.id), 12, QFont::Normal, color_);
    const QFont totalFont = Symbols::systemFont(12, QFont::DemiBold, true);
    const QString total = DiskScanner::formatBytes(group_.total());
    // At least 50 wide, because the item count shares this column and can be wider than a short
    // total.
    const double sw = std::max(Symbols::tabularWidth(total, totalFont), 50.0);
    const double chevron = width() - 10 - 12;
    const double right = chevron - 10;
    paintLine(p, QRectF(64, 5, right - sw - 6 - 64, 16), CleanGroups::title(group_.id),
              Symbols::systemFont(12, QFont::DemiBold), Theme::text);
    paintLine(p, QRectF(64, 21, right - sw - 6 - 64, 14), CleanGroups::detail(group_.id),
              Symbols::systemFont(10, QFont::Normal), whiteAt(0.4));
    paintLine(p, QRectF(right - sw, 5, sw, 16), total, totalFont, Theme::text,
              Qt::AlignRight | Qt::AlignVCenter);
    paintLine(p, QRectF(right - sw, 21, sw, 14), countText(group_.items.size()),
              Symbols::systemFont(9.5, QFont::Normal), whiteAt(0.35), Qt::AlignRight | Qt::AlignVCenter);
    p.save();
    const QRectF chev(chevron, 14, 12, 12);
    // With the origin at the chevron's centre it turns in place, from pointing right at 0 to
    // pointing down at 1.
    p.translate(chev.center());
    p.rotate(90 * opening_->value());
    Symbols::draw(p, QRectF(-6, -6, 12, 12), QStringLiteral("chevron.right"), 9.5, QFont::Bold, whiteAt(0.4));
    p.restore();
}

// MARK: CleanItemRow

CleanItemRow::CleanItemRow(DiskScanner& disk, const DiskItem& item, const QColor& color, QWidget* parent)
    : DiskHoverRow(parent), disk_(disk), item_(item), color_(color) {
    setFixedHeight(itemHeight);
    setCursor(Qt::PointingHandCursor);
}

// Measures the size text in the same font as paintEvent, so the glyph drawn and the area clicked
// agree. In a row 400 wide with a size text of 40, the square starts at 400 - 6 - 40 - 8 - 14 =
// 332.
QRectF CleanItemRow::revealRect() const {
    const QString size = DiskScanner::formatBytes(item_.size);
    const double sw = Symbols::tabularWidth(size, Symbols::systemFont(10.5, QFont::Normal));
    return QRectF(width() - 6 - sw - 8 - 14, 5, 14, 14);
}

bool CleanItemRow::event(QEvent* e) {
    if (e->type() != QEvent::ToolTip)
        return DiskHoverRow::event(e);
    auto* help = static_cast<QHelpEvent*>(e);
    if (revealRect().contains(help->pos()))
        QToolTip::showText(help->globalPos(), QStringLiteral("Show in file manager"), this);
    else
        QToolTip::hideText();
    return true;
}

void CleanItemRow::mouseReleaseEvent(QMouseEvent* e) {
    // Qt sends the release to the widget that was pressed even if the pointer has left it, so this
    // test lets a click be abandoned by dragging off the row.
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint()))
        return;
    // The glyph is drawn only while hovered; without hover the same spot ticks the item like the
    // rest of the row.
    if (hover_ && revealRect().contains(e->position()))
        disk_.showInFileManager(item_.path);
    else
        disk_.togglePath(item_.path);
}

void CleanItemRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (hoverAmount() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(whiteAt(std::clamp(0.06 * hoverAmount(), 0.0, 1.0)));
        p.drawRoundedRect(rect(), 6, 6);
    }
    paintCheckCircle(p, QRectF(6 + 1.2, 5.2, 13.6, 13.6), disk_.selected().contains(item_.path), color_);
    const QFont small = Symbols::systemFont(10.5, QFont::Normal);
    const QString size = DiskScanner::formatBytes(item_.size);
    const double sw = Symbols::tabularWidth(size, small);
    double right = width() - 6 - sw - 4;
    if (hover_) {
        Symbols::draw(p, revealRect(), QStringLiteral("magnifyingglass"), 9.5, QFont::DemiBold,
                      whiteAt(0.55));
        right = revealRect().left() - 4;
    }
    const QFont nameFont = Symbols::systemFont(11, QFont::Medium);
    const QString name = DiskText::lastComponent(item_.path);
    const double x = 6 + 16 + 8;
    // The name takes its own width up to 60% of the space, and the folder gets the rest. In a row
    // 400 wide, not hovered, with a size text of 40, right is 350 and x is 30, so the name gets at
    // most 192.
    const double nameWidth = std::min(QFontMetricsF(nameFont).horizontalAdvance(name) + 2, (right - x) * 0.6);
    paintLine(p, QRectF(x, 0, nameWidth, height()), name, nameFont, Theme::text,
              Qt::AlignLeft | Qt::AlignVCenter, Qt::ElideMiddle);
    paintLine(p, QRectF(x + nameWidth + 8, 0, right - (x + nameWidth + 8), height()),
              disk_.abbreviatePath(DiskText::parentFolder(item_.path)),
              Symbols::systemFont(10, QFont::Normal), whiteAt(0.3), Qt::AlignLeft | Qt::AlignVCenter,
              Qt::ElideLeft);
    paintLine(p, QRectF(width() - 6 - sw - 2, 0, sw + 2, height()), size, small, whiteAt(0.55),
              Qt::AlignRight | Qt::AlignVCenter);
}

// MARK: DiskCleanup

DiskCleanup::DiskCleanup(DiskScanner& disk, QWidget* parent) : QWidget(parent), disk_(disk) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    scroll_ = quietScrollArea(this);
    layout->addWidget(scroll_, 1);
    auto* footer = new QHBoxLayout;
    footer->setSpacing(10);
    footer->addWidget(
        styledLabel(new QLabel(QStringLiteral("Goes to the Trash first, so a mistake is a drag away "
                                              "from undone."),
                               this),
                    Symbols::systemFont(10.5, QFont::Normal), whiteAt(0.35)));
    footer->addStretch(1);
    footer->addWidget(new EmptyTrashButton(disk, this));
    clean_ = diskActionButton(
        QString(), QStringLiteral("trash"), Theme::green, true, [&disk] { disk.confirmTrashSelected(); },
        this);
    footer->addWidget(clean_);
    layout->addLayout(footer);
    // Version and open groups decide the list's structure; any other change needs only the
    // refresh. That comes second because it walks the list a rebuild may just have replaced.
    connect(&disk, &DiskScanner::changed, this, [this] {
        if (disk_.version() != version_ || disk_.expanded() != expanded_)
            rebuild();
        refresh();
    });
    rebuild();
    refresh();
}

QList<CleanGroupRow*> DiskCleanup::groupRows() const {
    return list_ ? list_->findChildren<CleanGroupRow*>() : QList<CleanGroupRow*>();
}

void DiskCleanup::refresh() {
    const bool none = disk_.selected().isEmpty();
    clean_->setText(none ? QStringLiteral("Tick what to clear")
                         : QStringLiteral("Clean ") + DiskScanner::formatBytes(disk_.selectedBytes()));
    clean_->setBusy(disk_.trashing());
    clean_->setEnabled(!none && !disk_.trashing());
    // Rows read the selection while painting, so a repaint is enough to update their ticks.
    if (list_)
        for (QWidget* w : list_->findChildren<QWidget*>())
            w->update();
}

void DiskCleanup::rebuild() {
    // Both values are recorded so the next changed signal is compared with what is built here; the
    // old set is kept aside for the animation at the end.
    version_ = disk_.version();
    const QSet<CleanGroupID> wasExpanded = expanded_;
    expanded_ = disk_.expanded();
    // The heights the rows had, so a group that opens or closes grows or
    // shrinks from there.
    QHash<CleanGroupID, int> heights;
    for (CleanGroupRow* row : groupRows())
        heights.insert(row->group().id, row->height());
    // Read, like the heights above, before setWidget below deletes the old list together with its
    // rows.
    const int scrolled = scroll_->verticalScrollBar()->value();
    list_ = new QWidget;
    auto* layout = new QVBoxLayout(list_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    if (disk_.report()) {
        for (const bool safe : {true, false}) {
            const QColor color = safe ? Theme::green : Theme::trackedOrange;
            if (!safe)
                layout->addSpacing(6);
            layout->addWidget(new SectionHeader(
                safe ? QStringLiteral("Safe to clear") : QStringLiteral("Worth a look"),
                safe ? QStringLiteral("Apps rebuild these when they need them")
                     : QStringLiteral("Real files you may still want. Open the list before you tick"),
                disk_.report()->totalSafe(safe), color, list_));
            const QList<CleanGroup> groups = disk_.report()->groupsSafe(safe);
            if (groups.isEmpty()) {
                auto* none = styledLabel(new QLabel(QStringLiteral("Nothing found"), list_),
                                         Symbols::systemFont(11, QFont::Normal), whiteAt(0.35));
                none->setContentsMargins(4, 0, 4, 0);
                layout->addWidget(none);
            }
            for (const CleanGroup& g : groups)
                layout->addWidget(new CleanGroupRow(disk_, g, color, list_));
        }
    }
    layout->addStretch(1);
    scroll_->setWidget(list_);
    scroll_->verticalScrollBar()->setValue(scrolled);
    // A group that was closed at 40 and is now open grows from 40. One with no earlier row has no
    // height to start from and appears at its natural size.
    for (CleanGroupRow* row : groupRows())
        if (heights.contains(row->group().id))
            row->animateFrom(heights.value(row->group().id), wasExpanded.contains(row->group().id));
}
