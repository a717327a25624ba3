#pragma once

#include "n2n/N2NRecords.h"
#include "n2n/N2NWire.h"
#include "tool/ToolNotch.h"

#include "model/FeatureFile.h"
#include "platform/SaveDebouncer.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class Clock;
class Dialogs;
class Store;
class QNetworkAccessManager;
class QNetworkReply;
class QWidget;

// The one messaging service: the topics and their state file, this
// computer's keys in the keyring, the relay stream and the wire format. The
// pages show and change messaging only through it. Main thread only.
class N2N : public QObject {
    Q_OBJECT
public:
    // What the service needs of the notch (set by app/).
    // Its expand opens the messaging tab; shows: the panel is open on it.
    using Notch = ToolNotch;
    struct Services {
        Store& store;
        const Clock& clock;
        Dialogs& dialogs;
        QString folder; // the data folder; "n2n.json" lives there
        QUrl relay = defaultRelay();
        // Where the temporary invite files go (the user's private runtime folder).
        QString inviteFolder = {};
        // The system's full name of the user.
        std::function<QString()> fullName = {};
        // Real waits are multiplied by this (tests shorten them).
        double timeScale = 1.0;
    };

    // A room or sync payload handed on to the workrooms after the common
    // receiving steps.
    struct RoomMessage {
        n2n::Payload payload;
        QString topicID;
        QString senderID;
        QString name;
        double age = 0;
        bool inView = false;
    };
    // What the workrooms add to messaging (set by workrooms/; each may be absent).
    struct Rooms {
        std::function<QJsonObject(const QString& creator)> create = {}; // a new workroom's record
        std::function<void(const RoomMessage&)> receive = {};
        std::function<void(const QString& topicID)> joined = {}; // a young join asks for the room
        std::function<QWidget*(const QString& topicID, QWidget* parent)> board = {};
        std::function<void(const QString& topicID)> end = {};
        std::function<QString(const N2NTopic&)> progress = {}; // the topic list's line
    };

    static QUrl defaultRelay();
    static QString systemFullName();
    static QString defaultInviteFolder();

    N2N(Services services, Notch notch, QObject* parent = nullptr);
    ~N2N() override;

    // Published state.
    QList<N2NTopic> topics() const { return topics_; }
    n2n::Link link() const { return link_; }
    std::optional<QString> selectedID() const { return selectedID_; }
    void setSelectedID(const std::optional<QString>& id);
    std::optional<N2NInvite> pendingInvite() const { return pendingInvite_; }
    QSet<QString> rotating() const { return rotating_; }
    std::optional<qint64> since() const { return since_; }
    QUrl relay() const { return services_.relay; }

    bool enabled() const;
    void setEnabled(bool on);

    // This computer's member id; empty while the keyring gives no answer.
    QString myID();
    QString agreementPublicKey();
    QString myName() const;

    std::optional<N2NTopic> topic(const std::optional<QString>& id) const;
    const Rooms& rooms() const { return rooms_; }
    void setRooms(Rooms rooms) { rooms_ = std::move(rooms); }
    // Stores a topic's workroom record and publishes the topics.
    void setRoom(const QString& topicID, const QJsonObject& room);
    void toast(const QString& text);
    void record(const N2NMessage& line, const QString& topicID);
    void broadcast(N2NMessage::Kind kind, const QString& text, const QString& topicID,
                   const std::optional<QByteArray>& data = std::nullopt);
    void markRead(const QString& topicID);
    void scheduleSave();
    // Writes a pending save now (at quit).
    void flush();

    static QString topicKeyAccount(const QString& topicID);
    std::optional<QByteArray> topicKey(const QString& topicID);
    // Keeps the key in the keyring (which may ask the user first), then says
    // whether it is there.
    void storeTopicKey(const QByteArray& key, const QString& topicID, std::function<void(bool)> done);

    // Topic lifecycle. The keyring may ask the user before a topic's key is
    // kept: a topic is made once it is, and `done` (unless `context` went
    // first) says whether it was. Nothing is made while another one waits.
    void createTopic(const QString& name, bool room, QObject* context = nullptr,
                     std::function<void(bool)> done = {});
    bool creatingTopic() const { return creating_; }
    // The name the new-topic form holds, kept while its page comes and goes;
    // cleared once a topic is made.
    QString topicDraft() const { return topicDraft_; }
    void setTopicDraft(const QString& name) { topicDraft_ = name; }
    // `done(false)`, with a toast and nothing made, when the key could not
    // be kept. `prepare` fills in the topic once this computer's keys are had.
    void join(N2NTopic topic, const QByteArray& key, std::function<void(bool)> done,
              std::function<void(N2NTopic&)> prepare = {});
    void acceptInvite();
    void leave(const QString& topicID);
    void remove(const QString& topicID);

    // Invite files.
    static QString inviteFileName(const QString& topicName);
    std::optional<QString> inviteFile(const QString& topicID);
    // Hands an invite to a device; set at the merge by the sharing layer.
    // Returns false when no device could take it.
    std::function<bool(const QString& path)> shareToDevice;
    bool canShareToDevice() const { return bool(shareToDevice); }
    void shareInvite(const QString& topicID);
    void saveInvite(const QString& topicID);
    void openInvitePanel();
    bool importInvite(const QString& path);
    void declineInvite();
    // Removes every temporary invite file written in this run.
    void removeInviteFiles();

    // Relay.
    void restartStream();
    void receive(const QByteArray& line);

    // Rotation.
    void rekey(const QString& topicID, const QSet<QString>& drop);
    void removeMember(const QString& memberID, const QString& topicID);

    // Applying one opened payload.
    void apply(const n2n::Payload& payload, const QString& topicID);

    // Message actions.
    void send(const QString& text, bool notch, const QString& topicID);
    void retry(const N2NMessage& line, const QString& topicID);
    void react(const QString& reaction, const N2NMessage& line, const QString& topicID);
    void setReaction(const QString& reaction, const QString& memberID, const QString& lineID,
                     const QString& topicID);

    // Packing for the relay (exposed for tests).
    // Nothing when the line cannot go; `tooLong` is set when that is its size.
    std::optional<QStringList> pack(const N2NMessage& line, const std::optional<QByteArray>& data,
                                    const QString& topicID, bool* tooLong = nullptr);
    std::optional<n2n::Payload> reassemble(const n2n::Payload& part, const QString& senderID);
    std::optional<QString> payload(N2NMessage::Kind kind, const QString& text, const QString& topicID,
                                   const QString& id, n2n::Payload extra = {});

Q_SIGNALS:
    // One topic, by id; `index` is its place in topics() (before a removal).
    void topicAdded(const QString& id, int index);
    void topicChanged(const QString& id);
    void topicRemoved(const QString& id, int index);
    // The topics moved among themselves: read them again, no topic signals.
    void topicsReordered();
    // After every hand-over of the list, changed or not, for those that
    // re-read every topic.
    void topicsChanged();
    void linkChanged();
    void selectedIDChanged();
    void pendingInviteChanged();
    void rotatingChanged();
    // The keyring could not be reached for this computer's keys.
    void keysUnavailable();
    void creatingTopicChanged();
    // A reconnection waits this many (unscaled) seconds.
    void retryScheduled(double seconds);
    void saved();

private:
    struct PartSet {
        QMap<int, QByteArray> parts;
        int count = 0;
        QDateTime first;
    };
    struct Key {
        QByteArray privateKey;
        QByteArray publicKey;
    };

    void setTopics(QList<N2NTopic> topics);
    void setLink(n2n::Link link);
    void setPendingInvite(const std::optional<N2NInvite>& invite);
    N2NTopic* find(QList<N2NTopic>& list, const QString& id);
    std::optional<Key> loadKey(const QString& account, bool identity);
    // As loadKey, where the keyring may ask to be unlocked or made first.
    void loadKeyAsync(const QString& account, bool identity, std::function<void(std::optional<Key>)> then);
    // Both keys, had or made (the keyring may ask first), then `then`.
    void withKeys(std::function<void(bool)> then);
    // After a look-up that had no answer here: said, and tried once more
    // where the keyring may ask; the stream starts again once the keys are had.
    void keysFailed();
    void loadKeysLater();
    void setCreating(bool creating);
    void reportKeysUnavailable();
    std::optional<Key> identity();
    std::optional<Key> agreement();
    void deleteTopicKey(const QString& topicID);
    bool inView(const QString& topicID) const;

    void publish(const QString& body, const QString& topicID, std::function<void(bool)> done);
    void deliver(QStringList bodies, const QString& topicID, const QString& lineID);
    void postInOrder(QStringList bodies, const QString& topicID, std::function<void(bool allAccepted, int accepted)> done,
                     int accepted = 0);
    void subscribe();
    void attempt(quint64 generation);
    void streamEnded(quint64 generation, bool wasLive);
    void wait(quint64 generation, double seconds);
    void announceHere();
    void requestRoomStates();

    void finishRotation(const QStringList& bodies, const QString& oldID, const N2NTopic& before,
                        const QStringList& names, const QByteArray& newKey, const QSet<QString>& drop);
    void adoptKey(const QByteArray& newKey, const QString& oldID, const QSet<QString>& drop, const N2NMessage& line);
    void moveToKey(const QByteArray& newKey, const QString& oldID, const QSet<QString>& drop, const N2NMessage& line);
    void receiveRekey(const n2n::Payload& payload, const N2NTopic& topic, N2NMessage line);
    void countUnread(const QString& topicID);
    void receiveReaction(const n2n::Payload& payload, const N2NTopic& topic, const QString& senderID,
                         const QString& displayName, bool inView);

    Services services_;
    Notch notch_;
    QNetworkAccessManager* network_;
    FeatureFile file_;

    QList<N2NTopic> topics_;
    n2n::Link link_ = n2n::Link::off;
    std::optional<QString> selectedID_;
    std::optional<N2NInvite> pendingInvite_;
    QSet<QString> rotating_;

    std::optional<qint64> since_;
    QSet<QString> seen_;
    QStringList streaming_;
    bool streamRunning_ = false;
    quint64 generation_ = 0;
    QPointer<QNetworkReply> reply_;
    QByteArray streamBuffer_;
    QTimer waitTimer_;
    double delay_ = 2;
    SaveDebouncer saveTimer_;
    n2n::State pendingSave_;
    bool savePending_ = false;
    std::optional<Key> identity_;
    std::optional<Key> agreement_;
    QHash<QString, QByteArray> topicKeys_;
    std::map<QString, PartSet> partial_;
    QSet<QString> synced_;
    QStringList inviteFiles_;
    bool wasEnabled_ = false;
    bool keysReported_ = false;
    bool keysLoading_ = false;
    QList<std::function<void(bool)>> keyWaiters_;
    bool creating_ = false;
    QString topicDraft_;
    Rooms rooms_;
};

// Runs `handler` when the topic `id()` names comes, changes or goes, or when
// the topics move among themselves; edits of other topics pass it by. Ends
// with `context`.
template <class Id, class Handler> void followTopic(N2N& n2n, QObject* context, Id id, Handler handler) {
    auto mine = [id, handler](const QString& topic) {
        if (topic == id())
            handler();
    };
    QObject::connect(&n2n, &N2N::topicAdded, context, mine);
    QObject::connect(&n2n, &N2N::topicChanged, context, mine);
    QObject::connect(&n2n, &N2N::topicRemoved, context, mine);
    QObject::connect(&n2n, &N2N::topicsReordered, context, handler);
}
