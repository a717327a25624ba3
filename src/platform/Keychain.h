#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QObject;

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
// any thread and never block for long: an unreachable store fails. A call
// that would have the store ask the user something of its own (a new
// keyring's password, an unlock) fails on the program's main thread; it is
// answered only through perform().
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

    // Runs `work` (calls of this backend) where the store may ask the user
    // and wait for their answer, then `done` on the calling thread: at once
    // when nothing had to be asked, else later from the program's events,
    // never from a loop turned beneath the caller. The default runs both at
    // once.
    virtual void perform(std::function<void()> work, std::function<void()> done);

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

// The forms for callers that may meet the store's own questions. `done` runs
// on the main thread once the answer is in (at once when nothing was asked),
// and not at all once `context` is gone: a page closed meanwhile is never
// called back.
void keychainLookupAsync(const QString& account, QObject* context, std::function<void(KeychainLookup)> done);
// True when the item was added; an existing item is left as it is.
void keychainAddAsync(const QString& account, const QByteArray& data, KeychainAccessible accessible,
                      QObject* context, std::function<void(bool)> done);
// Adds the item, or replaces the value of the existing one in place (its
// class kept); true when the store kept the bytes.
void keychainStoreAsync(const QString& account, const QByteArray& data, KeychainAccessible accessible,
                        QObject* context, std::function<void(bool)> done);
// As keychainSetString, saying whether the store kept the text.
void keychainSetStringAsync(const QString& text, const QString& account, QObject* context,
                            std::function<void(bool)> done);
