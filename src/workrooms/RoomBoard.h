#pragma once

#include "workrooms/RoomRecords.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class Pasteboard;
class QLabel;
class QLineEdit;
class QStackedLayout;
class QVBoxLayout;
class RoomStats;
class RoomTaskRow;
class StatusEditor;
class RoomSummary;
class Workrooms;

// The page of a workroom: its statistics, then a waiting note until the room
// arrives, the summary once it has ended, the status editor while statuses
// are edited, or the field that adds a task above the tasks grouped under
// their statuses.
class RoomBoard : public QWidget {
    Q_OBJECT
public:
    enum class Content { waiting, summary, editor, board };

    RoomBoard(Workrooms& rooms, const QString& topicID, Pasteboard* pasteboard, QWidget* parent = nullptr);

    Content content() const { return content_; }
    bool editingStatuses() const { return editingStatuses_; }
    Q_INVOKABLE void setEditingStatuses(bool on);
    std::optional<QString> open() const { return open_; }
    void toggle(const QString& taskID);
    QLineEdit* draftField() const { return draft_; }
    void addDraft();
    // The sections as shown: header texts ("NAME|count|time") and each task title.
    QStringList sections() const;
    QList<RoomTaskRow*> rows() const;
    QString emptyText() const;
    RoomStats* stats() const { return stats_; }
    StatusEditor* editor() const;
    RoomSummary* summary() const;

    // The tasks of each live status shown under it, by order.
    static QList<QPair<RoomStatus, QList<RoomTask>>> grouped(const N2NRoom& room);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void refreshList(const N2NTopic& topic, const N2NRoom& room);
    void refreshHeaders();
    N2NRoom room() const;

    Workrooms& rooms_;
    QString topicID_;
    Pasteboard* pasteboard_;
    Content content_ = Content::waiting;
    bool editingStatuses_ = false;
    std::optional<QString> open_;
    RoomStats* stats_;
    QWidget* holder_;
    QVBoxLayout* holderLayout_;
    QWidget* shown_ = nullptr;
    std::optional<Content> shownContent_;
    QLineEdit* draft_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QLabel* empty_ = nullptr;
    QList<QWidget*> headers_;
    QList<QPair<QLabel*, QList<RoomTask>>> headerTimes_;
    QHash<QString, QPointer<RoomTaskRow>> rows_;
    QPointer<StatusEditor> editor_;
    QPointer<RoomSummary> summary_;
    QTimer headerTick_;
};
