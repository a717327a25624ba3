#pragma once

#include "platform/Keychain.h"

#include <chrono>
#include <mutex>

// Keychain items as Secret Service items (libsecret) in the default collection,
// found by the attributes "service" (always the keychain service) and
// "account"; the accessibility class is kept in the attribute "accessible".
//
// A service that does not answer within the deadline (a hung daemon) has the
// call cancelled, failing like an unreachable one. A prompt the service shows
// (a new keyring's password, an unlock) is the user's to answer: the call
// waits for their answer or cancel, on the main thread with the program's
// events going on, and a call made meanwhile from one of them fails.
class SecretServiceKeychain final : public KeychainBackend {
public:
    explicit SecretServiceKeychain(std::chrono::milliseconds deadline = std::chrono::seconds(5));

    std::optional<QByteArray> read(const QString& account) override;
    KeychainLookup lookup(const QString& account) override;
    bool contains(const QString& account) override;
    bool add(const QString& account, const QByteArray& data, KeychainAccessible accessible) override;
    bool update(const QString& account, const QByteArray& data) override;
    void remove(const QString& account) override;

private:
    std::chrono::milliseconds deadline_;
    // Look-up-then-add and the other writes are one step within this process.
    std::mutex writeMutex_;
};
