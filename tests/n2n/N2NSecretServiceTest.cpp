#include "n2n/N2NHarness.h"
#include "platform/linux/desktop/SecretServiceKeychain.h"
#include "support/SecretServiceLock.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <libsecret/secret.h>

// Against the private Secret Service of tests/support/with-secret-service.sh
// (gnome-keyring in its own session and home); skipped outside it. A locked
// collection refuses writes as a new keyring does while its password is
// still being asked for.

namespace {

TEST(N2NSecretService, ALockedKeyringMakesNoTopicAndLosesNoLine) {
    if (qEnvironmentVariable("TALLYO_TEST_SECRET_SERVICE") != u"1")
        GTEST_SKIP() << "needs the private Secret Service of tests/support/with-secret-service.sh";
    ASSERT_TRUE(QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")));
    N2NHarness h;
    SecretServiceKeychain keyring(std::chrono::milliseconds(1500));
    ScopedKeychainBackend scope(keyring);

    const QString kept = h.createTopic("Kept");
    ASSERT_EQ(keychainData(N2N::topicKeyAccount(kept)).value_or(QByteArray()).size(), 32);
    h.n2n->flush();
    ASSERT_TRUE(lockDefaultCollection());

    h.toasts.clear();
    h.n2n->createTopic(QStringLiteral("Crew"), false);
    // The unlock the store asks for has no display to show on: refused.
    EXPECT_TRUE(h.settle([&] { return !h.toasts.isEmpty(); }, 15000));
    EXPECT_EQ(h.toasts, QStringList{"Couldn't save the topic's key · try again"});
    ASSERT_EQ(h.n2n->topics().size(), 1);
    EXPECT_EQ(h.n2n->topics()[0].id, kept);

    // The next start, with the keyring still locked: nothing can be signed,
    // and the line stays as not sent.
    h.make();
    h.n2n->send(QStringLiteral("hello"), false, kept);
    const QList<N2NMessage> lines = h.n2n->topics()[0].messages;
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].text, "hello");
    EXPECT_EQ(lines[0].failed, true);
    EXPECT_EQ(h.relay.posts, 0);
}

} // namespace
