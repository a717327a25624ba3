/*
 * Opens a vault over a real keyring daemon and counts the key items stored there. The first unlock
 * makes one key and a second vault finds it again; then the vault file is taken away, and the
 * daemon is first stopped and later its collection locked. In both states an unlock has to fail
 * with a message and leave the count at one.
 */
#include "VaultFixture.h"
#include "platform/linux/desktop/SecretServiceKeychain.h"
#include "support/SecretServiceLock.h"
#include "support/ListNotices.h"
#include "support/WidgetTesting.h"

#include <gtest/gtest.h>

#include <QFile>

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <libsecret/secret.h>

#include <signal.h>

// Against the private Secret Service of tests/support/with-secret-service.sh
// (gnome-keyring in its own session and home); skipped outside it.

namespace {

// What any Secret Service client sees under the vault's account.
int itemsUnderKeyAccount() {
    // The table frees its keys and values with g_free, so it must be given copies from g_strdup.
    GHashTable* attributes = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    g_hash_table_insert(attributes, g_strdup("service"), g_strdup(keychainService));
    g_hash_table_insert(attributes, g_strdup("account"), g_strdup(Vault::keyAccount));
    GError* error = nullptr;
    // Stays -1 when the service cannot be reached, which keeps that apart from 0, no item found.
    int count = -1;
    if (SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error)) {
        // Without SECRET_SEARCH_UNLOCK the count also takes in items of a locked collection and
        // does not ask to unlock it.
        GList* items = secret_service_search_sync(service, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, &error);
        count = int(g_list_length(items));
        g_list_free_full(items, g_object_unref);
        g_object_unref(service);
    }
    g_clear_error(&error);
    g_hash_table_unref(attributes);
    return count;
}

TEST(VaultSecretService, KeyIsMadeOnceAndASilentOrLockedKeyringNeverGetsASecond) {
    if (qEnvironmentVariable("TALLYO_TEST_SECRET_SERVICE") != u"1")
        GTEST_SKIP() << "needs the private Secret Service of tests/support/with-secret-service.sh";
    ASSERT_TRUE(QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")));
    ManualClock clock;
    FakeOwnerAuthentication owner;
    TempDir dir;
    SecretServiceKeychain keyring(std::chrono::milliseconds(1500));
    ScopedKeychainBackend scope(keyring);
    QStringList messages;
    ListNotices notices{messages};
    auto make = [&] {
        auto v = std::make_unique<Vault>(Vault::Services{clock, &owner, dir.file(QStringLiteral("vault.jorvvault"))});
        v->setNotices(notices);
        return v;
    };

    auto vault = make();
    vault->unlock();
    ASSERT_TRUE(vault->isUnlocked());
    EXPECT_EQ(itemsUnderKeyAccount(), 1);
    const QByteArray key = keychainData(QString::fromLatin1(Vault::keyAccount)).value();
    EXPECT_EQ(key.size(), 32);
    vault->lock();
    vault = make();
    vault->unlock();
    ASSERT_TRUE(vault->isUnlocked());
    EXPECT_EQ(itemsUnderKeyAccount(), 1);
    vault->lock();

    // No vault file (the first open wrote one: take it away), so a vault
    // that took silence for absence would make a key now.
    vault = nullptr;
    ASSERT_TRUE(QFile::remove(dir.file(QStringLiteral("vault.jorvvault"))));
    vault = make();
    ASSERT_FALSE(vault->hasFile());
    const pid_t daemon = pid_t(qEnvironmentVariableIntValue("TALLYO_SECRET_SERVICE_PID"));
    if (daemon > 0) {
        // SIGSTOP leaves the process and its bus name in place but nothing is answered, as with a
        // hung keyring.
        ASSERT_EQ(kill(daemon, SIGSTOP), 0);
        vault->unlock();
        // Has to come before the checks: itemsUnderKeyAccount() needs a daemon that answers.
        kill(daemon, SIGCONT);
        EXPECT_FALSE(vault->isUnlocked());
        EXPECT_EQ(messages, QStringList{QStringLiteral("Your keyring is locked · unlock it, then try again")});
        EXPECT_EQ(itemsUnderKeyAccount(), 1);
    }

    // Emptied so that the wait below ends on the message of this unlock and not on one left from
    // before.
    messages.clear();
    ASSERT_TRUE(lockDefaultCollection());
    vault->unlock();
    // The unlock the keyring asks for has no display to show on: refused.
    EXPECT_TRUE(widgettest::spinUntil([&] { return !messages.isEmpty(); }, 15000));
    EXPECT_FALSE(vault->isUnlocked());
    EXPECT_EQ(messages, QStringList{QStringLiteral("Your keyring is locked · unlock it, then try again")});
    EXPECT_EQ(itemsUnderKeyAccount(), 1);
}

} // namespace
