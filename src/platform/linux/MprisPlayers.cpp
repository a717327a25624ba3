/*
 * Follows media players over D-Bus and turns their MPRIS properties into reports. start()
 * subscribes to bus signals, then lists the names already there; both ways lead to added(), which
 * records the owner and calls query(), whose reply is emitted as reported. Later property changes
 * are traced back to a player through owners_ and cause a fresh query. The calls to players are
 * asynchronous, so a reply can arrive after its player has gone. Commands are sent without waiting
 * for or looking at their outcome.
 */
#include "platform/linux/MprisPlayers.h"

#include "platform/FirstFrame.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>

#include <cmath>
#include <utility>

namespace {

// Both the filter for player names and the part displayName() cuts off, so it must keep its final
// dot.
const QString prefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Removes one layer of D-Bus variant wrapping; a value that is not wrapped comes back unchanged.
// The readers below can thus take values from a reply and ready-made ones alike.
QVariant plain(const QVariant& v) {
    if (v.canConvert<QDBusVariant>())
        return v.value<QDBusVariant>().variant();
    return v;
}

// A map nested inside a reply arrives still marshalled as a QDBusArgument and must be streamed
// out. A map that is already a QVariantMap takes the last line, and anything else ends as an empty
// map.
QVariantMap demarshallMap(const QVariant& v) {
    const QVariant value = plain(v);
    if (value.canConvert<QDBusArgument>()) {
        QVariantMap map;
        value.value<QDBusArgument>() >> map;
        return map;
    }
    return value.toMap();
}

// Accepts a decoded string list, a marshalled one or a single string, as players differ in what
// they send for the artist. The list "A", "B" becomes "A, B".
QString firstText(const QVariant& v) {
    const QVariant value = plain(v);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    if (value.canConvert<QDBusArgument>()) {
        QStringList list;
        value.value<QDBusArgument>() >> list;
        return list.join(QStringLiteral(", "));
    }
    return value.toString();
}

} // namespace

// With a bus given, afterFirstFrame_ stays false and start() goes to work at once.
MprisPlayers::MprisPlayers(QDBusConnection bus, QObject* parent) : MediaPlayers(parent), bus_(std::move(bus)) {}

MprisPlayers::MprisPlayers(QObject* parent) : MediaPlayers(parent), afterFirstFrame_(true) {}

QDBusConnection& MprisPlayers::bus() {
    if (!bus_)
        bus_ = QDBusConnection::sessionBus();
    return *bus_;
}

MediaPlayers& MediaPlayers::system() {
    static MprisPlayers players;
    return players;
}

// Only properties that are present reach the report, so a missing key means not told rather than
// empty. The position is not included here; query() adds it.
QVariantMap MprisPlayers::reportOf(const QVariantMap& properties) {
    QVariantMap report;
    if (properties.contains(QStringLiteral("PlaybackStatus")))
        report.insert(QStringLiteral("Player State"), plain(properties.value(QStringLiteral("PlaybackStatus"))).toString());
    if (properties.contains(QStringLiteral("Metadata"))) {
        const QVariantMap meta = demarshallMap(properties.value(QStringLiteral("Metadata")));
        if (meta.contains(QStringLiteral("xesam:title")))
            report.insert(QStringLiteral("Name"), plain(meta.value(QStringLiteral("xesam:title"))).toString());
        if (meta.contains(QStringLiteral("xesam:artist")))
            report.insert(QStringLiteral("Artist"), firstText(meta.value(QStringLiteral("xesam:artist"))));
        if (meta.contains(QStringLiteral("xesam:album")))
            report.insert(QStringLiteral("Album"), plain(meta.value(QStringLiteral("xesam:album"))).toString());
        const QVariant length = plain(meta.value(QStringLiteral("mpris:length")));
        // MPRIS lengths are in microseconds and the report's total is in milliseconds: 215000000
        // becomes 215000.0. A zero or negative length is left out as unknown.
        if (length.isValid() && length.toLongLong() > 0)
            report.insert(QStringLiteral("Total Time"), double(length.toLongLong()) / 1000.0);
        const QString art = plain(meta.value(QStringLiteral("mpris:artUrl"))).toString();
        if (!art.isEmpty())
            report.insert(QStringLiteral("Artwork URL"), art);
    }
    return report;
}

void MprisPlayers::start() {
    if (started_)
        return;
    // The bus connection and the players' replies wait until the notch is
    // on screen.
    if (std::exchange(afterFirstFrame_, false)) {
        // The flag is already cleared, so the deferred call passes this block. The guarded pointer
        // covers an object destroyed before the first frame.
        QPointer<MprisPlayers> self(this);
        whenFirstFrameShown([self] {
            if (self)
                self->start();
        });
        return;
    }
    // started_ is still false on this path, so a later start() can try again.
    if (!bus().isConnected())
        return;
    started_ = true;
    // Subscribed before the names are listed, so a player that appears in between is not missed.
    // The empty service name accepts this signal from any sender; propertiesChanged() sorts out
    // the ones that belong to a known player.
    bus().connect(QString(), objectPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                 SLOT(propertiesChanged(QDBusMessage)));
    bus().connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                 SLOT(nameOwnerChanged(QString, QString, QString)));
    const QDBusMessage list = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    // The watcher is a child of this object and the handler is bound to it, so no reply is handled
    // after destruction.
    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(list), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QStringList> reply = *watcher;
        if (reply.isError())
            return;
        for (const QString& name : reply.value()) {
            if (!name.startsWith(prefix))
                continue;
            // Each owner is asked without waiting, so starting never blocks.
            QDBusMessage ask = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
            ask << name;
            auto* owner = new QDBusPendingCallWatcher(bus().asyncCall(ask), this);
            connect(owner, &QDBusPendingCallWatcher::finished, this, [this, owner, name] {
                owner->deleteLater();
                const QDBusPendingReply<QString> answer = *owner;
                // NameOwnerChanged may have added the player while this answer was on its way; its
                // entry is kept and the player is not queried twice.
                if (!answer.isError() && !owners_.contains(name))
                    added(name, answer.value());
            });
        }
    });
}

void MprisPlayers::added(const QString& name, const QString& owner) {
    // Recorded before the query is sent, because the reply handler drops players that are not in
    // owners_. A name that passes to a new owner overwrites the old entry here.
    owners_.insert(name, owner);
    QDBusMessage get = QDBusMessage::createMethodCall(name, objectPath, propertiesInterface, QStringLiteral("Get"));
    get << rootInterface << QStringLiteral("Identity");
    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, name] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        // On an error nothing is stored and displayName() builds a name from the bus name instead.
        if (!reply.isError())
            identities_.insert(name, reply.value().variant().toString());
    });
    query(name);
}

// Reads all the Player properties at once, so each report is a whole picture and not just the part
// that changed.
void MprisPlayers::query(const QString& player) {
    QDBusMessage getAll =
        QDBusMessage::createMethodCall(player, objectPath, propertiesInterface, QStringLiteral("GetAll"));
    getAll << playerInterface;
    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(getAll), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, player] {
        watcher->deleteLater();
        const QDBusPendingReply<QVariantMap> reply = *watcher;
        // The player may have quit since the question was sent. Going on would bring back its
        // track id and report it after quit was emitted.
        if (reply.isError() || !owners_.contains(player))
            return;
        const QVariantMap properties = reply.value();
        const QVariantMap meta = demarshallMap(properties.value(QStringLiteral("Metadata")));
        const QVariant trackId = plain(meta.value(QStringLiteral("mpris:trackid")));
        // Kept for seek(), which has to name the track. The id is taken as an object path or as
        // plain text, whichever the player sent.
        trackIds_.insert(player, trackId.canConvert<QDBusObjectPath>() ? trackId.value<QDBusObjectPath>().path()
                                                                       : trackId.toString());
        QVariantMap report = reportOf(properties);
        const QVariant position = plain(properties.value(QStringLiteral("Position")));
        // Microseconds to seconds, 83500000 to 83.5, whereas the total time in the same report is
        // in milliseconds.
        if (position.isValid())
            report.insert(QStringLiteral("Playback Position"), double(position.toLongLong()) / 1e6);
        Q_EMIT reported(player, report);
    });
}

void MprisPlayers::nameOwnerChanged(const QString& name, const QString&, const QString& newOwner) {
    if (!name.startsWith(prefix))
        return;
    // An empty new owner means the name has left the bus. All three tables are cleared before quit
    // is emitted, so isRunning() is already false for its listeners.
    if (newOwner.isEmpty()) {
        owners_.remove(name);
        identities_.remove(name);
        trackIds_.remove(name);
        Q_EMIT quit(name);
        return;
    }
    added(name, newOwner);
}

void MprisPlayers::propertiesChanged(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    // The signal carries the interface name first and the changed values second; changes to other
    // interfaces on the same object are ignored.
    if (args.size() < 2 || args.at(0).toString() != playerInterface)
        return;
    // A signal names its sender by unique name, such as ":1.42", not by the well-known player
    // name, hence the search through the values of owners_.
    const QString sender = message.service();
    for (auto it = owners_.constBegin(); it != owners_.constEnd(); ++it) {
        if (it.value() != sender)
            continue;
        // The changed values only decide whether to ask again; the report itself comes from
        // query(), since a signal may carry the status without the metadata.
        const QVariantMap changed = demarshallMap(args.at(1));
        // Only a change of what plays or of its state is a report; volume and
        // rate changes are not.
        if (changed.contains(QStringLiteral("PlaybackStatus")) || changed.contains(QStringLiteral("Metadata")))
            query(it.key());
        return;
    }
}

bool MprisPlayers::isRunning(const QString& player) const {
    return owners_.contains(player);
}

QString MprisPlayers::displayName(const QString& player) const {
    const QString identity = identities_.value(player);
    if (!identity.isEmpty())
        return identity;
    // Used until the identity is known, or when it is empty:
    // "org.mpris.MediaPlayer2.vlc.instance42" gives "vlc", shown as "Vlc". Cutting at the first
    // dot drops the instance part.
    QString tail = player.mid(prefix.size()).section(QLatin1Char('.'), 0, 0);
    if (!tail.isEmpty())
        tail[0] = tail[0].toUpper();
    return tail;
}

// Asks the player afresh instead of using the last report, because players do not signal the
// steady advance of the position. The answer comes later, and an error gives nullopt.
void MprisPlayers::position(const QString& player, std::function<void(std::optional<Position>)> reply) {
    QDBusMessage getAll =
        QDBusMessage::createMethodCall(player, objectPath, propertiesInterface, QStringLiteral("GetAll"));
    getAll << playerInterface;
    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(getAll), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, reply = std::move(reply)] {
        watcher->deleteLater();
        const QDBusPendingReply<QVariantMap> answer = *watcher;
        if (answer.isError()) {
            reply(std::nullopt);
            return;
        }
        const QVariantMap properties = answer.value();
        Position p;
        const QVariant position = plain(properties.value(QStringLiteral("Position")));
        if (position.isValid())
            p.position = double(position.toLongLong()) / 1e6;
        const QVariantMap meta = demarshallMap(properties.value(QStringLiteral("Metadata")));
        const QVariant length = plain(meta.value(QStringLiteral("mpris:length")));
        // Here the duration is in seconds, and 0.0 stands for a length the player did not give.
        p.duration = length.isValid() ? double(length.toLongLong()) / 1e6 : 0.0;
        const QVariant volume = plain(properties.value(QStringLiteral("Volume")));
        // MPRIS volume runs from 0.0 to 1.0 and may exceed it; it is clamped, then rounded to a
        // percentage, so 0.456 gives 46 and 1.3 gives 100.
        if (volume.isValid())
            p.volume = int(std::lround(std::clamp(volume.toDouble(), 0.0, 1.0) * 100));
        reply(p);
    });
}

void MprisPlayers::call(const QString& player, const QString& method, const QVariantList& arguments) {
    QDBusMessage m = QDBusMessage::createMethodCall(player, objectPath, playerInterface, method);
    m.setArguments(arguments);
    bus().asyncCall(m);
}

// Translates the program's command words into MPRIS method names; any other word is ignored.
void MprisPlayers::send(const QString& player, const QString& command) {
    if (command == u"playpause")
        call(player, QStringLiteral("PlayPause"));
    else if (command == u"next track")
        call(player, QStringLiteral("Next"));
    else if (command == u"previous track")
        call(player, QStringLiteral("Previous"));
}

void MprisPlayers::seek(const QString& player, double seconds) {
    const QString trackId = trackIds_.value(player);
    // Seconds to whole microseconds: 12.5 becomes 12500000.
    const qlonglong micro = qlonglong(std::llround(seconds * 1e6));
    // D-Bus object paths begin with a slash, so only such an id can be passed as one. SetPosition
    // takes the track along with the position, which lets the player ignore a request meant for a
    // track that has since changed.
    if (trackId.startsWith(QLatin1Char('/')))
        call(player, QStringLiteral("SetPosition"),
             {QVariant::fromValue(QDBusObjectPath(trackId)), QVariant::fromValue(micro)});
    else
        call(player, QStringLiteral("Seek"), {QVariant::fromValue(micro)});
}

void MprisPlayers::setVolume(const QString& player, int volume) {
    QDBusMessage m = QDBusMessage::createMethodCall(player, objectPath, propertiesInterface, QStringLiteral("Set"));
    // Set expects its value wrapped in a variant, and Volume is a double: 45 is sent as 0.45, and
    // 150 is clamped to 1.0.
    m << playerInterface << QStringLiteral("Volume")
      << QVariant::fromValue(QDBusVariant(double(std::clamp(volume, 0, 100)) / 100.0));
    bus().asyncCall(m);
}

void MprisPlayers::raise(const QString& player) {
    bus().asyncCall(QDBusMessage::createMethodCall(player, objectPath, rootInterface, QStringLiteral("Raise")));
}
