/*
 * Checks how installed programs are read from desktop entries, listed, matched against typed text
 * and turned into arguments. The fixture tests write entry files into a temporary tree that the
 * environment points at, then read them through DesktopEntries::readApplications, either directly
 * or as the source of an AppIndex. The other tests need no files: they hand DesktopEntry values to
 * execArguments and AppIndex::scan, or fill an index with setApps and query it with match. The
 * fixture changes state of the whole process, so SetUp saves what TearDown puts back.
 */
#include "capture_bar/AppIndex.h"

#include "Printing.h"

#include "platform/DesktopEntries.h"
#include "support/TempDir.h"
#include "support/WidgetTesting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QFileInfo>
#include <QLocale>

namespace {

QStringList names(const QList<AppIndex::Entry>& entries) {
    QStringList out;
    for (const AppIndex::Entry& e : entries)
        out << e.name;
    return out;
}

// A session's folders on a temporary tree: $XDG_DATA_HOME and two
// $XDG_DATA_DIRS, the desktop named in $XDG_CURRENT_DESKTOP.
class AppIndexTree : public ::testing::Test {
protected:
    void SetUp() override {
        // saved_ takes the old values in this order, and the key list in TearDown has to repeat
        // it. PATH must stay last, because saved_.last() below reads it back.
        for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP", "PATH"})
            saved_ << qgetenv(name);
        // The entries' programs are installed (a desktop lists no entry whose
        // program is missing).
        QDir().mkpath(dir.file("bin"));
        // The temporary bin folder goes in front of the old PATH, so a program made by entry() is
        // found before one of the same name elsewhere.
        qputenv("PATH", (dir.file("bin") + ":" + QString::fromLocal8Bit(saved_.last())).toUtf8());
        qputenv("XDG_DATA_HOME", dir.file("home").toUtf8());
        qputenv("XDG_DATA_DIRS", (dir.file("local") + ":" + dir.file("usr")).toUtf8());
        qputenv("XDG_CURRENT_DESKTOP", "XFCE");
        locale_ = QLocale();
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    }
    void TearDown() override {
        const char* keys[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP", "PATH"};
        for (int i = 0; i < 4; ++i) {
            // qgetenv gives an empty array for a variable that was not set, so an empty value is
            // unset again instead of being left defined as an empty string.
            if (saved_[i].isEmpty())
                qunsetenv(keys[i]);
            else
                qputenv(keys[i], saved_[i]);
        }
        QLocale::setDefault(locale_);
    }

    // Puts the group header and the type in front of body, and creates the first word of its Exec
    // line as a program: "Exec=editor %f" makes bin/editor. An entry that has an Exec line is
    // therefore not left out for want of its program, and its absence from the list shows another
    // rule at work.
    void entry(const QString& root, const QString& file, const QString& body) {
        // The file name may hold a folder, as in sub/nested.desktop, so the parent of the full
        // path is created.
        QDir().mkpath(QFileInfo(dir.file(root + "/applications/" + file)).path());
        dir.write(root + "/applications/" + file, ("[Desktop Entry]\nType=Application\n" + body).toUtf8());
        const QRegularExpressionMatch exec = QRegularExpression(QStringLiteral("(?m)^Exec=(\\S+)")).match(body);
        if (exec.hasMatch() && !QFileInfo::exists(dir.file("bin/" + exec.captured(1)))) {
            const QString program = dir.write("bin/" + exec.captured(1), "#!/bin/sh\n");
            // setPermissions replaces the whole set, so reading and writing are named along with
            // the execute bit that makes the file a program.
            QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }

    TempDir dir;
    QList<QByteArray> saved_;
    QLocale locale_;
};

TEST_F(AppIndexTree, MenusListWhatThisDesktopShowsOnceEachInTheUsersLanguage) {
    entry("usr", "editor.desktop", "Name=Editor\nName[de]=Bearbeiter\nExec=editor %f\n");
    // de_DE is the closer match and beats de, which gives Betrachter. The editor above has only de
    // and falls back to it, which gives Bearbeiter.
    entry("usr", "viewer.desktop", "Name=Viewer\nName[de_DE]=Betrachter\nName[de]=Anzeige\nExec=viewer\n");
    entry("usr", "helper.desktop", "Name=Helper\nNoDisplay=true\nExec=helper\n");
    entry("usr", "gone.desktop", "Name=Gone\nExec=gone\n");
    // The home folder ranks ahead of the data folders, so this hidden entry takes the id and the
    // visible one in usr is dropped with it.
    entry("home", "gone.desktop", "Name=Gone\nHidden=true\n");
    entry("usr", "kde.desktop", "Name=KDE Only\nOnlyShowIn=KDE;\nExec=kde\n");
    entry("usr", "xfce.desktop", "Name=Xfce Only\nOnlyShowIn=KDE;XFCE;\nExec=xfce\n");
    entry("usr", "notxfce.desktop", "Name=Not Xfce\nNotShowIn=XFCE;\nExec=no\n");
    // The same id in two folders: the earlier folder's entry wins.
    entry("local", "dup.desktop", "Name=Local Dup\nExec=local\n");
    entry("usr", "dup.desktop", "Name=System Dup\nExec=system\n");
    // The folder becomes part of the id with a dash for the slash: sub/nested.desktop is listed as
    // sub-nested.
    entry("usr", "sub/nested.desktop", "Name=Nested\nExec=nested\n");
    entry("usr", "link.desktop", "Type=Link\nName=A Link\nURL=https://example.com\n");

    const QList<DesktopEntry> list = DesktopEntries::readApplications();
    QStringList shown;
    for (const DesktopEntry& e : list)
        shown << e.id + "=" + e.name;
    // The order follows the ids, not the names: dup comes first although Local Dup sorts after
    // Bearbeiter.
    EXPECT_EQ(shown, (QStringList{"dup=Local Dup", "editor=Bearbeiter", "sub-nested=Nested", "viewer=Betrachter",
                                  "xfce=Xfce Only"}));
    // The field code is still in place after reading; execArguments is what replaces it.
    EXPECT_EQ(list[1].exec, "editor %f");
    EXPECT_TRUE(list[1].path.endsWith("usr/applications/editor.desktop"));
}

TEST_F(AppIndexTree, ASecondScanFindsAnEntryAddedMeanwhile) {
    entry("usr", "one.desktop", "Name=One\nExec=one\n");
    AppIndex index([] { return DesktopEntries::readApplications(); });
    index.refresh();
    // The scan is still pending when refresh() returns, so apps() is compared only after the wait
    // below.
    EXPECT_TRUE(index.scanning());
    index.refresh(); // changes nothing while the first runs
    ASSERT_TRUE(widgettest::spinUntil([&] { return !index.scanning(); }));
    EXPECT_EQ(names(index.apps()), QStringList{"One"});
    // Written once the first scan has ended, so only the next refresh() can bring it in.
    entry("usr", "two.desktop", "Name=Two\nExec=two\n");
    index.refresh();
    ASSERT_TRUE(widgettest::spinUntil([&] { return !index.scanning(); }));
    EXPECT_EQ(names(index.apps()), (QStringList{"One", "Two"}));
}

TEST(AppIndexExec, TheExecLineBecomesArgumentsNeverAShellLine) {
    struct Case {
        QString exec;
        QList<QUrl> files;
        // No value means that the line cannot be run at all, as with an open quote or an empty
        // line.
        std::optional<QStringList> args;
    };
    const QUrl a = QUrl::fromLocalFile("/tmp/a b.txt");
    const QUrl b = QUrl::fromLocalFile("/tmp/c.txt");
    // %f takes just the first file and %F takes both, each as one argument even with a space in
    // its name. %u gives a URL, %i turns into two arguments, and %d and %m vanish. In the sh case
    // the quoted text stays one argument, with ~ and $HOME unexpanded.
    const QList<Case> cases{
        {"editor %f", {a, b}, QStringList{"editor", "/tmp/a b.txt"}},
        {"editor %F", {a, b}, QStringList{"editor", "/tmp/a b.txt", "/tmp/c.txt"}},
        {"browser %u", {a}, QStringList{"browser", "file:///tmp/a%20b.txt"}},
        {"browser %U", {}, QStringList{"browser"}},
        {"editor %f", {}, QStringList{"editor"}},
        {"\"/opt/My App/run\" --name \"a \\\"quoted\\\" word\"", {}, QStringList{"/opt/My App/run", "--name", "a \"quoted\" word"}},
        {"printf 100%% done", {}, QStringList{"printf", "100%", "done"}},
        {"tool --title=%c --from=%k", {}, QStringList{"tool", "--title=Tool", "--from=/apps/tool.desktop"}},
        {"tool %i %d %m", {}, QStringList{"tool", "--icon", "tool-icon"}},
        {"sh -c \"rm -rf ~; echo $HOME\"", {}, QStringList{"sh", "-c", "rm -rf ~; echo $HOME"}},
        {"broken \"quote", {}, std::nullopt},
        {"", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        DesktopEntry e;
        e.name = "Tool";
        e.icon = "tool-icon";
        e.path = "/apps/tool.desktop";
        e.exec = c.exec;
        EXPECT_EQ(DesktopEntries::execArguments(e, c.files), c.args) << c.exec.toStdString();
    }
}

TEST(AppIndexMatch, NamesRankByWhereTheQueryFalls) {
    AppIndex index(nullptr);
    const auto make = [](const QStringList& list) {
        QList<AppIndex::Entry> entries;
        for (const QString& n : list)
            entries << AppIndex::Entry{n, "/a/" + n, {}};
        return entries;
    };
    // Sample Player Pro stands ahead of Sample here, so the reversed result for "sa" must come
    // from the ranking and not from the list order.
    index.setApps(make({"Keynote", "Quick Note Studio", "Sample Player Pro", "Sample", "Foo-Bar", "Zed"}));
    struct Case {
        const char* query;
        int limit;
        QStringList names;
    };
    // A word that starts with the query beats a match inside a word: "note" puts Quick Note Studio
    // ahead of Keynote. Among equals the shorter name wins, so the empty query gives Zed with 3
    // letters, then Sample with 6.
    const QList<Case> cases{
        {"note", 4, {"Quick Note Studio", "Keynote"}},
        {"sa", 4, {"Sample", "Sample Player Pro"}},
        {"pla", 4, {"Sample Player Pro"}},
        {"BAR", 4, {"Foo-Bar"}},
        {"", 2, {"Zed", "Sample"}},
        // Equal scores and lengths keep the scan order.
        {"o", 2, {"Keynote", "Foo-Bar"}},
        {"xyz", 4, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(index.match(QString::fromUtf8(c.query), c.limit)), c.names) << c.query;
}

TEST(AppIndexMatch, TheFirstOfANameWinsAndTheProgramLeavesItselfOut) {
    const auto entry = [](const QString& id, const QString& name) {
        DesktopEntry e;
        e.id = id;
        e.name = name;
        e.path = "/a/" + id + ".desktop";
        return e;
    };
    // Names are compared without case, so foo2 falls to the earlier Foo. The survivors keep their
    // order, with Foo still ahead of Bar.
    const QList<AppIndex::Entry> list =
        AppIndex::scan({entry("foo", "Foo"), entry("foo2", "foo"), entry("tallyo", "tallyo"), entry("bar", "Bar")});
    EXPECT_EQ(names(list), (QStringList{"Foo", "Bar"}));
    EXPECT_EQ(list[0].path, "/a/foo.desktop");
}

} // namespace
