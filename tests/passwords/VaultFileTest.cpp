/*
 * Checks the bytes of the vault file and the JSON inside it without unlocking a vault. A list of
 * logins becomes JSON through credentialsToJson, Vault::seal encrypts that under a fresh nonce,
 * and Vault::open goes the way back, giving no value for bytes it cannot decrypt. The tests look
 * at the layers apart, with crypto::aesGcmOpen and credentialsFromJson, and together. The host
 * rule for websites is checked here as well.
 */
#include "VaultFixture.h"

#include "platform/Crypto.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace {

// A whole second in UTC, since the JSON form keeps neither fractions nor offsets.
const QDateTime t0(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC);

// lastFilledAt stays unset, which the JSON test relies on. The password holds letters outside
// ASCII, so a lossy encoding would show.
Credential sample() {
    Credential c;
    c.id = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    c.title = QStringLiteral("Bank");
    c.website = QStringLiteral("https://bank.example/login");
    c.username = QStringLiteral("ann@example.com");
    c.password = QStringLiteral("pässwörd");
    c.notes = QStringLiteral("pin 1234");
    c.createdAt = t0;
    c.updatedAt = t0.addSecs(60);
    c.history = {{QStringLiteral("older"), t0.addSecs(30)}};
    return c;
}

QByteArray key() {
    return QByteArray(32, '\x42');
}

TEST(VaultFileTest, LayoutIsNonceCiphertextTag) {
    const auto empty = Vault::seal(key(), {});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 30); // 12 + "[]" + 16
    // The nonce goes in by itself; mid(12) passes the ciphertext with the tag still at its end.
    const auto opened = crypto::aesGcmOpen(key(), empty->left(12), empty->mid(12));
    EXPECT_EQ(opened, QByteArray("[]"));

    const QByteArray json = credentialsToJson({sample()}).value();
    const auto one = Vault::seal(key(), {sample()});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->size(), 12 + json.size() + 16);
    EXPECT_EQ(crypto::aesGcmOpen(key(), one->left(12), one->mid(12)), json);
}

TEST(VaultFileTest, EverySaveHasAFreshNonceAndOpensToTheSameList) {
    const auto a = Vault::seal(key(), {sample()}).value();
    const auto b = Vault::seal(key(), {sample()}).value();
    // With AES-GCM two messages under one key must not share a nonce, or their contents can leak.
    EXPECT_NE(a.left(12), b.left(12));
    EXPECT_EQ(Vault::open(key(), a), QList<Credential>{sample()});
    EXPECT_EQ(Vault::open(key(), b), QList<Credential>{sample()});
}

TEST(VaultFileTest, AnyFlippedByteOrWrongKeyOrShortFileIsUnreadable) {
    const QByteArray file = Vault::seal(key(), {sample()}).value();
    for (int i = 0; i < file.size(); ++i) {
        QByteArray flipped = file;
        // One bit is changed at each position in turn, so damage to the nonce, the ciphertext and
        // the tag each has to make the open fail.
        flipped[i] = char(flipped[i] ^ 0x01);
        EXPECT_FALSE(Vault::open(key(), flipped)) << "byte " << i;
    }
    EXPECT_FALSE(Vault::open(QByteArray(32, '\x43'), file));
    // Nonce and tag alone take 12 + 16 = 28 bytes, so 27 cannot hold even an empty text.
    EXPECT_FALSE(Vault::open(key(), file.left(27)));
    EXPECT_FALSE(Vault::open(key(), QByteArray()));
}

TEST(VaultFileTest, JsonFormRoundTripsAndLeavesOutAMissingFillDate) {
    Credential c = sample();
    const QByteArray json = credentialsToJson({c}).value();
    const QJsonObject o = QJsonDocument::fromJson(json).array().at(0).toObject();
    EXPECT_FALSE(o.contains(QStringLiteral("lastFilledAt")));
    EXPECT_EQ(o.value(QStringLiteral("id")).toString(), QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    EXPECT_EQ(o.value(QStringLiteral("createdAt")).toString(), QStringLiteral("2025-03-01T09:30:00Z"));
    EXPECT_EQ(credentialsFromJson(json), QList<Credential>{c});

    // t0 plus 1500 ms is 09:30:01.5, which comes back as 09:30:01.
    c.lastFilledAt = t0.addMSecs(1500); // the fraction is dropped
    const auto back = credentialsFromJson(credentialsToJson({c}).value());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->at(0).lastFilledAt, t0.addSecs(1));
}

// An unknown key and a null fill date are let through; a missing field, a wrong type, a malformed
// id or a date not in whole UTC seconds is refused.
TEST(VaultFileTest, DecodingIsStrict) {
    const QJsonObject good = QJsonDocument::fromJson(credentialsToJson({sample()}).value()).array().at(0).toObject();
    struct Case {
        const char* name;
        std::function<void(QJsonObject&)> change;
        bool readable;
    };
    const Case cases[] = {
        {"unchanged", [](QJsonObject&) {}, true},
        {"unknown key", [](QJsonObject& o) { o.insert(QStringLiteral("colour"), 3); }, true},
        {"null fill date", [](QJsonObject& o) { o.insert(QStringLiteral("lastFilledAt"), QJsonValue::Null); }, true},
        {"no history", [](QJsonObject& o) { o.remove(QStringLiteral("history")); }, false},
        {"no notes", [](QJsonObject& o) { o.remove(QStringLiteral("notes")); }, false},
        {"title a number", [](QJsonObject& o) { o.insert(QStringLiteral("title"), 5); }, false},
        {"bad id", [](QJsonObject& o) { o.insert(QStringLiteral("id"), QStringLiteral("nope")); }, false},
        {"fractional date",
         [](QJsonObject& o) { o.insert(QStringLiteral("createdAt"), QStringLiteral("2025-03-01T09:30:00.5Z")); },
         false},
        {"offset date",
         [](QJsonObject& o) { o.insert(QStringLiteral("updatedAt"), QStringLiteral("2025-03-01T09:30:00+01:00")); },
         false},
        {"history entry without date",
         [](QJsonObject& o) {
             o.insert(QStringLiteral("history"), QJsonArray{QJsonObject{{QStringLiteral("password"), QStringLiteral("x")}}});
         },
         false},
    };
    for (const Case& c : cases) {
        // Each row edits its own copy, so the damage of one row does not reach the next.
        QJsonObject changed = good;
        c.change(changed);
        // One bad login spoils the whole list.
        const QByteArray json = QJsonDocument(QJsonArray{good, changed}).toJson(QJsonDocument::Compact);
        EXPECT_EQ(credentialsFromJson(json).has_value(), c.readable) << c.name;
    }
    // An object in place of the list, an entry that is no object, and broken JSON.
    EXPECT_FALSE(credentialsFromJson("{}"));
    EXPECT_FALSE(credentialsFromJson("[1]"));
    EXPECT_FALSE(credentialsFromJson("[") );
}

// An é written as U+00E9 or as e followed by U+0301 is the same text to the comparison, while a
// missing accent is a difference.
TEST(VaultFileTest, TextsCompareAsCanonicallyEquivalent) {
    Credential a = sample(), b = sample();
    a.title = QStringLiteral("Caf\u00e9");
    b.title = QStringLiteral("Cafe\u0301");
    EXPECT_EQ(a, b);
    b.title = QStringLiteral("Cafe");
    EXPECT_NE(a, b);
}

TEST(VaultFileTest, HostRule) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"", ""},
        {"   \n", ""},
        {"github.com/login", "github.com"},
        {"www.example.org", "example.org"},
        {"https://user@www.Shop.Example:8443/a/b?q=1#f", "shop.example"},
        {"EXAMPLE.COM", "example.com"},
        {"example.com\n", "example.com"},
        {"http://www.www.test", "www.test"},
        {"not a host", "not a host"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vault::host(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

} // namespace
