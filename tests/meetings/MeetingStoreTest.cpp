/*
 * Runs MeetingStore against a temporary folder and compares three things: the list in memory, the
 * files on disk and the signals sent. Several tests fill the folder through a first store in an
 * inner block and then open a second one, so what the second holds must have come from disk. Edits
 * address a meeting by id, and save() both updates the list and writes the file. The later tests
 * cover failed writes, file modes and the cleanup at start.
 */
#include "meetings/MeetingStore.h"
#include "meetings/MeetingSchemas.h"
#include "support/FifoWriter.h"
#include "support/FileMode.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Each call makes a new id, so two meetings from here are distinct even with the same hour and
// title.
Meeting at(int hour, const QString& title = "M") {
    Meeting m;
    m.title = title;
    m.start = QDateTime(QDate(2026, 3, 2), QTime(hour, 0), Qt::UTC);
    m.lines = {{QUuid::createUuid(), Speaker::you, 0, 1, "hello", std::nullopt}};
    return m;
}

QStringList titles(const MeetingStore& store) {
    QStringList out;
    for (const Meeting& m : store.meetings())
        out << m.title;
    return out;
}

} // namespace

TEST(MeetingStore, CreatesTheFolderAndLoadsNewestFirstSkippingOthers) {
    TempDir dir;
    {
        MeetingStore first(dir.path());
        EXPECT_TRUE(QDir(dir.file("Meetings")).exists());
        EXPECT_TRUE(first.meetings().isEmpty());
        // Saved as 9, 11, 10, so neither the order of saving nor its reverse gives the expected
        // list; only sorting by start does.
        first.save(at(9, "nine"));
        first.save(at(11, "eleven"));
        first.save(at(10, "ten"));
    }
    const QString folder = dir.file("Meetings");
    // The content is a valid meeting, so the files below are passed over for their names and not
    // for what they hold. The suffix check minds case, as a.JSON shows.
    const QByteArray valid = *meetingFileBytes(at(8, "copy"));
    for (const char* name : {"a.JSON", "notes.txt", ".DS_Store"}) {
        QFile f(QDir(folder).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(valid);
    }
    {
        QFile f(QDir(folder).filePath("broken.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The name is acceptable here, but the id is a number and the other required keys are
        // absent.
        f.write("{\"id\":1}");
    }
    MeetingStore store(dir.path());
    EXPECT_EQ(titles(store), (QStringList{"eleven", "ten", "nine"}));
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath("broken.json"))) << "a bad file stays on disk";
}

// A FIFO among the meetings (its writer hands over a meeting that reads
// well) or a file past the bound is skipped like a damaged one, unread, and
// stays as it is.
TEST(MeetingStore, AFifoOrAHugeFileIsSkippedUnread) {
    TempDir dir;
    {
        MeetingStore first(dir.path());
        first.save(at(9, "nine"));
    }
    const QString folder = dir.file("Meetings");
    // The name has the form of a real meeting file, and the content starts later than "nine", so
    // it would head the list if it were read.
    FifoWriter fifo(QDir(folder).filePath("6F9619FF-8B86-D011-B42D-00C04FC964FF.json"),
                    *meetingFileBytes(at(10, "from the FIFO")));
    ASSERT_TRUE(fifo.made());
    const QString huge = QDir(folder).filePath("0A4B1C6E-3D2F-4E5A-9B8C-7D6E5F4A3B2C.json");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(*meetingFileBytes(at(11, "huge")));
        // Growing the file keeps the valid meeting at its front and takes it one byte over the
        // bound, so size is the reason to skip it.
        ASSERT_TRUE(f.resize(MeetingStore::maxFileBytes + 1));
    }
    MeetingStore store(dir.path());
    EXPECT_EQ(titles(store), QStringList{"nine"});
    EXPECT_EQ(QFileInfo(huge).size(), MeetingStore::maxFileBytes + 1);
}

TEST(MeetingStore, SavePutsNewMeetingsFirstAndKeepsPlaces) {
    TempDir dir;
    MeetingStore store(dir.path());
    // Sorting by start happens on loading. A save during the run puts a new meeting at the front,
    // so "old" lands before "noon" although it starts earlier.
    store.save(at(12, "noon"));
    store.save(at(7, "old"));
    EXPECT_EQ(titles(store), (QStringList{"old", "noon"})) << "a new meeting goes first, whatever its start";
    Meeting noon = store.meetings().at(1);
    noon.title = "noon renamed";
    // Even a start moved to the next day does not move the entry; an existing meeting is replaced
    // at its index.
    noon.start = noon.start.addDays(1);
    store.save(noon);
    EXPECT_EQ(titles(store), (QStringList{"old", "noon renamed"}));
    const QString file = store.fileOf(noon.id);
    EXPECT_TRUE(file.endsWith(noon.id.toString(QUuid::WithoutBraces).toUpper() + ".json"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(meetingFromFile(f.readAll()), noon);
}

TEST(MeetingStore, EditsByIdAndUnknownIdsWriteNothing) {
    TempDir dir;
    MeetingStore store(dir.path());
    Meeting m = at(9);
    store.save(m);
    // An empty title counts as the user's choice and turns autoTitle off, which is why the notes
    // applied below leave it alone.
    store.rename(m.id, "");
    // Marking the same item twice records it twice; the list is not a set.
    store.markAdded("Send", m.id);
    store.markAdded("Send", m.id);
    store.applyNotes({"T", "S", {" a "}}, m.id);
    const auto saved = store.meeting(m.id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->title, "") << "notes do not replace a title the user set";
    EXPECT_FALSE(saved->autoTitle);
    EXPECT_EQ(saved->addedItems, (QStringList{"Send", "Send"}));
    EXPECT_EQ(saved->actionItems, QStringList{"a"});

    // An id not in the list must not create an entry, and no file may appear under its name
    // either.
    const QUuid stranger = QUuid::createUuid();
    store.rename(stranger, "x");
    store.applyCorrections({{0, {"hello", "hi"}}}, stranger);
    EXPECT_EQ(store.meetings().size(), 1);
    EXPECT_FALSE(QFile::exists(store.fileOf(stranger)));
}

TEST(MeetingStore, DeleteClearsOnlyItsOpenIdAndFile) {
    TempDir dir;
    MeetingStore store(dir.path());
    Meeting a = at(9, "a"), b = at(10, "b");
    store.save(a);
    store.save(b);
    // Removing b must leave this alone, and removing a must clear it, so the open id does not
    // point to a meeting that is gone.
    store.setOpenID(a.id);
    store.remove(b.id);
    EXPECT_EQ(store.openID(), a.id);
    EXPECT_FALSE(QFile::exists(store.fileOf(b.id)));
    store.remove(a.id);
    EXPECT_FALSE(store.openID());
    EXPECT_TRUE(store.meetings().isEmpty());
    store.remove(a.id); // a file already gone is fine
}

TEST(MeetingStore, ACopyUnderAnotherNameLoadsTwiceAndDeleteRemovesBothEntries) {
    TempDir dir;
    Meeting m = at(9);
    {
        MeetingStore store(dir.path());
        store.save(m);
        // The copy holds the same id under a different file name. Loading goes by the id inside
        // the file and does not merge duplicates, hence two entries.
        QFile::copy(store.fileOf(m.id), QDir(store.folder()).filePath("copy.json"));
    }
    MeetingStore store(dir.path());
    ASSERT_EQ(store.meetings().size(), 2);
    // Every entry with this id leaves the list, but only the file named after the id is deleted.
    store.remove(m.id);
    EXPECT_TRUE(store.meetings().isEmpty());
    EXPECT_TRUE(QFile::exists(QDir(store.folder()).filePath("copy.json")));
}

TEST(MeetingStore, AFailedWriteIsReported) {
    TempDir dir;
    MeetingStore store(dir.path());
    // Putting a file where the folder was makes the write fail for any user; taking away
    // permissions would not stop root.
    QDir(store.folder()).removeRecursively();
    QFile blocker(store.folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder was
    blocker.close();
    EXPECT_FALSE(store.save(at(9)));
    EXPECT_EQ(store.meetings().size(), 1) << "the list keeps the change";
}

// A meeting's words are the user's own: its folder and file are the owner's alone.
TEST(MeetingStore, MeetingFilesAreTheOwnersAlone) {
    // The process's umask takes bits away from the mode of a new file, so modes are compared under
    // a scoped one, set before the store creates anything.
    const ScopedUmask umask;
    TempDir dir;
    MeetingStore store(dir.path());
    EXPECT_EQ(fileMode(dir.file("Meetings")), 0700);
    const Meeting m = at(9);
    ASSERT_TRUE(store.save(m));
    EXPECT_EQ(fileMode(store.fileOf(m.id)), 0600);
    // The file now exists with a wider mode. The rename writes it again, and that write must
    // narrow the mode instead of carrying the old one over.
    setFileMode(store.fileOf(m.id), 0644); // as an earlier run left it
    store.rename(m.id, "renamed");
    EXPECT_EQ(fileMode(store.fileOf(m.id)), 0600);
}

// A kill in the middle of a save leaves the atomic write's unfinished file
// (the meeting file's name and six random characters); the next start
// removes those and nothing else.
TEST(MeetingStore, StartRemovesUnfinishedWritesOnly) {
    TempDir dir;
    const Meeting kept = at(9, "kept");
    {
        MeetingStore first(dir.path());
        ASSERT_TRUE(first.save(kept));
    }
    const QDir folder(dir.file("Meetings"));
    const QString id = kept.id.toString(QUuid::WithoutBraces).toUpper();
    // The second name belongs to no saved meeting: leftovers are recognised by the form of the
    // name, not by a match in the list.
    const QStringList stale = {id + ".json.aB3xYz", "0A1B2C3D-0000-4000-8000-00000000000F.json.QwErTy"};
    const QStringList others = {
        id + ".json",           // the meeting itself
        id + ".json.aB3xY",     // five characters
        id + ".json.aB3xYz1",   // seven
        id + ".json.aB3-Yz",    // not a letter or digit
        id.toLower() + ".json.aB3xYz", // not a name we write
        "notes.json.aB3xYz",    // not a meeting's name
        id + ".md.aB3xYz",
    };
    // The first entry is skipped because it is the saved meeting, which this loop would overwrite
    // with a lone brace.
    for (const QString& name : stale + others.mid(1))
        dir.write("Meetings/" + name, "{");
    // "Folder" has exactly six letters, so the name fits the form in full and only being a
    // directory keeps it from removal.
    QDir(folder).mkdir(id + ".json.Folder"); // a folder of that form is not ours

    MeetingStore store(dir.path());
    for (const QString& name : stale)
        EXPECT_FALSE(folder.exists(name)) << name.toStdString();
    for (const QString& name : others)
        EXPECT_TRUE(folder.exists(name)) << name.toStdString();
    EXPECT_TRUE(QFileInfo(folder.filePath(id + ".json.Folder")).isDir());
    EXPECT_EQ(titles(store), QStringList{"kept"});
}

TEST(MeetingStore, EachOperationNamesItsMeetingOnce) {
    TempDir dir;
    MeetingStore store(dir.path());
    const Meeting a = at(9, "a"), b = at(10, "b");
    store.save(a);
    store.save(b); // b, a
    QStringList heard;
    // Looks the meeting up at the moment the signal arrives, so the recorded text shows what the
    // list held by then: a change is already visible, and a removed meeting is already gone.
    auto titleOf = [&](const QUuid& id) {
        const auto m = store.meeting(id);
        return m ? m->title : QStringLiteral("gone");
    };
    // Connected after the two saves above, so those leave no trace in the record.
    QObject::connect(&store, &MeetingStore::meetingAdded, [&](const QUuid& id, int index) {
        heard << QStringLiteral("added:%1@%2").arg(titleOf(id)).arg(index);
    });
    QObject::connect(&store, &MeetingStore::meetingChanged,
                     [&](const QUuid& id) { heard << QStringLiteral("changed:") + titleOf(id); });
    QObject::connect(&store, &MeetingStore::meetingRemoved, [&](const QUuid& id, int index) {
        heard << QStringLiteral("removed:%1@%2").arg(titleOf(id)).arg(index);
    });
    QObject::connect(&store, &MeetingStore::meetingsChanged, [&] { heard << QStringLiteral("list"); });
    QObject::connect(&store, &MeetingStore::openIDChanged, [&] { heard << QStringLiteral("open"); });

    struct Case {
        const char* what;
        std::function<void()> run;
        QStringList expected;
    };
    // The cases share one store and build on each other, so their order matters. Saving c makes
    // the list c, b, a, which is why a is later removed at index 2 and c at index 0.
    const std::vector<Case> cases = {
        {"a new meeting", [&] { store.save(at(8, "c")); }, {"added:c@0", "list"}},
        {"saved again", [&] { store.save(a); }, {"changed:a", "list"}},
        {"renamed", [&] { store.rename(b.id, "b2"); }, {"changed:b2", "list"}},
        {"notes",
         [&] {
             // The title was still automatic, so the notes replace it and the signal already finds
             // "T".
             store.applyNotes({"T", "S", {"x"}}, a.id);
         },
         {"changed:T", "list"}},
        {"an edit of none", [&] { store.rename(QUuid::createUuid(), "x"); }, {}},
        {"opened", [&] { store.setOpenID(a.id); }, {"open"}},
        {"the open one removed", [&] { store.remove(a.id); }, {"removed:gone@2", "list", "open"}},
        {"one not there removed", [&] { store.remove(a.id); }, {}},
        {"the first removed", [&] { store.remove(store.meetings().at(0).id); }, {"removed:gone@0", "list"}},
    };
    // The comparison includes order: the signal naming the meeting comes first, then the one for
    // the list, then the one for the open id. An edit that finds no meeting sends nothing.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        heard.clear();
        k.run();
        EXPECT_EQ(heard, k.expected);
    }
    EXPECT_EQ(titles(store), QStringList{"b2"});
}
