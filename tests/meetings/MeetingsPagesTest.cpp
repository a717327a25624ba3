/*
 * Builds the meetings pages over the fixture's fakes and checks what they show and what their
 * controls write back. Most checks read label texts and press the real buttons, then look at the
 * store, the meetings or the lists filled by the hooks. Pictures are rendered along the way for
 * each main state. The view follows the store and the transcriber by itself, so the tests change
 * those and never tell a page to refresh.
 */
#include "MeetingsFixture.h"

#include "meetings/MeetingsPages.h"
#include "ui/Card.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>

#include <gtest/gtest.h>

using namespace widgettest;
using Kind = MeetingTranscriber::Phase::Kind;

namespace {

QStringList texts(const QWidget& w) {
    QStringList out;
    for (const QLabel* l : w.findChildren<QLabel*>())
        if (l->isVisibleTo(&w) || !l->isHidden())
            out << l->text();
    return out;
}

bool shows(const QWidget& w, const QString& text) {
    // Looks for a part of any label's text, so a short string such as "45m" is found wherever it
    // stands. When used to prove that something is gone, it covers the whole page.
    return texts(w).join("\n").contains(text);
}

struct PagesFixture : MeetingsFixture {
    QStringList toasts, copied, revealed;
    // The hooks capture this and write into the lists above, so a PagesFixture must stay where it
    // was created.
    MeetingPageHooks hooks{
        [this](const QString& t) { toasts << t; }, [this](const QString& t) { copied << t; },
        [this](const QString& p) { revealed << p; }, [] { return QString("Ctrl+Alt+M"); }, &env.clock};

    // The length in minutes sets the end and so the duration shown in the row. The returned
    // meeting is a copy: later changes to the stored one do not reach it, so tests use its id to
    // read the current state.
    Meeting saved(const QString& title, int minutes) {
        Meeting m;
        m.title = title;
        m.start = env.clock.now().addSecs(-3600 * 3);
        m.end = m.start.addSecs(60 * minutes);
        m.lines = {{QUuid::createUuid(), Speaker::them, 2, 5, "Shall we plan the launch?", std::nullopt},
                   {QUuid::createUuid(), Speaker::you, 6, 9, "Yes, the deck goes out Friday.", std::nullopt}};
        meetings.save(m);
        return m;
    }
};

} // namespace

TEST(MeetingsPages, OverviewEmptyAndWithMeetings) {
    PagesFixture f;
    MeetingsView view(*f.store, f.meetings, f.transcriber, f.hooks);
    view.resize(760, 420);
    EXPECT_EQ(view.page(), MeetingsView::Page::overview);
    EXPECT_TRUE(shows(view, "Join a Meet, Zoom or Teams call"));
    render(view, "meetings", "overview-empty");

    Meeting m = f.saved("Launch plan", 45);
    m.actionItems = {"Send the deck", "Book the room", "Ask legal"};
    // The same meeting with the same id, so this updates the stored one and does not add a second
    // row. All three items are still open, which gives "3 to-do".
    f.meetings.save(m);
    f.saved("Weekly sync", 30);
    view.resize(760, 420);
    EXPECT_FALSE(shows(view, "Join a Meet"));
    EXPECT_TRUE(shows(view, "3 to-do"));
    EXPECT_TRUE(shows(view, "45m"));
    render(view, "meetings", "overview-list");
}

// The overview's rows top to bottom: their titles and the widgets themselves.
struct RowsSeen {
    QStringList titles;
    // A QPointer turns null when its widget is deleted. A new row that happens to get the old
    // one's address can therefore not pass for the old row in a later comparison.
    QList<QPointer<QWidget>> widgets;
};
RowsSeen rowsOf(const MeetingsView& view) {
    RowsSeen seen;
    QList<QWidget*> rows;
    // Rows that left are out of the page at once, so these are the list's.
    for (QWidget* row : view.findChildren<QWidget*>(QStringLiteral("meetingRow")))
        rows << row;
    // Uses the place in the layout and not the y position, which is valid only after the layout
    // has run.
    const auto place = [](QWidget* row) { return row->parentWidget()->layout()->indexOf(row); };
    std::sort(rows.begin(), rows.end(), [&](QWidget* a, QWidget* b) { return place(a) < place(b); });
    for (QWidget* row : rows) {
        const auto labels = row->findChildren<QLabel*>();
        // The first label in a row is its title. A hidden row gets a mark in its text, so one left
        // behind by mistake makes the comparison of titles fail.
        seen.titles << (labels.isEmpty() ? QString() : labels.first()->text()) +
                           (row->isHidden() ? " (hidden)" : "");
        seen.widgets << row;
    }
    return seen;
}

TEST(MeetingsPages, OverviewRemakesOnlyTheRowOfTheMeetingThatChanged) {
    PagesFixture f;
    const Meeting a = f.saved("Alpha", 10);
    const Meeting b = f.saved("Beta", 20);
    f.saved("Gamma", 30);
    MeetingsView view(*f.store, f.meetings, f.transcriber, f.hooks);
    view.resize(760, 420);
    view.show();
    QCoreApplication::processEvents();
    // Taken before any change. Comparing widgets and not only titles is what shows that an
    // untouched row was kept, as a rebuilt one would have the same text.
    const RowsSeen before = rowsOf(view);
    ASSERT_EQ(before.titles, (QStringList{"Gamma", "Beta", "Alpha"}));

    f.meetings.rename(b.id, "Beta two");
    QCoreApplication::processEvents();
    RowsSeen now = rowsOf(view);
    EXPECT_EQ(now.titles, (QStringList{"Gamma", "Beta two", "Alpha"}));
    EXPECT_EQ(now.widgets[0], before.widgets[0]);
    EXPECT_EQ(now.widgets[2], before.widgets[2]);
    EXPECT_NE(now.widgets[1], before.widgets[1]);

    const RowsSeen renamed = now;
    f.saved("Delta", 5);
    QCoreApplication::processEvents();
    now = rowsOf(view);
    ASSERT_EQ(now.titles, (QStringList{"Delta", "Gamma", "Beta two", "Alpha"}));
    // Delta goes in at the top, so the row that was at i is now at i + 1 and must be the same
    // widget.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(now.widgets[i + 1], renamed.widgets[i]) << i;

    const RowsSeen withDelta = now;
    // Alpha is the bottom row, so the three above it keep both their places and their widgets.
    f.meetings.remove(a.id);
    QCoreApplication::processEvents();
    now = rowsOf(view);
    ASSERT_EQ(now.titles, (QStringList{"Delta", "Gamma", "Beta two"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(now.widgets[i], withDelta.widgets[i]) << i;

    // The last one gone leaves the empty words.
    for (const Meeting& m : f.meetings.meetings())
        f.meetings.remove(m.id);
    QCoreApplication::processEvents();
    EXPECT_TRUE(rowsOf(view).titles.isEmpty());
    EXPECT_TRUE(shows(view, "Join a Meet, Zoom or Teams call"));
}

TEST(MeetingsPages, SettingsRowsWriteThePreferences) {
    PagesFixture f;
    f.model.availability = LanguageModel::Availability::notEnabled;
    f.transcriber.refreshModelAvailability();
    // The model answers on a later turn of the event loop. Waiting for the reason here means the
    // view is built with the notes already unavailable.
    spinUntil([&] { return f.transcriber.summariesUnavailableReason().has_value(); });
    MeetingsView view(*f.store, f.meetings, f.transcriber, f.hooks);
    view.resize(760, 440);
    // The page says where the server's address goes.
    EXPECT_TRUE(shows(view, "Start a local model server to get summaries: set its address in "
                            "Settings > General > Meetings"));
    // The switches are addressed by position: 1 is the one for captions and 3 the one for notes. A
    // row added or moved in the page shifts these numbers.
    QList<ToggleSwitch*> toggles = view.findChildren<ToggleSwitch*>();
    ASSERT_EQ(toggles.size(), 4);
    EXPECT_TRUE(toggles[0]->isChecked());
    EXPECT_FALSE(toggles[1]->isChecked());
    EXPECT_FALSE(toggles[3]->isEnabled()) << "no notes without a model";
    EXPECT_TRUE(toggles[3]->isChecked()) << "the stored value shows";
    // Both on in the same tint, the one that cannot be flipped looks it.
    ASSERT_TRUE(toggles[0]->isChecked() && toggles[0]->isEnabled());
    EXPECT_NE(toggles[3]->grab().toImage(), toggles[0]->grab().toImage()) << "the disabled switch looks enabled";
    render(view, "meetings", "settings-rows");
    // The click has to reach the stored preferences at once, with no separate step to save them.
    toggles[1]->click();
    EXPECT_TRUE(f.store->settings().meetingCaptions);
}

TEST(MeetingsPages, LivePageFollowsTheTranscriber) {
    PagesFixture f;
    MeetingsView view(*f.store, f.meetings, f.transcriber, f.hooks);
    view.resize(760, 360);
    ASSERT_TRUE(f.startLive());
    EXPECT_EQ(view.page(), MeetingsView::Page::live);
    EXPECT_TRUE(shows(view, QStringLiteral("Listening\u2026")));
    f.transcriber.consume(Speaker::them, {"Can everyone hear me?", true, {}, 1, 3});
    // These two results are still partial. They arrive in this order, but the check below is about
    // the page's own order, which puts them above you.
    f.transcriber.consume(Speaker::them, {"let's start with the numbers", false, {}, 0, 0});
    f.transcriber.consume(Speaker::you, {"sure go", false, {}, 0, 0});
    // Moves the test clock by 75 seconds, which the page shows as one minute and fifteen seconds.
    f.env.clock.advance(75);
    view.show();
    EXPECT_TRUE(shows(view, "01:15"));
    const QString all = texts(view).join("\n");
    EXPECT_LT(all.indexOf("let's start with the numbers"), all.indexOf("sure go")) << "them before you";
    render(view, "meetings", "live-partial");
    LiveCaptionRow captions(f.transcriber);
    captions.resize(520, 30);
    EXPECT_EQ(LiveCaptionRow::caption(f.transcriber).first, Speaker::them);
    render(captions, "meetings", "captions");
    // In Qt, setText does not emit textEdited, which is kept for typing by the user. The signal is
    // sent by hand to act as that typing, and an edit of this kind must end the automatic title.
    view.findChild<QLineEdit*>()->setText("x");
    Q_EMIT view.findChild<QLineEdit*>()->textEdited("Board call");
    EXPECT_FALSE(f.transcriber.live()->autoTitle);
}

TEST(MeetingsPages, DetailWithNotesItemsAndActions) {
    PagesFixture f;
    f.transcriber.refreshModelAvailability();
    spinUntil([&] { return f.transcriber.summariesAvailable(); });
    Meeting m = f.saved("Launch plan", 50);
    m.app = "Zoom";
    m.summary = "We settled the launch date and who sends the deck.";
    m.actionItems = {"Send the deck", "Book the room"};
    // One of the two items is already added, so just one "Add to Today" button is left, the one
    // for "Book the room".
    m.addedItems = {"Send the deck"};
    f.meetings.save(m);
    f.meetings.setOpenID(m.id);
    MeetingsView view(*f.store, f.meetings, f.transcriber, f.hooks);
    view.resize(760, 420);
    ASSERT_EQ(view.page(), MeetingsView::Page::detail);
    EXPECT_TRUE(shows(view, "Zoom"));
    render(view, "meetings", "detail");
    // The summary wraps at its card's width, not in a narrow column of its own.
    const QList<QLabel*> labels = view.findChildren<QLabel*>();
    const auto summary =
        std::find_if(labels.begin(), labels.end(), [&](QLabel* l) { return l->text() == *m.summary; });
    ASSERT_NE(summary, labels.end());
    const Card* card = nullptr;
    // Climbs from the label to the nearest Card around it. The width is then compared with that
    // card less 12 on each side, with 2 more allowed.
    for (QWidget* w = (*summary)->parentWidget(); w && !card; w = w->parentWidget())
        card = qobject_cast<Card*>(w);
    ASSERT_TRUE(card);
    EXPECT_GE((*summary)->width(), card->width() - 2 * 12 - 2);

    // Searches anew on each call, because an action may rebuild the page and its buttons. It
    // returns null when no button has that tooltip, which one check below relies on, so test the
    // result before clicking.
    auto button = [&](const QString& help) -> IconButton* {
        for (IconButton* b : view.findChildren<IconButton*>())
            if (b->toolTip() == help)
                return b;
        return nullptr;
    };
    ASSERT_TRUE(button("Add to Today"));
    button("Add to Today")->click();
    EXPECT_EQ(f.store->tasks().value(0).title, "Book the room");
    // Adding an item does two things: it makes a task and it records the item in the meeting. The
    // record is what takes the button away.
    EXPECT_EQ(f.meetings.meeting(m.id)->addedItems, (QStringList{"Send the deck", "Book the room"}));
    EXPECT_FALSE(button("Add to Today")) << "both show as added";

    for (Chip* c : view.findChildren<Chip*>())
        if (c->title() == "Copy")
            c->click();
    // The expected text is made with the same clock the page was given, so both are written for
    // the same moment.
    EXPECT_EQ(f.copied, QStringList{f.meetings.meeting(m.id)->markdown(f.env.clock.now())});
    EXPECT_EQ(f.toasts, QStringList{"Notes copied as Markdown"});

    button("Delete meeting")->click();
    EXPECT_FALSE(f.meetings.meeting(m.id));
    EXPECT_EQ(view.page(), MeetingsView::Page::overview);
}

TEST(MeetingsPages, OpenIdOfAMissingMeetingShowsTheOverview) {
    PagesFixture f;
    const QUuid ghost = QUuid::createUuid();
    // Set before the view exists, so it is the first choice of page that has to cope with an id it
    // cannot find.
    f.meetings.setOpenID(ghost);
    MeetingsView view(*f.store, f.meetings, f.transcriber, f.hooks);
    EXPECT_EQ(view.page(), MeetingsView::Page::overview);
    EXPECT_EQ(f.meetings.openID(), ghost) << "the page does not clear it";
}

TEST(MeetingsPages, OfferBannerAndLanguagePrompt) {
    PagesFixture f;
    f.transcriber.setOffer(DetectedCall{"us.zoom.xos", "Zoom", std::nullopt});
    MeetingOfferBanner banner(f.transcriber);
    banner.resize(520, 40);
    EXPECT_TRUE(shows(banner, QStringLiteral("Call in Zoom \u00B7 take notes?")));
    render(banner, "meetings", "offer-banner");

    // The same banner is used on purpose: with the offer still open, it has to switch from asking
    // about the call to asking about the download.
    f.transcriber.chooseLanguage("de-DE", [](const QString&) {});
    EXPECT_TRUE(shows(banner, "German (Germany) needs a one-time download"));
    render(banner, "meetings", "offer-banner-download");
    LanguageDownloadPrompt block(f.transcriber, *f.transcriber.download(), false);
    block.resize(320, 110);
    EXPECT_TRUE(shows(block, "Download German (Germany)?"));
    render(block, "meetings", "language-prompt");
    f.transcriber.confirmDownload();
    // A second prompt, built from the download as it stands after the confirmation. The failure is
    // already there when confirmDownload returns, so nothing has to be awaited.
    LanguageDownloadPrompt failed(f.transcriber, *f.transcriber.download(), false);
    failed.resize(320, 110);
    EXPECT_TRUE(shows(failed, "No speech model is packaged for German (Germany) on this system."))
        << "the failure names no package that does not exist";
    render(failed, "meetings", "language-prompt-failed");
    f.transcriber.decline();
    EXPECT_FALSE(f.transcriber.offer());
}

TEST(MeetingsPages, LanguageLabelsAndProgressText) {
    EXPECT_EQ(LanguageMenu::labelFor("", true), "System");
    EXPECT_EQ(LanguageMenu::labelFor("", false), "System language");
    EXPECT_EQ(LanguageMenu::labelFor("mul-IN", true), "Mixed");
    EXPECT_EQ(LanguageMenu::labelFor("de-DE", true), "DE-DE");
    // The share is rounded to whole percent and not cut off: 0.4 becomes 0, 0.6 becomes 1, and
    // 12.5 goes up to 13. The last fraction is exact in binary, so the half really is a half.
    for (const auto& [fraction, percent] :
         {std::pair{0.004, "0%"}, std::pair{0.006, "1%"}, std::pair{0.125, "13%"}})
        EXPECT_TRUE(
            LanguageDownloadPrompt::title({"en-US", LanguageDownload::Kind::downloading, fraction, {}}, false)
                .endsWith(percent))
            << percent;
    PagesFixture f;
    LanguageMenu menu(f.transcriber, "en-US", false, [](const QString&) {});
    const QStringList items = menu.itemTitles();
    ASSERT_GE(items.size(), 3);
    EXPECT_TRUE(items[0].startsWith("System language ("));
    // The check mark is part of the item's title and stands before the language the menu was
    // opened with.
    EXPECT_TRUE(items.contains(QStringLiteral("\u2713 English (United States)")))
        << items.join(" | ").toStdString();
}
