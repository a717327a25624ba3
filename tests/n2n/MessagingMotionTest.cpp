/*
 * Runs the messaging widgets through their animated changes and checks that each uses the quick
 * spring. A test lets the layout settle, triggers one change, counts the running transitions,
 * steps the animation by hand to chosen moments and then finishes everything. Finishing matters
 * because the count covers all running transitions, so one left over would be added to the next
 * check. The scrolling tests compare the list's scroll bar with its animation instead.
 */
#include "n2n/N2NChat.h"
#include "n2n/N2NHarness.h"
#include "n2n/N2NTopicList.h"

#include "support/MotionFrames.h"
#include "ui/Transition.h"

#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

using Kind = N2NMessage::Kind;
namespace {

using motionframes::at;
using motionframes::expectSpring;

const QString folder = QStringLiteral("motion/n2n");

// Several turns are needed because rows are added in one turn of the event loop and laid out in a
// later one.
void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The transition snapshots running under `w` on `spring`.
QList<QVariantAnimation*> ghosts(const QWidget& w, const Spring& spring) {
    // Snapshots are told apart by duration alone, the spring's settling time rounded to whole
    // milliseconds. Another running animation of the same length would be counted too.
    QList<QVariantAnimation*> out;
    for (QVariantAnimation* a : w.findChildren<QVariantAnimation*>())
        if (motionframes::running(a) && a->duration() == std::lround(spring.settleDuration() * 1000))
            out << a;
    return out;
}

TEST(MessagingMotion, TheConfirmationCardComesAndGoesOnTheQuickSpring) {
    N2NHarness h;
    const QString id = h.createTopic("Crew");
    N2NChat chat(*h.n2n, id);
    chat.resize(480, 400);
    chat.show();
    settle();
    using C = N2NChat::Confirm;
    chat.setConfirm(C{C::Kind::leave});
    // Exactly one: the card's arrival must not set off a second transition elsewhere in the pane.
    EXPECT_EQ(transitions::running(), 1);
    QList<QVariantAnimation*> in = ghosts(chat, springQuick());
    ASSERT_EQ(in.size(), 1);
    // Frames are taken at 0 ms, at 40 ms and at half the spring's duration, so the last follows
    // the spring if it is retuned.
    for (const auto& [ms, name] : {std::pair{0, "start"}, {40, "early"}, {in[0]->duration() / 2, "middle"}}) {
        at(in[0], ms);
        motionframes::frame(chat, folder, QStringLiteral("chat-confirm-in-%1").arg(QLatin1String(name)));
    }
    // Ends the arrival, so that the count after the next change starts from zero.
    transitions::finishAll();
    // Another confirmation in its place changes the card in place.
    chat.setConfirm(C{C::Kind::rotate});
    EXPECT_EQ(transitions::running(), 0);
    chat.setConfirm(std::nullopt);
    EXPECT_EQ(transitions::running(), 1);
    EXPECT_EQ(ghosts(chat, springQuick()).size(), 1);
    transitions::finishAll();
}

TEST(MessagingMotion, TheNewTopicFormFadesInAndOut) {
    N2NHarness h;
    const QString first = h.createTopic("First");
    N2NTopicList list(*h.n2n);
    list.resize(220, 400);
    list.show();
    settle();
    list.setAdding(true);
    EXPECT_EQ(transitions::running(), 1);
    QList<QVariantAnimation*> in = ghosts(list, springQuick());
    ASSERT_EQ(in.size(), 1);
    for (const auto& [ms, name] : {std::pair{0, "start"}, {40, "early"}, {in[0]->duration() / 2, "middle"}}) {
        at(in[0], ms);
        motionframes::frame(list, folder, QStringLiteral("topic-form-in-%1").arg(QLatin1String(name)));
    }
    transitions::finishAll();
    // Closing runs a transition of its own on the same spring; the form does not just vanish.
    list.setAdding(false);
    EXPECT_EQ(transitions::running(), 1);
    EXPECT_EQ(ghosts(list, springQuick()).size(), 1);
    transitions::finishAll();

    // Choosing another topic moves the highlight on the same spring.
    h.createTopic("Second");
    // The new topic's row may start transitions of its own. They are laid out and finished here,
    // so the single one counted below belongs to the highlight.
    settle();
    transitions::finishAll();
    // Creating a topic selects it. Without this, choosing the first one would change nothing and
    // no highlight would move.
    ASSERT_NE(h.n2n->selectedID(), first);
    h.n2n->setSelectedID(first);
    EXPECT_EQ(transitions::running(), 1);
    EXPECT_EQ(ghosts(list, springQuick()).size(), 1);
    transitions::finishAll();
}

// Thirty lines a minute apart, from 50 minutes ago to 21 minutes ago (-3000 + 29 * 60 = -1260
// seconds), enough to overflow a pane 360 pixels high.
QString longTopic(N2NHarness& h, Peer& bea) {
    const QString id = h.createTopic("Crew");
    for (int i = 0; i < 30; ++i)
        h.n2n->apply(bea.payload(Kind::chat, QStringLiteral("Line %1 of the night shift").arg(i), id,
                                 h.env.clock.now().addSecs(-3000 + i * 60)),
                     id);
    return id;
}

// A pane made for a topic is shown a turn later, as the page adds it; its
// rows lay out later still, and the list must end at the newest line.
TEST(MessagingMotion, OpeningATopicShowsItsNewestLine) {
    N2NHarness h;
    Peer bea;
    const QString id = longTopic(h, bea);
    QWidget page;
    page.resize(480, 360);
    // Shown before the pane exists, so the pane joins a page that is already visible.
    page.show();
    auto* chat = new N2NChat(*h.n2n, id, &page);
    chat->resize(480, 360);
    chat->show();
    settle();
    QScrollBar* bar = chat->messageList()->scrollArea()->verticalScrollBar();
    // With nothing to scroll, value and maximum would both be 0 and the next check would pass
    // without proving anything.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST(MessagingMotion, ANewLineScrollsIntoViewOnTheQuickSpringButOpeningJumps) {
    N2NHarness h;
    Peer bea;
    const QString id = longTopic(h, bea);
    N2NChat chat(*h.n2n, id);
    chat.resize(480, 360);
    chat.show();
    settle();
    QScrollBar* bar = chat.messageList()->scrollArea()->verticalScrollBar();
    QVariantAnimation* glide = motionframes::named(*chat.messageList(), "scrollToNewest");
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    // Opening has to jump: the list is already at its end and no glide is under way.
    EXPECT_FALSE(motionframes::running(glide));

    // Starting from the very top gives the glide a known start of 0 and the full length of the
    // list to cover.
    bar->setValue(0);
    h.n2n->apply(bea.payload(Kind::chat, "And one more", id, h.env.clock.now()), id);
    settle();
    ASSERT_TRUE(motionframes::running(glide));
    // Read after the new line is laid out, so it includes that line's height.
    const double end = bar->maximum();
    for (const int ms : motionframes::moments(glide)) {
        at(glide, ms);
        // The spring's overshoot stops at the end of the list.
        EXPECT_EQ(bar->value(), std::min<long>(std::lround(glide->currentValue().toDouble()), bar->maximum()))
            << ms;
    }
    // Checks the curve itself, from the top to the end of the list, where the loop above compared
    // only the bar with the animation.
    expectSpring(glide, springQuick(), 0, end);
    EXPECT_EQ(bar->value(), bar->maximum());
}

} // namespace
