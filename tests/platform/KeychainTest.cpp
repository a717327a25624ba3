/*
 * Checks the keychain functions against whichever backend is installed. The parameterised cases
 * reach the store through the free functions, while the fixture installs the backend, hands out
 * unique account names and deletes them afterwards. The stored class is read through the backend's
 * own hook, because the free functions used here return only values. The remaining tests cover the
 * class names, the nesting of installed backends, a fake store switched to unavailable, and a
 * Secret Service that cannot be reached, which is tried in child processes.
 */
#include "platform/Keychain.h"
#include "platform/KeychainSemantics.h"
#include "platform/linux/desktop/SecretServiceKeychain.h"
#include "support/FakeKeychain.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

using Accessible = KeychainAccessible;

// The semantic table: every backend must behave like this.

TEST_P(KeychainSemantics, AddedBytesReadBackWithTheirClass) {
    const QString name = account(QStringLiteral("vault.key"));
    // The length is given because the bytes start with a NUL: four binary bytes, a space, "key", a
    // space and a last NUL make 10. Without it the array would end before its first byte, and the
    // test would no longer show that NULs survive.
    const QByteArray key("\x00\x01\xfe\xff key \x00", 10);
    ASSERT_TRUE(keychainAdd(name, key, Accessible::whenUnlockedThisDeviceOnly));
    EXPECT_EQ(keychainData(name), key);
    EXPECT_EQ(accessibility(name), Accessible::whenUnlockedThisDeviceOnly);
}

TEST_P(KeychainSemantics, AddNeverReplacesAnExistingItem) {
    // Re-adding with the same class and with another class must both fail and
    // leave the first value and class.
    for (Accessible second : {Accessible::afterFirstUnlockThisDeviceOnly, Accessible::afterFirstUnlock}) {
        SCOPED_TRACE(keychainAccessibleName(second).toStdString());
        // Each round needs its own account. With a shared one the item of the first round would
        // still be there, and the first add of the second round would be refused.
        const QString name = account(QStringLiteral("n2n.identity"));
        ASSERT_TRUE(keychainAdd(name, "first", Accessible::afterFirstUnlockThisDeviceOnly));
        EXPECT_FALSE(keychainAdd(name, "second", second));
        EXPECT_EQ(keychainData(name), QByteArray("first"));
        EXPECT_EQ(accessibility(name), Accessible::afterFirstUnlockThisDeviceOnly);
    }
}

// A missing item has to be told apart from an empty one, so both readers must give no value rather
// than empty bytes or an empty string.
TEST_P(KeychainSemantics, MissingItemsReadAsNothing) {
    const QString name = account(QStringLiteral("missing"));
    EXPECT_EQ(keychainData(name), std::nullopt);
    EXPECT_EQ(keychainString(name), std::nullopt);
}

TEST_P(KeychainSemantics, DeleteRemovesOnlyThatAccountAndIsSilentWhenMissing) {
    const QString kept = account(QStringLiteral("kept"));
    const QString removed = account(QStringLiteral("removed"));
    ASSERT_TRUE(keychainAdd(kept, "keep me", Accessible::afterFirstUnlock));
    ASSERT_TRUE(keychainAdd(removed, "remove me", Accessible::afterFirstUnlock));

    keychainDelete(removed);
    EXPECT_EQ(keychainData(removed), std::nullopt);
    EXPECT_EQ(keychainData(kept), QByteArray("keep me"));

    // The first call repeats a delete that already took effect, the second names an account that
    // never had an item. Neither may disturb the neighbour that was kept.
    keychainDelete(removed);
    keychainDelete(account(QStringLiteral("never.there")));
    EXPECT_EQ(keychainData(kept), QByteArray("keep me"));

    // Deleting is how callers replace a key.
    EXPECT_TRUE(keychainAdd(removed, "new key", Accessible::whenUnlockedThisDeviceOnly));
    EXPECT_EQ(keychainData(removed), QByteArray("new key"));
}

TEST_P(KeychainSemantics, SetStringCreatesReadableAfterFirstUnlock) {
    const QString name = account(QStringLiteral("telegram-bot-token"));
    // The text comes first and the account second, the reverse of keychainAdd. Both are strings,
    // so swapped arguments would still compile.
    keychainSetString(QStringLiteral("123:abc"), name);
    EXPECT_EQ(keychainString(name), QStringLiteral("123:abc"));
    EXPECT_EQ(keychainData(name), QByteArray("123:abc"));
    // No class is passed when a string is set, so a newly created item must get this one by
    // default.
    EXPECT_EQ(accessibility(name), Accessible::afterFirstUnlock);
}

TEST_P(KeychainSemantics, SetStringReplacesTheValueAndKeepsTheClass) {
    const QString name = account(QStringLiteral("token"));
    // The item starts with a class other than the default for new strings. If setting deleted the
    // item and created it anew with that default, the class check below would fail.
    ASSERT_TRUE(keychainAdd(name, "old", Accessible::whenUnlockedThisDeviceOnly));
    keychainSetString(QStringLiteral("new"), name);
    EXPECT_EQ(keychainString(name), QStringLiteral("new"));
    EXPECT_EQ(accessibility(name), Accessible::whenUnlockedThisDeviceOnly);

    // This time the value being replaced was itself written by a set, not by an add.
    keychainSetString(QStringLiteral("newer"), name);
    EXPECT_EQ(keychainString(name), QStringLiteral("newer"));
}

TEST_P(KeychainSemantics, TextsRoundTripExactly) {
    const QString texts[] = {
        QString(),
        QStringLiteral("plain"),
        QStringLiteral("Grüße · 日本 · 🐈"),
        QString(QChar(0xFEFF)) + QStringLiteral("starts with a byte-order mark"),
        QStringLiteral("nul") + QChar(0) + QStringLiteral("inside"),
    };
    // A fresh account per text means that each one is created, not written over the text before
    // it.
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QString name = account(QStringLiteral("text"));
        keychainSetString(text, name);
        const std::optional<QString> back = keychainString(name);
        // The empty text must be stored as an item of its own and not read as missing. The
        // assertion also guards the dereference that follows.
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, text);
        EXPECT_EQ(keychainData(name), text.toUtf8());
    }
}

TEST_P(KeychainSemantics, InvalidUtf8IsNoTextButStillData) {
    // Each case breaks a different rule of UTF-8, so a lenient decoder is caught by at least one.
    // For example, E2 82 opens a three-byte sequence without its last byte, C0 AF spells a slash
    // in two bytes instead of one, and F4 90 80 80 would be U+110000.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"lone continuation byte", QByteArray("\x80")},
        {"truncated sequence at the end", QByteArray("ab\xE2\x82")},
        {"truncated sequence inside", QByteArray("a\xE2\x82z")},
        {"overlong encoding", QByteArray("\xC0\xAF")},
        {"encoded surrogate", QByteArray("\xED\xA0\x80")},
        {"beyond U+10FFFF", QByteArray("\xF4\x90\x80\x80")},
        {"byte 0xFF", QByteArray("ok\xFF")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = account(QStringLiteral("binary"));
        ASSERT_TRUE(keychainAdd(name, c.bytes, Accessible::afterFirstUnlockThisDeviceOnly));
        // The text reader must refuse the whole value. Putting replacement characters in place of
        // the bad bytes would return a string and fail here.
        EXPECT_EQ(keychainString(name), std::nullopt);
        EXPECT_EQ(keychainData(name), c.bytes);
    }
}

TEST_P(KeychainSemantics, AccountsAreMatchedExactly) {
    const QString name = account(QStringLiteral("app.jorv.n2n.topic.ABC"));
    ASSERT_TRUE(keychainAdd(name, "topic", Accessible::afterFirstUnlockThisDeviceOnly));
    // The unique prefix has no capitals, so lowering changes only the final ABC to abc. The two
    // lookups after it are one character too long and one too short, which catches matching by
    // prefix in either direction.
    EXPECT_EQ(keychainData(name.toLower()), std::nullopt);
    EXPECT_EQ(keychainData(name + u'x'), std::nullopt);
    EXPECT_EQ(keychainData(name.chopped(1)), std::nullopt);
    const QString other = account(QStringLiteral("ünïcödé account"));
    EXPECT_TRUE(keychainAdd(other, "other", Accessible::afterFirstUnlock));
    EXPECT_EQ(keychainData(other), QByteArray("other"));
    EXPECT_EQ(keychainData(name), QByteArray("topic"));
}

static KeychainUnderTest fakeKeychain() {
    return {
        "Fake",
        [] { return std::make_unique<FakeKeychain>(); },
        [](KeychainBackend& backend, const QString& account) -> std::optional<KeychainAccessible> {
            // The cast holds because the factory just above makes nothing but this type. A
            // different factory needs its own reader here.
            const auto item = static_cast<FakeKeychain&>(backend).item(account);
            if (!item)
                return std::nullopt;
            return item->accessible;
        },
        [] { return std::string(); },
    };
}

// The generator's result becomes part of the test name, so a backend's name may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Fake, KeychainSemantics, ::testing::Values(fakeKeychain()),
                         [](const auto& info) { return info.param.name; });

TEST(KeychainAccessible, NamesRoundTrip) {
    for (Accessible accessible : {Accessible::afterFirstUnlock, Accessible::afterFirstUnlockThisDeviceOnly,
                                  Accessible::whenUnlockedThisDeviceOnly})
        EXPECT_EQ(keychainAccessibleFromName(keychainAccessibleName(accessible)), accessible);
    // The loop would still pass if a name were changed in both directions at once, so one spelling
    // is pinned here.
    EXPECT_EQ(keychainAccessibleName(Accessible::whenUnlockedThisDeviceOnly),
              QStringLiteral("whenUnlockedThisDeviceOnly"));
    EXPECT_EQ(keychainAccessibleFromName(QStringLiteral("always")), std::nullopt);
}

// Leaving a scope must bring back the backend that was installed before it, not simply the system
// one. The item added under the inner scope shows that calls really go to the innermost backend.
TEST(KeychainBackendInstall, ScopesNestAndRestore) {
    FakeKeychain outer;
    FakeKeychain inner;
    {
        ScopedKeychainBackend outerScope(outer);
        EXPECT_EQ(&keychainBackend(), &outer);
        {
            ScopedKeychainBackend innerScope(inner);
            EXPECT_EQ(&keychainBackend(), &inner);
            EXPECT_TRUE(keychainAdd(QStringLiteral("a"), "inner", Accessible::afterFirstUnlock));
        }
        EXPECT_EQ(&keychainBackend(), &outer);
        EXPECT_EQ(keychainData(QStringLiteral("a")), std::nullopt);
    }
    EXPECT_EQ(&keychainBackend(), &KeychainBackend::system());
    // The scope only borrows its backend: the fake and its item are still there after the scope
    // has ended.
    EXPECT_EQ(inner.item(QStringLiteral("a")), (FakeKeychain::Item{"inner", Accessible::afterFirstUnlock}));
}

TEST(FakeKeychain, UnavailableStoreFailsEveryCall) {
    FakeKeychain fake;
    ScopedKeychainBackend scope(fake);
    ASSERT_TRUE(keychainAdd(QStringLiteral("present"), "value", Accessible::afterFirstUnlock));
    fake.setAvailable(false);
    EXPECT_EQ(keychainData(QStringLiteral("present")), std::nullopt);
    EXPECT_EQ(keychainString(QStringLiteral("present")), std::nullopt);
    EXPECT_FALSE(keychainAdd(QStringLiteral("new"), "value", Accessible::afterFirstUnlock));
    // Here "other" is the account. The listing at the end shows that this call created nothing and
    // that the delete removed nothing.
    keychainSetString(QStringLiteral("text"), QStringLiteral("other"));
    keychainDelete(QStringLiteral("present"));
    fake.setAvailable(true);
    EXPECT_EQ(fake.accounts(), QStringList{QStringLiteral("present")});
}

// Without a reachable Secret Service every call fails at once instead of
// waiting on the bus. Each case runs in a child process, so that no bus
// connection made earlier in this process is reused.
class KeychainUnreachable : public ::testing::TestWithParam<const char*> {};

// Runs in the child and never returns: it exits with 0 when all calls failed quickly, 1 when one
// succeeded and 2 when they took too long. A null address removes the variable instead of setting
// it.
static void exerciseUnreachableService(const char* sessionBus) {
    if (sessionBus)
        setenv("DBUS_SESSION_BUS_ADDRESS", sessionBus, 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Nothing may start a bus on our behalf.
    unsetenv("DISPLAY");
    // D-Bus clients may also find the user's bus through a socket in this directory.
    unsetenv("XDG_RUNTIME_DIR");

    // A deadline far beyond the check below: the failures must be immediate,
    // not the deadline.
    SecretServiceKeychain backend(std::chrono::seconds(60));
    setKeychainBackend(&backend);
    QElapsedTimer timer;
    timer.start();
    const QString name = QStringLiteral("app.jorv.telegram-bot-token");
    bool ok = true;
    // The compound assignment does not short-circuit, so every call runs and is timed even after
    // one has gone wrong.
    ok &= !keychainData(name).has_value();
    ok &= !keychainString(name).has_value();
    ok &= !keychainAdd(name, "secret", KeychainAccessible::afterFirstUnlock);
    keychainSetString(QStringLiteral("secret"), name);
    keychainDelete(name);
    const qint64 elapsed = timer.elapsed();
    setKeychainBackend(nullptr);
    if (!ok) {
        std::fprintf(stderr, "a call succeeded without a Secret Service\n");
        std::_Exit(1);
    }
    // One call that waited out its 60-second deadline would far exceed these 5 seconds, which
    // still leave room for a slow machine.
    if (elapsed > 5000) {
        std::fprintf(stderr, "the calls took %lld ms\n", static_cast<long long>(elapsed));
        std::_Exit(2);
    }
    std::_Exit(0);
}

TEST_P(KeychainUnreachable, FailsFast) {
    // This style starts the test program afresh for the child instead of only forking, so it
    // inherits no open bus connection or running threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exerciseUnreachableService(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Bus, KeychainUnreachable,
                         ::testing::Values("unix:path=/nonexistent/tallyo-test-bus", nullptr),
                         [](const auto& info) {
                             return std::string(info.param ? "DeadSocket" : "NoAddress");
                         });
