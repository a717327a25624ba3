#include "platform/linux/desktop/SecretServiceLookup.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <libsecret/secret.h>

#include <signal.h>

// Against the private Secret Service of tests/support/with-secret-service.sh
// only; skipped elsewhere, so the user's keyring is never read.

namespace {

bool insidePrivateService() {
    return qEnvironmentVariable("TALLYO_TEST_SECRET_SERVICE") == u"1";
}

// Stores an item as another tool would: its own schema, a "service" attribute.
void storeForeign(const char* service, const char* secret) {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.example.OtherTool";
        s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    GError* error = nullptr;
    ASSERT_TRUE(secret_password_store_sync(&schema, SECRET_COLLECTION_DEFAULT, service, secret, nullptr,
                                           &error, "service", service, nullptr));
    g_clear_error(&error);
}

class SecretServiceLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!insidePrivateService())
            GTEST_SKIP() << "needs the private Secret Service of tests/support/with-secret-service.sh";
    }
};

TEST_F(SecretServiceLookupTest, ListsByPrefixAndReads) {
    storeForeign("Claude Code-credentials", R"({"claudeAiOauth":{"accessToken":"a"}})");
    storeForeign("Claude Code-credentials-2", "second");
    storeForeign("Something else", "no");
    SecretServiceLookup lookup(std::chrono::seconds(5));
    const auto items = lookup.list("service", "Claude Code-credentials");
    ASSERT_TRUE(items);
    QStringList names;
    for (const auto& item : *items) {
        names << item.value;
        EXPECT_TRUE(item.modified);
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{"Claude Code-credentials", "Claude Code-credentials-2"}));
    const auto secret = lookup.read("service", "Claude Code-credentials-2");
    EXPECT_EQ(secret.status, ForeignSecrets::Status::found);
    EXPECT_EQ(secret.bytes, "second");
    EXPECT_EQ(lookup.read("service", "Claude Code-credentials-missing").status,
              ForeignSecrets::Status::missing);
}

// A keyring that does not answer (an unlock prompt nobody answers, a hung
// daemon) is a refusal once the deadline passes, not a wait without end.
TEST_F(SecretServiceLookupTest, AStalledKeyringIsRefusedInTime) {
    storeForeign("Claude Code-credentials", "x");
    const pid_t daemon = pid_t(qEnvironmentVariable("TALLYO_SECRET_SERVICE_PID").toLongLong());
    ASSERT_GT(daemon, 0);
    SecretServiceLookup lookup(std::chrono::milliseconds(400));
    ASSERT_EQ(kill(daemon, SIGSTOP), 0);
    struct Resume {
        pid_t pid;
        ~Resume() { kill(pid, SIGCONT); }
    } resume{daemon};
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(lookup.read("service", "Claude Code-credentials").status, ForeignSecrets::Status::refused);
    EXPECT_EQ(lookup.list("service", "Claude Code-credentials"), std::nullopt);
    EXPECT_LT(timer.elapsed(), 8000);
}

} // namespace
