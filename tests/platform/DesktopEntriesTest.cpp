/*
 * Writes desktop files into temporary folders and checks what XdgDesktopEntries finds in them by
 * window class and by id. The fixture builds the lookup object before any file exists, so entries
 * have to be read when a test first asks. The user's folder is passed ahead of the system's, and
 * the fixed German locale keeps the expected names independent of the machine.
 */
#include "platform/linux/XdgDesktopEntries.h"
#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <utime.h>

namespace {

// The extra keys land in the main group. The action group after them is a decoy in each entry: its
// Name and StartupWMClass must never be picked up.
QByteArray entry(const char* name, const char* extra = "") {
    return QByteArray("# a comment\n[Desktop Entry]\nType=Application\nName=") + name + "\n" + extra +
           "\n[Desktop Action new]\nName=Not this one\nStartupWMClass=wrong\n";
}

struct DesktopEntriesFixture : ::testing::Test {
    TempDir user;   // ~/.local/share/applications
    TempDir system; // /usr/share/applications
    // Declared after the folders because its initializer reads their paths.
    XdgDesktopEntries entries{{user.path(), system.path()}, QLocale(QStringLiteral("de_DE"))};
};

TEST_F(DesktopEntriesFixture, WindowClassesFindTheirEntry) {
    system.write("org.mozilla.firefox.desktop", entry("Firefox", "StartupWMClass=firefox\nIcon=firefox"));
    // For de_DE the Austrian name does not apply, so the lookup falls back from the country to the
    // language and gives Dateien.
    system.write("org.gnome.Nautilus.desktop", entry("Files", "Name[de]=Dateien\nName[de_AT]=Dateien (AT)"));
    // The file holds \s, the desktop entry escape for a space.
    system.write("gimp.desktop", entry("GNU\\sImage Manipulation", "StartupWMClass=Gimp-2.10"));
    system.write("kde/konsole.desktop", entry("Konsole", "Name[de_DE]=Konsole DE"));
    system.write("link.desktop", "[Desktop Entry]\nType=Link\nName=A link\n");
    const struct {
        const char* windowClass;
        const char* id; // empty: no entry
        const char* name;
    } cases[] = {
        {"firefox", "org.mozilla.firefox", "Firefox"},
        {"Firefox", "org.mozilla.firefox", "Firefox"},           // StartupWMClass, letter case aside
        {"org.gnome.Nautilus", "org.gnome.Nautilus", "Dateien"}, // the file name; the language's name
        {"ORG.GNOME.NAUTILUS", "org.gnome.Nautilus", "Dateien"},
        {"Gimp-2.10", "gimp", "GNU Image Manipulation"},
        {"kde-konsole", "kde-konsole", "Konsole DE"}, // a subfolder joins the id
        {"link", "", ""},                             // not an application
        {"wrong", "", ""},                            // only the [Desktop Entry] group counts
        {"unknown", "", ""},
    };
    for (const auto& c : cases) {
        const auto found = entries.forWindowClass(QString::fromLatin1(c.windowClass));
        if (!*c.id) {
            EXPECT_EQ(found, std::nullopt) << c.windowClass;
            continue;
        }
        ASSERT_TRUE(found) << c.windowClass;
        EXPECT_EQ(found->id, QString::fromLatin1(c.id)) << c.windowClass;
        EXPECT_EQ(found->name, QString::fromUtf8(c.name)) << c.windowClass;
    }
    EXPECT_EQ(entries.forId("org.mozilla.firefox")->icon, "firefox");
    EXPECT_EQ(entries.forId("org.mozilla.firefox")->path, system.file("org.mozilla.firefox.desktop"));
}

TEST_F(DesktopEntriesFixture, TheUsersFolderWinsAndHiddenEntriesAreGone) {
    system.write("editor.desktop", entry("System editor"));
    user.write("editor.desktop", entry("My editor"));
    system.write("spy.desktop", entry("Spy"));
    // The user's file has the same id and hides the system's one; the lookup must not fall through
    // to the visible entry.
    user.write("spy.desktop", "[Desktop Entry]\nType=Application\nName=Spy\nHidden=true\n");
    EXPECT_EQ(entries.forId("editor")->name, "My editor");
    EXPECT_EQ(entries.forId("spy"), std::nullopt);
    EXPECT_EQ(entries.forWindowClass("spy"), std::nullopt);
}

TEST_F(DesktopEntriesFixture, AnApplicationInstalledLaterIsFoundOnAMiss) {
    system.write("first.desktop", entry("First"));
    ASSERT_TRUE(entries.forId("first"));
    // This miss comes after the folder was read, so the next one must notice that the folder has
    // changed.
    EXPECT_EQ(entries.forId("later"), std::nullopt);
    system.write("later.desktop", entry("Later"));
    // Folder times can have a coarse resolution: date the folder back.
    const QByteArray folder = QFile::encodeName(system.path());
    // Access and modification time, in seconds since 1970. The value is older than the time seen
    // before, so any difference has to count as a change, not just a newer time.
    utimbuf past{1000, 1000};
    ASSERT_EQ(::utime(folder.constData(), &past), 0);
    EXPECT_EQ(entries.forId("later")->name, "Later");
}

} // namespace
