#include "FuzzSupport.h"

#include "media/Lyrics.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <cstring>

namespace {

// Lines sorted by time, numbered in order, each time a real moment.
void checkLyrics(const Lyrics& lyrics) {
    FUZZ_CHECK(lyrics.found);
    FUZZ_CHECK(!lyrics.lines.isEmpty() || (lyrics.plain && !lyrics.plain->isEmpty()));
    for (qsizetype i = 0; i < lyrics.lines.size(); ++i) {
        const Lyrics::Line& line = lyrics.lines[i];
        FUZZ_CHECK(line.id == i);
        FUZZ_CHECK(!std::isnan(line.time) && line.time >= 0);
        FUZZ_CHECK(i == 0 || lyrics.lines[i - 1].time <= line.time);
        FUZZ_CHECK(!line.text.contains(u'\n') && !line.text.contains(u'\r'));
    }
    // The current line for any moment is one of the lines.
    for (const double t : {-1.0, 0.0, 1.5, 60.0, 1e9}) {
        const std::optional<int> at = lyrics.index(t);
        FUZZ_CHECK(!at || (*at >= 0 && *at < lyrics.lines.size()));
    }
}

} // namespace

// A reply of the lyrics service, whole: the first 8 bytes are the song's
// length as the player told it, the rest is the body of a "get" (one record)
// or a "search" (a list of records).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < sizeof(double))
        return 0;
    double duration = 0;
    std::memcpy(&duration, data, sizeof duration);
    const QByteArray body(reinterpret_cast<const char*>(data) + sizeof duration, qsizetype(size - sizeof duration));
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isObject()) {
        if (const std::optional<Lyrics> lyrics = Lyrics::fromJson(doc.object()))
            checkLyrics(*lyrics);
    }
    const QJsonValue reply = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    if (const std::optional<Lyrics> chosen = Lyrics::chooseFromSearch(reply, duration))
        checkLyrics(*chosen);
    // The synced text alone, as the service may write it.
    const QList<Lyrics::Line> lines = Lyrics::parseLRC(QString::fromUtf8(body));
    for (qsizetype i = 1; i < lines.size(); ++i)
        FUZZ_CHECK(lines[i - 1].time <= lines[i].time);
    return 0;
}
