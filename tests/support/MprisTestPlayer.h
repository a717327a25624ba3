/*
 * Plays the part of a media player on D-Bus, with its state in plain public fields. The two
 * adaptors hold no state of their own: they read the player's fields for property reads and append
 * a line to its call list for each method call or volume change. A test sets the state through the
 * player, lets the client act, then compares the recorded calls.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// A small MPRIS player for the tests: it plays one track at a time, records
// what it was asked and announces its changes as a real player does.
class MprisTestPlayer : public QObject {
    Q_OBJECT
public:
    explicit MprisTestPlayer(QObject* parent = nullptr);

    // Registers "org.mpris.MediaPlayer2.<name>" on `bus`.
    bool publish(QDBusConnection bus, const QString& name);
    void setTrack(const QString& id, const QString& title, const QString& artist, const QString& album,
                  qlonglong lengthMicro);
    void setStatus(const QString& status);

    // Tests may write these fields directly; a client then sees the new value when it next reads
    // the property, but no signal goes out unless announce() is called.
    QString status = QStringLiteral("Stopped");
    QVariantMap metadata;
    qlonglong position = 0;
    double volume = 0.5;
    QStringList calls;

    void announce(const QVariantMap& changed);

private:
    // QDBusConnection has no default constructor, so the member needs a starting value until
    // publish() assigns the caller's bus.
    QDBusConnection bus_ = QDBusConnection(QString());
};

class MprisTestRoot : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(QString Identity READ identity)
public:
    explicit MprisTestRoot(MprisTestPlayer* player) : QDBusAbstractAdaptor(player), player_(player) {}
    QString identity() const { return QStringLiteral("Test Player"); }
public Q_SLOTS:
    void Raise() { player_->calls << QStringLiteral("Raise"); }

private:
    MprisTestPlayer* player_;
};

// The playback half of MPRIS. Slot and property names are what clients call over D-Bus, so
// renaming one changes the interface.
class MprisTestTransport : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
public:
    explicit MprisTestTransport(MprisTestPlayer* player) : QDBusAbstractAdaptor(player), player_(player) {}
    QString playbackStatus() const { return player_->status; }
    QVariantMap metadata() const { return player_->metadata; }
    qlonglong position() const { return player_->position; }
    double volume() const { return player_->volume; }
    // Records the new level too, so writing 0.25 leaves "Volume 0.25" in the calls; no change
    // signal follows.
    void setVolume(double v) {
        player_->volume = v;
        player_->calls << QStringLiteral("Volume %1").arg(v);
    }
public Q_SLOTS:
    // Any status but "Playing" turns into "Playing", so the initial "Stopped" starts playback;
    // setStatus() announces the result.
    void PlayPause() {
        player_->calls << QStringLiteral("PlayPause");
        player_->setStatus(player_->status == u"Playing" ? QStringLiteral("Paused") : QStringLiteral("Playing"));
    }
    void Next() { player_->calls << QStringLiteral("Next"); }
    void Previous() { player_->calls << QStringLiteral("Previous"); }
    // Only records the offset; the position stays where it was, unlike in SetPosition().
    void Seek(qlonglong offset) { player_->calls << QStringLiteral("Seek %1").arg(offset); }
    void SetPosition(const QDBusObjectPath& track, qlonglong at) {
        player_->calls << QStringLiteral("SetPosition %1 %2").arg(track.path()).arg(at);
        player_->position = at;
    }

private:
    MprisTestPlayer* player_;
};
