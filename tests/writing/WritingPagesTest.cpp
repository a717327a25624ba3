/*
 * Drives the message page through its own fields, chips and buttons and checks that each action
 * lands in the stored settings and comes back out as the page's marks, labels and preview. The
 * message tests share a fixture whose calendar callbacks read and count through its members, so a
 * test can change the access answer or see which request was made without a real calendar. The
 * last test builds the message, notes and prompter pages with content and renders each to an
 * image, checking for enough bright pixels.
 */
#include "ui/DotMatrix.h"
#include "writing/MessageView.h"
#include "writing/Scratchpad.h"
#include "writing/ScratchpadView.h"
#include "writing/TeleprompterView.h"

#include "support/FakePasteboard.h"
#include "support/StoreEnvironment.h"
#include "support/WidgetTesting.h"
#include "ui/Controls.h"

#include <QLineEdit>
#include <QTextCursor>

#include <gtest/gtest.h>

using namespace widgettest;

namespace {

// Member order matters: members are destroyed in reverse, so the page goes before the store it
// refers to, and the store before the environment that supplied its services.
struct MessagePageFixture : ::testing::Test {
    StoreEnvironment env;
    std::unique_ptr<Store> store = std::make_unique<Store>(env.services());
    MessageView::Calendar::Access access = MessageView::Calendar::Access::granted;
    int requests = 0;
    int privacyOpened = 0;
    std::unique_ptr<MessageView> page;

    // Calling this again replaces the page but keeps the store, so settings carry over. The page
    // is sized but not shown; a test that checks isVisible() must call show() itself.
    void open() {
        // The callbacks capture the fixture, so a later change to `access` is what the page gets
        // the next time it asks.
        page = std::make_unique<MessageView>(*store, MessageView::Calendar{
                                                         .access = [this] { return access; },
                                                         .requestAccess = [this] { ++requests; },
                                                         .openPrivacySettings = [this] { ++privacyOpened; },
                                                     });
        page->resize(680, 330);
    }
    // Returns a copy, so call it again after each action; a kept result would not follow the
    // store.
    Preferences settings() const { return store->settings(); }
};

TEST_F(MessagePageFixture, ThePreviewAndTheShowButtonFollowTheText) {
    open();
    EXPECT_EQ(page->preview()->text(), QStringLiteral("Type a message"));
    // With no text the preview shows a dimmed prompt. Two spaces already count as text for the
    // preview, at full opacity, while the button needs something that is not blank.
    EXPECT_EQ(page->previewOpacity(), 0.4);
    EXPECT_FALSE(page->showButtonEnabled());
    page->messageField()->setFocus();
    type(page->messageField(), QStringLiteral("  "));
    EXPECT_EQ(settings().messageText, QStringLiteral("  "));
    EXPECT_EQ(page->preview()->text(), QStringLiteral("  "));
    EXPECT_EQ(page->previewOpacity(), 1.0);
    EXPECT_FALSE(page->showButtonEnabled()) << "spaces and tabs are blank";
    type(page->messageField(), QStringLiteral("Hi"));
    EXPECT_TRUE(page->showButtonEnabled());
    EXPECT_EQ(page->showButtonTitle(), QStringLiteral("Show on notch"));
    // Two quick presses come back to the first state.
    page->toggleShown();
    EXPECT_TRUE(settings().messageOn);
    EXPECT_EQ(page->showButtonTitle(), QStringLiteral("Stop"));
    page->toggleShown();
    EXPECT_FALSE(settings().messageOn);
}

TEST_F(MessagePageFixture, QuickPicksSetTheTextAndShowIt) {
    open();
    page->presetChips()[2]->click();
    EXPECT_EQ(settings().messageText, QString::fromUtf8("Deep work \xE2\x80\x94 back soon"));
    EXPECT_TRUE(settings().messageOn);
    // The sign is already on here, so this proves that a second pick changes the text and leaves
    // it on rather than toggling it off.
    page->presetChips()[0]->click();
    EXPECT_EQ(settings().messageText, QStringLiteral("ON AIR"));
    EXPECT_TRUE(settings().messageOn);
}

TEST_F(MessagePageFixture, SecondsAreNeverNegative) {
    open();
    // Both entries end as 0: -5 is clamped and 0 is kept. Zero means no time limit, which is why
    // the suffix changes its wording too.
    for (const char* entered : {"-5", "0"}) {
        page->secondsField()->setText(QString::fromLatin1(entered));
        page->commitSeconds();
        EXPECT_EQ(settings().messageSeconds, 0) << entered;
        EXPECT_EQ(page->secondsSuffix(), QStringLiteral("sec · until stopped"));
    }
    page->secondsField()->setText(QStringLiteral("45"));
    page->commitSeconds();
    EXPECT_EQ(settings().messageSeconds, 45);
    EXPECT_EQ(page->secondsSuffix(), QStringLiteral("sec · 0 = until stopped"));
}

TEST_F(MessagePageFixture, MarksFollowTheStoredColourAndSpeed) {
    open();
    EXPECT_EQ(page->markedSwatch(), 0);
    page->swatches()[3]->setFocus();
    click(*page->swatches()[3]);
    EXPECT_EQ(settings().messageColor, QStringLiteral("cyan"));
    EXPECT_EQ(page->markedSwatch(), 3);
    page->speedChips()[2]->click();
    EXPECT_EQ(settings().messageSpeed, 2);
    EXPECT_TRUE(page->speedChips()[2]->selected());
    EXPECT_FALSE(page->speedChips()[1]->selected());
    // A stored colour that matches no swatch marks none (-1), and the preview falls back to amber.
    store->updateSettings([](Preferences& p) { p.messageColor = QStringLiteral("violet"); });
    EXPECT_EQ(page->markedSwatch(), -1);
    EXPECT_EQ(page->preview()->ledColor(), DotMatrix::ledColor(QStringLiteral("amber")));
}

TEST_F(MessagePageFixture, TheEventRowFollowsTheCalendarAccess) {
    using Access = MessageView::Calendar::Access;
    // The counts on the chip are running totals that include the switch. With unknown access, the
    // switch asks once and the chip asks again, giving 2; with denied access, the chip opens the
    // privacy settings instead, so requests stay at 1.
    struct Case {
        Access access;
        bool leads;
        int requestsOnSwitch;
        int requestsOnChip;
        int privacyOnChip;
    };
    for (const Case c : {Case{Access::granted, true, 0, 0, 0}, Case{Access::unknown, false, 1, 2, 0},
                         Case{Access::denied, false, 1, 1, 1}}) {
        access = c.access;
        requests = privacyOpened = 0;
        // The store outlives each pass, so the alerts left on by the previous case must be turned
        // off before the new page reads them.
        store->updateSettings([](Preferences& p) { p.messageEventAlerts = false; });
        open();
        page->show();
        EXPECT_FALSE(page->allowCalendarChip()->isVisible());
        EXPECT_FALSE(page->leadChips()[0]->isVisible());
        page->setEventAlerts(true);
        EXPECT_EQ(requests, c.requestsOnSwitch);
        EXPECT_EQ(page->leadChips()[0]->isVisible(), c.leads);
        EXPECT_EQ(page->allowCalendarChip()->isVisible(), !c.leads);
        if (!c.leads)
            page->allowCalendarChip()->click();
        EXPECT_EQ(requests, c.requestsOnChip);
        EXPECT_EQ(privacyOpened, c.privacyOnChip);
    }
    // Granted later: the chips replace the prompt.
    access = Access::granted;
    // The page from the denied case is still open with alerts on; this call makes it read the
    // access again without being rebuilt.
    page->calendarChanged();
    EXPECT_TRUE(page->leadChips()[0]->isVisible());
    page->leadChips()[3]->click();
    EXPECT_EQ(settings().messageEventLead, 15);
    EXPECT_TRUE(page->leadChips()[3]->selected());
}

// The three pages as the user sees them.
TEST(WritingPagesLook, RendersThePages) {
    StoreEnvironment env;
    Store store(env.services());
    store.updateSettings([](Preferences& p) {
        p.messageText = QStringLiteral("ON AIR");
        p.messageOn = true;
        p.messageColor = QStringLiteral("red");
        p.prompterText = QStringLiteral("Good morning, everyone.\nToday we look at the numbers for the "
                                        "quarter, then at the plans for the next one.");
    });
    MessageView::Calendar calendar;
    calendar.access = [] { return MessageView::Calendar::Access::granted; };
    MessageView message(store, calendar);
    message.resize(680, 330);
    message.show();
    // Steps the preview by hand, so the picture does not depend on a timer: a preview of 100
    // columns would get 50 steps.
    for (int i = 0; i < message.preview()->columns() / 2; ++i)
        message.preview()->advance();
    const QImage m = render(message, QStringLiteral("writing"), QStringLiteral("message-page"));
    // A floor on bright pixels, not a comparison with a stored picture: a blank page fails, while
    // small shifts in layout or font pass.
    EXPECT_GT(pixelsBrighterThan(m, 0.8), 500);

    Scratchpad pad(env.dir.path(), env.clock);
    ScratchpadView notes(pad);
    notes.resize(680, 330);
    notes.show();
    rtf::Text text;
    rtf::Run heading;
    heading.text = QStringLiteral("Plans for the week\n");
    heading.size = 17;
    heading.bold = true;
    text << heading;
    rtf::Run body;
    body.text = QString::fromUtf8("\xE2\x80\xA2 Ship the release\n\xE2\x80\xA2 Write to ");
    text << body;
    // Copied from the body run so the link keeps its formatting; only the fields set below differ.
    rtf::Run link = body;
    link.text = QStringLiteral("the team");
    link.link = QStringLiteral("mailto:team@example.org");
    link.underline = true;
    link.color = Theme::linkBlue;
    text << link;
    // The text goes into the pad's document after the view is already showing, so the render also
    // relies on the view following its document.
    Scratchpad::setText(pad.document(), text);
    const QImage n = render(notes, QStringLiteral("writing"), QStringLiteral("notes-page"));
    EXPECT_GT(pixelsBrighterThan(n, 0.8), 300);

    FakePasteboard pasteboard;
    TeleprompterView prompter(store, env.clock, pasteboard, TeleprompterView::Notch{});
    prompter.resize(736, 400);
    prompter.show();
    const QImage p = render(prompter, QStringLiteral("writing"), QStringLiteral("prompter-page"));
    // The time left is empty while the editor is up, so this confirms that the stored script
    // opened in the player.
    EXPECT_EQ(prompter.shownTimeLeft().isEmpty(), false);
    EXPECT_GT(pixelsBrighterThan(p, 0.8), 1000);
}

} // namespace
