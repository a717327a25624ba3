/*
 * Checks a settings store that keeps each domain in an INI file of its own, and the move of an
 * earlier settings file to a new path. Each case works in a temporary folder, and a second store
 * opened on the same folder shows what really reached the disk. The move takes the earlier and the
 * current path, reports an outcome and where the earlier file is kept, and is repeated in several
 * tests to stand for a later start. Once a file stands at the current path, a further move is
 * expected to report nothing, though it may still tighten permissions.
 */
#include "platform/linux/QSettingsUserDefaults.h"
#include "support/FileMode.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

TEST(QSettingsUserDefaults, KeepsEachDomainInItsOwnFile) {
    TempDir config;
    QSettingsUserDefaults defaults(config.path(), QStringLiteral("app.tallyo.mac"));
    // The file name is the domain with .conf added, inside the folder given to the constructor.
    EXPECT_EQ(defaults.fileName(), config.file(QStringLiteral("app.tallyo.mac.conf")));
    defaults.setObject(QStringLiteral("displays.keys"), true);
    EXPECT_TRUE(QFileInfo::exists(defaults.fileName())); // written at once
    EXPECT_FALSE(QFileInfo::exists(config.file(QStringLiteral("app.jorv.mac.conf"))));
}

TEST(QSettingsUserDefaults, FalseZeroAndEmptyAreStoredValues) {
    TempDir config;
    {
        // The scope destroys this store before the next one opens, so the checks below read from
        // the file and not from this object's memory.
        QSettingsUserDefaults defaults(config.path(), QStringLiteral("app.tallyo.mac"));
        defaults.setBool(QStringLiteral("flag"), false);
        defaults.setObject(QStringLiteral("count"), 0);
        // A null string has to come back as a stored value too, and not be taken for a key that
        // was never set.
        defaults.setObject(QStringLiteral("text"), QString());
    }
    QSettingsUserDefaults defaults(config.path(), QStringLiteral("app.tallyo.mac"));
    // Testing the result of object() asks whether the key is stored, not whether its value is
    // true: flag holds false and still passes.
    for (const char* key : {"flag", "count", "text"})
        EXPECT_TRUE(defaults.object(QString::fromLatin1(key))) << key;
    EXPECT_FALSE(defaults.object(QStringLiteral("absent")));
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("flag")));
    // boolValue gives false both for a stored false and for an absent key; only object() tells
    // them apart.
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("absent")));
    defaults.setBool(QStringLiteral("flag"), true);
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("flag")));

    defaults.removeObject(QStringLiteral("count"));
    // Removing a key that was never stored is allowed and changes nothing.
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
    // The store is opened for one domain and reads another by name, without a second store. Keys
    // come back flat, with the dot as part of the name.
    const QVariantMap domain = defaults.persistentDomain(QStringLiteral("app.jorv.mac"));
    EXPECT_EQ(domain.size(), 2);
    EXPECT_TRUE(domain.value(QStringLiteral("snap.on")).toBool());
    EXPECT_EQ(domain.value(QStringLiteral("cleared.bytes")).toInt(), 42);
    // A domain without a file gives an empty map, not an error.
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
        // Checked while the store is still open, so the mode has to be right from the write itself
        // and not from some step at closing.
        EXPECT_EQ(fileMode(defaults.fileName()), 0600);
        setFileMode(defaults.fileName(), 0644);
    }
    QSettingsUserDefaults defaults(config.path(), QStringLiteral("app.tallyo.mac"));
    // A removal is a write as well, and it has to bring the 0644 set above back to 0600.
    defaults.removeObject(QStringLiteral("userName"));
    EXPECT_EQ(fileMode(defaults.fileName()), 0600);
    EXPECT_FALSE(defaults.object(QStringLiteral("userName")));
}

TEST(QSettingsUserDefaults, ADomainNameIsNeverAPath) {
    TempDir config;
    // This file lies one level above the store's folder. A store that simply joined names to its
    // folder would turn ../outside into this path and return the secret key.
    config.write(QStringLiteral("outside.conf"), "[General]\nsecret=1\n");
    QSettingsUserDefaults defaults(config.file(QStringLiteral("defaults")), QStringLiteral("app.tallyo.mac"));
    // The names cover a step upwards, an absolute path, no name at all and the two dot entries;
    // each has to give an empty map.
    for (const char* name : {"../outside", "/etc/passwd", "", ".", ".."})
        EXPECT_TRUE(defaults.persistentDomain(QString::fromLatin1(name)).isEmpty()) << name;
}

// The settings of an earlier version, with values of several kinds.
const QByteArray earlierSettings = "[General]\n"
                                   "migratedFromJorv=true\n"
                                   "launchedBefore=false\n"
                                   "n2nRelay=wss://relay.example/n2n\n"
                                   "ai.resetShown=@Variant(\\0\\0\\0\\x10\\0%\\x80\\xf3\\x1\\xa4\\xcb\\x80\\x1)\n"
                                   "\n"
                                   "[snap]\n"
                                   "count=3\n";

TEST(SettingsMove, TheFirstStartMovesTheEarlierFileWhole) {
    TempDir config;
    const QString earlier = config.write(QStringLiteral("app.tallyo.mac.conf"), earlierSettings);
    const QString current = QSettingsUserDefaults::settingsFile(config.path());
    EXPECT_EQ(current, config.file(QStringLiteral("tallyo/tallyo.conf")));
    EXPECT_EQ(QSettingsUserDefaults::earlierSettingsFile(config.path()), earlier);
    // Read before the move, because the earlier path is gone afterwards. The loop at the end
    // compares the moved file with this map.
    const QVariantMap before = QSettingsUserDefaults(config.path(), QStringLiteral("app.tallyo.mac"))
                                   .persistentDomain(QStringLiteral("app.tallyo.mac"));
    // Four keys in [General] and one in [snap] make five; a key inside a group counts like the
    // others.
    ASSERT_EQ(before.size(), 5);

    const QSettingsUserDefaults::Move move = QSettingsUserDefaults::moveEarlierSettings(earlier, current);
    EXPECT_EQ(move.outcome, QSettingsUserDefaults::Move::Outcome::moved);
    EXPECT_EQ(move.keptAt, earlier + QStringLiteral(".migrated"));
    // Kept under its new name, byte for byte; nothing at the old one.
    EXPECT_FALSE(QFileInfo::exists(earlier));
    EXPECT_EQ(config.read(QStringLiteral("app.tallyo.mac.conf.migrated")), earlierSettings);
    EXPECT_EQ(config.read(QStringLiteral("tallyo/tallyo.conf")), earlierSettings);
    // In Qt's permission flags the two lowest hex digits stand for group and others, so masking
    // with 0x0077 must leave nothing.
    EXPECT_EQ(QFileInfo(current).permissions() & 0x0077, QFile::Permissions());

    // Every value reads back the same from the new file.
    QSettingsUserDefaults defaults(QSettingsUserDefaults::InFile{current, config.path()});
    EXPECT_EQ(defaults.fileName(), current);
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // Has to be fatal, because the next line dereferences the result.
        ASSERT_TRUE(defaults.object(it.key()));
        EXPECT_EQ(*defaults.object(it.key()), it.value());
    }
    // Another domain is still read from the config folder.
    config.write(QStringLiteral("app.jorv.mac.conf"), "[General]\nold=1\n");
    EXPECT_EQ(defaults.persistentDomain(QStringLiteral("app.jorv.mac")).value(QStringLiteral("old")).toInt(), 1);
}

// The folder was made with the umask's mode and the kept file kept its own;
// a later start tightens what an earlier one left.
TEST(SettingsMove, TheFolderAndTheKeptFileAreTheUsersAloneFromTheMoveAndOnLaterStarts) {
    const ScopedUmask umask;
    TempDir config;
    const QString earlier = config.write(QStringLiteral("app.tallyo.mac.conf"), earlierSettings);
    // Starts out readable by everyone, so that the 0600 found on the kept file must come from the
    // move.
    setFileMode(earlier, 0644);
    const QString current = QSettingsUserDefaults::settingsFile(config.path());
    ASSERT_EQ(QSettingsUserDefaults::moveEarlierSettings(earlier, current).outcome,
              QSettingsUserDefaults::Move::Outcome::moved);
    EXPECT_EQ(fileMode(config.file(QStringLiteral("tallyo"))), 0700);
    EXPECT_EQ(fileMode(earlier + QStringLiteral(".migrated")), 0600);

    // Both are loosened again to show that the next call repairs them, although it has nothing
    // left to move.
    setFileMode(config.file(QStringLiteral("tallyo")), 0755);
    setFileMode(earlier + QStringLiteral(".migrated"), 0644);
    // Kept files with a number after .migrated are tightened in the same way as the first one.
    const QString second = config.write(QStringLiteral("app.tallyo.mac.conf.migrated.2"), "[General]\n");
    setFileMode(second, 0644);
    // A link among the kept names is not followed.
    const QString outside = config.write(QStringLiteral("elsewhere.conf"), "[General]\n");
    setFileMode(outside, 0644);
    // Changing a mode through a link changes its target, so following this one would turn the file
    // outside from 0644 to 0600.
    ASSERT_TRUE(QFile::link(outside, earlier + QStringLiteral(".migrated.3")));
    // The outcome speaks of the move alone; the modes checked below were still put right by this
    // call.
    EXPECT_EQ(QSettingsUserDefaults::moveEarlierSettings(earlier, current).outcome,
              QSettingsUserDefaults::Move::Outcome::nothing);
    EXPECT_EQ(fileMode(config.file(QStringLiteral("tallyo"))), 0700);
    EXPECT_EQ(fileMode(earlier + QStringLiteral(".migrated")), 0600);
    EXPECT_EQ(fileMode(second), 0600);
    EXPECT_EQ(fileMode(outside), 0644);
}

// A huge earlier file was copied whole and then read on every start; left
// where it was, it also stayed readable by everyone.
TEST(SettingsMove, AnEarlierFileTooLargeForSettingsIsKeptAsideAsPrivateAndToldOnce) {
    TempDir config;
    const QString earlier = config.file(QStringLiteral("app.tallyo.mac.conf"));
    {
        // The scope closes the file, so its full size is on disk before the move looks at it.
        QFile file(earlier);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(earlierSettings);
        // The file begins with valid settings and is stretched to one byte over the limit, so its
        // size is the one reason to refuse it.
        ASSERT_TRUE(file.resize(QSettingsUserDefaults::maxEarlierBytes + 1));
    }
    setFileMode(earlier, 0644);
    const QString current = QSettingsUserDefaults::settingsFile(config.path());
    const QSettingsUserDefaults::Move move = QSettingsUserDefaults::moveEarlierSettings(earlier, current);
    // The same outcome as for a file that cannot be opened, but here keptAt names the .migrated
    // path, since a file that is merely too large can be renamed.
    EXPECT_EQ(move.outcome, QSettingsUserDefaults::Move::Outcome::unreadable);
    const QString aside = earlier + QStringLiteral(".migrated");
    EXPECT_EQ(move.keptAt, aside);
    EXPECT_TRUE(QSettingsUserDefaults::unreadableNotice(move.keptAt).endsWith(aside));
    EXPECT_FALSE(QFileInfo::exists(earlier));
    // Set aside whole: nothing was cut off to fit the limit.
    EXPECT_EQ(QFileInfo(aside).size(), QSettingsUserDefaults::maxEarlierBytes + 1);
    EXPECT_EQ(fileMode(aside), 0600);
    // None of the large content may reach the current path, where it would be read on each start.
    EXPECT_EQ(QFileInfo(current).size(), 0);
    // The second call stays silent, so the notice is given once.
    EXPECT_EQ(QSettingsUserDefaults::moveEarlierSettings(earlier, current).outcome,
              QSettingsUserDefaults::Move::Outcome::nothing);
}

TEST(SettingsMove, ALaterStartLeavesBothFilesAlone) {
    TempDir config;
    const QString earlier = config.write(QStringLiteral("app.tallyo.mac.conf"), earlierSettings);
    const QString current = QSettingsUserDefaults::settingsFile(config.path());
    ASSERT_EQ(QSettingsUserDefaults::moveEarlierSettings(earlier, current).outcome,
              QSettingsUserDefaults::Move::Outcome::moved);
    {
        // Changes a value after the move, so that a second copy of the earlier file would show up
        // as a difference in the bytes.
        QSettingsUserDefaults defaults(QSettingsUserDefaults::InFile{current, config.path()});
        defaults.setObject(QStringLiteral("n2nRelay"), QStringLiteral("wss://changed.example"));
    }
    const QByteArray changed = config.read(QStringLiteral("tallyo/tallyo.conf"));

    // Nothing to move the second time, and an earlier file that appears again
    // (an older copy run meanwhile) does not replace the current settings.
    EXPECT_EQ(QSettingsUserDefaults::moveEarlierSettings(earlier, current).outcome,
              QSettingsUserDefaults::Move::Outcome::nothing);
    // Stands for an older copy of the program writing its file again. It has to stay at its own
    // path with its own content, and the .migrated file from the first move must not be
    // overwritten by it.
    config.write(QStringLiteral("app.tallyo.mac.conf"), "[General]\nn2nRelay=wss://stale.example\n");
    EXPECT_EQ(QSettingsUserDefaults::moveEarlierSettings(earlier, current).outcome,
              QSettingsUserDefaults::Move::Outcome::nothing);
    EXPECT_EQ(config.read(QStringLiteral("tallyo/tallyo.conf")), changed);
    EXPECT_EQ(config.read(QStringLiteral("app.tallyo.mac.conf")), "[General]\nn2nRelay=wss://stale.example\n");
    EXPECT_EQ(config.read(QStringLiteral("app.tallyo.mac.conf.migrated")), earlierSettings);
}

TEST(SettingsMove, NoEarlierFileMovesNothing) {
    TempDir config;
    const QString current = QSettingsUserDefaults::settingsFile(config.path());
    EXPECT_EQ(QSettingsUserDefaults::moveEarlierSettings(QSettingsUserDefaults::earlierSettingsFile(config.path()),
                                                         current)
                  .outcome,
              QSettingsUserDefaults::Move::Outcome::nothing);
    // With no earlier file, not even an empty current one is made, unlike after an earlier file
    // that could not be read.
    EXPECT_FALSE(QFileInfo::exists(current));
}

// An earlier file that cannot be read stays exactly where and as it is; the
// move says where once, and a later start says nothing more.
TEST(SettingsMove, AnUnreadableEarlierFileIsKeptAndToldOnce) {
    // Each case brings a function that makes the obstacle in a fresh folder and returns its path,
    // so the same checks run on both.
    const struct {
        const char* what;
        std::function<QString(const TempDir&)> make;
    } cases[] = {
        {"not readable",
         [](const TempDir& config) {
             const QString file = config.write(QStringLiteral("app.tallyo.mac.conf"), earlierSettings);
             // With no permission bits left, an ordinary user cannot open the file, though its
             // folder still lists it.
             QFile::setPermissions(file, QFileDevice::Permissions());
             return file;
         }},
        {"a folder", [](const TempDir& config) {
             const QString folder = config.file(QStringLiteral("app.tallyo.mac.conf"));
             QDir().mkpath(folder);
             return folder;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir config;
        const QString earlier = c.make(config);
        // The isFile test keeps the folder case from being skipped here.
        if (QFile file(earlier); QFileInfo(earlier).isFile() && file.open(QIODevice::ReadOnly))
            continue; // permissions do not keep this user (root) from reading a file
        const QString current = QSettingsUserDefaults::settingsFile(config.path());

        const QSettingsUserDefaults::Move move = QSettingsUserDefaults::moveEarlierSettings(earlier, current);
        EXPECT_EQ(move.outcome, QSettingsUserDefaults::Move::Outcome::unreadable);
        // Nothing is renamed, so the path told to the user is the earlier path itself, and no
        // .migrated name appears.
        EXPECT_EQ(move.keptAt, earlier);
        EXPECT_TRUE(QSettingsUserDefaults::unreadableNotice(move.keptAt).endsWith(earlier));
        EXPECT_TRUE(QFileInfo::exists(earlier));
        EXPECT_FALSE(QFileInfo::exists(earlier + QStringLiteral(".migrated")));
        // A file stands at the current path although no settings were carried over, and the next
        // call reports nothing.
        EXPECT_TRUE(QFileInfo(current).isFile());

        EXPECT_EQ(QSettingsUserDefaults::moveEarlierSettings(earlier, current).outcome,
                  QSettingsUserDefaults::Move::Outcome::nothing);
        // The owner gets access back so that the bytes can be compared; the execute bit is what
        // lets a folder be entered.
        QFile::setPermissions(earlier, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Only the case that made a regular file has content to compare.
        if (QFileInfo(earlier).isFile()) {
            EXPECT_EQ(config.read(QStringLiteral("app.tallyo.mac.conf")), earlierSettings);
        }
    }
}

} // namespace
