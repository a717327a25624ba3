/*
 * Turns the reports of media players into one current track with its clock, cover, tint and
 * lyrics, and sends transport commands back. A report enters through handle(), which settles the
 * track, then the clock, then the cover, and asks for a measured position if a view is watching.
 * Between reports the position is computed from a base value and a timestamp, and polling corrects
 * it. Network and player answers arrive later, so each carries the key of the track it was asked
 * for and is dropped when that key is no longer current. The setters emit their own signal first
 * and then the general changed().
 */
#include "media/NowPlaying.h"

#include "platform/Clock.h"
#include "platform/MediaPlayers.h"
#include "platform/NamedFile.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace {

// Larger than any cover a player writes.
constexpr qint64 maxArtworkFileBytes = qint64(32) << 20;

// A missing key and a value of another type give the same answer, none. A numeric string is
// refused too, since QVariant would otherwise convert it, and turn unreadable text into 0.
std::optional<double> number(const QVariantMap& report, const QString& key) {
    const auto it = report.constFind(key);
    if (it == report.constEnd())
        return std::nullopt;
    switch (it->typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return it->toDouble();
    default:
        return std::nullopt;
    }
}

std::optional<QString> text(const QVariantMap& report, const QString& key) {
    const auto it = report.constFind(key);
    if (it == report.constEnd() || it->typeId() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

bool imageAddress(const QUrl& url) {
    return url.isValid() && (url.scheme() == u"file" || url.scheme() == u"http" || url.scheme() == u"https");
}

} // namespace

// MARK: PlaybackClock

PlaybackClock::PlaybackClock(const Clock& clock, QObject* parent)
    : QObject(parent), clock_(&clock), stamp_(clock.now()) {}

// Silent when nothing changes, so a poll that repeats the known volume causes no repaint.
void PlaybackClock::setVolume(int volume) {
    if (volume_ == volume)
        return;
    volume_ = volume;
    Q_EMIT changed();
}

// Base plus the time since the stamp while playing, the bare base while paused. With base 30 taken
// 4 s ago this gives 34. The result never drops below 0, and stops at the duration only if that is
// known; a duration of 0 sets no upper limit.
double PlaybackClock::position(const QDateTime& at) const {
    double p = base_;
    if (playing_)
        p += double(stamp_.msecsTo(at)) / 1000.0;
    p = std::max(p, 0.0);
    if (duration_ > 0)
        p = std::min(p, duration_);
    return p;
}

// Small deviations are ignored so that a running display does not jitter. With an estimate of
// 34.0, a measured 34.3 changes nothing, while 34.5 becomes the new base. A changed flag or
// duration re-bases whatever the position.
void PlaybackClock::sync(double position, double duration, bool playing) {
    const QDateTime now = clock_->now();
    if (playing == playing_ && duration == duration_ && std::abs(position - this->position(now)) < 0.5)
        return;
    base_ = position;
    stamp_ = now;
    duration_ = duration;
    playing_ = playing;
    Q_EMIT changed();
}

// MARK: NowPlaying

NowPlaying::NowPlaying(QObject* parent)
    : QObject(parent), clock_(std::make_unique<PlaybackClock>(Clock::system())) {
    // The timer runs while anyone watches, but a paused track needs no correction, so its ticks
    // ask nothing.
    pollTimer_.setInterval(2000);
    pollTimer_.setTimerType(Qt::CoarseTimer);
    connect(&pollTimer_, &QTimer::timeout, this, [this] {
        if (isPlaying())
            refresh();
    });
    // Single shot and restarted by each setVolume(), so a dragged slider sends one value once it
    // has rested for the interval.
    volumeWork_.setSingleShot(true);
    volumeWork_.setInterval(volumeDebounceMs);
    connect(&volumeWork_, &QTimer::timeout, this, [this] {
        if (players_)
            players_->setVolume(volumePlayer_, pendingVolume_);
    });
}

// Defined here because the header only forward-declares QNetworkAccessManager, and the unique_ptr
// needs the complete type to delete it.
NowPlaying::~NowPlaying() = default;

NowPlaying::Addresses NowPlaying::defaultAddresses() {
    return {QUrl(QStringLiteral("https://lrclib.net/api/")), QUrl(QStringLiteral("https://itunes.apple.com/"))};
}

NowPlaying::Addresses NowPlaying::addresses(const UserDefaults& defaults) {
    Addresses a = defaultAddresses();
    // A missing, invalid or non-HTTP setting leaves the built-in address in place; each of the two
    // is decided on its own.
    const auto read = [&defaults](const char* key, QUrl& into) {
        const auto v = defaults.object(QString::fromLatin1(key));
        const QUrl url = v ? QUrl(v->toString()) : QUrl();
        if (url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https"))
            into = url;
    };
    read("media.lyricsAddress", a.lyrics);
    read("media.artworkAddress", a.artwork);
    return a;
}

// Keeps plain pointers to both players and clock, so they must outlive their use here. The signals
// are connected before start(), so that a report sent during start() is not lost.
void NowPlaying::attach(MediaPlayers& players, const Clock& clock, Addresses addresses) {
    players_ = &players;
    time_ = &clock;
    addresses_ = std::move(addresses);
    clock_->setClock(clock);
    connect(&players, &MediaPlayers::reported, this,
            [this](const QString& player, const QVariantMap& report) { handle(report, player); });
    connect(&players, &MediaPlayers::quit, this, &NowPlaying::playerQuit);
    players.start();
}

// The comparison covers the playing flag as well, so a pause also emits trackChanged() although
// title and artist stay the same.
void NowPlaying::setTrack(const std::optional<Track>& track) {
    if (track_ == track)
        return;
    track_ = track;
    Q_EMIT trackChanged();
    Q_EMIT changed();
}

// Images are not compared: every call emits, even with the same picture. clear() therefore checks
// for a null image first.
void NowPlaying::setArtwork(const QImage& image) {
    artwork_ = image;
    Q_EMIT artworkChanged();
    Q_EMIT changed();
}

void NowPlaying::setTint(const QColor& tint) {
    if (tint_ == tint)
        return;
    tint_ = tint;
    Q_EMIT tintChanged();
    Q_EMIT changed();
}

void NowPlaying::setLyrics(const std::optional<Lyrics>& lyrics) {
    if (lyrics_ == lyrics)
        return;
    lyrics_ = lyrics;
    Q_EMIT lyricsChanged();
    Q_EMIT changed();
}

std::optional<QString> NowPlaying::trackKey() const {
    if (!track_)
        return std::nullopt;
    return track_->player + QLatin1Char('|') + track_->artist + QLatin1Char('|') + track_->title;
}

QString NowPlaying::artworkKey(const Track& track) {
    return track.player + QLatin1Char('|') + track.album + QLatin1Char('|') + track.title;
}

// Falls back to the raw player name before attach() has been called.
QString NowPlaying::openHelp() const {
    if (!track_)
        return {};
    const QString name = players_ ? players_->displayName(track_->player) : track_->player;
    return QStringLiteral("Open ") + name;
}

// Guards the transport calls: when it is true, both track_ and players_ may be dereferenced.
bool NowPlaying::playerRunning() const {
    return track_ && players_ && players_->isRunning(track_->player);
}

// The artwork key goes first, so a cover still on its way no longer matches and cannot appear
// after the track is gone.
void NowPlaying::clear() {
    artworkKey_.clear();
    setLyrics(std::nullopt);
    if (!artwork_.isNull())
        setArtwork({});
    setTrack(std::nullopt);
}

void NowPlaying::playerQuit(const QString& player) {
    if (track_ && track_->player == player)
        clear();
}

// Merges one report into the current state. A stop counts only from the player being shown; one
// from any other player is ignored.
void NowPlaying::handle(const QVariantMap& report, const QString& player) {
    const QString state = text(report, QStringLiteral("Player State")).value_or(QString());
    if (state == u"Stopped") {
        if (track_ && track_->player == player)
            clear();
        return;
    }
    // A paused report never displaces what another player is playing.
    if (track_ && track_->player != player && track_->playing && state != u"Playing")
        return;

    Track next;
    // A report without a name keeps the title already shown, while a missing artist or album
    // becomes empty.
    next.title = text(report, QStringLiteral("Name")).value_or(track_ ? track_->title : QString());
    next.artist = text(report, QStringLiteral("Artist")).value_or(QString());
    next.album = text(report, QStringLiteral("Album")).value_or(QString());
    next.playing = state == u"Playing";
    next.player = player;
    // Album and playing flag are left out: a pause or a late album name must not reset position
    // and lyrics.
    const bool changed = !track_ || track_->title != next.title || track_->artist != next.artist ||
                         track_->player != next.player;
    // Either length is in milliseconds, the clock in seconds: 215000 becomes 215. The position is
    // already in seconds and is not divided.
    std::optional<double> raw = number(report, QStringLiteral("Total Time"));
    if (!raw)
        raw = number(report, QStringLiteral("Duration"));
    const std::optional<double> reported = number(report, QStringLiteral("Playback Position"));
    double position = 0;
    double duration = 0;
    if (changed) {
        // Forgetting the key lets fetchLyricsIfNeeded() ask again, and the old text goes before
        // the new track is announced.
        lyricsKey_.reset();
        setLyrics(std::nullopt);
        position = reported.value_or(0);
        duration = raw ? *raw / 1000 : 0;
    } else {
        // Same track: whatever the report leaves out is carried over from the clock. The estimate
        // is taken before sync(), while the old playing flag still applies, so a pause without a
        // position freezes at the right spot.
        position = reported ? *reported : clock_->position(clock_->clock().now());
        duration = raw ? *raw / 1000 : clock_->duration();
    }
    setTrack(next);
    clock_->sync(position, duration, next.playing);
    loadArtwork(next, text(report, QStringLiteral("Artwork URL")).value_or(QString()));
    if (watchers_ >= 1)
        refresh();
}

// Asynchronous: the reply corrects the clock only if this object still lives and the same track is
// current. Without both position and duration the whole reply is dropped, volume included.
void NowPlaying::refresh() {
    if (!playerRunning())
        return;
    const QString key = *trackKey();
    QPointer<NowPlaying> self(this);
    players_->position(track_->player, [self, key](std::optional<MediaPlayers::Position> reply) {
        if (!self || !reply || self->trackKey() != key)
            return;
        if (!reply->position || !reply->duration)
            return;
        self->clock_->sync(*reply->position, *reply->duration, self->isPlaying());
        if (!reply->volume)
            return;
        // For 1.5 s after the user set a volume, reported ones are ignored. The player may still
        // answer with the old value, which would make the slider jump back.
        const QDateTime now = self->clock_->clock().now();
        const bool settled = !self->volumeSetAt_.isValid() || self->volumeSetAt_.msecsTo(now) > 1500;
        if (settled && *reply->volume != self->clock_->volume())
            self->clock_->setVolume(*reply->volume);
    });
}

void NowPlaying::send(const QString& command) {
    if (!playerRunning())
        return;
    players_->send(track_->player, command);
    // Only play/pause has a result that can be predicted. For the other commands the track stays
    // as it is until the player reports.
    if (command != u"playpause")
        return;
    // Flips the state at once so the button reacts without waiting. The position is read before
    // the flag changes, so a pause holds the spot reached and a resume continues from it.
    Track flipped = *track_;
    flipped.playing = !flipped.playing;
    const double at = clock_->position(clock_->clock().now());
    setTrack(flipped);
    clock_->sync(at, clock_->duration(), flipped.playing);
}

// The target stays at least one second before a known end: 300 in a track of 200 s becomes 199.
// The lower limit comes last because a track shorter than a second would give a negative target.
// NaN is refused because it would pass through both limits.
void NowPlaying::seek(double seconds) {
    if (!playerRunning() || std::isnan(seconds))
        return;
    double target = seconds;
    if (clock_->duration() > 0)
        target = std::min(target, clock_->duration() - 1);
    target = std::max(target, 0.0);
    clock_->sync(target, clock_->duration(), isPlaying());
    players_->seek(track_->player, target);
}

// The clock shows the new value immediately, the player gets it after the debounce. The player is
// remembered with the value, so a change of track in between does not send it to another one.
void NowPlaying::setVolume(int volume) {
    if (!playerRunning())
        return;
    const int v = std::clamp(volume, 0, 100);
    clock_->setVolume(v);
    volumeSetAt_ = clock_->clock().now();
    pendingVolume_ = v;
    volumePlayer_ = track_->player;
    volumeWork_.start();
}

void NowPlaying::openPlayer() {
    if (track_ && players_)
        players_->raise(track_->player);
}

// Calls must come in pairs. The count stops at 0, so a surplus false does not swallow the next
// true. The first watcher gets a fresh position at once instead of after the first interval.
void NowPlaying::watch(bool on) {
    watchers_ = std::max(0, watchers_ + (on ? 1 : -1));
    if (watchers_ < 1) {
        pollTimer_.stop();
        return;
    }
    if (!pollTimer_.isActive()) {
        refresh();
        pollTimer_.start();
    }
}

// A manager given through setNetwork() is used but not owned; one made here is owned.
QNetworkAccessManager& NowPlaying::network() {
    if (!network_) {
        ownNetwork_ = std::make_unique<QNetworkAccessManager>();
        network_ = ownNetwork_.get();
    }
    return *network_;
}

// MARK: Lyrics

void NowPlaying::fetchLyricsIfNeeded() {
    const auto key = trackKey();
    if (!key || key == lyricsKey_)
        return;
    // Recorded before the answer arrives, so repeated calls for the same track start a single
    // lookup, even when it finds nothing.
    lyricsKey_ = key;
    if (!players_)
        return;
    // The callback holds the lookup alive while it runs. When it answers, the pointer moves into a
    // queued empty call, so the lookup is destroyed from the event loop and not inside its own
    // callback.
    auto lookup = std::make_shared<LyricsLookup>(network(), addresses_.lyrics);
    QPointer<NowPlaying> self(this);
    lookup->fetch(track_->title, track_->artist, track_->album, clock_->duration(),
                  [self, key = *key, lookup](std::optional<Lyrics> result) mutable {
                      if (self)
                          self->applyLyrics(result, key);
                      // The lookup ends with its last answer.
                      QMetaObject::invokeMethod(
                          QCoreApplication::instance(), [lookup = std::move(lookup)] {}, Qt::QueuedConnection);
                  });
}

// No result is stored as notFound(), which tells "asked, none there" from "not asked yet".
void NowPlaying::applyLyrics(const std::optional<Lyrics>& lyrics, const QString& key) {
    if (trackKey() != key)
        return;
    setLyrics(lyrics.value_or(Lyrics::notFound()));
}

// MARK: Artwork

void NowPlaying::loadArtwork(const Track& track, const QString& artUrl) {
    const QString key = artworkKey(track);
    if (key == artworkKey_)
        return;
    artworkKey_ = key;
    const QUrl url(artUrl);
    if (artUrl.isEmpty() || !imageAddress(url)) {
        searchArtwork(track, key);
        return;
    }
    if (url.isLocalFile()) {
        // The player names the file: only a regular one of a cover's size
        // (a FIFO would hold the whole program in open()).
        QImage image;
        if (const std::optional<QByteArray> bytes = namedFile::read(url.toLocalFile(), maxArtworkFileBytes))
            image.loadFromData(*bytes);
        // A file that is missing, refused or not an image leads to the store search.
        if (image.isNull())
            searchArtwork(track, key);
        else
            applyArtwork(image, key);
        return;
    }
    downloadArtwork(url, key);
}

// A failed download yields data that does not decode, hence a null image, which applyArtwork()
// shows as no cover.
void NowPlaying::downloadArtwork(const QUrl& url, const QString& key) {
    QNetworkReply* reply = network().get(QNetworkRequest(url));
    QPointer<NowPlaying> self(this);
    connect(reply, &QNetworkReply::finished, this, [self, reply, key] {
        reply->deleteLater();
        if (!self)
            return;
        QImage image;
        image.loadFromData(reply->readAll());
        self->applyArtwork(image, key);
    });
}

void NowPlaying::searchArtwork(const Track& track, const QString& key) {
    QUrl url = addresses_.artwork.resolved(QUrl(QStringLiteral("search")));
    QUrlQuery query;
    // Encoded beforehand, so an ampersand in a title becomes %26 and does not split the query.
    query.addQueryItem(QStringLiteral("term"),
                       QString::fromLatin1(QUrl::toPercentEncoding(track.artist + QLatin1Char(' ') + track.title)));
    query.addQueryItem(QStringLiteral("entity"), QStringLiteral("song"));
    query.addQueryItem(QStringLiteral("limit"), QStringLiteral("5"));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    if (!players_ || !url.isValid() || url.scheme().isEmpty()) {
        applyArtwork({}, key);
        return;
    }
    QNetworkReply* reply = network().get(QNetworkRequest(url));
    QPointer<NowPlaying> self(this);
    const QString album = track.album.toLower();
    connect(reply, &QNetworkReply::finished, this, [self, reply, key, album] {
        reply->deleteLater();
        if (!self)
            return;
        const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
        QList<QJsonObject> records;
        for (const QJsonValue& v : doc.object().value(QStringLiteral("results")).toArray()) {
            if (v.isObject())
                records.append(v.toObject());
        }
        // The first record with the same album name, ignoring case, wins; otherwise the first
        // record of all. The pointer refers into records, which must not change from here on.
        const QJsonObject* chosen = nullptr;
        for (const QJsonObject& r : records) {
            if (!r.isEmpty() && r.value(QStringLiteral("collectionName")).toString().toLower() == album) {
                chosen = &r;
                break;
            }
        }
        if (!chosen && !records.isEmpty())
            chosen = &records.first();
        const QJsonValue art = chosen ? chosen->value(QStringLiteral("artworkUrl100")) : QJsonValue();
        QString address = art.isString() ? art.toString() : QString();
        // The address names its size, so replacing that part asks for a larger cover; an address
        // without it stays as it is.
        address.replace(QStringLiteral("100x100bb"), QStringLiteral("300x300bb"));
        const QUrl cover(address);
        if (address.isEmpty() || !cover.isValid() || (cover.scheme() != u"http" && cover.scheme() != u"https")) {
            self->applyArtwork({}, key);
            return;
        }
        self->downloadArtwork(cover, key);
    });
}

void NowPlaying::applyArtwork(const QImage& image, const QString& key) {
    if (key != artworkKey_)
        return;
    setArtwork(image);
    setTint(image.isNull() ? QColor(Qt::white) : artworkTint(image).value_or(QColor(Qt::white)));
}

// Averages all pixels, then lifts saturation and brightness. An average of (100, 50, 50) has
// saturation 0.5 and brightness 0.39, which become 0.6 and 0.75.
std::optional<QColor> artworkTint(const QImage& image) {
    if (image.isNull())
        return std::nullopt;
    // Averaged as one pixel of a premultiplied RGBA bitmap would hold it.
    const QImage small = image.width() * image.height() > 256 * 256
                             ? image.scaled(256, 256, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             : image;
    const QImage px = small.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double r = 0, g = 0, b = 0;
    const qsizetype n = qsizetype(px.width()) * px.height();
    for (int y = 0; y < px.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(px.constScanLine(y));
        for (int x = 0; x < px.width(); ++x) {
            r += qRed(line[x]);
            g += qGreen(line[x]);
            b += qBlue(line[x]);
        }
    }
    // Rounded to a whole byte value before it becomes a fraction, as an 8-bit pixel would store
    // it.
    const auto byte = [n](double sum) { return std::round(sum / double(n)) / 255.0; };
    const QColor average = QColor::fromRgbF(float(byte(r)), float(byte(g)), float(byte(b)));
    float h = 0, s = 0, v = 0;
    average.getHsvF(&h, &s, &v);
    // Greys have no hue and report -1. With saturation 0 the hue put in its place does not show.
    if (h < 0)
        h = 0;
    s = std::min(s * 1.2f, 1.0f);
    v = std::max(v, 0.75f);
    return QColor::fromHsvF(h, s, v);
}
