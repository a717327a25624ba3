/*
 * Declares the table of libcrypto functions that the crypto wrappers call through, driven by one
 * macro list of names. The list is expanded once to define the table type and again to fill the
 * failing table, so the two cannot drift apart. Callers write libcrypto().NAME(...) and get either
 * the opened library's table or, when that one is not complete, the failing one as a whole, so
 * they need no null checks on the function pointers. The OpenSSL headers are included for the
 * declarations from which the pointer types are taken.
 */
#pragma once

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include "platform/OnDemandLibrary.h"

// OpenSSL's libcrypto, opened the first time a digest, a key or a cipher is
// needed: loading it with the program cost some 3 ms of every start, for what
// the vault, the messaging and the duplicate finder use later, if at all.
#define TALLYO_CRYPTO_FUNCTIONS(X)                                                                            \
    X(EVP_CIPHER_CTX_ctrl)                                                                                    \
    X(EVP_CIPHER_CTX_free)                                                                                    \
    X(EVP_CIPHER_CTX_new)                                                                                     \
    X(EVP_DecryptFinal_ex)                                                                                    \
    X(EVP_DecryptInit_ex)                                                                                     \
    X(EVP_DecryptUpdate)                                                                                      \
    X(EVP_Digest)                                                                                             \
    X(EVP_DigestFinal_ex)                                                                                     \
    X(EVP_DigestInit_ex)                                                                                      \
    X(EVP_DigestSign)                                                                                         \
    X(EVP_DigestSignInit)                                                                                     \
    X(EVP_DigestUpdate)                                                                                       \
    X(EVP_DigestVerify)                                                                                       \
    X(EVP_DigestVerifyInit)                                                                                   \
    X(EVP_EncryptFinal_ex)                                                                                    \
    X(EVP_EncryptInit_ex)                                                                                     \
    X(EVP_EncryptUpdate)                                                                                      \
    X(EVP_MD_CTX_free)                                                                                        \
    X(EVP_MD_CTX_new)                                                                                         \
    X(EVP_PKEY_CTX_add1_hkdf_info)                                                                            \
    X(EVP_PKEY_CTX_free)                                                                                      \
    X(EVP_PKEY_CTX_new)                                                                                       \
    X(EVP_PKEY_CTX_new_id)                                                                                    \
    X(EVP_PKEY_CTX_set1_hkdf_key)                                                                             \
    X(EVP_PKEY_CTX_set1_hkdf_salt)                                                                            \
    X(EVP_PKEY_CTX_set_hkdf_md)                                                                               \
    X(EVP_PKEY_derive)                                                                                        \
    X(EVP_PKEY_derive_init)                                                                                   \
    X(EVP_PKEY_derive_set_peer)                                                                               \
    X(EVP_PKEY_free)                                                                                          \
    X(EVP_PKEY_get_raw_public_key)                                                                            \
    X(EVP_PKEY_new_raw_private_key)                                                                           \
    X(EVP_PKEY_new_raw_public_key)                                                                            \
    X(EVP_aes_256_gcm)                                                                                        \
    X(EVP_chacha20_poly1305)                                                                                  \
    X(EVP_sha256)                                                                                             \
    X(HMAC)                                                                                                   \
    X(RAND_bytes)

// Makes the CryptoLibrary type from the list: libcrypto() reads its get() and `complete`, and each
// listed name is a function pointer member. To call another function, add its name to the list and
// include the header that declares it. The name must be a real function with a fixed argument
// list, since its address is taken and its signature matched. Its failure value must also be null
// or 0, because the failing table returns just that: RAND_bytes then gives 0, randomBytes(16) sees
// something other than 1 and returns an empty array.
TALLYO_ON_DEMAND_LIBRARY(CryptoLibrary, TALLYO_LIBCRYPTO_SONAME, TALLYO_CRYPTO_FUNCTIONS)

// The library's functions. Without the library every function fails as the
// library reports failure (Crypto's functions then give nothing), and the
// log says so once.
const CryptoLibrary& libcrypto();
// That failing stand-in, for tests.
CryptoLibrary failingCryptoLibrary();
