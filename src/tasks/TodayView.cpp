#include "tasks/TodayView.h"

#include "model/Store.h"
#include "platform/Clock.h"
#include "tasks/AddTaskField.h"
#include "tasks/NaturalDate.h"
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
        turn_->stop();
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
        const QRectF content(side, top, std::max(0.0, width() - 2 * side),
                             std::max(0.0, height() - top - bottom));
        const double chevronWidth =
            std::max(chevronSize, Symbols::sizeOf(QStringLiteral("chevron.right"), chevronSize).width());
        const QRectF chevron(content.left(), content.center().y() - chevronWidth / 2, chevronWidth,
                             chevronWidth);
        p.save();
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

UpcomingDisclosure* asDisclosure(QAbstractButton* button) {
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
    auto* dim = new QGraphicsOpacityEffect(upcomingBox_);
    dim->setOpacity(upcomingOpacity);
    upcomingBox_->setGraphicsEffect(dim);
    upcomingBox_->hide();
    listLayout->addWidget(upcomingBox_);
    listLayout->addStretch(1);
    scroll_->setWidget(list_);
    list_->setAutoFillBackground(false); // setWidget turns it on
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
        if (QWidget* card = parts_.musicCard(side_))
            sideLayout->addWidget(card, 0, Qt::AlignHCenter);
    }
    if (parts_.calendarPane) {
        if (QWidget* pane = parts_.calendarPane(side_))
            sideLayout->addWidget(pane, 0, Qt::AlignHCenter);
    }
    sideLayout->addStretch(1);
    page->addWidget(side_, 0);
    if (parts_.trackTitle)
        lastTitle_ = parts_.trackTitle();

    connect(&store_, &Store::tasksChanged, this, &TodayView::refreshLists);
    connect(&store_, &Store::categoriesChanged, this, &TodayView::refreshAllRows);
    connect(&store_, &Store::pomodoroChanged, this, &TodayView::refreshBanner);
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
    return !empty_->isHidden();
}

bool TodayView::showsBanner() const {
    return !banner_->isHidden();
}

QList<TaskRow*> TodayView::upcomingRows() const {
    return showUpcoming_ && !upcomingBox_->isHidden() ? upcomingRows_ : QList<TaskRow*>{};
}

TaskRow* TodayView::row(const QUuid& id) const {
    for (TaskRow* r : todayRows_)
        if (r->id() == id)
            return r;
    for (TaskRow* r : upcomingRows())
        if (r->id() == id)
            return r;
    return nullptr;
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
    const QSize wanted = scroll_->viewport()->size().expandedTo(list_->minimumSizeHint());
    if (list_->size() != wanted)
        list_->resize(wanted);
    list_->layout()->activate();
}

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
    if (next == rows)
        return;

    const QRect shown = animate ? shownListRect() : QRect();
    QHash<TaskRow*, QRect> before;
    if (animate) {
        const QPoint offset = parent->mapTo(list_, QPoint(0, 0));
        for (TaskRow* r : rows) {
            if (r->isVisible() && r->geometry().translated(offset).intersects(shown))
                before.insert(r, r->geometry());
        }
    }
    for (TaskRow* r : std::as_const(old)) {
        if (before.contains(r))
            transitions::leave(r, rowRemoval());
        r->hide();
        r->deleteLater(); // a click or menu of the row may still be on the stack
    }
    while (layout->count() > 0)
        delete layout->takeAt(layout->count() - 1);
    for (TaskRow* r : next)
        layout->addWidget(r);
    for (TaskRow* r : inserted)
        r->show();
    rows = next;
    if (!animate)
        return;

    settleGeometry();
    const QPoint offset = parent->mapTo(list_, QPoint(0, 0));
    for (TaskRow* r : inserted) {
        if (r->geometry().translated(offset).intersects(shown))
            transitions::arrive(r, rowArrival());
    }
    // Rows that stayed move from their old place to the new one.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        TaskRow* r = it.key();
        if (old.contains(r->id()) || r->height() <= 0)
            continue;
        const int dy = it.value().top() - r->geometry().top();
        if (dy == 0)
            continue;
        ViewTransition move;
        move.opacity = 1.0;
        move.offset = QPointF(0, double(dy) / r->height());
        transitions::arrive(r, move);
    }
}

void TodayView::refreshLists() {
    const QList<JorvTask> today = store_.todayTasks();
    const QList<JorvTask> upcoming = store_.upcomingTasks();
    const bool empty = today.isEmpty() && upcoming.isEmpty();
    empty_->setVisible(empty);
    scroll_->setVisible(!empty);
    syncRows(todayRows_, todayLayout_, list_, today, true);

    auto* disclosure = asDisclosure(disclosure_);
    disclosure->setCount(upcoming.size());
    disclosure->setVisible(!upcoming.isEmpty());
    const bool listUpcoming = showUpcoming_ && !upcoming.isEmpty();
    if (listUpcoming) {
        upcomingBox_->show();
        syncRows(upcomingRows_, upcomingLayout_, upcomingBox_, upcoming, false);
    } else {
        upcomingBox_->hide();
    }
}

void TodayView::refreshAllRows() {
    for (TaskRow* r : std::as_const(todayRows_))
        r->refresh();
    for (TaskRow* r : std::as_const(upcomingRows_))
        r->refresh();
}

void TodayView::refreshBanner() {
    const bool wanted = !store_.pomodoro().isIdle();
    if (wanted == showsBanner())
        return;
    if (wanted) {
        banner_->show();
        if (isVisible()) {
            settleGeometry();
            transitions::arrive(banner_, ViewTransition::slide(Qt::TopEdge));
        }
    } else {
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
    lastTitle_ = title;
    if (!isVisible())
        return;
    settleGeometry();
    ViewTransition t; // the column eases into its new state
    t.opacity = 0.35;
    transitions::arrive(side_, t);
}
