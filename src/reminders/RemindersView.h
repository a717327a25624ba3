#pragma once

#include "reminders/ReminderDraft.h"

#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <optional>

class Clock;
class HealthGrid;
class QLabel;
class QStackedLayout;
class QVBoxLayout;
class ReminderComposer;
class ReminderRow;
class Reminders;
class Store;

// The Reminders page: the user's reminders with the composer on the left,
// the health breaks on the right.
class RemindersView : public QWidget {
    Q_OBJECT
public:
    RemindersView(Store& store, Reminders& reminders, const Clock& clock, QWidget* parent = nullptr);

    void edit(const CustomReminder& reminder);
    void submit();
    void reset();

    std::optional<QUuid> editing() const { return editing_; }
    const ReminderDraft& draft() const { return draft_; }
    void setDraft(const ReminderDraft& draft);
    ReminderComposer* composer() const { return composer_; }
    HealthGrid* grid() const { return grid_; }
    QList<ReminderRow*> rows() const { return rows_; }
    QString headerCount() const;
    bool showsEmptyState() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void refreshLabels();
    void showSelection();

    Store& store_;
    Reminders& reminders_;
    const Clock& clock_;
    std::optional<QUuid> editing_;
    QList<CustomReminder> shown_;
    ReminderDraft draft_;
    QLabel* count_;
    QWidget* empty_;
    QWidget* list_;
    QVBoxLayout* listColumn_;
    QList<ReminderRow*> rows_;
    bool built_ = false;
    ReminderComposer* composer_;
    HealthGrid* grid_;
    QTimer labels_;
};
