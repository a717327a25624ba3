/*
 * Shows one task as a row that opens to reveal member times, recent updates and a field for a new
 * one. Task, topic and open state come in through setTask, which has rebuild replace the whole of
 * content_; between rebuilds a one second tick rewrites the time label alone. Actions go out to
 * Workrooms or to the two callbacks, and their results appear once setTask brings new data. An
 * update typed but not yet sent survives rebuilds in update_.
 */
#include "workrooms/RoomTaskRow.h"

#include "n2n/N2N.h"
#include "n2n/N2NAvatar.h"
#include "ui/Controls.h"
#include "ui/FigureLabel.h"
#include "ui/Format.h"
#include "ui/LiteralText.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "workrooms/RoomLook.h"
#include "workrooms/Workrooms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

using n2nlook::text;
using roomlook::withAlpha;

namespace {

// One colour for whatever is being timed: the own timer's disc, time text and row border, and the
// rings round other members' faces.
constexpr QColor runningGreen = Theme::green;

// A label that runs an action on a click.
class ClickLabel : public QLabel {
public:
    ClickLabel(std::function<void()> click, QWidget* parent) : QLabel(parent), click_(std::move(click)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Dragging off the label before releasing cancels the click. click_ can end in a rebuild that
    // discards this label, so nothing of the label is used after it.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (rect().contains(event->position().toPoint()))
            click_();
    }

private:
    std::function<void()> click_;
};

// The play or stop button of the own timer: a green disc while it runs.
class TimerButton : public PressButton {
public:
    // The button never flips itself: running is fixed here, and a new state shows when rebuild
    // makes a new button. restOpacity applies only to the play symbol, as the stop symbol is solid
    // black on green.
    TimerButton(bool running, double restOpacity, std::function<void()> action, QWidget* parent)
        : PressButton(std::move(action), parent), running_(running), rest_(restOpacity) {
        setFixedSize(20, 20);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        pressStyle().apply(p, r);
        p.setPen(Qt::NoPen);
        p.setBrush(running_ ? QColor(runningGreen) : whiteAt(0.07));
        p.drawEllipse(r);
        Symbols::draw(p, r, running_ ? QStringLiteral("stop.fill") : QStringLiteral("play.fill"), 8.5, QFont::Bold,
                      running_ ? QColor(Qt::black) : whiteAt(rest_));
    }

private:
    bool running_;
    double rest_;
};

} // namespace

// toggle only asks for the row to open or close, since open_ itself changes in setTask. rooms is
// held by reference and must outlive the row.
RoomTaskRow::RoomTaskRow(Workrooms& rooms, const N2NTopic& topic, const RoomTask& task, bool open,
                         std::function<void()> toggle, std::function<void()> editStatuses, QWidget* parent)
    : QWidget(parent), rooms_(rooms), topic_(topic), task_(task), open_(open), toggle_(std::move(toggle)),
      editStatuses_(std::move(editStatuses)) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(8, 6, 8, 6);
    column_->setSpacing(0);
    tick_.setInterval(1000);
    tick_.setTimerType(Qt::CoarseTimer);
    // Only the label is touched, so a tick never disturbs the update field or its focus.
    // Visibility is set each time because the text can go from empty to filled while the row is
    // shown.
    connect(&tick_, &QTimer::timeout, this, [this] {
        if (time_) {
            const QString t = timeText();
            time_->setText(t);
            time_->setVisible(!t.isEmpty());
        }
    });
    rebuild();
}

// Equal data returns early, since a rebuild replaces every widget of the row's content.
void RoomTaskRow::setTask(const N2NTopic& topic, const RoomTask& task, bool open) {
    if (topic == topic_ && task == task_ && open == open_)
        return;
    topic_ = topic;
    task_ = task;
    open_ = open;
    rebuild();
}

// Reads the room afresh from the topic on each call. A topic without a room, or one that
// storedRoom gives nothing for, counts as an empty room, so callers need no check.
N2NRoom RoomTaskRow::room() const {
    if (!topic_.room)
        return N2NRoom::empty(rooms_.now());
    return rooms::storedRoom(*topic_.room, rooms_.now()).value_or(N2NRoom::empty(rooms_.now()));
}

QString RoomTaskRow::name(const QString& id) {
    return N2NRoom::memberName(id, rooms_.myID(), topic_.members);
}

// True only for the own timer: other members' timers are found through runningMembers. An entry
// without since holds time but is not running.
bool RoomTaskRow::running() {
    const auto entry = task_.time.constFind(rooms_.myID());
    return entry != task_.time.cend() && entry->since.has_value();
}

// Switches between two figures. While the own timer runs it shows only the own time, in timer
// format; otherwise it shows the total, or nothing if that is zero. With 600 s of one's own
// running and 3000 s from others it shows 600 s, and 3600 s once stopped.
QString RoomTaskRow::timeText() {
    const QDateTime now = rooms_.now();
    const double total = task_.trackedTotal(now);
    if (running())
        return formatTimer(task_.time.value(rooms_.myID()).at(now));
    return total > 0 ? formatDuration(total) : QString();
}

QString RoomTaskRow::timeHelp() const {
    return formatDuration(task_.trackedTotal(rooms_.now())) + QStringLiteral(" tracked in total");
}

// Names everyone but oneself with a running timer, as in "Ann, Ben working on it now", and stays
// empty if there is nobody else.
QString RoomTaskRow::workingHelp() {
    QStringList names;
    const QString me = rooms_.myID();
    for (const QString& id : task_.runningMembers()) {
        if (id != me)
            names << name(id);
    }
    return names.isEmpty() ? QString() : names.join(QStringLiteral(", ")) + QStringLiteral(" working on it now");
}

// The live statuses come first and in order, which statusMenu relies on to pair titles with ids.
// "-" stands for a separator, and the tick marks the status the task is shown under.
QStringList RoomTaskRow::statusMenuTitles() const {
    const N2NRoom r = room();
    const std::optional<RoomStatus> shown = r.shownStatus(task_);
    QStringList titles;
    for (const RoomStatus& s : r.liveStatuses())
        titles << s.name + (shown && shown->id == s.id ? QStringLiteral("  ✓") : QString());
    titles << QStringLiteral("-") << QStringLiteral("Edit statuses…");
    return titles;
}

QStringList RoomTaskRow::assignMenuTitles() {
    QStringList titles;
    const QString me = rooms_.myID();
    for (const N2NMember& m : topic_.members)
        titles << (m.id == me ? QStringLiteral("Me") : m.name);
    if (!task_.assignee.isEmpty())
        titles << QStringLiteral("-") << QStringLiteral("Nobody");
    return titles;
}

// The menu is parented to the row, not to content_, so a rebuild while it is open leaves it alone,
// and it deletes itself on closing. The actions carry copies of the ids, so a choice applies to
// the task the menu was opened for even if setTask has since replaced task_.
QMenu* RoomTaskRow::statusMenu() {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QStringList titles = statusMenuTitles();
    const QList<RoomStatus> live = room().liveStatuses();
    const QString taskID = task_.id;
    const QString topicID = topic_.id;
    for (qsizetype i = 0; i < live.size(); ++i) {
        const QString statusID = live[i].id;
        menu->addAction(literalText(titles[i]), this,
                        [this, taskID, statusID, topicID] { rooms_.setStatus(taskID, statusID, topicID); });
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("Edit statuses…"), this, [this] { editStatuses_(); });
    return menu;
}

QMenu* RoomTaskRow::assignMenu() {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QStringList titles = assignMenuTitles();
    const QString taskID = task_.id;
    const QString topicID = topic_.id;
    // assignMenuTitles lists the members first in the same order, so titles[i] belongs to
    // members[i].
    for (qsizetype i = 0; i < topic_.members.size(); ++i) {
        const QString id = topic_.members[i].id;
        menu->addAction(literalText(titles[i]), this,
                        [this, taskID, id, topicID] { rooms_.assign(taskID, id, topicID); });
    }
    if (!task_.assignee.isEmpty()) {
        menu->addSeparator();
        // An empty id takes the assignment away, which is why the entry is offered only when
        // somebody is assigned.
        menu->addAction(QStringLiteral("Nobody"), this, [this, taskID, topicID] { rooms_.assign(taskID, {}, topicID); });
    }
    return menu;
}

// Clearing comes after the call and looks at updateField_ again. Should the call lead to a
// rebuild, the sent text would be carried into the new field, and this still empties both the
// field and the kept draft.
void RoomTaskRow::postUpdate() {
    rooms_.postRoomUpdate(updateField_ ? updateField_->text() : update_, task_.id, topic_.id);
    update_.clear();
    if (updateField_)
        updateField_->clear();
}

// Counts whole units, rounded down: 119 s is "1 minute ago" and 45 days is "1 month ago", with a
// month taken as 30 days and a year as 365. From 24 up to 48 hours it says "yesterday", whatever
// the calendar says. A moment in the future gives a negative difference and so reads "just now".
QString RoomTaskRow::relative(const QDateTime& then, const QDateTime& now) {
    const qint64 s = then.secsTo(now);
    auto unit = [](qint64 n, const char* one) -> QString {
        return QString::number(n) + QLatin1Char(' ') + QLatin1String(one) + (n == 1 ? "" : "s") +
               QStringLiteral(" ago");
    };
    if (s < 60)
        return QStringLiteral("just now");
    if (s < 3600)
        return unit(s / 60, "minute");
    if (s < 86400)
        return unit(s / 3600, "hour");
    if (s < 2 * 86400)
        return QStringLiteral("yesterday");
    if (s < 30 * 86400)
        return unit(s / 86400, "day");
    if (s < 365 * 86400)
        return unit(s / (30 * 86400), "month");
    return unit(s / (365 * 86400), "year");
}

void RoomTaskRow::rebuild() {
    // Focus and typed text are saved before the old field goes. A closed row has no field, so
    // update_ then keeps the draft until the row is opened again.
    const bool hadFocus = updateField_ && updateField_->hasFocus();
    if (updateField_)
        update_ = updateField_->text();
    if (content_) {
        // The click behind this rebuild may come from a widget in content_, so deletion waits for
        // the event loop.
        content_->hide();
        content_->deleteLater();
    }
    // These point into the discarded content. updateField_ in particular must be null in a closed
    // row, because postUpdate and the next rebuild test it.
    time_ = nullptr;
    timerButton_ = nullptr;
    updateField_ = nullptr;
    content_ = new QWidget(this);
    auto* stack = new QVBoxLayout(content_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    column_->addWidget(content_);

    const N2NRoom r = room();
    const std::optional<RoomStatus> shown = r.shownStatus(task_);
    const bool done = shown && shown->phase == RoomStatus::Phase::done;
    const bool active = shown && shown->phase == RoomStatus::Phase::active;
    const QColor statusColor = shown ? roomlook::hex(shown->color) : Theme::pendingGrey;
    const QString me = rooms_.myID();
    const bool isRunning = running();

    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    auto* statusButton = new roomlook::Painted(QSize(18, 18), [done, active, statusColor](QPainter& p, const QRectF& rect) {
        if (done) {
            Symbols::draw(p, rect, QStringLiteral("checkmark.circle.fill"), 14, QFont::Normal, statusColor);
            return;
        }
        const QPointF c = rect.center();
        p.setPen(QPen(statusColor, 1.6));
        p.setBrush(Qt::NoBrush);
        // The pen is centred on the path, so a radius of 5.7 with a 1.6 wide pen reaches out to
        // exactly 6.5.
        p.drawEllipse(c, 6.5 - 0.8, 6.5 - 0.8);
        if (active) {
            p.setPen(Qt::NoPen);
            p.setBrush(statusColor);
            p.drawEllipse(c, 2.5, 2.5);
        }
    }, content_);
    statusButton->setObjectName(QStringLiteral("status"));
    statusButton->setToolTip(shown ? shown->name + QStringLiteral(" · change status") : QStringLiteral("Status"));
    statusButton->setClick([this, statusButton] {
        statusMenu()->popup(statusButton->mapToGlobal(QPoint(0, statusButton->height())));
    });
    line->addWidget(statusButton);

    auto* title = new ClickLabel([this] { toggle_(); }, content_);
    title->setObjectName(QStringLiteral("title"));
    title->setText(task_.title);
    // Titles are typed by members, so plain text keeps any markup in them from being interpreted.
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = Symbols::systemFont(12.5, QFont::Medium);
    titleFont.setStrikeOut(done);
    title->setFont(titleFont);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, whiteAt(done ? 0.4 : 0.9));
    title->setPalette(palette);
    // A closed row keeps its title on one line. The Ignored policy below lets a long title be cut
    // short instead of widening the row.
    title->setWordWrap(open_);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(title, 1);

    QStringList others;
    for (const QString& id : task_.runningMembers()) {
        if (id != me)
            others << id;
    }
    if (!others.isEmpty()) {
        // At most three faces are drawn, each 12 to the right of the last and so overlapping by 4:
        // three take 16 + 2 * 12 = 40. With five others working, the tooltip still names all five.
        const int shownCount = int(std::min<qsizetype>(3, others.size()));
        auto* faces = new QWidget(content_);
        faces->setFixedSize(16 + (shownCount - 1) * 12, 16);
        for (int i = 0; i < shownCount; ++i) {
            auto* avatar = new N2NAvatar(name(others[i]), N2NAvatar::tint(others[i]), 16, faces);
            avatar->move(i * 12, 0);
            auto* ring = new roomlook::Painted(QSize(16, 16), [](QPainter& p, const QRectF& rect) {
                p.setPen(QPen(runningGreen, 1));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(rect.adjusted(0.5, 0.5, -0.5, -0.5));
            }, faces);
            ring->move(i * 12, 0);
        }
        faces->setToolTip(workingHelp());
        faces->setObjectName(QStringLiteral("working"));
        line->addWidget(faces);
    }

    QWidget* assignee;
    if (!task_.assignee.isEmpty()) {
        auto* avatar = new N2NAvatar(name(task_.assignee), N2NAvatar::tint(task_.assignee), 20, content_);
        avatar->setToolTip(QStringLiteral("Assigned to ") + name(task_.assignee));
        assignee = avatar;
    } else {
        const double opacity = hover_ || open_ ? 0.45 : 0.2;
        auto* symbol = new roomlook::Painted(QSize(20, 20), [opacity](QPainter& p, const QRectF& rect) {
            Symbols::draw(p, rect, QStringLiteral("person.crop.circle.badge.plus"), 12, QFont::Normal, whiteAt(opacity));
        }, content_);
        symbol->setToolTip(QStringLiteral("Assign"));
        assignee = symbol;
    }
    assignee->setObjectName(QStringLiteral("assignee"));
    assignee->setCursor(Qt::PointingHandCursor);
    auto* assignHolder = new roomlook::Painted(QSize(20, 20), {}, content_);
    // The face or symbol is only a picture inside the holder. It lets mouse events through, so the
    // holder takes the click that opens the menu and needs its own copy of the tooltip.
    assignee->setParent(assignHolder);
    assignee->move(0, 0);
    assignHolder->setToolTip(assignee->toolTip());
    assignHolder->setObjectName(QStringLiteral("assign"));
    assignee->setAttribute(Qt::WA_TransparentForMouseEvents);
    assignHolder->setClick([this, assignHolder] {
        assignMenu()->popup(assignHolder->mapToGlobal(QPoint(0, assignHolder->height())));
    });
    line->addWidget(assignHolder);

    auto* timeRow = new QHBoxLayout;
    timeRow->setSpacing(5);
    time_ = figureLabel(
        timeText(),
        {{10.5, QFont::Medium, Theme::Design::rounded}, isRunning ? QColor(runningGreen) : whiteAt(0.4)},
        content_);
    time_->setObjectName(QStringLiteral("time"));
    time_->setToolTip(timeHelp());
    time_->setVisible(!time_->text().isEmpty());
    timeRow->addWidget(time_);
    // Copies for the lambdas below, so that the buttons act on the task they were built for.
    const QString taskID = task_.id;
    const QString topicID = topic_.id;
    timerButton_ = new TimerButton(isRunning, hover_ || open_ ? 0.7 : 0.35,
                                   [this, taskID, topicID] { rooms_.toggleTracking(taskID, topicID); }, content_);
    timerButton_->setToolTip(isRunning ? QStringLiteral("Stop your timer") : QStringLiteral("Track your time on this"));
    timerButton_->setObjectName(QStringLiteral("timer"));
    timeRow->addWidget(timerButton_);
    line->addLayout(timeRow);
    stack->addLayout(line);

    if (open_) {
        auto* open = new QVBoxLayout;
        open->setContentsMargins(26, 0, 0, 0);
        open->setSpacing(6);
        const QDateTime now = rooms_.now();
        QList<QPair<QString, Tracked>> times;
        for (auto it = task_.time.cbegin(); it != task_.time.cend(); ++it) {
            // Members whose time is still zero get no chip.
            if (it->at(now) > 0)
                times << qMakePair(it.key(), *it);
        }
        std::stable_sort(times.begin(), times.end(),
                         [](const auto& a, const auto& b) { return a.second.total > b.second.total; });
        if (!times.isEmpty()) {
            auto* chips = new QHBoxLayout;
            chips->setSpacing(10);
            for (const auto& [id, tracked] : times) {
                auto* chip = new QHBoxLayout;
                chip->setSpacing(4);
                chip->addWidget(new N2NAvatar(name(id), N2NAvatar::tint(id), 14, content_));
                QLabel* label = text(name(id) + QLatin1Char(' ') + formatDuration(tracked.at(now)), 10.5,
                                     QFont::Normal, whiteAt(0.5), content_);
                label->setObjectName(QStringLiteral("memberTime"));
                chip->addWidget(label);
                chips->addLayout(chip);
            }
            chips->addStretch(1);
            open->addLayout(chips);
        }
        // Shows the last six updates, oldest of them first: with nine the loop runs from 3 to 8.
        // The sizes are signed, so with four the difference is -2 and is raised to 0.
        const qsizetype first = std::max<qsizetype>(0, task_.updates.size() - 6);
        for (qsizetype i = first; i < task_.updates.size(); ++i) {
            const RoomUpdate& u = task_.updates[i];
            auto* row = new QHBoxLayout;
            row->setSpacing(5);
            // The name comes from the update itself, not from the member list, so an author who is
            // no longer among the members still shows.
            QLabel* author = text(u.by == me ? QStringLiteral("You") : u.name, 10.5, QFont::DemiBold,
                                  N2NAvatar::tint(u.by), content_);
            row->addWidget(author, 0, Qt::AlignTop);
            QLabel* note = text(u.text, 11, QFont::Normal, whiteAt(0.65), content_);
            note->setObjectName(QStringLiteral("note"));
            note->setWordWrap(true);
            row->addWidget(note, 1, Qt::AlignTop);
            row->addSpacing(4);
            row->addWidget(text(formatClock(u.date), 9, QFont::Normal, whiteAt(0.25), content_), 0, Qt::AlignTop);
            open->addLayout(row);
        }
        auto* fieldRow = new QHBoxLayout;
        fieldRow->setSpacing(6);
        QWidget* ground = nullptr;
        updateField_ = roomlook::field(QStringLiteral("Post an update…"), 11.5, 24, 7, 8, 0.05, content_, &ground);
        // Puts back the draft saved at the start of the rebuild.
        updateField_->setText(update_);
        connect(updateField_, &QLineEdit::returnPressed, this, &RoomTaskRow::postUpdate);
        fieldRow->addWidget(ground, 1);
        auto* remove = new IconButton(QStringLiteral("trash"), false, whiteAt(0.4), 10.5,
                                      QStringLiteral("Delete this task for everyone"), 24,
                                      [this, taskID, topicID] { rooms_.deleteTask(taskID, topicID); }, content_);
        remove->setObjectName(QStringLiteral("delete"));
        fieldRow->addWidget(remove);
        open->addLayout(fieldRow);
        QLabel* added = text(QStringLiteral("Added by ") + name(task_.createdBy) + QStringLiteral(" · ") +
                                 relative(task_.created, now),
                             9.5, QFont::Normal, whiteAt(0.25), content_);
        added->setObjectName(QStringLiteral("added"));
        open->addWidget(added);
        stack->addLayout(open);
        // Lets typing go on when new data arrives in the middle of a sentence.
        if (hadFocus)
            updateField_->setFocus();
    }
    update();
}

void RoomTaskRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Being open outweighs hover in the strength of the ground. The border follows the own timer
    // only; other members' timers show as ringed faces instead.
    roomlook::paintGround(p, QRectF(rect()), 10, whiteAt(open_ ? 0.07 : hover_ ? 0.045 : 0.025),
                          running() ? withAlpha(runningGreen, 0.45) : QColor());
}

void RoomTaskRow::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    hover_ = true;
    update();
}

void RoomTaskRow::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hover_ = false;
    update();
}

void RoomTaskRow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    tick_.start();
}

void RoomTaskRow::hideEvent(QHideEvent* event) {
    tick_.stop();
    QWidget::hideEvent(event);
}
