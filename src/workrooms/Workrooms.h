#pragma once

#include "n2n/N2N.h"
#include "workrooms/RoomRecords.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <optional>

class Clock;
class Pasteboard;
class QTimer;
class RoomTimers;

// The workroom operations over the messaging service: every edit is stamped,
// stored in the topic, saved and sent to the other members as a delta; room
// messages that arrive are merged into the local copy. Main thread only.
class Workrooms : public QObject {
    Q_OBJECT
public:
    // `timeScale` multiplies the full-state reply's wait (tests shorten it).
    Workrooms(N2N& n2n, const Clock& clock, RoomTimers& timers, double timeScale = 1.0, QObject* parent = nullptr);
    ~Workrooms() override;

    N2N& n2n() { return n2n_; }
    // Where the summary page copies to.
    void setPasteboard(Pasteboard* pasteboard) { pasteboard_ = pasteboard; }
    QDateTime now() const;
    const Clock& clock() const { return clock_; }
    QString myID() { return n2n_.myID(); }
    // The topic's room as decoded now; none for a plain topic or an unreadable room.
    std::optional<N2NRoom> room(const QString& topicID) const;

    Stamp stamp();
    RoomUpdate note(const QString& text);

    // An edit of one task; it sees the room as it was and may return a note.
    using TaskEdit = std::function<std::optional<RoomUpdate>(RoomTask& task, const N2NRoom& before)>;
    // An edit of the room; it returns the delta to send, or none for no change.
    using RoomEdit = std::function<std::optional<N2NRoom>(N2NRoom& room)>;
    void editTask(const QString& taskID, const QString& topicID, bool force, const TaskEdit& edit);
    void editRoom(const QString& topicID, bool force, const RoomEdit& edit);
    void sendRoom(const N2NRoom& room, bool state, const QString& topicID);

    void addRoomTask(const QString& title, const QString& topicID);
    void postRoomUpdate(const QString& text, const QString& taskID, const QString& topicID);
    void setStatus(const QString& taskID, const QString& statusID, const QString& topicID);
    void assign(const QString& taskID, const QString& assignee, const QString& topicID);
    void deleteTask(const QString& taskID, const QString& topicID);
    void toggleTracking(const QString& taskID, const QString& topicID);
    void stopRoomTimers(const std::optional<QString>& topicID, const std::optional<QString>& sparedTask);
    void addRoomStatus(const QString& name, RoomStatus::Phase phase, const QString& topicID);
    void deleteRoomStatus(const QString& statusID, const QString& topicID);
    void endRoom(const QString& topicID);
    std::optional<QString> roomSummary(const QString& topicID);
    void shareRoomSummary(const QString& topicID);

    // Sync: a full state after a random wait, unless another member's comes first.
    void replyState(const QString& topicID);
    bool replyPending(const QString& topicID) const { return stateReplies_.contains(topicID); }
    void receive(const N2N::RoomMessage& message);

    // The topic list's line for a workroom.
    static QString progress(const N2NRoom& room, const QDateTime& now);

private:
    // The room an edit may change: the topic is there and not removed, its
    // room reads, and it has not ended unless the edit is forced.
    std::optional<N2NRoom> editable(const QString& topicID, bool force) const;
    void store(const QString& topicID, const N2NRoom& room);
    void syncRoomTimer();
    void cancelReply(const QString& topicID);

    N2N& n2n_;
    const Clock& clock_;
    RoomTimers& timers_;
    double timeScale_;
    Pasteboard* pasteboard_ = nullptr;
    double lastStamp_ = 0;
    QHash<QString, QTimer*> stateReplies_;
};
