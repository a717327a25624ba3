#pragma once

#include "workrooms/RoomRecords.h"

#include <QWidget>

#include <functional>

class Chip;
class MenuButton;
class QLineEdit;
class QVBoxLayout;
class Workrooms;

// Adds and deletes a workroom's statuses in place of the task list.
class StatusEditor : public QWidget {
    Q_OBJECT
public:
    StatusEditor(Workrooms& rooms, const QString& topicID, std::function<void()> done, QWidget* parent = nullptr);

    RoomStatus::Phase phase() const { return phase_; }
    void setPhase(RoomStatus::Phase phase);
    QLineEdit* nameField() const { return name_; }
    Chip* addChip() const { return add_; }
    void add();
    // The rows as shown: name, phase title, count text (empty for none), delete help, deletable.
    struct Row {
        QString id, name, phase, count, help;
        bool deletable;
        bool operator==(const Row&) const = default;
    };
    QList<Row> rows() const;
    void deleteStatus(const QString& id);
    void done() { done_(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    N2NRoom room() const;

    Workrooms& rooms_;
    QString topicID_;
    std::function<void()> done_;
    RoomStatus::Phase phase_ = RoomStatus::Phase::active;
    QLineEdit* name_;
    MenuButton* phaseMenu_;
    Chip* add_;
    QVBoxLayout* list_;
    QList<QWidget*> shown_;
};
