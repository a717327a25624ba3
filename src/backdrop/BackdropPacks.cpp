/*
 * Keeps sound packs on disk, lists the ones a server offers and installs them by download. An
 * install passes from install() to next(), which fetches one sound at a time into a hidden staging
 * folder, checks its hash and calls itself again. After the last sound the staging folder is
 * renamed into place. setInstalled() is the one place that replaces installed_ and derives the
 * playable layers_ from it. An entry in progress_ marks a pack as being installed and bars a
 * second install of it.
 */
#include "backdrop/BackdropPacks.h"

#include "platform/Digest.h"
#include "platform/NamedFile.h"
#include "platform/PrivateFile.h"
#include "ui/Colors.h"
#include "ui/Theme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>

#include <algorithm>
#include <memory>

namespace {

// The most a sound that declares no size may download.
constexpr qint64 kUndeclaredCap = 256ll * 1024 * 1024;

// A missing key and a value of another type both give nothing; an empty string is accepted.
std::optional<QString> text(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

std::optional<qint64> integer(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (d != double(qint64(d)))
        return std::nullopt;
    return qint64(d);
}

std::optional<BackdropPackSound> soundFromJson(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto id = text(o, "id"), title = text(o, "title"), symbol = text(o, "symbol"), url = text(o, "url"),
               sha = text(o, "sha256");
    const auto bytes = integer(o, "bytes");
    if (!id || !title || !symbol || !url || !sha || !bytes)
        return std::nullopt;
    return BackdropPackSound{*id, *title, *symbol, *url, *sha, *bytes};
}

// Pack and sound ids become folder and file names, so one bad id rules out the whole pack.
bool namesSafe(const BackdropPack& p) {
    if (!BackdropPacks::safeName(p.id))
        return false;
    return std::all_of(p.sounds.cbegin(), p.sounds.cend(),
                       [](const BackdropPackSound& s) { return BackdropPacks::safeName(s.id); });
}

// Looks at the path alone, so a query does not disturb it: "/a/rain.M4A?v=2" gives "m4a". The
// lower case matters, as acceptedExtension() compares exactly.
QString extensionOf(const QUrl& url) {
    return QFileInfo(url.path()).suffix().toLower();
}

void removeFolder(const QString& path) {
    QDir(path).removeRecursively();
}

} // namespace

qint64 BackdropPack::totalBytes() const {
    qint64 total = 0;
    for (const BackdropPackSound& s : sounds)
        total += s.bytes;
    return total;
}

// The counterpart of fromJson(), also used for the pack.json of an installed pack. The tint key is
// left out when there is none, because fromJson() refuses a tint that is not a string.
QJsonObject BackdropPack::toJson() const {
    QJsonArray list;
    for (const BackdropPackSound& s : sounds)
        list.append(QJsonObject{{"id", s.id},         {"title", s.title},   {"symbol", s.symbol},
                                {"url", s.url},       {"sha256", s.sha256}, {"bytes", double(s.bytes)}});
    QJsonObject o{{"id", id}, {"name", name}, {"symbol", symbol}, {"blurb", blurb}, {"version", version},
                  {"sounds", list}};
    if (tint)
        o.insert("tint", *tint);
    return o;
}

// All or nothing: one missing field or one malformed sound rejects the pack, so callers never get
// a partly read one. Only the tint may be absent.
std::optional<BackdropPack> BackdropPack::fromJson(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto id = text(o, "id"), name = text(o, "name"), symbol = text(o, "symbol"), blurb = text(o, "blurb");
    const auto version = integer(o, "version");
    if (!id || !name || !symbol || !blurb || !version || !o.value("sounds").isArray())
        return std::nullopt;
    BackdropPack p{*id, *name, *symbol, *blurb, int(*version), std::nullopt, {}};
    if (o.contains("tint")) {
        const auto tint = text(o, "tint");
        if (!tint)
            return std::nullopt;
        p.tint = *tint;
    }
    for (const QJsonValue& v : o.value("sounds").toArray()) {
        const auto s = soundFromJson(v);
        if (!s)
            return std::nullopt;
        p.sounds << *s;
    }
    return p;
}

// State of one running install, shared by the reply handlers and so kept alive between downloads.
// `index` is the sound being fetched and equals the number of sounds once all are in; `doneBytes`
// adds up the declared sizes of the finished ones.
struct BackdropPacks::Install {
    BackdropPack pack;
    std::function<void(bool)> done;
    QString staging;
    qsizetype index = 0;
    qint64 doneBytes = 0;
};

BackdropPacks::BackdropPacks(QString folder, QUrl server, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), server_(std::move(server)) {
    privateFile::makeFolder(folder_);
    // This emits changed() before anyone can connect, so an owner has to read installed() and
    // layers() once by itself.
    readInstalled();
}

BackdropPacks::~BackdropPacks() = default;

QUrl BackdropPacks::manifestUrl() const {
    QUrl url = server_;
    QString path = url.path();
    // Trailing slashes go first to avoid a double one: a server path of "/lib/" becomes
    // "/lib/backdrop/manifest.json".
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/backdrop/manifest.json"));
    return url;
}

// Decides whether a name may become part of a path. "rain.v2" passes; "a/b", "a..b" and ".rain" do
// not. Refusing a leading dot also keeps pack folders apart from the hidden staging and old
// folders.
bool BackdropPacks::safeName(const QString& name) {
    if (name.isEmpty() || name.startsWith(u'.'))
        return false;
    for (const QChar c : name)
        if (!c.isLetterOrNumber() && c != u'.' && c != u'_' && c != u'-')
            return false;
    // Never a parent folder, whatever surrounds it.
    return !name.contains(QStringLiteral(".."));
}

bool BackdropPacks::acceptedExtension(const QString& extension) {
    static const QSet<QString> accepted{QStringLiteral("m4a"), QStringLiteral("caf"), QStringLiteral("aac"),
                                        QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("aiff")};
    return accepted.contains(extension);
}

void BackdropPacks::readInstalled() {
    QList<BackdropPack> packs;
    const QFileInfoList entries = QDir(folder_).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        // A pack's description is a few kilobytes; anything else is no pack of ours.
        const std::optional<QByteArray> bytes =
            namedFile::read(entry.absoluteFilePath() + QStringLiteral("/pack.json"), qint64(1) << 20);
        if (!bytes)
            continue;
        // Bytes that are not JSON end up as an empty object here, which fromJson() refuses, so a
        // damaged description only skips its own folder.
        const auto pack = BackdropPack::fromJson(QJsonDocument::fromJson(*bytes).object());
        if (pack && namesSafe(*pack))
            packs << *pack;
    }
    setInstalled(packs);
}

// A sound without a usable address, an accepted extension or its file on disk gets no layer,
// though its pack still counts as installed. The signal comes last, when installed_ and layers_
// agree again.
void BackdropPacks::setInstalled(QList<BackdropPack> packs) {
    std::stable_sort(packs.begin(), packs.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    installed_ = packs;
    layers_.clear();
    for (const BackdropPack& pack : installed_) {
        const QColor tint = pack.tint ? colorFromHex(*pack.tint) : Theme::lavender;
        for (const BackdropPackSound& sound : pack.sounds) {
            const QUrl url(sound.url);
            if (!url.isValid())
                continue;
            const QString ext = extensionOf(url);
            if (!acceptedExtension(ext))
                continue;
            const QString file = folder_ + u'/' + pack.id + u'/' + sound.id + u'.' + ext;
            if (!QFileInfo::exists(file))
                continue;
            layers_ << BackdropLayer{sound.id,   sound.title, sound.symbol, BackdropGroup::packs, tint,
                                     BackdropScene::none, false, file};
        }
    }
    Q_EMIT changed();
}

void BackdropPacks::fetchManifest() {
    // One request at a time; a call during loading does nothing.
    if (listing_ == Listing::loading)
        return;
    listing_ = Listing::loading;
    Q_EMIT changed();
    if (!network_)
        network_ = new QNetworkAccessManager(this);
    QNetworkRequest request(manifestUrl());
    request.setTransferTimeout(10000);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    QNetworkReply* reply = network_->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        std::optional<QList<BackdropPack>> packs;
        if (reply->error() == QNetworkReply::NoError && status == 200) {
            const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
            if (doc.isObject() && doc.object().value("packs").isArray()) {
                packs = QList<BackdropPack>();
                for (const QJsonValue& v : doc.object().value("packs").toArray()) {
                    const auto pack = BackdropPack::fromJson(v);
                    if (!pack) {
                        // A malformed entry fails the whole listing, whereas a well-formed pack
                        // with an unusable name is merely left out.
                        packs.reset();
                        break;
                    }
                    if (namesSafe(*pack))
                        packs->append(*pack);
                }
            }
        }
        if (packs) {
            available_ = *packs;
            listing_ = Listing::loaded;
        } else {
            // available_ keeps the packs of the last successful listing.
            listing_ = Listing::failed;
        }
        Q_EMIT changed();
    });
}

bool BackdropPacks::urlAllowed(const QUrl& url) const {
    if (!url.isValid())
        return false;
    if (url.scheme() == QStringLiteral("https"))
        return true;
    // Plain HTTP only to this machine (a local library).
    return url.scheme() == QStringLiteral("http") && QHostAddress(url.host()).isLoopback();
}

// Each refusal happens before any state changes, so it emits no signal and touches no folder.
// `refuse` refers to `done` and must not be used once that has been moved into the job.
void BackdropPacks::install(const BackdropPack& pack, std::function<void(bool)> done) {
    auto refuse = [&done] {
        if (done)
            done(false);
    };
    if (progress_.contains(pack.id) || !namesSafe(pack))
        return refuse();
    // A layer id names one sound: no built-in sound, no other pack's sound,
    // no two sounds of this pack.
    QSet<QString> taken;
    for (const BackdropSound s : allBackdropSounds())
        taken.insert(rawValue(s));
    for (const BackdropPack& other : installed_)
        if (other.id != pack.id)
            for (const BackdropPackSound& s : other.sounds)
                taken.insert(s.id);
    QSet<QString> own;
    for (const BackdropPackSound& s : pack.sounds) {
        if (taken.contains(s.id) || own.contains(s.id))
            return refuse();
        own.insert(s.id);
    }
    progress_.insert(pack.id, 0);
    Q_EMIT changed();
    auto job = std::make_shared<Install>();
    job->pack = pack;
    job->done = std::move(done);
    // Staging lies inside the library folder, so the final step is a rename beside the other
    // packs. Remains of an interrupted install are removed before the folder is made anew.
    job->staging = folder_ + QStringLiteral("/.") + pack.id + QStringLiteral("-partial");
    removeFolder(job->staging);
    privateFile::makeFolder(job->staging);
    if (!network_)
        network_ = new QNetworkAccessManager(this);
    next(job);
}

// Handles the sound at `index`, or completes the install when none is left. A pack without sounds
// goes straight to completion.
void BackdropPacks::next(std::shared_ptr<Install> job) {
    if (job->index >= job->pack.sounds.size()) {
        // The description is written only after every sound has passed its check; readInstalled()
        // ignores folders that lack it.
        QFile file(job->staging + QStringLiteral("/pack.json"));
        if (!privateFile::open(file, QIODevice::WriteOnly) ||
            file.write(QJsonDocument(job->pack.toJson()).toJson(QJsonDocument::Compact)) < 0 || !file.flush()) {
            file.close();
            return finish(job, false);
        }
        file.close();
        // Swap folders by rename: the old pack stays until the new one is
        // complete, and comes back if the swap fails.
        const QString dest = folder_ + u'/' + job->pack.id;
        const QString old = folder_ + QStringLiteral("/.") + job->pack.id + QStringLiteral("-old");
        // A leftover folder of this name would make the rename below fail.
        removeFolder(old);
        const bool hadOld = QFileInfo::exists(dest);
        if (hadOld && !QDir().rename(dest, old))
            return finish(job, false);
        if (!QDir().rename(job->staging, dest)) {
            if (hadOld)
                QDir().rename(old, dest);
            return finish(job, false);
        }
        removeFolder(old);
        QList<BackdropPack> packs = installed_;
        packs.removeIf([&](const BackdropPack& p) { return p.id == job->pack.id; });
        packs << job->pack;
        // Success ends here rather than in finish(), as the staging folder has become the pack.
        // Progress is dropped first, so listeners to setInstalled()'s signal see the pack
        // installed and no longer in progress.
        progress_.remove(job->pack.id);
        setInstalled(packs);
        if (job->done)
            job->done(true);
        return;
    }
    const BackdropPackSound sound = job->pack.sounds[job->index];
    const QUrl url(sound.url);
    const QString ext = extensionOf(url);
    if (!urlAllowed(url) || !acceptedExtension(ext))
        return finish(job, false);
    auto file = std::make_shared<QFile>(job->staging + u'/' + sound.id + u'.' + ext);
    if (!privateFile::open(*file, QIODevice::WriteOnly))
        return finish(job, false);
    auto digest = std::make_shared<Sha256>();
    auto received = std::make_shared<qint64>(0);
    // A declared size is also the download's limit; zero or less falls back to the general cap.
    const qint64 cap = sound.bytes > 0 ? sound.bytes : kUndeclaredCap;
    QNetworkReply* reply = network_->get(QNetworkRequest(url));
    auto failed = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::readyRead, this, [reply, file, digest, received, cap, failed] {
        const QByteArray chunk = reply->readAll();
        *received += chunk.size();
        if (*received > cap || file->write(chunk) != chunk.size()) {
            *failed = true;
            // The flag is set before abort(), because aborting makes the reply emit finished,
            // whose handler reads it.
            reply->abort();
            return;
        }
        digest->add(chunk);
    });
    connect(reply, &QNetworkReply::finished, this, [this, job, reply, file, digest, failed, sound] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (*failed || reply->error() != QNetworkReply::NoError || status != 200)
            return finish(job, false);
        // Data may still be waiting when the reply finishes. It must reach both file and digest,
        // or the hash would cover a shorter body.
        const QByteArray rest = reply->readAll();
        if (!rest.isEmpty()) {
            if (file->write(rest) != rest.size())
                return finish(job, false);
            digest->add(rest);
        }
        if (!file->flush())
            return finish(job, false);
        file->close();
        if (digest->hex() != sound.sha256.toLower().toLatin1())
            return finish(job, false);
        // Counts declared sizes, to match totalBytes(): for sounds of 300 and 100 bytes the first
        // one brings progress to 0.75. The floor of 1 avoids dividing by zero when no sizes are
        // declared.
        job->doneBytes += sound.bytes;
        progress_.insert(job->pack.id, double(job->doneBytes) / double(std::max<qint64>(job->pack.totalBytes(), 1)));
        Q_EMIT changed();
        ++job->index;
        next(job);
    });
}

void BackdropPacks::finish(std::shared_ptr<Install> job, bool ok) {
    if (!ok)
        removeFolder(job->staging);
    progress_.remove(job->pack.id);
    Q_EMIT changed();
    if (job->done)
        job->done(ok);
}

void BackdropPacks::remove(const BackdropPack& pack) {
    // The id becomes part of a path that is deleted with all its contents, so a name that fails
    // the check stops here.
    if (!safeName(pack.id))
        return;
    removeFolder(folder_ + u'/' + pack.id);
    QList<BackdropPack> packs = installed_;
    packs.removeIf([&](const BackdropPack& p) { return p.id == pack.id; });
    setInstalled(packs);
}

// A newer installed version counts too: with version 3 on disk, 2 and 3 are installed and 4 is
// not, which leaves room for an update.
bool BackdropPacks::isInstalled(const BackdropPack& pack) const {
    return std::any_of(installed_.cbegin(), installed_.cend(),
                       [&](const BackdropPack& p) { return p.id == pack.id && p.version >= pack.version; });
}
