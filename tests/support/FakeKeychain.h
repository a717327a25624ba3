#pragma once

#include "platform/Keychain.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <mutex>

// A keychain in memory with the semantics of the real one: adding never
// replaces, updating keeps the class, deleting a missing item is silent.
class FakeKeychain final : public KeychainBackend {
public:
    struct Item {
        QByteArray data;
        KeychainAccessible accessible;
        bool operator==(const Item&) const = default;
    };

    std::optional<QByteArray> read(const QString& account) override;
    KeychainLookup lookup(const QString& account) override;
    bool contains(const QString& account) override;
    bool add(const QString& account, const QByteArray& data, KeychainAccessible accessible) override;
    bool update(const QString& account, const QByteArray& data) override;
    void remove(const QString& account) override;
    // At once, unless the keychain asks first (setAsks).
    void perform(std::function<void()> work, std::function<void()> done) override;

    // Every call through perform() waits, as behind the keyring's own prompt,
    // until answer() says what the user did.
    void setAsks(bool asks);
    // Calls waiting for an answer.
    int waiting() const;
    // The user answered the prompt: the waiting calls run, against the store
    // when allowed, else as against one that refused them; their completions
    // follow.
    void answer(bool allowed);

    // An unreachable keychain: reads give nothing, writes fail.
    void setAvailable(bool available);
    // A keychain that answers reads but refuses every write, as one does
    // while its first password is still being asked for.
    void setWritable(bool writable);
    // Puts an item in place directly (replacing), e.g. bytes no caller writes.
    void put(const QString& account, const QByteArray& data,
             KeychainAccessible accessible = KeychainAccessible::afterFirstUnlock);
    std::optional<Item> item(const QString& account) const;
    QStringList accounts() const;

private:
    mutable std::mutex mutex_;
    std::map<QString, Item> items_;
    bool available_ = true;
    bool writable_ = true;
    bool asks_ = false;
    std::deque<std::pair<std::function<void()>, std::function<void()>>> waiting_;
};

// Installs a backend for the keychain functions while in scope, then puts
// back the one installed before.
class ScopedKeychainBackend {
public:
    explicit ScopedKeychainBackend(KeychainBackend& backend);
    ~ScopedKeychainBackend();
    ScopedKeychainBackend(const ScopedKeychainBackend&) = delete;
    ScopedKeychainBackend& operator=(const ScopedKeychainBackend&) = delete;

private:
    KeychainBackend* previous_;
};
