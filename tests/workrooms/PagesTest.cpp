/*
 * Builds the workroom's widgets on a live harness, drives them by typed keys, clicks and direct
 * calls, and reads back the texts they show. Edits travel both ways: a widget calls the room
 * operations, and a change to the stored room, local or from a peer, reaches the board, the editor
 * and the chat page without rebuilding them. Task rows differ, as they are given a topic and a
 * task when built, so the tests build a new row after a change. The render calls exercise painting
 * in states that the text checks don't reach.
 */
#include "RoomHarness.h"

#include "n2n/N2NChat.h"
#include "support/FakePasteboard.h"
#include "ui/Controls.h"
#include "workrooms/RoomBoard.h"
#include "workrooms/RoomStats.h"
#include "workrooms/RoomSummary.h"
#include "workrooms/RoomTaskRow.h"
#include "workrooms/StatusEditor.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <memory>

#include <gtest/gtest.h>

using Phase = RoomStatus::Phase;

namespace {

// Goes through the event loop before drawing, because showing, resizing and layout work is queued.
// There are three passes since handling one event can post another. Callers here drop the returned
// image.
QImage render(QWidget& page, const QString& name) {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    return widgettest::render(page, "workrooms", name);
}

// Adds a pasteboard and a second member to the room harness, along with helpers for building a
// board and preparing tasks.
struct PageHarness : RoomHarness {
    FakePasteboard pasteboard;
    PageHarness() {
        rooms->setPasteboard(&pasteboard);
        // Bea is in the room.
        fromPeer(bea, N2NRoom::empty(room().started));
    }
    // The page refers to the harness's rooms and pasteboard, so it has to be destroyed first.
    // Declaring it after the harness in a test sees to that.
    std::unique_ptr<RoomBoard> board(QSize size = {560, 460}) {
        auto page = std::make_unique<RoomBoard>(*rooms, id, &pasteboard);
        page->resize(size);
        page->show();
        return page;
    }
    // Returns the id of the last task, which is the new one because tasks are appended. The title
    // must not be blank: no task would be added, and last() would give an older one or fail on an
    // empty list.
    QString add(const QString& title) {
        rooms->addRoomTask(title, id);
        return room().tasks.last().id;
    }
    // Runs an edit on a task as another member's merged change would.
    void change(const QString& taskID, const std::function<void(RoomTask&)>& edit) {
        // Edits a copy and writes it back whole, past the operations, so no stamp is made and
        // fields can take values the operations would never give. An id that matches no task
        // leaves the room as it was.
        N2NRoom r = room();
        for (RoomTask& t : r.tasks) {
            if (t.id == taskID)
                edit(t);
        }
        setRoom(r);
    }
};

} // namespace

// The states are ranked: a room without statuses waits for its records, an ended room shows its
// summary, then comes the status editor if it is switched on, and otherwise the board.
TEST(RoomBoardTest, ContentFollowsTheRoom) {
    PageHarness h;
    auto page = h.board();
    EXPECT_EQ(page->content(), RoomBoard::Content::board);
    EXPECT_EQ(page->emptyText(), "No tasks yet. Add what the room is working on; everyone sees the same list.");
    EXPECT_TRUE(page->sections().isEmpty());
    render(*page, "board-empty");

    page->setEditingStatuses(true);
    EXPECT_EQ(page->content(), RoomBoard::Content::editor);
    render(*page, "status-editor");
    N2NRoom ended = h.room();
    ended.ended = h.rooms->stamp();
    h.setRoom(ended);
    EXPECT_EQ(page->content(), RoomBoard::Content::summary); // also while editing

    // Editing is still switched on here, and waiting wins over it. The new room has no end either,
    // so the page has to leave the summary as well.
    h.setRoom(N2NRoom::empty(h.env.clock.now()));
    EXPECT_EQ(page->content(), RoomBoard::Content::waiting);
    // The draft field exists only while the board itself is shown, so callers must allow for null.
    EXPECT_FALSE(page->draftField());
    render(*page, "board-waiting");
}

// Each header reads as name, task count and tracked time, with the time left blank when there is
// none, and is followed by its task titles in order.
TEST(RoomBoardTest, SectionsGroupTasksUnderTheirShownStatus) {
    PageHarness h;
    const QString a = h.add("Alpha");
    const QString b = h.add("Beta");
    const QString c = h.add("Gamma");
    h.add("Delta");
    h.rooms->addRoomStatus("Review", Phase::active, h.id);
    const QString review = h.room().statuses.last().id;
    h.rooms->setStatus(a, review, h.id);
    h.rooms->setStatus(b, "done", h.id);
    // Orders are handed out as 1, 2, 3 and 4, so 0.5 puts Gamma ahead of Delta's 4.
    h.change(c, [](RoomTask& t) { t.order = 0.5; });
    auto page = h.board();
    // The empty "In progress" gets no header; Gamma's smaller order comes first.
    EXPECT_EQ(page->sections(), (QStringList{"TO DO|2|", "Gamma", "Delta", "REVIEW|1|", "Alpha", "DONE|1|", "Beta"}));

    // Review deleted: its task shows under the first live active status.
    h.rooms->deleteRoomStatus(review, h.id);
    EXPECT_EQ(page->sections(), (QStringList{"TO DO|2|", "Gamma", "Delta", "IN PROGRESS|1|", "Alpha", "DONE|1|", "Beta"}));
    // With no active status left it shows under the first live one.
    h.rooms->deleteRoomStatus("doing", h.id);
    // Alpha still has order 1, so it lands between Gamma (0.5) and Delta (4) and isn't put at the
    // end of the section.
    EXPECT_EQ(page->sections().mid(0, 4), (QStringList{"TO DO|3|", "Gamma", "Alpha", "Delta"}));
}

TEST(RoomBoardTest, TheDraftFieldAddsAndKeepsTheFocus) {
    PageHarness h;
    auto page = h.board();
    // A widget reports focus only in the active window, so without this the last check would fail
    // whatever the board does.
    page->activateWindow();
    QApplication::setActiveWindow(page.get());
    QApplication::processEvents();
    widgettest::type(page->draftField(), "   ");
    widgettest::key(page->draftField(), Qt::Key_Return);
    EXPECT_TRUE(h.room().tasks.isEmpty());
    // A blank draft is cleared too, though it adds no task.
    EXPECT_TRUE(page->draftField()->text().isEmpty());
    widgettest::type(page->draftField(), "  Write notes ");
    widgettest::key(page->draftField(), Qt::Key_Return);
    ASSERT_EQ(h.room().tasks.size(), 1);
    EXPECT_EQ(h.task().title, "Write notes");
    EXPECT_TRUE(page->draftField()->text().isEmpty());
    // The board is refreshed when the task arrives. The field has to come through that with its
    // focus, so that several titles can be typed in a row.
    EXPECT_TRUE(page->draftField()->hasFocus());
}

TEST(RoomBoardTest, OneRowIsOpenAtATime) {
    PageHarness h;
    const QString a = h.add("A");
    const QString b = h.add("B");
    auto page = h.board();
    page->toggle(a);
    page->toggle(b);
    EXPECT_EQ(page->open(), b);
    // Fetched after the toggles, so that the rows checked are those now on the board.
    auto rows = page->rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_FALSE(rows[0]->isOpen());
    EXPECT_TRUE(rows[1]->isOpen());
    page->toggle(b);
    EXPECT_FALSE(page->open());
}

TEST(RoomBoardTest, HeaderTimesCountRunningTimers) {
    PageHarness h;
    const QString a = h.add("A");
    auto page = h.board();
    EXPECT_EQ(page->sections().first(), "TO DO|1|");
    h.rooms->toggleTracking(a, h.id);
    h.env.clock.advance(1800);
    // Starting moved the task out of To do, so its header is gone. The 1800 seconds are all in the
    // running span, nothing being booked yet, and no room change came after the clock moved: the
    // time is worked out when asked for.
    EXPECT_EQ(page->sections().first(), "IN PROGRESS|1|30m");
}

TEST(RoomTaskRowTest, EachStateDraws) {
    PageHarness h;
    const QString pending = h.add("Send the invites");
    const QString active = h.add("Write the launch notes");
    const QString done = h.add("Book the room");
    const QString mine = h.add("Check the slides");
    h.rooms->setStatus(active, "doing", h.id);
    h.rooms->setStatus(done, "done", h.id);
    h.rooms->assign(active, h.bea.id(), h.id);
    h.rooms->toggleTracking(mine, h.id);
    h.change(active, [&](RoomTask& t) {
        // Bea's timer began a minute ago with 600 seconds booked. After the clock moves on by 75
        // it stands at 600 + 60 + 75 = 735 seconds.
        t.time.insert(h.bea.id(), Tracked{600, h.env.clock.now().addSecs(-60), Stamp{1, h.bea.id()}});
        t.updates << RoomUpdate{"U", h.bea.id(), "Bea", "Draft is in the doc", h.env.clock.now()};
    });
    h.env.clock.advance(75);
    // Copied after the edits, since the rows below are built from this topic.
    const N2NTopic topic = *h.n2n->topic(h.id);
    const struct {
        QString task;
        QString name;
        bool open;
    } cases[] = {{pending, "row-pending", false},
                 {active, "row-active", false},
                 {done, "row-done", false},
                 {mine, "row-running", false},
                 {active, "row-open", true}};
    // The same active task is drawn closed and open, so the two images differ by the flag alone.
    for (const auto& c : cases) {
        RoomTask task;
        for (const RoomTask& t : h.room().tasks) {
            if (t.id == c.task)
                task = t;
        }
        RoomTaskRow row(*h.rooms, topic, task, c.open, [] {}, [] {});
        row.resize(520, row.sizeHint().height());
        row.show();
        render(row, c.name);
    }
}

// Checks the row's texts for a task whose own status was deleted and on which four other members
// are working. The row is built again after each change.
TEST(RoomTaskRowTest, MenusTimesAndTooltips) {
    PageHarness h;
    const QString id = h.add("Write");
    h.rooms->addRoomStatus("Review", Phase::active, h.id);
    const QString review = h.room().statuses.last().id;
    h.rooms->setStatus(id, review, h.id);
    h.rooms->deleteRoomStatus(review, h.id);
    h.store->updateSettings([](Preferences& p) { p.n2nName = "Ada"; });
    QList<Peer> others(4);
    for (int i = 0; i < 4; ++i) {
        others[i].name = QString("P%1").arg(i);
        // The sender's empty room makes each peer a member, so that its name can be shown in place
        // of an id.
        h.fromPeer(others[i], N2NRoom::empty(h.room().started));
    }
    h.change(id, [&](RoomTask& t) {
        for (const Peer& p : others)
            t.time.insert(p.id(), Tracked{0, h.env.clock.now(), Stamp{1, p.id()}});
    });
    const N2NTopic topic = *h.n2n->topic(h.id);
    RoomTaskRow row(*h.rooms, topic, h.task(), false, [] {}, [] {});
    // The shown status (standing in for the deleted one) carries the mark.
    EXPECT_EQ(row.statusMenuTitles(), (QStringList{"To do", "In progress  ✓", "Done", "-", "Edit statuses…"}));
    const QStringList assign = row.assignMenuTitles();
    // The user's own entry says "Me" even though a name is set.
    EXPECT_EQ(assign.first(), "Me");
    // Clearing the assignee is offered only once there is one; see the end of the test.
    EXPECT_FALSE(assign.contains("Nobody"));
    QStringList names = row.workingHelp().chopped(QString(" working on it now").size()).split(", ");
    // Timers are kept by peer id, and the order of the ids says nothing about the names, so the
    // list is sorted before comparing.
    names.sort();
    EXPECT_EQ(names, (QStringList{"P0", "P1", "P2", "P3"}));
    // Four people are working, but the avatars stop at three; the tooltip still names all four.
    EXPECT_EQ(row.findChild<QWidget*>("working")->children().size(), 6); // three avatars, three rings
    // The row's own time is the user's, and the user has no timer here, however many others are
    // running.
    EXPECT_TRUE(row.timeText().isEmpty());

    h.env.clock.advance(30);
    h.rooms->toggleTracking(id, h.id);
    h.env.clock.advance(65);
    RoomTaskRow running(*h.rooms, *h.n2n->topic(h.id), h.task(), false, [] {}, [] {});
    EXPECT_EQ(running.timeText(), "01:05");
    // The others started 30 seconds earlier, so this is 380 + 65 = 445 seconds, shown in whole
    // minutes rounded down.
    EXPECT_EQ(running.timeHelp(), "7m tracked in total"); // 4 × 95 s + 65 s
    h.rooms->assign(id, h.me(), h.id);
    RoomTaskRow assigned(*h.rooms, *h.n2n->topic(h.id), h.task(), false, [] {}, [] {});
    // Skips the entries seen before the assignment, which leaves the separator and the new entry.
    EXPECT_EQ(assigned.assignMenuTitles().mid(assign.size()), (QStringList{"-", "Nobody"}));
}

TEST(RoomTaskRowTest, TheOpenPartPostsNotesAndDeletes) {
    PageHarness h;
    const QString id = h.add("Write");
    for (int i = 0; i < 9; ++i)
        h.rooms->postRoomUpdate(QString("note %1").arg(i), id, h.id);
    h.change(id, [&](RoomTask& t) {
        // Three stopped timers: the user's, Bea's, and one of zero seconds for an id that isn't a
        // member.
        t.time.insert(h.me(), Tracked{10, std::nullopt, Stamp{1, h.me()}});
        t.time.insert(h.bea.id(), Tracked{20, std::nullopt, Stamp{1, h.bea.id()}});
        t.time.insert("Z", Tracked{0, std::nullopt, Stamp{1, "Z"}});
    });
    RoomTaskRow row(*h.rooms, *h.n2n->topic(h.id), h.task(), true, [] {}, [] {});
    QStringList notes;
    for (QLabel* l : row.findChildren<QLabel*>("note"))
        notes << l->text();
    // The six newest of the nine notes, oldest at the top.
    EXPECT_EQ(notes, (QStringList{"note 3", "note 4", "note 5", "note 6", "note 7", "note 8"}));
    QStringList times;
    for (QLabel* l : row.findChildren<QLabel*>("memberTime"))
        times << l->text();
    // The largest total comes first, 20 before 10, and the zero entry is left out. Anything above
    // zero but under a minute reads "<1m", so it can't be mistaken for no time.
    EXPECT_EQ(times, (QStringList{"Bea <1m", "You <1m"}));
    EXPECT_EQ(row.findChild<QLabel*>("added")->text(), "Added by You · just now");

    widgettest::type(row.updateField(), "   ");
    row.postUpdate();
    EXPECT_EQ(h.task().updates.size(), 9);
    // The blank note is cleared from the field just as if it had been posted.
    EXPECT_TRUE(row.updateField()->text().isEmpty());
    // A single click deletes; the row asks no question first.
    widgettest::click(*row.findChild<QWidget*>("delete"));
    EXPECT_TRUE(h.task().deleted);
}

// Covers the singular ("1 minute"), the plural and the named day. 90000 seconds are 25 hours,
// which from noon lands at 11:00 the day before.
TEST(RoomTaskRowTest, RelativeDates) {
    const QDateTime now(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
    const struct {
        qint64 ago;
        const char* text;
    } cases[] = {{10, "just now"}, {60, "1 minute ago"}, {7200, "2 hours ago"}, {90000, "yesterday"},
                 {3 * 86400, "3 days ago"}};
    for (const auto& c : cases)
        EXPECT_EQ(RoomTaskRow::relative(now.addSecs(-c.ago), now), c.text);
}

TEST(RoomStatsTest, TilesCountPhasesAndTheirTime) {
    PageHarness h;
    const QDateTime now = h.env.clock.now();
    N2NRoom r = h.room();
    // No tasks and no time read "0" and "0h", unlike the "<1m" of a timer that has only just
    // started.
    EXPECT_EQ(RoomStats::texts(r, Phase::pending, now), qMakePair(QString("0"), QString("0h")));
    const QString a = h.add("A");
    const QString b = h.add("B");
    h.add("C");
    h.rooms->toggleTracking(a, h.id);
    h.rooms->setStatus(b, "done", h.id);
    h.change(b, [&](RoomTask& t) { t.time.insert(h.bea.id(), Tracked{5400, std::nullopt, Stamp{1, h.bea.id()}}); });
    r = h.room();
    const struct {
        double after;
        Phase phase;
        QString count, time;
    } cases[] = {
        {0.5, Phase::active, "1", "<1m"}, {60, Phase::active, "1", "1m"}, {3600, Phase::active, "1", "1h"},
        {0, Phase::pending, "1", "0h"},   {0, Phase::done, "1", "1h 30m"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoomStats::texts(r, c.phase, now.addMSecs(qint64(c.after * 1000))), qMakePair(c.count, c.time))
            << c.after;
    h.env.clock.advance(125);
    // The widget reads the clock itself, unlike the texts above.
    RoomStats stats(h.env.clock);
    stats.setRoom(r);
    stats.resize(520, 53);
    stats.show();
    render(stats, "stats");
}

TEST(StatusEditorTest, RowsAndAdding) {
    PageHarness h;
    const QString a = h.add("A");
    const QString b = h.add("B");
    h.rooms->setStatus(a, "doing", h.id);
    h.rooms->setStatus(b, "doing", h.id);
    h.add("C");
    // Deleted tasks must not count, so "To do" shows no number below although C was added to it.
    h.rooms->deleteTask(h.room().tasks.last().id, h.id);
    bool done = false;
    StatusEditor editor(*h.rooms, h.id, [&] { done = true; });
    editor.resize(520, 300);
    editor.show();
    EXPECT_EQ(editor.rows()[0].count, "");
    EXPECT_EQ(editor.rows()[0].help, "Delete");
    EXPECT_EQ(editor.rows()[1].count, "2 tasks");
    // The help says where the tasks will go only if there are some, matching the fallback the
    // board uses to show them.
    EXPECT_EQ(editor.rows()[1].help, "Delete · its tasks move to the first in progress status");
    EXPECT_EQ(editor.phase(), Phase::active);

    widgettest::type(editor.nameField(), "  ");
    // White space alone counts as an empty name, so the add chip stays off.
    EXPECT_FALSE(editor.addChip()->isEnabled());
    EXPECT_TRUE(editor.addChip()->selected());
    editor.nameField()->clear();
    widgettest::type(editor.nameField(), "Review");
    widgettest::key(editor.nameField(), Qt::Key_Return);
    EXPECT_TRUE(editor.nameField()->text().isEmpty());
    QStringList names;
    for (const StatusEditor::Row& r : editor.rows())
        names << r.name;
    // Rows follow the order value, not the list: Review is stored last but has order 1.5, between
    // In progress (1) and Done (2).
    EXPECT_EQ(names, (QStringList{"To do", "In progress", "Review", "Done"}));
    // Adding clears the name but keeps the chosen phase for the next one.
    EXPECT_EQ(editor.phase(), Phase::active);
    render(editor, "status-editor-rows");

    editor.deleteStatus("todo");
    editor.deleteStatus("done");
    // The last stored status is Review, which leaves "In progress" as the only live one.
    editor.deleteStatus(h.room().statuses.last().id);
    ASSERT_EQ(editor.rows().size(), 1);
    // The editor mirrors the rule of deleteRoomStatus, which refuses to delete the last live
    // status.
    EXPECT_FALSE(editor.rows()[0].deletable);
    editor.done();
    EXPECT_TRUE(done);
}

TEST(RoomSummaryTest, EndedRoomPage) {
    PageHarness h;
    // Dates and times follow the locale, so it is fixed for the test and put back at the end; it
    // is shared by the whole process and would leak into later tests.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString a = h.add("Write notes");
    const QString b = h.add("Send invites");
    const QString gone = h.add("Gone");
    h.rooms->toggleTracking(a, h.id);
    h.env.clock.advance(2700);
    // Moving a task to Done doesn't stop its timer. It is still running when endRoom stops it at
    // 45 minutes.
    h.rooms->setStatus(a, "done", h.id);
    h.rooms->assign(a, h.me(), h.id);
    h.change(b, [&](RoomTask& t) {
        // An id that belongs to no member is shown as "Someone".
        t.assignee = "Z";
        t.time.insert(h.bea.id(), Tracked{30, std::nullopt, Stamp{1, h.bea.id()}});
    });
    h.change(gone, [&](RoomTask& t) {
        t.deleted = true;
        // The large total shows up if a deleted task is counted: neither the member lines nor the
        // phase lines may contain it.
        t.time.insert("Z", Tracked{9999, std::nullopt, Stamp{1, "Z"}});
    });
    h.rooms->endRoom(h.id);
    h.env.clock.advance(3600); // later than the end: times stay at the end
    RoomSummary page(*h.rooms, h.id, &h.pasteboard);
    page.resize(520, 380);
    page.show();
    EXPECT_TRUE(page.spanLine().endsWith(" · 45m"));
    EXPECT_EQ(page.memberLines(), (QStringList{"You: 45m", "Bea: <1m"}));
    // Done comes first, and the phase without tasks gets no heading.
    EXPECT_EQ(page.phaseLines(),
              (QStringList{"DONE", "Write notes | You | 45m", "PENDING", "Send invites | Someone | <1m"}));
    // The question is opened just to be drawn, then closed again; nothing is deleted yet.
    page.setConfirmDelete(true);
    render(page, "summary");
    page.setConfirmDelete(false);

    page.copy();
    // The page copies the same text that sharing posts into the chat.
    EXPECT_EQ(h.pasteboard.text(), h.rooms->roomSummary(h.id));
    EXPECT_TRUE(page.copied());
    EXPECT_EQ(page.copyChip()->title(), "Copied");
    page.share();
    EXPECT_EQ(h.toasts.last(), "Shared the summary");
    page.deleteRoom();
    // Deleting removes the whole topic, chat included, and not just its board.
    EXPECT_FALSE(h.n2n->topic(h.id));
    QLocale::setDefault(QLocale::system());
}

TEST(RoomChatTest, AWorkroomTopicShowsItsBoardBesideTheChat) {
    PageHarness h;
    const QString a = h.add("Write the launch notes");
    h.add("Send the invites");
    h.rooms->setStatus(a, "doing", h.id);
    h.rooms->toggleTracking(a, h.id);
    // 754 seconds are 12 minutes and 34 seconds on the running timer.
    h.env.clock.advance(754);
    h.n2n->send("Board is up", false, h.id);
    N2NChat chat(*h.n2n, h.id);
    chat.resize(1000, 520);
    chat.show();
    ASSERT_TRUE(chat.board());
    EXPECT_EQ(chat.menuTitles().mid(0, 3), (QStringList{"Edit statuses…", "End room…", "-"}));
    render(chat, "chat-with-board");
    // Sets the question the menu entry would ask and then answers it, which takes the same path as
    // a user ending the room.
    chat.setConfirm(N2NChat::Confirm{N2NChat::Confirm::Kind::end});
    chat.runConfirm();
    EXPECT_TRUE(h.room().ended);
    EXPECT_FALSE(h.timers.roomTimer());
    // The open chat page follows the end by itself. board() returns a more general type, hence the
    // cast.
    EXPECT_EQ(qobject_cast<RoomBoard*>(chat.board())->content(), RoomBoard::Content::summary);
    render(chat, "chat-ended");
}

// Statuses are named by people: an "&" in a name stays in the menu built
// from them, and sets no key there.
TEST(RoomTaskRowTest, TheStatusMenuShowsTheAmpersandOfAName) {
    PageHarness h;
    h.add("Write");
    h.rooms->addRoomStatus("Review & sign", Phase::active, h.id);
    RoomTaskRow row(
        *h.rooms, *h.n2n->topic(h.id), h.task(), false, [] {}, [] {});
    // The menu is made for the caller, who has to delete it.
    std::unique_ptr<QMenu> menu(row.statusMenu());
    QStringList shown;
    for (QAction* a : menu->actions()) {
        // iconText() gives the text as a reader sees it, where an escaped "&&" is a single "&".
        shown << a->iconText();
        EXPECT_TRUE(QKeySequence::mnemonic(a->text()).isEmpty()) << a->text().toStdString();
    }
    EXPECT_TRUE(shown.contains("Review & sign")) << shown.join('|').toStdString();
}
