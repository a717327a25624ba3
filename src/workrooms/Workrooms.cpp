/*
 * Keeps the tasks, statuses and tracked time of workrooms, which live as JSON in the messaging's
 * topics. A local edit decodes the room, changes the copy, stores it and broadcasts a small delta;
 * receive() merges what other members send into the stored room. Edits to fields, times and
 * statuses carry stamps whose times only rise. A member who asks for the room gets it whole from
 * replyState() after a random wait, and others still waiting drop their answers when they see it.
 * syncRoomTimer() works out the user's running timer again when the topics change.
 */
#include "workrooms/Workrooms.h"

#include "platform/Clock.h"
#include "workrooms/RoomBoard.h"
#include "workrooms/RoomTimer.h"

#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QUuid>

#include <algorithm>

using Kind = N2NMessage::Kind;

namespace {

QString newID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

const char* const palette[] = {"#ADB5BD", "#74C0FC", "#FFD43B", "#B197FC", "#FFA94D", "#F783AC", "#63E6BE", "#69DB7C"};

// Points into room.tasks, so the result holds only until that list changes; null when the id is
// unknown.
RoomTask* findTask(N2NRoom& room, const QString& taskID) {
    auto it = std::find_if(room.tasks.begin(), room.tasks.end(), [&](const RoomTask& t) { return t.id == taskID; });
    return it == room.tasks.end() ? nullptr : &*it;
}

// The delta of a room edit: only what changed, with the room's start.
N2NRoom delta(const N2NRoom& room) {
    return N2NRoom{.started = room.started};
}

} // namespace

Workrooms::Workrooms(N2N& n2n, const Clock& clock, RoomTimers& timers, double timeScale, QObject* parent)
    : QObject(parent), n2n_(n2n), clock_(clock), timers_(timers), timeScale_(timeScale) {
    N2N::Rooms hooks = n2n_.rooms();
    hooks.create = [this](const QString& creator) { return rooms::toJson(N2NRoom::make(creator, now())); };
    hooks.receive = [this](const N2N::RoomMessage& m) { receive(m); };
    hooks.joined = [this](const QString& topicID) { replyState(topicID); };
    hooks.board = [this](const QString& topicID, QWidget* parent) -> QWidget* {
        // pasteboard_ is read when a board is made, so it can be set after construction, as
        // roomsTool() does.
        return new RoomBoard(*this, topicID, pasteboard_, parent);
    };
    hooks.end = [this](const QString& topicID) { endRoom(topicID); };
    hooks.progress = [this](const N2NTopic& topic) {
        const std::optional<N2NRoom> r = topic.room ? rooms::storedRoom(*topic.room, now()) : std::nullopt;
        return progress(r.value_or(N2NRoom::empty(now())), now());
    };
    n2n_.setRooms(hooks);
    connect(&n2n_, &N2N::topicsChanged, this, &Workrooms::syncRoomTimer);
    // The signal covers later changes only; timers already running in the stored topics need this
    // first pass.
    syncRoomTimer();
}

Workrooms::~Workrooms() {
    // The hooks hold this object, so they must be gone before it is; the messaging has to outlive
    // the workrooms.
    n2n_.setRooms({});
}

QDateTime Workrooms::now() const {
    return clock_.now();
}

std::optional<N2NRoom> Workrooms::room(const QString& topicID) const {
    const std::optional<N2NTopic> t = n2n_.topic(topicID);
    if (!t || !t->room)
        return std::nullopt;
    return rooms::storedRoom(*t->room, now());
}

Stamp Workrooms::stamp() {
    // A clock that moves back never makes a stamp older than the last one.
    const double wall = rooms::epochSeconds(now());
    // It also keeps stamps made in the same instant apart: after 100.0, a clock reading of
    // 100.0005 gives 100.001.
    const double t = wall > lastStamp_ + 0.001 ? wall : lastStamp_ + 0.001;
    lastStamp_ = t;
    return Stamp{t, myID()};
}

RoomUpdate Workrooms::note(const QString& text) {
    return RoomUpdate{newID(), myID(), n2n_.myName(), text, now()};
}

void Workrooms::store(const QString& topicID, const N2NRoom& room) {
    n2n_.setRoom(topicID, rooms::toJson(room));
    n2n_.scheduleSave();
}

// Gives a decoded copy to edit, or nothing for a topic that is missing, removed or without a
// readable room. force lifts only the check for an ended room, which stopRoomTimers() needs.
std::optional<N2NRoom> Workrooms::editable(const QString& topicID, bool force) const {
    const std::optional<N2NTopic> t = n2n_.topic(topicID);
    if (!t || t->removed.value_or(false) || !t->room)
        return std::nullopt;
    std::optional<N2NRoom> r = rooms::storedRoom(*t->room, now());
    if (!r || (!force && r->ended))
        return std::nullopt;
    return r;
}

// Runs edit on a copy of the task, with the room as it was before. An empty result from edit means
// there is no note to add, not that nothing changed: the task is stored and sent either way.
void Workrooms::editTask(const QString& taskID, const QString& topicID, bool force, const TaskEdit& edit) {
    std::optional<N2NRoom> r = editable(topicID, force);
    if (!r)
        return;
    RoomTask* task = findTask(*r, taskID);
    if (!task)
        return;
    const N2NRoom before = *r;
    const std::optional<RoomUpdate> added = edit(*task, before);
    if (added)
        task->updates.append(*added);
    RoomTask sent = *task;
    // Only the new note travels with the task, so its history isn't sent again.
    sent.updates = added ? QList<RoomUpdate>{*added} : QList<RoomUpdate>{};
    N2NRoom d = delta(*r);
    d.tasks = {sent};
    store(topicID, *r);
    sendRoom(d, false, topicID);
}

// Unlike in editTask(), an empty result from edit calls everything off: nothing is stored or sent.
// Otherwise edit returns the delta to send.
void Workrooms::editRoom(const QString& topicID, bool force, const RoomEdit& edit) {
    std::optional<N2NRoom> r = editable(topicID, force);
    if (!r)
        return;
    const std::optional<N2NRoom> d = edit(*r);
    if (!d)
        return;
    store(topicID, *r);
    sendRoom(*d, false, topicID);
}

// The text "state" marks a whole room and an empty text a delta; receive() treats the two
// differently.
void Workrooms::sendRoom(const N2NRoom& room, bool state, const QString& topicID) {
    const QByteArray data = QJsonDocument(rooms::toJson(room)).toJson(QJsonDocument::Compact);
    n2n_.broadcast(Kind::room, state ? QStringLiteral("state") : QString(), topicID, data);
}

// MARK: operations

void Workrooms::addRoomTask(const QString& title, const QString& topicID) {
    const QString cut = n2n::cutCharacters(n2n::trimmed(title), rooms::titleLimit);
    if (cut.isEmpty())
        return;
    editRoom(topicID, false, [&](N2NRoom& room) -> std::optional<N2NRoom> {
        const Stamp s = stamp();
        double order = 1;
        // The new task goes after the greatest order in the list, deleted tasks included: orders
        // 1, 3 and 2 give 4, and the first task gets 1.
        if (!room.tasks.isEmpty()) {
            double greatest = room.tasks.first().order;
            for (const RoomTask& t : std::as_const(room.tasks))
                greatest = std::max(greatest, t.order);
            order = greatest + 1;
        }
        const QList<RoomStatus> live = room.liveStatuses();
        RoomTask task{.id = newID(),
                      .title = cut,
                      .status = live.isEmpty() ? QStringLiteral("todo") : live.first().id,
                      .order = order,
                      .created = now(),
                      .createdBy = myID()};
        // Stamps are kept by field name, so a later edit renews just those of the fields it
        // touches.
        for (const char* field : {"title", "status", "assignee", "deleted", "order"})
            task.stamps.insert(QString::fromLatin1(field), s);
        room.tasks.append(task);
        N2NRoom d = delta(room);
        d.tasks = {task};
        return d;
    });
}

void Workrooms::postRoomUpdate(const QString& text, const QString& taskID, const QString& topicID) {
    const QString cut = n2n::cutCharacters(n2n::trimmed(text), rooms::noteLimit);
    if (cut.isEmpty())
        return;
    editTask(taskID, topicID, false, [&](RoomTask&, const N2NRoom&) { return std::optional(note(cut)); });
}

void Workrooms::setStatus(const QString& taskID, const QString& statusID, const QString& topicID) {
    editTask(taskID, topicID, false, [&](RoomTask& task, const N2NRoom& before) -> std::optional<RoomUpdate> {
        const std::optional<RoomStatus> target = before.status(statusID);
        if (task.status == statusID || !target)
            return std::nullopt;
        task.status = statusID;
        task.stamps.insert(QStringLiteral("status"), stamp());
        return note(QStringLiteral("moved it to ") + target->name);
    });
}

void Workrooms::assign(const QString& taskID, const QString& assignee, const QString& topicID) {
    editTask(taskID, topicID, false, [&](RoomTask& task, const N2NRoom&) -> std::optional<RoomUpdate> {
        if (task.assignee != assignee) {
            task.assignee = assignee;
            task.stamps.insert(QStringLiteral("assignee"), stamp());
        }
        return std::nullopt;
    });
}

void Workrooms::deleteTask(const QString& taskID, const QString& topicID) {
    editTask(taskID, topicID, false, [&](RoomTask& task, const N2NRoom&) -> std::optional<RoomUpdate> {
        // The task stays in the list with a flag, so the deletion can be sent and merged like
        // other edits.
        task.deleted = true;
        task.stamps.insert(QStringLiteral("deleted"), stamp());
        const QString me = myID();
        auto mine = task.time.find(me);
        // This user's running time is closed with it: started at 10:00:00 and deleted at 10:01:30,
        // it adds 90 to the total. Other members' entries are left alone.
        if (mine != task.time.end() && mine->since) {
            mine->total += double(mine->since->msecsTo(now())) / 1000.0;
            mine->since.reset();
            mine->stamp = stamp();
        }
        return std::nullopt;
    });
}

void Workrooms::toggleTracking(const QString& taskID, const QString& topicID) {
    const QString me = myID();
    bool running = false;
    if (const std::optional<N2NRoom> r = room(topicID)) {
        for (const RoomTask& t : r->tasks) {
            if (t.id == taskID) {
                running = t.time.contains(me) && t.time.value(me).since.has_value();
                break;
            }
        }
    }
    if (running) {
        stopRoomTimers(std::nullopt, std::nullopt);
        return;
    }
    // The user's timers on other tasks, in every room, stop first, so a start here takes over from
    // them.
    stopRoomTimers(std::nullopt, taskID);
    editTask(taskID, topicID, false, [&](RoomTask& task, const N2NRoom& before) -> std::optional<RoomUpdate> {
        Tracked entry = task.time.contains(me) ? task.time.value(me) : Tracked{0, std::nullopt, stamp()};
        entry.since = now();
        entry.stamp = stamp();
        task.time.insert(me, entry);
        const std::optional<RoomStatus> shown = before.shownStatus(task);
        // Starting work moves a pending task, or one with no shown status, to the first active
        // status. A task in another phase, or a room without an active status, keeps its status
        // while the timer runs.
        if (shown && shown->phase != RoomStatus::Phase::pending)
            return std::nullopt;
        for (const RoomStatus& s : before.liveStatuses()) {
            if (s.phase == RoomStatus::Phase::active) {
                task.status = s.id;
                task.stamps.insert(QStringLiteral("status"), stamp());
                return note(QStringLiteral("started working on it"));
            }
        }
        return std::nullopt;
    });
}

// Stops this user's timers in one room, or in all rooms when topicID is empty, passing over
// sparedTask. It walks a snapshot, but each stop goes through editRoom(), which reads the room
// again, so the task and its timer are looked up once more inside.
void Workrooms::stopRoomTimers(const std::optional<QString>& topicID, const std::optional<QString>& sparedTask) {
    const QString me = myID();
    const QList<N2NTopic> topics = n2n_.topics();
    for (const N2NTopic& t : topics) {
        if (!t.room || (topicID && t.id != *topicID))
            continue;
        const std::optional<N2NRoom> r = rooms::storedRoom(*t.room, now());
        if (!r)
            continue;
        for (const RoomTask& task : r->tasks) {
            if (sparedTask && task.id == *sparedTask)
                continue;
            if (!task.time.contains(me) || !task.time.value(me).since)
                continue;
            const QString taskID = task.id;
            // Forced, because a timer can still be running here in a room that another member has
            // ended.
            editRoom(t.id, true, [&](N2NRoom& room) -> std::optional<N2NRoom> {
                RoomTask* found = findTask(room, taskID);
                if (!found)
                    return std::nullopt;
                auto entry = found->time.find(me);
                if (entry == found->time.end() || !entry->since)
                    return std::nullopt;
                QDateTime stop = now();
                // Time past the room's end doesn't count: started at 10:00, ended at 10:20 and
                // stopped at 10:45 gives 20 minutes. A start later than the end would come out
                // negative, so it adds 0.
                if (room.ended) {
                    const QDateTime end = rooms::fromEpochSeconds(room.ended->t);
                    if (end < stop)
                        stop = end;
                }
                entry->total += std::max(0.0, double(entry->since->msecsTo(stop)) / 1000.0);
                entry->since.reset();
                entry->stamp = stamp();
                RoomTask sent = *found;
                sent.updates.clear();
                N2NRoom d = delta(room);
                d.tasks = {sent};
                return d;
            });
        }
    }
}

void Workrooms::addRoomStatus(const QString& name, RoomStatus::Phase phase, const QString& topicID) {
    const QString cut = n2n::cutCharacters(n2n::trimmed(name), rooms::statusNameLimit);
    if (cut.isEmpty())
        return;
    editRoom(topicID, false, [&](N2NRoom& room) -> std::optional<N2NRoom> {
        const QList<RoomStatus> live = room.liveStatuses();
        // Finds an order between two neighbours, relying on live being sorted by order: a is the
        // last status whose phase is not beyond the new one's, b the next after it. With orders 0,
        // 1 and 2 and a match up to 1, the new status gets 1.5. With nothing after a, b is a + 2,
        // so the order is a + 1.
        double a = -1;
        for (const RoomStatus& s : live) {
            if (s.phase <= phase)
                a = s.order;
        }
        double b = a + 2;
        for (const RoomStatus& s : live) {
            if (s.order > a) {
                b = s.order;
                break;
            }
        }
        // Deleted statuses count towards the colour too; the ninth status in the list starts the
        // palette again.
        const RoomStatus status{newID(),   cut,   phase, QString::fromLatin1(palette[room.statuses.size() % 8]),
                                (a + b) / 2, false, stamp()};
        room.statuses.append(status);
        N2NRoom d = delta(room);
        d.statuses = {status};
        return d;
    });
}

void Workrooms::deleteRoomStatus(const QString& statusID, const QString& topicID) {
    editRoom(topicID, false, [&](N2NRoom& room) -> std::optional<N2NRoom> {
        auto it = std::find_if(room.statuses.begin(), room.statuses.end(),
                               [&](const RoomStatus& s) { return s.id == statusID; });
        // The last live status can't be deleted. Tasks keep the id of a deleted status; nothing
        // here rewrites them.
        if (it == room.statuses.end() || room.liveStatuses().size() < 2)
            return std::nullopt;
        it->deleted = true;
        it->stamp = stamp();
        N2NRoom d = delta(room);
        d.statuses = {*it};
        return d;
    });
}

void Workrooms::endRoom(const QString& topicID) {
    // Timers stop while the room is still open, so their final times go out before the end does. A
    // room already ended keeps its first stamp, since editRoom() without force refuses it.
    stopRoomTimers(topicID, std::nullopt);
    editRoom(topicID, false, [&](N2NRoom& room) -> std::optional<N2NRoom> {
        room.ended = stamp();
        N2NRoom d = delta(room);
        d.ended = room.ended;
        return d;
    });
    if (const std::optional<N2NTopic> t = n2n_.topic(topicID))
        n2n_.toast(QStringLiteral("🏁 Ended ") + t->name);
}

std::optional<QString> Workrooms::roomSummary(const QString& topicID) {
    const std::optional<N2NTopic> t = n2n_.topic(topicID);
    if (!t || !t->room)
        return std::nullopt;
    const std::optional<N2NRoom> r = rooms::storedRoom(*t->room, now());
    if (!r)
        return std::nullopt;
    return r->summaryText(t->name, t->members, myID(), now());
}

void Workrooms::shareRoomSummary(const QString& topicID) {
    const std::optional<QString> text = roomSummary(topicID);
    if (!text)
        return;
    n2n_.broadcast(Kind::chat, n2n::cutCharacters(*text, rooms::summaryLimit), topicID);
    n2n_.toast(QStringLiteral("Shared the summary"));
}

QString Workrooms::progress(const N2NRoom& room, const QDateTime& now) {
    // Two done of five with one active reads "2/5 done · 1 in progress"; once the room has ended,
    // it reads "Ended · 2 done".
    const int done = room.tally(RoomStatus::Phase::done, now).count;
    if (room.ended)
        return QStringLiteral("Ended · ") + QString::number(done) + QStringLiteral(" done");
    return QString::number(done) + u'/' + QString::number(room.visibleTasks().size()) + QStringLiteral(" done · ") +
           QString::number(room.tally(RoomStatus::Phase::active, now).count) + QStringLiteral(" in progress");
}

// MARK: sync

void Workrooms::replyState(const QString& topicID) {
    // A member still waiting for the room has nothing to tell; its empty
    // answer would also silence the members that hold the room.
    const std::optional<N2NRoom> held = room(topicID);
    if (!held || held->statuses.isEmpty() || stateReplies_.contains(topicID))
        return;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    // bounded() gives 0 to 3400, so the wait is 600 to 4000 ms before scaling. The spread lets one
    // member answer first and the rest cancel.
    const int ms = 600 + int(QRandomGenerator::global()->bounded(3401));
    timer->setInterval(int(ms * timeScale_));
    connect(timer, &QTimer::timeout, this, [this, topicID, timer] {
        stateReplies_.remove(topicID);
        timer->deleteLater();
        // The room may have changed during the wait, so it is read again.
        if (const std::optional<N2NRoom> r = room(topicID); r && !r->statuses.isEmpty())
            sendRoom(*r, true, topicID);
    });
    stateReplies_.insert(topicID, timer);
    timer->start();
}

void Workrooms::cancelReply(const QString& topicID) {
    if (QTimer* timer = stateReplies_.take(topicID)) {
        timer->stop();
        timer->deleteLater();
    }
}

// Handles a request for the room, a delta or a whole state. Data that doesn't parse, or that
// belongs to a topic without a room, is dropped before anything is changed.
void Workrooms::receive(const N2N::RoomMessage& m) {
    if (m.payload.kind == Kind::sync) {
        if (m.age < 300)
            replyState(m.topicID);
        return;
    }
    const std::optional<N2NTopic> t = n2n_.topic(m.topicID);
    if (!t || !t->room || !m.payload.data)
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(*m.payload.data);
    if (!doc.isObject())
        return;
    const std::optional<N2NRoom> incoming = rooms::roomFromJson(doc.object());
    std::optional<N2NRoom> local = rooms::storedRoom(*t->room, now());
    if (!incoming || !local)
        return;
    const bool state = m.payload.text == QLatin1String("state");
    // Another member has answered, so this one's waiting answer is no longer needed.
    if (state)
        cancelReply(m.topicID);
    const N2NRoom taken =
        rooms::received(*incoming, now(), state ? std::nullopt : std::optional<QString>(m.senderID));
    // The known notes and the end must be recorded before merge(), which mixes the new ones in.
    QSet<QString> before;
    for (const RoomTask& task : std::as_const(local->tasks)) {
        for (const RoomUpdate& u : task.updates)
            before.insert(u.id);
    }
    const bool hadEnded = local->ended.has_value();
    local->merge(taken);
    store(m.topicID, *local);
    // Only the change from open to ended counts, so a repeated end makes no second toast. The
    // merged room must be stored by now: stopRoomTimers() reads it back and needs the end to cap
    // the time.
    if (!hadEnded && local->ended) {
        stopRoomTimers(m.topicID, std::nullopt);
        n2n_.toast(QStringLiteral("🏁 ") + m.name + QStringLiteral(" ended ") + t->name);
        return;
    }
    if (m.inView)
        return;
    const QString me = myID();
    // Goes backwards and stops at the first note that is new and by someone else, so one message
    // raises at most one such toast however many notes it brings.
    for (auto task = taken.tasks.crbegin(); task != taken.tasks.crend(); ++task) {
        for (auto u = task->updates.crbegin(); u != task->updates.crend(); ++u) {
            if (!before.contains(u->id) && u->by != me) {
                n2n_.toast(QStringLiteral("📋 ") + u->name + QStringLiteral(" · ") + n2n::cutCharacters(u->text, 60));
                return;
            }
        }
    }
}

void Workrooms::syncRoomTimer() {
    // The keyring is asked for this computer's id only when some timer runs,
    // so a start with stopped rooms never reaches it.
    QList<N2NRoom> open;
    bool anyRunning = false;
    for (const N2NTopic& t : n2n_.topics()) {
        const std::optional<N2NRoom> r = t.room ? rooms::storedRoom(*t.room, now()) : std::nullopt;
        if (!r || r->ended)
            continue;
        open << *r;
        for (const RoomTask& task : r->tasks)
            anyRunning = anyRunning || (!task.deleted && !task.runningMembers().isEmpty());
    }
    if (!anyRunning) {
        timers_.setRoomTimer(std::nullopt);
        return;
    }
    const QString me = myID();
    std::optional<RoomTimer> found;
    // The first match in topic order wins. Another member's timer also leads here, but then found
    // stays empty and the shown timer is cleared.
    for (const N2NRoom& room : std::as_const(open)) {
        if (found)
            break;
        for (const RoomTask& task : room.tasks) {
            if (task.deleted)
                continue;
            const auto entry = task.time.constFind(me);
            if (entry != task.time.cend() && entry->since) {
                found = RoomTimer{task.title, *entry};
                break;
            }
        }
    }
    // setRoomTimer() compares first, so running this on each topics change raises no signal for an
    // unchanged timer.
    timers_.setRoomTimer(found);
}
