/*
 * Drives ClipboardMonitor with a fake pasteboard and a hand-set clock, and checks what it records,
 * orders, filters and saves. Content offered to the pasteboard reaches the history when poll() or
 * tick() runs, so tests call these in place of waiting for the timer. The history keeps pins first
 * in the order they were pinned, then the rest with the newest on top, so indexes shift as
 * clippings come, go or are pinned. configure() loads the pins file and later pin changes save it,
 * with failures told through the notices that fill messages.
 */
#include "services/ClipboardMonitor.h"
#include "support/FakePasteboard.h"
#include "support/ListNotices.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QImage redSquare() {
    // QImage leaves a new picture's pixels unset, so the fill is needed. One solid colour lets a
    // single pixel stand for the image after a save and load.
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}

QUrl file(const char* path) {
    return QUrl::fromLocalFile(QString::fromUtf8(path));
}

// One line per clipping: "pin " for pinned ones, then "text:<text>", "image"
// or "files:<names>".
QStringList describe(const QList<ClipItem>& items) {
    QStringList out;
    for (const ClipItem& c : items) {
        QString line = c.pinned ? QStringLiteral("pin ") : QString();
        switch (c.kind) {
        case ClipItem::Kind::text:
            line += QStringLiteral("text:") + c.text;
            break;
        case ClipItem::Kind::image:
            line += QStringLiteral("image");
            break;
        case ClipItem::Kind::files: {
            // A URL ending in a slash has an empty fileName(), so /docs/Report.PDF with
            // /docs/Archive/ reads "files:Report.PDF,".
            QStringList names;
            for (const QUrl& url : c.files)
                names << url.fileName();
            line += QStringLiteral("files:") + names.join(u',');
            break;
        }
        }
        out << line;
    }
    return out;
}

struct ClipboardFixture : ::testing::Test {
    TempDir dir;
    FakePasteboard pasteboard;
    ManualClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC)};
    std::unique_ptr<ClipboardMonitor> monitor;
    QStringList messages;
    ListNotices notices{messages};

    void SetUp() override { monitor = make(); }

    // A second monitor on the same pasteboard and clock stands for a restarted application; its
    // history is empty until configure() loads the pins.
    std::unique_ptr<ClipboardMonitor> make() {
        auto m = std::make_unique<ClipboardMonitor>(pasteboard, clock);
        m->setNotices(notices);
        return m;
    }
    QString pinsFile() const { return dir.file(QStringLiteral("pinned-clips.json")); }

    // Copies in another application, then one poll.
    void copyText(const QString& text) {
        clock.advance(1);
        pasteboard.offerText(text);
        monitor->poll();
    }
    // The index counts the list as it stands now, pins first. A toggle can reorder the list, so
    // the next index has to be worked out from the new order.
    void pinAt(qsizetype index) { monitor->togglePin(monitor->items().at(index).id); }
    QJsonArray pinsOnDisk() const { return QJsonDocument::fromJson(dir.read("pinned-clips.json")).array(); }
};

// Recording rules: what a copy in another application leaves in the history.
struct RecordCase {
    // Becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char* name;
    std::function<void(ClipboardFixture&)> steps;
    QStringList expected;
};

const std::vector<RecordCase> recordCases = {
    {"TextOnTheClipboardAtLaunchIsNotRecorded",
     [](ClipboardFixture& f) {
         f.pasteboard.offerText("before launch");
         // Made while the text already lies on the clipboard, so the poll finds no change since
         // the start.
         f.monitor = f.make();
         f.monitor->poll();
     },
     {}},
    {"TextIsKeptUntrimmed", [](ClipboardFixture& f) { f.copyText("  hello "); }, {"text:  hello "}},
    {"BlankTextIsNotRecorded", [](ClipboardFixture& f) { f.copyText(" \n\t "); }, {}},
    {"BlankTextBesideAnImageRecordsTheImage",
     [](ClipboardFixture& f) {
         f.pasteboard.offerImage(redSquare());
         // Set directly, so the text lies beside the image already offered; blank text does not
         // count and the image is taken.
         f.pasteboard.plain = QStringLiteral("  \n");
         f.monitor->poll();
     },
     {"image"}},
    {"SameTextTwiceLeavesOneClippingOnTop",
     [](ClipboardFixture& f) {
         f.copyText("a");
         f.copyText("b");
         f.copyText("a");
     },
     {"text:a", "text:b"}},
    {"TextAPinHoldsIsNotRecordedAgain",
     [](ClipboardFixture& f) {
         f.copyText("keep");
         f.pinAt(0);
         f.copyText("keep");
     },
     {"pin text:keep"}},
    {"PasswordManagerSecretIsNotRecorded",
     [](ClipboardFixture& f) {
         f.pasteboard.offerText("hunter2", {{"x-kde-passwordManagerHint", "secret"}});
         f.monitor->poll();
         f.monitor->poll();
     },
     {}},
    {"ConcealedTypeIsNotRecorded",
     [](ClipboardFixture& f) {
         // The value is empty: the type being there is enough, while the password manager's hint
         // is judged by its value.
         f.pasteboard.offerText("hunter2", {{"org.nspasteboard.ConcealedType", ""}});
         f.monitor->poll();
     },
     {}},
    {"TransientTypeIsNotRecorded",
     [](ClipboardFixture& f) {
         f.pasteboard.offerText("one-time", {{"org.nspasteboard.TransientType", ""}});
         f.monitor->poll();
     },
     {}},
    {"OtherHintValueIsRecorded",
     [](ClipboardFixture& f) {
         f.pasteboard.offerText("shown", {{"x-kde-passwordManagerHint", "public"}});
         f.monitor->poll();
     },
     {"text:shown"}},
    {"FilesWinOverTheirNamesAsText",
     [](ClipboardFixture& f) {
         f.pasteboard.offerFiles({file("/tmp/a.pdf"), file("/tmp/b.txt")}, QStringLiteral("a.pdf\nb.txt"));
         f.monitor->poll();
     },
     {"files:a.pdf,b.txt"}},
    {"SameImageTwiceIsRecordedTwice",
     [](ClipboardFixture& f) {
         f.pasteboard.offerImage(redSquare());
         f.monitor->poll();
         // Images are not compared with the history, so the same pixels offered again count as a
         // new clipping.
         f.pasteboard.offerImage(redSquare());
         f.monitor->poll();
     },
     {"image", "image"}},
    {"ContentOfNoKindIsNotRecorded",
     [](ClipboardFixture& f) {
         f.pasteboard.offerTypes({{"application/x-private", "x"}});
         f.monitor->poll();
     },
     {}},
    {"TrimmingDropsTheOldestUnpinnedAndKeepsPins",
     [](ClipboardFixture& f) {
         // The limit counts unpinned clippings only. After p1 and p2 are pinned, u1 to u4 arrive
         // and the fourth drops u1, so five entries remain under a limit of 3.
         f.monitor->limit = [] { return qint64(3); };
         f.copyText("p1");
         f.copyText("p2");
         // The list is p2, p1, so index 1 is p1. Once pinned it moves to the front, which leaves
         // p2 at index 1 for the next call.
         f.pinAt(1);
         f.pinAt(1);
         f.copyText("u1");
         f.copyText("u2");
         f.copyText("u3");
         f.copyText("u4");
     },
     {"pin text:p1", "pin text:p2", "text:u4", "text:u3", "text:u2"}},
    {"LimitZeroKeepsOnlyPins",
     [](ClipboardFixture& f) {
         f.copyText("p");
         f.pinAt(0);
         f.monitor->limit = [] { return qint64(0); };
         f.copyText("gone");
     },
     {"pin text:p"}},
};

class RecordingRules : public ClipboardFixture, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(RecordingRules, LeaveTheExpectedHistory) {
    GetParam().steps(*this);
    EXPECT_EQ(describe(monitor->items()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(ClipboardMonitor, RecordingRules, ::testing::ValuesIn(recordCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClipboardFixture, RepeatedTextGetsANewIdAndDate) {
    copyText("a");
    const ClipItem first = monitor->items().at(0);
    copyText("b");
    copyText("a");
    const ClipItem again = monitor->items().at(0);
    EXPECT_NE(again.id, first.id);
    EXPECT_GT(again.date, first.date);
}

TEST_F(ClipboardFixture, PinningMakesTheLastPinAndUnpinningTheNewestRecent) {
    for (const char* t : {"a", "b", "c", "d"})
        copyText(QString::fromLatin1(t));
    // The list is d, c, b, a. Pinning a moves it to the front and shifts the others down, so index
    // 3 holds b and then c.
    pinAt(3); // a
    pinAt(3); // b
    pinAt(3); // c: the third pin
    EXPECT_EQ(describe(monitor->items()), (QStringList{"pin text:a", "pin text:b", "pin text:c", "text:d"}));
    pinAt(0);
    // Once unpinned, a goes above d although d was copied later.
    EXPECT_EQ(describe(monitor->items()), (QStringList{"pin text:b", "pin text:c", "text:a", "text:d"}));
}

TEST_F(ClipboardFixture, CopyBackMovesAnUnpinnedClippingUpAndIsNotRecordedAgain) {
    copyText("old");
    copyText("new");
    clock.advance(60);
    const ClipItem old = monitor->items().at(1);
    EXPECT_TRUE(monitor->copy(old));
    EXPECT_EQ(pasteboard.plain, QStringLiteral("old"));
    EXPECT_EQ(describe(monitor->items()), (QStringList{"text:old", "text:new"}));
    EXPECT_EQ(monitor->items().at(0).id, old.id);
    EXPECT_EQ(monitor->items().at(0).date, clock.now());
    monitor->poll();
    EXPECT_EQ(monitor->items().size(), 2);
}

TEST_F(ClipboardFixture, CopyBackThatTheClipboardRefusesChangesNothing) {
    copyText("old");
    copyText("new");
    pasteboard.refuseWrites = true;
    const QList<ClipItem> before = monitor->items();
    EXPECT_FALSE(monitor->copy(before.at(1)));
    EXPECT_EQ(monitor->items(), before);
}

TEST_F(ClipboardFixture, FilteredSearchesTextFileNamesAndImageWords) {
    pasteboard.offerFiles({file("/docs/Report.PDF"), file("/docs/Archive/")});
    monitor->poll();
    pasteboard.offerImage(redSquare());
    monitor->poll();
    copyText("Meeting notes\nline two");
    copyText("pdf export done");
    // Built after the copies, because the last entry describes the list as it is at that moment.
    // Queries are trimmed at both ends and ignore case, a line break inside one is matched as it
    // stands, and a blank query returns the whole list.
    const struct {
        QString query;
        QStringList expected;
    } cases[] = {
        {" \tPDF\t ", {"text:pdf export done", "files:Report.PDF,"}},
        {"ARCHIVE", {"files:Report.PDF,"}}, // a folder by its name
        {"screen", {"image"}},
        {"pho", {"image"}},
        {"img", {}},
        {"NOTES\nline", {"text:Meeting notes\nline two"}},
        {"  ", describe(monitor->items())},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(monitor->filtered(c.query)), c.expected) << c.query.toStdString();
}

TEST_F(ClipboardFixture, ThePollTimerRunsOnlyWhileAChangeWaits) {
    pasteboard.offerText("before start");
    monitor = make();
    monitor->start();
    EXPECT_FALSE(monitor->timer().isActive());
    pasteboard.offerText("one");
    EXPECT_TRUE(monitor->timer().isActive());
    EXPECT_EQ(monitor->timer().interval(), 1000);
    monitor->tick();
    EXPECT_EQ(describe(monitor->items()), QStringList{"text:one"});
    EXPECT_FALSE(monitor->timer().isActive());
}

TEST_F(ClipboardFixture, APausedPollSeesOnlyTheLastContentAfterThePause) {
    bool paused = true;
    // The callback reads the local variable, so a later change of it takes effect at the next
    // tick. Ticks during the pause record nothing and keep the timer running; the clipboard holds
    // one content, so the first text is lost.
    monitor->paused = [&] { return paused; };
    monitor->start();
    pasteboard.offerText("during sleep 1");
    monitor->tick();
    pasteboard.offerText("during sleep 2");
    monitor->tick();
    EXPECT_TRUE(monitor->items().isEmpty());
    EXPECT_TRUE(monitor->timer().isActive());
    paused = false;
    monitor->tick();
    EXPECT_EQ(describe(monitor->items()), QStringList{"text:during sleep 2"});
}

TEST_F(ClipboardFixture, PinsRoundTripThroughThePinsFile) {
    monitor->configure(pinsFile());
    pasteboard.offerFiles({file("/tmp/a b.txt")});
    monitor->poll();
    pasteboard.offerImage(redSquare());
    monitor->poll();
    copyText("  spaced ");
    copyText("not pinned");
    // The list is "not pinned", the spaced text, the image, the files. Each pin joins the front
    // group, so index 3 gives the files, the image and the text in turn.
    pinAt(3); // files
    pinAt(3); // image
    pinAt(3); // text
    const QList<ClipItem> pins = monitor->pinnedItems();

    const QJsonArray onDisk = pinsOnDisk();
    ASSERT_EQ(onDisk.size(), 3);
    const QJsonObject first = onDisk.at(0).toObject();
    EXPECT_EQ(first.value("id").toString(), pins.at(0).id.toString(QUuid::WithoutBraces).toUpper());
    // Dates on disk are seconds since the start of 2001 in UTC; 978307200 is that moment in
    // seconds since 1970.
    EXPECT_DOUBLE_EQ(first.value("date").toDouble(),
                     double(pins.at(0).date.toMSecsSinceEpoch()) / 1000.0 - 978307200.0);
    EXPECT_EQ(first.value("paths").toArray(), QJsonArray{"/tmp/a b.txt"});
    EXPECT_FALSE(first.contains("text"));
    EXPECT_TRUE(onDisk.at(1).toObject().contains("png"));
    EXPECT_FALSE(dir.read("pinned-clips.json").contains('\n'));
    EXPECT_EQ(QFile(pinsFile()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    auto restarted = make();
    restarted->configure(pinsFile());
    ASSERT_EQ(restarted->items().size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(restarted->items().at(i).id, pins.at(i).id);
        EXPECT_EQ(restarted->items().at(i).date, pins.at(i).date);
        EXPECT_TRUE(restarted->items().at(i).pinned);
    }
    EXPECT_EQ(describe(restarted->items()),
              (QStringList{"pin files:a b.txt", "pin image", "pin text:  spaced "}));
    EXPECT_EQ(restarted->items().at(1).image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ClipboardFixture, RecordsOfNoKnownKindAreSkippedOnLoad) {
    // An empty paths list and a png value that gives no image cost only their own record; the
    // records around them still load.
    dir.write("pinned-clips.json", R"([
        {"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","date":10.5,"text":"kept"},
        {"id":"7F9619FF-8B86-D011-B42D-00C04FC964FF","date":11,"paths":[]},
        {"id":"8F9619FF-8B86-D011-B42D-00C04FC964FF","date":12,"png":"bm90IGFuIGltYWdl"},
        {"id":"9F9619FF-8B86-D011-B42D-00C04FC964FF","date":13,"paths":["/tmp/x"]}
    ])");
    monitor->configure(pinsFile());
    EXPECT_EQ(describe(monitor->items()), (QStringList{"pin text:kept", "pin files:x"}));
    // 10.5 seconds after the start of 2001, so fractions of a second survive.
    EXPECT_EQ(monitor->items().at(0).date, QDateTime(QDate(2001, 1, 1), QTime(0, 0, 10, 500), Qt::UTC));
}

// A pins file that does not decode loads nothing and is set aside, never
// overwritten, at the next save.
class DamagedPins : public ClipboardFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(DamagedPins, AreSetAsideAtTheNextSaveAndToldOnce) {
    const QByteArray damaged = GetParam();
    dir.write("pinned-clips.json", damaged);
    monitor->configure(pinsFile());
    EXPECT_TRUE(monitor->items().isEmpty());
    // Loading leaves the file as it was; it is moved aside only when a save needs its name.
    EXPECT_EQ(dir.read("pinned-clips.json"), damaged);

    copyText("new pin");
    pinAt(0);
    // The name carries the clock's seconds at the save; the clock has not moved since copyText, so
    // it can be worked out afterwards.
    const QString aside =
        QStringLiteral("pinned-clips-unreadable-%1.json").arg(clock.now().toSecsSinceEpoch());
    EXPECT_EQ(dir.read(aside), damaged);
    EXPECT_EQ(pinsOnDisk().size(), 1);
    EXPECT_EQ(messages, QStringList{ClipboardMonitor::unreadablePinsMessage(dir.file(aside))});

    copyText("second");
    pinAt(1);
    EXPECT_EQ(pinsOnDisk().size(), 2);
    EXPECT_EQ(messages.size(), 1);
}

// Each value breaks decoding in its own way: no JSON, an object for the array, a missing id or
// date, or a value of the wrong form. One bad record here refuses the whole file, unlike a record
// of no known kind, which is merely skipped.
INSTANTIATE_TEST_SUITE_P(
    ClipboardMonitor, DamagedPins,
    ::testing::Values("not json", R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","date":1})",
                      R"([{"date":1,"text":"no id"}])", R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF"}])",
                      R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","date":"yesterday"}])",
                      R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","date":1,"png":"***"}])",
                      R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","date":1,"paths":"/tmp"}])"));

TEST_F(ClipboardFixture, AnImagePinThatCannotBeEncodedIsToldOnceAndStaysPinned) {
    monitor->configure(pinsFile());
    pasteboard.offerImage(QImage()); // decodes to nothing a PNG encoder takes
    monitor->poll();
    copyText("text pin");
    pinAt(1); // the image
    // The image now leads as a pin, so the text sits at index 1. This save meets the image again
    // and stays silent about it.
    pinAt(1); // the text
    EXPECT_EQ(describe(monitor->items()), (QStringList{"pin image", "pin text:text pin"}));
    EXPECT_EQ(pinsOnDisk().size(), 1);
    EXPECT_EQ(messages, QStringList{ClipboardMonitor::imagePinMessage()});
}

TEST_F(ClipboardFixture, APinsFileThatCannotBeWrittenIsToldOnceUntilItWorksAgain) {
    // The folder does not exist, so both saves below fail and only the first is told.
    monitor->configure(dir.file("gone/pinned-clips.json"));
    copyText("a");
    copyText("b");
    pinAt(0);
    pinAt(1);
    EXPECT_EQ(messages, QStringList{ClipboardMonitor::pinsNotSavedMessage()});
    ASSERT_TRUE(QDir(dir.path()).mkdir("gone"));
    // Unpinning b saves into the new folder; this success allows the next failure to be told
    // again.
    pinAt(0);
    EXPECT_EQ(messages.size(), 1);
    ASSERT_TRUE(QDir(dir.file("gone")).removeRecursively());
    pinAt(0);
    EXPECT_EQ(messages.size(), 2);
}

TEST_F(ClipboardFixture, RemovingAPinRewritesThePinsFile) {
    monitor->configure(pinsFile());
    copyText("a");
    copyText("b");
    pinAt(0);
    pinAt(1);
    ASSERT_EQ(pinsOnDisk().size(), 2);
    monitor->remove(monitor->items().at(0));
    EXPECT_EQ(pinsOnDisk().size(), 1);
    copyText("c");
    monitor->clearUnpinned();
    EXPECT_EQ(describe(monitor->items()), QStringList{"pin text:a"});
}

} // namespace

namespace {

// Each operation names the clippings it touched, once, before the list signal.
TEST_F(ClipboardFixture, OperationsNameTheirClippings) {
    QStringList heard;
    // Looks the id up in the list as it is while the signal is handled. An added clipping has to
    // be listed by then, or "?" would be heard, and a removed one has to be gone.
    auto text = [this](const QUuid& id) {
        for (const ClipItem& c : monitor->items())
            if (c.id == id)
                return c.text;
        return QStringLiteral("?");
    };
    QObject::connect(monitor.get(), &ClipboardMonitor::itemAdded, [&](const QUuid& id, int index) {
        heard << QStringLiteral("added:%1@%2").arg(text(id)).arg(index);
    });
    QObject::connect(monitor.get(), &ClipboardMonitor::itemChanged,
                     [&](const QUuid& id) { heard << QStringLiteral("changed:") + text(id); });
    QObject::connect(monitor.get(), &ClipboardMonitor::itemRemoved, [&](const QUuid& id, int index) {
        heard << QStringLiteral("removed@%1%2").arg(index).arg(text(id) == u'?' ? "" : " (still listed)");
    });
    QObject::connect(monitor.get(), &ClipboardMonitor::itemsChanged, [&] { heard << QStringLiteral("list"); });

    struct Case {
        const char* what;
        std::function<void()> run;
        QStringList expected;
    };
    // The cases share one history, so their order matters. After three copies it reads three, two,
    // one; pinning gives one, three, two; removing index 1 drops three; clearing then removes two,
    // also from index 1.
    const std::vector<Case> cases = {
        {"copy", [&] { copyText("one"); }, {"added:one@0", "list"}},
        {"copy another", [&] { copyText("two"); }, {"added:two@0", "list"}},
        {"copy a third", [&] { copyText("three"); }, {"added:three@0", "list"}},
        {"pin", [&] { pinAt(2); }, {"changed:one", "list"}},
        {"remove", [&] { monitor->remove(monitor->items().at(1)); }, {"removed@1", "list"}},
        // Pinned ones sit first: "one", then "two".
        {"clear the unpinned", [&] { monitor->clearUnpinned(); }, {"removed@1", "list"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        c.run();
        EXPECT_EQ(heard, c.expected);
    }
    EXPECT_EQ(describe(monitor->items()), QStringList{"pin text:one"});
}

} // namespace
