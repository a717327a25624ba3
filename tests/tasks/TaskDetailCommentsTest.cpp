/*
 * Drives the comments card of a task's detail page through its widgets: typing, keys, clicks,
 * hover and the context menu. A fixture test first adds a task, then opens its page and takes the
 * card from it, and after each step compares two sides: the task in the store and what the card
 * shows. Store changes are expected on the card at once, while fades, scrolling and menu windows
 * need the event loop to turn. The last test stands apart and checks the phrases for a comment's
 * age with no page at all.
 */
#include "tasks/CommentsCard.h"
#include "tasks/DetailControls.h"
#include "tasks/TaskDetailView.h"
#include "ui/Transition.h"

#include "DetailHarness.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace widgettest;

namespace {

class TaskDetailComments : public ::testing::Test, protected DetailHarness {
protected:
    // Gives the composer the focus before handing out the card, and FocusLightsTheComposer relies
    // on that: it expects composing() to be true straight away.
    CommentsCard* openCard(const QUuid& id) {
        DetailContent* page = open(id);
        if (!page)
            return nullptr;
        page->comments()->composer()->setFocus();
        return page->comments();
    }

    // Comments are stored oldest first, an hour apart, the newest one hour before the clock. With
    // a count of 2, "Note 0" is two hours old and "Note 1" one hour.
    QUuid taskWithComments(int count) {
        return addTask("Chatty", [&](JorvTask& t) {
            for (int i = 0; i < count; ++i)
                t.comments.append(TaskComment::make(
                    QStringLiteral("Note %1 with enough words to take a line or two").arg(i),
                    clock.now().addSecs(-3600 * (count - i))));
        });
    }

    // Keeps the stored order, so one comparison checks wording, number and order together.
    static QStringList texts(const JorvTask& t) {
        QStringList list;
        for (const TaskComment& c : t.comments)
            list.append(c.text);
        return list;
    }
};

} // namespace

TEST_F(TaskDetailComments, BlankDraftsCannotBePosted) {
    const QUuid id = addTask("Quiet");
    CommentsCard* card = openCard(id);
    EXPECT_TRUE(card->showsEmptyState());
    EXPECT_EQ(card->countText(), "");
    EXPECT_FALSE(card->sendButton()->isEnabled());
    EXPECT_EQ(card->sendButton()->toolTip(), "Post  (Return)");
    EXPECT_EQ(card->composer()->placeholderText(), "Add a comment…");

    // The draft is not empty here, yet nothing would be left of it after trimming, and that is
    // what canPost() goes by.
    type(card->composer(), "   \n  ");
    EXPECT_FALSE(card->canPost());
    EXPECT_FALSE(card->sendButton()->isEnabled());
    // Return on a blank draft is swallowed: it neither posts nor adds a line, so the draft below
    // still equals what was typed.
    key(card->composer(), Qt::Key_Return, Qt::NoModifier, "\r");
    click(*card->sendButton());
    EXPECT_TRUE(task(id).comments.isEmpty());
    EXPECT_EQ(card->draft(), "   \n  ");
}

TEST_F(TaskDetailComments, ReturnPostsTheTrimmedTextAndShiftReturnBreaksTheLine) {
    const QUuid id = addTask("Talk");
    CommentsCard* card = openCard(id);
    type(card->composer(), "  first line\nsecond line\n ");
    EXPECT_TRUE(task(id).comments.isEmpty()); // Shift-Return posted nothing
    EXPECT_TRUE(card->canPost());
    EXPECT_TRUE(card->sendButton()->isEnabled());

    key(card->composer(), Qt::Key_Return, Qt::NoModifier, "\r");
    ASSERT_EQ(task(id).comments.size(), 1);
    const TaskComment posted = task(id).comments[0];
    // Trimming takes the two leading spaces and the trailing newline and space, but leaves the
    // newline between the lines.
    EXPECT_EQ(posted.text, "first line\nsecond line");
    // Exact equality works because the test does not advance the clock between the post and this
    // check.
    EXPECT_EQ(posted.date, clock.now());
    EXPECT_TRUE(card->draft().isEmpty());
    EXPECT_FALSE(card->sendButton()->isEnabled());
    EXPECT_TRUE(card->composer()->hasFocus()); // ready for the next one

    EXPECT_FALSE(card->showsEmptyState());
    EXPECT_EQ(card->countText(), "1");
    ASSERT_EQ(card->bubbles().size(), 1);
    EXPECT_EQ(card->bubbles()[0]->text(), "first line\nsecond line");
    EXPECT_EQ(card->bubbles()[0]->ageText(), "now");
    // Has to be read before the event loop is spun for long, or the transition could already be
    // over.
    EXPECT_GT(transitions::running(), 0); // the bubble slides in

    // The keypad's Enter and the send button post as well.
    type(card->composer(), "two");
    key(card->composer(), Qt::Key_Enter, Qt::KeypadModifier, "\r");
    type(card->composer(), "three");
    click(*card->sendButton());
    EXPECT_EQ(texts(task(id)), (QStringList{"first line\nsecond line", "two", "three"}));
    EXPECT_EQ(card->countText(), "3");
}

TEST_F(TaskDetailComments, TheComposerUndoesAndGrowsUpToFourLines) {
    CommentsCard* card = openCard(addTask("Long"));
    CommentComposer* composer = card->composer();
    EXPECT_EQ(composer->shownLines(), 1);
    type(composer, "abc");
    composer->undo();
    // How much one undo step takes back, a letter or the whole word, is left open; only redo has
    // to restore the text exactly.
    EXPECT_NE(card->draft(), "abc");
    composer->redo();
    EXPECT_EQ(card->draft(), "abc");

    // "abc" plus two line breaks makes three lines.
    type(composer, "\n2\n3");
    EXPECT_EQ(composer->shownLines(), 3);
    // The draft now has six lines, but the shown height stops at the limit.
    type(composer, "\n4\n5\n6");
    EXPECT_EQ(composer->shownLines(), CommentComposer::maxLines);
    composer->clear();
    EXPECT_EQ(composer->shownLines(), 1);
}

TEST_F(TaskDetailComments, FocusLightsTheComposer) {
    CommentsCard* card = openCard(addTask("Focus"));
    EXPECT_TRUE(card->composing());
    // composing() flips with the focus at once, whereas composingAmount() travels between 0 and 1
    // over time and so has to be waited for.
    ASSERT_TRUE(spinUntil([&] { return card->composingAmount() > 0.999; }));
    view->content()->titleField()->setFocus();
    EXPECT_FALSE(card->composing());
    ASSERT_TRUE(spinUntil([&] { return card->composingAmount() < 0.001; }));
}

TEST_F(TaskDetailComments, DeleteShowsOnHoverAndRemovesTheComment) {
    const QUuid id = taskWithComments(2);
    CommentsCard* card = openCard(id);
    ASSERT_EQ(card->bubbles().size(), 2);
    CommentBubble* first = card->bubbles()[0];
    CommentBubble* second = card->bubbles()[1];
    EXPECT_FALSE(first->deleteButton()->isVisible());

    enter(*first);
    EXPECT_TRUE(first->deleteButton()->isVisible());
    ASSERT_TRUE(spinUntil([&] { return first->deleteAmount() > 0.999; }));
    // Moving on to the next bubble hides the first one's button.
    leave(*first);
    enter(*second);
    // The button is disabled at once though it is still fading out, so a click during the fade
    // cannot delete the comment the pointer has left.
    EXPECT_FALSE(first->deleteButton()->isEnabled());
    ASSERT_TRUE(spinUntil([&] { return !first->deleteButton()->isVisible(); }));
    EXPECT_TRUE(second->deleteButton()->isVisible());

    // Copied before the click, so that the check does not depend on a bubble after the list has
    // changed.
    const QString kept = first->text();
    click(*second->deleteButton());
    EXPECT_EQ(texts(task(id)), QStringList{kept});
    EXPECT_EQ(card->countText(), "1");
    EXPECT_EQ(card->bubbles().size(), 1);
}

TEST_F(TaskDetailComments, TheContextMenuDeletesTheLastCommentAndTheEmptyStateReturns) {
    const QUuid id = taskWithComments(1);
    CommentsCard* card = openCard(id);
    CommentBubble* bubble = card->bubbles()[0];
    // Built without a parent, so the test owns this menu and must delete it.
    std::unique_ptr<QMenu> menu(bubble->buildMenu(nullptr));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Delete Comment");

    // A secondary click on the text opens the bubble's menu, not the label's.
    QWidget* body = bubble->childAt(bubble->rect().topLeft() + QPoint(12, 8));
    ASSERT_TRUE(body);
    // The position is in the coordinates of the child under the pointer, not of the bubble. The
    // event goes to that child to show that it does not answer with a menu of its own.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(12, 8), body->mapToGlobal(QPoint(12, 8)));
    QApplication::sendEvent(body, &event);
    QPointer<QMenu> shown = bubble->findChild<QMenu*>();
    ASSERT_TRUE(shown);
    // Escape closes it and nothing else happens.
    ASSERT_TRUE(spinUntil([&] { return shown->isVisible(); }));
    key(shown, Qt::Key_Escape);
    // A null pointer means the menu was deleted, not just hidden. Otherwise findChild() further
    // down could return this old menu instead of the new one.
    ASSERT_TRUE(spinUntil([&] { return shown.isNull(); }));
    EXPECT_EQ(task(id).comments.size(), 1);
    // The Escape was used up by the menu and did not also close the page.
    EXPECT_EQ(closes, 0);

    QApplication::sendEvent(body, &event);
    shown = bubble->findChild<QMenu*>();
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->actions().size(), 1);
    shown->actions()[0]->trigger();
    // trigger() runs the action without dismissing the popup, so it is closed by hand.
    shown->close();

    EXPECT_TRUE(task(id).comments.isEmpty());
    EXPECT_TRUE(card->showsEmptyState());
    EXPECT_EQ(card->countText(), "");
}

TEST_F(TaskDetailComments, ManyCommentsOpenAtTheNewestWithoutScrolling) {
    const QUuid id = taskWithComments(12);
    CommentsCard* card = openCard(id);
    QApplication::processEvents();
    QScrollBar* bar = card->area()->verticalScrollBar();
    // Without a real scroll range the next check would pass as 0 == 0 and prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    // On opening, the card jumps to the end; the spring is only for comments that arrive later.
    EXPECT_FALSE(card->isScrolling());

    // A new comment scrolls down to it with the spring.
    bar->setValue(0);
    type(card->composer(), "Latest news");
    key(card->composer(), Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_TRUE(card->isScrolling());
    ASSERT_TRUE(spinUntil([&] { return !card->isScrolling(); }));
    EXPECT_EQ(bar->value(), bar->maximum());

    // A change of a comment's text alone does not scroll.
    bar->setValue(0);
    // The longer text may change the height of the content, but the number of comments stays at
    // 12, so the reader's position must hold.
    store->updateTask(
        id, [](JorvTask& t) { t.comments[0].text = "Edited elsewhere, and a good deal longer now"; });
    EXPECT_FALSE(card->isScrolling());
    // Lets a pending layout or a delayed scroll happen before the position is read again.
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(TaskDetailComments, CommentsAddedElsewhereShowUp) {
    const QUuid id = addTask("Shared");
    CommentsCard* card = openCard(id);
    store->addComment("from the phone", id);
    ASSERT_EQ(card->bubbles().size(), 1);
    EXPECT_EQ(card->bubbles()[0]->text(), "from the phone");
    clock.advance(3 * 3600);
    // Setting the same list again makes the card go over its comments, and the age is then worked
    // out from the advanced clock.
    store->setTasks(store->tasks());
    EXPECT_EQ(card->bubbles()[0]->ageText(), "3 hours ago");
}

TEST(TaskDetailRelativeDates, NamedAndCountedPhrases) {
    // Zone and locale are fixed, so the result does not depend on the machine's settings.
    const Calendar calendar(QTimeZone("Europe/Berlin"), QLocale(QStringLiteral("en_GB")));
    const QDateTime now = calendar.moment(QDate(2026, 3, 2), QTime(10, 0));
    struct Case {
        // Negative values lie in the future.
        qint64 secondsAgo;
        const char* expected;
    };
    const qint64 day = 86400;
    // Counts are rounded down to whole units: 20 days are 2 weeks, and 90 seconds ahead are "in 1
    // minute". Hours win over the calendar day below 24 hours: 23 hours before 10:00 is 11:00 on
    // the previous day and still reads "23 hours ago", while 24 and 25 hours read "yesterday".
    // Going back 31 days from 2 March gives 30 January, one whole month, hence "last month".
    for (const Case c :
         {Case{0, "now"}, Case{1, "1 second ago"}, Case{45, "45 seconds ago"}, Case{60, "1 minute ago"},
          Case{59 * 60, "59 minutes ago"}, Case{3600, "1 hour ago"}, Case{23 * 3600, "23 hours ago"},
          Case{day, "yesterday"}, Case{day + 3600, "yesterday"}, Case{3 * day, "3 days ago"},
          Case{7 * day, "last week"}, Case{20 * day, "2 weeks ago"}, Case{31 * day, "last month"},
          Case{70 * day, "2 months ago"}, Case{400 * day, "last year"}, Case{800 * day, "2 years ago"},
          Case{-90, "in 1 minute"}, Case{-day, "tomorrow"}, Case{-2 * 3600, "in 2 hours"}}) {
        EXPECT_EQ(relativeDatePhrase(now.addSecs(-c.secondsAgo), now, calendar), c.expected) << c.secondsAgo;
    }
}
