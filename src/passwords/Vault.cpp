#include "passwords/Vault.h"
#include "model/FeatureFile.h"

#include "platform/Clock.h"
#include "platform/Crypto.h"
#include "platform/Keychain.h"
#include "platform/NamedFile.h"
#include "platform/OwnerAuthentication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTimeZone>
#include <QUrl>

namespace {

constexpr int nonceLength = 12;
constexpr int tagLength = 16;
constexpr int historyLimit = 10;
// Tens of thousands of logins with their histories; no vault is larger.
constexpr qint64 maxVaultBytes = qint64(64) << 20;

} // namespace

Vault::Vault(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)), fileURL_(services_.fileURL),
      lastUse_(services_.clock.now()) {
    timer_.setInterval(15 * 1000);
    timer_.setTimerType(Qt::CoarseTimer);
    connect(&timer_, &QTimer::timeout, this, &Vault::checkAutoLock);
}

Vault::~Vault() = default;

QString Vault::defaultFileURL() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Jorv/vault.jorvvault");
}

bool Vault::hasFile() const {
    return QFileInfo::exists(fileURL_);
}

void Vault::message(const QString& text) {
    notices_->post(text);
}

void Vault::touch() {
    lastUse_ = services_.clock.now();
}

// MARK: opening and closing

void Vault::unlock(std::function<void()> then) {
    if (isUnlocked()) {
        touch();
        if (then)
            then();
        return;
    }
    if (unlocking_)
        return;
    if (!services_.owner || !services_.owner->canAuthenticate()) {
        message(QStringLiteral("Can't verify it's you on this computer"));
        return;
    }
    // A check that can only fail is not asked.
    if (!services_.owner->hasSecret()) {
        message(secretNeededText());
        return;
    }
    unlocking_ = true;
    Q_EMIT lockChanged();
    Q_EMIT changed();
    QPointer<Vault> self(this);
    // The question says what the answer does: the first open makes the vault.
    services_.owner->authenticate(
        hasFile() ? QStringLiteral("unlock your passwords") : QStringLiteral("create your vault"),
        [self, then = std::move(then)](OwnerAuthentication::Result result) {
            if (!self)
                return;
            self->unlocking_ = false;
            if (result == OwnerAuthentication::Result::unavailable)
                self->message(QStringLiteral("Can't verify it's you on this computer"));
            if (result != OwnerAuthentication::Result::success) {
                Q_EMIT self->lockChanged();
                Q_EMIT self->changed();
                return;
            }
            self->unlocking_ = true;
            self->loadOrCreateKey([self, then](const std::variant<QByteArray, KeyError>& key) {
                self->unlocking_ = false;
                const bool made = !self->hasFile();
                if (const std::optional<LoadError> error = self->load(key)) {
                    Q_EMIT self->lockChanged();
                    Q_EMIT self->changed();
                    if (*error == LoadError::keyringLocked)
                        self->message(QStringLiteral("Your keyring is locked · unlock it, then try again"));
                    else if (*error == LoadError::key)
                        self->message(QStringLiteral("Couldn't open your passwords"));
                    return;
                }
                // The vault exists from its first open, empty until a login is saved.
                if (made)
                    self->save();
                if (then)
                    then();
            });
        });
}

bool Vault::ownerHasSecret() const {
    return services_.owner && services_.owner->canAuthenticate() && services_.owner->hasSecret();
}

QString Vault::secretNeededText() {
    return QStringLiteral("Set a password for your account to protect your passwords");
}

std::optional<Vault::LoadError> Vault::load(const std::variant<QByteArray, KeyError>& key) {
    if (const KeyError* error = std::get_if<KeyError>(&key))
        return *error == KeyError::keyringLocked ? LoadError::keyringLocked : LoadError::key;
    const QByteArray& secret = std::get<QByteArray>(key);
    QList<Credential> list;
    if (hasFile()) {
        const std::optional<QByteArray> sealed = namedFile::read(fileURL_, maxVaultBytes);
        const QFileInfo info(fileURL_);
        // A file we may not read is left for the user to mend.
        if (!sealed && info.isFile() && info.size() <= maxVaultBytes) {
            message(QStringLiteral("Couldn't open your passwords"));
            return LoadError::file;
        }
        // A FIFO, a device or a file past the bound is never waited on, and
        // is kept like one that does not open.
        const std::optional<QList<Credential>> opened = sealed ? open(secret, *sealed) : std::nullopt;
        if (!opened) {
            // Kept byte for byte under another name: a later save must not
            // replace what may still be opened with another key.
            const std::optional<QString> aside = setAside();
            message(aside ? QStringLiteral("Couldn't open your passwords · the file was kept as ") +
                                QFileInfo(*aside).fileName()
                          : QStringLiteral("Couldn't open your passwords"));
            return LoadError::file;
        }
        list = *opened;
    }
    items_ = list;
    key_ = secret;
    touch();
    scheduleAutoLock();
    Q_EMIT lockChanged();
    Q_EMIT changed();
    return std::nullopt;
}

std::optional<QString> Vault::setAside() {
    const QString base = fileURL_ + QStringLiteral(".unreadable");
    QString target = base;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + QStringLiteral("-%1").arg(n);
    if (!QFile::rename(fileURL_, target))
        return std::nullopt;
    return target;
}

void Vault::lock() {
    if (!isUnlocked())
        return;
    items_.clear();
    key_.reset();
    timer_.stop();
    Q_EMIT lockChanged();
    Q_EMIT changed();
}

void Vault::loadOrCreateKey(std::function<void(const std::variant<QByteArray, KeyError>&)> done) {
    const QString account = QString::fromLatin1(keyAccount);
    // The keyring may ask first (an unlock, a new keyring's password): the
    // answer comes later, and not at all once the vault is gone.
    keychainLookupAsync(account, this, [this, account, done](const KeychainLookup& found) {
        if (found.status == KeychainLookup::Status::found && found.data.size() == 32)
            return done(found.data);
        // A keyring that did not answer is not an empty one: a key made now
        // would leave the vault sealed under the old key unreadable for good.
        if (found.status == KeychainLookup::Status::failed)
            return done(KeyError::keyringLocked);
        // Listed but not given: the item sits in a locked collection.
        if (found.status == KeychainLookup::Status::missing && keychainBackend().contains(account))
            return done(KeyError::keyringLocked);
        if (hasFile())
            return done(KeyError::unreadable);
        const QByteArray fresh = crypto::randomBytes(32);
        if (fresh.size() != 32)
            return done(KeyError::refused);
        keychainAddAsync(account, fresh, KeychainAccessible::whenUnlockedThisDeviceOnly, this,
                         [fresh, done](bool added) {
                             if (!added)
                                 return done(KeyError::refused);
                             done(fresh);
                         });
    });
}

// MARK: auto-lock

void Vault::scheduleAutoLock() {
    timer_.start();
}

void Vault::checkAutoLock() {
    if (!isUnlocked())
        return;
    const qint64 minutes = lockMinutes ? lockMinutes() : 5;
    if (lastUse_.secsTo(services_.clock.now()) >= minutes * 60)
        lock();
}

// MARK: changes

Credential Vault::upsert(Credential credential) {
    const QDateTime now = services_.clock.now();
    credential.title = credential.title.trimmed();
    if (credential.title.isEmpty()) {
        const QString site = host(credential.website);
        credential.title = site.isEmpty() ? QStringLiteral("Login") : site;
    }
    auto old = std::find_if(items_.begin(), items_.end(),
                            [&](const Credential& c) { return c.id == credential.id; });
    const bool added = old == items_.end();
    if (added) {
        credential.createdAt = now;
        credential.updatedAt = now;
        items_.append(credential);
    } else {
        if (!sameText(old->password, credential.password) && !old->password.isEmpty()) {
            credential.history.prepend({old->password, now});
            if (credential.history.size() > historyLimit)
                credential.history.resize(historyLimit);
        }
        if (!(credential == *old))
            credential.updatedAt = now;
        else
            credential.updatedAt = old->updatedAt;
        *old = credential;
    }
    if (added)
        Q_EMIT itemAdded(credential.id, int(items_.size()) - 1);
    else
        Q_EMIT itemChanged(credential.id);
    Q_EMIT changed();
    save();
    return credential;
}

void Vault::remove(const Credential& credential) {
    const auto found =
        std::find_if(items_.begin(), items_.end(), [&](const Credential& c) { return c.id == credential.id; });
    if (found != items_.end()) {
        const int index = int(found - items_.begin());
        items_.removeIf([&](const Credential& c) { return c.id == credential.id; });
        Q_EMIT itemRemoved(credential.id, index);
        Q_EMIT changed();
    }
    save();
}

void Vault::markFilled(const QUuid& id) {
    auto found = std::find_if(items_.begin(), items_.end(), [&](const Credential& c) { return c.id == id; });
    if (found == items_.end())
        return;
    found->lastFilledAt = services_.clock.now();
    Q_EMIT itemChanged(id);
    Q_EMIT changed();
    save();
}

bool Vault::save() {
    touch();
    if (!key_)
        return false;
    bool written = false;
    if (const std::optional<QByteArray> sealed = seal(*key_, items_)) {
        written = FeatureFile::writeAtomically(fileURL_, *sealed, /*ownerOnly=*/true);
    }
    if (saveFailed_ != !written) {
        saveFailed_ = !written;
        Q_EMIT saveFailedChanged();
        Q_EMIT changed();
    }
    if (!written)
        message(QStringLiteral("Couldn't save your passwords"));
    return written;
}

// MARK: the file

std::optional<QByteArray> Vault::seal(const QByteArray& key, const QList<Credential>& items) {
    const std::optional<QByteArray> json = credentialsToJson(items);
    const QByteArray nonce = crypto::randomBytes(nonceLength);
    if (!json || nonce.size() != nonceLength)
        return std::nullopt;
    const std::optional<QByteArray> box = crypto::aesGcmSeal(key, nonce, *json);
    if (!box)
        return std::nullopt;
    return nonce + *box;
}

std::optional<QList<Credential>> Vault::open(const QByteArray& key, const QByteArray& file) {
    if (file.size() < nonceLength + tagLength)
        return std::nullopt;
    const std::optional<QByteArray> json =
        crypto::aesGcmOpen(key, file.left(nonceLength), file.mid(nonceLength));
    if (!json)
        return std::nullopt;
    return credentialsFromJson(*json);
}

// MARK: sites

QString Vault::host(const QString& site) {
    const QString text = site.trimmed().toLower();
    if (text.isEmpty())
        return {};
    const QUrl url(text.contains(QStringLiteral("://")) ? text : QStringLiteral("https://") + text,
                   QUrl::StrictMode);
    QString result = url.isValid() && !url.host().isEmpty() ? url.host() : text;
    if (result.startsWith(QStringLiteral("www.")))
        result.remove(0, 4);
    return result;
}
