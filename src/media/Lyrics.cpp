/*
 * Fetches a song's lyrics over HTTP and turns time-tagged text and JSON records into sorted lines.
 * A lookup with a known length runs fetch, request, then fromJson; without synced lines in that
 * reply it goes on to search, request and chooseFromSearch, which ends in fromJson too. The `done`
 * callback is moved along this chain, and each branch ends by calling it. Line ids equal list
 * positions, which index and the widgets that draw the lines rely on.
 */
#include "media/Lyrics.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

// Binary search, so `lines` must be sorted by time. With lines at 10 s and 14 s, t = 9.8 gives at
// = 10.05; the first later line is number 1, so the result is 0. Of several lines with the same
// time, the last one wins.
std::optional<int> Lyrics::index(double t) const {
    const double at = t + lead;
    // First line after `at`; the one before it is current.
    const auto after =
        std::upper_bound(lines.begin(), lines.end(), at, [](double v, const Line& l) { return v < l.time; });
    // Before the first line nothing is current: t = 9.7 gives 9.95, still short of 10.
    if (after == lines.begin())
        return std::nullopt;
    return int(after - lines.begin()) - 1;
}

// A line may carry several tags and then yields one entry per tag: "[00:12.50][01:02.00]Hey" gives
// "Hey" at 12.5 s and at 62 s.
QList<Lyrics::Line> Lyrics::parseLRC(const QString& text) {
    // Both parts must be digits, so a tag such as "[ar:Name]" doesn't match. The fraction may
    // follow a dot or a colon.
    static const QRegularExpression tag(QStringLiteral("\\[(\\d+):(\\d+(?:[.:]\\d+)?)\\]"));
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|[\\n\\r\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]"));
    struct Entry {
        double time;
        QString text;
    };
    QList<Entry> entries;
    for (const QString& piece : text.split(breaks, Qt::SkipEmptyParts)) {
        QList<double> times;
        qsizetype end = -1;
        for (auto it = tag.globalMatch(piece); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            QString secondsText = m.captured(2);
            secondsText.replace(QLatin1Char(':'), QLatin1Char('.'));
            bool ok = false;
            double seconds = secondsText.toDouble(&ok);
            // A number that can't be read counts as 0, so the line is kept.
            if (!ok)
                seconds = 0;
            double minutes = m.captured(1).toDouble(&ok);
            if (!ok)
                minutes = 0;
            times.append(minutes * 60 + seconds);
            // After the loop this is the end of the last tag; text before or between tags is
            // dropped.
            end = m.capturedEnd();
        }
        // Skips lines without a time tag, for which `end` would still be -1.
        if (times.isEmpty())
            continue;
        QString lineText = piece.mid(end);
        // An entry left empty by the trimming stays in the list, so it still ends the line before
        // it.
        while (!lineText.isEmpty() && (lineText.front() == u' ' || lineText.front() == u'\t'))
            lineText.remove(0, 1);
        while (!lineText.isEmpty() && (lineText.back() == u' ' || lineText.back() == u'\t'))
            lineText.chop(1);
        for (double t : times)
            entries.append({t, lineText});
    }
    // Stable, so entries with equal times keep the order they had in the text. Ids are given only
    // after this sort; numbering earlier would break id == position.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.time < b.time; });
    QList<Line> lines;
    lines.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i)
        lines.append({int(i), entries[i].time, entries[i].text});
    return lines;
}

std::optional<Lyrics> Lyrics::fromJson(const QJsonObject& record) {
    Lyrics lyrics;
    const QJsonValue synced = record.value(QStringLiteral("syncedLyrics"));
    if (synced.isString())
        lyrics.lines = parseLRC(synced.toString());
    const QJsonValue plain = record.value(QStringLiteral("plainLyrics"));
    if (plain.isString())
        lyrics.plain = plain.toString().trimmed();
    // Synced text without one readable tag gives no lines, so the record then counts only if its
    // plain text isn't empty.
    if (lyrics.lines.isEmpty() && (!lyrics.plain || lyrics.plain->isEmpty()))
        return std::nullopt;
    lyrics.found = true;
    return lyrics;
}

// Prefers the first record of fitting length with synced text, then the first of fitting length,
// then the first of all.
std::optional<Lyrics> Lyrics::chooseFromSearch(const QJsonValue& reply, double duration) {
    QList<QJsonObject> records;
    if (reply.isArray()) {
        const QJsonArray array = reply.toArray();
        bool allObjects = true;
        for (const QJsonValue& v : array)
            allObjects = allObjects && v.isObject();
        // One element that isn't an object discards the whole reply.
        if (allObjects) {
            for (const QJsonValue& v : array)
                records.append(v.toObject());
        }
    }
    if (records.isEmpty())
        return std::nullopt;
    QList<QJsonObject> kept;
    for (const QJsonObject& r : records) {
        const QJsonValue d = r.value(QStringLiteral("duration"));
        // The limit is strict: for a 200 s song, 203.9 s is kept and 204 s is not. Records without
        // a numeric duration stay, and an unknown song length keeps them all.
        if (duration <= 0 || !d.isDouble() || std::abs(d.toDouble() - duration) < 4.0)
            kept.append(r);
    }
    // Points into `kept` or `records`, so neither list may change until fromJson has read it.
    const QJsonObject* chosen = nullptr;
    for (const QJsonObject& r : kept) {
        const QJsonValue s = r.value(QStringLiteral("syncedLyrics"));
        if (s.isString() && !s.toString().isEmpty()) {
            chosen = &r;
            break;
        }
    }
    if (!chosen)
        chosen = kept.isEmpty() ? &records.first() : &kept.first();
    return fromJson(*chosen);
}

// Hands `done` the parsed JSON, or none on a bad address, a network error, a status other than 200
// or unreadable JSON. A bad address calls `done` before this method returns; the other cases call
// it later.
void LyricsLookup::request(const QString& path, const QList<QPair<QString, QString>>& query,
                           std::function<void(std::optional<QJsonValue>)> done) {
    // Resolving replaces what follows the last slash of the base, so without its final slash "api"
    // would be lost.
    QUrl url = base_.resolved(QUrl(path));
    QUrlQuery items;
    // Encoded beforehand so that "&", "=" and "+" in a title stay part of the value: "a+b" is sent
    // as "a%2Bb".
    for (const auto& [name, value] : query)
        items.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(name)),
                           QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(items.query(QUrl::FullyEncoded), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        done(std::nullopt);
        return;
    }
    QNetworkRequest request(url);
    // In milliseconds; a transfer that times out finishes with an error and so reaches `done` as
    // none.
    request.setTransferTimeout(8000);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("tallyo (Linux notch app)"));
    QNetworkReply* reply = network_.get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
        // Qt leaves deleting the reply to its user; deleteLater keeps it alive while this handler
        // still reads from it.
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status != 200) {
            done(std::nullopt);
            return;
        }
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll(), &error);
        if (error.error != QJsonParseError::NoError) {
            done(std::nullopt);
            return;
        }
        done(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()));
    });
}

void LyricsLookup::fetch(const QString& title, const QString& artist, const QString& album, double duration,
                         std::function<void(std::optional<Lyrics>)> done) {
    // "get" needs the length, so an unknown one goes straight to the search.
    if (duration <= 0) {
        search(title, artist, duration, std::move(done));
        return;
    }
    // Sent as whole seconds: 215.6 becomes "216".
    const QString seconds = QString::number(qint64(std::round(duration)));
    request(QStringLiteral("get"),
            {{QStringLiteral("track_name"), title},
             {QStringLiteral("artist_name"), artist},
             {QStringLiteral("album_name"), album},
             {QStringLiteral("duration"), seconds}},
            [this, title, artist, duration, done = std::move(done)](std::optional<QJsonValue> reply) mutable {
                // Only synced lines end the lookup here; a plain-only record leads on to the
                // search, which may offer a synced one. The callback uses `this`, so the lookup
                // object must outlive the request.
                if (reply && reply->isObject()) {
                    if (auto lyrics = Lyrics::fromJson(reply->toObject()); lyrics && !lyrics->lines.isEmpty()) {
                        done(lyrics);
                        return;
                    }
                }
                search(title, artist, duration, std::move(done));
            });
}

void LyricsLookup::search(const QString& title, const QString& artist, double duration,
                          std::function<void(std::optional<Lyrics>)> done) {
    request(QStringLiteral("search"), {{QStringLiteral("track_name"), title}, {QStringLiteral("artist_name"), artist}},
            [duration, done = std::move(done)](std::optional<QJsonValue> reply) {
                done(reply ? Lyrics::chooseFromSearch(*reply, duration) : std::nullopt);
            });
}
