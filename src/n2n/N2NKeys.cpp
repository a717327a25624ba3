/*
 * Looks after this computer's identity and agreement keys and the key of each topic, all kept in
 * the keyring and cached in memory, and replaces topic keys. identity() and agreement() load on
 * demand, while withKeys loads both without blocking and gathers its callers behind one load. A
 * rotation started here runs from rekey through finishRotation, which posts it, to adoptKey and
 * moveToKey; one received from another member enters at receiveRekey and shares the last two
 * steps. The new key must be stored before the old one is deleted, and the topic's id changes
 * along with its key.
 */
#include "n2n/N2N.h"

#include "model/Store.h"
#include "platform/Clock.h"
#include "platform/Crypto.h"
#include "platform/Keychain.h"

#include <QSet>

#include <algorithm>

using n2n::Link;
using n2n::Payload;
using Kind = N2NMessage::Kind;

namespace {

// The keys are found again by these names. With a changed name the lookup would find nothing and a
// fresh key would be made, giving this computer another identity.
constexpr const char* identityAccount = "app.jorv.n2n.identity";
constexpr const char* agreementAccount = "app.jorv.n2n.agreement";

QString base64(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace

// MARK: keys

namespace {

// Also serves as the validity test for stored bytes: no public key means the item can't be used.
std::optional<QByteArray> publicKeyOf(const QByteArray& key, bool isIdentity) {
    return isIdentity ? crypto::ed25519PublicKey(key) : crypto::x25519PublicKey(key);
}

} // namespace

// Answers at once with the stored key, or makes and stores a fresh one when the item is absent or
// invalid. A failed lookup never leads to a new key.
std::optional<N2N::Key> N2N::loadKey(const QString& account, bool isIdentity) {
    const KeychainLookup lookup = keychainLookup(account);
    if (lookup.status == KeychainLookup::Status::failed) {
        // A locked or unreachable keyring is not an absent key: making a new
        // one here would change this computer's identity. Try again later,
        // where the keyring may ask to be unlocked.
        keysFailed();
        return std::nullopt;
    }
    if (lookup.status == KeychainLookup::Status::found) {
        if (auto publicKey = publicKeyOf(lookup.data, isIdentity)) {
            keysReported_ = false;
            return Key{lookup.data, *publicKey};
        }
        // An item that holds no valid key would block the add below.
        keychainDelete(account);
    }
    const QByteArray fresh = crypto::randomBytes(32);
    auto publicKey = publicKeyOf(fresh, isIdentity);
    if (!publicKey)
        return std::nullopt;
    // The key is handed out only once it is stored. Otherwise others would learn an identity that
    // is gone at the next start.
    if (!keychainAdd(account, fresh, KeychainAccessible::afterFirstUnlockThisDeviceOnly)) {
        keysFailed();
        return std::nullopt;
    }
    keysReported_ = false;
    return Key{fresh, *publicKey};
}

// The same steps as loadKey without blocking, with one call of then on each path. Failures go to
// reportKeysUnavailable rather than keysFailed, so a failed load doesn't ask for another by
// itself.
void N2N::loadKeyAsync(const QString& account, bool isIdentity, std::function<void(std::optional<Key>)> then) {
    keychainLookupAsync(account, this, [this, account, isIdentity, then](const KeychainLookup& lookup) {
        if (lookup.status == KeychainLookup::Status::failed) {
            reportKeysUnavailable();
            then(std::nullopt);
            return;
        }
        if (lookup.status == KeychainLookup::Status::found) {
            if (auto publicKey = publicKeyOf(lookup.data, isIdentity)) {
                keysReported_ = false;
                then(Key{lookup.data, *publicKey});
                return;
            }
            keychainDelete(account);
        }
        const QByteArray fresh = crypto::randomBytes(32);
        const std::optional<QByteArray> publicKey = publicKeyOf(fresh, isIdentity);
        if (!publicKey) {
            then(std::nullopt);
            return;
        }
        keychainAddAsync(account, fresh, KeychainAccessible::afterFirstUnlockThisDeviceOnly, this,
                         [this, key = Key{fresh, *publicKey}, then](bool added) {
                             if (!added) {
                                 reportKeysUnavailable();
                                 then(std::nullopt);
                                 return;
                             }
                             keysReported_ = false;
                             then(key);
                         });
    });
}

// With both keys cached, then runs before this returns; otherwise it runs when the load ends, with
// whether both keys are there. An empty then is allowed and just starts the load.
void N2N::withKeys(std::function<void(bool)> then) {
    if (identity_ && agreement_) {
        if (then)
            then(true);
        return;
    }
    // Callers that arrive during a load only join the queue, so the keyring is asked once for all
    // of them.
    keyWaiters_.push_back(std::move(then));
    if (keysLoading_)
        return;
    keysLoading_ = true;
    auto finish = [this](bool ok) {
        // The flag is cleared and the queue emptied before any waiter runs, so a waiter may call
        // withKeys again and start a new load without being lost or called twice.
        keysLoading_ = false;
        const QList<std::function<void(bool)>> waiters = std::exchange(keyWaiters_, {});
        for (const auto& waiter : waiters) {
            if (waiter)
                waiter(ok);
        }
    };
    // Runs after the identity is there, one lookup at a time. The agreement key may already be
    // cached by a direct call to agreement().
    auto loadAgreement = [this, finish] {
        if (agreement_)
            return finish(true);
        loadKeyAsync(QString::fromLatin1(agreementAccount), false, [this, finish](std::optional<Key> key) {
            if (key)
                agreement_ = key;
            finish(key.has_value());
        });
    };
    if (identity_)
        return loadAgreement();
    loadKeyAsync(QString::fromLatin1(identityAccount), true, [this, finish, loadAgreement](std::optional<Key> key) {
        // Without an identity the agreement key isn't tried, and the waiters hear false.
        if (!key)
            return finish(false);
        identity_ = key;
        loadAgreement();
    });
}

void N2N::keysFailed() {
    // Asked again once per failure noticed, not on every use meanwhile: a
    // keyring that does not answer costs its wait once, and a prompt the
    // user cancelled does not come back by itself.
    const bool first = !keysReported_;
    // The flag has to be read before this call, which sets it.
    reportKeysUnavailable();
    if (first)
        loadKeysLater();
}

void N2N::loadKeysLater() {
    if (keysLoading_)
        return;
    // The stream is restarted only when both keys have loaded.
    withKeys([this](bool ok) {
        if (ok)
            restartStream();
    });
}

void N2N::reportKeysUnavailable() {
    // The signal goes out on each failure, the toast only on the first. A key that loads or is
    // stored clears the flag, so a later failure is shown again.
    Q_EMIT keysUnavailable();
    // Once until the keyring answers again, not on every line.
    if (keysReported_)
        return;
    keysReported_ = true;
    toast(QStringLiteral("Couldn't reach the keyring · messaging tries again"));
}

std::optional<N2N::Key> N2N::identity() {
    // A failed load leaves the cache empty, so the next call asks the keyring again.
    if (!identity_)
        identity_ = loadKey(QString::fromLatin1(identityAccount), true);
    return identity_;
}

std::optional<N2N::Key> N2N::agreement() {
    if (!agreement_)
        agreement_ = loadKey(QString::fromLatin1(agreementAccount), false);
    return agreement_;
}

// Empty when the identity can't be loaded; rekey tests for that before it builds anything.
QString N2N::myID() {
    auto key = identity();
    return key ? base64(key->publicKey) : QString();
}

QString N2N::agreementPublicKey() {
    auto key = agreement();
    return key ? base64(key->publicKey) : QString();
}

// Takes the first name that isn't blank: the messenger's own, then the general one, then the first
// word of the full name. With both settings blank and a full name of "Given Family" the result is
// "Given".
QString N2N::myName() const {
    const Preferences settings = services_.store.settings();
    for (const QString& candidate : {settings.n2nName, settings.userName}) {
        const QString name = n2n::trimmed(candidate);
        if (!name.isEmpty())
            return n2n::cutCharacters(name, n2n::nameLimit);
    }
    const QStringList pieces = services_.fullName().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!pieces.isEmpty())
        return pieces.first();
    return QStringLiteral("Someone");
}

// The topic's id is derived from its key, so a rotated topic gets another account and the old and
// new keys can be stored side by side.
QString N2N::topicKeyAccount(const QString& topicID) {
    return QStringLiteral("app.jorv.n2n.topic.") + topicID;
}

std::optional<QByteArray> N2N::topicKey(const QString& topicID) {
    if (auto cached = topicKeys_.find(topicID); cached != topicKeys_.end())
        return *cached;
    // Only a key that was found is cached, so a missing one is looked up again on the next call.
    std::optional<QByteArray> key = keychainData(topicKeyAccount(topicID));
    if (key)
        topicKeys_.insert(topicID, *key);
    return key;
}

// The cache follows the keyring: the key enters it only after the store succeeded. The callback is
// called with either result, so done must not be empty.
void N2N::storeTopicKey(const QByteArray& key, const QString& topicID, std::function<void(bool)> done) {
    // Replaced in place: deleting first would lose the key when the add fails.
    keychainStoreAsync(topicKeyAccount(topicID), key, KeychainAccessible::afterFirstUnlockThisDeviceOnly, this,
                       [this, key, topicID, done = std::move(done)](bool stored) {
                           if (stored)
                               topicKeys_.insert(topicID, key);
                           done(stored);
                       });
}

void N2N::deleteTopicKey(const QString& topicID) {
    topicKeys_.remove(topicID);
    keychainDelete(topicKeyAccount(topicID));
}

// MARK: rotation

void N2N::rekey(const QString& topicID, const QSet<QString>& drop) {
    // A topic that removed this computer can't be rotated from here, and a second rotation is
    // refused while the first is still being posted.
    const std::optional<N2NTopic> found = topic(topicID);
    if (!found || found->removed.value_or(false) || rotating_.contains(topicID))
        return;
    const QString me = myID();
    const QByteArray newKey = crypto::randomBytes(32);
    QList<n2n::Recipient> recipients;
    for (const N2NMember& member : found->members) {
        // This computer needs no wrapped copy, as finishRotation passes the new key on directly.
        // Members without a usable agreement key are skipped rather than ending the rotation.
        if (member.id == me || drop.contains(member.id) || !member.ka)
            continue;
        const std::optional<QByteArray> ka = n2n::strictBase64(*member.ka);
        if (!ka || !crypto::x25519ValidPublicKey(*ka))
            continue;
        recipients.append({member.id, *ka});
    }
    // A set has no fixed order; sorting gives the same list for the same members.
    QStringList dropList(drop.begin(), drop.end());
    std::sort(dropList.begin(), dropList.end());
    QStringList bodies;
    // Without an own id or a full 32-byte key the loop never runs and the failure branch below
    // reports it.
    bool failed = me.isEmpty() || newKey.size() != 32;
    // One blob per 16 recipients keeps each body within the relay's size.
    for (qsizetype at = 0; !failed && (at == 0 || at < recipients.size()); at += n2n::recipientsPerBlob) {
        // With 40 recipients the loop runs at 0, 16 and 32 and makes three bodies. With none it
        // still runs once, so the drop list goes out even when nobody is left to receive the key.
        const std::optional<QByteArray> blob =
            n2n::wrapTopicKey(newKey, recipients.mid(at, n2n::recipientsPerBlob));
        Payload extra;
        extra.keys = blob;
        extra.drop = dropList;
        const std::optional<QString> body =
            blob ? payload(Kind::rekey, {}, topicID, n2n::newUuidText(), extra) : std::nullopt;
        if (!body)
            failed = true;
        else
            bodies << *body;
    }
    // All bodies are built before any is posted, so a failure here leaves the topic and its key as
    // they were.
    if (failed) {
        toast(QStringLiteral("Couldn't make the new key"));
        return;
    }
    QStringList names;
    for (const N2NMember& member : found->members) {
        if (drop.contains(member.id))
            names << member.name;
    }
    // Set until the posting has ended; finishRotation clears it whatever the result.
    rotating_.insert(topicID);
    Q_EMIT rotatingChanged();
    finishRotation(bodies, topicID, *found, names, newKey, drop);
}

void N2N::removeMember(const QString& memberID, const QString& topicID) {
    // Removing someone is a rotation that leaves them out: they get the drop list but no copy of
    // the new key.
    rekey(topicID, {memberID});
}

void N2N::finishRotation(const QStringList& bodies, const QString& oldID, const N2NTopic& before,
                         const QStringList& names, const QByteArray& newKey, const QSet<QString>& drop) {
    QPointer<N2N> self(this);
    const int total = int(bodies.size());
    // Posted under the old id, since that is where the members still are. The topic and names are
    // captured as copies, because the answer comes later.
    postInOrder(bodies, oldID, [self, oldID, before, names, newKey, drop, total](bool all, int accepted) {
        if (!self)
            return;
        self->rotating_.remove(oldID);
        Q_EMIT self->rotatingChanged();
        // Nothing went out, so nobody has moved and the old key stays in use. With three bodies
        // and two accepted the rotation goes on, and the toast says 1 of 3 key messages weren't
        // sent.
        if (!all && accepted == 0) {
            self->toast(QStringLiteral("Couldn't reach the relay · ") + before.name +
                        QStringLiteral(" keeps its key"));
            return;
        }
        // Once one batch is out, its members have moved: follow them, and
        // say plainly that the rest were not reached.
        N2NMessage line{.id = n2n::newUuidText(),
                        .kind = Kind::rekey,
                        .from = self->myID(),
                        .name = self->myName(),
                        .text =
                            names.isEmpty()
                                ? QStringLiteral("You made a new key. Everyone here moved over.")
                                : QString(QStringLiteral("You removed ") + names.join(QStringLiteral(", "))),
                        .date = self->services_.clock.now()};
        // Replaces the removal text as well, since members who need a new invite matter more here.
        if (!all)
            line.text =
                QStringLiteral("You made a new key. Some members weren't reached and need a new invite.");
        self->adoptKey(newKey, oldID, drop, line);
        if (!all)
            self->toast(QStringLiteral("Couldn't reach everyone · ") + QString::number(total - accepted) +
                        QStringLiteral(" of ") + QString::number(total) +
                        QStringLiteral(" key messages weren't sent"));
        else if (names.isEmpty())
            self->toast(QStringLiteral("New key for ") + before.name);
        else
            self->toast(QStringLiteral("Removed ") + names.join(QStringLiteral(", ")) +
                        QStringLiteral(" from ") + before.name);
    });
}

// Where both kinds of rotation meet, one made here and one received. Does nothing when the old
// topic is gone or a topic with the new key already exists.
void N2N::adoptKey(const QByteArray& newKey, const QString& oldID, const QSet<QString>& drop,
                   const N2NMessage& line) {
    if (!topic(oldID))
        return;
    const QString newID = n2n::topicID(newKey);
    if (topic(newID))
        return;
    // The new key first: the old one goes only once its successor is kept.
    storeTopicKey(newKey, newID, [this, newKey, oldID, drop, line](bool stored) {
        if (!stored) {
            toast(QStringLiteral("Couldn't keep the new key in the keyring"));
            return;
        }
        moveToKey(newKey, oldID, drop, line);
    });
}

void N2N::moveToKey(const QByteArray& newKey, const QString& oldID, const QSet<QString>& drop,
                    const N2NMessage& line) {
    // Checked again because storing the key took time, and the same key may have been adopted
    // meanwhile.
    const QString newID = n2n::topicID(newKey);
    if (topic(newID))
        return;
    // The topic may have gone while the keyring asked: its new key goes too.
    if (!topic(oldID)) {
        deleteTopicKey(newID);
        return;
    }
    deleteTopicKey(oldID);
    const QString me = myID();
    QList<N2NTopic> list = topics_;
    N2NTopic* t = find(list, oldID);
    // The entry is changed in place, so the topic keeps its name, history and unread count under
    // the new id.
    t->id = newID;
    // Members without an agreement key can't have been sent the new key, so they leave the roster
    // together with the dropped ones. This computer stays in either case.
    t->members.removeIf([&](const N2NMember& m) { return m.id != me && (!m.ka || drop.contains(m.id)); });
    t->messages.append(line);
    setTopics(list);
    // The selection is held by id and would otherwise point at a topic that no longer exists.
    if (selectedID_ == oldID)
        setSelectedID(newID);
    scheduleSave();
    restartStream();
}

void N2N::receiveRekey(const Payload& p, const N2NTopic& topic, N2NMessage line) {
    const QStringList dropList = p.drop.value_or(QStringList());
    const QSet<QString> drop(dropList.begin(), dropList.end());
    const QString me = myID();
    // Looked at before the wrapped keys, so a dropped member never goes on to adopt a key. The
    // topic stays in the list with its history, marked as removed, and only its key is deleted.
    if (drop.contains(me)) {
        deleteTopicKey(topic.id);
        QList<N2NTopic> list = topics_;
        if (N2NTopic* t = find(list, topic.id))
            t->removed = true;
        setTopics(list);
        line.text = line.name + QStringLiteral(" removed you. You'll need a new invite to rejoin.");
        record(line, topic.id);
        restartStream();
        toast(line.name + QStringLiteral(" removed you from ") + topic.name);
        return;
    }
    if (!p.keys)
        return;
    auto agree = agreement();
    if (!agree)
        return;
    // A rotation may arrive as several bodies, each with the keys of some members. One that yields
    // no key for this computer ends here, leaving the topic untouched.
    const std::optional<QByteArray> newKey = n2n::unwrapTopicKey(*p.keys, me, agree->privateKey);
    if (!newKey)
        return;
    // Names come from the local roster, so a dropped id that isn't in it goes unnamed. If none is
    // known, the line reads like a plain key change.
    QStringList names;
    for (const N2NMember& member : topic.members) {
        if (drop.contains(member.id))
            names << member.name;
    }
    line.text = names.isEmpty()
                    ? QString(line.name + QStringLiteral(" made a new key. Everyone here moved over."))
                    : QString(line.name + QStringLiteral(" removed ") + names.join(QStringLiteral(", ")));
    // The line isn't recorded here: moveToKey adds it once the new key is stored and the topic has
    // moved.
    adoptKey(*newKey, topic.id, drop, line);
}
