/*
 * Checks that view changes in the workroom board and summary run as the expected number of
 * transitions, and captures frames of them. Each test builds a page on a harness, shows it, lets
 * events drain, then triggers a change and counts what is running. The count is shared by all
 * pages, so running transitions must be finished before the next change is counted.
 */
#include "RoomHarness.h"

#include "support/FakePasteboard.h"
#include "support/MotionFrames.h"
#include "ui/Transition.h"
#include "workrooms/RoomBoard.h"
#include "workrooms/RoomSummary.h"

#include <gtest/gtest.h>

namespace {

using motionframes::at;

const QString folder = QStringLiteral("motion/workrooms");

// Several rounds, because handling one event, such as a show, can post others.
void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The transition snapshots in progress under `w`, each on springQuick.
QList<QVariantAnimation*> quickGhosts(const QWidget& w) {
    QList<QVariantAnimation*> out;
    for (QVariantAnimation* a : w.findChildren<QVariantAnimation*>())
        if (motionframes::running(a))
            out << a;
    // The spring gives its settling time in seconds while animations count in milliseconds, hence
    // the factor of 1000.
    for (const QVariantAnimation* a : out)
        EXPECT_EQ(a->duration(), std::lround(springQuick().settleDuration() * 1000));
    return out;
}

// Moves the ghosts to chosen moments by hand instead of waiting, so the frames don't depend on
// machine speed. It ends by finishing all transitions, so callers can go straight on to the next
// change.
void frames(QWidget& w, const QList<QVariantAnimation*>& ghosts, const QString& name) {
    for (const auto& [ms, moment] : {std::pair{0, "start"}, {40, "early"}, {120, "middle"}}) {
        for (QVariantAnimation* a : ghosts)
            at(a, ms);
        motionframes::frame(w, folder, name + "-" + QLatin1String(moment));
    }
    transitions::finishAll();
    motionframes::frame(w, folder, name + "-end");
}

// Bea's message carries the room's own start but no statuses or tasks.
struct Rig : RoomHarness {
    FakePasteboard pasteboard;
    Rig() {
        rooms->setPasteboard(&pasteboard);
        fromPeer(bea, N2NRoom::empty(room().started));
    }
};

TEST(RoomMotion, TheStatusEditorBlurReplacesTheBoardBothWays) {
    Rig h;
    h.rooms->addRoomTask("Write the brief", h.id);
    RoomBoard page(*h.rooms, h.id, &h.pasteboard);
    page.resize(560, 460);
    page.show();
    settle();
    ASSERT_EQ(transitions::running(), 0);
    page.setEditingStatuses(true);
    EXPECT_EQ(page.content(), RoomBoard::Content::editor);
    // The board leaves and the editor arrives together.
    EXPECT_EQ(transitions::running(), 2);
    frames(page, quickGhosts(page), "status-editor-in");
    page.setEditingStatuses(false);
    EXPECT_EQ(transitions::running(), 2);
    EXPECT_EQ(quickGhosts(page).size(), 2);
    transitions::finishAll();

    // Opening a task eases its row into the open state.
    const QString task = h.room().tasks.last().id;
    // Lets the board that has just come back settle before one of its rows is opened.
    settle();
    page.toggle(task);
    EXPECT_EQ(transitions::running(), 1);
    frames(page, quickGhosts(page), "task-open");

    // Off screen the states just switch.
    page.hide();
    page.setEditingStatuses(true);
    EXPECT_EQ(transitions::running(), 0);
}

TEST(RoomMotion, TheDeleteConfirmationComesUpAndGoesOnTheQuickSpring) {
    Rig h;
    h.rooms->addRoomTask("Write the brief", h.id);
    // The summary is built for a room that has already ended.
    h.rooms->endRoom(h.id);
    RoomSummary page(*h.rooms, h.id, &h.pasteboard);
    page.resize(520, 380);
    page.show();
    settle();
    page.setConfirmDelete(true);
    EXPECT_EQ(transitions::running(), 1);
    frames(page, quickGhosts(page), "delete-confirm-in");
    page.setConfirmDelete(false);
    EXPECT_EQ(transitions::running(), 1);
    EXPECT_EQ(quickGhosts(page).size(), 1);
    transitions::finishAll();

    // "Copied" eases in where "Copy" stood.
    page.copy();
    EXPECT_EQ(transitions::running(), 1);
    EXPECT_EQ(quickGhosts(page).size(), 1);
    transitions::finishAll();
}

} // namespace
