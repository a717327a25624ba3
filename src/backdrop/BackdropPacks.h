#pragma once

#include "backdrop/BackdropCatalog.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;

struct BackdropPackSound {
    QString id, title, symbol, url, sha256;
    qint64 bytes = 0;
    bool operator==(const BackdropPackSound&) const = default;
};

struct BackdropPack {
    QString id, name, symbol, blurb;
    int version = 0;
    std::optional<QString> tint;
    QList<BackdropPackSound> sounds;
    bool operator==(const BackdropPack&) const = default;

    qint64 totalBytes() const;
    QJsonObject toJson() const;
    static std::optional<BackdropPack> fromJson(const QJsonValue& value);
};

// The sound-pack library: the server's offer, the packs on disk, installs
// and removal. Main thread; downloads stream to a staging folder.
class BackdropPacks : public QObject {
    Q_OBJECT
public:
    enum class Listing { idle, loading, loaded, failed };

    // `folder` holds the installed packs; `server` is the library's base
    // address (the manifest is at /backdrop/manifest.json under it).
    BackdropPacks(QString folder, QUrl server, QObject* parent = nullptr);
    ~BackdropPacks() override;

    const QList<BackdropPack>& available() const { return available_; }
    const QList<BackdropPack>& installed() const { return installed_; }
    const QList<BackdropLayer>& layers() const { return layers_; }
    Listing listing() const { return listing_; }
    const QMap<QString, double>& progress() const { return progress_; }
    QString folder() const { return folder_; }
    QUrl manifestUrl() const;

    void fetchManifest();
    // Ends with `done(true)` when installed. False at once for a pack being
    // installed or whose id is already another installed pack's sound.
    void install(const BackdropPack& pack, std::function<void(bool)> done = {});
    void remove(const BackdropPack& pack);
    bool isInstalled(const BackdropPack& pack) const;

    static bool safeName(const QString& name);
    static bool acceptedExtension(const QString& extension);

Q_SIGNALS:
    void changed();

private:
    struct Install;
    void readInstalled();
    void setInstalled(QList<BackdropPack> packs);
    void next(std::shared_ptr<Install> job);
    void finish(std::shared_ptr<Install> job, bool ok);
    bool urlAllowed(const QUrl& url) const;

    QString folder_;
    QUrl server_;
    QNetworkAccessManager* network_ = nullptr;
    QList<BackdropPack> available_, installed_;
    QList<BackdropLayer> layers_;
    Listing listing_ = Listing::idle;
    QMap<QString, double> progress_;
};
