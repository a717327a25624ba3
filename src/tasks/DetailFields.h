#pragma once

#include "model/Store.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

class Chip;
class Clock;
class DateTimeField;
class IconButton;
class MenuButton;
class QMenu;
class QPlainTextEdit;
class ToggleSwitch;

// The fields column of a task's detail page: Category, Priority, Due,
// Planned and Estimate rows and the description editor. Every control shows
// the task's current value and writes the whole task back through the
// binding at once, the description on every keystroke.
class DetailFields : public QWidget {
    Q_OBJECT
public:
    DetailFields(Store& store, const Clock& clock, Store::TaskBinding binding, QWidget* parent = nullptr);

    // Shows the task. The description keeps its text, cursor and undo
    // history when it already shows the task's text.
    void setTask(const JorvTask& task, const QColor& tint);

    // The estimate choices of the menu, in minutes.
    static const QList<int>& estimateMinutes();

    MenuButton* categoryButton() const { return category_; }
    QList<Chip*> priorityChips() const { return priorities_; }
    ToggleSwitch* dueSwitch() const { return dueSwitch_; }
    DateTimeField* dueField() const { return dueField_; }
    Chip* timeChip() const { return timeChip_; }
    IconButton* removeTimeButton() const { return removeTime_; }
    // "Today", "Tomorrow", and the later day's chip (shown only for a later day).
    QList<Chip*> plannedChips() const { return planned_; }
    MenuButton* estimateButton() const { return estimate_; }
    QPlainTextEdit* descriptionEditor() const { return description_; }

    QMenu* buildCategoryMenu(QWidget* parent);
    QMenu* buildEstimateMenu(QWidget* parent);

    static constexpr int rowHeight = 24;
    static constexpr int labelWidth = 58;

private:
    void write(const std::function<void(JorvTask&)>& change);
    void choosePriority(Priority priority);
    void setDueOn(bool on);
    void addDueTime();
    void removeDueTime();

    Store& store_;
    const Clock& clock_;
    Store::TaskBinding binding_;
    JorvTask task_;

    MenuButton* category_ = nullptr;
    QWidget* priorityRow_ = nullptr;
    QList<Chip*> priorities_;
    ToggleSwitch* dueSwitch_ = nullptr;
    DateTimeField* dueField_ = nullptr;
    Chip* timeChip_ = nullptr;
    IconButton* removeTime_ = nullptr;
    QList<Chip*> planned_;
    MenuButton* estimate_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    bool applying_ = false;
};
