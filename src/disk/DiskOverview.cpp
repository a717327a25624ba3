/*
 * Builds and paints the page of scan results: the volume's bar by kind, two clean-up summaries,
 * the largest folders and the biggest files. DiskOverview::rebuild puts all of it under one
 * content widget, which it replaces when the scanner signals a change and its version has moved
 * on. The summaries ask the scanner for its report on every paint and mouse event, while the
 * folder card and the file rows show the items handed to them at construction. Painting and hit
 * testing share the same rectangle helpers, so a geometry change has to go through those. Clicks
 * end in calls on the scanner.
 */
#include "disk/DiskOverview.h"

#include "disk/DiskControls.h"
#include "disk/DiskScanner.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The shared card's ground under a card the page paints itself; leaves the
// painter antialiased.
void paintCardGround(QPainter& p, const QRectF& rect) {
    // The folder card and the storage card go on to draw rounded bars and dots with this painter
    // without setting the hint again, so it must outlive this call.
    p.setRenderHint(QPainter::Antialiasing);
    paintRoundedPanel(p, rect, Theme::card.radius, whiteAt(Theme::card.fillOpacity),
                      whiteAt(Theme::card.borderOpacity));
}

// "Safe to clear" or "Worth a look": the total, the three largest groups and
// a Review button that opens the clean-up page on the largest.
class SummaryCard : public QWidget {
public:
    // Mouse tracking is needed for the hand cursor: without it Qt sends move events only while a
    // button is held.
    SummaryCard(DiskScanner& disk, bool safe, QWidget* parent) : QWidget(parent), disk_(disk), safe_(safe) {
        setMouseTracking(true);
        setFixedWidth(196);
        setMinimumHeight(96);
        setToolTip(safe ? QStringLiteral("Apps rebuild these when they need them")
                        : QStringLiteral("Real files you may still want"));
    }

    // Used for painting, the click and the cursor alike. At the fixed width of 196 it spans x 142
    // to 186, and the title's line, 126 wide from x 10, ends at 136, just short of it.
    QRectF reviewRect() const { return QRectF(width() - 10 - 44, 8, 44, 18); }
    // Gives an empty list when there is no report, so callers need to test only for emptiness.
    QList<CleanGroup> groups() const {
        return disk_.report() ? disk_.report()->groupsSafe(safe_) : QList<CleanGroup>();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintCardGround(p, rect());
        const QColor tint = safe_ ? Theme::green : Theme::trackedOrange;
        const QList<CleanGroup> list = groups();
        const double x = 10, w = width() - 20;
        paintLine(p, QRectF(x, 10, w - 50, 14),
                  (safe_ ? QStringLiteral("Safe to clear") : QStringLiteral("Worth a look")).toUpper(),
                  SectionLabel::font(), whiteAt(0.38));
        // Dimmed when the list is empty, which is also when a click on it does nothing.
        paintLine(p, reviewRect(), QStringLiteral("Review"), Symbols::systemFont(10.5, QFont::DemiBold),
                  list.isEmpty() ? withOpacity(tint, 0.35) : tint, Qt::AlignRight | Qt::AlignVCenter);
        const qint64 total = disk_.report() ? disk_.report()->totalSafe(safe_) : 0;
        paintLine(p, QRectF(x, 28, w, 26), DiskScanner::formatBytes(total),
                  Symbols::systemFont(20, QFont::Bold, true), tint);
        double y = 58;
        if (list.isEmpty())
            paintLine(p, QRectF(x, y, w, 16), QStringLiteral("Nothing here"),
                      Symbols::systemFont(10.5, QFont::Normal), whiteAt(0.35));
        // Nothing is sorted here: the rows follow the order groupsSafe gives, and the click on
        // Review takes the first of the same list.
        for (qsizetype i = 0; i < std::min<qsizetype>(3, list.size()); ++i) {
            const CleanGroup& g = list[i];
            Symbols::draw(p, QRectF(x, y, 13, 16), CleanGroups::symbol(g.id), 9.5, QFont::Normal,
                          withOpacity(tint, 0.8));
            const QString size = DiskScanner::formatBytes(g.total());
            const QFont small = Symbols::systemFont(10.5, QFont::Normal);
            // The size is measured first and the title gets what remains. With a size 50 wide, the
            // title runs from x 28 to 132 and the size starts at 136.
            const double sw = Symbols::tabularWidth(size, small);
            paintLine(p, QRectF(x + 18, y, w - 18 - sw - 4, 16), CleanGroups::title(g.id), small,
                      whiteAt(0.7));
            paintLine(p, QRectF(x + w - sw, y, sw, 16), size, small, whiteAt(0.5),
                      Qt::AlignRight | Qt::AlignVCenter);
            y += 20;
        }
    }

    void mouseReleaseEvent(QMouseEvent* e) override {
        // The emptiness test below also guards first(), which must not be called on an empty list.
        const QList<CleanGroup> list = groups();
        if (!reviewRect().contains(e->position()) || list.isEmpty())
            return;
        disk_.setExpanded({list.first().id});
        disk_.setMode(DiskScanner::Mode::cleanup);
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        setCursor(reviewRect().contains(e->position()) && !groups().isEmpty() ? Qt::PointingHandCursor
                                                                              : Qt::ArrowCursor);
    }

private:
    DiskScanner& disk_;
    bool safe_;
};

// The largest folders, each on a violet bar as wide as its share of the first.
class LargestFoldersCard : public QWidget {
public:
    // The list arrives by value, so cutting it to seven rows leaves the report's own list as it
    // was. The cut drops the tail, which keeps the largest only as long as the list comes sorted
    // largest first.
    LargestFoldersCard(DiskScanner& disk, QList<DiskItem> items, QWidget* parent)
        : QWidget(parent), disk_(disk), items_(std::move(items)) {
        setFixedWidth(196);
        setMouseTracking(true);
        if (items_.size() > 7)
            items_.resize(7);
    }

    // Rows are 22 high at a pitch of 27, which leaves a gap of 5 between them: row 0 covers y 30
    // to 52 and row 1 covers 57 to 79.
    QRectF rowRect(int i) const { return QRectF(10, 30 + i * 27, width() - 20, 22); }
    // Gives -1 for the heading, the side margins, the gaps between rows and the space below the
    // last one; callers must check for it before indexing items_.
    int rowAt(QPointF pos) const {
        for (int i = 0; i < int(items_.size()); ++i)
            if (rowRect(i).contains(pos))
                return i;
        return -1;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintCardGround(p, rect());
        paintLine(p, QRectF(10, 10, width() - 20, 14), QStringLiteral("LARGEST FOLDERS"),
                  SectionLabel::font(), whiteAt(0.38));
        if (items_.isEmpty()) {
            paintLine(p, QRectF(10, 30, width() - 20, 16), QStringLiteral("No big folders"),
                      Symbols::systemFont(10.5, QFont::Normal), whiteAt(0.35));
            return;
        }
        // The first item sets the scale for the other bars. The lower bound of 1 prevents a
        // division by zero when its size is 0.
        const double largest = std::max<double>(double(items_.first().size), 1);
        for (int i = 0; i < int(items_.size()); ++i) {
            const QRectF row = rowRect(i);
            // A row is 176 wide here. With a first folder of 40 GB, one of 10 GB gets 44, while
            // one of 1 GB would get 4.4 and is raised to 20 so that its rounded ends still show.
            // The outer bound keeps a bar inside its row.
            const double barWidth =
                std::min(row.width(), std::max(row.width() * double(items_[i].size) / largest, 20.0));
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(Theme::lavender, 0.22));
            p.drawRoundedRect(QRectF(row.left(), row.top(), barWidth, row.height()), 6, 6);
            const QFont small = Symbols::systemFont(10.5, QFont::Normal);
            const QString size = DiskScanner::formatBytes(items_[i].size);
            const double sw = Symbols::tabularWidth(size, small);
            paintLine(p, row.adjusted(7, 0, -7 - sw - 4, 0), DiskText::lastComponent(items_[i].path),
                      Symbols::systemFont(11, QFont::Medium), Theme::text, Qt::AlignLeft | Qt::AlignVCenter,
                      Qt::ElideMiddle);
            paintLine(p, row.adjusted(0, 0, -7, 0), size, small, whiteAt(0.55),
                      Qt::AlignRight | Qt::AlignVCenter);
        }
    }

    bool event(QEvent* e) override {
        // The text depends on the row under the pointer, so the event is answered here instead of
        // through one fixed tool tip. Returning true keeps QWidget from handling it again.
        if (e->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(e);
            const int i = rowAt(help->pos());
            // Off the rows, a tip still open from an earlier row is taken down.
            if (i < 0) {
                QToolTip::hideText();
            } else {
                const QString& path = items_[i].path;
                QToolTip::showText(help->globalPos(),
                                   disk_.abbreviatePath(DiskText::parentFolder(path)) + u'/' +
                                       DiskText::lastComponent(path) +
                                       QStringLiteral(" \u00b7 show in file manager"),
                                   this);
            }
            return true;
        }
        return QWidget::event(e);
    }

    void mouseReleaseEvent(QMouseEvent* e) override {
        const int i = rowAt(e->position());
        if (i >= 0)
            disk_.showInFileManager(items_[i].path);
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        setCursor(rowAt(e->position()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

private:
    DiskScanner& disk_;
    QList<DiskItem> items_;
};

} // namespace

// Kinds with at least one byte, largest first. The bar's segments and the legend both read this
// list, which keeps their order the same. A kind absent from the map reads as 0 and is left out.
QList<std::pair<DiskKind, qint64>> listedKinds(const DiskReport& report) {
    QList<std::pair<DiskKind, qint64>> out;
    for (const DiskKind k : DiskKinds::all())
        if (report.byKind.value(k) >= 1)
            out.append({k, report.byKind.value(k)});
    // Stable, so kinds of equal size keep the order of DiskKinds::all().
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

// MARK: StorageCard

StorageCard::StorageCard(const DiskReport& report, QWidget* parent) : QWidget(parent), report_(report) {
    // The card widens with the page but keeps its height, since its contents are painted at fixed
    // vertical offsets.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QRectF StorageCard::barRect() const {
    return QRectF(11, 42, width() - 22, 9);
}

// The bar's pieces from left to right for a bar of the given width, each with its tool tip. Widths
// are shares of the whole volume, so free space is what stays uncovered at the right end. On a bar
// of 500 for a 1000 GB volume, a kind of 100 GB gets 50, and one of 1 GB would get 0.5 but is
// raised to 2 to stay visible.
QList<StorageCard::Segment> StorageCard::segments(double width) const {
    QList<Segment> out;
    // At least 1, as it is the divisor below and a report may carry a volume total of 0.
    const double total = double(std::max<qint64>(report_.volumeTotal, 1));
    const qint64 used = std::max<qint64>(report_.volumeTotal - report_.volumeFree, 0);
    // Used space the scan did not count. With 1000 GB in total, 400 free and 350 measured, 600 are
    // used and 250 lie outside. It is held at 0 when the scan measured more than the volume
    // reports as used.
    const qint64 outside = std::max<qint64>(used - report_.measured, 0);
    for (const auto& [kind, bytes] : listedKinds(report_))
        out.append({std::max(width * double(bytes) / total, 2.0), DiskKinds::color(kind),
                    DiskKinds::title(kind) + QStringLiteral(" \u00b7 ") + DiskScanner::formatBytes(bytes)});
    if (outside > 0)
        out.append({width * double(outside) / total, whiteAt(0.22),
                    QStringLiteral("System and everything outside the scan \u00b7 ") +
                        DiskScanner::formatBytes(outside)});
    return out;
}

std::pair<QString, QString> StorageCard::freeAndTotalTexts(qint64 free, qint64 total) {
    QString a = DiskScanner::formatBytes(free);
    QString b = DiskScanner::formatBytes(total);
    const qsizetype aSpace = a.lastIndexOf(u' ');
    const qsizetype bSpace = b.lastIndexOf(u' ');
    if (aSpace < 0 || bSpace < 0 || a.mid(aSpace) != b.mid(bSpace))
        return {a, b};
    // Places dropped as trailing zeros by one and kept by the other come back.
    const auto places = [](const QString& text, qsizetype space) {
        // Counts the digits between the full stop and the space before the unit: in "412.5 GB" the
        // stop is at 3 and the space at 5, which gives 1. Without a full stop it is 0.
        const qsizetype dot = text.left(space).indexOf(u'.');
        return dot < 0 ? 0 : space - dot - 1;
    };
    // The longer of the two decides, so padding only ever adds zeros and no digit is lost.
    const qsizetype want = std::max(places(a, aSpace), places(b, bSpace));
    const auto pad = [want, &places](QString& text, qsizetype space) {
        qsizetype have = places(text, space);
        if (have == want)
            return;
        // The number is split from its unit at the space found before padding. For "994 GB" with
        // one place wanted, "994" gains the stop and one zero, and " GB" is put back behind it.
        QString number = text.left(space);
        if (have == 0)
            number += u'.';
        number += QString(want - have, u'0');
        text = number + text.mid(space);
    };
    pad(a, aSpace);
    pad(b, bSpace);
    return {a, b};
}

void StorageCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintCardGround(p, rect());
    const qint64 used = std::max<qint64>(report_.volumeTotal - report_.volumeFree, 0);
    const QFont big = Symbols::systemFont(20, QFont::Bold, true);
    const auto [freeText, totalText] = freeAndTotalTexts(report_.volumeFree, report_.volumeTotal);
    // The top line is laid out from left to right by measured widths: the free text, then the
    // total, then the used text in whatever is left. Each start depends on the width before it.
    const double fw = QFontMetricsF(big).horizontalAdvance(freeText);
    paintLine(p, QRectF(11, 9, fw + 2, 26), freeText, big, Theme::text);
    const QFont mid = Symbols::systemFont(11.5, QFont::Normal);
    const QString ofText = QStringLiteral("free of ") + totalText;
    const double ow = QFontMetricsF(mid).horizontalAdvance(ofText);
    paintLine(p, QRectF(11 + fw + 8, 15, ow + 2, 18), ofText, mid, whiteAt(0.5));
    const QString usedText = DiskScanner::formatBytes(used) +
                             QStringLiteral(" used \u00b7 this scan measured ") +
                             DiskScanner::formatBytes(report_.measured);
    const double left = 11 + fw + 8 + ow + 8;
    paintLine(p, QRectF(left, 15, width() - 11 - left, 18), usedText,
              Symbols::systemFont(10.5, QFont::Normal), whiteAt(0.35), Qt::AlignRight | Qt::AlignVCenter);

    const QRectF bar = barRect();
    // The segments are plain rectangles; the clip gives the bar its round ends and cuts off any
    // excess that the minimum widths and the gaps add up to.
    QPainterPath capsule;
    capsule.addRoundedRect(bar, bar.height() / 2, bar.height() / 2);
    p.save();
    p.setClipPath(capsule);
    p.fillRect(bar, whiteAt(0.06));
    double x = bar.left();
    // The step of the segment's width plus 1.5 is repeated in event(), and the two must stay equal
    // or the tool tips drift away from the colours.
    for (const Segment& s : segments(bar.width())) {
        p.fillRect(QRectF(x, bar.top(), s.width, bar.height()), s.color);
        x += s.width + 1.5;
    }
    // Lifts the clip; the legend lies below the bar and would otherwise not appear.
    p.restore();

    double lx = 11;
    const QFont legend = Symbols::systemFont(10, QFont::Normal);
    const QList<std::pair<DiskKind, qint64>> kinds = listedKinds(report_);
    // The legend names the six largest kinds at most; smaller ones can still be read from the tool
    // tips of their segments.
    for (qsizetype i = 0; i < std::min<qsizetype>(6, kinds.size()); ++i) {
        const auto& [kind, bytes] = kinds[i];
        p.setPen(Qt::NoPen);
        p.setBrush(DiskKinds::color(kind));
        p.drawEllipse(QRectF(lx, 63 + 4, 6, 6));
        lx += 10;
        const QString title = DiskKinds::title(kind);
        const double tw = QFontMetricsF(legend).horizontalAdvance(title);
        paintLine(p, QRectF(lx, 63, tw + 2, 14), title, legend, whiteAt(0.6));
        lx += tw + 4;
        const QString size = DiskScanner::formatBytes(bytes);
        const double sw = Symbols::tabularWidth(size, legend);
        paintLine(p, QRectF(lx, 63, sw + 2, 14), size, legend, whiteAt(0.4));
        lx += sw + 12;
    }
}

// Finds the segment under the pointer by walking the same widths and gaps as the painting. A
// position in a gap or over free space matches none and hides the tip.
bool StorageCard::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QRectF bar = barRect();
        double x = bar.left();
        // The bar is only 9 high, so 3 more above and below count as a hit.
        if (bar.adjusted(0, -3, 0, 3).contains(help->pos()))
            for (const Segment& s : segments(bar.width())) {
                if (help->pos().x() >= x && help->pos().x() <= x + s.width) {
                    QToolTip::showText(help->globalPos(), s.help, this);
                    return true;
                }
                x += s.width + 1.5;
            }
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

// MARK: DiskFileRow

DiskFileRow::DiskFileRow(DiskScanner& disk, const DiskItem& item, bool compact, QWidget* parent)
    : DiskHoverRow(parent), disk_(disk), item_(item), compact_(compact),
      folder_(QFileInfo(item.path).isDir()) {
    setFixedHeight(compact ? 26 : 30);
    setToolTip(QStringLiteral("Show in file manager"));
    setCursor(Qt::PointingHandCursor);
}

// Only items below the home folder get the trash button; for others the whole row opens the file
// manager.
bool DiskFileRow::offersTrash() const {
    return disk_.belowHome(item_.path);
}

// The button sits left of the size, so it shifts with the width of the size text. In a row 300
// wide with a size of 50, it spans 219 to 237 and the size starts at 244. The font must match the
// one the size is painted with.
QRectF DiskFileRow::trashRect() const {
    const QFont small = Symbols::systemFont(10.5, QFont::Normal);
    const double sw = Symbols::tabularWidth(DiskScanner::formatBytes(item_.size), small);
    return QRectF(width() - 6 - sw - 7 - 18, (height() - 18) / 2, 18, 18);
}

// A press that is dragged off the row before the release does nothing. The trash applies under the
// same condition as its symbol is painted, so a click at that spot without the symbol shows the
// file instead.
void DiskFileRow::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint()))
        return;
    if (hover_ && offersTrash() && trashRect().contains(e->position()))
        disk_.confirmTrash(item_);
    else
        disk_.showInFileManager(item_.path);
}

void DiskFileRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (hoverAmount() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(whiteAt(std::clamp(0.07 * hoverAmount(), 0.0, 1.0)));
        p.drawRoundedRect(rect(), 7, 7);
    }
    Symbols::draw(p, QRectF(6, (height() - 16) / 2, 16, 16),
                  folder_ ? QStringLiteral("folder") : QStringLiteral("doc"), 14, QFont::Normal,
                  whiteAt(0.6));
    const QFont small = Symbols::systemFont(10.5, QFont::Normal);
    const QString size = DiskScanner::formatBytes(item_.size);
    const double sw = Symbols::tabularWidth(size, small);
    // The right limit of the name, moved further left while the trash symbol shows so that the two
    // don't overlap: from 240 to 215 in a row 300 wide with a size of 50.
    double right = width() - 6 - sw - 4;
    if (hover_ && offersTrash()) {
        Symbols::draw(p, trashRect(), QStringLiteral("trash"), 10, QFont::DemiBold, whiteAt(0.55));
        right = trashRect().left() - 4;
    }
    const double x = 6 + 16 + 7;
    // A compact row shows its folder only under the pointer. The row's height is fixed, so the
    // second line appears without moving the rows below.
    const bool twoLines = !compact_ || hover_;
    const QFont name = Symbols::systemFont(11, QFont::Medium);
    if (twoLines) {
        // Cutting the name in the middle keeps its extension readable; the folder line is cut at
        // the left, which keeps the nearest folders.
        paintLine(p, QRectF(x, height() / 2 - 13, right - x, 14), DiskText::lastComponent(item_.path), name,
                  Theme::text, Qt::AlignLeft | Qt::AlignVCenter, Qt::ElideMiddle);
        paintLine(p, QRectF(x, height() / 2, right - x, 12),
                  disk_.abbreviatePath(DiskText::parentFolder(item_.path)),
                  Symbols::systemFont(9.5, QFont::Normal), whiteAt(0.35), Qt::AlignLeft | Qt::AlignVCenter,
                  Qt::ElideLeft);
    } else {
        paintLine(p, QRectF(x, 0, right - x, height()), DiskText::lastComponent(item_.path), name,
                  Theme::text, Qt::AlignLeft | Qt::AlignVCenter, Qt::ElideMiddle);
    }
    paintLine(p, QRectF(width() - 6 - sw - 2, 0, sw + 2, height()), size, small, whiteAt(0.55),
              Qt::AlignRight | Qt::AlignVCenter);
}

// MARK: DiskOverview

DiskOverview::DiskOverview(DiskScanner& disk, QWidget* parent) : QWidget(parent), disk_(disk) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    layout_ = outer;
    // A change signal with an unchanged version leaves the widgets alone, and with them the scroll
    // position of the file list.
    connect(&disk, &DiskScanner::changed, this, [this] {
        if (disk_.version() != version_)
            rebuild();
    });
    rebuild();
}

// Notes the version before anything else, so even a pass without a report counts as done and the
// next one waits for a new version.
void DiskOverview::rebuild() {
    version_ = disk_.version();
    // The whole content is made anew: its lists are the report's.
    delete content_;
    // Deleting the old content took its children along and removed it from the layout, so the new
    // widget takes its place there.
    content_ = new QWidget(this);
    layout_->addWidget(content_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (!disk_.report())
        return;
    QWidget* self = content_;
    const DiskReport& r = *disk_.report();
    column->addWidget(new StorageCard(r, self));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* summaries = new QVBoxLayout;
    summaries->setSpacing(8);
    // Equal stretch lets the two summaries share the row's height evenly.
    summaries->addWidget(new SummaryCard(disk_, true, self), 1);
    summaries->addWidget(new SummaryCard(disk_, false, self), 1);
    row->addLayout(summaries);
    row->addWidget(new LargestFoldersCard(disk_, r.largestFolders, self));

    auto* files = new Card(Theme::card, self);
    auto* filesLayout = new QVBoxLayout(files);
    filesLayout->setContentsMargins(10, 10, 10, 10);
    filesLayout->setSpacing(4);
    filesLayout->addWidget(new SectionLabel(QStringLiteral("Biggest files"), files));
    if (r.biggestFiles.isEmpty()) {
        auto* none = styledLabel(new QLabel(QStringLiteral("No big files"), files),
                                 Symbols::systemFont(10.5, QFont::Normal), whiteAt(0.35));
        filesLayout->addWidget(none);
    }
    QScrollArea* scroll = quietScrollArea(files);
    auto* list = new QWidget(scroll);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(1);
    for (const DiskItem& item : r.biggestFiles)
        listLayout->addWidget(new DiskFileRow(disk_, item, true, list));
    // Takes up the spare height, so a short list stays at the top with its rows together.
    listLayout->addStretch(1);
    scroll->setWidget(list);
    filesLayout->addWidget(scroll, 1);
    // The only stretch in this row: the summaries and the folder card have fixed widths, and the
    // file list gets all the rest.
    row->addWidget(files, 1);
    column->addLayout(row, 1);
}
