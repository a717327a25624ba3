/*
 * Tests the owner's password check at two levels, on a real PAM stack with a service and a
 * password file written to a temporary folder. The lower tests call pamCheckPassword directly. The
 * prompt tests start a request, type into the dialog, click its button and wait for the result,
 * which a callback stores in the fixture. The remaining cases cover what can be told before anyone
 * is asked: whether a service exists and whether the account has a usable password.
 */
#include "platform/linux/PamOwnerAuthentication.h"
#include "support/TempDir.h"
#include "support/WidgetTesting.h"
#include "ui/Theme.h"
#include "ui/WindowCard.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <crypt.h>
#include <gtest/gtest.h>

// Xlib's macros come last.
#include "support/X11Client.h"

#include <optional>

namespace {

// A PAM service that accepts one password for one user, from a password
// file the test writes (pam_unix would need a real account).
class PamFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // crypt_r needs this block zeroed before its first use and returns a pointer into it, so
        // the block has to live until the hash is written out.
        crypt_data data{};
        const char* hash = crypt_r("correct horse", "$6$tallyotest$", &data);
        ASSERT_NE(hash, nullptr);
        // One line of the form user:hash. Only "owner" is listed, so any other user fails even
        // with the right password.
        write(dir.path() + QStringLiteral("/passwd"), QByteArray("owner:") + hash + '\n');
        // The file name is the service name. The auth line checks against the password file,
        // without a delay after a failure, and the account line lets through whoever passed it.
        write(dir.path() + QStringLiteral("/tallyo-test"),
              "auth required pam_pwdfile.so nodelay pwdfile=" +
                  (dir.path() + QStringLiteral("/passwd")).toUtf8() + "\naccount required pam_permit.so\n");
    }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The last member is the folder that holds the service file, so the system's own PAM
    // configuration does not come into play.
    PamService service(const QString& user = QStringLiteral("owner")) const {
        return {QStringLiteral("tallyo-test"), user, dir.path()};
    }

    TempDir dir;
};

TEST_F(PamFixture, AcceptsOnlyTheOwnersPassword) {
    // Each refused case differs from the accepted one in a single point: the case of a letter, a
    // trailing space, no password, or another user.
    struct Case {
        const char* user;
        const char* password;
        bool accepted;
    } cases[] = {
        {"owner", "correct horse", true},     {"owner", "correct horsE", false},
        {"owner", "correct horse ", false},   {"owner", "", false},
        {"intruder", "correct horse", false},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, because the check empties the array it is given, whether it
        // accepts the password or not.
        QByteArray password(c.password);
        EXPECT_EQ(pamCheckPassword(service(QString::fromLatin1(c.user)), password), c.accepted)
            << c.user << " / " << c.password;
        EXPECT_TRUE(password.isEmpty()) << "the password is wiped after the check";
    }
}

TEST_F(PamFixture, AMissingServiceAcceptsNothing) {
    // The password, user and folder are the valid ones, so only the unknown service name can cause
    // the refusal.
    QByteArray password("correct horse");
    EXPECT_FALSE(
        pamCheckPassword({QStringLiteral("no-such-service"), QStringLiteral("owner"), dir.path()}, password));
}

class PromptFixture : public PamFixture {
protected:
    void SetUp() override {
        PamFixture::SetUp();
        auth = std::make_unique<PamOwnerAuthentication>(service(), false);
    }
    // The prompt exists as soon as authenticate returns, while the result arrives later through
    // the callback. A test that asks twice has to reset the result in between.
    void ask() {
        auth->authenticate(QStringLiteral("unlock Editor"),
                           [this](OwnerAuthentication::Result r) { result = r; });
        ASSERT_NE(auth->prompt(), nullptr);
    }
    void type(const QString& password) {
        ASSERT_NE(auth->prompt(), nullptr);
        // The field is disabled while an earlier password is being checked, so typing waits until
        // it is open again.
        ASSERT_TRUE(waitUntil([&] { return auth->prompt()->passwordField()->isEnabled(); }, 5000));
        auth->prompt()->passwordField()->setText(password);
        auth->prompt()->unlockButton()->click();
        EXPECT_TRUE(auth->prompt()->passwordField()->text().isEmpty()) << "the field keeps no copy";
    }
    // A check ends in one of two ways: a result is there, or the field is enabled for another try.
    // The prompt may be gone by then, hence the test for null.
    void waitChecked() {
        ASSERT_TRUE(waitUntil(
            [&] { return result || (auth->prompt() && auth->prompt()->passwordField()->isEnabled()); },
            5000));
    }

    std::unique_ptr<PamOwnerAuthentication> auth;
    std::optional<OwnerAuthentication::Result> result;
};

TEST_F(PromptFixture, TheRightPasswordSucceeds) {
    ASSERT_TRUE(auth->canAuthenticate());
    ask();
    type(QStringLiteral("correct horse"));
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 5000));
    EXPECT_EQ(*result, OwnerAuthentication::Result::success);
    EXPECT_EQ(auth->prompt(), nullptr);
}

TEST_F(PromptFixture, AWrongPasswordAsksAgainUntilTheLimit) {
    ask();
    // Covers all attempts but the last. With a limit of 3, attempts 1 and 2 leave the prompt open,
    // and the third, after the loop, ends the request.
    for (int attempt = 1; attempt < PamOwnerAuthentication::maxAttempts; ++attempt) {
        type(QStringLiteral("wrong"));
        waitChecked();
        ASSERT_FALSE(result) << "attempt " << attempt << " still leaves the prompt open";
        EXPECT_EQ(auth->failedAttempts(), attempt);
        EXPECT_FALSE(auth->prompt()->message().isEmpty());
    }
    type(QStringLiteral("wrong"));
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 5000));
    EXPECT_EQ(*result, OwnerAuthentication::Result::failed);
    EXPECT_EQ(auth->prompt(), nullptr);
}

TEST_F(PromptFixture, TheRightPasswordAfterAWrongOneSucceeds) {
    ask();
    type(QStringLiteral("wrong"));
    waitChecked();
    type(QStringLiteral("correct horse"));
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 5000));
    EXPECT_EQ(*result, OwnerAuthentication::Result::success);
}

TEST_F(PromptFixture, ThePromptWearsTheProgramsLookBeforeItShows) {
    QWidget* dressed = nullptr;
    // Starts as true so that a look that is never applied fails the test.
    bool shownWhenDressed = true;
    OwnerAuthentication::setWindowLook([&](QWidget& window) {
        dressed = &window;
        shownWhenDressed = window.isVisible();
        WindowCard::dress(window, Theme::sheetGround);
    });
    ask();
    // The look is set for the whole class and refers to local variables here, so it has to be
    // cleared before the test returns.
    OwnerAuthentication::setWindowLook({});
    EXPECT_EQ(dressed, auth->prompt());
    EXPECT_FALSE(shownWhenDressed);
    EXPECT_TRUE(auth->prompt()->windowFlags().testFlag(Qt::FramelessWindowHint));
    widgettest::render(*auth->prompt(), QStringLiteral("apps"), QStringLiteral("owner-prompt"));
    auth->prompt()->close();
}

TEST_F(PromptFixture, ClosingThePromptCancelsAndASecondRequestIsTurnedAway) {
    ask();
    std::optional<OwnerAuthentication::Result> second;
    auth->authenticate(QStringLiteral("unlock Other"), [&](OwnerAuthentication::Result r) { second = r; });
    // Checked without waiting: the refusal reaches the callback before authenticate returns, and
    // the first request stays open.
    EXPECT_EQ(second, OwnerAuthentication::Result::cancelled);
    EXPECT_FALSE(result);
    auth->prompt()->close();
    EXPECT_EQ(result, OwnerAuthentication::Result::cancelled);
    // A new request opens a fresh prompt with a fresh count.
    result.reset();
    ask();
    EXPECT_EQ(auth->failedAttempts(), 0);
}

TEST_F(PamFixture, WithoutAServiceFileNobodyCanBeAsked) {
    PamOwnerAuthentication auth(
        {QStringLiteral("absent"), QStringLiteral("owner"), dir.path() + QStringLiteral("/none")}, false);
    EXPECT_FALSE(auth.canAuthenticate());
    std::optional<OwnerAuthentication::Result> result;
    auth.authenticate(QStringLiteral("unlock Editor"), [&](OwnerAuthentication::Result r) { result = r; });
    // The answer may come after authenticate has returned, so the test handles events until it is
    // there.
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, OwnerAuthentication::Result::unavailable);
}

} // namespace

namespace {

// `passwd -S` tells whether the account can be checked at all: a locked or
// passwordless login fails every try, so no vault should wait on it.
TEST(OwnerSecret, PasswdStatusSaysWhetherAPasswordCanBeChecked) {
    // The second word decides: P and PS mean usable, L, LK and NP not. Text without such a status
    // gives no value, which is kept apart from false because it means unknown.
    const struct {
        const char* line;
        std::optional<bool> usable;
    } cases[] = {
        {"sam P 2026-12-01 0 99999 7 -1\n", true},   {"sam PS 2026-12-01 0 99999 7 -1", true},
        {"root L 2025-05-20 0 99999 7 -1\n", false}, {"sam LK 2025-05-20 0 99999 7 -1", false},
        {"guest NP 2025-05-20 0 99999 7 -1", false}, {"", std::nullopt},
        {"passwd: unknown option", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(passwordUsable(QByteArray(c.line)), c.usable) << c.line;
}

// A test's own PAM service is not the account's login: nothing to tell there.
TEST_F(PamFixture, AServiceOfItsOwnIsTakenAsHavingASecret) {
    // The answer is given without trying a password; below, a service whose file is missing has no
    // secret.
    PamOwnerAuthentication auth(service(), false);
    EXPECT_TRUE(auth.hasSecret());
    PamOwnerAuthentication none({QStringLiteral("absent"), QStringLiteral("owner"), dir.path() + "/none"},
                                false);
    EXPECT_FALSE(none.hasSecret());
}

} // namespace
