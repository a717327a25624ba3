#pragma once

#include "workrooms/RoomRecords.h"

#include <QWidget>

class Chip;
class Pasteboard;
class QVBoxLayout;
class Workrooms;

// The closing page of an ended workroom: when it ran, who tracked what,
// which tasks ended in which phase; share, copy or delete it.
class RoomSummary : public QWidget {
    Q_OBJECT
public:
    RoomSummary(Workrooms& rooms, const QString& topicID, Pasteboard* pasteboard, QWidget* parent = nullptr);

    bool confirmDelete() const { return confirmDelete_; }
    void setConfirmDelete(bool on);
    bool copied() const { return copied_; }
    void copy();
    void share();
    void deleteRoom();
    Chip* copyChip() const { return copy_; }
    // The member rows (name, time) and each phase's task lines, as shown.
    QStringList memberLines() const;
    QStringList phaseLines() const;
    QString spanLine() const;

private:
    void refresh();

    Workrooms& rooms_;
    QString topicID_;
    Pasteboard* pasteboard_;
    bool confirmDelete_ = false;
    bool copied_ = false;
    Chip* copy_ = nullptr;
    QVBoxLayout* column_;
    QWidget* content_ = nullptr;
};
