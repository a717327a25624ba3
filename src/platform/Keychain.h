#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The program's secrets (messaging keys, the vault's key, the bot token) live
// outside the data file, as items of one service in the user's keyring, each
// named by an account text.

inline constexpr const char* keychainService = "app.jorv.mac";

// When an item may be read. Kept with the item; the Linux keyring has no such
// classes, so there it is a recorded attribute only.
enum class KeychainAccessible {
    afterFirstUnlock,
    afterFirstUnlockThisDeviceOnly,
    whenUnlockedThisDeviceOnly,
};

// The case name ("afterFirstUnlock", ...), as stored with the item.
QString keychainAccessibleName(KeychainAccessible accessible);
std::optional<KeychainAccessible> keychainAccessibleFromName(const QString& name);

// What a look-up found: the item, a confirmed absence, or no answer at all
// (a locked or unreachable store), which callers must not take for absence.
struct KeychainLookup {
    enum class Status { found, missing, failed };
    Status status = Status::failed;
    QByteArray data = {};
};

// The store behind the functions below. Implementations are safe to call from
// any thread and never block for long: an unreachable store fails. Only a
// prompt of the store's own (a keyring's password asked) is waited for until
// the user answers it.
class KeychainBackend {
public:
    virtual ~KeychainBackend() = default;

    // The item's bytes, or nothing when it is missing or cannot be read.
    virtual std::optional<QByteArray> read(const QString& account) = 0;
    // Tells a missing item from a store that did not answer. The default
    // can only tell them apart when the item is listed but unreadable.
    virtual KeychainLookup lookup(const QString& account);
    // Whether an item exists (without reading its value).
    virtual bool contains(const QString& account) = 0;
    // Adds a new item; false when one exists already or the store refused.
    virtual bool add(const QString& account, const QByteArray& data, KeychainAccessible accessible) = 0;
    // Replaces the value of an existing item, keeping the item and its class.
    virtual bool update(const QString& account, const QByteArray& data) = 0;
    // Deletes the item; a missing item is not an error.
    virtual void remove(const QString& account) = 0;

    // The Secret Service (libsecret).
    static KeychainBackend& system();
};

// The backend the functions use: the one installed by setKeychainBackend, or
// the system's. Passing nullptr restores the system's; the result is the
// backend installed before (nullptr for the system's). The caller keeps
// ownership and must keep it alive while installed.
KeychainBackend& keychainBackend();
KeychainBackend* setKeychainBackend(KeychainBackend* backend);

// The item's bytes, or nothing.
std::optional<QByteArray> keychainData(const QString& account);
KeychainLookup keychainLookup(const QString& account);
// True when the item was added; an existing item is left as it is.
bool keychainAdd(const QString& account, const QByteArray& data, KeychainAccessible accessible);
void keychainDelete(const QString& account);
// The item's bytes as UTF-8 text; nothing when missing or not valid UTF-8.
std::optional<QString> keychainString(const QString& account);
// Adds the text (readable after the first unlock) or replaces the value of the
// existing item, keeping its class. Failures are dropped.
void keychainSetString(const QString& text, const QString& account);
