#pragma once

#include "platform/Keychain.h"

#include <chrono>
#include <memory>
#include <mutex>

// Keychain items as Secret Service items (libsecret) in the default collection,
// found by the attributes "service" (always the keychain service) and
// "account"; the accessibility class is kept in the attribute "accessible".
//
// A service that does not answer within the deadline (a hung daemon) has the
// call cancelled, failing like an unreachable one. A prompt the service shows
// (a new keyring's password, an unlock) is the user's to answer: off the
// program's thread the call waits for their answer or cancel; on it the call
// fails at once, and perform() makes it again on the keychain's own thread,
// completing once the user has answered. A write made on the program's
// thread while one waits for the user fails.
class SecretServiceKeychain final : public KeychainBackend {
public:
    explicit SecretServiceKeychain(std::chrono::milliseconds deadline = std::chrono::seconds(5));
    // Withdraws a prompt still waiting; its completion is not run.
    ~SecretServiceKeychain() override;

    std::optional<QByteArray> read(const QString& account) override;
    KeychainLookup lookup(const QString& account) override;
    bool contains(const QString& account) override;
    bool add(const QString& account, const QByteArray& data, KeychainAccessible accessible) override;
    bool update(const QString& account, const QByteArray& data) override;
    void remove(const QString& account) override;
    void perform(std::function<void()> work, std::function<void()> done) override;

private:
    struct Worker;
    bool takeWriteLock(std::unique_lock<std::mutex>& lock);

    std::chrono::milliseconds deadline_;
    // Look-up-then-add and the other writes are one step within this process.
    std::mutex writeMutex_;
    std::unique_ptr<Worker> worker_;
};
