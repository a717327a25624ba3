/*
 * Builds the editing rows of a task's detail page and keeps them in step with the task. A
 * control's action goes to write, which changes a fresh copy of the task and hands it to the
 * binding; setTask brings a task back into the controls. The menus and choosePriority read the
 * copy that setTask left in task_, so it has to be current before they run. applying_ is set while
 * setTask fills the controls, so that filling the description is not written back as typing.
 */
#include "tasks/DetailFields.h"

#include "model/NaturalDate.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "tasks/DateTimeField.h"
#include "tasks/DetailControls.h"
#include "ui/Colors.h"
#include "ui/Controls.h"
#include "ui/Format.h"
#include "ui/LiteralText.h"
#include "ui/Spring.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The fixed width makes the controls of every row start at the same x: 58 for the label plus the
// spacing of 10 in makeRow, so 68.
QLabel* rowLabel(const QString& text, QWidget* parent) {
    QLabel* label =
        styledLabel(new QLabel(text, parent), Symbols::systemFont(11.5, QFont::Medium), whiteAt(0.40));
    label->setFixedWidth(DetailFields::labelWidth);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// One labelled row: the label, then the row's controls in `controls`.
QWidget* makeRow(const QString& title, QWidget* parent, QHBoxLayout*& controls, int spacing) {
    // Each call puts a new, empty layout into `controls`, which the caller has to fill before the
    // next call replaces the pointer. Widgets added to it become children of the row, whatever
    // parent they were created with.
    auto* row = new QWidget(parent);
    row->setFixedHeight(DetailFields::rowHeight);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(rowLabel(title, row));
    controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(spacing);
    layout->addLayout(controls);
    layout->addStretch(1);
    return row;
}

QString menuTitle(const QString& text, bool current) {
    const QString title = literalText(text);
    return current ? QStringLiteral("✓ ") + title : title;
}

QString priorityChipTitle(Priority p) {
    return p == Priority::none ? QStringLiteral("–") : priorityTitle(p);
}

QColor priorityChipTint(Priority p) {
    return p == Priority::none ? QColor(Qt::white) : priorityColor(p);
}

} // namespace

const QList<int>& DetailFields::estimateMinutes() {
    static const QList<int> minutes{15, 30, 45, 60, 90, 120, 180, 240};
    return minutes;
}

DetailFields::DetailFields(Store& store, const Clock& clock, Store::TaskBinding binding, QWidget* parent)
    : QWidget(parent), store_(store), clock_(clock), binding_(std::move(binding)), task_(binding_.get()) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(11);
    QHBoxLayout* controls = nullptr;

    column->addWidget(makeRow(QStringLiteral("Category"), this, controls, 0));
    category_ = new MenuButton([this](QWidget* parent) { return buildCategoryMenu(parent); }, this);
    category_->setObjectName(QStringLiteral("categoryMenu"));
    controls->addWidget(category_);

    column->addWidget(makeRow(QStringLiteral("Priority"), this, controls, 0));
    priorityRow_ = new QWidget(this);
    auto* chips = new QHBoxLayout(priorityRow_);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(4);
    // setTask pairs the chips with allPriorities() by index, so they must be appended in that
    // order with none left out.
    for (const Priority p : allPriorities()) {
        auto* chip = new Chip(
            priorityChipTitle(p), std::nullopt, false, priorityChipTint(p), [this, p] { choosePriority(p); },
            priorityRow_);
        chip->animateSelection(springQuick());
        chips->addWidget(chip);
        priorities_.append(chip);
    }
    controls->addWidget(priorityRow_);

    column->addWidget(makeRow(QStringLiteral("Due"), this, controls, 8));
    dueSwitch_ = new ToggleSwitch(this);
    dueSwitch_->setObjectName(QStringLiteral("dueSwitch"));
    // clicked is not emitted by setChecked, so showing a task in setTask does not write it again.
    connect(dueSwitch_, &QAbstractButton::clicked, this, [this](bool on) { setDueOn(on); });
    controls->addWidget(dueSwitch_);
    dueField_ = new DateTimeField(this);
    // Only the date is replaced; dueHasTime stays as it was, so choosing another day does not give
    // a time to a due date without one.
    connect(dueField_, &DateTimeField::momentEdited, this,
            [this](const QDateTime& moment) { write([&](JorvTask& t) { t.dueDate = moment; }); });
    controls->addWidget(dueField_);
    timeChip_ = new Chip(
        QStringLiteral("Time"), QStringLiteral("clock"), false, Qt::white, [this] { addDueTime(); }, this);
    controls->addWidget(timeChip_);
    removeTime_ = new IconButton(
        QStringLiteral("xmark"), false, Qt::white, 12.5, QStringLiteral("Remove the time"), 26,
        [this] { removeDueTime(); }, this);
    controls->addWidget(removeTime_);

    column->addWidget(makeRow(QStringLiteral("Planned"), this, controls, 4));
    // The store is asked for the day at the click, not when the row is built, so a page that stays
    // open overnight does not plan for a stored old day.
    planned_.append(new Chip(
        QStringLiteral("Today"), std::nullopt, false, Qt::white,
        [this] { write([this](JorvTask& t) { t.day = store_.today(); }); }, this));
    planned_.append(new Chip(
        QStringLiteral("Tomorrow"), std::nullopt, false, Qt::white,
        [this] { write([this](JorvTask& t) { t.day = store_.tomorrow(); }); }, this));
    planned_.append(new Chip(QString(), std::nullopt, true, Qt::white, {}, this));
    for (Chip* chip : planned_)
        controls->addWidget(chip);

    column->addWidget(makeRow(QStringLiteral("Estimate"), this, controls, 0));
    estimate_ = new MenuButton([this](QWidget* parent) { return buildEstimateMenu(parent); }, this);
    estimate_->setObjectName(QStringLiteral("estimateMenu"));
    controls->addWidget(estimate_);

    auto* label = new SectionLabel(QStringLiteral("Description"), this);
    column->addSpacing(2);
    column->addWidget(label);

    auto* descriptionBox = new Card(Theme::editorGround, this);
    auto* box = new QVBoxLayout(descriptionBox);
    box->setContentsMargins(6, 6, 6, 6);
    description_ = new QPlainTextEdit(descriptionBox);
    description_->setFrameShape(QFrame::NoFrame);
    description_->setFont(Symbols::systemFont(12.5, QFont::Normal));
    description_->document()->setDocumentMargin(0);
    description_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    description_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = description_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Qt::white);
    description_->setPalette(palette);
    description_->viewport()->setAutoFillBackground(false);
    description_->setBackgroundVisible(false);
    connect(description_, &QPlainTextEdit::textChanged, this, [this] {
        if (applying_)
            return;
        const QString text = description_->toPlainText();
        write([&](JorvTask& t) { t.details = text; });
    });
    box->addWidget(description_);
    column->addWidget(descriptionBox, 1);

    setTask(task_, whiteAt(0.60));
}

void DetailFields::write(const std::function<void(JorvTask&)>& change) {
    // The copy comes from the binding and not from task_, because set takes the whole task: with
    // an outdated copy, changing the priority would also put back an older title.
    JorvTask t = binding_.get();
    change(t);
    binding_.set(t);
}

void DetailFields::setTask(const JorvTask& task, const QColor& tint) {
    task_ = task;
    applying_ = true;

    const auto category = store_.category(task.categoryID);
    category_->setLabel(category ? category->name : QStringLiteral("None"));
    category_->setDot(tint);

    for (qsizetype i = 0; i < priorities_.size(); ++i)
        priorities_[i]->setSelected(allPriorities().at(i) == task.priority);

    const Calendar& calendar = store_.calendar();
    // Without a due date the field and the Time chip are hidden. A date without a time shows both,
    // and a date with a time shows the remove button in place of the chip.
    dueSwitch_->setChecked(task.dueDate.has_value());
    dueField_->setVisible(task.dueDate.has_value());
    timeChip_->setVisible(task.dueDate.has_value() && !task.hasDueTime());
    removeTime_->setVisible(task.hasDueTime());
    if (task.dueDate)
        dueField_->setMoment(*task.dueDate, task.hasDueTime(), calendar);

    const QDateTime tomorrow = store_.tomorrow();
    // Days before today count as Today too. If tomorrow is the 11th, the 9th and the 10th select
    // the first chip and the 11th the second; the 13th selects neither and shows the third chip
    // with its label.
    planned_[0]->setSelected(task.day < tomorrow);
    planned_[1]->setSelected(calendar.isSameDay(task.day, tomorrow));
    const bool later = task.day > tomorrow;
    planned_[2]->setVisible(later);
    if (later)
        planned_[2]->setTitle(quickentry::dayLabel(task.day, clock_.now(), calendar));

    estimate_->setLabel(task.estimate ? formatDuration(*task.estimate) : QStringLiteral("None"));

    // Rewriting the editor would reset its cursor and undo history.
    if (description_->toPlainText() != task.details)
        description_->setPlainText(task.details);
    applying_ = false;
}

void DetailFields::choosePriority(Priority priority) {
    if (priority == task_.priority)
        return;
    write([priority](JorvTask& t) { t.priority = priority; });
}

void DetailFields::setDueOn(bool on) {
    if (on) {
        const QDateTime today = store_.today();
        // value_or keeps a due date the task already has, so switching on does not move it to
        // today.
        write([&](JorvTask& t) { t.dueDate = t.dueDate.value_or(today); });
        return;
    }
    write([](JorvTask& t) {
        t.dueDate.reset();
        t.dueHasTime.reset();
    });
}

void DetailFields::addDueTime() {
    const Calendar& calendar = store_.calendar();
    // The next full hour, kept within the day: at 14:20 it is 15:00, and at 23:10 min(24, 23)
    // gives 23:00, as QTime(24, 0) would be invalid. Only the hour comes from the clock; the day
    // stays that of the due date.
    const int hour = std::min(calendar.time(clock_.now()).hour() + 1, 23);
    write([&](JorvTask& t) {
        if (!t.dueDate)
            return;
        t.dueDate = calendar.moment(calendar.date(*t.dueDate), QTime(hour, 0));
        t.dueHasTime = true;
    });
}

void DetailFields::removeDueTime() {
    const Calendar& calendar = store_.calendar();
    // The time of day is cut off along with the flag, because DateTimeField keeps a time it does
    // not show and would carry it into later edits of the date.
    write([&](JorvTask& t) {
        if (t.dueDate)
            t.dueDate = calendar.startOfDay(*t.dueDate);
        t.dueHasTime.reset();
    });
}

QMenu* DetailFields::buildCategoryMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    // If the store finds no category for the task's id, None gets the tick, just as for a task
    // without an id.
    const auto current = store_.category(task_.categoryID);
    menu->addAction(menuTitle(QStringLiteral("None"), !current), this,
                    [this] { write([](JorvTask& t) { t.categoryID.reset(); }); });
    for (const TaskCategory& c : store_.categories()) {
        const QUuid id = c.id;
        menu->addAction(menuTitle(c.name, current && current->id == id), this,
                        [this, id] { write([id](JorvTask& t) { t.categoryID = id; }); });
    }
    return menu;
}

QMenu* DetailFields::buildEstimateMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->addAction(menuTitle(QStringLiteral("None"), !task_.estimate), this,
                    [this] { write([](JorvTask& t) { t.estimate.reset(); }); });
    for (const int minutes : estimateMinutes()) {
        // Estimates are held in seconds, so 90 minutes is compared and written as 5400.0. Whole
        // minutes convert exactly, which lets == find the match; an estimate outside the list
        // ticks no entry.
        const double seconds = minutes * 60.0;
        menu->addAction(menuTitle(formatDuration(seconds), task_.estimate == seconds), this,
                        [this, seconds] { write([seconds](JorvTask& t) { t.estimate = seconds; }); });
    }
    return menu;
}
