/*
 * Keeps the list of message topics with their history, saves it, and handles creating, joining,
 * inviting to and leaving a topic. Edits are made on a copy of topics_ that goes to setTopics,
 * which tells listeners what differs; scheduleSave then takes a snapshot that flush writes.
 * Creating a topic and accepting an invite both run through join, which goes on in callbacks once
 * the keys are stored and available. Outgoing lines pass through broadcast, which packs them,
 * files those that belong in the history and delivers them. Invite files hold the topic's key, so
 * they are removed after a time limit or with the object.
 */
#include "n2n/N2N.h"

#include "model/SettingsWatch.h"
#include "model/Store.h"
#include "platform/Clock.h"
#include "platform/Crypto.h"
#include "platform/Dialogs.h"
#include "platform/NamedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

using n2n::Link;
using n2n::Payload;
using Kind = N2NMessage::Kind;

namespace {

// All three are in milliseconds and are multiplied by services_.timeScale where they are used: a
// scale of 0.5 makes the delay 250 ms and cuts the ten minutes of an invite to five.
constexpr int saveDelayMs = 500;
constexpr int saveLimitMs = 2000;
constexpr int inviteLifetimeMs = 600000;

} // namespace

QUrl N2N::defaultRelay() {
    return QUrl(QStringLiteral("https://ntfy.sh"));
}

QString N2N::systemFullName() {
    // getpwuid returns storage that a later lookup may overwrite, so the name is copied into a
    // QString at once. A user without an entry or a GECOS field gets an empty name.
    const passwd* entry = getpwuid(getuid());
    if (!entry || !entry->pw_gecos)
        return {};
    // The GECOS field's first comma-separated part is the full name.
    return QString::fromLocal8Bit(entry->pw_gecos).section(QLatin1Char(','), 0, 0);
}

QString N2N::defaultInviteFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return QDir(base).filePath(QStringLiteral("n2n-invites"));
}

// file_ and saveTimer_ are built from services_, so services_ must stay declared before them in
// the class: members are initialised in the order of declaration, not of this list.
N2N::N2N(Services services, Notch notch, QObject* parent)
    : QObject(parent), services_(std::move(services)), notch_(std::move(notch)),
      network_(new QNetworkAccessManager(this)),
      file_(QDir(services_.folder).filePath(QStringLiteral("n2n.json"))),
      saveTimer_(int(saveDelayMs * services_.timeScale), int(saveLimitMs * services_.timeScale)) {
    if (services_.inviteFolder.isEmpty())
        services_.inviteFolder = defaultInviteFolder();
    if (!services_.fullName)
        services_.fullName = systemFullName;
    connect(&saveTimer_, &SaveDebouncer::due, this, &N2N::flush);
    waitTimer_.setSingleShot(true);

    if (std::optional<QByteArray> bytes = file_.read()) {
        n2n::LoadedState loaded = n2n::readState(*bytes);
        topics_ = loaded.state.topics;
        since_ = loaded.state.since;
        // Whatever could not be read stays in the old file, which the next
        // save sets aside instead of overwriting.
        if (loaded.damaged)
            file_.setDamaged();
    }
    for (const N2NTopic& topic : topics_) {
        for (const N2NMessage& line : topic.messages)
            seen_.insert(line.id);
    }
    if (!topics_.isEmpty())
        selectedID_ = topics_.first().id;
    // The settings pane switches messaging through the store; the stream follows.
    wasEnabled_ = enabled();
    watchSettings(
        services_.store, this, [](const Preferences& p) { return p.n2nEnabled; },
        [this] {
            // A notice that leaves the switch as it was must not restart the stream, so the last
            // known state is compared first.
            if (enabled() == wasEnabled_)
                return;
            wasEnabled_ = enabled();
            restartStream();
        });
}

N2N::~N2N() {
    // Aborting a reply makes it emit finished, so it is done here, while the members that a
    // connected handler may use still exist.
    if (reply_)
        reply_->abort();
    // The timers that would delete these files are tied to this object and end with it, so the
    // files have to go now.
    removeInviteFiles();
}

// MARK: published state

void N2N::setTopics(QList<N2NTopic> topics) {
    // Every edit hands the whole list over; what it did is told topic by topic.
    const QList<N2NTopic> before = std::exchange(topics_, std::move(topics));
    // topics_ already holds the complete new list when the first signal goes out. Listeners that
    // look at it see the end state, not the single step they are being told about.
    auto ids = [](const QList<N2NTopic>& list) {
        QStringList out;
        for (const N2NTopic& t : list)
            out << t.id;
        return out;
    };
    const QStringList was = ids(before), now = ids(topics_);
    QStringList keptWas, keptNow;
    for (const QString& id : was)
        if (now.contains(id))
            keptWas << id;
    for (const QString& id : now)
        if (was.contains(id))
            keptNow << id;
    // Only the ids present in both lists are compared for order. From [A, B, C] to [X, A, C] both
    // sides keep [A, C], so it is told as B removed and X added; from [A, B] to [B, A] they
    // differ. A repeated id also takes this way, since an id would no longer name one row. No
    // single topic is reported here, so listeners have to read the whole list again.
    if (keptWas != keptNow || now.size() != QSet<QString>(now.begin(), now.end()).size()) {
        Q_EMIT topicsReordered();
        Q_EMIT topicsChanged();
        return;
    }
    // Indexes refer to the old list, and going from the back keeps them right for a listener that
    // removes rows one by one: from [A, B, C] to [B] it hears C at 2, then A at 0.
    for (qsizetype i = was.size() - 1; i >= 0; --i) {
        if (now.contains(was[i]))
            continue;
        Q_EMIT topicRemoved(was[i], int(i));
    }
    // Indexes now refer to the new list. In ascending order, each row lands in its final place
    // because the rows before it are already there.
    for (qsizetype i = 0; i < now.size(); ++i) {
        if (was.contains(now[i]))
            continue;
        Q_EMIT topicAdded(now[i], int(i));
    }
    for (qsizetype i = 0; i < now.size(); ++i) {
        const qsizetype old = was.indexOf(now[i]);
        // A topic without an old index was just reported as added; the others are reported only if
        // their content differs.
        if (old < 0 || before[old] == topics_[i])
            continue;
        Q_EMIT topicChanged(now[i]);
    }
    Q_EMIT topicsChanged();
}

// Changes the list but schedules no save, unlike record, so a caller that wants the room on disk
// has to call scheduleSave as well.
void N2N::setRoom(const QString& topicID, const QJsonObject& room) {
    QList<N2NTopic> list = topics_;
    N2NTopic* t = find(list, topicID);
    if (!t)
        return;
    t->room = room;
    setTopics(list);
}

void N2N::setLink(Link link) {
    if (link_ == link)
        return;
    link_ = link;
    Q_EMIT linkChanged();
}

void N2N::setSelectedID(const std::optional<QString>& id) {
    if (selectedID_ == id)
        return;
    selectedID_ = id;
    Q_EMIT selectedIDChanged();
}

void N2N::setPendingInvite(const std::optional<N2NInvite>& invite) {
    // Unlike setLink, nothing is compared here, so setting an equal invite still emits the signal.
    pendingInvite_ = invite;
    Q_EMIT pendingInviteChanged();
}

// The pointer leads into the list passed in and holds only until that list is resized or
// destroyed. Callers pass their own copy, edit through the pointer and hand the copy to setTopics.
N2NTopic* N2N::find(QList<N2NTopic>& list, const QString& id) {
    for (N2NTopic& topic : list) {
        if (topic.id == id)
            return &topic;
    }
    return nullptr;
}

std::optional<N2NTopic> N2N::topic(const std::optional<QString>& id) const {
    if (!id)
        return std::nullopt;
    for (const N2NTopic& topic : topics_) {
        if (topic.id == *id)
            return topic;
    }
    return std::nullopt;
}

void N2N::toast(const QString& text) {
    if (notch_.toast)
        notch_.toast(text);
}

bool N2N::inView(const QString& topicID) const {
    return notch_.shows && notch_.shows() && selectedID_ == topicID;
}

bool N2N::enabled() const {
    return services_.store.settings().n2nEnabled;
}

void N2N::setEnabled(bool on) {
    services_.store.updateSettings([on](Preferences& p) { p.n2nEnabled = on; });
    restartStream();
}

// MARK: filing and saving

void N2N::record(const N2NMessage& line, const QString& topicID) {
    QList<N2NTopic> list = topics_;
    N2NTopic* topic = find(list, topicID);
    if (!topic)
        return;
    topic->messages.append(line);
    // New lines are appended, so the surplus is cut from the front, where the lines filed first
    // stand.
    if (topic->messages.size() > n2n::historyLimit)
        topic->messages.remove(0, topic->messages.size() - n2n::historyLimit);
    setTopics(list);
    scheduleSave();
}

void N2N::broadcast(Kind kind, const QString& text, const QString& topicID, const std::optional<QByteArray>& data) {
    // Without an identity the line cannot be signed; packing fails below and
    // the text is kept as not sent rather than lost.
    N2NMessage line{.id = n2n::newUuidText(),
                    .kind = kind,
                    .from = myID(),
                    .name = myName(),
                    .text = text,
                    .date = services_.clock.now()};
    bool tooLong = false;
    std::optional<QStringList> bodies = pack(line, data, topicID, &tooLong);
    // Other kinds, such as leave, are delivered without a line in the history, and leave no trace
    // there when packing fails.
    const bool filed = kind == Kind::join || kind == Kind::chat || kind == Kind::notch;
    if (!bodies) {
        // Too long has said so and can never go; anything else (no topic
        // key, no signature) may work later, so the line stays to be retried.
        if (filed && !tooLong) {
            line.failed = true;
            record(line, topicID);
        }
        return;
    }
    // Filed before delivery, so the topic already holds a line with the id that deliver is given.
    if (filed)
        record(line, topicID);
    deliver(*bodies, topicID, line.id);
}

void N2N::markRead(const QString& topicID) {
    QList<N2NTopic> list = topics_;
    N2NTopic* topic = find(list, topicID);
    if (!topic || topic->unread < 1)
        return;
    topic->unread = 0;
    setTopics(list);
    scheduleSave();
}

void N2N::scheduleSave() {
    // The snapshot is taken now, not when the timer fires. A change made later without another
    // call here is not in what flush writes.
    pendingSave_ = n2n::State{topics_, since_};
    savePending_ = true;
    saveTimer_.schedule();
}

void N2N::flush() {
    // flush runs from the timer and can also be called directly. Cancelling first avoids a second
    // run for the same snapshot, and without a pending save nothing is written or emitted.
    saveTimer_.cancel();
    if (!savePending_)
        return;
    savePending_ = false;
    file_.write(n2n::writeState(pendingSave_), services_.clock.now());
    Q_EMIT saved();
}

// MARK: lifecycle

void N2N::createTopic(const QString& name, bool room, QObject* context, std::function<void(bool)> done) {
    // An empty name, a creation already under way or a failed key ends the call without done being
    // called; once join has started, done hears the outcome unless its context has died.
    const QString trimmed = n2n::trimmed(name);
    // One at a time: a second Return while the keyring asks makes no second topic.
    if (trimmed.isEmpty() || creating_)
        return;
    const QByteArray key = crypto::randomBytes(32);
    if (key.size() != 32)
        return;
    N2NTopic topic{.id = n2n::topicID(key),
                   .name = n2n::cutCharacters(trimmed, n2n::nameLimit),
                   .joined = services_.clock.now()};
    setCreating(true);
    const QPointer<QObject> guard(context);
    // A null QPointer cannot tell a context that was never given from one that has been destroyed,
    // so the difference is kept apart: without a context done is called, with a destroyed one it
    // is not.
    const bool guarded = context != nullptr;
    join(
        topic, key,
        [this, trimmed, guard, guarded, done = std::move(done)](bool joined) {
            setCreating(false);
            if (joined) {
                topicDraft_.clear();
                toast(QStringLiteral("Created ") + trimmed + QStringLiteral(" · invite people with an invite file"));
            }
            if (done && (!guarded || guard))
                done(joined);
        },
        // The room names its creator, whose identity the join has made sure of.
        [this, room](N2NTopic& made) {
            if (room)
                made.room = rooms_.create ? rooms_.create(myID()) : QJsonObject{};
        });
}

void N2N::setCreating(bool creating) {
    if (creating_ == creating)
        return;
    creating_ = creating;
    Q_EMIT creatingTopicChanged();
}

// The order is fixed: store the topic's key, make sure of the user's own keys, let prepare
// complete the topic, and only then list, select, save and stream it. A failure in the first two
// steps reports false and leaves topics_ untouched. Both steps may answer after the caller has
// returned, so the lambdas hold copies of what they need.
void N2N::join(N2NTopic topic, const QByteArray& key, std::function<void(bool)> done,
               std::function<void(N2NTopic&)> prepare) {
    // Without its key a topic can neither send nor read: make none. The
    // keyring may ask first (a new keyring's password, an unlock).
    storeTopicKey(key, topic.id, [this, topic, done, prepare](bool stored) mutable {
        if (!stored) {
            toast(QStringLiteral("Couldn't save the topic's key · try again"));
            done(false);
            return;
        }
        withKeys([this, topic, done, prepare](bool keys) mutable {
            if (!keys) {
                // The keys' own line has been shown; the topic's key goes
                // with the topic that was not made.
                deleteTopicKey(topic.id);
                done(false);
                return;
            }
            if (prepare)
                prepare(topic);
            topic.members = {N2NMember{myID(), myName(), agreementPublicKey()}};
            // An empty agreement key is kept as no key, so the member's ka is either absent or has
            // content.
            if (topic.members.first().ka->isEmpty())
                topic.members.first().ka.reset();
            topic.announced = true;
            // The list is copied only now, after the waits for the keyring. A copy taken earlier
            // would undo changes made to topics_ in the meantime.
            QList<N2NTopic> list = topics_;
            list.prepend(topic);
            setTopics(list);
            // Selected after setTopics, so listeners to the selection find the topic in the list.
            setSelectedID(topic.id);
            if (!enabled())
                services_.store.updateSettings([](Preferences& p) { p.n2nEnabled = true; });
            scheduleSave();
            restartStream();
            done(true);
        });
    });
}

void N2N::acceptInvite() {
    if (!pendingInvite_)
        return;
    // Copied before the pending invite is cleared, as the key and name are needed below and again
    // if joining fails. Clearing it at once makes a second accept during the keyring's question do
    // nothing.
    const N2NInvite invite = *pendingInvite_;
    setPendingInvite(std::nullopt);
    N2NTopic topic{.id = n2n::topicID(invite.key),
                   .name = n2n::cutCharacters(invite.name, n2n::nameLimit),
                   .joined = services_.clock.now()};
    // The invite only says that the topic is a room. An empty object is enough to mark it, since
    // inviteFile tests whether room is set, not what it holds.
    if (invite.room.value_or(false))
        topic.room = QJsonObject{};
    join(topic, invite.key, [this, invite, id = topic.id](bool joined) {
        if (!joined) {
            setPendingInvite(invite); // the banner comes back for another try
            return;
        }
        // Announced only after join has listed the topic: record drops a line whose topic is not
        // in the list.
        broadcast(Kind::join, {}, id);
        toast(QStringLiteral("Joined ") + invite.name);
    });
}

void N2N::leave(const QString& topicID) {
    const std::optional<N2NTopic> found = topic(topicID);
    if (!found)
        return;
    // The farewell has to be packed while the topic's key still exists, so the key is deleted
    // after it and the topic last. found is a copy and still supplies the name for the toast.
    broadcast(Kind::leave, {}, topicID);
    deleteTopicKey(topicID);
    remove(topicID);
    toast(QStringLiteral("Left ") + found->name);
}

void N2N::remove(const QString& topicID) {
    QList<N2NTopic> list = topics_;
    list.removeIf([&](const N2NTopic& t) { return t.id == topicID; });
    // Read before setTopics emits, because a listener may react to the removal by changing the
    // selection. If the removed topic was selected, the first remaining one takes over, or none.
    const bool wasSelected = selectedID_ == topicID;
    setTopics(list);
    if (wasSelected)
        setSelectedID(list.isEmpty() ? std::nullopt : std::optional<QString>(list.first().id));
    scheduleSave();
    restartStream();
}

// MARK: invites

QString N2N::inviteFileName(const QString& topicName) {
    // «Ops/EU: 1» becomes «Ops-EU- 1.n2n», and a topic called «..» becomes «...n2n», an ordinary
    // file name. Different topic names can end up with the same file name.
    QString name = topicName;
    for (QChar c : {QLatin1Char('/'), QLatin1Char(':'), QLatin1Char('\\')})
        name.replace(c, QLatin1Char('-'));
    return name + QStringLiteral(".n2n");
}

std::optional<QString> N2N::inviteFile(const QString& topicID) {
    const std::optional<N2NTopic> found = topic(topicID);
    if (!found)
        return std::nullopt;
    const std::optional<QByteArray> key = topicKey(topicID);
    if (!key)
        return std::nullopt;
    N2NInvite invite{.name = found->name, .key = *key, .from = myName()};
    if (found->room)
        invite.room = true;
    QDir().mkpath(services_.inviteFolder);
    // Set on each call, so a folder that already existed with wider permissions is narrowed before
    // the key is written into it.
    QFile::setPermissions(services_.inviteFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner);
    // The name comes from the topic; the folder is fixed, so a name of ".."
    // pieces still lands inside it.
    const QString path = QDir(services_.inviteFolder).filePath(inviteFileName(found->name));
    if (QFileInfo(path).absolutePath() != QFileInfo(services_.inviteFolder).absoluteFilePath())
        return std::nullopt;
    if (!FeatureFile::writeAtomically(path, n2n::inviteToJson(invite), true))
        return std::nullopt;
    // Topics keep their file name, so a second invite for one topic reuses the path; it is listed
    // once for removeInviteFiles.
    if (!inviteFiles_.contains(path))
        inviteFiles_ << path;
    QPointer<N2N> self(this);
    QTimer::singleShot(int(inviteLifetimeMs * services_.timeScale), this, [self, path] {
        if (!self)
            return;
        QFile::remove(path);
        self->inviteFiles_.removeAll(path);
    });
    return path;
}

void N2N::removeInviteFiles() {
    for (const QString& path : std::as_const(inviteFiles_))
        QFile::remove(path);
    inviteFiles_.clear();
}

void N2N::shareInvite(const QString& topicID) {
    const std::optional<QString> path = inviteFile(topicID);
    if (!path) {
        toast(QStringLiteral("Couldn't make the invite"));
        return;
    }
    // A missing handler and one that returns false are treated alike. The invite file stays until
    // its timer removes it, and the notch collapses only after a successful hand-over.
    if (!shareToDevice || !shareToDevice(*path)) {
        toast(QStringLiteral("KDE Connect isn't available right now"));
        return;
    }
    if (notch_.collapse)
        notch_.collapse();
}

void N2N::saveInvite(const QString& topicID) {
    const std::optional<N2NTopic> found = topic(topicID);
    const std::optional<QString> path = found ? inviteFile(topicID) : std::nullopt;
    if (!path) {
        toast(QStringLiteral("Couldn't make the invite"));
        return;
    }
    const QString name = found->name;
    services_.dialogs.confirm(
        Dialogs::Confirmation{
            .title = QStringLiteral("Save invite"),
            .text = QStringLiteral("Anyone with this file can join ") + name +
                    QStringLiteral(". Only share it with people you trust."),
            .confirmButton = QStringLiteral("Save…"),
            .cancelButton = QStringLiteral("Cancel"),
        },
        this, [this, name, source = *path](bool go) {
            if (!go)
                return;
            services_.dialogs.saveFile(
                inviteFileName(name), Dialogs::FileType{QStringLiteral("n2n invite"), QStringLiteral("n2n")},
                this, [source](std::optional<QString> target) {
                    if (!target)
                        return;
                    // QFile::copy refuses to overwrite, so a file the user chose to replace has to
                    // be removed first.
                    QFile::remove(*target);
                    if (QFile::copy(source, *target))
                        QFile::setPermissions(*target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                });
        });
}

void N2N::openInvitePanel() {
    services_.dialogs.openFile(Dialogs::FileType{QStringLiteral("n2n invite"), QStringLiteral("n2n")}, this,
                               [this](std::optional<QString> path) {
                                   if (path)
                                       importInvite(*path);
                               });
}

bool N2N::importInvite(const QString& path) {
    // False means that the path is no invite by its suffix and nothing was done. True means that
    // it was dealt with, even if it was unreadable or its topic is already joined.
    if (QFileInfo(path).suffix().toLower() != QLatin1String("n2n"))
        return false;
    std::optional<N2NInvite> invite;
    // An invite is a few hundred bytes; a large file (or a FIFO) is not one.
    if (const std::optional<QByteArray> bytes = namedFile::read(path, 65535))
        invite = n2n::inviteFromJson(*bytes);
    if (!invite) {
        toast(QStringLiteral("That n2n invite couldn't be read"));
        return true;
    }
    // The id is derived from the key, so an invite to a joined topic is recognised even if it
    // carries another name.
    const QString id = n2n::topicID(invite->key);
    if (topic(id)) {
        setSelectedID(id);
        if (notch_.expand)
            notch_.expand();
        toast(QStringLiteral("You're already in ") + invite->name);
        return true;
    }
    // Nothing is joined yet: the invite waits for acceptInvite or declineInvite, and replaces one
    // that was still waiting.
    setPendingInvite(invite);
    if (notch_.present)
        notch_.present();
    else if (notch_.expand)
        notch_.expand();
    return true;
}

void N2N::declineInvite() {
    setPendingInvite(std::nullopt);
}

// MARK: actions

void N2N::send(const QString& text, bool notch, const QString& topicID) {
    // Trimmed before cutting, so surrounding white space does not use up the limit; text of
    // nothing but white space sends nothing.
    const QString line = n2n::cutCharacters(n2n::trimmed(text), notch ? n2n::notchLimit : n2n::chatLimit);
    if (line.isEmpty())
        return;
    broadcast(notch ? Kind::notch : Kind::chat, line, topicID);
    if (notch) {
        if (const std::optional<N2NTopic> t = topic(topicID))
            toast(QStringLiteral("📟 Sent to ") + t->name + QStringLiteral("'s notches"));
    }
}

void N2N::retry(const N2NMessage& failed, const QString& topicID) {
    QList<N2NTopic> list = topics_;
    N2NTopic* t = find(list, topicID);
    if (!t)
        return;
    // send creates a new line with its own id and time, so the failed one is taken out first or
    // both would show. If packing fails again, broadcast files the new line as failed.
    t->messages.removeIf([&](const N2NMessage& m) { return m.id == failed.id; });
    setTopics(list);
    send(failed.text, failed.kind == Kind::notch, topicID);
}

void N2N::react(const QString& reaction, const N2NMessage& target, const QString& topicID) {
    const std::optional<N2NTopic> t = topic(topicID);
    if (!t || t->removed.value_or(false))
        return;
    // The stored line is looked up instead of using target, whose reactions may be older than
    // those in the topic.
    const auto line = std::find_if(t->messages.begin(), t->messages.end(),
                                   [&](const N2NMessage& m) { return m.id == target.id; });
    if (line == t->messages.end())
        return;
    const QString me = myID();
    if (me.isEmpty())
        return;
    const QString current = line->reactions ? line->reactions->value(me) : QString();
    // Choosing the same reaction again takes it back: with 👍 stored, another 👍 gives an empty
    // text, which setReaction reads as removal and which is also what goes out to the others.
    const QString next = current == reaction ? QString() : reaction;
    // The change shows locally before it is published, and the outcome of publishing is not used,
    // so it stays whatever happens on the way.
    setReaction(next, me, target.id, topicID);
    Payload extra;
    extra.re = target.id;
    if (const std::optional<QString> body = payload(Kind::react, next, topicID, n2n::newUuidText(), extra))
        publish(*body, topicID, [](bool) {});
}

void N2N::setReaction(const QString& reaction, const QString& memberID, const QString& lineID,
                      const QString& topicID) {
    QList<N2NTopic> list = topics_;
    N2NTopic* t = find(list, topicID);
    if (!t)
        return;
    for (N2NMessage& line : t->messages) {
        if (line.id != lineID)
            continue;
        // The map holds one reaction per member, so inserting replaces the member's earlier one.
        QMap<QString, QString> map = line.reactions.value_or(QMap<QString, QString>());
        if (reaction.isEmpty())
            map.remove(memberID);
        else
            map.insert(memberID, reaction);
        // An emptied map is stored as no reactions at all, so a line whose last reaction was taken
        // back equals one that never had any.
        if (map.isEmpty())
            line.reactions.reset();
        else
            line.reactions = map;
        setTopics(list);
        scheduleSave();
        return;
    }
}
