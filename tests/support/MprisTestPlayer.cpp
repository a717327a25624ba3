/*
 * Puts the player on a bus and tells listeners about its changes. Two child adaptors carry the
 * D-Bus interfaces, and publish() exports them under one object path. setTrack() and setStatus()
 * store the new value first, then pass it to announce().
 */
#include "support/MprisTestPlayer.h"

MprisTestPlayer::MprisTestPlayer(QObject* parent) : QObject(parent) {
    // QObject parentage owns both adaptors, and ExportAdaptors finds them among the children.
    new MprisTestRoot(this);
    new MprisTestTransport(this);
}

bool MprisTestPlayer::publish(QDBusConnection bus, const QString& name) {
    // The object goes up before the name, so whoever sees the name appear can already call it; if
    // registering fails, the name isn't requested.
    bus_ = bus;
    return bus_.registerObject(QStringLiteral("/org/mpris/MediaPlayer2"), this, QDBusConnection::ExportAdaptors) &&
           bus_.registerService(QStringLiteral("org.mpris.MediaPlayer2.") + name);
}

void MprisTestPlayer::setTrack(const QString& id, const QString& title, const QString& artist, const QString& album,
                               qlonglong lengthMicro) {
    // The wrapped path travels as a D-Bus object path, not a string, and MPRIS wants artists as a
    // list.
    metadata = {
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(id))},
        {QStringLiteral("xesam:title"), title},
        {QStringLiteral("xesam:artist"), QStringList{artist}},
        {QStringLiteral("xesam:album"), album},
        {QStringLiteral("mpris:length"), lengthMicro},
    };
    announce({{QStringLiteral("Metadata"), metadata}});
}

void MprisTestPlayer::setStatus(const QString& s) {
    status = s;
    announce({{QStringLiteral("PlaybackStatus"), status}});
}

void MprisTestPlayer::announce(const QVariantMap& changed) {
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/mpris/MediaPlayer2"),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
    bus_.send(signal);
}
