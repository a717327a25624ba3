#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

// The desktop's media players (MPRIS on the session bus): what each plays,
// and their transport. A player is named by its bus name.
//
// A report is a map with the keys "Player State" ("Playing", "Paused" or
// "Stopped"), "Name", "Artist", "Album" (texts), "Total Time" (number,
// milliseconds), "Playback Position" (number, seconds) and "Artwork URL"
// (text); a key the player gives no value for is left out.
class MediaPlayers : public QObject {
    Q_OBJECT
public:
    struct Position {
        std::optional<double> position; // seconds
        std::optional<double> duration; // seconds
        std::optional<int> volume;      // 0 to 100
    };

    using QObject::QObject;
    ~MediaPlayers() override = default;

    // Starts following the players; reports arrive from then on. The players
    // running at that moment are reported once each (the query at start).
    virtual void start() = 0;
    virtual bool isRunning(const QString& player) const = 0;
    // The player's own name ("Spotify", "Firefox"); its bus name's last part
    // when it gives none.
    virtual QString displayName(const QString& player) const = 0;
    // Asks for position, length and volume; the answer arrives on the main
    // thread, none when the player does not answer.
    virtual void position(const QString& player, std::function<void(std::optional<Position>)> reply) = 0;
    // "playpause", "next track" or "previous track".
    virtual void send(const QString& player, const QString& command) = 0;
    virtual void seek(const QString& player, double seconds) = 0;
    virtual void setVolume(const QString& player, int volume) = 0;
    // Brings the player's window up.
    virtual void raise(const QString& player) = 0;

    // The session bus's players.
    static MediaPlayers& system();

Q_SIGNALS:
    void reported(const QString& player, const QVariantMap& report);
    void quit(const QString& player);
};
