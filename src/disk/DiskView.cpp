/*
 * Builds the page of the Disk tab: a bar of mode chips, status text and icon buttons above a
 * milestone card and a stack of pages. Clicks call the DiskScanner, its changed signal runs
 * refresh, and refresh sets the controls again from the scanner's present state. confirmChanged
 * runs showConfirm, which lays a card over the whole view. The start page is made in the
 * constructor, the other pages when refresh first needs them. The cleared pill and the milestone
 * card also listen to Cleared themselves and come and go through showInLayout.
 */
#include "disk/DiskView.h"
#include "ui/Format.h"

#include "disk/Cleared.h"
#include "disk/DiskCleanup.h"
#include "disk/DiskControls.h"
#include "disk/DiskDuplicates.h"
#include "disk/DiskOverview.h"
#include "disk/DiskScanner.h"
#include "ui/Controls.h"
#include "ui/Motion.h"
#include "ui/Spring.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/Transition.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A small spinner that turns only while shown.
class MiniSpinner : public QWidget {
public:
    explicit MiniSpinner(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
        setFixedSize(14, 14);
        timer_->setInterval(80);
        connect(timer_, &QTimer::timeout, this, [this] {
            // Twelve steps of 80 ms, so the cycle repeats about every second; step_ stays within 0
            // to 11.
            step_ = (step_ + 1) % 12;
            update();
        });
    }

protected:
    void showEvent(QShowEvent*) override { timer_->start(); }
    void hideEvent(QHideEvent*) override { timer_->stop(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintSpinner(p, rect(), step_, whiteAt(0.6));
    }

private:
    QTimer* timer_;
    int step_ = 0;
};

// The emblem of the start page: the drive on a faint accent disc; it
// pulses while a scan runs, and its timer runs only then and while shown.
class DriveEmblem : public QWidget {
public:
    explicit DriveEmblem(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
        setFixedSize(96, 96);
        timer_->setInterval(50);
        connect(timer_, &QTimer::timeout, this, [this] {
            // Twenty ticks a second add 0.05 each, so phase_ counts roughly in seconds and the
            // cosine in paintEvent goes round once per 1.0.
            phase_ += 0.05;
            update();
        });
    }
    void setPulsing(bool pulsing) {
        // DiskView::refresh calls this on each change, so a running scan passes the same value
        // again and again; without this return each call would set phase_ back and the pulse would
        // never get going.
        if (pulsing_ == pulsing)
            return;
        pulsing_ = pulsing;
        phase_ = 0;
        // While the emblem is hidden the timer stays off; showEvent starts it later from pulsing_.
        pulsing_&& isVisible() ? timer_->start() : timer_->stop();
        update();
    }

protected:
    void showEvent(QShowEvent*) override {
        if (pulsing_)
            timer_->start();
    }
    void hideEvent(QHideEvent*) override { timer_->stop(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(Theme::jade, 0.12));
        p.drawEllipse(rect());
        // One pulse a second: the symbol fades to half and back.
        const double opacity = pulsing_ ? 0.75 + 0.25 * std::cos(phase_ * 2 * M_PI) : 1.0;
        Symbols::draw(p, rect(), QStringLiteral("internaldrive"), 38, QFont::Light,
                      withOpacity(Theme::jade, opacity));
    }

private:
    QTimer* timer_;
    bool pulsing_ = false;
    double phase_ = 0;
};

// Shows or hides `view`, a part of its parent's layout, with `t`: the layout
// places it first so it arrives where it will stay.
void showInLayout(QWidget* view, bool shown, const ViewTransition& t) {
    // Only a real change gets a transition. A view already in the wanted state, or one that is to
    // be shown and is out of sight only because an ancestor is hidden (neither isVisible nor
    // isHidden), just has its flag set, so repeated refreshes do not replay the animation.
    if (view->isVisible() == shown || view->isHidden() != shown) {
        view->setVisible(shown);
        return;
    }
    if (!shown) {
        // Called before hide, while the view is still on screen in its old place.
        transitions::leave(view, t);
        view->hide();
        return;
    }
    // show alone only asks for a new layout later; activate does it now, so the view has its final
    // geometry before arrive is called.
    view->show();
    if (QWidget* parent = view->parentWidget(); parent && parent->layout())
        parent->layout()->activate();
    transitions::arrive(view, t);
}

// The confirmation card's arrival and leaving: from 0.96 with a fade, quick.
ViewTransition confirmTransition() {
    ViewTransition t = ViewTransition::grow(0.96);
    t.timing = ViewTransition::Timing::quick;
    return t;
}

// Shortens a count for the status line: 999 stays as it is, 1500 becomes 1.5K, 12345 becomes 12K
// and 2000000 becomes 2M. Beyond B there is no further unit, so larger counts just get more
// digits.
QString compactCount(qint64 n) {
    const QLocale locale;
    if (n < 1000)
        return locale.toString(n);
    const char* units[] = {"K", "M", "B"};
    double v = double(n);
    int unit = -1;
    while (v >= 1000 && unit < 2) {
        v /= 1000;
        ++unit;
    }
    // From 10 up the value is cut, not rounded: 999999 is 999.999 thousands and shows as 999K,
    // where rounding would give 1000K.
    QString number = v < 10 ? locale.toString(v, 'f', 1) : locale.toString(std::floor(v), 'f', 0);
    // Drops an empty tenth, so 1.0K reads 1K. The test includes the locale's decimal point, which
    // keeps the zero of a plain 10.
    if (number.endsWith(locale.decimalPoint() + QStringLiteral("0")))
        number.chop(1 + locale.decimalPoint().size());
    return number + QString::fromLatin1(units[unit]);
}

} // namespace

// MARK: ClearedPill

ClearedPill::ClearedPill(Cleared& cleared, QWidget* parent)
    : QWidget(parent), cleared_(cleared),
      roll_(new DigitRoll(springSnappy(), DigitRoll::Direction::up, this)) {
    setFixedHeight(22);
    connect(&cleared, &Cleared::changed, this, &ClearedPill::refresh);
    // Called once by hand, as the total may already stand at some value and no signal would
    // announce it.
    refresh();
}

QString ClearedPill::text() const {
    return DiskScanner::formatBytes(cleared_.bytes()) + QStringLiteral(" cleared");
}

void ClearedPill::refresh() {
    roll_->setText(text());
    showInLayout(this, cleared_.bytes() >= 1, ViewTransition::grow(0.9));
    setToolTip(cleared_.summary());
    // The width in sizeHint depends on the text, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QSize ClearedPill::sizeHint() const {
    // Left margin 9, symbol 12, gap 5, the text, right margin 9; paintEvent uses the same figures,
    // so change them together. Rounded up so that a fraction of a pixel does not cut the text.
    const double w = 9 + 12 + 5 + Symbols::tabularWidth(text(), Symbols::systemFont(11, QFont::DemiBold)) + 9;
    return QSize(int(std::ceil(w)), 22);
}

void ClearedPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCapsule(p, rect(), withOpacity(Theme::green, 0.12), withOpacity(Theme::green, 0.25));
    Symbols::draw(p, QRectF(9, 5, 12, 12), QStringLiteral("sparkles"), 10, QFont::Bold, Theme::green);
    // The text starts at 26 and gets 2 pixels to spare: a text 100 wide makes the pill 135, and
    // 135 - 26 - 9 + 2 leaves 102.
    const QRectF line(9 + 12 + 5, 0, width() - 26 - 9 + 2, height());
    const QFont font = Symbols::systemFont(11, QFont::DemiBold);
    if (roll_->rolling()) {
        const QFontMetricsF m(font);
        p.setFont(font);
        p.setPen(whiteAt(0.8));
        // Keeps the moving digits inside the pill.
        p.setClipRect(rect());
        // This is the baseline that centres the line: with height 22, ascent 11 and descent 3 it
        // is 15, so the text spans 4 to 18.
        roll_->paint(p, QPointF(line.left(), (height() + m.ascent() - m.descent()) / 2.0));
        return;
    }
    paintLine(p, line, text(), font, whiteAt(0.8));
}

// MARK: ClearedMilestoneCard

ClearedMilestoneCard::ClearedMilestoneCard(Cleared& cleared, QWidget* parent)
    : QWidget(parent), cleared_(cleared) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 9, 12, 9);
    row->setSpacing(12);
    row->addWidget(textLabel(QStringLiteral("\U0001F389"), {{22, QFont::Normal}, Theme::text}, this));
    title_ = textLabel(QString(), {{13, QFont::Bold}, Theme::text}, this);
    row->addWidget(title_);
    row->addStretch(1);
    row->addWidget(diskActionButton(
        QStringLiteral("Not now"), QString(), Theme::jade, false,
        [&cleared] { cleared.dismissMilestone(); }, this));
    connect(&cleared, &Cleared::changed, this, &ClearedMilestoneCard::refresh);
    refresh();
}

QString ClearedMilestoneCard::title() const {
    // The larger of the two figures: with a milestone of 10 GB and 12 GB cleared by now, the card
    // says 12 GB. Without a milestone the text falls back to the total, but refresh then hides the
    // card.
    return QStringLiteral("You\u2019ve cleared ") +
           DiskScanner::formatBytes(std::max(cleared_.milestone().value_or(0), cleared_.bytes())) +
           QStringLiteral(" with tallyo");
}

void ClearedMilestoneCard::refresh() {
    title_->setText(title());
    showInLayout(this, cleared_.milestone().has_value(), ViewTransition::slide(Qt::TopEdge));
}

void ClearedMilestoneCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintRoundedPanel(p, rect(), 14, withOpacity(Theme::gold, 0.1),
                      withOpacity(Theme::gold, 0.3));
}

// MARK: DiskView

DiskView::DiskView(DiskScanner& disk, DiskAppsPages apps, QWidget* parent)
    : QWidget(parent), disk_(disk), apps_(std::move(apps)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* bar = new QWidget(this);
    bar->setFixedHeight(26);
    auto* top = new QHBoxLayout(bar);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(6);
    using Mode = DiskScanner::Mode;
    const std::tuple<Mode, const char*, const char*> modes[] = {
        {Mode::overview, "Overview", "internaldrive"},
        {Mode::cleanup, "Cleanup", "sparkles"},
        {Mode::duplicates, "Duplicates", "square.on.square"},
        {Mode::apps, "Apps", "square.stack.3d.up"},
    };
    for (const auto& [mode, title, symbol] : modes) {
        if (mode == Mode::apps && !apps_)
            continue;
        // A copy for the click handler, which lives on after the loop and the array are gone.
        const Mode m = mode;
        auto* chip = new Chip(
            QString::fromLatin1(title), QString::fromLatin1(symbol), disk.mode() == m, Theme::jade,
            [this, m] { disk_.setMode(m); }, bar);
        // refresh reads the mode back from here, so a chip's place in chips_ carries no meaning
        // and the Apps chip may be absent.
        chip->setProperty("mode", int(m));
        chips_.append(chip);
        top->addWidget(chip);
    }
    pill_ = new ClearedPill(disk.cleared(), bar);
    top->addSpacing(2);
    top->addWidget(pill_);
    top->addStretch(1);
    top->addSpacing(8);
    spinner_ = new MiniSpinner(bar);
    top->addWidget(spinner_);
    status_ = textLabel(QString(), {{10.5, QFont::Normal}, whiteAt(0.35)}, bar);
    top->addWidget(status_);
    emptyIcon_ = new IconButton(
        QStringLiteral("xmark.bin"), false, Qt::white, 11.5, QStringLiteral("Empty Trash"), 26,
        [this] { disk_.confirmEmptyTrash(); }, bar);
    againIcon_ = new IconButton(
        QStringLiteral("arrow.clockwise"), false, Qt::white, 11.5, QStringLiteral("Scan again"), 26,
        [this] { disk_.scan(); }, bar);
    top->addWidget(emptyIcon_);
    top->addWidget(againIcon_);
    // Without a factory accessory_ stays null, and refresh tests for that.
    if (apps_.accessory) {
        accessory_ = apps_.accessory(bar);
        top->addWidget(accessory_);
    }
    column->addWidget(bar);
    column->addWidget(new ClearedMilestoneCard(disk.cleared(), this));

    pages_ = new QStackedWidget(this);
    // The first widget added to a stack becomes its current one, so the view opens on the start
    // page until refresh picks another.
    start_ = makeStart();
    pages_->addWidget(start_);
    column->addWidget(pages_, 1);

    connect(&disk, &DiskScanner::changed, this, &DiskView::refresh);
    connect(&disk, &DiskScanner::confirmChanged, this, &DiskView::showConfirm);
    // Both run once by hand, because the scanner may already hold a report or a waiting
    // confirmation when the view is built. They come last, since refresh uses the controls and
    // pages made above.
    refresh();
    showConfirm();
}

// Also sets emblem_ and scanButton_, which refresh uses without testing for null, so this has to
// run before the first refresh.
QWidget* DiskView::makeStart() {
    auto* page = new QWidget(this);
    auto* outer = new QHBoxLayout(page);
    outer->addStretch(1);
    emblem_ = new DriveEmblem(page);
    outer->addWidget(emblem_);
    outer->addSpacing(28);
    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    column->addStretch(1);
    column->addWidget(
        textLabel(QStringLiteral("What\u2019s filling your disk"), {{19, QFont::Bold}, Theme::text}, page));
    QLabel* blurb = textLabel(
        QStringLiteral("One scan of your home folder and installed apps. tallyo totals what\u2019s safe "
                       "to clear, what\u2019s worth a look, the biggest files and exact duplicates. "
                       "Nothing is removed until you say so, and then it goes to the Trash."),
        {{12, QFont::Normal}, whiteAt(0.55)}, page);
    blurb->setWordWrap(true);
    blurb->setMaximumWidth(380);
    column->addWidget(blurb);
    for (const char* line :
         {"Caches, build output and node_modules, totalled", "Largest folders and files, ready to open",
          "Duplicates confirmed byte for byte"})
        column->addLayout(
            featureLine(QStringLiteral("checkmark.circle.fill"), QString::fromUtf8(line), page));
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    scanButton_ = diskActionButton(
        QStringLiteral("Scan"), QStringLiteral("magnifyingglass"), Theme::jade, true,
        [this] { disk_.scan(); }, page);
    buttons->addWidget(scanButton_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    outer->addLayout(column);
    outer->addStretch(1);
    return page;
}

// The count is shortened and the time rounded to whole seconds: 12345 files in 7.6 s show as 12K
// and 8s, and a scan under half a second shows 0s.
QString DiskView::summaryText(qint64 files, double seconds) {
    return formatCount(compactCount(files), files, QStringLiteral("file"), QStringLiteral("files")) +
           QStringLiteral(" \u00b7 ") + QString::number(std::llround(seconds)) +
           u's';
}

DiskConfirmCard* DiskView::confirmCard() const {
    return card_;
}

QWidget* DiskView::currentPage() const {
    return pages_->currentWidget();
}

// Works from the scanner's whole state, not from what changed, so it can run at any time once the
// constructor has made the controls. Progress during a scan comes through here too, which is why
// the costly or animated steps first test whether anything differs.
void DiskView::refresh() {
    using Mode = DiskScanner::Mode;
    const bool haveReport = disk_.report().has_value();
    for (Chip* chip : chips_) {
        const Mode m = Mode(chip->property("mode").toInt());
        chip->setSelected(disk_.mode() == m);
        // These two pages work on a finished report. Overview has the start page to fall back on,
        // and Apps brings its own view.
        const bool needsReport = m == Mode::cleanup || m == Mode::duplicates;
        const bool enabled = !needsReport || haveReport;
        chip->setEnabled(enabled);
        // Dimmed while it waits for a report.
        auto* dim = qobject_cast<QGraphicsOpacityEffect*>(chip->graphicsEffect());
        if (!enabled && !dim) {
            dim = new QGraphicsOpacityEffect(chip);
            dim->setOpacity(0.4);
            chip->setGraphicsEffect(dim);
        } else if (enabled && dim) {
            // Setting no effect also deletes the old one, so the next dimming creates it anew.
            chip->setGraphicsEffect(nullptr);
        }
    }
    // Apps mode without supplied pages does not count; the switch below then shows the overview.
    const bool appsMode = disk_.mode() == Mode::apps && apps_;
    showInLayout(pill_, !appsMode && disk_.cleared().bytes() >= 1, ViewTransition::grow(0.9));
    const QLocale locale;
    // Points into the scanner's phase and is null when no scan runs; use it only within this call,
    // as the next phase replaces what it points to.
    const auto* scanning = std::get_if<DiskScanner::Scanning>(&disk_.phase());
    spinner_->setVisible(!appsMode && scanning);
    status_->setVisible(!appsMode && (scanning || haveReport));
    emptyIcon_->setVisible(!appsMode && !scanning && haveReport);
    againIcon_->setVisible(!appsMode && !scanning && haveReport);
    if (accessory_)
        accessory_->setVisible(appsMode);
    // Tested before the report, so progress wins when a report is held during a scan.
    if (scanning) {
        status_->setText(locale.toString(scanning->files) + QStringLiteral(" files \u00b7 ") +
                         DiskScanner::formatBytes(scanning->bytes));
        // Otherwise the tooltip of an earlier report would stay on the progress text.
        status_->setToolTip(QString());
        styledLabel(status_, Symbols::systemFont(10.5, QFont::Normal), whiteAt(0.45));
    } else if (haveReport) {
        const DiskReport& r = *disk_.report();
        status_->setText(summaryText(r.files, r.duration));
        status_->setToolTip(locale.toString(r.files) + QStringLiteral(" files, scanned ") +
                            locale.toString(r.date.toLocalTime().time(), QLocale::ShortFormat));
        styledLabel(status_, Symbols::systemFont(10.5, QFont::Normal), whiteAt(0.35));
    }
    // No value means the size is not known, and the help then names no figure; a known size of 0
    // is still shown.
    const std::optional<qint64> trash = disk_.trashSize();
    emptyIcon_->setHelp(trash ? QStringLiteral("Empty Trash \u00b7 ") + DiskScanner::formatBytes(*trash)
                              : QStringLiteral("Empty Trash"));

    // The start page's emblem and button.
    static_cast<DriveEmblem*>(emblem_)->setPulsing(scanning != nullptr);
    if (scanning) {
        scanButton_->setText(QStringLiteral("Scanning ") + locale.toString(scanning->files) +
                             QStringLiteral(" files\u2026"));
        scanButton_->setSymbol(QString());
        scanButton_->setBusy(true);
        // Disabled so that a click cannot ask for another scan while one runs; the other branch
        // enables it again.
        scanButton_->setEnabled(false);
    } else {
        scanButton_->setText(QStringLiteral("Scan"));
        scanButton_->setSymbol(QStringLiteral("magnifyingglass"));
        scanButton_->setBusy(false);
        scanButton_->setEnabled(true);
    }

    // The page: built on first need.
    QWidget* page = start_;
    if (appsMode) {
        // Built on the first visit and kept in the stack, so later visits find the same widget.
        if (!appsView_) {
            appsView_ = apps_.view(pages_);
            pages_->addWidget(appsView_);
        }
        page = appsView_;
    } else if (haveReport) {
        switch (disk_.mode()) {
        case Mode::overview:
        // Reached only when no apps pages were supplied, since appsMode takes the other branch.
        case Mode::apps:
            if (!overview_)
                pages_->addWidget(overview_ = new DiskOverview(disk_, pages_));
            page = overview_;
            break;
        case Mode::cleanup:
            if (!cleanup_)
                pages_->addWidget(cleanup_ = new DiskCleanup(disk_, pages_));
            page = cleanup_;
            break;
        case Mode::duplicates:
            if (!duplicates_)
                pages_->addWidget(duplicates_ = new DiskDuplicates(disk_, pages_));
            page = duplicates_;
            break;
        }
    }
    // Only a real change of page animates; otherwise each progress signal would start the
    // transition again.
    if (pages_->currentWidget() != page) {
        // Pages blur away and sharpen into place on springSnappy.
        QWidget* old = pages_->currentWidget();
        // The old page leaves before the switch, because setCurrentWidget hides it. Both
        // visibility tests fail while the whole view is hidden, as during construction, and the
        // page then changes without animation.
        if (old && old->isVisible())
            transitions::leave(old, ViewTransition::blurReplace());
        pages_->setCurrentWidget(page);
        if (old && page->isVisible())
            transitions::arrive(page, ViewTransition::blurReplace());
    }
}

void DiskView::showConfirm() {
    const std::optional<DiskConfirm>& confirm = disk_.confirm();
    // The id tells requests apart: a signal for the request already on show keeps its card, while
    // a new request replaces it even if its text is the same.
    if (confirm && card_ && confirm->id == shownConfirm_)
        return;
    if (card_) {
        transitions::leave(card_, confirmTransition());
        card_->hide();
        // Deleted only once control is back in the event loop, in case the click that led here
        // came from the card itself.
        card_->deleteLater();
    }
    card_ = nullptr;
    shownConfirm_ = QUuid();
    if (!confirm)
        return;
    shownConfirm_ = confirm->id;
    card_ = new DiskConfirmCard(disk_, *confirm, this);
    // The card is not part of the column layout, so it is sized by hand here and again in
    // resizeEvent. raise then puts it above the pages, and setFocus sends it the keys.
    card_->setGeometry(rect());
    card_->show();
    card_->raise();
    card_->setFocus();
    transitions::arrive(card_, confirmTransition());
}

void DiskView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Other programs can fill or empty the Trash while the tab is out of sight, so its size is
    // asked for at each showing.
    disk_.refreshTrashSize();
}

void DiskView::resizeEvent(QResizeEvent*) {
    // No layout manages the card, so it has to follow the view's size here to keep covering all of
    // it.
    if (card_)
        card_->setGeometry(rect());
}
