/*
 * Shows one room's tasks below its stats, or a waiting note, summary or status editor in their
 * place. refresh() is the centre: it reads the room anew, chooses the kind of content, rebuilds
 * the content widget when that kind changes, and passes the board on to refreshList(). Topic
 * updates, toggle() and setEditingStatuses() lead there. Task rows are reused by task id, while
 * section headers are made anew; between refreshes a timer rewrites just the headers' times.
 */
#include "workrooms/RoomBoard.h"

#include "n2n/N2N.h"
#include "n2n/N2NAvatar.h"
#include "ui/Controls.h"
#include "ui/Format.h"
#include "ui/Motion.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "workrooms/RoomLook.h"
#include "workrooms/RoomStats.h"
#include "workrooms/RoomSummary.h"
#include "workrooms/RoomTaskRow.h"
#include "workrooms/StatusEditor.h"
#include "workrooms/Workrooms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using n2nlook::text;

RoomBoard::RoomBoard(Workrooms& rooms, const QString& topicID, Pasteboard* pasteboard, QWidget* parent)
    : QWidget(parent), rooms_(rooms), topicID_(topicID), pasteboard_(pasteboard) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    stats_ = new RoomStats(rooms_.clock(), this);
    column->addWidget(stats_);
    holder_ = new QWidget(this);
    holderLayout_ = new QVBoxLayout(holder_);
    holderLayout_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(holder_, 1);
    // Set up here but started by showEvent(), so a hidden board doesn't tick.
    headerTick_.setInterval(30000);
    headerTick_.setTimerType(Qt::CoarseTimer);
    connect(&headerTick_, &QTimer::timeout, this, &RoomBoard::refreshHeaders);
    followTopic(
        rooms_.n2n(), this, [this] { return topicID_; }, [this] { refresh(); });
    // Fills the board at once instead of waiting for a change. If the topic isn't known yet,
    // holder_ stays empty until a later refresh.
    refresh();
}

// Falls back to an empty room, so callers needn't handle a missing one.
N2NRoom RoomBoard::room() const {
    return rooms_.room(topicID_).value_or(N2NRoom::empty(rooms_.now()));
}

// The times may be stale after a spell hidden, so they are brought up to date before the next tick
// is due.
void RoomBoard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshHeaders();
    headerTick_.start();
}

void RoomBoard::hideEvent(QHideEvent* event) {
    headerTick_.stop();
    QWidget::hideEvent(event);
}

namespace {

// The status editor comes up from below and leaves upwards; an opened row
// eases into its new state. Both on springQuick.
ViewTransition quick(ViewTransition t) {
    t.timing = ViewTransition::Timing::quick;
    return t;
}

} // namespace

// The order matters when animating: leave() must take its snapshot of the old content before
// refresh() hides and discards it, and arrive() needs the new content visible and laid out.
// Setting the value it already has is just a refresh.
void RoomBoard::setEditingStatuses(bool on) {
    if (on == editingStatuses_) {
        refresh();
        return;
    }
    editingStatuses_ = on;
    const bool animate = isVisible() && shown_;
    if (animate)
        transitions::leave(shown_, quick(motion::blurReplaceDownUp(false)));
    refresh();
    if (animate && shown_) {
        shown_->show(); // a widget added to a shown layout shows only a turn later
        motion::settleLayouts(this);
        transitions::arrive(shown_, quick(motion::blurReplaceDownUp(true)));
    }
}

// At most one row is open. With "a" open, toggling "b" opens "b" and closes "a"; toggling "b"
// again leaves none open.
void RoomBoard::toggle(const QString& taskID) {
    open_ = open_ == taskID ? std::nullopt : std::optional<QString>(taskID);
    refresh();
    if (open_ && isVisible()) {
        if (RoomTaskRow* row = rows_.value(*open_)) {
            // The snapshot is taken at the row's current geometry, so the layouts have to reach
            // the opened size first.
            motion::settleLayouts(this);
            ViewTransition t;
            // Starting at 0.35 instead of 0 keeps the row in sight while it eases in.
            t.opacity = 0.35;
            transitions::arrive(row, quick(t));
        }
    }
}

// draft_ is null unless the board is the content. The text is taken and the field cleared before
// the task is added, so nothing here touches draft_ after addRoomTask().
void RoomBoard::addDraft() {
    if (!draft_)
        return;
    const QString draft = draft_->text();
    draft_->clear();
    draft_->setFocus();
    rooms_.addRoomTask(draft, topicID_);
}

// Groups follow the order of liveStatuses() and are matched by the status the room shows for a
// task. Tasks without a shown status are left out, and so are statuses without tasks.
QList<QPair<RoomStatus, QList<RoomTask>>> RoomBoard::grouped(const N2NRoom& room) {
    QList<QPair<RoomStatus, QList<RoomTask>>> out;
    const QList<RoomTask> visible = room.visibleTasks();
    for (const RoomStatus& s : room.liveStatuses()) {
        QList<RoomTask> kept;
        for (const RoomTask& t : visible) {
            const std::optional<RoomStatus> shown = room.shownStatus(t);
            if (shown && shown->id == s.id)
                kept << t;
        }
        // Stable, so tasks with equal order keep their sequence from visibleTasks().
        std::stable_sort(kept.begin(), kept.end(), [](const RoomTask& a, const RoomTask& b) { return a.order < b.order; });
        if (!kept.isEmpty())
            out << qMakePair(s, kept);
    }
    return out;
}

// The board as plain lines: a status "Doing" with two tasks and no tracked time gives "DOING|2|",
// followed by the two titles. Tracked time, if there is some, comes after the second bar.
QStringList RoomBoard::sections() const {
    QStringList out;
    const QDateTime now = rooms_.now();
    for (const auto& [status, tasks] : grouped(room())) {
        double seconds = 0;
        for (const RoomTask& t : tasks)
            seconds += t.trackedTotal(now);
        out << status.name.toUpper() + u'|' + QString::number(tasks.size()) + u'|' +
                   (seconds > 0 ? formatDuration(seconds) : QString());
        for (const RoomTask& t : tasks)
            out << t.title;
    }
    return out;
}

// Walks the layout instead of rows_, whose hash has no order, so the rows come back from top to
// bottom. Headers and spacers fail the cast and are skipped.
QList<RoomTaskRow*> RoomBoard::rows() const {
    QList<RoomTaskRow*> out;
    if (!list_)
        return out;
    for (int i = 0; i < list_->count(); ++i) {
        if (auto* row = qobject_cast<RoomTaskRow*>(list_->itemAt(i)->widget()))
            out << row;
    }
    return out;
}

// Asks isHidden() instead of isVisible(), so the text is reported even while the board itself is
// off screen.
QString RoomBoard::emptyText() const {
    return empty_ && !empty_->isHidden() ? empty_->text() : QString();
}

// When the topic is unknown, whatever was shown stays as it is.
void RoomBoard::refresh() {
    const std::optional<N2NTopic> topic = rooms_.n2n().topic(topicID_);
    if (!topic)
        return;
    const N2NRoom r = room();
    stats_->setRoom(r);
    // The first match wins: a room without statuses waits even if it has ended, and an ended room
    // shows its summary even while statuses are being edited.
    content_ = r.statuses.isEmpty() ? Content::waiting
               : r.ended             ? Content::summary
               : editingStatuses_    ? Content::editor
                                     : Content::board;
    // Kept while the kind stays the same, so a refresh doesn't wipe a half-typed draft or reset
    // the scroll position.
    if (shownContent_ != content_) {
        if (shown_) {
            shown_->hide();
            // Deferred because the call may come from inside this widget: the editor's own
            // callback leads here through setEditingStatuses().
            shown_->deleteLater();
        }
        // These point into the content just discarded. The rows go with it as its children, so the
        // new board must not try to reuse them.
        draft_ = nullptr;
        list_ = nullptr;
        empty_ = nullptr;
        headers_.clear();
        headerTimes_.clear();
        rows_.clear();
        shown_ = new QWidget(holder_);
        auto* layout = new QVBoxLayout(shown_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        switch (content_) {
        case Content::waiting: {
            layout->addStretch(1);
            auto* spinner = new Spinner(16, whiteAt(0.5), shown_);
            layout->addWidget(spinner, 0, Qt::AlignHCenter);
            layout->addSpacing(8 - layout->spacing());
            QLabel* note = text(QStringLiteral("Getting the task list from the room…"), 11.5, QFont::Normal, whiteAt(0.4),
                                shown_);
            note->setObjectName(QStringLiteral("waiting"));
            layout->addWidget(note, 0, Qt::AlignHCenter);
            layout->addStretch(1);
            break;
        }
        case Content::summary:
            summary_ = new RoomSummary(rooms_, topicID_, pasteboard_, shown_);
            layout->addWidget(summary_);
            break;
        case Content::editor:
            editor_ = new StatusEditor(rooms_, topicID_, [this] { setEditingStatuses(false); }, shown_);
            layout->addWidget(editor_);
            break;
        case Content::board: {
            QWidget* ground = nullptr;
            draft_ = roomlook::field(QStringLiteral("Add a task…"), 12.5, 30, 10, 10, 0.06, shown_, &ground);
            // The cast holds as long as roomlook::field() lays its ground out in a QHBoxLayout.
            auto* row = static_cast<QHBoxLayout*>(ground->layout());
            row->setSpacing(8);
            row->insertWidget(0, n2nlook::symbol(QStringLiteral("plus"), 11, whiteAt(0.4), ground));
            connect(draft_, &QLineEdit::returnPressed, this, &RoomBoard::addDraft);
            layout->addWidget(ground);
            QScrollArea* scroll = quietScrollArea(shown_);
            auto* content = new QWidget(scroll);
            list_ = new QVBoxLayout(content);
            list_->setContentsMargins(0, 0, 0, 8);
            list_->setSpacing(3);
            scroll->setWidget(content);
            layout->addWidget(scroll, 1);
            break;
        }
        }
        holderLayout_->addWidget(shown_);
        shownContent_ = content_;
    }
    // Runs after a switch too, since a new board starts with an empty list. Needs list_, which
    // exists with the board content alone.
    if (content_ == Content::board)
        refreshList(*topic, r);
}

// Empties the layout and fills it again in the new order, moving existing rows instead of
// recreating them. A task whose status changed thus keeps its row widget under another header.
void RoomBoard::refreshList(const N2NTopic& topic, const N2NRoom& room) {
    QWidget* content = list_->parentWidget();
    // Taking an item out and deleting it leaves its widget alive. That is what spares the task
    // rows here; other widgets are discarded.
    while (QLayoutItem* item = list_->takeAt(0)) {
        if (QWidget* w = item->widget(); w && !qobject_cast<RoomTaskRow*>(w))
            w->deleteLater();
        delete item;
    }
    n2nlook::discard(headers_);
    headerTimes_.clear();
    empty_ = nullptr;
    QHash<QString, QPointer<RoomTaskRow>> kept;
    const QList<QPair<RoomStatus, QList<RoomTask>>> groups = grouped(room);
    if (room.visibleTasks().isEmpty()) {
        empty_ = text(QStringLiteral("No tasks yet. Add what the room is working on; everyone sees the same list."),
                      11.5, QFont::Normal, whiteAt(0.35), content);
        empty_->setWordWrap(true);
        empty_->setAlignment(Qt::AlignHCenter);
        empty_->setContentsMargins(0, 24, 0, 0);
        list_->addWidget(empty_);
    }
    bool firstSection = true;
    for (const auto& [status, tasks] : groups) {
        // The 7 added here and the layout's own spacing of 3 make a gap of 10 between sections,
        // with none above the first.
        if (!firstSection)
            list_->addSpacing(10 - 3);
        firstSection = false;
        auto* header = new QWidget(content);
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(4, 0, 4, 0);
        row->setSpacing(6);
        row->addWidget(roomlook::dot(7, roomlook::hex(status.color), header));
        row->addWidget(roomlook::caption(status.name, 9.5, whiteAt(0.5), header));
        row->addWidget(text(QString::number(tasks.size()), 9.5, QFont::DemiBold, whiteAt(0.3), header));
        row->addStretch(1);
        QLabel* time = text({}, 9.5, QFont::Medium, whiteAt(0.35), header);
        row->addWidget(time);
        // Keeps a copy of the section's tasks beside its label, so the timer can add up the time
        // without grouping again.
        headerTimes_ << qMakePair(time, tasks);
        list_->addWidget(header);
        headers_ << header;
        for (const RoomTask& t : tasks) {
            // Null for a new task, and also if the row's widget has been destroyed; both lead to a
            // new row.
            RoomTaskRow* taskRow = rows_.value(t.id);
            const bool isOpen = open_ == t.id;
            if (taskRow) {
                taskRow->setTask(topic, t, isOpen);
            } else {
                // The callback outlives this loop, so it holds its own copy of the id and not a
                // reference to the task.
                const QString id = t.id;
                taskRow = new RoomTaskRow(rooms_, topic, t, isOpen, [this, id] { toggle(id); },
                                          [this] { setEditingStatuses(true); }, content);
            }
            taskRow->show();
            kept.insert(t.id, taskRow);
            list_->addWidget(taskRow);
        }
    }
    list_->addStretch(1);
    // Rows whose tasks are no longer listed have lost their place in the layout but still exist as
    // children of the content, so they are deleted here.
    for (auto it = rows_.begin(); it != rows_.end(); ++it) {
        if (it.value() && !kept.contains(it.key()))
            it.value()->deleteLater();
    }
    rows_ = kept;
    // The time labels were created empty above and get their text here.
    refreshHeaders();
}

// Totals are worked out against the current time, so running tasks move on between refreshes. A
// section with no tracked time hides its label instead of showing a zero.
void RoomBoard::refreshHeaders() {
    const QDateTime now = rooms_.now();
    for (const auto& [label, tasks] : std::as_const(headerTimes_)) {
        double seconds = 0;
        for (const RoomTask& t : tasks)
            seconds += t.trackedTotal(now);
        label->setText(seconds > 0 ? formatDuration(seconds) : QString());
        label->setVisible(seconds > 0);
    }
}

StatusEditor* RoomBoard::editor() const {
    return editor_;
}

RoomSummary* RoomBoard::summary() const {
    return summary_;
}
