/*
 * Sends work on account-named secrets to one replaceable backend, in a direct and an asynchronous
 * form. Direct calls fetch the current backend and return its answer. Asynchronous ones go through
 * performFor, which hands the work to the backend's perform() and passes the result to a callback.
 * Text written in either form ends in store(), which chooses between adding and updating.
 */
#include "platform/Keychain.h"

#include <QObject>
#include <QPointer>
#include <QStringDecoder>

#include <atomic>
#include <memory>

namespace {

// Null stands for the system's backend. The pointer is not owned here.
std::atomic<KeychainBackend*> installedBackend{nullptr};

} // namespace

QString keychainAccessibleName(KeychainAccessible accessible) {
    switch (accessible) {
    case KeychainAccessible::afterFirstUnlock:
        return QStringLiteral("afterFirstUnlock");
    case KeychainAccessible::afterFirstUnlockThisDeviceOnly:
        return QStringLiteral("afterFirstUnlockThisDeviceOnly");
    case KeychainAccessible::whenUnlockedThisDeviceOnly:
        return QStringLiteral("whenUnlockedThisDeviceOnly");
    }
    return {};
}

std::optional<KeychainAccessible> keychainAccessibleFromName(const QString& name) {
    // Compares with the names the function above gives, so both directions agree. A new case must
    // join this list too, or its name reads back as nothing.
    for (auto accessible :
         {KeychainAccessible::afterFirstUnlock, KeychainAccessible::afterFirstUnlockThisDeviceOnly,
          KeychainAccessible::whenUnlockedThisDeviceOnly}) {
        if (keychainAccessibleName(accessible) == name)
            return accessible;
    }
    return std::nullopt;
}

KeychainBackend& keychainBackend() {
    // Loaded once into a local, so a change on another thread cannot come between the test and the
    // use.
    if (KeychainBackend* backend = installedBackend.load())
        return *backend;
    return KeychainBackend::system();
}

KeychainBackend* setKeychainBackend(KeychainBackend* backend) {
    return installedBackend.exchange(backend);
}

// Here `done` has already run when perform() returns, so callers of the asynchronous forms must be
// ready for their callback before the call ends.
void KeychainBackend::perform(std::function<void()> work, std::function<void()> done) {
    work();
    done();
}

KeychainLookup KeychainBackend::lookup(const QString& account) {
    if (std::optional<QByteArray> data = read(account))
        return {KeychainLookup::Status::found, *data};
    if (contains(account))
        return {KeychainLookup::Status::failed, {}};
    return {KeychainLookup::Status::missing, {}};
}

KeychainLookup keychainLookup(const QString& account) {
    return keychainBackend().lookup(account);
}

std::optional<QByteArray> keychainData(const QString& account) {
    return keychainBackend().read(account);
}

bool keychainAdd(const QString& account, const QByteArray& data, KeychainAccessible accessible) {
    return keychainBackend().add(account, data, accessible);
}

void keychainDelete(const QString& account) {
    keychainBackend().remove(account);
}

std::optional<QString> keychainString(const QString& account) {
    const std::optional<QByteArray> bytes = keychainData(account);
    if (!bytes)
        return std::nullopt;
    // Strict: any malformed or truncated sequence makes the whole value
    // unreadable rather than a text with replacement characters. A leading BOM
    // is kept so the text reads back exactly as it was stored.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // decode() converts lazily; the QString type makes it happen here, before hasError() is asked.
    // An item of zero bytes gives an empty text, not nothing.
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

namespace {

// Takes the backend as an argument, so the check and the write reach the same store even if
// another is installed meanwhile. `accessible` counts only for a new item.
bool store(KeychainBackend& backend, const QString& account, const QByteArray& bytes,
           KeychainAccessible accessible) {
    // Replaced in place: deleting first would lose the old value when the add fails.
    if (!backend.contains(account))
        return backend.add(account, bytes, accessible);
    return backend.update(account, bytes);
}

// Runs `work` through the backend and hands its result to `done`, unless the
// context went meanwhile.
template <class Result>
void performFor(QObject* context, std::function<Result(KeychainBackend&)> work, std::function<void(Result)> done) {
    KeychainBackend& backend = keychainBackend();
    // Shared by both closures, as `work` may finish long before `done` runs. It starts as Result's
    // default: false for bool, failed for a look-up.
    auto result = std::make_shared<Result>();
    const QPointer<QObject> guard(context);
    backend.perform([&backend, result, work = std::move(work)] { *result = work(backend); },
                    [guard, guarded = context != nullptr, result, done = std::move(done)] {
                        // A null guard means either that no context was given or that it was
                        // destroyed; `guarded` tells which. With a null context `done` still runs.
                        if ((guarded && !guard) || !done)
                            return;
                        done(*result);
                    });
}

} // namespace

void keychainSetString(const QString& text, const QString& account) {
    store(keychainBackend(), account, text.toUtf8(), KeychainAccessible::afterFirstUnlock);
}

void keychainLookupAsync(const QString& account, QObject* context, std::function<void(KeychainLookup)> done) {
    // The account is captured by value, since the work may run after the caller's string is gone.
    performFor<KeychainLookup>(
        context, [account](KeychainBackend& backend) { return backend.lookup(account); }, std::move(done));
}

void keychainAddAsync(const QString& account, const QByteArray& data, KeychainAccessible accessible,
                      QObject* context, std::function<void(bool)> done) {
    performFor<bool>(
        context, [account, data, accessible](KeychainBackend& backend) { return backend.add(account, data, accessible); },
        std::move(done));
}

void keychainStoreAsync(const QString& account, const QByteArray& data, KeychainAccessible accessible,
                        QObject* context, std::function<void(bool)> done) {
    // The existence check and the write are one piece of work, so both run where the store may ask
    // the user.
    performFor<bool>(
        context,
        [account, data, accessible](KeychainBackend& backend) { return store(backend, account, data, accessible); },
        std::move(done));
}

void keychainSetStringAsync(const QString& text, const QString& account, QObject* context,
                            std::function<void(bool)> done) {
    // The same class as in keychainSetString, so new items match whichever form made them.
    keychainStoreAsync(account, text.toUtf8(), KeychainAccessible::afterFirstUnlock, context, std::move(done));
}
