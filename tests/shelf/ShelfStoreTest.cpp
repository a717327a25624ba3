/*
 * Exercises the shelf store against real files in temporary folders: the index it saves as JSON,
 * the files it makes itself, the drops it takes in and the signals it sends. Reloading is tested
 * by opening a second store on the same folder, so it sees only what is on disk. Ownership runs
 * through the tests: an item either refers to a file of the user's, which stays, or has a file the
 * shelf made in its own folder, which removal deletes. Link files are checked separately, both for
 * what they hold and for what opening them leads to.
 */
#include "shelf/ShelfStore.h"
#include "platform/DesktopFile.h"
#include "platform/NamedFile.h"
#include "shelf/ShelfLink.h"
#include "support/ListNotices.h"

#include "support/FifoWriter.h"
#include "support/FileMode.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// base is the store's own folder and elsewhere holds files of the user's, so tests can tell a
// reference from a file the shelf made. messages stands before notices because notices is built
// from it.
struct Shelf {
    TempDir base;
    TempDir elsewhere;
    ManualClock clock;
    ShelfStore store;
    QStringList messages;
    ListNotices notices{messages};

    Shelf() { open(); }
    // The notices are set first, so that what open() has to say about the list is caught. It can
    // be called again to make the store read the index anew.
    void open() {
        store.setNotices(notices);
        store.open(base.path(), clock);
    }
    QString file(const QString& name, const QByteArray& bytes = "data") {
        return elsewhere.write(name, bytes);
    }
    // Reads the list from disk, not from the store's memory, so a change that wasn't saved shows
    // up. A missing or broken file gives an empty array.
    QJsonArray index() const {
        QFile f(store.indexPath());
        f.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(f.readAll()).array();
    }
    QStringList shelfFiles() const { return QDir(store.folder()).entryList(QDir::Files, QDir::Name); }
};

// An entry spelled as the store writes it: the id in capitals without braces, the file as a URL.
// Tests take a key out or set owned to make a bad or false entry.
QJsonObject entry(const QString& path, bool owned,
                  const QString& id = QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    return {{"id", id.toUpper()},
            {"url", QUrl::fromLocalFile(path).toString()},
            {"addedAt", 788918400.5},
            {"owned", owned}};
}

void writeIndex(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(ShelfStore, IndexRoundTripKeepsOrderAndFields) {
    Shelf s;
    const QString a = s.file("a.txt"), b = s.file("b with space.txt");
    s.store.add(a, false);
    // Time moves on between the adds, while the first entry's stamp is checked against the clock's
    // start, 9:00 UTC on 2 March 2026.
    s.clock.advance(5);
    ASSERT_TRUE(s.store.addCreated("hello", "Text", "txt"));
    s.store.add(b, false);

    const QJsonArray index = s.index();
    ASSERT_EQ(index.size(), 3);
    const QJsonObject first = index[0].toObject();
    EXPECT_EQ(first.keys(), (QStringList{"addedAt", "id", "owned", "url"}));
    EXPECT_EQ(first["id"].toString(), first["id"].toString().toUpper());
    EXPECT_FALSE(first["id"].toString().contains('{'));
    EXPECT_DOUBLE_EQ(first["addedAt"].toDouble(),
                     shelfTimestamp(QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC)));
    EXPECT_TRUE(index[2].toObject()["url"].toString().contains("%20"));

    ShelfStore again;
    again.open(s.base.path(), s.clock);
    EXPECT_EQ(again.items(), s.store.items());
    EXPECT_TRUE(again.items()[1].owned);
}

TEST(ShelfStore, ABadEntryIsSkippedAndTheOthersKept) {
    Shelf s;
    const QString a = s.file("a.txt"), b = s.file("b.txt");
    QJsonObject missingOwned = entry(b, false);
    missingOwned.remove("owned");
    // Two of the four entries are bad, one without owned and one whose id is no UUID, which is the
    // 2 in the message. A good one stands behind the first bad one, so reading has to go on after
    // a failure.
    const QJsonArray index{entry(a, false), missingOwned, entry(b, false), QJsonObject{{"id", "not a uuid"}}};
    writeIndex(s.store.indexPath(), QJsonDocument(index).toJson());

    ShelfStore store;
    QStringList messages;
    ListNotices notices{messages};
    store.setNotices(notices);
    store.open(s.base.path(), s.clock);
    ASSERT_EQ(store.items().size(), 2);
    EXPECT_EQ(store.items()[0].path, a);
    EXPECT_EQ(store.items()[1].path, b);
    // The original list survives the next save, and the user hears of it.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("2 shelf items couldn't be read")) << messages[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(s.base.file("shelf.damaged.json")));
}

TEST(ShelfStore, ADamagedIndexIsSetAsideNotOverwritten) {
    Shelf s;
    const QByteArray damaged = "[{\"id\": \"A\", \"url\": ";
    writeIndex(s.store.indexPath(), damaged);
    ShelfStore store;
    QStringList messages;
    ListNotices notices{messages};
    store.setNotices(notices);
    store.open(s.base.path(), s.clock);
    EXPECT_TRUE(store.items().isEmpty());
    ASSERT_EQ(messages.size(), 1);
    // Adding saves the list, which would overwrite the damaged text if it hadn't been set aside.
    store.add(s.file("new.txt"), false);
    EXPECT_EQ(s.base.read("shelf.damaged.json"), damaged);
    // A second damage does not replace the first copy.
    writeIndex(store.indexPath(), damaged + "x");
    ShelfStore third;
    third.open(s.base.path(), s.clock);
    // The first copy keeps its name and content, and the second gets a number before the
    // extension, so both can still be looked at.
    EXPECT_EQ(s.base.read("shelf.damaged.json"), damaged);
    EXPECT_EQ(s.base.read("shelf.damaged 2.json"), damaged + "x");
}

// A list that would hold the read (a FIFO, a file past the bound) is moved
// aside whole, unread, and the next save starts a new one.
TEST(ShelfStore, AFifoOrAHugeIndexIsMovedAsideUnread) {
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a sparse file past the bound");
        TempDir base;
        ManualClock clock;
        const QString index = base.file("shelf.json");
        const QString aside = base.file("shelf.damaged.json");
        // A FIFO's writer hands over a whole list: nothing of it may be read.
        std::optional<FifoWriter> writer;
        if (fifo) {
            writer.emplace(index, QJsonDocument(QJsonArray{entry(base.write("listed.txt", "data"), false)})
                                      .toJson(QJsonDocument::Compact));
            ASSERT_TRUE(writer->made());
            writer->movedTo(aside);
        } else {
            QFile f(index);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[");
            // One byte past the bound is the smallest size that must be refused. Growing the file
            // by resize() needs no buffer of that size, however large the bound is.
            ASSERT_TRUE(f.resize(ShelfStore::maxIndexBytes + 1));
        }
        ShelfStore store;
        QStringList messages;
        ListNotices notices{messages};
        store.setNotices(notices);
        store.open(base.path(), clock);
        EXPECT_TRUE(store.items().isEmpty());
        EXPECT_EQ(messages,
                  QStringList{"The shelf's list couldn't be read · the old list is kept as shelf.damaged.json"});
        struct stat kept {};
        // stat() looks at the name without opening it; opening a FIFO to read could wait for a
        // writer.
        ASSERT_EQ(::stat(QFile::encodeName(aside).constData(), &kept), 0);
        if (fifo)
            EXPECT_TRUE(S_ISFIFO(kept.st_mode));
        else
            EXPECT_EQ(kept.st_size, ShelfStore::maxIndexBytes + 1);
        store.add(base.write("new.txt", "data"), false);
        QFile written(index);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(QJsonDocument::fromJson(written.readAll()).array().size(), 1) << "a new list of its own";
    }
}

// The shelf's list names the user's files and its folder holds what was
// dropped as text or pictures: both are the owner's alone.
TEST(ShelfStore, ItsFilesAreTheOwnersAlone) {
    const ScopedUmask umask;
    Shelf s;
    EXPECT_EQ(fileMode(s.store.folder()), 0700);
    const std::optional<QString> dropped = s.store.writeFile("words", "Note", "txt");
    ASSERT_TRUE(dropped);
    EXPECT_EQ(fileMode(*dropped), 0600);
    ASSERT_TRUE(s.store.add(*dropped, true));
    EXPECT_EQ(fileMode(s.store.indexPath()), 0600);

    setFileMode(s.store.indexPath(), 0644); // as an earlier run left it
    // The save that follows an add must bring the permissions back to 0600 even though the file
    // already existed.
    ASSERT_TRUE(s.store.add(s.file("more.txt"), false));
    EXPECT_EQ(fileMode(s.store.indexPath()), 0600);

    writeIndex(s.store.indexPath(), "[");
    setFileMode(s.store.indexPath(), 0644);
    s.open();
    EXPECT_EQ(fileMode(s.base.file("shelf.damaged.json")), 0600) << "the copy of a damaged list too";
}

TEST(ShelfStore, EntriesOfVanishedFilesDropAtStartButStayInTheIndex) {
    Shelf s;
    const QString a = s.file("a.txt"), gone = s.file("gone.txt");
    s.store.add(a, false);
    s.store.add(gone, false);
    // Removed after both were saved, so the index names a file that isn't there. Opening leaves it
    // out of the items but doesn't rewrite the list, so starting up while a file is only away for
    // now, say on an unmounted drive, doesn't lose its entry.
    QFile::remove(gone);
    ShelfStore store;
    store.open(s.base.path(), s.clock);
    ASSERT_EQ(store.items().size(), 1);
    EXPECT_EQ(s.index().size(), 2);
}

TEST(ShelfStore, AddingTheSameFileTwiceKeepsOneAndDoesNotFlash) {
    Shelf s;
    const QString a = s.file("a.txt");
    ASSERT_TRUE(s.store.add(a, false));
    s.store.setJustAdded(false);
    int items = 0;
    QObject::connect(&s.store, &ShelfStore::itemsChanged, [&] { ++items; });
    // Cleaned up, dir/./sub/../a.txt is dir/a.txt, the file already parked. The repeat must add
    // nothing, signal nothing and flash nothing.
    const QString dotted = s.elsewhere.path() + "/./sub/../a.txt";
    s.store.add(dotted, false);
    EXPECT_EQ(s.store.items().size(), 1);
    EXPECT_EQ(items, 0);
    EXPECT_FALSE(s.store.justAdded());
    // Once removed it can be parked again.
    s.store.remove(s.store.items()[0]);
    s.store.add(a, false);
    EXPECT_EQ(s.store.items().size(), 1);
}

TEST(ShelfStore, JustAddedLastsTenSecondsAfterTheLastAdd) {
    Shelf s;
    s.store.add(s.file("a"), false);
    s.clock.advance(4);
    s.store.add(s.file("b"), false);
    s.clock.advance(4);
    s.store.add(s.file("c"), false);
    // The adds fall at 0, 4 and 8 seconds, and only the last one counts: at 17.9 the flag is still
    // set, at 18.0 it is cleared. Counted from the first add it would already have gone at 10.
    s.clock.advance(9.9);
    s.store.tick(s.clock.now());
    EXPECT_TRUE(s.store.justAdded());
    s.clock.advance(0.1);
    s.store.tick(s.clock.now());
    EXPECT_FALSE(s.store.justAdded());
}

TEST(ShelfStore, WriteFileMakesSafeFreeNames) {
    Shelf s;
    const struct {
        QString name;
        QString file;
    } cases[] = {
        {"photo (compressed)", "photo (compressed).webp"},
        {"photo (compressed)", "photo (compressed) 2.webp"},
        {"photo (compressed)", "photo (compressed) 3.webp"},
        {"a/b:c", "a-b-c.webp"},
        {"..hidden", "hidden.webp"},
        {"two\nlines\r\there", "two lines  here.webp"},
        {"../../escape", "-..-escape.webp"},
        {"...", "File.webp"},
    };
    // Each write leaves its file in the folder, which is why the same name asked for three times
    // gets 2 and then 3. Slashes and colons become dashes, control characters become one space
    // each, and dots at the start are dropped. For ../../escape the first two dots go and the
    // slashes turn, giving -..-escape. A name with nothing left becomes File.
    for (const auto& c : cases) {
        const std::optional<QString> path = s.store.writeFile("x", c.name, "webp");
        ASSERT_TRUE(path) << c.name.toStdString();
        EXPECT_EQ(QFileInfo(*path).fileName(), c.file) << c.name.toStdString();
        EXPECT_EQ(QFileInfo(*path).absolutePath(), QFileInfo(s.store.folder()).absoluteFilePath());
    }
}

TEST(ShelfStore, AddOutputPlacesRecordsSavingsAndNeverDeletesTheSource) {
    Shelf s;
    const QString referenced = s.file("photo.png", QByteArray(200000, 'x'));
    s.store.add(referenced, false);
    s.store.addCreated(QByteArray(1000, 'y'), "Image", "png");
    s.store.add(s.file("last.txt"), false);
    // Copies are kept because the outputs added below shift the positions and take these items off
    // the list.
    const ShelfItem photo = s.store.items()[0], dropped = s.store.items()[1];

    // 1 − 50000 / 200000 = 0.75 saved. The output lands right after its source, at index 1, ahead
    // of the item that stood there.
    const auto beside = s.store.addOutput(QByteArray(50000, 'z'), photo, "photo", "webp", false, true);
    ASSERT_TRUE(beside);
    EXPECT_EQ(s.store.items()[1].id, beside->id);
    EXPECT_TRUE(beside->owned);
    EXPECT_DOUBLE_EQ(s.store.savings().value(beside->id), 0.75);

    // A result larger than its source is kept as a negative saving: 1 − 300000 / 200000 = −0.5.
    const auto larger = s.store.addOutput(QByteArray(300000, 'z'), photo, "photo", "webp", false, true);
    EXPECT_DOUBLE_EQ(s.store.savings().value(larger->id), -0.5);

    // Replacing takes the place of the source; neither source file goes:
    // a dropped image may be its only copy.
    const auto replaced = s.store.addOutput("jpg", dropped, "Image", "jpg", true, false);
    ASSERT_TRUE(replaced);
    EXPECT_FALSE(s.store.item(dropped.id));
    EXPECT_TRUE(QFileInfo::exists(dropped.path));
    const auto replacedRef = s.store.addOutput("jpg", photo, "photo", "jpg", true, false);
    EXPECT_EQ(s.store.items()[0].id, replacedRef->id);
    EXPECT_TRUE(QFileInfo::exists(referenced));

    // A source that left the shelf meanwhile: the output goes last.
    const auto orphan = s.store.addOutput("x", photo, "photo", "jpg", false, false);
    EXPECT_EQ(s.store.items().last().id, orphan->id);
    EXPECT_EQ(s.index().size(), s.store.items().size());
}

TEST(ShelfStore, SavingsNeedAReadableNonEmptySource) {
    Shelf s;
    s.store.add(s.file("empty.png", ""), false);
    ShelfItem gone;
    gone.id = QUuid::createUuid();
    gone.path = s.elsewhere.file("missing.png");
    // Neither source gives a size to divide by: one has 0 bytes, the other doesn't exist and was
    // never on the shelf. The outputs are added all the same, and the map has no entry for them
    // instead of a made-up 0.
    const auto a = s.store.addOutput("x", s.store.items()[0], "a", "png", false, true);
    const auto b = s.store.addOutput("x", gone, "b", "png", false, true);
    EXPECT_FALSE(s.store.savings().contains(a->id));
    EXPECT_FALSE(s.store.savings().contains(b->id));
}

TEST(ShelfStore, RemoveDeletesOnlyFilesTheShelfMadeInItsFolder) {
    Shelf s;
    const QString referenced = s.file("ref.txt");
    s.store.add(referenced, false);
    s.store.addCreated("mine", "Text", "txt");
    const ShelfItem owned = s.store.items()[1];
    s.store.clear();
    EXPECT_TRUE(s.store.items().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(referenced));
    EXPECT_FALSE(QFileInfo::exists(owned.path));
    EXPECT_TRUE(s.index().isEmpty());

    // An index that claims a file elsewhere is the shelf's cannot get it deleted.
    const QString outside = s.file("outside.txt");
    // The entry claims owned for a file outside the shelf's folder. It still becomes an item, so
    // remove() has to go by where the file lies and not by the flag alone.
    writeIndex(s.store.indexPath(), QJsonDocument(QJsonArray{entry(outside, true)}).toJson());
    ShelfStore store;
    store.open(s.base.path(), s.clock);
    store.remove(store.items()[0]);
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST(ShelfStore, PruneDropsMissingFilesAndSavesOnlyWhenSomethingWent) {
    Shelf s;
    const QString a = s.file("a"), b = s.file("b");
    s.store.add(a, false);
    s.store.add(b, false);
    int items = 0;
    QObject::connect(&s.store, &ShelfStore::itemsChanged, [&] { ++items; });
    s.store.pruneMissing();
    EXPECT_EQ(items, 0);
    QFile::remove(a);
    s.store.pruneMissing();
    ASSERT_EQ(s.store.items().size(), 1);
    // Pruning writes the shortened list, unlike opening, which leaves such entries in the index.
    EXPECT_EQ(s.index().size(), 1);
}

TEST(ShelfIngest, EachKindOfDrop) {
    Shelf s;
    const QString a = s.file("a.txt"), b = s.file("b.png"), folder = s.elsewhere.path();
    // fill puts the formats on the drag data. parked is the expected count of this drop alone; an
    // empty namePrefix marks a drop of references and skips the checks of a made file, and
    // contents need only be part of that file.
    struct Case {
        const char* what;
        std::function<void(QMimeData&)> fill;
        int parked;
        QString namePrefix; // of the newest item; empty: a reference
        QString ext;
        QByteArray contents;
    };
    QImage red(4, 3, QImage::Format_RGB32);
    red.fill(Qt::red);
    const Case cases[] = {
        {"files",
         [&](QMimeData& m) {
             m.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b), QUrl::fromLocalFile(folder)});
         },
         3,
         {},
         {},
         {}},
        {"the same files again", [&](QMimeData& m) { m.setUrls({QUrl::fromLocalFile(a)}); }, 1, {}, {}, {}},
        {"an image that also has its address",
         [&](QMimeData& m) {
             m.setImageData(red);
             m.setData("text/x-moz-url",
                       QByteArray(reinterpret_cast<const char*>(u"https://ex.com/r.png\nRed"), 40));
         },
         1,
         "Image ",
         "png",
         {}},
        {"a link",
         [&](QMimeData& m) {
             m.setUrls({QUrl("https://www.example.org/page?q=1")});
             m.setText("https://www.example.org/page?q=1");
         },
         1, "www.example.org ", "desktop", "URL=https://www.example.org/page?q=1"},
        {"a link without a host",
         [&](QMimeData& m) { m.setData("_NETSCAPE_URL", "mailto:me@example.org\nMe"); }, 1, "Link ",
         "desktop", "URL=mailto:me@example.org"},
        {"a script's address, which is no link to keep",
         [&](QMimeData& m) {
             // A javascript: address is not taken as a link, so the drop falls through to its
             // text, and the colon becomes a dash in the file name.
             m.setUrls({QUrl("javascript:alert(1)")});
             m.setText("javascript:alert(1)");
         },
         1, "javascript-alert(1) ", "txt", "javascript:alert(1)"},
        {"text", [&](QMimeData& m) { m.setText("  hello world  "); }, 1, "hello world ", "txt",
         "  hello world  "},
        {"white space", [&](QMimeData& m) { m.setText(" \n "); }, 1, "Text ", "txt", " \n "},
        {"text with a path", [&](QMimeData& m) { m.setText("..a/b:c\nd"); }, 1, "a-b-c d ", "txt",
         "..a/b:c\nd"},
    };
    // All cases run on one shelf, so a made file is checked as its last item. Only the start of
    // the name is compared, up to the space after the title; a title that comes out empty is
    // replaced by Text, and an address without a host by Link.
    for (const Case& c : cases) {
        QMimeData data;
        c.fill(data);
        const IngestResult result = s.store.ingest(data);
        EXPECT_TRUE(result.matched) << c.what;
        EXPECT_EQ(result.parked, c.parked) << c.what;
        if (c.namePrefix.isEmpty())
            continue;
        const ShelfItem last = s.store.items().last();
        EXPECT_TRUE(last.owned) << c.what;
        EXPECT_TRUE(last.fileName().startsWith(c.namePrefix))
            << c.what << " " << last.fileName().toStdString();
        EXPECT_EQ(QFileInfo(last.path).suffix(), c.ext) << c.what;
        QFile f(last.path);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        if (c.ext == "png")
            EXPECT_EQ(QImage::fromData(bytes).size(), QSize(4, 3));
        else
            EXPECT_TRUE(bytes.contains(c.contents)) << c.what << " " << bytes.toStdString();
    }
    EXPECT_EQ(s.store.items()[0].path, a);
    EXPECT_FALSE(s.store.items()[0].owned);
    EXPECT_EQ(s.store.items()[2].path, folder);
}

TEST(ShelfIngest, NothingUsableIsReportedNotAnswered) {
    Shelf s;
    QMimeData nothing;
    // matched says whether the drop held a kind the shelf can take, parked how many files or items
    // came of it. An unknown type isn't matched at all, while a file that doesn't exist is matched
    // but parks none.
    nothing.setData("application/x-unknown", "x");
    EXPECT_FALSE(s.store.ingest(nothing).matched);

    QMimeData missing;
    missing.setUrls({QUrl::fromLocalFile(s.elsewhere.file("not-there.txt"))});
    const IngestResult result = s.store.ingest(missing);
    EXPECT_TRUE(result.matched);
    EXPECT_EQ(result.parked, 0);
    EXPECT_TRUE(s.store.items().isEmpty());
}

TEST(ShelfIngest, TextTitlesAndRepeatedDrops) {
    const struct {
        QString text;
        QString title;
    } titles[] = {
        {"  hello world  ", "hello world"},
        {QString(100, 'x'), QString(28, 'x')},
        {"\n\t ", ""},
        {QString::fromUtf8("e\u0301") + QString(30, 'a'), QString::fromUtf8("e\u0301") + QString(27, 'a')},
    };
    // Titles are trimmed and cut to 28 characters as a reader counts them. An e with its combining
    // accent is two code units but one character, so 27 letters still fit after it and the accent
    // stays with its letter.
    for (const auto& t : titles)
        EXPECT_EQ(ShelfStore::textTitle(t.text), t.title);

    Shelf s;
    QMimeData text;
    text.setText("same");
    s.store.ingest(text);
    // The clock hasn't moved between the two drops, and the same text is a new item each time,
    // with a number to keep the file names apart.
    s.store.ingest(text);
    ASSERT_EQ(s.store.items().size(), 2);
    const QString first = QFileInfo(s.store.items()[0].path).completeBaseName();
    EXPECT_EQ(QFileInfo(s.store.items()[1].path).completeBaseName(), first + " 2");
}

namespace {

// Every item signal of the shelf, as "added:name@index", "removed@index",
// "reset" and "list" for the coarse one after them.
struct ShelfRecorder {
    QStringList heard;
    explicit ShelfRecorder(ShelfStore& store) {
        QObject::connect(&store, &ShelfStore::itemAdded, [this, &store](const QUuid& id, int index) {
            const auto item = store.item(id);
            // Looked up while the signal is being handled, so the record also tells whether the
            // list already held the item at that index. A listener that inserts a row at once
            // depends on this; if the list lagged behind, the text would end in (not there).
            const bool placed = index < store.items().size() && store.items()[index].id == id;
            heard << QStringLiteral("added:%1@%2%3")
                         .arg(item ? item->fileName() : QStringLiteral("?"))
                         .arg(index)
                         .arg(placed ? "" : " (not there)");
        });
        QObject::connect(&store, &ShelfStore::itemRemoved, [this, &store](const QUuid& id, int index) {
            heard << QStringLiteral("removed@%1%2").arg(index).arg(store.item(id) ? " (still there)" : "");
        });
        QObject::connect(&store, &ShelfStore::itemsReset, [this] { heard << QStringLiteral("reset"); });
        QObject::connect(&store, &ShelfStore::itemsChanged, [this] { heard << QStringLiteral("list"); });
    }
};

} // namespace

TEST(ShelfStore, EachOperationNamesItsItemOnce) {
    Shelf s;
    const QString a = s.file("a.txt"), b = s.file("b.txt"), c = s.file("c.txt"), d = s.file("d.txt");
    for (const QString& path : {a, b, c})
        s.store.add(path, false);
    // Returns a copy, looked up when a case runs and not when the table is built, so the positions
    // are those of that moment.
    auto at = [&](int i) { return s.store.items().at(i); };

    struct Case {
        const char* what;
        std::function<void()> run;
        QStringList expected;
    };
    // The cases build on each other and can't be reordered. From a, b, c the list grows to a, b,
    // c, d, then a, b, b-out, c, d, then becomes a-out, b, b-out, c, d, and removing index 2
    // leaves a-out, b, c, d. With b and d deleted, pruning reports 3 before 1: going from the back
    // keeps each index true for a listener. That leaves a-out and c, of which setItems() keeps c.
    const std::vector<Case> cases = {
        {"add", [&] { s.store.add(d, false); }, {"added:d.txt@3", "list"}},
        {"add the same file", [&] { s.store.add(a, false); }, {}},
        {"output beside its source",
         [&] { s.store.addOutput("x", at(1), "b-out", "txt", false, false); },
         {"added:b-out.txt@2", "list"}},
        {"output in place of its source",
         [&] { s.store.addOutput("x", at(0), "a-out", "txt", true, false); },
         {"removed@0", "added:a-out.txt@0", "list"}},
        {"remove in the middle", [&] { s.store.remove(at(2)); }, {"removed@2", "list"}},
        {"remove one not there",
         [&] {
             s.store.remove(ShelfItem{a, false, QUuid::createUuid(), {}});
         },
         {}},
        {"files gone from disk",
         [&] {
             QFile::remove(b);
             QFile::remove(d);
             s.store.pruneMissing();
         },
         {"removed@3", "removed@1", "list"}},
        {"nothing gone", [&] { s.store.pruneMissing(); }, {}},
        {"the whole list at once", [&] { s.store.setItems({at(1)}); }, {"reset", "list"}},
        {"the same list again", [&] { s.store.setItems(s.store.items()); }, {}},
        {"clear", [&] { s.store.clear(); }, {"removed@0", "list"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ShelfRecorder r(s.store);
        k.run();
        EXPECT_EQ(r.heard, k.expected);
        // The recorder's lambdas hold a pointer to it and are bound to no receiver, so they must
        // be cut off before it is destroyed at the end of each round.
        QObject::disconnect(&s.store, nullptr, nullptr, nullptr);
    }
    // The index kept up with every step.
    EXPECT_TRUE(s.store.items().isEmpty());
    EXPECT_EQ(s.index().size(), 0);
}

// A dropped link is kept as a freedesktop link, a type the desktop knows
// and opens in the browser; "Open" on the shelf opens its page.
TEST(ShelfLinks, ADroppedLinkIsALinkEntryThatOpensItsPage) {
    Shelf s;
    QMimeData data;
    // Escapes, a query and a fragment must come back exactly, so a URL decoded or shortened on its
    // way through the file would show.
    const QUrl page("https://www.example.org/a%20page?q=1&r=%C3%A9#top");
    data.setUrls({page});
    ASSERT_EQ(s.store.ingest(data).parked, 1);
    const QString path = s.store.items().last().path;
    EXPECT_EQ(QMimeDatabase().mimeTypeForFile(path).name(), "application/x-desktop");
    const std::optional<QByteArray> bytes = namedFile::read(path, 1 << 16);
    ASSERT_TRUE(bytes);
    const QHash<QString, QString> keys = desktopFile::entryKeys(*bytes);
    EXPECT_EQ(keys.value("Type"), "Link");
    EXPECT_EQ(keys.value("Name"), "www.example.org");
    EXPECT_EQ(shelflink::read(path), page);
    EXPECT_EQ(shelflink::openTarget(path), page);
}

// What a link file holds is outside input: no URL or name can add a key,
// and only pages and mail addresses are opened from one.
TEST(ShelfLinks, TheFileHoldsOnlyTheLinkAndOnlyAllowedLinksOpen) {
    // If a line break went into the file as it is, the name would add keys and a second group.
    // Escaped, it stays one value on the Name line, and reading the entry undoes the escaping.
    const QString sneaky = "Evil\nType=Application\nExec=sh -c 'touch /tmp/owned'\n[Desktop Action x]";
    const QByteArray entry = shelflink::file(QUrl("https://example.org/"), sneaky);
    const QHash<QString, QString> keys = desktopFile::entryKeys(entry);
    EXPECT_EQ(keys.value("Type"), "Link");
    EXPECT_FALSE(keys.contains("Exec"));
    const QStringList lines = QString::fromUtf8(entry).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith(u'['); }),
              1)
        << "one group: " << entry.toStdString();
    EXPECT_EQ(desktopFile::linkUrl(entry), "https://example.org/");
    const std::optional<desktopFile::Entry> read = desktopFile::read(entry, QLocale::c());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, sneaky) << "the name survives whole, escaped";

    const struct {
        const char* url;
        bool allowed;
    } links[] = {{"https://example.org/x", true},
                 {"HTTP://example.org", true},
                 {"mailto:me@example.org", true},
                 {"http://", false},
                 {"mailto:", false},
                 {"javascript:alert(1)", false},
                 {"file:///etc/passwd", false},
                 {"data:text/html,<script>x</script>", false},
                 {"ftp://example.org/f", false}};
    for (const auto& l : links)
        EXPECT_EQ(shelflink::allowed(QUrl(QString::fromLatin1(l.url))), l.allowed) << l.url;

    TempDir dir;
    const QString fifo = dir.file("pipe.desktop");
    // Nothing ever writes to this pipe, so reading it in the ordinary way would hang the test.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The URL is filled in already escaped for XML, so an ampersand written as an entity has to
    // come back as a plain one.
    const QString webloc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                           "\t<key>URL</key>\n\t<string>%1</string>\n</dict>\n</plist>\n";
    // link is what read() must find; nullopt means the file counts as no link, and then
    // openTarget() gives the file itself.
    const struct {
        const char* what;
        QString name;
        QByteArray bytes;
        std::optional<QUrl> link;
    } files[] = {
        {"a link entry", "a.desktop", shelflink::file(QUrl("https://example.org/p"), "example.org"),
         QUrl("https://example.org/p")},
        {"an older shelf's web location", "b.webloc",
         webloc.arg("https://example.org/old?a=1&amp;b=2").toUtf8(), QUrl("https://example.org/old?a=1&b=2")},
        {"a web location of a script", "c.webloc", webloc.arg("javascript:alert(1)").toUtf8(), std::nullopt},
        {"a link entry of a local file", "d.desktop",
         "[Desktop Entry]\nType=Link\nName=x\nURL=file:///usr/bin/xterm\n", std::nullopt},
        {"an application entry", "e.desktop", "[Desktop Entry]\nType=Application\nName=x\nExec=xterm\n",
         std::nullopt},
        {"no key file", "f.desktop", "just text", std::nullopt},
        {"a web location with no URL", "g.webloc",
         "<plist><dict><key>Name</key><string>x</string></dict></plist>", std::nullopt},
        {"a text file that names a link", "h.txt", "https://example.org/", std::nullopt},
        {"a link entry too large to be one", "i.desktop",
         "[Desktop Entry]\nType=Link\nURL=https://example.org/\nName=" + QByteArray(100'000, 'x') + "\n",
         std::nullopt},
    };
    for (const auto& f : files) {
        const QString path = dir.write(f.name, f.bytes);
        EXPECT_EQ(shelflink::read(path), f.link) << f.what;
        EXPECT_EQ(shelflink::openTarget(path), f.link ? *f.link : QUrl::fromLocalFile(path)) << f.what;
    }
    EXPECT_EQ(shelflink::read(fifo), std::nullopt) << "a pipe is never waited on";
    EXPECT_EQ(shelflink::read(dir.file("missing.desktop")), std::nullopt);
}
