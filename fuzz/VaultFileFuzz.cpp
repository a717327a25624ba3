#include "FuzzSupport.h"

#include "passwords/Credential.h"
#include "passwords/Vault.h"

#include "platform/Keychain.h"

#include <QByteArray>

#include <cstdlib>

// The file's reader never reaches the keyring.
KeychainBackend& KeychainBackend::system() {
    std::abort();
}

// The vault file and the plain content it seals. The first byte picks: the
// bytes as the file (under a fixed key: only what that key sealed opens), or
// as the content, which must read back the same once sealed and opened again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    static const QByteArray key(32, '\x5a');
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    if (data[0] & 1) {
        Vault::open(key, bytes);
        Vault::open(QByteArray(), bytes);
        return 0;
    }
    const std::optional<QList<Credential>> items = credentialsFromJson(bytes);
    if (!items)
        return 0;
    const std::optional<QByteArray> json = credentialsToJson(*items);
    FUZZ_CHECK(json);
    const std::optional<QList<Credential>> again = credentialsFromJson(*json);
    FUZZ_CHECK(again && *again == *items);
    const std::optional<QByteArray> sealed = Vault::seal(key, *items);
    FUZZ_CHECK(sealed);
    const std::optional<QList<Credential>> opened = Vault::open(key, *sealed);
    FUZZ_CHECK(opened && *opened == *items);
    // One flipped byte of the file opens nothing.
    QByteArray tampered = *sealed;
    tampered[tampered.size() / 2] = char(tampered[tampered.size() / 2] ^ 1);
    FUZZ_CHECK(!Vault::open(key, tampered));
    return 0;
}
