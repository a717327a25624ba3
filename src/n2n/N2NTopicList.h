#pragma once

#include "n2n/N2NRecords.h"

#include <QWidget>

#include <functional>

class N2N;
class Chip;
class QLineEdit;
class QVBoxLayout;
class N2NGround;

// Names and creates a topic or a workroom: inline in the topic list
// (compact) or in the start card.
class N2NNewTopicField : public QWidget {
    Q_OBJECT
public:
    N2NNewTopicField(N2N& n2n, bool compact, std::function<void()> onDone, QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }
    Chip* createChip() const { return create_; }
    bool room() const { return room_; }
    void setRoom(bool room);
    void create();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    N2N& n2n_;
    bool compact_;
    std::function<void()> onDone_;
    bool room_ = false;
    QLineEdit* field_;
    N2NGround* fieldGround_;
    Chip* create_;
    QList<QWidget*> kinds_;
    bool kindsRoom_ = false;
};

// The left pane of the messenger: every topic, the new-topic form, and the
// footer that opens an invite file.
class N2NTopicList : public QWidget {
    Q_OBJECT
public:
    N2NTopicList(N2N& n2n, QWidget* parent = nullptr);
    bool adding() const { return form_ != nullptr; }
    void setAdding(bool adding);
    // The summary line of a topic's row.
    // `progress` gives a workroom's line (the workrooms' counts).
    static QString summary(const N2NTopic& topic, const QString& myID,
                           const std::function<QString(const N2NTopic&)>& progress = {});
    QList<QWidget*> rows() const { return rows_; }

private:
    void rebuild();
    QWidget* makeRow(const N2NTopic& topic);
    void dropRow(QWidget* row);
    void topicAdded(const QString& id, int index);
    void topicChanged(const QString& id);
    void topicRemoved(const QString& id, int index);

    N2N& n2n_;
    QVBoxLayout* layout_;
    QVBoxLayout* rowsLayout_;
    QWidget* addButton_;
    N2NNewTopicField* form_ = nullptr;
    QWidget* formHolder_;
    QList<QWidget*> rows_;
};

// Offers to join the topic of an opened invite file.
class N2NInviteBanner : public QWidget {
    Q_OBJECT
public:
    N2NInviteBanner(N2N& n2n, const N2NInvite& invite, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
