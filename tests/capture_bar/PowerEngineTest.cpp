/*
 * Feeds typed texts to the engine behind the capture bar and checks the rows it answers with:
 * their ids, order, titles, hints and the action each carries. A leading word or sign picks a mode
 * such as passwords, commands, messages or files; other texts get a mixed list. The fixture's
 * store, clippings, file search and clock, together with functions set on the sources, decide what
 * can be listed. Tests change that shared state between calls and expect the next call to show it.
 * Row 0 matters most, since it is what Return performs.
 */
#include "CaptureFixture.h"

#include "model/TaskCategory.h"
#include "ui/Colors.h"

namespace {

using Kind = PowerItem::Action::Kind;
using Section = PowerItem::Section;

// Adds nothing to CaptureTest; it gives these tests their own suite name, while the store,
// sources, files, clock, clippings and engine come from the base fixture.
class PowerEngineTest : public CaptureTest {};

// A mode word counts in either case, so "PW github" and "FIND" work like "pw" and "f". It must
// also stand as a whole word: "pwd" and "remindme" stay in the mixed list. The short "rem" needs
// something after it, so "Rem 5m tea" is a reminder and "rem" alone is not.
TEST_F(PowerEngineTest, APrefixSwitchesTheBarIntoItsMode) {
    addClip(QStringLiteral("hello"));
    struct Case {
        const char* text;
        QStringList ids;
    };
    // With ">s" the transcribe command is missing although "Transcribe" contains an s, because a
    // query has to match from the start of a word. "f ?" gives no row at all, while "f" alone
    // still gives the file.none row.
    const QList<Case> cases{
        {"pw", {"pw.none"}},
        {"PW github", {"pw.none"}},
        {">", {"cmd.record", "cmd.transcribe", "cmd.prompter", "cmd.find", "cmd.snap", "cmd.affirm"}},
        {"> Rec", {"cmd.record"}},
        {">s", {"cmd.record", "cmd.prompter", "cmd.find", "cmd.snap", "cmd.affirm"}},
        {"remind", {"remind"}},
        {"Rem 5m tea", {"remind"}},
        {"/", {"n2n.off"}},
        {"/ team hi", {"n2n.off"}},
        {"f ?", {}},
        {"f", {"file.none"}},
        {"FIND", {"file.none"}},
        {"f report", {"file.none"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(QString::fromUtf8(c.text)), c.ids) << c.text;

    // Not a mode: the mixed list, which always ends with the web row.
    for (const char* text : {"pwd", "rem", "fx", "remindme"})
        EXPECT_EQ(ids(QString::fromUtf8(text)).last(), "web") << text;
}

// Spaces and tabs count as an empty text, so they give the clippings too, without a task row or a
// web row.
TEST_F(PowerEngineTest, AnEmptyTextListsEveryClippingAndNothingElse) {
    const ClipItem a = addClip(QStringLiteral("first"));
    // This clipping is pinned and still comes second: the pin puts the row into another section
    // but does not lift it above the first one here.
    const ClipItem b = addClip(QStringLiteral("second"), true);
    for (const QString& text : {QString(), QStringLiteral("   "), QStringLiteral("\t")})
        EXPECT_EQ(ids(text), (QStringList{clipId(a), clipId(b)})) << text.size();
    const QList<PowerItem> rows = engine->items(QString());
    EXPECT_EQ(rows[0].section, Section::clipboard);
    EXPECT_EQ(rows[1].section, Section::pinned);
}

// The order is part of the contract, because a row that slips into first place changes what Return
// does. An answer, an exact application name or an exact command word goes above the task; weaker
// matches go below it, and the web row closes the list.
TEST_F(PowerEngineTest, TheMixedListKeepsItsOrder) {
    // The category has to exist before the texts are read, so that "#work" below names a known
    // one.
    store->setCategories({TaskCategory::make(QStringLiteral("Work"), QStringLiteral("#FF8787"))});
    // These are set as Firefox, Files, Firewall Setup but expected for "fi" as Files, Firefox,
    // Firewall Setup, so the rows do not simply repeat the order given here.
    setApps({QStringLiteral("Firefox"), QStringLiteral("Files"), QStringLiteral("Firewall Setup")});
    const ClipItem note = addClip(QStringLiteral("call anna about the invoice"));
    const ClipItem url = addClip(QStringLiteral("https://example.com/a"));
    struct Case {
        const char* text;
        QStringList ids;
    };
    // "call" promotes cmd.transcribe because it equals one of that command's words. "call anna" is
    // no longer an exact command word, so the task leads again and the command is gone, while the
    // note still matches.
    const QList<Case> cases{
        // An answer first; no file rows after an answer.
        {"2+2", {"calc", "task", "web"}},
        {"5 km in mi", {"unit", "task", "web"}},
        // Meta marks: the task with its tags, never file rows.
        {"call anna tomorrow #work !!", {"task", "web"}},
        // An exact application name comes before the task; the others after.
        {"firefox", {"app./apps/Firefox.desktop", "task", "web"}},
        {"fi", {"task", "cmd.find", "app./apps/Files.desktop", "app./apps/Firefox.desktop",
                "app./apps/Firewall Setup.desktop", "web"}},
        // An exact command word promotes the command, listed once.
        {"teleprompter", {"cmd.prompter", "task", "web"}},
        {"call", {"cmd.transcribe", "task", clipId(note), "web"}},
        {"call anna", {"task", clipId(note), "web"}},
        {"example.com", {"task", clipId(url), "web"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(QString::fromUtf8(c.text)), c.ids) << c.text;
}

TEST_F(PowerEngineTest, NameSearchFileRowsJoinFromThreeCharactersAndLeaveWithMarksOrAnswers) {
    files.answer({FileSearch::Hit{QStringLiteral("/home/u/report.pdf"), QStringLiteral("report.pdf"), {}, {}, false, false}});
    // This call also makes the engine ask the file search, so it has to come before the checks on
    // files.asked. Six characters are enough for a file row; "re" in the loop below, with two, is
    // not.
    EXPECT_EQ(ids(QStringLiteral("report")),
              (QStringList{"task", "file./home/u/report.pdf", "web"}));
    ASSERT_FALSE(files.asked.isEmpty());
    // In the mixed list the search looks at names alone, and the typed word reaches it as it
    // stands.
    EXPECT_TRUE(files.asked.last().namesOnly);
    EXPECT_EQ(files.asked.last().words, QStringList{"report"});
    // Each text rules out file rows for one reason: too short, a category mark, a priority mark, a
    // length mark, or a calculated answer.
    for (const char* text : {"re", "report #work", "report !", "report ~30", "3*4"})
        EXPECT_FALSE(ids(QString::fromUtf8(text)).contains("file./home/u/report.pdf")) << text;
}

TEST_F(PowerEngineTest, TheDefaultRowIsWhatReturnDoes) {
    // Row 0 of each kind of text, and what choosing it asks for.
    addClip(QStringLiteral("tea"));
    struct Case {
        const char* text;
        const char* id;
        Kind kind;
    };
    // Where nothing can be done yet, the first row still has a defined action: "remind" alone does
    // nothing, and "pw" and "/" lead to the place where the feature is set up.
    const QList<Case> cases{
        {"", "clip.", Kind::paste},          {"buy milk", "task", Kind::createTask},
        {"12*4", "calc", Kind::copy},        {"remind", "remind", Kind::none},
        {"pw", "pw.none", Kind::openPasswords}, {"/", "n2n.off", Kind::openN2N},
        {"> find", "cmd.find", Kind::type},
    };
    for (const Case& c : cases) {
        const QList<PowerItem> rows = engine->items(QString::fromUtf8(c.text));
        // Stops the test before rows[0] is read from an empty list; the remaining cases are then
        // not run.
        ASSERT_FALSE(rows.isEmpty()) << c.text;
        // Compares the start only, since a clipping's id continues after "clip." with a part that
        // differs per clipping.
        EXPECT_TRUE(rows[0].id.startsWith(QString::fromUtf8(c.id))) << c.text << " " << rows[0].id.toStdString();
        EXPECT_EQ(rows[0].action.kind, c.kind) << c.text;
    }
    // Choosing the find command types "f " into the bar. The trailing space matters: the user can
    // go on typing the name at once in file mode.
    EXPECT_EQ(engine->items(QStringLiteral("> find"))[0].action.text, "f ");
}

TEST_F(PowerEngineTest, TheCommandTableFollowsTheRecorderTheTranscriberAndTheAffirmations) {
    using R = CaptureSources::Recorder;
    using T = CaptureSources::Transcriber;
    R recorder = R::idle;
    T transcriber = T::idle;
    // The functions read the two locals by reference, so an assignment further down changes what
    // the next commandItems call sees, with no new setup.
    sources.recorder = [&] { return recorder; };
    sources.transcriber = [&] { return transcriber; };
    const auto titles = [&](const QString& query) {
        QStringList out;
        for (const PowerItem& item : engine->commandItems(query, true))
            out << item.title;
        return out;
    };
    EXPECT_EQ(titles(QString()), (QStringList{"Start screen recording", "Transcribe a meeting", "Open teleprompter",
                                              "Find files", "Quick snap", "Show an affirmation"}));
    recorder = R::countdown;
    transcriber = T::live;
    EXPECT_EQ(titles(QString()).mid(0, 2), (QStringList{"Cancel recording", "Stop transcribing"}));
    // Cancelling a countdown uses the same action kind as starting; the title alone tells the user
    // what the command will do in the present state.
    EXPECT_EQ(engine->commandItems(QString(), true)[0].action.kind, Kind::record);
    recorder = R::paused;
    transcriber = T::preparing;
    EXPECT_EQ(titles(QString()).mid(0, 2), (QStringList{"Stop recording", "Stop transcribing"}));
    // While a recording is being saved or a transcript finished there is nothing to start or stop,
    // so both commands leave the list and four of six remain.
    recorder = R::saving;
    transcriber = T::finishing;
    EXPECT_EQ(titles(QString()), (QStringList{"Open teleprompter", "Find files", "Quick snap", "Show an affirmation"}));

    Preferences settings = store->settings();
    settings.affirmations.clear();
    store->setSettings(settings);
    // Both states go back to idle first, so that the missing affirmation is the one difference: 6
    // - 1 = 5. Left at saving and finishing, the list would have 3 rows.
    recorder = R::idle;
    transcriber = T::idle;
    EXPECT_EQ(titles(QString()).size(), 5);

    // Matching: a title word, the title's start, or a listed word.
    struct Match {
        const char* query;
        QStringList ids;
    };
    // "start scr" matches across a space because the title begins with it, "q" and "meeting" match
    // a word of the title, and "video" and "autocue" appear in no title, so they match a listed
    // word.
    const QList<Match> matches{
        {"video", {"cmd.record"}},
        {"autocue", {"cmd.prompter"}},
        {"start scr", {"cmd.record"}},
        {"q", {"cmd.snap"}},
        {"meeting", {"cmd.transcribe"}},
        {"zzz", {}},
    };
    for (const Match& m : matches) {
        QStringList found;
        for (const PowerItem& item : engine->commandItems(QString::fromUtf8(m.query), true))
            found << item.id;
        EXPECT_EQ(found, m.ids) << m.query;
    }
    // Outside command mode one character finds nothing.
    EXPECT_TRUE(engine->commandItems(QStringLiteral("q"), false).isEmpty());
    EXPECT_TRUE(engine->commandItems(QString(), false).isEmpty());
    const PowerItem snap = engine->commandItems(QStringLiteral("snap"), true)[0];
    EXPECT_EQ(snap.action.kind, Kind::openTab);
    EXPECT_EQ(snap.action.text, "snap");
    EXPECT_EQ(snap.verb, "Run");
}

TEST_F(PowerEngineTest, TheTaskRowShowsHowTheLineWasRead) {
    store->setCategories({TaskCategory::make(QStringLiteral("Work"), QStringLiteral("#FF8787"))});
    // Collects the tag texts of the task row. The result is empty both for a row without tags and
    // for no row, which is why has_value is asked separately below.
    const auto tags = [&](const QString& text) {
        QStringList out;
        const auto item = engine->taskItem(text);
        if (item) {
            for (const PowerItem::Tag& tag : item->tags)
                out << tag.text;
        }
        return out;
    };
    // "#wo" is completed to the category Work and takes its colour. "#xyz" matches no category and
    // is shown as typed.
    EXPECT_EQ(tags(QStringLiteral("ship it #wo")), QStringList{"#Work"});
    EXPECT_EQ(engine->taskItem(QStringLiteral("ship it #wo"))->tags[0].color, colorFromHex("#FF8787"));
    EXPECT_EQ(tags(QStringLiteral("ship it #xyz")), QStringList{"#xyz"});
    EXPECT_EQ(tags(QStringLiteral("ship it !!")), QStringList{"!!"});
    EXPECT_EQ(engine->taskItem(QStringLiteral("ship it !!"))->tags[0].color, colorFromHex("#FFC078"));
    // Today is the ordinary case and gets no tag, whereas another day does.
    EXPECT_EQ(tags(QStringLiteral("ship it today")), QStringList{});
    // The tags show the reading, not the typed form: 3pm becomes 15:00, and 90 minutes become 60 +
    // 30, written "~1h 30m".
    EXPECT_EQ(tags(QStringLiteral("ship it tomorrow 3pm ~90m")), (QStringList{"Tomorrow", "15:00", "~1h 30m"}));
    EXPECT_EQ(tags(QStringLiteral("ship it ~2h")), QStringList{"~2h"});
    // With the marks taken out no title is left, and a task without a title gets no row.
    EXPECT_FALSE(engine->taskItem(QStringLiteral("#work !!")).has_value());
    const PowerItem row = *engine->taskItem(QStringLiteral("ship it"));
    EXPECT_EQ(row.title, "ship it");
    EXPECT_EQ(row.verb, "Create");
    EXPECT_EQ(row.key, "Ctrl+\u21A9 start");
}

TEST_F(PowerEngineTest, AnswerRowsCopyTheirResult) {
    const PowerItem calc = engine->answerItems(QStringLiteral("1200*3"))[0];
    EXPECT_EQ(calc.title, "3,600");
    EXPECT_EQ(calc.subtitle, "1200*3");
    // A sum is shown grouped as "3,600" but copied as "3600", so it can be pasted into another
    // calculation. A converted unit is copied just as it is shown, with its separator and unit.
    EXPECT_EQ(calc.action.text, "3600");
    const PowerItem unit = engine->answerItems(QStringLiteral("2 km in m"))[0];
    EXPECT_EQ(unit.title, "2,000 m");
    EXPECT_EQ(unit.action.text, unit.title);
    EXPECT_TRUE(engine->answerItems(QStringLiteral("buy milk")).isEmpty());
}

// The shortcuts run from Ctrl+1 to Ctrl+9, so the tenth row has no key.
TEST_F(PowerEngineTest, ClipboardRowsAreNumberedAmongThemselves) {
    for (int i = 0; i < 10; ++i)
        addClip(QStringLiteral("clip %1").arg(i));
    // Line breaks at both ends are dropped and the inner one becomes a visible sign, which keeps
    // the row on one line.
    clips[0].text = QStringLiteral("\n\na\nb\n");
    ClipItem files = ClipItem::makeFiles({QUrl::fromLocalFile("/t/a.txt"), QUrl::fromLocalFile("/t/b.txt"),
                                          QUrl::fromLocalFile("/t/c.txt")},
                                         clock.now());
    const QList<PowerItem> rows = engine->clipItems(QString());
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows[0].title, "a \u23CE b");
    EXPECT_EQ(rows[0].key, "Ctrl+1");
    EXPECT_EQ(rows[8].key, "Ctrl+9");
    EXPECT_FALSE(rows[9].key.has_value());
    EXPECT_EQ(rows[0].alt, "pin");
    // A clipping of several files is named after the first and counts the rest: three files give
    // "a.txt +2".
    EXPECT_EQ(PowerEngine::clipItem(0, files, QString()).title, "a.txt +2");
    QImage image(31, 12, QImage::Format_ARGB32);
    EXPECT_EQ(PowerEngine::clipItem(0, ClipItem::makeImage(image, clock.now()), QString()).title, "Image \u00B7 31\u00D712");
    // The list is changed directly and the next call shows it, as rows are built afresh from the
    // clippings. The row keeps index 1, while its section and its second action change.
    clips[1].pinned = true;
    EXPECT_EQ(engine->clipItems(QString())[1].alt, "unpin");
    EXPECT_EQ(engine->clipItems(QString())[1].section, Section::pinned);
}

TEST_F(PowerEngineTest, PasswordRowsTellWhyNoneCanBeListed) {
    bool hasFile = true;
    bool unlocked = false;
    // The three differ in what can be missing: GitHub has everything, Bank has no user name and
    // was never filled, Mail has neither address nor user name.
    QList<CaptureSources::Login> logins{
        {QUuid::createUuid(), "GitHub", "https://www.github.com/login", "ann", clock.now().addDays(-3)},
        {QUuid::createUuid(), "Bank", "bank.example", "", std::nullopt},
        {QUuid::createUuid(), "Mail", "", "", clock.now().addDays(-1)},
    };
    sources.vaultHasFile = [&] { return hasFile; };
    sources.vaultUnlocked = [&] { return unlocked; };
    sources.logins = [&] { return logins; };
    // A locked vault gives one unlock row. It carries the query in its action, so the search can
    // go on after unlocking.
    EXPECT_EQ(engine->items(QStringLiteral("pw github"))[0].title, "Unlock and fill \u201Cgithub\u201D");
    EXPECT_EQ(engine->items(QStringLiteral("pw"))[0].title, "Unlock passwords");
    EXPECT_EQ(engine->items(QStringLiteral("pw github"))[0].action.text, "github");
    unlocked = true;
    QStringList titles;
    for (const PowerItem& item : engine->items(QStringLiteral("pw")))
        titles << item.title;
    // Mail was filled one day ago and GitHub three days ago; Bank, never filled, goes last.
    EXPECT_EQ(titles, (QStringList{"Mail", "GitHub", "Bank"})) << "most recently filled first";
    const PowerItem git = engine->items(QStringLiteral("pw GIT"))[0];
    EXPECT_EQ(git.title, "GitHub");
    EXPECT_EQ(git.highlight, "GIT");
    EXPECT_EQ(git.subtitle, "ann \u00B7 github.com");
    EXPECT_EQ(engine->items(QStringLiteral("pw bank"))[0].subtitle, "bank.example");
    EXPECT_EQ(engine->items(QStringLiteral("pw mail"))[0].subtitle, "");
    EXPECT_EQ(engine->items(QStringLiteral("pw zzz"))[0].title, "No login matches \u201Czzz\u201D");
    // The vault still reports itself unlocked and the logins still exist, yet the missing file
    // decides: it is asked about before the other two.
    hasFile = false;
    EXPECT_EQ(engine->items(QStringLiteral("pw github"))[0].title, "No passwords saved yet");
}

TEST_F(PowerEngineTest, MessageRowsPickATopicThenSendToIt) {
    using Topic = CaptureSources::Topic;
    using Message = CaptureSources::Message;
    // The last field of "Gone" is true and keeps that topic out of the list; false and an unset
    // value both leave a topic in.
    QList<Topic> topics{
        {"t1", "Book Club", 3, {{Message::Kind::chat, "me", "Ann", "see you"}, {Message::Kind::join, "x", "Bo", ""}}, 2, {}},
        {"t2", "The Book", 1, {}, 0, false},
        {"t3", "Gone", 2, {}, 0, true},
        {"t4", "Team", 4, {}, 0, {}},
    };
    bool on = true;
    sources.messagingOn = [&] { return on; };
    sources.topics = [&] { return topics; };
    sources.myID = [] { return QStringLiteral("me"); };
    EXPECT_EQ(ids("/"), (QStringList{"n2n.pick.t1", "n2n.pick.t2", "n2n.pick.t4"}));
    EXPECT_EQ(ids("/book"), (QStringList{"n2n.pick.t1", "n2n.pick.t2"}));
    EXPECT_EQ(ids("/club"), QStringList{"n2n.pick.t1"});
    const QList<PowerItem> picks = engine->items("/");
    // The chat message was sent by "me", which equals myID, hence "You:". The join entry after it
    // is passed over. Topics without messages show their number of people instead.
    EXPECT_EQ(picks[0].subtitle, "You: see you");
    EXPECT_EQ(picks[0].tags.value(0).text, "2 new");
    // The name is written in lower case without its space, so that it reads as one word; what
    // follows the trailing space is the message.
    EXPECT_EQ(picks[0].action.text, "/bookclub ");
    EXPECT_EQ(picks[1].subtitle, "Just you");
    EXPECT_EQ(picks[2].subtitle, "4 people");
    EXPECT_EQ(ids("/bookclub see you at 8"), (QStringList{"n2n.chat.t1", "n2n.notch.t1"}));
    // A space straight after the slash names no topic, so the text is offered to each listed
    // topic. The notch row appears for the first topic alone.
    EXPECT_EQ(ids("/ hi all"), (QStringList{"n2n.chat.t1", "n2n.notch.t1", "n2n.chat.t2", "n2n.chat.t4"}));
    const QString longText(200, u'x');
    const QList<PowerItem> sent = engine->items("/team " + longText);
    EXPECT_EQ(sent[0].title, longText);
    // The notch row's title shows at most 140 characters, and its subtitle says that the text was
    // cut. The action still holds the full 200.
    EXPECT_EQ(sent[1].title.size(), 140);
    EXPECT_TRUE(sent[1].subtitle->endsWith(" \u00B7 cut to 140"));
    EXPECT_TRUE(sent[1].action.notch);
    EXPECT_EQ(sent[1].action.text, longText);
    EXPECT_EQ(ids("/nope hello"), QStringList{"n2n.none"});
    EXPECT_EQ(engine->items("/Nope")[0].title, "No topic called \u201Cnope\u201D");
    on = false;
    EXPECT_EQ(ids("/book"), QStringList{"n2n.off"});
}

TEST_F(PowerEngineTest, TheReminderRowCarriesTheMomentItWasBuiltFor) {
    const PowerItem later = engine->reminderItem(QStringLiteral("remind 20m stretch"));
    EXPECT_EQ(later.title, "Stretch");
    EXPECT_EQ(later.action.kind, Kind::remind);
    // The moment is fixed when the row is built. The clock stands at 10:00, so 20 minutes later
    // gives the 10:20 in the subtitle.
    EXPECT_EQ(later.action.date, clock.now().addSecs(20 * 60));
    EXPECT_EQ(later.subtitle, "10:20 \u00B7 in 20 minutes");
    const PowerItem tomorrow = engine->reminderItem(QStringLiteral("remind tomorrow 8am call the bank"));
    EXPECT_TRUE(tomorrow.subtitle->startsWith("Tomorrow 08:00 \u00B7 ")) << tomorrow.subtitle->toStdString();
    const PowerItem hint = engine->reminderItem(QStringLiteral("remind"));
    EXPECT_EQ(hint.verb, "");
    EXPECT_EQ(hint.action.kind, Kind::none);
}

TEST_F(PowerEngineTest, FileRowsTellSearchingFromNothingFound) {
    files.busy(true);
    EXPECT_EQ(engine->items(QStringLiteral("f report"))[0].title, "Searching\u2026");
    files.busy(false);
    EXPECT_EQ(engine->items(QStringLiteral("f report"))[0].title, "No files match");
    // A new query waiting out the pause before its search has found nothing yet.
    files.answersAtOnce = false;
    // The search is not busy yet and has no answer for the new text. Showing "No files match" here
    // would claim a result before the search had run.
    EXPECT_EQ(engine->items(QStringLiteral("f budget"))[0].title, "Searching…");
    files.answersAtOnce = true;
    EXPECT_EQ(engine->items(QStringLiteral("f"))[0].title, "Type a name, or describe it: pdfs from last week");
    const QString home = QDir::homePath();
    // Changed 7200 seconds ago, which the row shows as "2 hours ago"; the last field marks a hit
    // found by its contents.
    FileSearch::Hit doc{home + "/Documents/plan.pdf", "plan.pdf", clock.now().addSecs(-7200), 2048, false, true};
    FileSearch::Hit folder{home + "/Documents/Old", "Old", std::nullopt, 4096, true, false};
    files.answer({doc, folder});
    const QList<PowerItem> rows = engine->items(QStringLiteral("f plan"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].subtitle->startsWith("~/Documents \u00B7 2 hours ago \u00B7 ")) << rows[0].subtitle->toStdString();
    EXPECT_EQ(rows[0].tags.value(0).text, "in contents");
    EXPECT_EQ(rows[0].highlight, "plan");
    EXPECT_EQ(rows[0].action.url, QUrl::fromLocalFile(doc.path));
    // The folder's 4096 bytes are left out, and with no date known its place is all that remains.
    // The home path is shortened to "~".
    EXPECT_EQ(rows[1].subtitle, "~/Documents") << "a folder has no size";

    FileQuery phrase;
    phrase.kindLabels = {"PDFs"};
    phrase.sinceLabel = QStringLiteral("last week");
    // The last row leads from a described search to file mode: its subtitle joins the query's
    // labels, and its action puts "f " before the text as typed.
    const QList<PowerItem> phraseRows = engine->fileSearchItems(phrase, QStringLiteral("pdfs from last week"));
    EXPECT_EQ(phraseRows.last().title, "See all matching files");
    EXPECT_EQ(phraseRows.last().subtitle, "PDFs \u00B7 last week");
    EXPECT_EQ(phraseRows.last().action.text, "f pdfs from last week");
}

// The lookup goes by the header shown to the user and not by the enumerator's name: the web
// section is found as "Search", never as "Web". A text that is no header gives no section.
TEST_F(PowerEngineTest, SectionsByTheirHeaderText) {
    EXPECT_EQ(PowerItem::sectionFromRaw("Search"), Section::web);
    EXPECT_EQ(PowerItem::sectionFromRaw("n2n"), Section::n2n);
    EXPECT_FALSE(PowerItem::sectionFromRaw("Web").has_value());
    EXPECT_FALSE(PowerItem::sectionFromRaw("answer").has_value());
}

} // namespace
