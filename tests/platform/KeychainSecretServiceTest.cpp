#include "platform/Keychain.h"
#include "platform/KeychainSemantics.h"
#include "platform/linux/desktop/SecretServiceKeychain.h"
#include "support/FakeKeychain.h"
#include "support/KeyringPrompt.h"
#include "support/SecretServiceLock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <libsecret/secret.h>

#include <signal.h>

#include <functional>
#include <memory>

// These run against a real Secret Service: the private one that
// tests/support/with-secret-service.sh starts (gnome-keyring in its own D-Bus
// session and home). They never touch the user's own keyring: outside that
// script they are skipped, inside it a missing service is a failure.

static bool insidePrivateService() {
    return qEnvironmentVariable("TALLYO_TEST_SECRET_SERVICE") == u"1";
}

static std::string secretServiceUnavailable() {
    if (!insidePrivateService())
        return "needs the private Secret Service of tests/support/with-secret-service.sh";
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return "no session bus";
    if (!bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")))
        return "no Secret Service on the session bus";
    return {};
}

namespace {

// The service's own view of our items, through libsecret without our schema:
// what any other Secret Service client sees.
struct RawItems {
    GList* items = nullptr;
    explicit RawItems(const QString& account) {
        GHashTable* attributes = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
        g_hash_table_insert(attributes, g_strdup("service"), g_strdup(keychainService));
        g_hash_table_insert(attributes, g_strdup("account"), g_strdup(account.toUtf8().constData()));
        GError* error = nullptr;
        SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
        if (service) {
            items = secret_service_search_sync(service, nullptr, attributes,
                                               SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK),
                                               nullptr, &error);
            g_object_unref(service);
        }
        g_clear_error(&error);
        g_hash_table_unref(attributes);
    }
    ~RawItems() { g_list_free_full(items, g_object_unref); }
    RawItems(const RawItems&) = delete;
    RawItems& operator=(const RawItems&) = delete;

    int count() const { return int(g_list_length(items)); }
    SecretItem* first() const { return items ? SECRET_ITEM(items->data) : nullptr; }
    QString attribute(const char* name) const {
        if (!first())
            return {};
        GHashTable* attributes = secret_item_get_attributes(first());
        const auto* value = static_cast<const char*>(g_hash_table_lookup(attributes, name));
        QString text = value ? QString::fromUtf8(value) : QString();
        g_hash_table_unref(attributes);
        return text;
    }
    QString path() const {
        return first() ? QString::fromUtf8(g_dbus_proxy_get_object_path(G_DBUS_PROXY(first()))) : QString();
    }
};

// Creates an item the way another program would: service and account only.
bool addForeignItem(const QString& account, const QByteArray& data) {
    GHashTable* attributes = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    g_hash_table_insert(attributes, g_strdup("service"), g_strdup(keychainService));
    g_hash_table_insert(attributes, g_strdup("account"), g_strdup(account.toUtf8().constData()));
    GError* error = nullptr;
    bool stored = false;
    if (SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error)) {
        SecretValue* value = secret_value_new(data.constData(), data.size(), "text/plain");
        stored = secret_service_store_sync(service, nullptr, attributes, SECRET_COLLECTION_DEFAULT, "foreign",
                                           value, nullptr, &error);
        secret_value_unref(value);
        g_object_unref(service);
    }
    g_clear_error(&error);
    g_hash_table_unref(attributes);
    return stored;
}

} // namespace

static KeychainUnderTest secretService() {
    return {
        "SecretService",
        [] { return std::make_unique<SecretServiceKeychain>(); },
        [](KeychainBackend&, const QString& account) -> std::optional<KeychainAccessible> {
            RawItems found(account);
            if (found.count() != 1) {
                ADD_FAILURE() << found.count() << " items for one account";
                return std::nullopt;
            }
            return keychainAccessibleFromName(found.attribute("accessible"));
        },
        secretServiceUnavailable,
        insidePrivateService(),
    };
}

INSTANTIATE_TEST_SUITE_P(SecretService, KeychainSemantics, ::testing::Values(secretService()),
                         [](const auto& info) { return info.param.name; });

class KeychainSecretService : public KeychainSemantics {
protected:
    void SetUp() override {
        const std::string reason = secretServiceUnavailable();
        if (!reason.empty()) {
            if (insidePrivateService())
                FAIL() << reason;
            GTEST_SKIP() << reason;
        }
        backend_ = std::make_unique<SecretServiceKeychain>();
        scope_ = std::make_unique<ScopedKeychainBackend>(*backend_);
    }
};

TEST_F(KeychainSecretService, ItemsCarryServiceAccountAndClass) {
    const QString name = account(QStringLiteral("vault.key"));
    ASSERT_TRUE(keychainAdd(name, "key", KeychainAccessible::whenUnlockedThisDeviceOnly));
    RawItems found(name);
    ASSERT_EQ(found.count(), 1);
    EXPECT_EQ(found.attribute("service"), QStringLiteral("app.jorv.mac"));
    EXPECT_EQ(found.attribute("account"), name);
    EXPECT_EQ(found.attribute("accessible"), QStringLiteral("whenUnlockedThisDeviceOnly"));
}

TEST_F(KeychainSecretService, SetStringUpdatesTheSameItem) {
    const QString name = account(QStringLiteral("token"));
    keychainSetString(QStringLiteral("one"), name);
    const QString path = RawItems(name).path();
    ASSERT_FALSE(path.isEmpty());
    keychainSetString(QStringLiteral("two"), name);
    RawItems found(name);
    EXPECT_EQ(found.count(), 1);
    EXPECT_EQ(found.path(), path);
    EXPECT_EQ(keychainString(name), QStringLiteral("two"));
}

TEST_F(KeychainSecretService, ItemsOfOtherProgramsAreFoundAndNeverReplaced) {
    const QString name = account(QStringLiteral("foreign"));
    ASSERT_TRUE(addForeignItem(name, "theirs"));
    EXPECT_EQ(keychainData(name), QByteArray("theirs"));
    EXPECT_FALSE(keychainAdd(name, "ours", KeychainAccessible::afterFirstUnlock));
    EXPECT_EQ(RawItems(name).count(), 1);
    keychainSetString(QStringLiteral("updated"), name);
    EXPECT_EQ(RawItems(name).count(), 1);
    EXPECT_EQ(keychainString(name), QStringLiteral("updated"));
    keychainDelete(name);
    EXPECT_EQ(RawItems(name).count(), 0);
}

// A service that stops answering: the calls give up at the deadline instead of
// D-Bus's 25 s, and work again once it answers.
TEST_F(KeychainSecretService, HungServiceFailsAtTheDeadline) {
    const pid_t daemon = pid_t(qEnvironmentVariableIntValue("TALLYO_SECRET_SERVICE_PID"));
    if (daemon <= 0)
        GTEST_SKIP() << "the script did not name the service's process";
    const QString name = account(QStringLiteral("hung"));
    ASSERT_TRUE(keychainAdd(name, "value", KeychainAccessible::afterFirstUnlock));

    SecretServiceKeychain impatient(std::chrono::milliseconds(300));
    {
        ScopedKeychainBackend scope(impatient);
        ASSERT_EQ(kill(daemon, SIGSTOP), 0);
        struct Resume {
            pid_t pid;
            ~Resume() { kill(pid, SIGCONT); }
        } resume{daemon};
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(keychainData(name), std::nullopt);
        EXPECT_FALSE(
            keychainAdd(account(QStringLiteral("new")), "value", KeychainAccessible::afterFirstUnlock));
        keychainSetString(QStringLiteral("lost"), name);
        EXPECT_LT(timer.elapsed(), 10000);
    }
    EXPECT_EQ(keychainData(name), QByteArray("value"));
}

// A desktop whose login keyring does not exist yet (a new account): the first
// item stored makes gnome-keyring ask for the new keyring's password, twice,
// in its own prompt on the display (tests/support/with-secret-service.sh
// --fresh under Xvfb). The user may take their time over it. The call returns
// at once and completes with their answer; the program's events go on
// meanwhile, and no loop is turned beneath the caller.
namespace {

// Spins the program's events until `done` or `ms` have passed.
bool spinUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

// A store through the asynchronous form: how long the call itself took, and
// its answer once it came.
struct Stored {
    qint64 callMs = -1;
    std::optional<bool> stored;
    QElapsedTimer since;
};

std::shared_ptr<Stored> storeAsync(const QString& account, const QByteArray& data, QObject* context) {
    auto result = std::make_shared<Stored>();
    result->since.start();
    keychainAddAsync(account, data, KeychainAccessible::afterFirstUnlock, context,
                     [result](bool stored) { result->stored = stored; });
    result->callMs = result->since.elapsed();
    return result;
}

} // namespace

TEST(KeychainSecretServicePrompt, TheNewKeyringsPromptIsAnsweredWithoutWaitingBeneathTheCaller) {
    if (!KeyringPromptAnswer::freshKeyring())
        GTEST_SKIP() << "needs with-secret-service.sh --fresh under Xvfb";
    ASSERT_EQ(secretServiceUnavailable(), std::string());
    SecretServiceKeychain keychain;
    ScopedKeychainBackend scope(keychain);
    const QString name = QStringLiteral("prompt.test");
    QObject context;

    {
        SCOPED_TRACE("cancelled after the deadline's 5 s");
        KeyringPromptAnswer answer(6, KeyringPromptAnswer::cancel());
        ASSERT_TRUE(answer.started());
        const auto result = storeAsync(name, "first", &context);
        EXPECT_LT(result->callMs, 3000) << "the call waited for the prompt beneath its caller";
        EXPECT_FALSE(result->stored) << "answered before the user did";
        // A write made here meanwhile fails at once rather than wait too.
        QElapsedTimer meanwhile;
        meanwhile.start();
        EXPECT_FALSE(keychain.add(QStringLiteral("meanwhile"), "x", KeychainAccessible::afterFirstUnlock));
        EXPECT_LT(meanwhile.elapsed(), 3000);
        ASSERT_TRUE(spinUntil([&] { return result->stored.has_value(); }, 20000));
        EXPECT_EQ(result->stored, std::optional<bool>(false));
        EXPECT_GE(result->since.elapsed(), 5800) << "the prompt was withdrawn before the user answered";
    }
    {
        SCOPED_TRACE("answered after 8 s, its asker gone meanwhile");
        KeyringPromptAnswer answer(8, KeyringPromptAnswer::newPassword());
        ASSERT_TRUE(answer.started());
        auto gone = std::make_unique<QObject>();
        bool called = false;
        keychainAddAsync(name, "second", KeychainAccessible::afterFirstUnlock, gone.get(),
                         [&called](bool) { called = true; });
        // Behind it, in the order asked.
        const auto result = storeAsync(QStringLiteral("prompt.behind"), "behind", &context);
        EXPECT_LT(result->callMs, 3000);
        gone.reset();
        ASSERT_TRUE(spinUntil([&] { return result->stored.has_value(); }, 30000));
        EXPECT_EQ(result->stored, std::optional<bool>(true));
        EXPECT_GE(result->since.elapsed(), 7800);
        EXPECT_FALSE(called) << "a completion ran for an asker that was gone";
    }
    EXPECT_EQ(keychain.read(name), QByteArray("second"));
    // The keyring made, later items are stored without a prompt, at once.
    const auto later = storeAsync(QStringLiteral("prompt.later"), "third", &context);
    EXPECT_EQ(later->stored, std::optional<bool>(true));

    // Last: an unlock prompt still up when the keychain goes is withdrawn,
    // and its completion is not run.
    ASSERT_TRUE(lockDefaultCollection());
    auto leaving = std::make_unique<SecretServiceKeychain>();
    ScopedKeychainBackend inner(*leaving);
    bool called = false;
    keychainStoreAsync(name, "fourth", KeychainAccessible::afterFirstUnlock, &context,
                       [&called](bool) { called = true; });
    EXPECT_FALSE(called);
    QElapsedTimer shown;
    shown.start();
    // Up on the display before the keychain goes.
    QProcess wait;
    wait.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                           QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                                           QStringLiteral("gcr-prompter")});
    ASSERT_TRUE(wait.waitForFinished(15000));
    QElapsedTimer timer;
    timer.start();
    leaving.reset();
    EXPECT_LT(timer.elapsed(), 3000) << "the prompt held the keychain's end";
    spinUntil([] { return false; }, 300);
    EXPECT_FALSE(called);
}

// The keyring's daemon killed while its prompt shows: the store fails, plainly
// (a refusal, not a result of nothing), and later calls fail at once.
TEST(KeychainSecretServicePromptGone, TheDaemonKilledWhileItsPromptShowsFailsTheStore) {
    if (!KeyringPromptAnswer::freshKeyring())
        GTEST_SKIP() << "needs with-secret-service.sh --fresh under Xvfb";
    ASSERT_EQ(secretServiceUnavailable(), std::string());
    const pid_t daemon = pid_t(qEnvironmentVariableIntValue("TALLYO_SECRET_SERVICE_PID"));
    ASSERT_GT(daemon, 0);
    SecretServiceKeychain keychain;
    ScopedKeychainBackend scope(keychain);
    QObject context;
    const auto result = storeAsync(QStringLiteral("prompt.gone"), "value", &context);
    QProcess wait;
    wait.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                           QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                                           QStringLiteral("gcr-prompter")});
    ASSERT_TRUE(wait.waitForFinished(15000));
    ASSERT_EQ(kill(daemon, SIGKILL), 0);
    ASSERT_TRUE(spinUntil([&] { return result->stored.has_value(); }, 20000));
    EXPECT_EQ(result->stored, std::optional<bool>(false));
}
