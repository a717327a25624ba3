/*
 * Draws and drives the duplicates page: a start screen with a size choice, a progress screen and
 * the list of sets found. The search state lives in the DiskScanner; clicks call into it, and its
 * changed signal brings refresh(), which picks the screen from the search phase and rewrites the
 * texts. A set is a self-painted row whose paint, click and tooltip code rely on the same offsets,
 * so a change to one has to be made in the others. The page owns the ids of the open sets, which
 * the rows hold by reference.
 */
#include "disk/DiskDuplicates.h"
#include "ui/Format.h"

#include "disk/DiskControls.h"
#include "disk/DiskScanner.h"
#include "ui/SpringValue.h"
#include "ui/Symbols.h"
#include "ui/TextButton.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

constexpr int headerHeight = 42;
constexpr int lineHeight = 24;

// Two rounded squares, one solid and one dashed, stacked off-centre.
class DupArtwork : public QWidget {
public:
    explicit DupArtwork(QWidget* parent) : QWidget(parent) { setFixedSize(96, 96); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The square is inset by half the 3 pixel pen on each side, so the stroke stays within its
        // 44 pixel box. Shifted by 8 either way, both boxes still fit the fixed 96 pixel widget.
        const QRectF square(26 + 1.5, 26 + 1.5, 44 - 3, 44 - 3);
        p.setPen(QPen(Theme::jade, 3));
        p.drawRoundedRect(square.translated(-8, -8), 10.5, 10.5);
        QPen dashed(Theme::jade, 3);
        // Qt counts dash lengths in pen widths, hence the division: 7/3 at a pen width of 3 is a 7
        // pixel dash, and 5/3 a 5 pixel gap.
        dashed.setDashPattern({7.0 / 3, 5.0 / 3});
        p.setPen(dashed);
        p.drawRoundedRect(square.translated(8, 8), 10.5, 10.5);
    }
};

// A thin progress bar in the accent.
class LinearProgress : public QWidget {
public:
    explicit LinearProgress(QWidget* parent) : QWidget(parent) { setFixedSize(260, 4); }
    void setFraction(double f) {
        // Clamped because paintEvent() multiplies the width by it; a count that runs past its
        // total would otherwise draw beyond the track.
        fraction_ = std::clamp(f, 0.0, 1.0);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(whiteAt(0.1));
        p.drawRoundedRect(rect(), 2, 2);
        p.setBrush(Theme::jade);
        p.drawRoundedRect(QRectF(0, 0, width() * fraction_, height()), 2, 2);
    }

private:
    double fraction_ = 0;
};

} // namespace

// MARK: DupGroupRow

DupGroupRow::DupGroupRow(DiskScanner& disk, const DupGroup& group, QSet<QString>& open, QWidget* parent)
    : QWidget(parent), disk_(disk), group_(group), open_(open),
      opening_(new SpringValue(this, springSnappy(), open.contains(group.id()) ? 1.0 : 0.0)) {
    // Turns the spring's value into progress from fromHeight_ to toHeight_, whichever way the row
    // is going. Closing three files runs from 120 to 42: at a value of 0.25 the progress is 0.75
    // and the height 120 - 58.5, rounded to 62. The lower bound keeps the header whole if the
    // spring overshoots.
    connect(opening_, &SpringValue::changed, this, [this] {
        const double x = isOpen() ? opening_->value() : 1.0 - opening_->value();
        setFixedHeight(
            std::max(int(headerHeight), int(std::lround(fromHeight_ + (toHeight_ - fromHeight_) * x))));
    });
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The spring was created at its end value, so a row built for an open set starts at full
    // height without animating.
    setFixedHeight(sizeHint().height());
}

double DupGroupRow::openAmount() const {
    return opening_->value();
}

QSize DupGroupRow::sizeHint() const {
    // An open row adds one line for each file and 6 pixels of bottom padding: three files give 42
    // + 72 + 6 = 120. This reads the open set and not the spring, so it gives the height the row
    // is heading for.
    return QSize(300, headerHeight + (isOpen() ? int(group_.files.size()) * lineHeight + 6 : 0));
}

// Compares the set's removable copies with the scanner's staged paths. With three removable
// copies, none staged gives false, three give true, and one or two give an empty optional. A set
// with nothing removable counts as off, so it can't pass for fully staged on 0 == 0.
std::optional<bool> DupGroupRow::stageState() const {
    const QList<DupFile> removable = group_.removable();
    int staged = 0;
    for (const DupFile& f : removable)
        if (disk_.staged().contains(f.path))
            ++staged;
    if (removable.isEmpty() || staged == 0)
        return false;
    if (staged == removable.size())
        return true;
    return std::nullopt;
}

QString DupGroupRow::pillText() const {
    // The mixed state reads the same as the off state, since a click stages what is left in both
    // cases.
    return stageState() == std::optional<bool>(true) ? QStringLiteral("Staged")
                                                     : QStringLiteral("Stage the rest");
}

QRectF DupGroupRow::pillRect() const {
    // The width follows the current text, so the pill changes size with stageState(). Painting and
    // clicks both ask here, which keeps the target on what is drawn. From the right edge come a 10
    // pixel margin, 12 for the chevron and a 10 pixel gap.
    const double w =
        QFontMetricsF(Symbols::systemFont(10.5, QFont::DemiBold)).horizontalAdvance(pillText()) + 18;
    return QRectF(width() - 10 - 12 - 10 - w, (headerHeight - 22) / 2.0, w, 22);
}

QRectF DupGroupRow::tickRect(int line) const {
    return QRectF(10 + 12, headerHeight + line * lineHeight + 5, 14, 14);
}

bool DupGroupRow::event(QEvent* e) {
    if (e->type() != QEvent::ToolTip)
        return QWidget::event(e);
    auto* help = static_cast<QHelpEvent*>(e);
    const QPointF pos = help->pos();
    // The cast truncates towards zero, so a position just above the first line would also give 0.
    // The test of pos.y() against headerHeight below keeps header positions out.
    const int line = int((pos.y() - headerHeight) / lineHeight);
    QString tip;
    if (isOpen() && pos.y() > headerHeight && line < group_.files.size()) {
        // The last 30 pixels belong to the magnifier, as in mouseReleaseEvent(). The zone for the
        // clone's tip is a fixed 90 pixels, close to the painted badge but not measured from its
        // text.
        if (pos.x() > width() - 10 - 20)
            tip = QStringLiteral("Show in file manager");
        else if (group_.files[line].clone && pos.x() > width() - 10 - 20 - 8 - 90)
            tip = QStringLiteral("Shares its storage with the kept copy, so removing it frees nothing");
    }
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, this);
    // Reports the tooltip event as handled even when there is no text, so it doesn't travel on to
    // the parent widget.
    return true;
}

void DupGroupRow::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    const QPointF pos = e->position();
    if (pos.y() <= headerHeight) {
        if (pillRect().contains(pos)) {
            // Only a fully staged set is unstaged; from the off or the mixed state the click
            // stages the set.
            disk_.setStaged(group_, stageState() != std::optional<bool>(true));
        } else {
            // The height is read before the open set changes and the target height after it,
            // because sizeHint() depends on that set. Both fields have to be in place before
            // setTarget(), as the handler of the spring's changed signal reads them.
            const int from = height();
            if (!open_.remove(group_.id()))
                open_.insert(group_.id());
            // The set's height and chevron follow springSnappy from where
            // they are.
            fromHeight_ = from;
            toHeight_ = sizeHint().height();
            opening_->setTarget(isOpen() ? 1.0 : 0.0);
            // Without a running animation no further change would bring the row to its height, so
            // it is set at once.
            if (!opening_->moving())
                setFixedHeight(toHeight_);
            update();
        }
        return;
    }
    const int line = int((pos.y() - headerHeight) / lineHeight);
    // The 6 pixels of padding under the last file can work out to a line past the end, and a click
    // there does nothing.
    if (line < 0 || line >= group_.files.size())
        return;
    const QString& path = group_.files[line].path;
    if (pos.x() > width() - 10 - 20)
        disk_.showInFileManager(path);
    else if (line > 0 && pos.x() < 10 + 40)
        disk_.toggleStaged(path);
}

void DupGroupRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintRoundedPanel(p, rect(), 12, whiteAt(isOpen() ? 0.06 : 0.04), whiteAt(0.05));
    // A set must hold at least one file; its name and size stand for the whole set.
    const DupFile& first = group_.files.first();
    Symbols::draw(p, QRectF(10, 11, 20, 20), QStringLiteral("doc"), 17, QFont::Normal, whiteAt(0.6));
    const QFont sizeFont = Symbols::systemFont(12, QFont::DemiBold, true);
    const QString reclaim = DiskScanner::formatBytes(group_.reclaimable());
    const double rw = Symbols::tabularWidth(reclaim, sizeFont);
    const QRectF pill = pillRect();
    // The header is laid out from the right: chevron, pill, reclaimable size, and then whatever
    // width is left for the name and the count. A wider pill or size shortens the name, which is
    // elided in the middle so its ending stays readable.
    const double textRight = pill.left() - 10 - rw - 6;
    paintLine(p, QRectF(40, 6, textRight - 40, 16), DiskText::lastComponent(first.path),
              Symbols::systemFont(12, QFont::DemiBold), Theme::text, Qt::AlignLeft | Qt::AlignVCenter,
              Qt::ElideMiddle);
    paintLine(p, QRectF(40, 22, textRight - 40, 14),
              formatCount(group_.files.size(), QStringLiteral("copy"), QStringLiteral("copies")) +
                  QStringLiteral(" \u00b7 ") +
                  DiskScanner::formatBytes(first.size) + QStringLiteral(" each"),
              Symbols::systemFont(10, QFont::Normal), whiteAt(0.4));
    paintLine(p, QRectF(pill.left() - 10 - rw - 2, 0, rw + 2, headerHeight), reclaim, sizeFont,
              group_.reclaimable() >= 1 ? Theme::jade : whiteAt(0.4),
              Qt::AlignRight | Qt::AlignVCenter);
    const bool staged = stageState() == std::optional<bool>(true);
    paintCapsule(p, pill, staged ? Theme::jade : withOpacity(Theme::jade, 0.14), Qt::transparent);
    paintLine(p, pill, pillText(), Symbols::systemFont(10.5, QFont::DemiBold),
              staged ? QColor(Qt::black) : Theme::jade, Qt::AlignCenter);
    // The origin moves to the chevron's centre so that it turns on the spot. At 0 it points right
    // and at 1, after 90 degrees, down; restore() puts the coordinates back for the file lines.
    p.save();
    p.translate(QPointF(width() - 10 - 6, headerHeight / 2.0));
    p.rotate(90 * opening_->value());
    Symbols::draw(p, QRectF(-6, -6, 12, 12), QStringLiteral("chevron.right"), 9.5, QFont::Bold, whiteAt(0.4));
    p.restore();
    // The open set changes at the click, so a closing row drops its file lines at once while its
    // height is still shrinking.
    if (!isOpen())
        return;
    for (int i = 0; i < int(group_.files.size()); ++i) {
        const DupFile& f = group_.files[i];
        const double y = headerHeight + i * lineHeight;
        if (i == 0) {
            const QRectF badge(10 + 2, y + 4.5, 36, 15);
            paintCapsule(p, badge, whiteAt(0.8), Qt::transparent);
            QFont keep = Symbols::systemFont(8.5, QFont::Black);
            keep.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
            paintLine(p, badge, QStringLiteral("KEEP"), keep, Qt::black, Qt::AlignCenter);
        } else {
            // A single file is either staged or not, so the mixed look of the circle can't occur
            // here.
            paintCheckCircle(p, tickRect(i), disk_.staged().contains(f.path), Theme::jade);
        }
        // The right limit for the path starts left of the magnifier and moves further left when a
        // clone badge takes its place in the line.
        double right = width() - 10 - 20;
        if (f.clone) {
            const QFont cloneFont = Symbols::systemFont(9, QFont::DemiBold);
            // Reflinked copies: the counterpart of the other platform's clones.
            const QString label = QStringLiteral("Reflink clone");
            const double cw = QFontMetricsF(cloneFont).horizontalAdvance(label) + 10;
            const QRectF badge(right - 8 - cw, y + 4.5, cw, 15);
            paintCapsule(p, badge, whiteAt(0.08), Qt::transparent);
            paintLine(p, badge, label, cloneFont, whiteAt(0.5), Qt::AlignCenter);
            right = badge.left() - 8;
        }
        // Elided on the left, so a long path loses its leading folders and keeps the file name.
        // The text starts at x = 58, which is why 58 is taken off the width.
        paintLine(p, QRectF(10 + 48, y, right - 58, lineHeight),
                  disk_.abbreviatePath(DiskText::parentFolder(f.path)) + u'/' +
                      DiskText::lastComponent(f.path),
                  Symbols::systemFont(10.5, QFont::Normal), whiteAt(0.7), Qt::AlignLeft | Qt::AlignVCenter,
                  Qt::ElideLeft);
        Symbols::draw(p, QRectF(width() - 10 - 16, y + 4, 16, 16), QStringLiteral("magnifyingglass"), 9.5,
                      QFont::DemiBold, whiteAt(0.45));
    }
}

// MARK: DiskDuplicates

const QList<std::pair<QString, qint64>>& DiskDuplicates::sizeOptions() {
    // The sizes are binary, 100 KB being 100 * 1024 = 102400. A chip is shown as selected on an
    // exact match with the scanner's minimum, so a minimum outside this list selects none.
    static const QList<std::pair<QString, qint64>> options{{QStringLiteral("100 KB"), 102400},
                                                           {QStringLiteral("1 MB"), 1048576},
                                                           {QStringLiteral("10 MB"), 10485760},
                                                           {QStringLiteral("100 MB"), 104857600}};
    return options;
}

DiskDuplicates::DiskDuplicates(DiskScanner& disk, QWidget* parent) : QWidget(parent), disk_(disk) {
    stack_ = new QStackedLayout(this);
    // The order of adding gives the pages the indices 0, 1 and 2 that refresh() switches between
    // and screen() returns. The pages also have to exist before the first refresh(), which writes
    // to their labels and buttons.
    stack_->addWidget(makeStart());
    stack_->addWidget(makeProgress());
    stack_->addWidget(makeResults());
    connect(&disk, &DiskScanner::changed, this, &DiskDuplicates::refresh);
    refresh();
}

int DiskDuplicates::screen() const {
    return stack_->currentIndex();
}

QWidget* DiskDuplicates::makeStart() {
    auto* page = new QWidget(this);
    auto* outer = new QHBoxLayout(page);
    outer->addStretch(1);
    outer->addWidget(new DupArtwork(page));
    outer->addSpacing(28);
    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    column->addStretch(1);
    column->addWidget(textLabel(QStringLiteral("Duplicates"), {{19, QFont::Bold}, Theme::text}, page));
    QLabel* blurb = textLabel(
        QStringLiteral("Find files that exist twice and keep one. Every match is confirmed byte for "
                       "byte, so a match is a real match, never a guess from a name."),
        {{12, QFont::Normal}, whiteAt(0.55)}, page);
    blurb->setWordWrap(true);
    blurb->setMaximumWidth(400);
    column->addWidget(blurb);
    auto* features = new QVBoxLayout;
    features->setSpacing(5);
    const std::pair<const char*, const char*> lines[] = {
        {"checkmark.seal", "Two quick passes, then a full SHA-256 to confirm"},
        {"square.on.square", "Keep the first copy, stage the rest in one click"},
        {"link", "Reflink clones and hard links recognised and left alone"},
    };
    for (const auto& [symbol, line] : lines)
        features->addLayout(featureLine(QString::fromLatin1(symbol), QString::fromUtf8(line), page));
    column->addLayout(features);
    auto* sizes = new QHBoxLayout;
    sizes->setSpacing(6);
    sizes->addWidget(textLabel(QStringLiteral("Files over"), {{11, QFont::Normal}, whiteAt(0.45)}, page));
    for (const auto& [label, bytes] : sizeOptions()) {
        const qint64 value = bytes;
        auto* chip = new Chip(
            label, std::nullopt, disk_.dupMinSize() == value, Theme::jade,
            [this, value] { disk_.setDupMinSize(value); }, page);
        // refresh() reads this property back to tell which chip matches the scanner's minimum, so
        // its name and its type must agree there.
        chip->setProperty("bytes", value);
        chips_.append(chip);
        sizes->addWidget(chip);
    }
    sizes->addStretch(1);
    column->addLayout(sizes);
    column->addSpacing(2);
    auto* findRow = new QHBoxLayout;
    findRow->addWidget(diskActionButton(
        QStringLiteral("Find"), QStringLiteral("square.on.square"), Theme::jade, true,
        [this] { disk_.findDuplicates(); }, page));
    findRow->addStretch(1);
    column->addLayout(findRow);
    column->addStretch(1);
    outer->addLayout(column);
    outer->addStretch(1);
    return page;
}

QWidget* DiskDuplicates::makeProgress() {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(12);
    column->addStretch(1);
    auto* bar = new LinearProgress(page);
    // refresh() finds the two labels below by their object names and the bar by its type. Renaming
    // a label, or adding a second bar to this page, would break that lookup.
    bar->setObjectName(QStringLiteral("bar"));
    column->addWidget(bar, 0, Qt::AlignHCenter);
    QLabel* step = textLabel(QString(), {{13, QFont::DemiBold}, Theme::text}, page);
    step->setObjectName(QStringLiteral("step"));
    column->addWidget(step, 0, Qt::AlignHCenter);
    QLabel* count = textLabel(QString(), {{11, QFont::Normal}, whiteAt(0.45)}, page);
    count->setObjectName(QStringLiteral("count"));
    column->addWidget(count, 0, Qt::AlignHCenter);
    column->addStretch(1);
    progress_ = page;
    return page;
}

QWidget* DiskDuplicates::makeResults() {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(4, 0, 4, 0);
    header->setSpacing(8);
    title_ = textLabel(QString(), {{12, QFont::Bold}, Theme::text}, page);
    subtitle_ = textLabel(QString(), {{10.5, QFont::Normal}, whiteAt(0.4)}, page);
    header->addWidget(title_, 0, Qt::AlignBaseline);
    header->addWidget(subtitle_, 0, Qt::AlignBaseline);
    header->addStretch(1);
    auto* again = new TextButton(QStringLiteral("Search again"), {.text = {10.5, QFont::DemiBold}, .color = Theme::jade},
                                 [this] { disk_.resetDuplicates(); }, page);
    again->setCursor(Qt::PointingHandCursor);
    header->addWidget(again);
    column->addLayout(header);
    // This text and the scroll area share the same stretch and take turns: refresh() shows one and
    // hides the other, depending on whether there are sets.
    none_ = textLabel(QString(), {{12, QFont::Normal}, whiteAt(0.45)}, page);
    none_->setAlignment(Qt::AlignCenter);
    column->addWidget(none_, 1);
    scroll_ = quietScrollArea(page);
    column->addWidget(scroll_, 1);
    footer_ = new QWidget(page);
    auto* footer = new QHBoxLayout(footer_);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(10);
    footer->addWidget(textLabel(QStringLiteral("The first copy of each always stays."),
                                {{10.5, QFont::Normal}, whiteAt(0.35)}, footer_));
    footer->addStretch(1);
    footer->addWidget(new EmptyTrashButton(disk_, footer_));
    // Created without a title; refresh() writes it, since it depends on what is staged.
    move_ = diskActionButton(
        QString(), QStringLiteral("trash"), Theme::jade, true,
        [this] { disk_.confirmTrashDuplicates(); }, footer_);
    footer->addWidget(move_);
    column->addWidget(footer_);
    return page;
}

// Replaces the rows with new ones for the current sets. The version is noted so that refresh() can
// tell when the list is out of date, and the scroll position is read before the old list goes. The
// new rows share open_, so sets whose ids are still in it come back open.
void DiskDuplicates::rebuildList() {
    version_ = disk_.version();
    const int scrolled = scroll_->verticalScrollBar()->value();
    auto* list = new QWidget;
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    for (const DupGroup& g : disk_.dupGroups())
        layout->addWidget(new DupGroupRow(disk_, g, open_, list));
    layout->addStretch(1);
    // The scroll area takes ownership of the new list and deletes the previous one together with
    // its rows.
    scroll_->setWidget(list);
    scroll_->verticalScrollBar()->setValue(scrolled);
}

QString DiskDuplicates::titleText(qsizetype sets) {
    if (sets == 0)
        return QStringLiteral("No duplicates");
    return formatCount(sets, QStringLiteral("set"), QStringLiteral("sets")) + QStringLiteral(" of duplicates");
}

// Runs once at construction and again on each change of the scanner. The idle and running phases
// return early; any other phase shows the results.
void DiskDuplicates::refresh() {
    for (Chip* chip : chips_)
        chip->setSelected(chip->property("bytes").toLongLong() == disk_.dupMinSize());
    const DiskScanner::DupPhase& phase = disk_.dupPhase();
    if (std::holds_alternative<DiskScanner::Idle>(phase)) {
        stack_->setCurrentIndex(0);
        return;
    }
    if (const auto* running = std::get_if<DiskScanner::Running>(&phase)) {
        stack_->setCurrentIndex(1);
        // A total below 1 means there is nothing to divide by yet, so the bar stays empty and the
        // count reads "Getting ready". With 30 of 120 done the fraction is 0.25.
        progress_->findChild<LinearProgress*>()->setFraction(
            running->of < 1 ? 0.0 : double(running->done) / running->of);
        progress_->findChild<QLabel*>(QStringLiteral("step"))->setText(running->step);
        const QLocale locale;
        progress_->findChild<QLabel*>(QStringLiteral("count"))
            ->setText(running->of < 1 ? QStringLiteral("Getting ready")
                                      : locale.toString(running->done) + QStringLiteral(" of ") +
                                            formatCount(locale.toString(running->of), running->of,
                                                        QStringLiteral("file"), QStringLiteral("files")));
        return;
    }
    stack_->setCurrentIndex(2);
    const QList<DupGroup>& sets = disk_.dupGroups();
    qint64 total = 0;
    for (const DupGroup& g : sets)
        total += g.reclaimable();
    title_->setText(titleText(sets.size()));
    subtitle_->setText(DiskScanner::formatBytes(total) + QStringLiteral(" you could get back"));
    none_->setText(QStringLiteral("Every file over ") + DiskScanner::formatBytes(disk_.dupMinSize()) +
                   QStringLiteral(" in your home folder is one of a kind."));
    none_->setVisible(sets.isEmpty());
    scroll_->setVisible(!sets.isEmpty());
    footer_->setVisible(!sets.isEmpty());
    // Rows are rebuilt only when the scanner's version has moved on. Otherwise a repaint is
    // enough, because they read the staged paths afresh while painting; this also leaves a running
    // open or close animation alone.
    if (disk_.version() != version_)
        rebuildList();
    else if (scroll_->widget())
        for (QWidget* row : scroll_->widget()->findChildren<DupGroupRow*>())
            row->update();
    const qsizetype staged = disk_.staged().size();
    // With nothing staged the button is disabled and its title serves as a hint; otherwise it
    // gives the number of files and their size. While the trashing runs it is busy and can't be
    // pressed a second time.
    move_->setText(staged == 0 ? QStringLiteral("Stage copies to remove")
                               : QStringLiteral("Move ") + QString::number(staged) +
                                     QStringLiteral(" to Trash \u00b7 ") +
                                     DiskScanner::formatBytes(disk_.stagedBytes()));
    move_->setBusy(disk_.trashing());
    move_->setEnabled(staged > 0 && !disk_.trashing());
}
