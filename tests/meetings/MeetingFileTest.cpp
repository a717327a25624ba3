/*
 * Covers the JSON form of a meeting and the edits made to the record in memory. fullMeeting() is
 * written by meetingFileBytes() and read back by meetingFromFile(); the rejection tests change the
 * JSON object in between, so each bad document is one step away from a good one. The last tests
 * cover corrections, notes and the schemas with their strict reading.
 */
#include "meetings/Meeting.h"
#include "meetings/MeetingSchemas.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The 250 ms make the stored number fractional, and a quarter is exact in binary, so a round trip
// can be compared for equality.
const QDateTime nine(QDate(2026, 3, 2), QTime(9, 0, 0, 250), Qt::UTC);

Meeting fullMeeting() {
    Meeting m;
    m.title = "Roadmap";
    m.autoTitle = false;
    m.app = "Zoom";
    m.start = nine;
    m.end = nine.addSecs(1800);
    // One line has hints and the other has none, so the round trip covers both states of the
    // optional.
    m.lines = {{QUuid::createUuid(), Speaker::you, 1.5, 3.25, "Hi", QStringList{"hi / high"}},
               {QUuid::createUuid(), Speaker::them, 4, 6, "Hello", std::nullopt}};
    m.summary = "Plans.";
    m.actionItems = {"Send the deck"};
    m.addedItems = {"Send the deck"};
    return m;
}

QJsonObject objectOf(const Meeting& m) {
    // The bytes are dereferenced unchecked, so the meeting passed in must have finite times.
    return QJsonDocument::fromJson(*meetingFileBytes(m)).object();
}

QByteArray bytesOf(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

TEST(MeetingFile, RoundTripsEveryField) {
    const Meeting m = fullMeeting();
    const auto bytes = meetingFileBytes(m);
    ASSERT_TRUE(bytes);
    EXPECT_FALSE(bytes->contains('\n')) << "compact";
    EXPECT_EQ(meetingFromFile(*bytes), m);
    const QJsonObject o = objectOf(m);
    EXPECT_TRUE(o.value("start").isDouble()) << "dates are numbers";
    // 9191 days of 86400 s lead to 2026-03-02, nine hours add 32400 s, and the milliseconds give
    // the .25. An epoch of 1970 would give a far larger number.
    EXPECT_DOUBLE_EQ(o.value("start").toDouble(), 794134800.25) << "seconds since 2001-01-01";
    EXPECT_EQ(o.value("id").toString(), m.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(o.value("lines").toArray().at(0).toObject().value("speaker").toString(), "you");
}

TEST(MeetingFile, AbsentOptionalsAreLeftOutAndEmptyListsStay) {
    Meeting m;
    m.title = "Meeting";
    m.start = nine;
    // Hints are set but empty here, a third state beside absent and filled, and it must survive
    // the file.
    m.lines = {{QUuid::createUuid(), Speaker::them, 0, 1, "x", QStringList{}}};
    const QJsonObject o = objectOf(m);
    for (const char* key : {"end", "app", "summary"})
        EXPECT_FALSE(o.contains(key)) << key;
    EXPECT_TRUE(o.value("actionItems").isArray());
    EXPECT_TRUE(o.value("addedItems").isArray());
    const QJsonObject line = o.value("lines").toArray().at(0).toObject();
    EXPECT_TRUE(line.value("hints").isArray()) << "an empty hint list is written, not dropped";
    const auto back = meetingFromFile(*meetingFileBytes(m));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, m);
    EXPECT_EQ(back->lines[0].hints, QStringList{});

    // With the optional itself cleared, the key goes away instead of becoming an empty list.
    m.lines[0].hints.reset();
    EXPECT_FALSE(objectOf(m).value("lines").toArray().at(0).toObject().contains("hints"));
}

TEST(MeetingFile, NullOptionalsReadAsAbsent) {
    QJsonObject o = objectOf(fullMeeting());
    // Null is accepted for an optional key and reads the same as a missing one; text in the same
    // place is refused further down.
    o.insert("end", QJsonValue::Null);
    o.insert("app", QJsonValue::Null);
    const auto m = meetingFromFile(bytesOf(o));
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->end) << "a null end is a live meeting";
    EXPECT_FALSE(m->app);
}

TEST(MeetingFile, NonFiniteTimesAreNotWritten) {
    Meeting m = fullMeeting();
    // JSON has no form for infinity or NaN, so the whole meeting is refused rather than written
    // with a line that could not be read back.
    m.lines[0].end = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(meetingFileBytes(m));
    // The first line is made finite again, so the refusal below can only come from the second
    // line's start.
    m.lines[0].end = 3;
    m.lines[1].start = std::nan("");
    EXPECT_FALSE(meetingFileBytes(m));
}

TEST(MeetingFile, RejectsTheWholeDocument) {
    const QJsonObject good = objectOf(fullMeeting());
    struct Case {
        const char* why;
        // Edits a copy of the good document in place.
        std::function<void(QJsonObject&)> spoil;
    };
    // Turns an edit of one line into an edit of the document. Qt's JSON getters return copies, so
    // the line and the array must both be put back or the change is lost. The edit is captured by
    // value because the returned function outlives this call.
    auto onLine = [](std::function<void(QJsonObject&)> f) {
        return [f](QJsonObject& o) {
            QJsonArray lines = o.value("lines").toArray();
            QJsonObject line = lines.at(1).toObject();
            f(line);
            lines[1] = line;
            o.insert("lines", lines);
        };
    };
    // Each case breaks one thing. Lists must be present even when empty, an optional of the wrong
    // type is not treated as absent, and one bad item or line rejects the entire meeting. "You"
    // fails because the file stores "you"; the capitalised form is the label used in the plain
    // transcript.
    const QList<Case> cases{
        {"no addedItems", [](QJsonObject& o) { o.remove("addedItems"); }},
        {"no actionItems", [](QJsonObject& o) { o.remove("actionItems"); }},
        {"no id", [](QJsonObject& o) { o.remove("id"); }},
        {"no title", [](QJsonObject& o) { o.remove("title"); }},
        {"no autoTitle", [](QJsonObject& o) { o.remove("autoTitle"); }},
        {"no lines", [](QJsonObject& o) { o.remove("lines"); }},
        {"start as text", [](QJsonObject& o) { o.insert("start", "2026-03-02T09:00:00Z"); }},
        {"end as text", [](QJsonObject& o) { o.insert("end", "800000000"); }},
        {"autoTitle as number", [](QJsonObject& o) { o.insert("autoTitle", 1); }},
        {"bad uuid", [](QJsonObject& o) { o.insert("id", "not-a-uuid"); }},
        {"app as number", [](QJsonObject& o) { o.insert("app", 3); }},
        {"an item not text",
         [](QJsonObject& o) {
             o.insert("actionItems", QJsonArray{"a", 2});
         }},
        {"speaker label", onLine([](QJsonObject& l) { l.insert("speaker", "You"); })},
        {"line without end", onLine([](QJsonObject& l) { l.remove("end"); })},
        {"line start as text", onLine([](QJsonObject& l) { l.insert("start", "4"); })},
        {"line bad uuid", onLine([](QJsonObject& l) { l.insert("id", "x"); })},
        {"hints not a list", onLine([](QJsonObject& l) { l.insert("hints", "a / b"); })},
    };
    // The untouched document must pass first, or the refusals below would prove nothing about
    // their single change.
    ASSERT_TRUE(meetingFromFile(bytesOf(good)));
    for (const Case& c : cases) {
        QJsonObject o = good;
        c.spoil(o);
        EXPECT_FALSE(meetingFromFile(bytesOf(o))) << c.why;
    }
    // The first is valid JSON but a list instead of an object, the second does not parse at all.
    EXPECT_FALSE(meetingFromFile("[]"));
    EXPECT_FALSE(meetingFromFile("{broken"));
}

TEST(MeetingFile, UnknownKeysAreIgnored) {
    QJsonObject o = objectOf(fullMeeting());
    o.insert("extra", "x");
    EXPECT_TRUE(meetingFromFile(bytesOf(o)));
}

TEST(MeetingRecords, PlainTranscriptAndCorrections) {
    Meeting m = fullMeeting();
    // Line breaks stand between lines only, so there is none at the end and a meeting without
    // lines gives an empty text.
    EXPECT_EQ(m.plainTranscript(), "You: Hi\nThem: Hello");
    EXPECT_EQ(Meeting().plainTranscript(), "");

    const Meeting before = m;
    // A correction holds a line index and a pair of the expected old text and the new one. With
    // two lines, 2 is just past the end, and "Hj" does not match the "Hi" at 0, so a correction
    // made for other text is dropped.
    m.applyCorrections({{2, {"Hi", "x"}}, {-1, {"Hi", "x"}}, {0, {"Hj", "x"}}});
    EXPECT_EQ(m, before) << "out of range or stale corrections change nothing";
    m.applyCorrections({{1, {"Hello", "Hullo"}}});
    EXPECT_EQ(m.lines[1].text, "Hullo");
    // Only the text changes; the line keeps its id, so whatever refers to it by id still finds it.
    EXPECT_EQ(m.lines[1].id, before.lines[1].id);
    EXPECT_EQ(m.lines[0], before.lines[0]);
}

TEST(MeetingRecords, NotesReplaceItemsAndOnlyAnAutomaticTitle) {
    Meeting m = fullMeeting();
    m.autoTitle = true;
    // Items are trimmed and blank ones dropped, so three entries become one.
    m.applyNotes({"", "S", {"  Send the deck ", "", "   "}});
    EXPECT_EQ(m.title, "Roadmap") << "an empty title leaves it";
    EXPECT_EQ(m.summary, "S");
    EXPECT_EQ(m.actionItems, QStringList{"Send the deck"});
    // Replacing an automatic title leaves it automatic, so later notes may replace it again. The
    // empty summary does overwrite "S", unlike an empty title.
    m.applyNotes({"New plan", "", {}});
    EXPECT_EQ(m.title, "New plan");
    EXPECT_TRUE(m.autoTitle);
    EXPECT_EQ(m.summary, "") << "an empty summary is kept as given";
    m.autoTitle = false;
    m.applyNotes({"Other", "", {}});
    EXPECT_EQ(m.title, "New plan");
}

TEST(MeetingSchemas, NotesSchemaAndStrictReading) {
    const QJsonObject schema = MeetingNotes::schema();
    // QJsonObject sorts its keys, so the wanted order has to be carried in a list of its own.
    EXPECT_EQ(schema.value("propertyOrdering").toArray(), (QJsonArray{"title", "summary", "actionItems"}));
    EXPECT_EQ(schema.value("properties").toObject().value("title").toObject().value("description").toString(),
              "A short, specific title for the meeting, 2 to 6 words, no quotes");
    // The empty list is acceptable here; the missing summary alone makes the reading fail.
    EXPECT_FALSE(MeetingNotes::fromJson({{"title", "t"}, {"actionItems", QJsonArray{}}})) << "no summary";
    EXPECT_TRUE(ProofreadLines::fromJson({{"lines", QJsonArray{}}})) << "no corrections is an answer";
    const QString guide = ProofreadLine::schema()
                              .value("properties")
                              .toObject()
                              .value("corrected")
                              .toObject()
                              .value("description")
                              .toString();
    EXPECT_TRUE(guide.contains(QStringLiteral("[unsure: \u2026] note")));
}
