#include "platform/Keychain.h"

#include <QStringDecoder>

#include <atomic>

namespace {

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
    for (auto accessible :
         {KeychainAccessible::afterFirstUnlock, KeychainAccessible::afterFirstUnlockThisDeviceOnly,
          KeychainAccessible::whenUnlockedThisDeviceOnly}) {
        if (keychainAccessibleName(accessible) == name)
            return accessible;
    }
    return std::nullopt;
}

KeychainBackend& keychainBackend() {
    if (KeychainBackend* backend = installedBackend.load())
        return *backend;
    return KeychainBackend::system();
}

KeychainBackend* setKeychainBackend(KeychainBackend* backend) {
    return installedBackend.exchange(backend);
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
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

void keychainSetString(const QString& text, const QString& account) {
    KeychainBackend& backend = keychainBackend();
    const QByteArray bytes = text.toUtf8();
    if (!backend.contains(account))
        backend.add(account, bytes, KeychainAccessible::afterFirstUnlock);
    else
        backend.update(account, bytes);
}
