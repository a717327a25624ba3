#pragma once

#include "passwords/Credential.h"
#include "tool/Notices.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <optional>

class Clock;
class OwnerAuthentication;

// The passwords vault: the logins in memory while it is open, the sealed file
// on disk and the key in the keyring. It opens only after the owner has been
// confirmed, locks after a while without use, and writes the whole file after
// every change. Main thread only.
class Vault : public QObject {
    Q_OBJECT
public:
    struct Services {
        const Clock& clock;
        // None: nobody can be confirmed, so the vault never opens.
        OwnerAuthentication* owner = nullptr;
        // The vault file (Vault::defaultFileURL() in the program).
        QString fileURL;
    };

    // Why the key could not be had.
    enum class KeyError {
        keyringLocked, // the keyring did not answer or is locked: no key may be made now
        unreadable,    // the file exists but no usable key does
        refused,       // the keyring would not take a new key
    };

    explicit Vault(Services services, QObject* parent = nullptr);
    ~Vault() override;

    // "vault.jorvvault" in the data folder Jorv, whatever moves the data file.
    static QString defaultFileURL();
    static constexpr char keyAccount[] = "vault.key";

    const QList<Credential>& items() const { return items_; }
    bool isUnlocked() const { return key_.has_value(); }
    bool unlocking() const { return unlocking_; }
    QDateTime lastUse() const { return lastUse_; }
    const QString& fileURL() const { return fileURL_; }
    bool hasFile() const;
    // Whether the owner has anything to confirm themselves by (a usable login
    // password or an enrolled finger): without it no vault can be opened or
    // made. Asks the system each time.
    bool ownerHasSecret() const;
    static QString secretNeededText();
    // The last write failed; cleared by the next one that succeeds.
    bool saveFailed() const { return saveFailed_; }

    // Confirms the owner, opens the vault, then runs `then`; at once when open.
    // The first open makes the vault's file.
    void unlock(std::function<void()> then = {});
    void lock();
    void touch();
    // Adds or replaces by id and saves; the login as stored.
    Credential upsert(Credential credential);
    void remove(const Credential& credential);
    void markFilled(const QUuid& id);
    // Writes the file from items(); false when locked or the write failed.
    bool save();

    // The auto-lock check (every 15 s while open).
    void checkAutoLock();
    // Minutes without use before the open vault locks itself; 5 when unset.
    std::function<qint64()> lockMinutes;
    // Shows a message to the user.
    void setNotices(Notices& notices) { notices_ = &notices; }

    // The vault's key, had or made; the keyring may ask the user first, so
    // `done` runs once it has answered (not at all once the vault is gone).
    void loadOrCreateKey(std::function<void(const std::variant<QByteArray, KeyError>&)> done);

    // A bare lower-case host without "www." from any site text.
    static QString host(const QString& site);

    // Generator and strength rating.
    static const QString& letters();
    static const QString& digits();
    static const QString& symbols();
    // At least 3 characters: shorter lengths are taken as 3.
    static QString generatePassword(int length = 20);
    static int strength(const QString& password);
    static QString strengthLabel(int level);
    static QColor strengthColor(int level);

    // The sealed file's bytes: nonce, ciphertext, tag.
    static std::optional<QByteArray> seal(const QByteArray& key, const QList<Credential>& items);
    static std::optional<QList<Credential>> open(const QByteArray& key, const QByteArray& file);

Q_SIGNALS:
    // One login, by id; `index` is its place in items() (before a removal).
    void itemAdded(const QUuid& id, int index);
    void itemChanged(const QUuid& id);
    void itemRemoved(const QUuid& id, int index);
    // isUnlocked or unlocking changed. The logins come and go with the lock as
    // a whole, without item signals.
    void lockChanged();
    void saveFailedChanged();
    // After any of the above, for those that re-read everything.
    void changed();

private:
    Notices* notices_ = &Notices::none();
    enum class LoadError { key, keyringLocked, file };
    std::optional<LoadError> load(const std::variant<QByteArray, KeyError>& key);
    void scheduleAutoLock();
    void message(const QString& text);
    // Moves an unreadable file out of the way so no save replaces it.
    std::optional<QString> setAside();

    Services services_;
    QString fileURL_;
    QList<Credential> items_;
    std::optional<QByteArray> key_;
    bool unlocking_ = false;
    bool saveFailed_ = false;
    QDateTime lastUse_;
    QTimer timer_;
};
