#include "platform/Crypto.h"
#include "platform/CryptoLibrary.h"

#include <gtest/gtest.h>

namespace {

QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

QByteArray repeated(char byte, int count) {
    return QByteArray(count, byte);
}

TEST(CryptoTest, HmacSha256MatchesRfc4231) {
    struct Case {
        QByteArray key, data, mac;
    };
    const Case cases[] = {
        {repeated('\x0b', 20), "Hi There", hex("b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7")},
        {"Jefe", "what do ya want for nothing?",
         hex("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843")},
        // A key longer than the block is hashed first.
        {repeated('\xaa', 131), "Test Using Larger Than Block-Size Key - Hash Key First",
         hex("60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(crypto::hmacSha256(c.key, c.data).toHex(), c.mac.toHex()) << c.data.constData();
}

TEST(CryptoTest, HkdfSha256MatchesRfc5869) {
    struct Case {
        QByteArray ikm, salt, info;
        int length;
        QByteArray okm;
    };
    const Case cases[] = {
        {repeated('\x0b', 22), hex("000102030405060708090a0b0c"), hex("f0f1f2f3f4f5f6f7f8f9"), 42,
         hex("3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865")},
        // No salt and no info: the salt is the hash length of zeros.
        {repeated('\x0b', 22), {}, {}, 42,
         hex("8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8")},
    };
    for (const Case& c : cases) {
        auto okm = crypto::hkdfSha256(c.ikm, c.salt, c.info, c.length);
        ASSERT_TRUE(okm);
        EXPECT_EQ(okm->toHex(), c.okm.toHex());
    }
    EXPECT_FALSE(crypto::hkdfSha256("k", {}, {}, 0));
    EXPECT_FALSE(crypto::hkdfSha256("k", {}, {}, 255 * 32 + 1));
}

TEST(CryptoTest, ChaChaPolyMatchesRfc8439AndRejectsAnyChange) {
    const QByteArray key = hex("808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f");
    const QByteArray nonce = hex("070000004041424344454647");
    const QByteArray aad = hex("50515253c0c1c2c3c4c5c6c7");
    const QByteArray plain = "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the "
                             "future, sunscreen would be it.";
    const QByteArray expected =
        hex("d31a8d34648e60db7b86afbc53ef7ec2a4aded51296e08fea9e2b5a736ee62d63dbea45e8ca9671282fafb69da92728b1a71de0a9e06"
            "0b2905d6a5b67ecd3b3692ddbd7f2d778b8c9803aee328091b58fab324e4fad675945585808b4831d7bc3ff4def08e4b7a9de576d265"
            "86cec64b6116"
            "1ae10b594f09e26a7e902ecbd0600691");
    auto sealed = crypto::chachaPolySeal(key, nonce, plain, aad);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(sealed->toHex(), expected.toHex());
    EXPECT_EQ(crypto::chachaPolyOpen(key, nonce, expected, aad), plain);

    QByteArray flipped = expected;
    flipped[5] = char(flipped[5] ^ 1);
    QByteArray otherKey = key;
    otherKey[0] = 0;
    EXPECT_FALSE(crypto::chachaPolyOpen(key, nonce, flipped, aad));
    EXPECT_FALSE(crypto::chachaPolyOpen(otherKey, nonce, expected, aad));
    EXPECT_FALSE(crypto::chachaPolyOpen(key, nonce, expected, "other"));
    EXPECT_FALSE(crypto::chachaPolyOpen(key, nonce, expected.left(15)));
    EXPECT_FALSE(crypto::chachaPolySeal(key.left(31), nonce, plain));
}

// Published AES-256-GCM answers for an all-zero key and IV: no text, then one zero block.
TEST(CryptoTest, AesGcmMatchesPublishedAnswers) {
    struct Case {
        QByteArray plain, sealed;
    };
    const Case cases[] = {
        {{}, hex("530f8afbc74536b9a963b4f1c4cb738b")},
        {repeated('\0', 16), hex("cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919")},
    };
    const QByteArray key = repeated('\0', 32);
    const QByteArray nonce = repeated('\0', 12);
    for (const Case& c : cases) {
        EXPECT_EQ(crypto::aesGcmSeal(key, nonce, c.plain).value_or("none").toHex(), c.sealed.toHex());
        EXPECT_EQ(crypto::aesGcmOpen(key, nonce, c.sealed), c.plain);
        for (int i = 0; i < c.sealed.size(); ++i) {
            QByteArray flipped = c.sealed;
            flipped[i] = char(flipped[i] ^ 0x80);
            EXPECT_FALSE(crypto::aesGcmOpen(key, nonce, flipped)) << i;
        }
    }
    // The two ciphers are not interchangeable.
    EXPECT_FALSE(crypto::chachaPolyOpen(key, nonce, cases[1].sealed));
    EXPECT_FALSE(crypto::aesGcmSeal(key.left(16), nonce, "x"));
}

TEST(CryptoTest, X25519MatchesRfc7748) {
    const QByteArray alice = hex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
    const QByteArray bob = hex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
    const QByteArray alicePublic = hex("8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
    const QByteArray bobPublic = hex("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
    const QByteArray shared = hex("4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");
    EXPECT_EQ(crypto::x25519PublicKey(alice), alicePublic);
    EXPECT_EQ(crypto::x25519PublicKey(bob), bobPublic);
    EXPECT_EQ(crypto::x25519SharedSecret(alice, bobPublic), shared);
    EXPECT_EQ(crypto::x25519SharedSecret(bob, alicePublic), shared);
    // A small-order point gives the all-zero secret, which is refused.
    EXPECT_FALSE(crypto::x25519SharedSecret(alice, QByteArray(32, '\0')));
    EXPECT_FALSE(crypto::x25519ValidPublicKey(alicePublic.left(31)));
}

TEST(CryptoTest, Ed25519MatchesRfc8032) {
    struct Case {
        QByteArray secret, publicKey, message, signature;
    };
    const Case cases[] = {
        {hex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60"),
         hex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a"), {},
         hex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe"
             "24655141438e7a100b")},
        {hex("4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb"),
         hex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c"), hex("72"),
         hex("92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb430"
             "2aeeb00d291612bb0c00")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(crypto::ed25519PublicKey(c.secret), c.publicKey);
        EXPECT_EQ(crypto::ed25519Sign(c.secret, c.message), c.signature);
        EXPECT_TRUE(crypto::ed25519Verify(c.publicKey, c.message, c.signature));
        EXPECT_FALSE(crypto::ed25519Verify(c.publicKey, QByteArray(c.message).append(char(0x78)), c.signature));
        EXPECT_FALSE(crypto::ed25519Verify(c.publicKey, c.message, c.signature.left(63)));
    }
    EXPECT_FALSE(crypto::ed25519Verify(cases[1].publicKey, cases[0].message, cases[0].signature));
}

TEST(CryptoTest, RandomBytesAreFreshEachCall) {
    const QByteArray a = crypto::randomBytes(32);
    EXPECT_EQ(a.size(), 32);
    EXPECT_NE(a, crypto::randomBytes(32));
}

} // namespace

namespace {

// Without libcrypto every call fails the way the library reports failure,
// which each wrapper above turns into nothing.
TEST(CryptoTest, WithoutTheLibraryEveryCallFails) {
    const CryptoLibrary failing = failingCryptoLibrary();
    EXPECT_FALSE(failing.complete);
    unsigned char buffer[4] = {};
    EXPECT_EQ(failing.RAND_bytes(buffer, 4), 0);
    EXPECT_EQ(failing.EVP_sha256(), nullptr);
    EXPECT_EQ(failing.EVP_MD_CTX_new(), nullptr);
    EXPECT_EQ(failing.EVP_DigestInit_ex(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(failing.HMAC(nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr), nullptr);
    failing.EVP_MD_CTX_free(nullptr); // nothing to free, nothing done
}

} // namespace
