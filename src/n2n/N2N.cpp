#include "n2n/N2N.h"

#include "model/SettingsWatch.h"
#include "model/Store.h"
#include "platform/Clock.h"
#include "platform/Crypto.h"
#include "platform/Dialogs.h"
#include "platform/Keychain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QUrlQuery>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

using n2n::Link;
using n2n::Payload;
using Kind = N2NMessage::Kind;

namespace {

constexpr const char* identityAccount = "app.jorv.n2n.identity";
constexpr const char* agreementAccount = "app.jorv.n2n.agreement";
constexpr int saveDelayMs = 500;
constexpr int saveLimitMs = 2000;
constexpr int postTimeoutMs = 20000;
constexpr int streamTimeoutMs = 120000;
constexpr int inviteLifetimeMs = 600000;

QString base64(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64());
}

double epochSeconds(const QDateTime& date) {
    return double(date.toMSecsSinceEpoch()) / 1000.0;
}

} // namespace

QUrl N2N::defaultRelay() {
    return QUrl(QStringLiteral("https://ntfy.sh"));
}

QString N2N::systemFullName() {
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
            if (enabled() == wasEnabled_)
                return;
            wasEnabled_ = enabled();
            restartStream();
        });
}

N2N::~N2N() {
    if (reply_)
        reply_->abort();
    removeInviteFiles();
}

// MARK: published state

void N2N::setTopics(QList<N2NTopic> topics) {
    // Every edit hands the whole list over; what it did is told topic by topic.
    const QList<N2NTopic> before = std::exchange(topics_, std::move(topics));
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
    if (keptWas != keptNow || now.size() != QSet<QString>(now.begin(), now.end()).size()) {
        Q_EMIT topicsReordered();
        Q_EMIT topicsChanged();
        return;
    }
    for (qsizetype i = was.size() - 1; i >= 0; --i) {
        if (now.contains(was[i]))
            continue;
        Q_EMIT topicRemoved(was[i], int(i));
    }
    for (qsizetype i = 0; i < now.size(); ++i) {
        if (was.contains(now[i]))
            continue;
        Q_EMIT topicAdded(now[i], int(i));
    }
    for (qsizetype i = 0; i < now.size(); ++i) {
        const qsizetype old = was.indexOf(now[i]);
        if (old < 0 || before[old] == topics_[i])
            continue;
        Q_EMIT topicChanged(now[i]);
    }
    Q_EMIT topicsChanged();
}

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
    pendingInvite_ = invite;
    Q_EMIT pendingInviteChanged();
}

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

// MARK: keys

std::optional<N2N::Key> N2N::loadKey(const QString& account, bool isIdentity) {
    auto publicOf = [isIdentity](const QByteArray& key) {
        return isIdentity ? crypto::ed25519PublicKey(key) : crypto::x25519PublicKey(key);
    };
    const KeychainLookup lookup = keychainLookup(account);
    if (lookup.status == KeychainLookup::Status::failed) {
        // A locked or unreachable keyring is not an absent key: making a new
        // one here would change this computer's identity. Try again later.
        reportKeysUnavailable();
        return std::nullopt;
    }
    if (lookup.status == KeychainLookup::Status::found) {
        if (auto publicKey = publicOf(lookup.data)) {
            keysReported_ = false;
            return Key{lookup.data, *publicKey};
        }
        // An item that holds no valid key would block the add below.
        keychainDelete(account);
    }
    const QByteArray fresh = crypto::randomBytes(32);
    auto publicKey = publicOf(fresh);
    if (!publicKey)
        return std::nullopt;
    if (!keychainAdd(account, fresh, KeychainAccessible::afterFirstUnlockThisDeviceOnly)) {
        reportKeysUnavailable();
        return std::nullopt;
    }
    keysReported_ = false;
    return Key{fresh, *publicKey};
}

void N2N::reportKeysUnavailable() {
    Q_EMIT keysUnavailable();
    // Once until the keyring answers again, not on every line.
    if (keysReported_)
        return;
    keysReported_ = true;
    toast(QStringLiteral("Couldn't reach the keyring · messaging tries again"));
}

std::optional<N2N::Key> N2N::identity() {
    if (!identity_)
        identity_ = loadKey(QString::fromLatin1(identityAccount), true);
    return identity_;
}

std::optional<N2N::Key> N2N::agreement() {
    if (!agreement_)
        agreement_ = loadKey(QString::fromLatin1(agreementAccount), false);
    return agreement_;
}

QString N2N::myID() {
    auto key = identity();
    return key ? base64(key->publicKey) : QString();
}

QString N2N::agreementPublicKey() {
    auto key = agreement();
    return key ? base64(key->publicKey) : QString();
}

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

QString N2N::topicKeyAccount(const QString& topicID) {
    return QStringLiteral("app.jorv.n2n.topic.") + topicID;
}

std::optional<QByteArray> N2N::topicKey(const QString& topicID) {
    if (auto cached = topicKeys_.find(topicID); cached != topicKeys_.end())
        return *cached;
    std::optional<QByteArray> key = keychainData(topicKeyAccount(topicID));
    if (key)
        topicKeys_.insert(topicID, *key);
    return key;
}

bool N2N::storeTopicKey(const QByteArray& key, const QString& topicID) {
    const QString account = topicKeyAccount(topicID);
    KeychainBackend& keychain = keychainBackend();
    // Replace in place: deleting first would lose the key when the add fails.
    bool stored = keychain.contains(account) ? keychain.update(account, key)
                                             : keychain.add(account, key, KeychainAccessible::afterFirstUnlockThisDeviceOnly);
    if (stored)
        topicKeys_.insert(topicID, key);
    return stored;
}

void N2N::deleteTopicKey(const QString& topicID) {
    topicKeys_.remove(topicID);
    keychainDelete(topicKeyAccount(topicID));
}

// MARK: filing and saving

void N2N::record(const N2NMessage& line, const QString& topicID) {
    QList<N2NTopic> list = topics_;
    N2NTopic* topic = find(list, topicID);
    if (!topic)
        return;
    topic->messages.append(line);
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
    pendingSave_ = n2n::State{topics_, since_};
    savePending_ = true;
    saveTimer_.schedule();
}

void N2N::flush() {
    saveTimer_.cancel();
    if (!savePending_)
        return;
    savePending_ = false;
    file_.write(n2n::writeState(pendingSave_), services_.clock.now());
    Q_EMIT saved();
}

// MARK: lifecycle

void N2N::createTopic(const QString& name, bool room) {
    const QString trimmed = n2n::trimmed(name);
    if (trimmed.isEmpty())
        return;
    const QByteArray key = crypto::randomBytes(32);
    if (key.size() != 32)
        return;
    N2NTopic topic{.id = n2n::topicID(key),
                   .name = n2n::cutCharacters(trimmed, n2n::nameLimit),
                   .joined = services_.clock.now()};
    if (room)
        topic.room = rooms_.create ? rooms_.create(myID()) : QJsonObject{};
    if (!join(topic, key))
        return;
    toast(QStringLiteral("Created ") + trimmed + QStringLiteral(" · invite people with an invite file"));
}

bool N2N::join(N2NTopic topic, const QByteArray& key) {
    // Without its key a topic can neither send nor read: make none.
    if (!storeTopicKey(key, topic.id)) {
        toast(QStringLiteral("Couldn't save the topic's key · try again"));
        return false;
    }
    topic.members = {N2NMember{myID(), myName(), agreementPublicKey()}};
    if (topic.members.first().ka->isEmpty())
        topic.members.first().ka.reset();
    topic.announced = true;
    QList<N2NTopic> list = topics_;
    list.prepend(topic);
    setTopics(list);
    setSelectedID(topic.id);
    if (!enabled())
        services_.store.updateSettings([](Preferences& p) { p.n2nEnabled = true; });
    scheduleSave();
    restartStream();
    return true;
}

void N2N::acceptInvite() {
    if (!pendingInvite_)
        return;
    const N2NInvite invite = *pendingInvite_;
    setPendingInvite(std::nullopt);
    N2NTopic topic{.id = n2n::topicID(invite.key),
                   .name = n2n::cutCharacters(invite.name, n2n::nameLimit),
                   .joined = services_.clock.now()};
    if (invite.room.value_or(false))
        topic.room = QJsonObject{};
    if (!join(topic, invite.key)) {
        setPendingInvite(invite); // the banner comes back for another try
        return;
    }
    broadcast(Kind::join, {}, topic.id);
    toast(QStringLiteral("Joined ") + invite.name);
}

void N2N::leave(const QString& topicID) {
    const std::optional<N2NTopic> found = topic(topicID);
    if (!found)
        return;
    broadcast(Kind::leave, {}, topicID);
    deleteTopicKey(topicID);
    remove(topicID);
    toast(QStringLiteral("Left ") + found->name);
}

void N2N::remove(const QString& topicID) {
    QList<N2NTopic> list = topics_;
    list.removeIf([&](const N2NTopic& t) { return t.id == topicID; });
    const bool wasSelected = selectedID_ == topicID;
    setTopics(list);
    if (wasSelected)
        setSelectedID(list.isEmpty() ? std::nullopt : std::optional<QString>(list.first().id));
    scheduleSave();
    restartStream();
}

// MARK: invites

QString N2N::inviteFileName(const QString& topicName) {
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
    QFile::setPermissions(services_.inviteFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner);
    // The name comes from the topic; the folder is fixed, so a name of ".."
    // pieces still lands inside it.
    const QString path = QDir(services_.inviteFolder).filePath(inviteFileName(found->name));
    if (QFileInfo(path).absolutePath() != QFileInfo(services_.inviteFolder).absoluteFilePath())
        return std::nullopt;
    if (!FeatureFile::writeAtomically(path, n2n::inviteToJson(invite), true))
        return std::nullopt;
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
    const bool go = services_.dialogs.confirm(Dialogs::Confirmation{
        .title = QStringLiteral("Save invite"),
        .text = QStringLiteral("Anyone with this file can join ") + found->name +
                QStringLiteral(". Only share it with people you trust."),
        .confirmButton = QStringLiteral("Save…"),
        .cancelButton = QStringLiteral("Cancel"),
    });
    if (!go)
        return;
    const std::optional<QString> target = services_.dialogs.saveFile(
        inviteFileName(found->name), Dialogs::FileType{QStringLiteral("n2n invite"), QStringLiteral("n2n")});
    if (!target)
        return;
    QFile::remove(*target);
    if (QFile::copy(*path, *target))
        QFile::setPermissions(*target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void N2N::openInvitePanel() {
    const std::optional<QString> path =
        services_.dialogs.openFile(Dialogs::FileType{QStringLiteral("n2n invite"), QStringLiteral("n2n")});
    if (path)
        importInvite(*path);
}

bool N2N::importInvite(const QString& path) {
    if (QFileInfo(path).suffix().toLower() != QLatin1String("n2n"))
        return false;
    QFile file(path);
    std::optional<N2NInvite> invite;
    // An invite is a few hundred bytes; a large file is not one.
    if (file.open(QIODevice::ReadOnly) && file.size() < 65536)
        invite = n2n::inviteFromJson(file.readAll());
    if (!invite) {
        toast(QStringLiteral("That n2n invite couldn't be read"));
        return true;
    }
    const QString id = n2n::topicID(invite->key);
    if (topic(id)) {
        setSelectedID(id);
        if (notch_.expand)
            notch_.expand();
        toast(QStringLiteral("You're already in ") + invite->name);
        return true;
    }
    setPendingInvite(invite);
    if (notch_.expand)
        notch_.expand();
    return true;
}

void N2N::declineInvite() {
    setPendingInvite(std::nullopt);
}

// MARK: wire

std::optional<QString> N2N::payload(Kind kind, const QString& text, const QString& topicID, const QString& id,
                                    Payload extra) {
    const std::optional<QByteArray> key = topicKey(topicID);
    if (!key)
        return std::nullopt;
    auto signer = identity();
    auto agree = agreement();
    if (!signer)
        return std::nullopt;
    const QDateTime now = services_.clock.now();
    seen_.insert(id);
    Payload p = std::move(extra);
    p.v = 1;
    p.id = id;
    p.topic = topicID;
    p.kind = kind;
    p.text = text;
    p.from = signer->publicKey;
    p.name = myName();
    p.ts = epochSeconds(now);
    if (agree)
        p.ka = agree->publicKey;
    return n2n::seal(p, *key, signer->privateKey);
}

std::optional<QStringList> N2N::pack(const N2NMessage& line, const std::optional<QByteArray>& data,
                                     const QString& topicID, bool* tooLong) {
    Payload whole;
    whole.data = data;
    const std::optional<QString> body = payload(line.kind, line.text, topicID, line.id, whole);
    if (!body)
        return std::nullopt;
    if (body->toUtf8().size() <= n2n::bodyLimit)
        return QStringList{*body};
    const std::optional<QByteArray> compressed =
        n2n::deflateRaw(n2n::innerToJson(n2n::Inner{line.kind, line.text, data}));
    if (!compressed)
        return std::nullopt;
    const qsizetype n = compressed->size();
    if (n > qsizetype(n2n::sliceSize) * n2n::mostParts) {
        toast(QStringLiteral("That's too long to send"));
        if (tooLong)
            *tooLong = true;
        return std::nullopt;
    }
    const int count = int((n + n2n::sliceSize - 1) / n2n::sliceSize);
    QStringList bodies;
    for (int i = 0; i < count; ++i) {
        Payload part;
        part.data = compressed->mid(qsizetype(i) * n2n::sliceSize, n2n::sliceSize);
        part.whole = line.id;
        part.part = i;
        part.parts = count;
        // A set with a part missing never comes together at the other end.
        const std::optional<QString> sealed = payload(Kind::part, {}, topicID, n2n::newUuidText(), part);
        if (!sealed)
            return std::nullopt;
        bodies << *sealed;
    }
    return bodies;
}

std::optional<Payload> N2N::reassemble(const Payload& p, const QString& senderID) {
    if (!p.whole || !p.part || !p.parts || !p.data)
        return std::nullopt;
    if (*p.parts < 1 || *p.parts > n2n::mostParts || *p.part < 0 || *p.part >= *p.parts)
        return std::nullopt;
    if (p.data->size() > n2n::sliceSize)
        return std::nullopt;
    const QDateTime now = services_.clock.now();
    for (auto it = partial_.begin(); it != partial_.end();) {
        if (it->second.first.msecsTo(now) >= qint64(n2n::setLifetime * 1000))
            it = partial_.erase(it);
        else
            ++it;
    }
    const QString setKey = senderID + QLatin1Char('|') + *p.whole;
    PartSet set;
    if (auto found = partial_.find(setKey); found != partial_.end())
        set = found->second;
    else
        set = PartSet{{}, *p.parts, now};
    if (set.count != *p.parts)
        return std::nullopt;
    set.parts.insert(*p.part, *p.data);
    if (set.parts.size() < set.count) {
        partial_[setKey] = set;
        return std::nullopt;
    }
    partial_.erase(setKey);
    QByteArray joined;
    for (int i = 0; i < set.count; ++i)
        joined += set.parts.value(i);
    const std::optional<QByteArray> content = n2n::inflateRaw(joined, n2n::largestWhole);
    if (!content)
        return std::nullopt;
    const std::optional<n2n::Inner> inner = n2n::innerFromJson(*content);
    if (!inner || inner->kind == Kind::part)
        return std::nullopt;
    Payload whole = p;
    whole.id = *p.whole;
    whole.kind = inner->kind;
    whole.text = inner->text;
    whole.data = inner->data;
    whole.whole.reset();
    whole.part.reset();
    whole.parts.reset();
    return whole;
}

// MARK: relay

void N2N::publish(const QString& body, const QString& topicID, std::function<void(bool)> done) {
    QUrl url = services_.relay;
    url.setPath(url.path() + QLatin1Char('/') + topicID);
    QNetworkRequest request(url);
    request.setTransferTimeout(postTimeoutMs);
    request.setRawHeader("X-Firebase", "no");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain"));
    QNetworkReply* reply = network_->post(request, body.toUtf8());
    QPointer<N2N> self(this);
    connect(reply, &QNetworkReply::finished, this, [reply, self, done = std::move(done)] {
        reply->deleteLater();
        const bool accepted = reply->error() == QNetworkReply::NoError &&
                              reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
        if (self)
            done(accepted);
    });
}

void N2N::postInOrder(QStringList bodies, const QString& topicID,
                      std::function<void(bool allAccepted, int accepted)> done, int accepted) {
    if (bodies.isEmpty()) {
        done(true, accepted);
        return;
    }
    const QString first = bodies.takeFirst();
    QPointer<N2N> self(this);
    publish(first, topicID, [self, bodies, topicID, done, accepted](bool ok) {
        if (!self)
            return;
        if (!ok) {
            done(false, accepted);
            return;
        }
        self->postInOrder(bodies, topicID, done, accepted + 1);
    });
}

void N2N::deliver(QStringList bodies, const QString& topicID, const QString& lineID) {
    if (bodies.isEmpty())
        return;
    QPointer<N2N> self(this);
    postInOrder(bodies, topicID, [self, topicID, lineID](bool all, int) {
        if (!self || all)
            return;
        QList<N2NTopic> list = self->topics_;
        N2NTopic* topic = self->find(list, topicID);
        if (!topic)
            return;
        for (N2NMessage& line : topic->messages) {
            if (line.id == lineID) {
                line.failed = true;
                self->setTopics(list);
                self->scheduleSave();
                return;
            }
        }
    });
}

void N2N::restartStream() {
    QStringList wanted;
    if (enabled()) {
        for (const N2NTopic& topic : topics_) {
            if (!topic.removed.value_or(false))
                wanted << topic.id;
        }
        std::sort(wanted.begin(), wanted.end());
    }
    if (wanted == streaming_ && streamRunning_)
        return;
    ++generation_;
    waitTimer_.stop();
    waitTimer_.disconnect();
    if (reply_) {
        QNetworkReply* old = reply_;
        reply_ = nullptr;
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    streamRunning_ = false;
    streaming_ = wanted;
    if (wanted.isEmpty()) {
        setLink(Link::off);
        return;
    }
    streamRunning_ = true;
    delay_ = 2;
    attempt(generation_);
}

void N2N::attempt(quint64 generation) {
    if (generation != generation_)
        return;
    setLink(Link::connecting);
    QUrl url = services_.relay;
    url.setPath(url.path() + QLatin1Char('/') + streaming_.join(QLatin1Char(',')) + QStringLiteral("/json"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("since"), since_ ? QString::number(*since_) : QStringLiteral("12h"));
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setTransferTimeout(streamTimeoutMs);
    QNetworkReply* reply = network_->get(request);
    reply_ = reply;
    streamBuffer_.clear();
    auto live = std::make_shared<bool>(false);
    auto goLive = [this, reply, live, generation] {
        if (*live || generation != generation_)
            return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid() || status.toInt() != 200)
            return;
        *live = true;
        delay_ = 2;
        setLink(Link::live);
        announceHere();
        requestRoomStates();
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, goLive);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, live, generation, goLive] {
        if (generation != generation_)
            return;
        goLive();
        if (!*live)
            return;
        streamBuffer_ += reply->readAll();
        qsizetype newline;
        while ((newline = streamBuffer_.indexOf('\n')) >= 0) {
            const QByteArray line = streamBuffer_.left(newline);
            streamBuffer_.remove(0, newline + 1);
            receive(line);
            if (generation != generation_)
                return;
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, live, generation] {
        reply->deleteLater();
        if (generation != generation_)
            return;
        reply_ = nullptr;
        streamEnded(generation, *live);
    });
}

void N2N::streamEnded(quint64 generation, bool wasLive) {
    if (generation != generation_)
        return;
    setLink(Link::retrying);
    wait(generation, wasLive ? 2 : delay_);
}

void N2N::wait(quint64 generation, double seconds) {
    Q_EMIT retryScheduled(seconds);
    delay_ = std::min(seconds * 2, 60.0);
    waitTimer_.disconnect();
    connect(&waitTimer_, &QTimer::timeout, this, [this, generation] { attempt(generation); });
    waitTimer_.start(int(seconds * 1000 * services_.timeScale));
}

void N2N::receive(const QByteArray& line) {
    const std::optional<n2n::RelayMessage> event = n2n::relayMessageFromJson(line);
    if (!event)
        return;
    since_ = std::max(since_.value_or(0), event->time);
    const std::optional<QByteArray> key = topicKey(event->topic);
    std::optional<Payload> opened = key ? n2n::open(event->message, *key) : std::nullopt;
    if (opened && opened->topic == event->topic)
        apply(*opened, event->topic);
    scheduleSave();
}

void N2N::announceHere() {
    const QList<N2NTopic> copy = topics_;
    for (const N2NTopic& t : copy) {
        if (t.removed.value_or(false) || t.announced.value_or(false))
            continue;
        broadcast(Kind::here, {}, t.id);
        QList<N2NTopic> list = topics_;
        if (N2NTopic* current = find(list, t.id)) {
            current->announced = true;
            setTopics(list);
        }
    }
    scheduleSave();
}

void N2N::requestRoomStates() {
    const QList<N2NTopic> copy = topics_;
    for (const N2NTopic& t : copy) {
        if (t.removed.value_or(false) || !t.room || synced_.contains(t.id))
            continue;
        synced_.insert(t.id);
        broadcast(Kind::sync, {}, t.id);
    }
}

// MARK: rotation

void N2N::rekey(const QString& topicID, const QSet<QString>& drop) {
    const std::optional<N2NTopic> found = topic(topicID);
    if (!found || found->removed.value_or(false) || rotating_.contains(topicID))
        return;
    const QString me = myID();
    const QByteArray newKey = crypto::randomBytes(32);
    QList<n2n::Recipient> recipients;
    for (const N2NMember& member : found->members) {
        if (member.id == me || drop.contains(member.id) || !member.ka)
            continue;
        const std::optional<QByteArray> ka = n2n::strictBase64(*member.ka);
        if (!ka || !crypto::x25519ValidPublicKey(*ka))
            continue;
        recipients.append({member.id, *ka});
    }
    QStringList dropList(drop.begin(), drop.end());
    std::sort(dropList.begin(), dropList.end());
    QStringList bodies;
    bool failed = me.isEmpty() || newKey.size() != 32;
    // One blob per 16 recipients keeps each body within the relay's size.
    for (qsizetype at = 0; !failed && (at == 0 || at < recipients.size()); at += n2n::recipientsPerBlob) {
        const std::optional<QByteArray> blob = n2n::wrapTopicKey(newKey, recipients.mid(at, n2n::recipientsPerBlob));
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
    if (failed) {
        toast(QStringLiteral("Couldn't make the new key"));
        return;
    }
    QStringList names;
    for (const N2NMember& member : found->members) {
        if (drop.contains(member.id))
            names << member.name;
    }
    rotating_.insert(topicID);
    Q_EMIT rotatingChanged();
    finishRotation(bodies, topicID, *found, names, newKey, drop);
}

void N2N::removeMember(const QString& memberID, const QString& topicID) {
    rekey(topicID, {memberID});
}

void N2N::finishRotation(const QStringList& bodies, const QString& oldID, const N2NTopic& before,
                         const QStringList& names, const QByteArray& newKey, const QSet<QString>& drop) {
    QPointer<N2N> self(this);
    const int total = int(bodies.size());
    postInOrder(bodies, oldID, [self, oldID, before, names, newKey, drop, total](bool all, int accepted) {
        if (!self)
            return;
        self->rotating_.remove(oldID);
        Q_EMIT self->rotatingChanged();
        if (!all && accepted == 0) {
            self->toast(QStringLiteral("Couldn't reach the relay · ") + before.name + QStringLiteral(" keeps its key"));
            return;
        }
        // Once one batch is out, its members have moved: follow them, and
        // say plainly that the rest were not reached.
        N2NMessage line{.id = n2n::newUuidText(),
                        .kind = Kind::rekey,
                        .from = self->myID(),
                        .name = self->myName(),
                        .text = names.isEmpty() ? QStringLiteral("You made a new key. Everyone here moved over.")
                                                : QString(QStringLiteral("You removed ") + names.join(QStringLiteral(", "))),
                        .date = self->services_.clock.now()};
        if (!all)
            line.text = QStringLiteral("You made a new key. Some members weren't reached and need a new invite.");
        self->adoptKey(newKey, oldID, drop, line);
        if (!all)
            self->toast(QStringLiteral("Couldn't reach everyone · ") + QString::number(total - accepted) +
                        QStringLiteral(" of ") + QString::number(total) + QStringLiteral(" key messages weren't sent"));
        else if (names.isEmpty())
            self->toast(QStringLiteral("New key for ") + before.name);
        else
            self->toast(QStringLiteral("Removed ") + names.join(QStringLiteral(", ")) + QStringLiteral(" from ") +
                        before.name);
    });
}

void N2N::adoptKey(const QByteArray& newKey, const QString& oldID, const QSet<QString>& drop,
                   const N2NMessage& line) {
    if (!topic(oldID))
        return;
    const QString newID = n2n::topicID(newKey);
    if (topic(newID))
        return;
    // The new key first: the old one goes only once its successor is kept.
    if (!storeTopicKey(newKey, newID)) {
        toast(QStringLiteral("Couldn't keep the new key in the keyring"));
        return;
    }
    deleteTopicKey(oldID);
    const QString me = myID();
    QList<N2NTopic> list = topics_;
    N2NTopic* t = find(list, oldID);
    t->id = newID;
    t->members.removeIf([&](const N2NMember& m) { return m.id != me && (!m.ka || drop.contains(m.id)); });
    t->messages.append(line);
    setTopics(list);
    if (selectedID_ == oldID)
        setSelectedID(newID);
    scheduleSave();
    restartStream();
}

void N2N::receiveRekey(const Payload& p, const N2NTopic& topic, N2NMessage line) {
    const QStringList dropList = p.drop.value_or(QStringList());
    const QSet<QString> drop(dropList.begin(), dropList.end());
    const QString me = myID();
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
    const std::optional<QByteArray> newKey = n2n::unwrapTopicKey(*p.keys, me, agree->privateKey);
    if (!newKey)
        return;
    QStringList names;
    for (const N2NMember& member : topic.members) {
        if (drop.contains(member.id))
            names << member.name;
    }
    line.text = names.isEmpty() ? QString(line.name + QStringLiteral(" made a new key. Everyone here moved over."))
                                : QString(line.name + QStringLiteral(" removed ") + names.join(QStringLiteral(", ")));
    adoptKey(*newKey, topic.id, drop, line);
}

// MARK: applying

void N2N::apply(const Payload& incoming, const QString& topicID) {
    const QString senderID = base64(incoming.from);
    if (senderID == myID())
        return;
    if (seen_.contains(incoming.id))
        return;
    if (!topic(topicID))
        return;
    seen_.insert(incoming.id);
    Payload p = incoming;
    if (p.kind == Kind::part) {
        std::optional<Payload> whole = reassemble(p, senderID);
        if (!whole || seen_.contains(whole->id))
            return;
        seen_.insert(whole->id);
        p = *whole;
    }
    QString displayName = n2n::cutCharacters(n2n::trimmed(p.name), n2n::nameLimit);
    if (displayName.isEmpty())
        displayName = QStringLiteral("Someone");
    N2NMessage line{.id = p.id,
                    .kind = p.kind,
                    .from = senderID,
                    .name = displayName,
                    .text = n2n::cutCharacters(p.text, n2n::chatLimit),
                    .date = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(p.ts * 1000)), Qt::UTC)};

    QList<N2NTopic> list = topics_;
    N2NTopic* t = find(list, topicID);
    const bool known = std::any_of(t->members.begin(), t->members.end(),
                                   [&](const N2NMember& m) { return m.id == senderID; });
    // Holding the key is enough to talk, not to change who else may: a
    // rotation counts only from someone already a member.
    if (p.kind == Kind::rekey && !known)
        return;
    if (p.kind == Kind::leave || p.kind == Kind::reset) {
        t->members.removeIf([&](const N2NMember& m) { return m.id == senderID; });
    } else {
        const std::optional<QString> ka =
            p.ka && p.ka->size() == 32 ? std::optional<QString>(base64(*p.ka)) : std::nullopt;
        auto member = std::find_if(t->members.begin(), t->members.end(),
                                   [&](const N2NMember& m) { return m.id == senderID; });
        if (member != t->members.end()) {
            member->name = displayName;
            if (ka)
                member->ka = ka;
        } else {
            t->members.append(N2NMember{senderID, displayName, ka});
        }
    }
    setTopics(list);
    const N2NTopic current = *topic(topicID);
    const bool shown = inView(topicID);
    const double age = double(line.date.msecsTo(services_.clock.now())) / 1000.0;

    switch (p.kind) {
    case Kind::join: {
        record(line, topicID);
        if (age < 300) {
            QPointer<N2N> self(this);
            const int delay = int(QRandomGenerator::global()->bounded(2501) + 500);
            QTimer::singleShot(int(delay * services_.timeScale), this, [self, topicID] {
                if (self)
                    self->broadcast(Kind::here, {}, topicID);
            });
            if (rooms_.joined)
                rooms_.joined(topicID);
        }
        break;
    }
    case Kind::leave:
    case Kind::reset:
        record(line, topicID);
        break;
    case Kind::rekey:
        receiveRekey(p, current, line);
        break;
    case Kind::chat:
        record(line, topicID);
        if (!shown) {
            countUnread(topicID);
            toast(QStringLiteral("💬 ") + displayName + QStringLiteral(" · ") + line.text);
        }
        break;
    case Kind::notch:
        record(line, topicID);
        if (!shown)
            countUnread(topicID);
        if (age < 3600) {
            const QString text = displayName + QStringLiteral(": ") + line.text;
            services_.store.updateSettings([&](Preferences& s) { s.messageText = text; });
            services_.store.updateSettings([](Preferences& s) { s.messageOn = true; });
            toast(QStringLiteral("📟 ") + displayName + QStringLiteral(" · ") + current.name);
        }
        break;
    case Kind::react:
        receiveReaction(p, current, senderID, displayName, shown);
        break;
    case Kind::room:
    case Kind::sync:
        if (rooms_.receive)
            rooms_.receive(RoomMessage{p, topicID, senderID, displayName, age, shown});
        break;
    case Kind::here:
    case Kind::part:
        break;
    }
    scheduleSave();
}

void N2N::countUnread(const QString& topicID) {
    QList<N2NTopic> list = topics_;
    if (N2NTopic* t = find(list, topicID))
        t->unread += 1;
    setTopics(list);
}

void N2N::receiveReaction(const Payload& p, const N2NTopic& topic, const QString& senderID,
                          const QString& displayName, bool shown) {
    const QString emoji = n2n::cutCharacters(p.text, 8);
    // Two or more user-perceived characters is not one reaction.
    if (!p.re || n2n::cutCharacters(emoji, 1) != emoji)
        return;
    const auto line = std::find_if(topic.messages.begin(), topic.messages.end(),
                                   [&](const N2NMessage& m) { return m.id == *p.re; });
    if (line == topic.messages.end())
        return;
    setReaction(emoji, senderID, *p.re, topic.id);
    if (!emoji.isEmpty() && line->from == myID() && !shown)
        toast(emoji + QLatin1Char(' ') + displayName + QStringLiteral(" · ") +
              n2n::cutCharacters(line->text, n2n::nameLimit));
}

// MARK: actions

void N2N::send(const QString& text, bool notch, const QString& topicID) {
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
    t->messages.removeIf([&](const N2NMessage& m) { return m.id == failed.id; });
    setTopics(list);
    send(failed.text, failed.kind == Kind::notch, topicID);
}

void N2N::react(const QString& reaction, const N2NMessage& target, const QString& topicID) {
    const std::optional<N2NTopic> t = topic(topicID);
    if (!t || t->removed.value_or(false))
        return;
    const auto line = std::find_if(t->messages.begin(), t->messages.end(),
                                   [&](const N2NMessage& m) { return m.id == target.id; });
    if (line == t->messages.end())
        return;
    const QString me = myID();
    if (me.isEmpty())
        return;
    const QString current = line->reactions ? line->reactions->value(me) : QString();
    const QString next = current == reaction ? QString() : reaction;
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
        QMap<QString, QString> map = line.reactions.value_or(QMap<QString, QString>());
        if (reaction.isEmpty())
            map.remove(memberID);
        else
            map.insert(memberID, reaction);
        if (map.isEmpty())
            line.reactions.reset();
        else
            line.reactions = map;
        setTopics(list);
        scheduleSave();
        return;
    }
}
