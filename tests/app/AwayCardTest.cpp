/*
 * Checks the card that asks what to do with time spent away from a running task. The first tests
 * call awayCardContent directly and compare the texts and choices it derives from a prompt. The
 * fixture tests put an AwayCard over a real Store: a prompt set on the store makes the card
 * appear, and a click on one of its buttons clears the prompt, hides the card and may stop the
 * task. Some of them also write pictures of the card for viewing.
 */
#include "app/AwayCard.h"

#include "model/Store.h"
#include "support/StoreEnvironment.h"
#include "support/WidgetTesting.h"

#include <QDir>
#include <QLabel>
#include <QKeySequence>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using widgettest::spinUntil;

namespace {

AwayPrompt promptOf(qint64 seconds, bool autoStopped) {
    // A fixed UTC start keeps the span equal to the given seconds, whatever the local time zone or
    // the current date.
    const QDateTime since(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    return AwayPrompt{QUuid::createUuid(), since, since.addSecs(seconds), autoStopped};
}

// Whole minutes are cut off, not rounded, and zero is raised to one: 59 s gives 0 and shows 1, 119
// s gives 1, 120 s gives 2, and 750 s gives 12.
TEST(AwayCardContent, MinutesRoundDownAndAtLeastOne) {
    const struct {
        qint64 seconds;
        const char* headline;
        const char* keep;
    } cases[] = {
        {59, "You've been away for 1 min", "Keep 1m"},
        {119, "You've been away for 1 min", "Keep 1m"},
        {120, "You've been away for 2 min", "Keep 2m"},
        {12 * 60 + 30, "You've been away for 12 min", "Keep 12m"},
    };
    for (const auto& c : cases) {
        const auto content = awayCardContent(promptOf(c.seconds, false), QStringLiteral("Write"));
        EXPECT_EQ(content.headline, c.headline);
        EXPECT_EQ(content.choices.first().label, c.keep);
    }
}

TEST(AwayCardContent, ChoicesAndTextsOfBothKinds) {
    using Choice = AwayCardContent::Choice;
    // The title's own straight quotes stay as they are inside the curly ones. The flags in each
    // choice tell the three answers apart, and 300 s gives the 5 in the first label.
    const auto running = awayCardContent(promptOf(300, false), QStringLiteral("Say \"hi\""));
    EXPECT_EQ(running.symbol, "figure.walk.departure");
    EXPECT_EQ(running.detail, QStringLiteral("Keep tracking \u201CSay \"hi\"\u201D?"));
    EXPECT_EQ(running.choices, (QList<Choice>{{"Keep 5m", true, false, true},
                                              {"Remove", false, false, false},
                                              {"Remove & stop", false, true, false}}));

    // Without a title the text falls back to "your task". Tracking is already paused in this kind,
    // so there is no choice that also stops it and two remain.
    const auto stopped = awayCardContent(promptOf(300, true), std::nullopt);
    EXPECT_EQ(stopped.symbol, "pause.circle.fill");
    EXPECT_EQ(stopped.detail, QStringLiteral("Tracking for \u201Cyour task\u201D was paused."));
    EXPECT_EQ(stopped.choices,
              (QList<Choice>{{"Keep 5m", true, false, true}, {"Discard", false, false, false}}));
}

// The card over a store with one running task and a prompt for it.
struct CardFixture : ::testing::Test {
    StoreEnvironment env;
    // Declared after env, so the store is destroyed first, while the services it was built from
    // still exist.
    std::unique_ptr<Store> store = std::make_unique<Store>(env.services());
    QUuid task;

    void SetUp() override {
        const JorvTask t = JorvTask::make(QStringLiteral("Write report"), store->today(), store->today());
        task = t.id;
        store->setTasks({t});
        store->start(task);
        // The task has run for 20 minutes before any prompt, so the 12 minutes away that post()
        // uses lie within its running time.
        env.clock.advance(20 * 60);
    }

    // Sets a prompt whose 12 minutes away end now, and returns it so that a test can change one
    // field and set it again.
    AwayPrompt post(bool autoStopped) {
        const QDateTime now = env.clock.now();
        AwayPrompt p{task, now.addSecs(-12 * 60), now, autoStopped};
        store->setAway(p);
        return p;
    }

    // What a button draws of its text: "&&" is an "&", a lone "&" marks the
    // mnemonic and is not drawn.
    static QString drawn(const QString& text) {
        QString out;
        // At an "&" the condition itself steps on to the next character, which is then added:
        // "Remove && stop" becomes "Remove & stop" and "&Keep" becomes "Keep". An "&" at the very
        // end has nothing after it and ends the loop.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'&' && ++i >= text.size())
                break;
            out += text[i];
        }
        return out;
    }
    // Finds a button by what the user would read, not by its raw text, and gives null when none
    // matches.
    static QPushButton* button(AwayCard& card, const QString& label) {
        for (auto* b : card.findChildren<QPushButton*>())
            if (drawn(b->text()) == label)
                return b;
        return nullptr;
    }
};

TEST_F(CardFixture, EachButtonAnswersWithItsFlags) {
    const struct {
        const char* label;
        bool stillRunning;
    } cases[] = {{"Keep 12m", true}, {"Remove", true}, {"Remove & stop", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // An answer can stop the task, so it is started again when needed and the cases do not
        // depend on their order.
        if (!store->runningTask())
            store->start(task);
        AwayCard card(*store);
        // The prompt is set after the card was built, so the card has to follow the store's
        // changes.
        post(false);
        EXPECT_FALSE(card.isHidden());
        QPushButton* b = button(card, QString::fromUtf8(c.label));
        ASSERT_NE(b, nullptr) << "the label reads as written";
        EXPECT_TRUE(QKeySequence::mnemonic(b->text()).isEmpty()) << "no letter of it is taken for a shortcut";
        if (QLatin1String(c.label) == QLatin1String("Remove & stop")) {
            card.resize(760, 440);
            card.show();
            widgettest::render(card, "away", "idle");
        }
        // The click goes through the button's real connection to the store; the running task
        // afterwards tells "Remove" from "Remove & stop".
        b->click();
        EXPECT_FALSE(store->away());
        EXPECT_TRUE(card.isHidden());
        EXPECT_EQ(store->runningTask().has_value(), c.stillRunning);
    }
}

TEST_F(CardFixture, ShowsTheTaskTitleAndBouncesOnlyOnANewReturn) {
    AwayCard card(*store);
    EXPECT_TRUE(card.isHidden());
    // The first prompt shows the card without a hop.
    AwayPrompt p = post(false);
    EXPECT_EQ(card.bounces(), 0);
    const auto labels = card.findChildren<QLabel*>();
    bool titled = false;
    for (auto* l : labels)
        titled = titled || l->text() == QStringLiteral("Keep tracking \u201CWrite report\u201D?");
    EXPECT_TRUE(titled);
    EXPECT_EQ(card.findChildren<QPushButton*>().size(), 3);

    // Only the kind changes and the return time stays, so the card swaps its three buttons for two
    // but does not hop. Moving the return 60 s later is what counts as a new one.
    p.autoStopped = true;
    store->setAway(p);
    EXPECT_EQ(card.bounces(), 0);
    EXPECT_FALSE(card.bouncing());
    // No event loop pass lies in between, so the replaced buttons must already have left the card,
    // not just be waiting for deletion.
    EXPECT_EQ(card.findChildren<QPushButton*>().size(), 2);
    p.returned = p.returned.addSecs(60);
    store->setAway(p);
    EXPECT_EQ(card.bounces(), 1);
    EXPECT_TRUE(card.bouncing());
    // The hop ends by itself: no timer stays behind.
    EXPECT_TRUE(spinUntil([&] { return !card.bouncing(); }));
    // Nothing in the card shows the symbol's name.
    for (const QWidget* w : card.findChildren<QWidget*>())
        EXPECT_EQ(w->toolTip(), QString());

    card.resize(760, 440);
    card.show();
    const QImage image = card.grab().toImage();
    const QString dir = QStringLiteral(TALLYO_TEST_OUTPUT_DIR) + QStringLiteral("/away");
    QDir().mkpath(dir);
    EXPECT_TRUE(image.save(dir + QStringLiteral("/auto-stopped.png")));
    // A grabbed picture grows with the device pixel ratio, so this size holds at a ratio of 1.
    EXPECT_EQ(image.size(), QSize(760, 440));
}

} // namespace
