/*
 * Keeps items in a mutex-guarded map and can hold back work given to perform() until answer()
 * releases it. The store methods lock for themselves and the mutex is not recursive, so callbacks
 * run with it released. Unavailability blocks reads and writes, the writable flag just the writes,
 * while put() and item() go straight to the map.
 */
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
    // Tells an unreachable store from a missing account, which read() folds into one nullopt.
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
    // emplace leaves an existing item untouched and reports false, so a duplicate add fails
    // without changing data.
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

void FakeKeychain::perform(std::function<void()> work, std::function<void()> done) {
    {
        std::lock_guard lock(mutex_);
        if (asks_) {
            waiting_.emplace_back(std::move(work), std::move(done));
            return;
        }
    }
    work();
    done();
}

void FakeKeychain::setAsks(bool asks) {
    std::lock_guard lock(mutex_);
    // Turning this off affects later calls only; those already queued still need answer().
    asks_ = asks;
}

int FakeKeychain::waiting() const {
    std::lock_guard lock(mutex_);
    return int(waiting_.size());
}

void FakeKeychain::answer(bool allowed) {
    std::deque<std::pair<std::function<void()>, std::function<void()>>> calls;
    bool wasAvailable = true;
    {
        std::lock_guard lock(mutex_);
        // Emptying the queue first means a perform() made by one of these callbacks joins a fresh
        // queue if asking is still on.
        calls.swap(waiting_);
        wasAvailable = available_;
        // A denial is played as an unreachable store while the work runs: lookup() gives failed,
        // add() gives false.
        if (!allowed)
            available_ = false;
    }
    for (auto& [work, done] : calls)
        work();
    {
        std::lock_guard lock(mutex_);
        // Restores the saved state rather than true, so a store that was already unavailable stays
        // so.
        if (!allowed)
            available_ = wasAvailable;
    }
    // Completions start once all the work has run and a denial's temporary outage is over.
    for (auto& [work, done] : calls)
        done();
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
    // The map is ordered by key, so names come out sorted, not in order of insertion.
    for (const auto& [account, item] : items_)
        names << account;
    return names;
}

ScopedKeychainBackend::ScopedKeychainBackend(KeychainBackend& backend)
    : previous_(setKeychainBackend(&backend)) {}

// Nested scopes must end in reverse order for the right backend to return.
ScopedKeychainBackend::~ScopedKeychainBackend() {
    setKeychainBackend(previous_);
}
