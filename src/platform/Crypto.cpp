/*
 * Wraps libcrypto's digests, key derivation, authenticated ciphers and curve keys in functions
 * that take and return byte arrays. Library calls go through the table from libcrypto(), and the
 * objects they create are held in smart pointers whose deleters come from the same table, so early
 * returns free them. Sizes are checked before raw pointers are passed on. The two ciphers share
 * one seal and one open routine, and the two curves share the key import helpers.
 */
#include "platform/Crypto.h"

#include "platform/CryptoLibrary.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <memory>

namespace crypto {

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;

// The const overload reads in place, without copying the array.
const unsigned char* bytes(const QByteArray& data) {
    return reinterpret_cast<const unsigned char*>(data.constData());
}

// data() detaches a shared array first, so the library writes into this array's own buffer and not
// into one that other copies still see.
unsigned char* bytes(QByteArray& data) {
    return reinterpret_cast<unsigned char*>(data.data());
}

// The import is told to read 32 bytes, so any other size is turned away first. A refused key comes
// back as a null Key, which callers test just like a failed import.
Key rawPrivate(int type, const QByteArray& privateKey) {
    if (privateKey.size() != 32)
        return Key(nullptr, libcrypto().EVP_PKEY_free);
    return Key(libcrypto().EVP_PKEY_new_raw_private_key(type, nullptr, bytes(privateKey), 32), libcrypto().EVP_PKEY_free);
}

Key rawPublic(int type, const QByteArray& publicKey) {
    if (publicKey.size() != 32)
        return Key(nullptr, libcrypto().EVP_PKEY_free);
    return Key(libcrypto().EVP_PKEY_new_raw_public_key(type, nullptr, bytes(publicKey), 32), libcrypto().EVP_PKEY_free);
}

// Derives the public half by importing the private key and reading the public one back. `length`
// goes in as the room available and comes out as the bytes written, hence the second check.
std::optional<QByteArray> publicOf(int type, const QByteArray& privateKey) {
    Key key = rawPrivate(type, privateKey);
    if (!key)
        return std::nullopt;
    QByteArray out(32, '\0');
    size_t length = 32;
    if (libcrypto().EVP_PKEY_get_raw_public_key(key.get(), bytes(out), &length) != 1 || length != 32)
        return std::nullopt;
    return out;
}

} // namespace

// A count of zero gives an empty array without asking the library, which looks the same as a
// failure; callers that need bytes can tell success by the size.
QByteArray randomBytes(int count) {
    QByteArray out(count, '\0');
    if (count > 0 && libcrypto().RAND_bytes(bytes(out), count) != 1)
        return {};
    return out;
}

// Success gives 32 bytes and failure an empty array, so the size tells them apart.
QByteArray hmacSha256(const QByteArray& key, const QByteArray& data) {
    QByteArray out(32, '\0');
    unsigned int length = 32;
    if (!libcrypto().HMAC(libcrypto().EVP_sha256(), key.constData(), int(key.size()), bytes(data), size_t(data.size()), bytes(out),
              &length))
        return {};
    return out;
}

QByteArray sha256(const QByteArray& data) {
    QByteArray out(32, '\0');
    unsigned int length = 32;
    if (libcrypto().EVP_Digest(data.constData(), size_t(data.size()), bytes(out), &length, libcrypto().EVP_sha256(), nullptr) != 1)
        return {};
    return out;
}

std::optional<QByteArray> hkdfSha256(const QByteArray& inputKey, const QByteArray& salt, const QByteArray& info,
                                     int length) {
    // HKDF numbers its 32-byte output blocks with a single byte starting at 1, so 255 * 32 = 8160
    // bytes is the most it can expand to.
    if (length <= 0 || length > 255 * 32)
        return std::nullopt;
    KeyContext context(libcrypto().EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr), libcrypto().EVP_PKEY_CTX_free);
    // derive_init has to come first: the digest, key, salt and info are settings of the derivation
    // it starts.
    if (!context || libcrypto().EVP_PKEY_derive_init(context.get()) != 1 ||
        libcrypto().EVP_PKEY_CTX_set_hkdf_md(context.get(), libcrypto().EVP_sha256()) != 1 ||
        libcrypto().EVP_PKEY_CTX_set1_hkdf_key(context.get(), bytes(inputKey), int(inputKey.size())) != 1)
        return std::nullopt;
    // OpenSSL treats a missing salt as the zero-filled one RFC 5869 asks for.
    if (!salt.isEmpty() && libcrypto().EVP_PKEY_CTX_set1_hkdf_salt(context.get(), bytes(salt), int(salt.size())) != 1)
        return std::nullopt;
    if (!info.isEmpty() && libcrypto().EVP_PKEY_CTX_add1_hkdf_info(context.get(), bytes(info), int(info.size())) != 1)
        return std::nullopt;
    QByteArray out(length, '\0');
    size_t outLength = size_t(length);
    if (libcrypto().EVP_PKEY_derive(context.get(), bytes(out), &outLength) != 1 || outLength != size_t(length))
        return std::nullopt;
    return out;
}

namespace {

// Both AEADs here take a 32-byte key and a 12-byte nonce and append a 16-byte tag.
std::optional<QByteArray> aeadSeal(const EVP_CIPHER* cipher, const QByteArray& key, const QByteArray& nonce,
                                   const QByteArray& plaintext, const QByteArray& aad) {
    // The context is initialised without giving it any lengths, so it reads its fixed key and
    // nonce sizes from these buffers; shorter ones would be read past their end.
    if (key.size() != 32 || nonce.size() != 12)
        return std::nullopt;
    CipherContext context(libcrypto().EVP_CIPHER_CTX_new(), libcrypto().EVP_CIPHER_CTX_free);
    if (!context || libcrypto().EVP_EncryptInit_ex(context.get(), cipher, nullptr, bytes(key), bytes(nonce)) != 1)
        return std::nullopt;
    int length = 0;
    // A null output marks the input as additional data, which is authenticated but not encrypted.
    // It has to go in before the text, and its `length` does not count towards `written`.
    if (!aad.isEmpty() && libcrypto().EVP_EncryptUpdate(context.get(), nullptr, &length, bytes(aad), int(aad.size())) != 1)
        return std::nullopt;
    // Room for the text and the tag: 5 bytes of plaintext give 21, with the tag starting at offset
    // 5.
    QByteArray out(plaintext.size() + 16, '\0');
    int written = 0;
    if (!plaintext.isEmpty()) {
        if (libcrypto().EVP_EncryptUpdate(context.get(), bytes(out), &length, bytes(plaintext), int(plaintext.size())) != 1)
            return std::nullopt;
        written = length;
    }
    // Finishing completes the tag, so it must precede the request for it below. Neither cipher
    // pads, so no further bytes are expected here.
    if (libcrypto().EVP_EncryptFinal_ex(context.get(), bytes(out) + written, &length) != 1)
        return std::nullopt;
    written += length;
    // The tag goes directly behind the ciphertext, which is right only if that is exactly as long
    // as the plaintext.
    if (written != plaintext.size() ||
        libcrypto().EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_GET_TAG, 16, bytes(out) + written) != 1)
        return std::nullopt;
    return out;
}

// Reverses aeadSeal: splits off the tag, feeds the additional data and then the ciphertext, and
// lets the final step compare tags.
std::optional<QByteArray> aeadOpen(const EVP_CIPHER* cipher, const QByteArray& key, const QByteArray& nonce,
                                   const QByteArray& sealed, const QByteArray& aad) {
    if (key.size() != 32 || nonce.size() != 12 || sealed.size() < 16)
        return std::nullopt;
    // A sealed input of 28 bytes holds 12 of text and 16 of tag; one of exactly 16 is an empty
    // text, which still has its tag checked.
    const qsizetype textLength = sealed.size() - 16;
    // A copy of its own, because the control call takes a pointer to non-const data.
    QByteArray tag = sealed.right(16);
    CipherContext context(libcrypto().EVP_CIPHER_CTX_new(), libcrypto().EVP_CIPHER_CTX_free);
    if (!context || libcrypto().EVP_DecryptInit_ex(context.get(), cipher, nullptr, bytes(key), bytes(nonce)) != 1)
        return std::nullopt;
    int length = 0;
    if (!aad.isEmpty() && libcrypto().EVP_DecryptUpdate(context.get(), nullptr, &length, bytes(aad), int(aad.size())) != 1)
        return std::nullopt;
    QByteArray out(textLength, '\0');
    int written = 0;
    if (textLength > 0) {
        if (libcrypto().EVP_DecryptUpdate(context.get(), bytes(out), &length, bytes(sealed), int(textLength)) != 1)
            return std::nullopt;
        written = length;
    }
    // The expected tag must be set before the final step, which does the comparison. Until that
    // succeeds `out` holds unauthenticated text, so on a mismatch it is dropped and not returned.
    if (libcrypto().EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_SET_TAG, 16, bytes(tag)) != 1 ||
        libcrypto().EVP_DecryptFinal_ex(context.get(), bytes(out) + written, &length) != 1)
        return std::nullopt;
    return out;
}

} // namespace

std::optional<QByteArray> chachaPolySeal(const QByteArray& key, const QByteArray& nonce, const QByteArray& plaintext,
                                         const QByteArray& aad) {
    return aeadSeal(libcrypto().EVP_chacha20_poly1305(), key, nonce, plaintext, aad);
}

std::optional<QByteArray> chachaPolyOpen(const QByteArray& key, const QByteArray& nonce, const QByteArray& sealed,
                                         const QByteArray& aad) {
    return aeadOpen(libcrypto().EVP_chacha20_poly1305(), key, nonce, sealed, aad);
}

std::optional<QByteArray> aesGcmSeal(const QByteArray& key, const QByteArray& nonce, const QByteArray& plaintext,
                                     const QByteArray& aad) {
    return aeadSeal(libcrypto().EVP_aes_256_gcm(), key, nonce, plaintext, aad);
}

std::optional<QByteArray> aesGcmOpen(const QByteArray& key, const QByteArray& nonce, const QByteArray& sealed,
                                     const QByteArray& aad) {
    return aeadOpen(libcrypto().EVP_aes_256_gcm(), key, nonce, sealed, aad);
}

std::optional<QByteArray> ed25519PublicKey(const QByteArray& privateKey) {
    return publicOf(EVP_PKEY_ED25519, privateKey);
}

// The digest arguments stay null because Ed25519 does its own hashing. It also needs the whole
// message at once, hence the one-shot EVP_DigestSign without update calls.
std::optional<QByteArray> ed25519Sign(const QByteArray& privateKey, const QByteArray& message) {
    Key key = rawPrivate(EVP_PKEY_ED25519, privateKey);
    DigestContext context(libcrypto().EVP_MD_CTX_new(), libcrypto().EVP_MD_CTX_free);
    if (!key || !context || libcrypto().EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return std::nullopt;
    QByteArray out(64, '\0');
    size_t length = 64;
    if (libcrypto().EVP_DigestSign(context.get(), bytes(out), &length, bytes(message), size_t(message.size())) != 1 ||
        length != 64)
        return std::nullopt;
    return out;
}

// A wrong size, an unusable key and a library error all give false, the same as a signature that
// does not match.
bool ed25519Verify(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature) {
    if (signature.size() != 64)
        return false;
    Key key = rawPublic(EVP_PKEY_ED25519, publicKey);
    DigestContext context(libcrypto().EVP_MD_CTX_new(), libcrypto().EVP_MD_CTX_free);
    if (!key || !context || libcrypto().EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return libcrypto().EVP_DigestVerify(context.get(), bytes(signature), 64, bytes(message), size_t(message.size())) == 1;
}

std::optional<QByteArray> x25519PublicKey(const QByteArray& privateKey) {
    return publicOf(EVP_PKEY_X25519, privateKey);
}

// Both sides reach the same secret, each from its own private key and the other's public key. The
// result is the raw curve output; hkdfSha256 is the function here that turns such input into keys.
std::optional<QByteArray> x25519SharedSecret(const QByteArray& privateKey, const QByteArray& peerPublicKey) {
    Key own = rawPrivate(EVP_PKEY_X25519, privateKey);
    Key peer = rawPublic(EVP_PKEY_X25519, peerPublicKey);
    if (!own || !peer)
        return std::nullopt;
    KeyContext context(libcrypto().EVP_PKEY_CTX_new(own.get(), nullptr), libcrypto().EVP_PKEY_CTX_free);
    if (!context || libcrypto().EVP_PKEY_derive_init(context.get()) != 1 ||
        libcrypto().EVP_PKEY_derive_set_peer(context.get(), peer.get()) != 1)
        return std::nullopt;
    QByteArray out(32, '\0');
    size_t length = 32;
    if (libcrypto().EVP_PKEY_derive(context.get(), bytes(out), &length) != 1 || length != 32)
        return std::nullopt;
    // A small-order peer key gives zeros whatever the private key is, so such a secret would
    // depend on nothing private.
    if (out == QByteArray(32, '\0'))
        return std::nullopt;
    return out;
}

// Tests the size and whether the library imports the key; the all-zero outcome is dealt with in
// x25519SharedSecret, where a private key is at hand.
bool x25519ValidPublicKey(const QByteArray& publicKey) {
    return bool(rawPublic(EVP_PKEY_X25519, publicKey));
}

} // namespace crypto
