#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;

// The time-tagged lyrics of one song.
struct Lyrics {
    struct Line {
        int id = 0;       // its place in the sorted list
        double time = 0;  // seconds from the start of the track
        QString text;
        bool operator==(const Line&) const = default;
    };

    QList<Line> lines; // sorted by time; empty when only plain text exists
    std::optional<QString> plain;
    bool found = false;
    bool operator==(const Lyrics&) const = default;

    // A finished lookup that found nothing.
    static Lyrics notFound() { return {}; }

    // The last line whose time is at most t + 0.25 s: a line becomes current
    // a quarter second before its tag.
    std::optional<int> index(double t) const;

    // "[mm:ss.xx]text" lines, sorted by time (stable), numbered from 0.
    static QList<Line> parseLRC(const QString& text);
    // One record of the lyrics service; none without synced or plain lyrics.
    static std::optional<Lyrics> fromJson(const QJsonObject& record);
    // The record a "search" reply offers for a song of `duration` seconds
    // (0: unknown), read as lyrics.
    static std::optional<Lyrics> chooseFromSearch(const QJsonValue& reply, double duration);

    static constexpr double lead = 0.25;
};

// Asks the lyrics service: "get" with the song's length when it is known,
// then "search". The base address ends in "api/".
class LyricsLookup {
public:
    LyricsLookup(QNetworkAccessManager& network, QUrl base) : network_(network), base_(std::move(base)) {}

    // Calls `done` on the main thread with the lyrics, or none.
    void fetch(const QString& title, const QString& artist, const QString& album, double duration,
               std::function<void(std::optional<Lyrics>)> done);

private:
    void request(const QString& path, const QList<QPair<QString, QString>>& query,
                 std::function<void(std::optional<QJsonValue>)> done);
    void search(const QString& title, const QString& artist, double duration,
                std::function<void(std::optional<Lyrics>)> done);

    QNetworkAccessManager& network_;
    QUrl base_;
};
