#include "support/FakeKeychain.h"

std::optional<QByteArray> FakeKeychain::read(const QString& account) {
    std::lock_guard lock(mutex_);
    if (!available_)
        return std::nullopt;
    auto found = items_.find(account);
    if (found == items_.end())
        return std::nullopt;
    return found->second.data;
}

KeychainLookup FakeKeychain::lookup(const QString& account) {
    std::lock_guard lock(mutex_);
    if (!available_)
        return {KeychainLookup::Status::failed, {}};
    auto found = items_.find(account);
    if (found == items_.end())
        return {KeychainLookup::Status::missing, {}};
    return {KeychainLookup::Status::found, found->second.data};
}

bool FakeKeychain::contains(const QString& account) {
    std::lock_guard lock(mutex_);
    return available_ && items_.count(account) > 0;
}

bool FakeKeychain::add(const QString& account, const QByteArray& data, KeychainAccessible accessible) {
    std::lock_guard lock(mutex_);
    if (!available_ || !writable_)
        return false;
    return items_.emplace(account, Item{data, accessible}).second;
}

bool FakeKeychain::update(const QString& account, const QByteArray& data) {
    std::lock_guard lock(mutex_);
    if (!available_ || !writable_)
        return false;
    auto found = items_.find(account);
    if (found == items_.end())
        return false;
    found->second.data = data;
    return true;
}

void FakeKeychain::remove(const QString& account) {
    std::lock_guard lock(mutex_);
    if (available_ && writable_)
        items_.erase(account);
}

void FakeKeychain::setAvailable(bool available) {
    std::lock_guard lock(mutex_);
    available_ = available;
}

void FakeKeychain::setWritable(bool writable) {
    std::lock_guard lock(mutex_);
    writable_ = writable;
}

void FakeKeychain::put(const QString& account, const QByteArray& data, KeychainAccessible accessible) {
    std::lock_guard lock(mutex_);
    items_[account] = Item{data, accessible};
}

std::optional<FakeKeychain::Item> FakeKeychain::item(const QString& account) const {
    std::lock_guard lock(mutex_);
    auto found = items_.find(account);
    if (found == items_.end())
        return std::nullopt;
    return found->second;
}

QStringList FakeKeychain::accounts() const {
    std::lock_guard lock(mutex_);
    QStringList names;
    for (const auto& [account, item] : items_)
        names << account;
    return names;
}

ScopedKeychainBackend::ScopedKeychainBackend(KeychainBackend& backend)
    : previous_(setKeychainBackend(&backend)) {}

ScopedKeychainBackend::~ScopedKeychainBackend() {
    setKeychainBackend(previous_);
}
