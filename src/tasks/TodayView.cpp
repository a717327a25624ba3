/*
 * Builds the Today page and keeps its rows in step with the store. A signal about one task goes to
 * placeTask, which adds, moves or retires just that row; a reset, a new day or a click on the
 * disclosure goes to refreshLists, which compares whole lists. Both call refreshChrome first, then
 * note where the rows in view stand, change the layout and let animateRows play the way to the new
 * places. upcomingIDs_ stays current while the upcoming list is closed, for the count;
 * upcomingRows_ is brought up to date when it is open.
 */
#include "tasks/TodayView.h"

#include "model/Store.h"
#include "platform/Clock.h"
#include "tasks/AddTaskField.h"
#include "model/NaturalDate.h"
#include "tasks/TaskRow.h"
#include "tasks/TrackedToday.h"
#include "ui/Controls.h"
#include "ui/Spring.h"
#include "ui/Symbols.h"
#include "ui/Transition.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr int columnSpacing = 16;
constexpr int mainSpacing = 8;
constexpr int rowSpacing = 2;
constexpr double upcomingOpacity = 0.7;

// The "N upcoming" button with its chevron, which turns to point down while
// the list is open.
class UpcomingDisclosure final : public QAbstractButton {
public:
    explicit UpcomingDisclosure(QWidget* parent)
        : QAbstractButton(parent), turn_(new QVariantAnimation(this)) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        applySpringSnappy(turn_);
        connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            angle_ = v.toDouble();
            update();
        });
    }

    void setCount(qsizetype count) {
        const QString text = QString::number(count) + QStringLiteral(" upcoming");
        if (text == text_)
            return;
        text_ = text;
        update();
    }
    QString label() const { return text_; }

    void setOpen(bool open) {
        const double target = open ? 90.0 : 0.0;
        // A turn under way is stopped and the next one starts at the angle reached: closed again
        // at 60 degrees, the chevron goes from 60 back to 0 without a jump.
        turn_->stop();
        // Nobody would see the turn, so the angle is set at once.
        if (!isVisible()) {
            angle_ = target;
            update();
            return;
        }
        turn_->setStartValue(angle_);
        turn_->setEndValue(target);
        turn_->start();
    }
    double angle() const { return angle_; }

    QSize sizeHint() const override {
        // The taller of label and chevron counts: a label 13.6 high gives 14, and 8 + 14 + 4 = 26
        // in all.
        const double h = std::max(std::ceil(QFontMetricsF(labelFont()).height()), chevronSize);
        return {200, int(std::ceil(top + h + bottom))};
    }
    QSize minimumSizeHint() const override { return {80, sizeHint().height()}; }

    static QFont labelFont() { return Symbols::systemFont(11.5, QFont::Medium); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor color = whiteAt(0.4);
        // A widget smaller than its margins gets an empty rectangle instead of a negative one.
        const QRectF content(side, top, std::max(0.0, width() - 2 * side),
                             std::max(0.0, height() - top - bottom));
        const double chevronWidth =
            std::max(chevronSize, Symbols::sizeOf(QStringLiteral("chevron.right"), chevronSize).width());
        const QRectF chevron(content.left(), content.center().y() - chevronWidth / 2, chevronWidth,
                             chevronWidth);
        p.save();
        // Moves the origin to the chevron's centre, turns, and moves it back, so that it turns on
        // the spot and not about the widget's corner. The restore() below keeps the label level.
        p.translate(chevron.center());
        p.rotate(angle_);
        p.translate(-chevron.center());
        Symbols::draw(p, chevron, QStringLiteral("chevron.right"), chevronSize, QFont::Bold, color);
        p.restore();
        p.setFont(labelFont());
        p.setPen(color);
        const double x = chevron.right() + gap;
        p.drawText(QRectF(x, content.top(), std::max(0.0, content.right() - x), content.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
    }

private:
    static constexpr double side = 10;
    static constexpr double top = 8;
    static constexpr double bottom = 4;
    static constexpr double gap = 6;
    static constexpr double chevronSize = 9;

    QVariantAnimation* turn_;
    double angle_ = 0;
    QString text_;
};

// Position of the row with this id, or -1 when there is none.
qsizetype indexOf(const QList<TaskRow*>& rows, const QUuid& id) {
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i]->id() == id)
            return i;
    }
    return -1;
}

UpcomingDisclosure* asDisclosure(QAbstractButton* button) {
    // The cast holds because the constructor sets disclosure_ to an UpcomingDisclosure, a class
    // known just in this file. Keep it so.
    return static_cast<UpcomingDisclosure*>(button);
}

ViewTransition rowArrival() {
    return ViewTransition::slide(Qt::TopEdge);
}

ViewTransition rowRemoval() {
    ViewTransition t; // a plain fade on springSnappy
    t.opacity = 0.0;
    return t;
}

} // namespace

TodayView::TodayView(Store& store, const Clock& clock, TaskNavigation navigation, Parts parts,
                     QWidget* parent)
    : QWidget(parent), store_(store), clock_(clock), navigation_(std::move(navigation)),
      parts_(std::move(parts)) {
    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(columnSpacing);

    auto* main = new QVBoxLayout;
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(mainSpacing);
    page->addLayout(main, 1);

    // Header: the section label and the date on one baseline.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new SectionLabel(QStringLiteral("Today"), this), 0, Qt::AlignBottom);
    date_ = styledLabel(new QLabel(this), Symbols::systemFont(11, QFont::Medium), whiteAt(0.35));
    header->addWidget(date_, 0, Qt::AlignBottom);
    header->addStretch(1);
    main->addLayout(header);

    banner_ = new PomodoroBanner(store_, clock_, this);
    banner_->setVisible(!store_.pomodoro().isIdle());
    main->addWidget(banner_);

    // The empty state and the scroll area both take the free height; refreshChrome shows one and
    // hides the other.
    empty_ = new EmptyToday(store_, parts_.confusedMascot, this);
    main->addWidget(empty_, 1);

    scroll_ = quietScrollArea(this);
    list_ = new QWidget;
    auto* listLayout = new QVBoxLayout(list_);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(rowSpacing);
    todayLayout_ = new QVBoxLayout;
    todayLayout_->setContentsMargins(0, 0, 0, 0);
    todayLayout_->setSpacing(rowSpacing);
    listLayout->addLayout(todayLayout_);
    auto* disclosure = new UpcomingDisclosure(list_);
    disclosure_ = disclosure;
    connect(disclosure_, &QAbstractButton::clicked, this, [this] { setShowUpcoming(!showUpcoming_); });
    listLayout->addWidget(disclosure_);
    upcomingBox_ = new QWidget(list_);
    upcomingLayout_ = new QVBoxLayout(upcomingBox_);
    upcomingLayout_->setContentsMargins(0, 0, 0, 0);
    upcomingLayout_->setSpacing(rowSpacing);
    // One effect on the box dims the rows in it together, so the rows need not know that they are
    // upcoming.
    auto* dim = new QGraphicsOpacityEffect(upcomingBox_);
    dim->setOpacity(upcomingOpacity);
    upcomingBox_->setGraphicsEffect(dim);
    upcomingBox_->hide();
    listLayout->addWidget(upcomingBox_);
    listLayout->addStretch(1);
    scroll_->setWidget(list_);
    list_->setAutoFillBackground(false); // setWidget turns it on
    // Rows hang from the top: a longer or shorter list repaints only what it
    // gains, not every row in view.
    list_->setAttribute(Qt::WA_StaticContents);
    main->addWidget(scroll_, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(10);
    addField_ = new AddTaskField(store_, clock_, this);
    bottom->addWidget(addField_, 1, Qt::AlignVCenter);
    tracked_ = new TrackedToday(store_, clock_, this);
    bottom->addWidget(tracked_, 0, Qt::AlignVCenter);
    main->addLayout(bottom);

    side_ = new QWidget(this);
    side_->setFixedWidth(sideWidth);
    auto* sideLayout = new QVBoxLayout(side_);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->setSpacing(10);
    if (parts_.musicCard) {
        // The function may be set and still return no card.
        if (QWidget* card = parts_.musicCard(side_))
            sideLayout->addWidget(card, 0, Qt::AlignHCenter);
    }
    // The calendar pane takes the height that is left.
    QWidget* pane = parts_.calendarPane ? parts_.calendarPane(side_) : nullptr;
    if (pane)
        sideLayout->addWidget(pane, 1);
    else
        sideLayout->addStretch(1);
    page->addWidget(side_, 0);
    if (parts_.trackTitle)
        lastTitle_ = parts_.trackTitle();

    // One slot serves all three: placeTask looks the task up in the store and finds out itself
    // whether to add, move or retire. For a removed task this needs the store to have dropped it
    // before it signals.
    connect(&store_, &Store::taskAdded, this, &TodayView::placeTask);
    connect(&store_, &Store::taskChanged, this, &TodayView::placeTask);
    connect(&store_, &Store::taskRemoved, this, &TodayView::placeTask);
    connect(&store_, &Store::tasksReset, this, &TodayView::refreshLists);
    // Once per operation: due times the clock has passed since turn red.
    connect(&store_, &Store::tasksChanged, this, [this] {
        for (TaskRow* r : std::as_const(todayRows_))
            r->refreshDue();
        for (TaskRow* r : upcomingRows())
            r->refreshDue();
    });
    connect(&store_, &Store::categoriesChanged, this, &TodayView::refreshAllRows);
    connect(&store_, &Store::pomodoroChanged, this, &TodayView::refreshBanner);
    // A new day moves tasks between the lists though no task has changed, such as one planned for
    // tomorrow, so both lists are read again in full.
    connect(&store_, &Store::dayChanged, this, [this] {
        refreshHeader();
        refreshLists();
        refreshAllRows();
    });

    refreshHeader();
    refreshLists();
}

QString TodayView::dateText() const {
    return date_->text();
}

QString TodayView::draft() const {
    return addField_->text();
}

bool TodayView::showsEmptyState() const {
    // Like showsBanner, this tells what was chosen for the widget, even while the page is not on
    // screen.
    return !empty_->isHidden();
}

bool TodayView::showsBanner() const {
    return !banner_->isHidden();
}

QList<TaskRow*> TodayView::upcomingRows() const {
    // While the list is closed, upcomingRows_ may still hold rows from its last opening that are
    // out of step with the store, so they are not handed out.
    return showUpcoming_ && !upcomingBox_->isHidden() ? upcomingRows_ : QList<TaskRow*>{};
}

TaskRow* TodayView::row(const QUuid& id) const {
    if (const qsizetype i = indexOf(todayRows_, id); i >= 0)
        return todayRows_[i];
    const QList<TaskRow*> upcoming = upcomingRows();
    const qsizetype i = indexOf(upcoming, id);
    return i >= 0 ? upcoming[i] : nullptr;
}

QString TodayView::disclosureText() const {
    return disclosure_->isHidden() ? QString() : asDisclosure(disclosure_)->label();
}

double TodayView::chevronAngle() const {
    return asDisclosure(disclosure_)->angle();
}

void TodayView::setShowUpcoming(bool show) {
    if (show == showUpcoming_)
        return;
    // Set before refreshLists, which goes by it to show the box and fill its rows. Closing keeps
    // the rows, and the next opening reuses those that still fit.
    showUpcoming_ = show;
    asDisclosure(disclosure_)->setOpen(show);
    refreshLists();
}

void TodayView::refreshHeader() {
    const Calendar& cal = store_.calendar();
    const QLocale& locale = cal.locale();
    date_->setText(locale.toString(cal.date(clock_.now()), quickentry::abbreviatedDayMonthFormat(locale)));
}

void TodayView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The clock may have moved on while the page was hidden.
    refreshHeader();
}

QRect TodayView::shownListRect() const {
    // The part of the list the scroll area shows, in the list's coordinates.
    return QRect(list_->mapFrom(scroll_->viewport(), QPoint(0, 0)), scroll_->viewport()->size());
}

void TodayView::settleGeometry() {
    // What the layouts would do at their next pass, now, so transitions start
    // from the final places.
    layout()->activate();
    // The outer layout has to be settled first, as it gives the viewport its size. The list fills
    // at least the viewport: with 300 by 200 and a minimum of 280 by 340 it becomes 300 by 340.
    const QSize wanted = scroll_->viewport()->size().expandedTo(list_->minimumSizeHint());
    if (list_->size() != wanted)
        list_->resize(wanted);
    list_->layout()->activate();
}

// A done task stays listed for the day of its completion and is in neither list after that. An
// open one has no lower limit: a task left over from last week is still in today's list, and one
// for tomorrow or later is upcoming.
TodayView::Place TodayView::placeOf(const JorvTask& task) const {
    if (task.isDone())
        return *task.completedAt >= store_.today() ? Place::today : Place::none;
    return task.day < store_.tomorrow() ? Place::today : Place::upcoming;
}

// True when a belongs above b. An open task of high priority precedes one of low priority; at
// equal priority one created at 9:00 precedes one created at 10:00; a done task follows both. The
// final step by stored index gives two different tasks a definite order, which the search in
// placeRow needs.
bool TodayView::comesBefore(List list, const JorvTask& a, const JorvTask& b) const {
    // The store's order: open tasks by priority, then age; done ones by
    // completion; upcoming ones by day; ties in stored order.
    if (list == List::today) {
        if (a.isDone() != b.isDone())
            return !a.isDone();
        if (!a.isDone()) {
            if (a.priority != b.priority)
                return priorityRaw(a.priority) > priorityRaw(b.priority);
            if (a.createdAt != b.createdAt)
                return a.createdAt < b.createdAt;
        } else if (*a.completedAt != *b.completedAt) {
            return *a.completedAt < *b.completedAt;
        }
    } else if (a.day != b.day) {
        return a.day < b.day;
    }
    return store_.index(a.id) < store_.index(b.id);
}

QHash<TaskRow*, QRect> TodayView::rowsInView(const QList<TaskRow*>& rows, QWidget* parent,
                                             const QRect& shown) const {
    QHash<TaskRow*, QRect> inView;
    // Callers pass an empty rectangle when nothing is to be animated; the empty result then means
    // no fades and no moves.
    if (shown.isNull())
        return inView;
    const QPoint offset = parent->mapTo(list_, QPoint(0, 0));
    for (TaskRow* r : rows) {
        // The offset serves the test alone: the rectangles returned are in the parent's
        // coordinates, as animateRows compares them with geometry().
        if (r->isVisible() && r->geometry().translated(offset).intersects(shown))
            inView.insert(r, r->geometry());
    }
    return inView;
}

void TodayView::retireRow(TaskRow* row, bool fade) {
    // The fade starts before hide(), while the row is still shown. The layout is the caller's
    // business: placeRow has taken the row out by now, syncRows empties the layout afterwards.
    if (fade)
        transitions::leave(row, rowRemoval());
    row->hide();
    row->deleteLater(); // a click or menu of the row may still be on the stack
}

// Call it after the layout holds the new order: settleGeometry turns that into final places, while
// before still has the old ones.
void TodayView::animateRows(const QHash<TaskRow*, QRect>& before, const QList<TaskRow*>& inserted,
                            QWidget* parent, const QRect& shown) {
    settleGeometry();
    const QPoint offset = parent->mapTo(list_, QPoint(0, 0));
    for (TaskRow* r : inserted) {
        // Rows that land outside the visible part just stand there, without a transition.
        if (r->geometry().translated(offset).intersects(shown))
            transitions::arrive(r, rowArrival());
    }
    // Rows that stayed move from their old place to the new one.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        TaskRow* r = it.key();
        // Retired rows are still in before, hidden and waiting for deletion. A height of 0 must
        // not reach the division below.
        if (r->isHidden() || r->height() <= 0)
            continue;
        const int dy = it.value().top() - r->geometry().top();
        if (dy == 0)
            continue;
        ViewTransition move;
        move.opacity = 1.0;
        // The offset counts in row heights. A row 32 high that goes from top 68 to top 34 has dy
        // 34 and starts 34 / 32 = 1.0625 heights below its new place. Opacity 1 keeps it fully
        // visible on the way.
        move.offset = QPointF(0, double(dy) / r->height());
        transitions::arrive(r, move);
    }
}

// Makes rows match tasks, in their order, reusing widgets by task id. Each match is taken out of
// old, so what remains there at the end has no task left and is retired.
void TodayView::syncRows(QList<TaskRow*>& rows, QVBoxLayout* layout, QWidget* parent,
                         const QList<JorvTask>& tasks, bool animate) {
    animate = animate && isVisible() && parent->isVisible();
    QHash<QUuid, TaskRow*> old;
    old.reserve(rows.size());
    for (TaskRow* r : rows)
        old.insert(r->id(), r);

    QList<TaskRow*> next;
    next.reserve(tasks.size());
    QList<TaskRow*> inserted;
    for (const JorvTask& t : tasks) {
        TaskRow* r = old.take(t.id);
        if (r) {
            r->setTask(t);
        } else {
            r = new TaskRow(store_, clock_, navigation_, t, parent);
            inserted.append(r);
        }
        next.append(r);
    }
    // Same rows in the same order: setTask above has done the work, and the layout stays
    // untouched.
    if (next == rows)
        return;

    const QRect shown = animate ? shownListRect() : QRect();
    // Must come before the layout is emptied, while the rows still have their old geometry.
    const QHash<TaskRow*, QRect> before = rowsInView(rows, parent, shown);
    for (TaskRow* r : std::as_const(old))
        retireRow(r, before.contains(r));
    while (layout->count() > 0)
        delete layout->takeAt(layout->count() - 1);
    for (TaskRow* r : next)
        layout->addWidget(r);
    for (TaskRow* r : inserted)
        r->show();
    rows = next;
    if (animate)
        animateRows(before, inserted, parent, shown);
}

// Brings one row in line with its task. A row without a task is retired, a task without a row gets
// one, and with both the row is updated and moves if its order has changed. With neither there is
// nothing to do, which is the usual case for the list a task is not in.
void TodayView::placeRow(List list, const QUuid& id, const std::optional<JorvTask>& task) {
    const bool today = list == List::today;
    QList<TaskRow*>& rows = today ? todayRows_ : upcomingRows_;
    QVBoxLayout* layout = today ? todayLayout_ : upcomingLayout_;
    QWidget* parent = today ? list_ : upcomingBox_;
    const qsizetype at = indexOf(rows, id);
    TaskRow* row = at >= 0 ? rows[at] : nullptr;
    if (!row && !task)
        return;
    if (row && task) {
        row->setTask(*task);
        // The other rows are in order already, so comparing with the two neighbours is enough.
        const bool afterPrevious = at == 0 || comesBefore(list, rows[at - 1]->task(), *task);
        const bool beforeNext = at + 1 == rows.size() || comesBefore(list, *task, rows[at + 1]->task());
        if (afterPrevious && beforeNext)
            return; // in its place: nothing else moves
    }

    // Like refreshLists, this animates today's rows and not the upcoming ones.
    const bool animate = today && isVisible() && parent->isVisible();
    const QRect shown = animate ? shownListRect() : QRect();
    const QHash<TaskRow*, QRect> before = rowsInView(rows, parent, shown);
    QList<TaskRow*> inserted;
    if (row) {
        // Taken out first: the search below needs the remaining rows in order, and its index must
        // not count this one.
        rows.removeAt(at);
        layout->removeWidget(row);
    }
    if (!task) {
        retireRow(row, before.contains(row));
    } else {
        if (!row) {
            row = new TaskRow(store_, clock_, navigation_, *task, parent);
            inserted.append(row);
        }
        // A binary search for the first row that does not come before the task. With open rows of
        // equal priority created at 8:00, 10:00 and 12:00, a task created at 11:00 gets index 2.
        const auto place = std::partition_point(rows.cbegin(), rows.cend(), [&](const TaskRow* r) {
            return comesBefore(list, r->task(), *task);
        });
        const qsizetype index = place - rows.cbegin();
        rows.insert(index, row);
        // The same index fits both, as these layouts hold nothing but the rows, in the order of
        // the list.
        layout->insertWidget(int(index), row);
        row->show();
    }
    if (animate)
        animateRows(before, inserted, parent, shown);
}

void TodayView::placeTask(const QUuid& id) {
    const std::optional<JorvTask> task = store_.task(id);
    const Place place = task ? placeOf(*task) : Place::none;
    if (place == Place::upcoming)
        upcomingIDs_.insert(id);
    else
        upcomingIDs_.remove(id);
    // The count as it will be once placeRow has run. With 3 rows, a task new to today makes 4, one
    // put off to next week makes 2, and one completed today leaves 3.
    qsizetype todayCount = todayRows_.size();
    const bool listed = indexOf(todayRows_, id) >= 0;
    if (listed != (place == Place::today))
        todayCount += listed ? -1 : 1;
    // Before rows arrive, so that they can move in.
    refreshChrome(todayCount);
    placeRow(List::today, id, place == Place::today ? task : std::nullopt);
    // While the list is closed the id set above is enough; opening it builds the rows from the
    // store.
    if (showUpcoming_)
        placeRow(List::upcoming, id, place == Place::upcoming ? task : std::nullopt);
}

// The count is passed in because todayRows_ still has the old rows when this runs.
void TodayView::refreshChrome(qsizetype todayCount) {
    const bool empty = todayCount == 0 && upcomingIDs_.isEmpty();
    empty_->setVisible(empty);
    scroll_->setVisible(!empty);
    auto* disclosure = asDisclosure(disclosure_);
    disclosure->setCount(upcomingIDs_.size());
    disclosure->setVisible(!upcomingIDs_.isEmpty());
    upcomingBox_->setVisible(showUpcoming_ && !upcomingIDs_.isEmpty());
}

void TodayView::refreshLists() {
    const QList<JorvTask> today = store_.todayTasks();
    const QList<JorvTask> upcoming = store_.upcomingTasks();
    upcomingIDs_.clear();
    for (const JorvTask& t : upcoming)
        upcomingIDs_.insert(t.id);
    // Comes before syncRows, which does not animate rows whose parent is hidden.
    refreshChrome(today.size());
    syncRows(todayRows_, todayLayout_, list_, today, true);
    if (showUpcoming_)
        syncRows(upcomingRows_, upcomingLayout_, upcomingBox_, upcoming, false);
}

void TodayView::refreshAllRows() {
    for (TaskRow* r : std::as_const(todayRows_))
        r->refresh();
    // Takes the rows of a closed upcoming list along too, unlike the due-time pass in the
    // constructor.
    for (TaskRow* r : std::as_const(upcomingRows_))
        r->refresh();
}

void TodayView::refreshBanner() {
    const bool wanted = !store_.pomodoro().isIdle();
    if (wanted == showsBanner())
        return;
    if (wanted) {
        // Shown before the geometry is settled, so that the layout makes room for it and the slide
        // ends in the right place.
        banner_->show();
        if (isVisible()) {
            settleGeometry();
            transitions::arrive(banner_, ViewTransition::slide(Qt::TopEdge));
        }
    } else {
        // The slide out starts while the banner is still shown, hence before hide().
        if (isVisible())
            transitions::leave(banner_, ViewTransition::slide(Qt::TopEdge));
        banner_->hide();
    }
}

void TodayView::nowPlayingChanged() {
    if (!parts_.trackTitle)
        return;
    const std::optional<QString> title = parts_.trackTitle();
    if (title == lastTitle_)
        return;
    // Noted even while the page is hidden, so a change missed then is not played later.
    lastTitle_ = title;
    if (!isVisible())
        return;
    settleGeometry();
    ViewTransition t; // the column eases into its new state
    t.opacity = 0.35;
    transitions::arrive(side_, t);
}
