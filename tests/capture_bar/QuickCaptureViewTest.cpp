/*
 * Drives the capture card as a widget: text goes into the shared CaptureState, and the tests read
 * back the caption, headers, rows and empty line that the view shows for it. The fixture gives the
 * view the state, the engine and two callbacks that append to lists, so a click is checked by what
 * was recorded instead of by a real paste. Several tests also render the card to an image after
 * its events have run. The last test needs no card and checks the highlight range and height of
 * PowerRow alone.
 */
#include "capture_bar/QuickCaptureView.h"

#include "CaptureFixture.h"
#include "capture_bar/PowerRow.h"
#include "model/TaskCategory.h"
#include "support/WidgetTesting.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace {

using Kind = PowerItem::Action::Kind;

// The bar's card on its own, with what it performs and pins recorded.
class QuickCaptureViewTest : public CaptureTest {
protected:
    void SetUp() override {
        CaptureTest::SetUp();
        view = std::make_unique<QuickCaptureView>(
            state, *engine, sources, [this](const PowerItem& item) { performed << item; },
            [this](const ClipItem& clip) { pinned << clip; });
        view->show();
    }
    // The view goes first by hand. Left to the members' own destruction, performed and pinned
    // would go before it, as they are declared after it, while its callbacks still append to them.
    void TearDown() override { view.reset(); }

    // Sets the text through the state rather than by key events, then lets the card take the size
    // its new content asks for.
    void type(const QString& text) {
        state.setText(text);
        view->adjustSize();
    }
    QImage shot(const QString& name) {
        view->adjustSize();
        // The predicate is never true, so the spin lasts for its whole limit and queued events run
        // before the card is rendered.
        widgettest::spinUntil([] { return false; }, 30);
        return widgettest::render(*view, "capture_bar", name);
    }
    QStringList rowTitles() const {
        QStringList out;
        for (PowerRow* row : view->rows())
            out << row->item().title;
        return out;
    }

    CaptureState state;
    std::unique_ptr<QuickCaptureView> view;
    QList<PowerItem> performed;
    QList<ClipItem> pinned;
};

TEST_F(QuickCaptureViewTest, AnEmptyBarOffersTheExamplesAndTheClipboard) {
    EXPECT_EQ(view->caption(), "What do you need to do?");
    // As many as fit in one line, in the list's order, never fewer than three.
    EXPECT_GE(view->examplesShown(), 3);
    EXPECT_LT(view->examplesShown(), 7) << "all seven need more than the card's width";
    EXPECT_EQ(view->emptyLine(), "Copy something and it shows up here, ready to paste.");
    shot("empty");
    addClip("https://example.com/invoice/2026-03");
    addClip("Meeting notes\nfollow up with Anna", true);
    // The clips were added after the view was built, so it has to take them up before its headers
    // are read.
    view->refresh();
    EXPECT_EQ(view->headers(), (QStringList{"CLIPBOARD", "PINNED"}));
    EXPECT_EQ(view->emptyLine(), "");
    shot("empty-with-clippings");

    // Clicking an example puts its text into the field.
    const auto chips = view->findChildren<QAbstractButton*>();
    const auto commands = std::find_if(chips.begin(), chips.end(), [](QAbstractButton* b) { return b->text() == "> commands"; });
    // Has to end the test when no chip has that text, since the click dereferences the iterator.
    ASSERT_NE(commands, chips.end());
    (*commands)->click();
    // The chip is labelled "> commands", but only the prefix and its blank reach the state and the
    // field. That is already text, so the first row is selected and the examples go.
    EXPECT_EQ(state.text(), "> ");
    EXPECT_EQ(view->field()->text(), "> ");
    EXPECT_EQ(state.selection(), 0);
    EXPECT_EQ(view->examplesShown(), 0);
}

TEST_F(QuickCaptureViewTest, AnAnswerAndAMixedList) {
    type("1200*1.18");
    ASSERT_FALSE(view->rows().isEmpty());
    EXPECT_EQ(view->rows()[0]->item().id, "calc");
    EXPECT_EQ(view->headers().first(), "ANSWER");
    shot("answer");

    // These feed the texts typed below: the category for "#work", the apps and the clip for "cal",
    // which begins Calendar, Calculator and "call".
    store->setCategories({TaskCategory::make("Work", "#FF8787")});
    setApps({"Calendar", "Calculator"});
    addClip("call Anna about the invoice");
    type("call anna tomorrow 3pm #work !!");
    EXPECT_EQ(view->rows()[0]->item().id, "task");
    shot("task");
    type("cal");
    // "call" is a word of the transcription command.
    EXPECT_EQ(view->headers(), (QStringList{"TASK", "COMMANDS", "APPS", "CLIPBOARD", "SEARCH"}));
    state.setSelection(1);
    shot("mixed");
}

TEST_F(QuickCaptureViewTest, EachModeHasItsCaptionAndRows) {
    // A text to type, the name of its picture, and the caption and first row's title it must give.
    // A search without a hit still gives a row, as "f report" gives "No files match".
    struct Case {
        const char* text;
        const char* name;
        const char* caption;
        const char* firstTitle;
    };
    const QList<Case> cases{
        {"pw github", "mode-passwords", "What do you need to do?", "No passwords saved yet"},
        {"> ", "mode-commands", "What do you need to do?", "Start screen recording"},
        {"remind 20m stretch", "mode-reminder", "What do you need to do?", "Stretch"},
        {"remind", "mode-reminder-hint", "What do you need to do?",
         "When? Try \u201Cremind 20m stretch\u201D or \u201Cremind at 3pm standup\u201D"},
        {"/", "mode-messages", "What do you need to do?", "Message friends on tallyo with n2n"},
        {"f report", "mode-files", "Find files", "No files match"},
    };
    for (const Case& c : cases) {
        type(QString::fromUtf8(c.text));
        EXPECT_EQ(view->caption(), c.caption) << c.text;
        // Guards the index into rows() below. A failure here leaves the whole test, so the later
        // cases are not run.
        ASSERT_FALSE(view->rows().isEmpty()) << c.text;
        EXPECT_EQ(view->rows()[0]->item().title, c.firstTitle) << c.text;
        shot(c.name);
    }
    // The question mark turns the file search into its guide, which stands in for both the rows
    // and the empty line.
    type("f ?");
    EXPECT_EQ(view->caption(), "Find files");
    EXPECT_TRUE(view->guideShown());
    EXPECT_TRUE(view->rows().isEmpty());
    EXPECT_EQ(view->emptyLine(), "");
    shot("mode-file-help");
    // A blank before it: the engine reads the trimmed text, and so does the
    // guide, so the bar is never left empty without it.
    type(" f ?");
    EXPECT_TRUE(view->guideShown());
    EXPECT_TRUE(view->rows().isEmpty());
    EXPECT_EQ(view->emptyLine(), "");
}

TEST_F(QuickCaptureViewTest, AConfirmationReplacesTheResults) {
    type("buy milk");
    state.setAdded(QStringLiteral("Added to Today"));
    EXPECT_EQ(view->caption(), "Added to Today");
    EXPECT_TRUE(view->rows().isEmpty());
    EXPECT_EQ(view->emptyLine(), "");
    shot("confirmation");
    // Clearing the message brings the rows back without any new text being set.
    state.setAdded(std::nullopt);
    EXPECT_FALSE(view->rows().isEmpty());
    // A widget has focus only in the active window, so where the platform has not activated the
    // card, the second half lets the check pass.
    EXPECT_TRUE(view->field()->hasFocus() || !view->isActiveWindow());
}

TEST_F(QuickCaptureViewTest, TypingResetsTheSelectionAndClickingPerforms) {
    addClip("tea time");
    type("tea");
    state.setSelection(2);
    // One more blank at the end is enough of a change to bring the selection from 2 back to the
    // first row.
    type("tea ");
    EXPECT_EQ(state.selection(), 0);
    // Blanks alone leave no row selected, which is nullopt and not 0.
    type("   ");
    EXPECT_EQ(state.selection(), std::nullopt);
    type("tea");
    // Looked up only after the last change of text, because a change may replace the row widgets.
    // The action's kind finds the row wherever the clipboard section stands in the list.
    PowerRow* clip = nullptr;
    for (PowerRow* row : view->rows()) {
        if (row->item().action.kind == Kind::paste)
            clip = row;
    }
    ASSERT_NE(clip, nullptr);
    widgettest::click(*clip, QPointF(60, clip->height() / 2.0));
    ASSERT_EQ(performed.size(), 1);
    EXPECT_EQ(performed[0].action.kind, Kind::paste);
    EXPECT_FALSE(clip->pinShown());
    // The pin was hidden a moment ago and shows once the row is hovered; setting the flag does
    // this without moving a real pointer.
    clip->setHovered(true);
    EXPECT_TRUE(clip->pinShown());
    auto* pinButton = clip->findChild<QAbstractButton*>();
    ASSERT_NE(pinButton, nullptr);
    pinButton->click();
    ASSERT_EQ(pinned.size(), 1);
    EXPECT_EQ(pinned[0].text, "tea time");
    // Rows of other kinds keep the pin hidden even when hovered, as they hold no clip to pin.
    for (PowerRow* row : view->rows()) {
        if (row->item().action.kind != Kind::paste) {
            row->setHovered(true);
            EXPECT_FALSE(row->pinShown()) << row->item().id.toStdString();
        }
    }
}

TEST_F(QuickCaptureViewTest, RowsPickOutTheTypedTextOnce) {
    struct Case {
        const char* title;
        std::optional<QString> highlight;
        qsizetype start;
        qsizetype length;
    };
    // "  git " is trimmed and matched without regard to case, so it marks 0 to 3 of "GitHub".
    // "REPORT" marks only the first of two matches, and "plan" starts at 3 in "my plan". No match,
    // no highlight and blanks alone each give length 0.
    const QList<Case> cases{
        {"GitHub", QStringLiteral("  git "), 0, 3},
        {"Report report", QStringLiteral("REPORT"), 0, 6},
        {"Plan", QStringLiteral("zzz"), 0, 0},
        {"Plan", std::nullopt, 0, 0},
        {"Plan", QStringLiteral("   "), 0, 0},
        {"my plan", QStringLiteral("plan"), 3, 4},
    };
    for (const Case& c : cases) {
        const auto [start, length] = PowerRow::highlightRange(QString::fromUtf8(c.title), c.highlight);
        EXPECT_EQ(length, c.length) << c.title;
        // With a length of 0 nothing is marked, so the start is not compared.
        if (c.length > 0) {
            EXPECT_EQ(start, c.start) << c.title;
        }
    }
    PowerItem plain;
    plain.title = "x";
    // The height is read from a temporary that is never shown, so it must be settled by the
    // constructor. A subtitle adds 6 to it.
    EXPECT_EQ(PowerRow(plain, false, nullptr, nullptr).height(), 36);
    plain.subtitle = "y";
    EXPECT_EQ(PowerRow(plain, false, nullptr, nullptr).height(), 42);
}

} // namespace
