#include "platform/linux/QSettingsUserDefaults.h"
#include "support/FileMode.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace {

TEST(QSettingsUserDefaults, KeepsEachDomainInItsOwnFile) {
    TempDir config;
    QSettingsUserDefaults defaults(config.path(), QStringLiteral("app.tallyo.mac"));
    EXPECT_EQ(defaults.fileName(), config.file(QStringLiteral("app.tallyo.mac.conf")));
    defaults.setObject(QStringLiteral("displays.keys"), true);
    EXPECT_TRUE(QFileInfo::exists(defaults.fileName())); // written at once
    EXPECT_FALSE(QFileInfo::exists(config.file(QStringLiteral("app.jorv.mac.conf"))));
}

TEST(QSettingsUserDefaults, FalseZeroAndEmptyAreStoredValues) {
    TempDir config;
    {
        QSettingsUserDefaults defaults(config.path(), QStringLiteral("app.tallyo.mac"));
        defaults.setBool(QStringLiteral("flag"), false);
        defaults.setObject(QStringLiteral("count"), 0);
        defaults.setObject(QStringLiteral("text"), QString());
    }
    QSettingsUserDefaults defaults(config.path(), QStringLiteral("app.tallyo.mac"));
    for (const char* key : {"flag", "count", "text"})
        EXPECT_TRUE(defaults.object(QString::fromLatin1(key))) << key;
    EXPECT_FALSE(defaults.object(QStringLiteral("absent")));
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("flag")));
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("absent")));
    defaults.setBool(QStringLiteral("flag"), true);
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("flag")));

    defaults.removeObject(QStringLiteral("count"));
    defaults.removeObject(QStringLiteral("absent"));
    EXPECT_FALSE(defaults.object(QStringLiteral("count")));
}

TEST(QSettingsUserDefaults, ReadsAnotherDomain) {
    TempDir config;
    {
        QSettingsUserDefaults earlier(config.path(), QStringLiteral("app.jorv.mac"));
        earlier.setObject(QStringLiteral("snap.on"), true);
        earlier.setObject(QStringLiteral("cleared.bytes"), 42);
    }
    QSettingsUserDefaults defaults(config.path(), QStringLiteral("app.tallyo.mac"));
    const QVariantMap domain = defaults.persistentDomain(QStringLiteral("app.jorv.mac"));
    EXPECT_EQ(domain.size(), 2);
    EXPECT_TRUE(domain.value(QStringLiteral("snap.on")).toBool());
    EXPECT_EQ(domain.value(QStringLiteral("cleared.bytes")).toInt(), 42);
    EXPECT_TRUE(defaults.persistentDomain(QStringLiteral("app.none.mac")).isEmpty());
}

// The settings hold the user's choices and names: the file is the owner's
// alone from its first write, also one an earlier run left open.
TEST(QSettingsUserDefaults, TheFileIsTheOwnersAlone) {
    const ScopedUmask umask;
    TempDir config;
    {
        QSettingsUserDefaults defaults(config.path(), QStringLiteral("app.tallyo.mac"));
        defaults.setObject(QStringLiteral("userName"), QStringLiteral("Ana"));
        EXPECT_EQ(fileMode(defaults.fileName()), 0600);
        setFileMode(defaults.fileName(), 0644);
    }
    QSettingsUserDefaults defaults(config.path(), QStringLiteral("app.tallyo.mac"));
    defaults.removeObject(QStringLiteral("userName"));
    EXPECT_EQ(fileMode(defaults.fileName()), 0600);
    EXPECT_FALSE(defaults.object(QStringLiteral("userName")));
}

TEST(QSettingsUserDefaults, ADomainNameIsNeverAPath) {
    TempDir config;
    config.write(QStringLiteral("outside.conf"), "[General]\nsecret=1\n");
    QSettingsUserDefaults defaults(config.file(QStringLiteral("defaults")), QStringLiteral("app.tallyo.mac"));
    for (const char* name : {"../outside", "/etc/passwd", "", ".", ".."})
        EXPECT_TRUE(defaults.persistentDomain(QString::fromLatin1(name)).isEmpty()) << name;
}

} // namespace
