#pragma once

#include "platform/Keychain.h"

#include <QStringList>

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
