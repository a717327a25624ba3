/*
 * Checks the disk engine's decisions one at a time, without running a full scan. Rules turns a
 * path and its parent's frame into a new frame, so folder cases are built by stepping down from
 * the home folder as a walk would. The remaining tests cover the steps after that: keeping the
 * largest items, choosing folders that do not overlap, and merging the walkers' partial results
 * into one report. Only the marker files for build folders have to exist on disk; most other paths
 * are just strings.
 */
#include "disk/DiskEngine.h"

#include "DiskTesting.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using DiskEngine::Frame;
using DiskEngine::Places;
using DiskEngine::Rules;

namespace {

// Classifies `relative` below the home folder the way the walk does: every
// folder from the home folder down, each with its parent's frame.
Frame classify(const Rules& rules, const QString& home, const QString& relative) {
    // A null parent at depth 0 marks a root. Each later folder gets its parent's frame, because
    // states such as claimed and package pass downwards. For "web/build" the calls are home at 0,
    // web at 1 and build at 2, and only the last frame is returned.
    Frame frame = rules.frame(home, 0, nullptr);
    QString path = home;
    int depth = 0;
    for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + part;
        const Frame parent = frame;
        frame = rules.frame(path, ++depth, &parent);
    }
    return frame;
}

// One folder and the frame expected for it. No group means that the folder is not a cleanup item
// itself; claimed means that it is already covered by something above it or is left out. The last
// three default to false, so most rows can omit them.
struct Case {
    const char* folder;
    std::optional<CleanGroupID> group;
    std::optional<DiskKind> kind;
    bool system;
    bool package = false;
    bool claimed = false;
    bool skipped = false;
};

} // namespace

TEST(DiskRules, ClassifiesFoldersByPathNameMarkersAndParent) {
    TempDir home;
    // Marker files that make a build folder an artefact.
    diskTesting::writeFile(home.file("web/package.json"), 10);
    diskTesting::writeFile(home.file("rust/Cargo.toml"), 10);
    diskTesting::writeFile(home.file("py/pyproject.toml"), 10);
    diskTesting::writeFile(home.file("app/settings.gradle.kts"), 10);
    const Rules rules(Places::forHome(home.path(), {}), true, 1'800'000'000);

    using G = CleanGroupID;
    using K = DiskKind;
    // Rows come in near pairs that show where a rule stops. A build folder counts only beside the
    // right marker: web/build has package.json next to it while plain/build has nothing, and
    // Cargo.toml vouches for target but not for dist. A node_modules inside another is claimed
    // without a group, so its bytes are not offered twice. Package endings ignore case (Foo.APP),
    // and Trashcan shows that the trash folder is matched by its whole name, not by a prefix.
    const Case cases[] = {
        {"web/build", G::buildArtifacts, K::developer, true},
        {"web/dist", G::buildArtifacts, K::developer, true},
        {"plain/build", std::nullopt, std::nullopt, false},
        {"rust/dist", std::nullopt, std::nullopt, false},
        {"rust/target", G::buildArtifacts, K::developer, true},
        {"py/dist", G::buildArtifacts, K::developer, true},
        {"app/.gradle", G::buildArtifacts, K::developer, true},
        {"plain/__pycache__", G::buildArtifacts, K::developer, true},
        {"plain/.next", G::buildArtifacts, K::developer, true},
        {"web/node_modules", G::nodeModules, K::developer, true},
        {"web/node_modules/left-pad/node_modules", std::nullopt, K::developer, true, false, true},
        {"web/node_modules/left-pad/build", std::nullopt, K::developer, true, false, true},
        {".hidden/node_modules", std::nullopt, std::nullopt, true},
        {".local/share/thing/node_modules", std::nullopt, std::nullopt, true},
        // The XDG cache folder: each child one caches item.
        {".cache", std::nullopt, K::cache, true},
        {".cache/pip", G::caches, K::cache, true},
        {".cache/pip/wheels", std::nullopt, K::cache, true, false, true},
        {".npm/_cacache", G::caches, K::cache, true},
        {".gradle", std::nullopt, K::developer, true},
        {".gradle/caches", G::android, K::developer, true},
        {".gradle/caches/modules-2", std::nullopt, K::developer, true, false, true},
        {".android/avd/Pixel.avd", G::android, std::nullopt, true},
        {"Android/Sdk/system-images/android-34", G::android, K::developer, true},
        {".cargo/registry", std::nullopt, K::developer, true},
        {"Games/Foo.APP", std::nullopt, K::apps, true, true},
        {"Games/Foo.app/Contents/node_modules", std::nullopt, K::apps, true, true},
        {"code/Foo.dSYM", std::nullopt, std::nullopt, true, true},
        {"code/repo/.git", std::nullopt, K::developer, true, true},
        {".local/share/Trash", std::nullopt, std::nullopt, false, false, true, true},
        {".local/share/Trashcan", std::nullopt, std::nullopt, true},
        {".local/share/flatpak/app", std::nullopt, K::apps, true},
        {"Documents/report", std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // Every field is compared, not just the group, so a rule that sets one flag too many fails
        // as well. The trace names the folder in the failure message.
        const Frame f = classify(rules, home.path(), QString::fromUtf8(c.folder));
        EXPECT_EQ(f.group, c.group);
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_EQ(f.system, c.system);
        EXPECT_EQ(f.package, c.package);
        EXPECT_EQ(f.claimed, c.claimed);
        EXPECT_EQ(f.skipped, c.skipped);
    }
}

TEST(DiskRules, DownloadsLibraryAndRootsAreMarked) {
    TempDir home;
    const Rules rules(Places::forHome(home.path(), {}), true, 0);
    // Folders below Downloads inherit the mark, while Downloadsx only shares its first letters and
    // must not get it.
    EXPECT_TRUE(classify(rules, home.path(), "Downloads/old").downloads);
    EXPECT_FALSE(classify(rules, home.path(), "Downloadsx").downloads);
    EXPECT_TRUE(classify(rules, home.path(), ".config/app").library);
    EXPECT_TRUE(classify(rules, home.path(), ".local/state").library);
    EXPECT_FALSE(classify(rules, home.path(), "Documents").library);

    // The home folder as a root stays neutral, leaving its children to be judged on their own.
    // /opt as a root is system space and counts as apps from the top.
    const Frame homeRoot = rules.frame(home.path(), 0, nullptr);
    EXPECT_FALSE(homeRoot.system);
    EXPECT_EQ(homeRoot.kind, std::nullopt);
    const Frame apps = rules.frame("/opt", 0, nullptr);
    EXPECT_TRUE(apps.system);
    EXPECT_EQ(apps.kind, DiskKind::apps);
}

TEST(DiskRules, XdgFoldersFollowTheEnvironmentOnlyWhenAbsolute) {
    // One variable is absolute and one relative. The relative one is ignored, so the data folder
    // falls back to .local/share under the home folder.
    const Places set = Places::forHome(
        "/home/ann", {{"XDG_CACHE_HOME", "/var/cache/ann"}, {"XDG_DATA_HOME", "relative/data"}});
    EXPECT_EQ(set.cache, "/var/cache/ann");
    EXPECT_EQ(set.data, "/home/ann/.local/share");
    const Rules rules(set, true, 0);
    EXPECT_TRUE(rules.cacheRoots.contains("/var/cache/ann"));
    // The rules must follow the moved cache folder too: its children become caches items just as
    // those of .cache would. The skipped trash folder in turn hangs off the data folder.
    EXPECT_EQ(rules.groupParents.value("/var/cache/ann"), CleanGroupID::caches);
    EXPECT_TRUE(rules.skip.contains("/home/ann/.local/share/Trash"));
}

TEST(DiskRules, TopKeepsTheLargestAndRefusesTheFloorOnceFull) {
    // With a limit of 2 the list may grow to 4 items. The fifth offer trims it to 50 and 40, and
    // the smallest one kept becomes the floor.
    DiskEngine::Top top(2);
    for (int i = 1; i <= 5; ++i)
        top.offer({QString::number(i), i * 10, 1});
    // Trimmed at 2 × limit: the first trim happened when the fifth came in.
    EXPECT_EQ(top.floor, 40);
    // A size equal to the floor is refused, so it never enters the raw list either. At 41 an item
    // gets in, and sorted() then cuts 50, 41, 40 down to the first two.
    top.offer({"floor", 40, 1});
    EXPECT_EQ(diskTesting::paths(top.sorted()), (QStringList{"5", "4"}));
    EXPECT_FALSE(diskTesting::paths(top.items).contains("floor"));
    top.offer({"big", 41, 1});
    EXPECT_EQ(diskTesting::paths(top.sorted()), (QStringList{"5", "big"}));
}

TEST(DiskRules, LargestFoldersNeverNestAndStopAtEight) {
    // Taken from the largest down: /h/a goes in and shuts out /h/a/b. /h/ab stays, since sharing
    // letters is not nesting. /h/c/d goes in and shuts out its own parent /h/c, which comes later.
    QList<std::pair<QString, qint64>> folders{
        {"/h/a", 100}, {"/h/a/b", 90}, {"/h/ab", 80}, {"/h/c/d", 70}, {"/h/c", 60}};
    // Sizes 10 down to 1 fill the remaining places. Three folders are already taken, so five more
    // fit, z0 to z4, and z4 is the last.
    for (int i = 0; i < 10; ++i)
        folders.append({"/h/z" + QString::number(i), 10 - i});
    const QList<DiskItem> taken = DiskEngine::largestFolders(folders);
    ASSERT_EQ(taken.size(), 8);
    EXPECT_EQ(diskTesting::paths(taken).mid(0, 3), (QStringList{"/h/a", "/h/ab", "/h/c/d"}));
    EXPECT_FALSE(diskTesting::paths(taken).contains("/h/c"));
    EXPECT_EQ(taken.last().path, "/h/z4");
}

TEST(DiskRules, MergeAddsWalkersAndKeepsGroupOrder) {
    // Two walkers with overlapping and separate entries. Counts and kinds are added (images 100 +
    // 20 = 120), and a kind seen by only one walker is kept. The items of a group are joined and
    // sorted by size, so y with 70 comes before x with 50.
    DiskEngine::Partial a, b;
    a.files = 2;
    a.measured = 300;
    a.byKind[DiskKind::images] = 100;
    a.items[CleanGroupID::caches] = {{"/h/.cache/x", 50, 3}};
    a.biggest.offer({"/h/a.iso", 200, 1});
    b.files = 1;
    b.unreadable = 1;
    b.byKind[DiskKind::images] = 20;
    b.byKind[DiskKind::other] = 5;
    b.items[CleanGroupID::caches] = {{"/h/.cache/y", 70, 1}};
    b.candidates = {{"/h/f", 200, 1, 2, 3}};
    const DiskReport r = DiskEngine::merge({&a, &b});
    EXPECT_EQ(r.files, 3);
    EXPECT_EQ(r.unreadable, 1);
    EXPECT_EQ(r.byKind.value(DiskKind::images), 120);
    EXPECT_EQ(r.byKind.value(DiskKind::other), 5);
    // All nine groups appear in the fixed order even though only caches has items, so callers can
    // rely on a group's position.
    ASSERT_EQ(r.groups.size(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(r.groups[i].id, CleanGroups::all()[i]);
    EXPECT_EQ(diskTesting::paths(r.group(CleanGroupID::caches)->items),
              (QStringList{"/h/.cache/y", "/h/.cache/x"}));
    EXPECT_EQ(r.biggestFiles.size(), 1);
    EXPECT_EQ(r.candidates.size(), 1);
}
