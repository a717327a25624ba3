/*
 * Applies edits to single tasks and to the tool lists in the settings. A change to a task is
 * addressed by id and goes, mostly through editTask, to changeTaskAt at the position the id has at
 * that moment. Marking done, deleting and moving to tomorrow first stop a running task, so its
 * time is closed before the task changes state. Methods that combine several such steps usually
 * open an Operation around them, and the methods they call open their own inside it.
 */
#include "model/Store.h"

#include "model/QuickDraft.h"

#include "platform/Clock.h"
#include "platform/Sounds.h"

#include <QPointer>

// Returns false when the id is unknown, and then the change has not been called. The position is
// looked up anew on each call because callers hold ids, not positions.
bool Store::editTask(const QUuid& id, const std::function<void(JorvTask&)>& change) {
    const auto position = index(id);
    if (!position)
        return false;
    Operation op(*this);
    changeTaskAt(*position, change);
    return true;
}

// Finds a category by case-insensitive prefix, the first in list order winning: "wo" gives "Work".
// The test runs one way only, so "workshop" does not match "Work" and becomes a category of its
// own. An empty name is a prefix of anything and gives the first category if there is one.
QUuid Store::categoryNamed(const QString& name) {
    const QString wanted = name.toLower();
    for (const TaskCategory& c : categories_) {
        if (c.name.toLower().startsWith(wanted))
            return c.id;
    }
    QString title = name;
    if (!title.isEmpty()) {
        // A letter outside the basic plane takes two QChars; both must reach toUpper together, or
        // the pair would be split.
        const qsizetype first = title.at(0).isHighSurrogate() && title.size() > 1 ? 2 : 1;
        title = title.left(first).toUpper() + title.mid(first);
    }
    const QStringList& palette = TaskCategory::palette();
    // The size is read before the new category is appended: with three categories it takes colour
    // 3, the fourth, and with eight it wraps round to colour 0.
    const TaskCategory made = TaskCategory::make(title, palette.at(categories_.size() % palette.size()));
    QList<TaskCategory> list = categories_;
    list.append(made);
    setCategories(std::move(list));
    return made.id;
}

Store::NewTask newTaskFrom(const QuickDraft& draft) {
    return Store::NewTask{
        .title = draft.title,
        .category = draft.category,
        .priority = draft.priority,
        .day = draft.day,
        .due = draft.due,
        .estimate = draft.estimate,
    };
}

// An empty title is refused before the category lookup, so a rejected draft cannot leave a new
// category behind. The returned task is the copy built here; the entry that start adds is not in
// it.
std::optional<JorvTask> Store::addQuickTask(const NewTask& draft, bool startNow) {
    if (draft.title.isEmpty())
        return std::nullopt;
    Operation op(*this);
    std::optional<QUuid> categoryID;
    if (draft.category)
        categoryID = categoryNamed(*draft.category);
    JorvTask t = JorvTask::make(draft.title, draft.day, clock_.now());
    t.categoryID = categoryID;
    t.priority = draft.priority;
    t.dueDate = draft.due;
    if (draft.due)
        t.dueHasTime = true;
    t.estimate = draft.estimate;
    // Must come before start, which finds the task by its id and gives up if it is not in the
    // list.
    appendTask(t);
    if (startNow)
        start(t.id);
    return t;
}

void Store::toggleDone(const QUuid& id) {
    const auto t = task(id);
    if (!t)
        return;
    Operation op(*this);
    if (t->isDone()) {
        reopen(id);
        return;
    }
    // Closes the open entry while the task is still undone, and ends a focus phase with it.
    if (t->isRunning())
        stop(clock_.now());
    markDone(id);
    setCelebrateAt(clock_.now());
    sounds_.play(QStringLiteral("Pop"));
}

void Store::markDone(const QUuid& id) {
    editTask(id, [&](JorvTask& t) { t.completedAt = clock_.now(); });
}

// Besides clearing the completion, this moves the task to today, whatever day it was on before.
void Store::reopen(const QUuid& id) {
    editTask(id, [&](JorvTask& t) {
        t.completedAt.reset();
        t.day = today();
    });
}

void Store::deleteTask(const QUuid& id) {
    Operation op(*this);
    // The open entry has to be closed before removal, while the task still has its position in the
    // list.
    if (const auto t = task(id); t && t->isRunning())
        stop(clock_.now());
    removeTasks(id);
}

// Text of nothing but whitespace adds no comment; appendComment stores what it gets without
// trimming.
void Store::addComment(const QString& text, const QUuid& id) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    appendComment(trimmed, id);
}

void Store::appendComment(const QString& text, const QUuid& id) {
    editTask(id, [&](JorvTask& t) { t.comments.append(TaskComment::make(text, clock_.now())); });
}

void Store::moveToToday(const QUuid& id) {
    setDay(id, Day::today);
}

void Store::moveToTomorrow(const QUuid& id) {
    Operation op(*this);
    // A running task may not sit on tomorrow; start keeps the same rule from the other side by
    // pulling such a task back to today.
    if (const auto t = task(id); t && t->isRunning())
        stop(clock_.now());
    setDay(id, Day::tomorrow);
}

void Store::setDay(const QUuid& id, Day day) {
    editTask(id, [&](JorvTask& t) { t.day = day == Day::today ? today() : tomorrow(); });
}

void Store::clearCategory(const QUuid& id) {
    editTask(id, [](JorvTask& t) { t.categoryID.reset(); });
}

void Store::setPriority(Priority priority, const QUuid& id) {
    editTask(id, [&](JorvTask& t) { t.priority = priority; });
}

void Store::updateTask(const QUuid& id, const std::function<void(JorvTask&)>& mutation) {
    editTask(id, mutation);
}

// Closes what is running at the given moment and ends a focus phase. A break is left to run on.
void Store::stop(const QDateTime& at) {
    Operation op(*this);
    closeRunning(at);
    if (pomodoro_.isFocus())
        setPomodoro(Pomodoro::idle());
}

// The two functions may outlive both the store and the task, so they hold a guarded pointer and
// the id. After either is gone, get returns the task as it was when the binding was made and set
// does nothing.
std::optional<Store::TaskBinding> Store::binding(const QUuid& id) {
    const auto found = task(id);
    if (!found)
        return std::nullopt;
    QPointer<Store> self(this);
    TaskBinding b;
    b.get = [self, id, fallback = *found]() -> JorvTask {
        if (!self)
            return fallback;
        return self->task(id).value_or(fallback);
    };
    b.set = [self, id](const JorvTask& value) {
        if (!self)
            return;
        const auto position = self->index(id);
        if (!position)
            return;
        Operation op(*self);
        // Replaces the whole task, so a caller should start from a fresh get to keep other fields
        // current.
        self->changeTaskAt(*position, [&](JorvTask& t) { t = value; });
    };
    return b;
}

QString Store::shortcutLabel(const HotKeyCombo& combo) const {
    return shortcutLabel_ ? shortcutLabel_(combo) : spelledLabel(combo);
}

// Preference runs from the running task to the last tracked one, if it still exists and is not
// done, then to the first unfinished task of today.
std::optional<JorvTask> Store::taskToTrack() const {
    if (const auto running = runningTask())
        return running;
    if (const auto last = task(settings_.lastTaskID); last && !last->isDone())
        return last;
    for (const JorvTask& t : todayTasks()) {
        if (!t.completedAt)
            return t;
    }
    return std::nullopt;
}

QString Store::hotKeyToggle() {
    Operation op(*this);
    // A copy of the task, so its title can still be used after stop has changed the original.
    if (const auto running = runningTask()) {
        stop(clock_.now());
        return QStringLiteral("Stopped · ") + running->title;
    }
    if (const auto chosen = taskToTrack()) {
        start(chosen->id);
        return QStringLiteral("Tracking · ") + chosen->title;
    }
    const HotKeyCombo combo = comboFor(ShortcutAction::quickTask, settings_.shortcuts);
    return QStringLiteral("Nothing to track — ") + shortcutLabel(combo) + QStringLiteral(" adds a task");
}

// Side-rail tools.

void Store::togglePin(const QString& tool) {
    Preferences s = settings_;
    if (const qsizetype at = s.pinnedTools.indexOf(tool); at >= 0) {
        s.pinnedTools.removeAt(at);
        setSettings(std::move(s));
        return;
    }
    s.pinnedTools.append(tool);
    setSettings(s);
    // Starts again from the stored settings, which now include the pin. Pinning also takes the
    // tool off the hidden list.
    s = settings_;
    s.hiddenTools.removeAll(tool);
    setSettings(std::move(s));
}

void Store::setHidden(const QString& tool, bool hidden) {
    Preferences s = settings_;
    // Removing first keeps the tool from being listed twice when it is hidden again. Hiding also
    // unpins it below, while showing it leaves the pins alone.
    s.hiddenTools.removeAll(tool);
    setSettings(s);
    if (!hidden)
        return;
    s = settings_;
    s.hiddenTools.append(tool);
    setSettings(s);
    s = settings_;
    s.pinnedTools.removeAll(tool);
    setSettings(std::move(s));
}
