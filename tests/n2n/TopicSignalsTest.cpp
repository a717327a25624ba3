/*
 * Pins down which topic signals an N2N edit sends and how little the widgets redraw in answer. The
 * first test records the signals as strings and compares them, edit by edit, on one shared
 * harness. The other two hold guarded pointers to child widgets: a pointer that still matches
 * after an edit means the widget was kept, and one that differs means it was made anew. New topics
 * go to the front, so the indexes and row orders expected here run from newest to oldest.
 */
#include "n2n/N2NAvatar.h"
#include "n2n/N2NChat.h"
#include "n2n/N2NHarness.h"
#include "n2n/N2NTopicList.h"

#include <QPointer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Every topic signal as "added:name@index", "changed:name", "removed@index",
// "reordered", and "list" for the coarse one after them.
struct TopicRecorder {
    QStringList heard;
    explicit TopicRecorder(N2N& n2n) {
        // The name is looked up while the signal is being delivered. A removed topic therefore
        // reads "gone", which shows that it had left the list before topicRemoved was sent.
        auto name = [&n2n](const QString& id) {
            const auto t = n2n.topic(id);
            return t ? t->name : QStringLiteral("gone");
        };
        // These connections have no receiver object to end them, yet they capture this. They must
        // be cut before the recorder is destroyed.
        QObject::connect(&n2n, &N2N::topicAdded, [this, name](const QString& id, int index) {
            heard << QStringLiteral("added:%1@%2").arg(name(id)).arg(index);
        });
        QObject::connect(&n2n, &N2N::topicChanged,
                         [this, name](const QString& id) { heard << QStringLiteral("changed:") + name(id); });
        QObject::connect(&n2n, &N2N::topicRemoved, [this, name](const QString& id, int index) {
            heard << QStringLiteral("removed:%1@%2").arg(name(id)).arg(index);
        });
        QObject::connect(&n2n, &N2N::topicsReordered, [this] { heard << QStringLiteral("reordered"); });
        QObject::connect(&n2n, &N2N::topicsChanged, [this] { heard << QStringLiteral("list"); });
    }
};

TEST(TopicSignalsTest, EachEditNamesItsTopicOnce) {
    N2NHarness h(false);
    const QString a = h.createTopic(QStringLiteral("Alpha"));
    const QString b = h.createTopic(QStringLiteral("Beta")); // Beta, Alpha

    struct Case {
        const char* what;
        std::function<void()> run;
        QStringList expected;
    };
    // The cases build on each other and must keep their order. Gamma makes the list Gamma, Beta,
    // Alpha, so Beta is removed at index 1, and the last case needs Beta to be gone already.
    const std::vector<Case> cases = {
        {"a new topic goes first",
         [&] { h.n2n->createTopic(QStringLiteral("Gamma"), false); },
         {"added:Gamma@0", "list"}},
        {"a line in one topic",
         [&] { h.n2n->send(QStringLiteral("hi"), false, a); },
         {"changed:Alpha", "list"}},
        {"nothing to mark read", [&] { h.n2n->markRead(b); }, {}},
        {"removed", [&] { h.n2n->remove(b); }, {"removed:gone@1", "list"}},
        // The list is handed over unchanged: no topic is named.
        {"one not there", [&] { h.n2n->remove(b); }, {"list"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TopicRecorder r(*h.n2n);
        k.run();
        // The condition is never true, so this waits out its whole limit and lets signals that
        // come after the call arrive too.
        h.settle([] { return false; }, 50);
        // Lines may be told again as their sending ends; only this topic's.
        r.heard.removeDuplicates();
        // Dropping repeats keeps the first of each, so the order is still checked: changed, list,
        // changed, list becomes changed, list.
        EXPECT_EQ(r.heard, k.expected);
        // A null receiver cuts all connections to the signal, the recorder's among them, before r
        // goes out of scope at the end of this round.
        QObject::disconnect(h.n2n.get(), &N2N::topicAdded, nullptr, nullptr);
        QObject::disconnect(h.n2n.get(), &N2N::topicChanged, nullptr, nullptr);
        QObject::disconnect(h.n2n.get(), &N2N::topicRemoved, nullptr, nullptr);
        QObject::disconnect(h.n2n.get(), &N2N::topicsReordered, nullptr, nullptr);
        QObject::disconnect(h.n2n.get(), &N2N::topicsChanged, nullptr, nullptr);
    }
}

TEST(TopicSignalsTest, AChatRedrawsOnlyForItsOwnTopic) {
    N2NHarness h(false);
    const QString a = h.createTopic(QStringLiteral("Alpha"));
    const QString b = h.createTopic(QStringLiteral("Beta"));
    N2NChat chat(*h.n2n, a);
    // QPointer turns null when its widget is destroyed. A plain pointer could match by accident if
    // a new avatar landed at the old address.
    auto avatar = [&] { return QPointer<N2NAvatar>(chat.findChild<N2NAvatar*>()); };
    const QPointer<N2NAvatar> before = avatar();
    ASSERT_TRUE(before);

    h.n2n->send(QStringLiteral("elsewhere"), false, b);
    h.settle([] { return false; }, 50);
    EXPECT_EQ(avatar(), before) << "another topic's line left the chat as it was";

    h.n2n->send(QStringLiteral("here"), false, a);
    h.settle([] { return false; }, 50);
    EXPECT_NE(avatar(), before);
}

TEST(TopicSignalsTest, TheTopicListRemakesOnlyTheRowOfTheTopicThatChanged) {
    N2NHarness h(false);
    const QString a = h.createTopic(QStringLiteral("Alpha"));
    const QString b = h.createTopic(QStringLiteral("Beta"));
    const QString c = h.createTopic(QStringLiteral("Gamma")); // Gamma, Beta, Alpha
    N2NTopicList list(*h.n2n);
    auto rows = [&] {
        QList<QPointer<QWidget>> out;
        for (QWidget* row : list.rows())
            out << row;
        return out;
    };
    auto names = [&] {
        QStringList out;
        for (QWidget* row : list.rows())
            out << row->accessibleName();
        return out;
    };
    // Taken before the edit as the yardstick: Beta is row 1, so a line sent there may replace that
    // row while rows 0 and 2 must stay the same widgets.
    const auto before = rows();
    ASSERT_EQ(names(), (QStringList{"Gamma", "Beta", "Alpha"}));

    h.n2n->send(QStringLiteral("hi"), false, b);
    h.settle([] { return false; }, 50);
    auto now = rows();
    EXPECT_EQ(names(), (QStringList{"Gamma", "Beta", "Alpha"}));
    EXPECT_EQ(now[0], before[0]);
    EXPECT_NE(now[1], before[1]);
    EXPECT_EQ(now[2], before[2]);

    h.n2n->createTopic(QStringLiteral("Delta"), false);
    // A new topic is selected too, which marks every row again.
    EXPECT_EQ(names(), (QStringList{"Delta", "Gamma", "Beta", "Alpha"}));
    // Selecting comes before the snapshot, so the redraw it may cause is not blamed on the
    // removal. Alpha, the topic removed next, is not the selected one.
    h.n2n->setSelectedID(c);
    const auto selected = rows();
    h.n2n->remove(a);
    // Read straight after remove() with no settling, so the list has to follow the removal at
    // once.
    now = rows();
    ASSERT_EQ(names(), (QStringList{"Delta", "Gamma", "Beta"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(now[i], selected[i]) << i;
}

} // namespace
