/*
 * Checks two things around program start: a command-line argument that unregisters the login item,
 * and a settings copy from one defaults domain into another that a stored flag limits to one run.
 * The argument tests hand argument lists to handlesUnregisterArgument with a fake login item that
 * counts its calls. The Migration tests seed a fake defaults object, call migrateDefaultsFromJorv
 * and read back its values and write count. The last test repeats the copy over INI files in a
 * temporary directory.
 */
#include "app/App.h"
#include "platform/linux/QSettingsUserDefaults.h"
#include "support/FakeLoginItem.h"
#include "support/FakeUserDefaults.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// The copy goes into tallyo's settings and reads from the domain named by jorv; the comparison
// with the first identifier is exact, as the case-changed one further down shows.
const QString tallyo = QStringLiteral("app.tallyo.mac");
const QString jorv = QStringLiteral("app.jorv.mac");

TEST(UnregisterArgument, IsFoundAnywhereAsAWholeArgument) {
    struct Case {
        QStringList arguments;
        bool handled;
    };
    // The argument may come last or in the middle of the list, but must match in full: an added
    // "=1", upper case or a leading space each make it a different argument.
    const Case cases[] = {
        {{QStringLiteral("tallyo"), QStringLiteral("--unregister-login-item")}, true},
        {{QStringLiteral("tallyo"), QStringLiteral("a.n2n"), QStringLiteral("--unregister-login-item"),
          QStringLiteral("b")},
         true},
        {{QStringLiteral("tallyo")}, false},
        {{QStringLiteral("tallyo"), QStringLiteral("--unregister-login-item=1")}, false},
        {{QStringLiteral("tallyo"), QStringLiteral("--UNREGISTER-LOGIN-ITEM")}, false},
        {{QStringLiteral("tallyo"), QStringLiteral(" --unregister-login-item")}, false},
    };
    for (const Case& c : cases) {
        // A new fake for each case starts the counters at zero, so a count of 1 can only come from
        // this case.
        FakeLoginItem item;
        item.current = LoginItem::Status::enabled;
        EXPECT_EQ(handlesUnregisterArgument(c.arguments, item), c.handled)
            << c.arguments.join(' ').toStdString();
        EXPECT_EQ(item.unregisterCalls, c.handled ? 1 : 0);
        EXPECT_EQ(item.registerCalls, 0);
    }
}

TEST(UnregisterArgument, AFailureIsDropped) {
    FakeLoginItem item;
    item.behaviour = FakeLoginItem::Behaviour::refuse;
    // The argument counts as handled although the fake refuses, and the single call shows there is
    // no second try. It is also found as the very first element, with no program name before it.
    EXPECT_TRUE(handlesUnregisterArgument({QStringLiteral("--unregister-login-item")}, item));
    EXPECT_EQ(item.unregisterCalls, 1);
}

class Migration : public ::testing::Test {
protected:
    FakeUserDefaults defaults;
};

TEST_F(Migration, CopiesMissingKeysAndKeepsCurrentValues) {
    // These current values are false, 0 and a null string on purpose. A key that exists wins
    // whatever it holds, so disk.count stays 0 and does not become 7, while cleared.bytes is
    // absent here and takes over 123456.
    defaults.values = {{QStringLiteral("displays.keys"), false},
                       {QStringLiteral("disk.count"), 0},
                       {QStringLiteral("note"), QString()}};
    defaults.domains[jorv] = {{QStringLiteral("displays.keys"), true},
                              {QStringLiteral("disk.count"), 7},
                              {QStringLiteral("note"), QStringLiteral("old")},
                              {QStringLiteral("cleared.bytes"), 123456}};
    migrateDefaultsFromJorv(defaults, tallyo);
    EXPECT_EQ(defaults.values.value(QStringLiteral("displays.keys")), false);
    EXPECT_EQ(defaults.values.value(QStringLiteral("disk.count")), 0);
    EXPECT_EQ(defaults.values.value(QStringLiteral("note")), QString());
    EXPECT_EQ(defaults.values.value(QStringLiteral("cleared.bytes")), 123456);
    EXPECT_EQ(defaults.values.value(QStringLiteral("migratedFromJorv")), true);
    // The earlier domain itself is left as it was.
    EXPECT_EQ(defaults.domains[jorv].value(QStringLiteral("displays.keys")), true);
}

TEST_F(Migration, RunsOnceEvenWithoutAnEarlierDomain) {
    // With nothing to copy, the flag is still written and is the only key. A domain that turns up
    // afterwards is therefore ignored by the second call.
    migrateDefaultsFromJorv(defaults, tallyo);
    EXPECT_EQ(defaults.values, (QVariantMap{{QStringLiteral("migratedFromJorv"), true}}));

    defaults.domains[jorv] = {{QStringLiteral("snap.on"), true}};
    migrateDefaultsFromJorv(defaults, tallyo);
    EXPECT_FALSE(defaults.values.contains(QStringLiteral("snap.on")));
}

TEST_F(Migration, OtherIdentifiersLeaveEverythingAlone) {
    defaults.domains[jorv] = {{QStringLiteral("snap.on"), true}};
    // No identifier, a different one, the source domain's own and one in another case must all do
    // nothing. The loop shares one defaults object, so a single stray write, even of the flag,
    // fails its own round and those after it.
    for (const std::optional<QString>& identifier :
         {std::optional<QString>(), std::optional(QStringLiteral("app.tallyo.dev")), std::optional(jorv),
          std::optional(QStringLiteral("APP.TALLYO.MAC"))}) {
        migrateDefaultsFromJorv(defaults, identifier);
        EXPECT_TRUE(defaults.values.isEmpty()) << identifier.value_or(QStringLiteral("(none)")).toStdString();
        EXPECT_EQ(defaults.writes, 0);
    }
}

TEST_F(Migration, AFlagSetToFalseStillMigrates) {
    // For the flag the value counts and not its presence, unlike the copied keys, where a stored
    // false blocks the copy.
    defaults.values = {{QStringLiteral("migratedFromJorv"), false}};
    defaults.domains[jorv] = {{QStringLiteral("snap.on"), true}};
    migrateDefaultsFromJorv(defaults, tallyo);
    EXPECT_EQ(defaults.values.value(QStringLiteral("snap.on")), true);
    EXPECT_EQ(defaults.values.value(QStringLiteral("migratedFromJorv")), true);
}

// The same through the settings files, as the program keeps them.
TEST(MigrationFiles, CopiesBetweenDomainFiles) {
    TempDir config;
    {
        // The block ends the life of this QSettings, whose destructor writes pending changes,
        // before the migration looks for the file.
        QSettings earlier(QSettingsUserDefaults::domainFile(config.path(), jorv), QSettings::IniFormat);
        earlier.setValue(QStringLiteral("displays.keys"), true);
        earlier.setValue(QStringLiteral("cleared.bytes"), 99);
    }
    {
        QSettingsUserDefaults current(config.path(), tallyo);
        current.setBool(QStringLiteral("displays.keys"), false);
        migrateDefaultsFromJorv(current, tallyo);
    }
    QSettingsUserDefaults reopened(config.path(), tallyo);
    EXPECT_FALSE(reopened.boolValue(QStringLiteral("displays.keys")));
    // INI files keep values as text, so toInt compares the number whichever type the variant
    // carries.
    EXPECT_EQ(reopened.object(QStringLiteral("cleared.bytes"))->toInt(), 99);
    EXPECT_TRUE(reopened.boolValue(QStringLiteral("migratedFromJorv")));
    // Two keys went into the earlier file and two must remain: the migration neither removes what
    // it copied nor leaves its flag there.
    EXPECT_EQ(QSettings(QSettingsUserDefaults::domainFile(config.path(), jorv), QSettings::IniFormat)
                  .allKeys()
                  .size(),
              2);
}

} // namespace
