#pragma once

#include <QByteArray>

#include <optional>

// Thin wrappers over OpenSSL's libcrypto. Every function is pure apart from
// the random source and safe on any thread; a failure of the library gives
// nothing rather than a partial result.
namespace crypto {

// `count` bytes from the system's secure random source; empty on failure.
QByteArray randomBytes(int count);

// HMAC-SHA256 (RFC 2104); 32 bytes.
QByteArray hmacSha256(const QByteArray& key, const QByteArray& data);
// SHA-256; 32 bytes.
QByteArray sha256(const QByteArray& data);

// HKDF-SHA256 (RFC 5869), extract and expand. An empty salt is the hash's
// length of zeros, as the RFC says.
std::optional<QByteArray> hkdfSha256(const QByteArray& inputKey, const QByteArray& salt, const QByteArray& info,
                                     int length);

// ChaCha20-Poly1305 (RFC 8439) with a 32-byte key and a 12-byte nonce; the
// result is the ciphertext followed by the 16-byte tag.
std::optional<QByteArray> chachaPolySeal(const QByteArray& key, const QByteArray& nonce, const QByteArray& plaintext,
                                         const QByteArray& aad = {});
// Opens ciphertext-and-tag; nothing when the key, nonce, data or tag do not match.
std::optional<QByteArray> chachaPolyOpen(const QByteArray& key, const QByteArray& nonce,
                                         const QByteArray& sealed, const QByteArray& aad = {});

// AES-256-GCM with a 32-byte key and a 12-byte nonce; the result is the
// ciphertext followed by the 16-byte tag, as chachaPolySeal gives it.
std::optional<QByteArray> aesGcmSeal(const QByteArray& key, const QByteArray& nonce, const QByteArray& plaintext,
                                     const QByteArray& aad = {});
std::optional<QByteArray> aesGcmOpen(const QByteArray& key, const QByteArray& nonce, const QByteArray& sealed,
                                     const QByteArray& aad = {});

// Ed25519 (RFC 8032). Private keys are the 32-byte seed, public keys 32 bytes,
// signatures 64 bytes.
std::optional<QByteArray> ed25519PublicKey(const QByteArray& privateKey);
std::optional<QByteArray> ed25519Sign(const QByteArray& privateKey, const QByteArray& message);
bool ed25519Verify(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature);

// X25519 (RFC 7748); keys of 32 bytes. The shared secret is refused when it
// comes out all zeros (a small-order peer key).
std::optional<QByteArray> x25519PublicKey(const QByteArray& privateKey);
std::optional<QByteArray> x25519SharedSecret(const QByteArray& privateKey, const QByteArray& peerPublicKey);
bool x25519ValidPublicKey(const QByteArray& publicKey);

} // namespace crypto
