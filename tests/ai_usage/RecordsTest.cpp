#include "ai_usage/AIUsageRecords.h"
#include "support/FifoWriter.h"
#include "support/FileMode.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

QDateTime at(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toUTC();
}

TEST(LimitWindowLabel, FromMinutes) {
    const struct {
        double minutes;
        const char* label;
    } cases[] = {
        {0, "Limit"},
        {300, "5-hour window"},
        {1440, "Daily"},
        {10080, "Weekly"},
        {60, "1-hour window"},
        {90, "2-hour window"},
        {20, "0-hour window"},
        {2880, "2-day window"},
        {43200, "30-day window"},
        {-60, "-1-hour window"},
        {1e30, "9223372036854775807-day window"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LimitWindow::labelForMinutes(c.minutes), QString::fromUtf8(c.label)) << c.minutes;
}

TEST(LimitWindowLabel, ShortLabels) {
    const struct {
        const char* label;
        const char* shortLabel;
    } cases[] = {
        {"5-hour window", "5h"},
        {"Weekly", "Wk"},
        {"Daily", "Day"},
        {"Weekly · Opus", "Opus"},
        {"Weekly · Sonnet", "Sonnet"},
        {"12-hour window", "12h"},
        {"7-day window", "7d"},
        {"Limit", "Limit"},
    };
    for (const auto& c : cases)
        EXPECT_EQ((LimitWindow{QString::fromUtf8(c.label), 0, std::nullopt}.shortLabel()),
                  QString::fromUtf8(c.shortLabel));
}

AccountBook sampleBook() {
    AccountBook book;
    book.accounts.append(
        {Provider::claude,
         "work@example.com",
         {QStringLiteral("Max"),
          {{"5-hour window", 42.5, at("2026-03-01T13:00:00.750Z")}, {"Weekly", 10, std::nullopt}},
          at("2026-03-01T08:00:00.250Z"),
          ProviderUsage::Source::cached}});
    book.accounts.append(
        {Provider::codex, "me@example.com", {std::nullopt, {}, std::nullopt, ProviderUsage::Source::log}});
    book.current.insert("codex", {"me@example.com", distantPast()});
    book.current.insert("claude", {"work@example.com", at("2026-03-01T07:00:00Z")});
    return book;
}

TEST(AccountsFile, RoundTripDropsFractionsOfSeconds) {
    TempDir dir;
    const QString folder = dir.file("missing/Jorv");
    const AccountBook book = sampleBook();
    saveBook(folder, book); // creates the folder
    AccountBook expected = book;
    expected.accounts[0].usage.windows[0].resetsAt = at("2026-03-01T13:00:00Z");
    expected.accounts[0].usage.asOf = at("2026-03-01T08:00:00Z");
    EXPECT_EQ(loadBook(folder), expected);
}

TEST(AccountsFile, IsTheOwnersAlone) {
    const ScopedUmask umask;
    TempDir dir;
    const QString folder = dir.file("Jorv");
    saveBook(folder, sampleBook());
    EXPECT_EQ(fileMode(folder), 0700);
    const QString file = QDir(folder).filePath("ai-accounts.json");
    EXPECT_EQ(fileMode(file), 0600);
    setFileMode(file, 0644); // as an earlier run left it
    saveBook(folder, sampleBook());
    EXPECT_EQ(fileMode(file), 0600);
}

TEST(AccountsFile, AbsentMembersAreLeftOut) {
    const QJsonObject usage = toJson(ProviderUsage{
        std::nullopt, {{"Weekly", 3, std::nullopt}}, std::nullopt, ProviderUsage::Source::live});
    EXPECT_FALSE(usage.contains("plan"));
    EXPECT_FALSE(usage.contains("asOf"));
    EXPECT_FALSE(usage["windows"].toArray()[0].toObject().contains("resetsAt"));
}

// A reset a service reported past year 9999 made the whole accounts file
// unreadable on the next start; it is left out, the rest is kept.
TEST(AccountsFile, AMomentTheReaderCannotTakeBackIsLeftOutAndTheFileStaysReadable) {
    TempDir dir;
    const QDateTime far = at("2026-03-01T13:00:00Z").addYears(9000);
    AccountBook book = sampleBook();
    book.accounts[0].usage.windows[0].resetsAt = far;
    book.accounts[0].usage.asOf = far;
    saveBook(dir.path(), book);
    const AccountBook loaded = loadBook(dir.path());
    ASSERT_EQ(loaded.accounts.size(), 2);
    EXPECT_EQ(loaded.accounts[0].usage.windows[0].percent, 42.5);
    EXPECT_EQ(loaded.accounts[0].usage.windows[0].resetsAt, std::nullopt);
    EXPECT_EQ(loaded.accounts[0].usage.asOf, std::nullopt);
    EXPECT_EQ(loaded.current.size(), 2);
}

// One good file, then variants that must each reject the whole file.
TEST(AccountsFile, StrictDecoding) {
    const QByteArray good =
        R"({"accounts":[{"provider":"claude","email":"a@b.c","usage":{"windows":[{"label":"Weekly","percent":5,"resetsAt":"2026-03-01T08:00:00Z"}],"source":"cached","asOf":"2026-03-01T08:00:00Z"}}],"current":{"codex":{"email":"x@y.z","since":"2026-03-01T08:00:00Z"}},"extra":1})";
    const struct {
        const char* name;
        QByteArray from, to;
    } faults[] = {
        {"fractional seconds", "\"resetsAt\":\"2026-03-01T08:00:00Z\"",
         "\"resetsAt\":\"2026-03-01T08:00:00.5Z\""},
        {"source in other case", "\"cached\"", "\"Cached\""},
        {"unknown provider", "\"provider\":\"claude\"", "\"provider\":\"gemini\""},
        {"percent as text", "\"percent\":5", "\"percent\":\"5\""},
        {"missing email", "\"email\":\"a@b.c\",", ""},
        {"offset instead of Z", "\"since\":\"2026-03-01T08:00:00Z\"",
         "\"since\":\"2026-03-01T08:00:00+00:00\""},
        {"current not an object",
         "\"current\":{\"codex\":{\"email\":\"x@y.z\",\"since\":\"2026-03-01T08:00:00Z\"}}",
         "\"current\":[]"},
        {"not JSON", "{\"accounts\"", "{accounts"},
    };
    TempDir dir;
    auto load = [&](const QByteArray& bytes) {
        dir.write("ai-accounts.json", bytes);
        return loadBook(dir.path());
    };
    const AccountBook book = load(good);
    ASSERT_EQ(book.accounts.size(), 1);
    ASSERT_EQ(book.current.size(), 1);
    EXPECT_EQ(book.current.value("codex").email, "x@y.z");
    for (const auto& f : faults) {
        QByteArray bad = good;
        ASSERT_TRUE(bad.contains(f.from)) << f.name;
        bad.replace(f.from, f.to);
        EXPECT_EQ(load(bad), AccountBook{}) << f.name;
    }
}

TEST(AccountsFile, SaveWhereNoFolderCanBeMadeIsQuiet) {
    TempDir dir;
    dir.write("plain-file", "x");
    // A folder below a plain file cannot be made, whoever runs the test.
    saveBook(dir.file("plain-file/Jorv"), sampleBook());
    EXPECT_EQ(dir.read("plain-file"), "x");
    EXPECT_EQ(loadBook(dir.file("plain-file/Jorv")), AccountBook{});
}

TEST(SavedAccount, IdentityAndEquality) {
    SavedAccount a{Provider::claude, "me@x.io", {}};
    SavedAccount b = a;
    b.usage.windows.append({"Weekly", 1, std::nullopt});
    EXPECT_EQ(a.identity(), "claude:me@x.io");
    EXPECT_EQ(a.identity(), b.identity());
    EXPECT_NE(a, b);
}

} // namespace

// The other tools' files are read on the page's workers, which the quit
// waits for: a FIFO in their place (its writer would hand over an account)
// and a file past the bound are not read.
TEST(OtherToolsFiles, OnlyARegularFileWithinTheBoundIsRead) {
    TempDir dir;
    const QByteArray account = R"({"oauthAccount":{"emailAddress":"a@example.com"}})";
    EXPECT_TRUE(readJsonObject(dir.write("claude.json", account)).has_value());

    FifoWriter fifo(dir.file("fifo.json"), account);
    ASSERT_TRUE(fifo.made());
    EXPECT_FALSE(readJsonObject(dir.file("fifo.json")).has_value());

    QFile large(dir.file("auth.json"));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    large.write(account);
    large.write(QByteArray(jsonFileLimit, ' ')); // still a JSON object, one past the bound
    large.close();
    EXPECT_FALSE(readJsonObject(dir.file("auth.json")).has_value());
}
