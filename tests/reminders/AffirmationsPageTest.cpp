/*
 * Drives the affirmations page, its timing controls and the banner as widgets, and checks what
 * reaches the store, the toasts and the shown line. Input takes the same route in most tests: a
 * widget or page method changes the settings through the store or Affirmations, and the test then
 * reads store->settings() or the page's own text. Page, controls and banner work on one Store and
 * one Affirmations, so a change made through one shows up in the others. Preferences that a page
 * should start with are written before open(). Some steps also render the page or banner to a
 * named picture.
 */
#include "model/Store.h"
#include "reminders/AffirmationBanner.h"
#include "reminders/Affirmations.h"
#include "reminders/AffirmationsView.h"
#include "reminders/ReminderControls.h"
#include "support/StoreEnvironment.h"
#include "support/WidgetTesting.h"
#include "ui/Controls.h"
#include "ui/DotMatrix.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Member order matters, because members are destroyed in reverse: the page goes first, then the
// affirmations and store it refers to, and env, whose services the store was built from, goes
// last.
struct AffirmationsPage : ::testing::Test {
    StoreEnvironment env;
    std::unique_ptr<Store> store = std::make_unique<Store>(env.services());
    Affirmations affirmations;
    QStringList toasts;
    std::unique_ptr<AffirmationsView> page;

    void SetUp() override { affirmations.setStore(store.get()); }
    // The toast callback captures this, so the page may not outlive the fixture. Events are
    // processed once after show(), so that the page is laid out before a test clicks or reads it.
    void open() {
        page = std::make_unique<AffirmationsView>(*store, affirmations, env.clock,
                                                  [this](const QString& t) { toasts << t; });
        page->resize(700, 380);
        page->show();
        QApplication::processEvents();
    }
    // Copies the preferences, edits the copy and writes the whole set back, so fields that
    // change() leaves alone keep their values.
    void settings(const std::function<void(Preferences&)>& change) {
        Preferences p = store->settings();
        change(p);
        store->setSettings(p);
    }
    // Replaces whatever the editor held and doesn't touch the clipboard. Focus comes first because
    // the line count stays blank until the composer has been opened.
    void paste(const QString& text) {
        page->composerField()->setFocus();
        page->composerField()->setPlainText(text);
    }
    // Opens the real menu, reads its entries and closes it again. The wait for openMenu() to
    // become null lets the next call start from a freshly built menu, with up-to-date counts.
    QStringList packItems() {
        page->packsMenu()->showMenu();
        QStringList items = widgettest::menuTexts(page->packsMenu()->openMenu());
        page->packsMenu()->openMenu()->close();
        widgettest::spinUntil([&] { return !page->packsMenu()->openMenu(); });
        return items;
    }
};

TEST(AffirmationTexts, ComposerResultsAndStatus) {
    // The toast depends on how many of the entered lines were new. For {1, 3} it reports 3 - 1 = 2
    // as already in; {0, 1} and {0, 3} differ only in singular and plural. When all lines were
    // new, or none were entered, there is no toast.
    const struct {
        int added, total;
        std::optional<QString> toast;
    } results[] = {{0, 1, "Already in your list"},
                   {0, 3, "Those are already in your list"},
                   {1, 3, "Added 1 · 2 already in"},
                   {2, 2, std::nullopt},
                   {0, 0, std::nullopt}};
    for (const auto& r : results)
        EXPECT_EQ(composerResult(r.added, r.total), r.toast);
    EXPECT_EQ(composerCountText(0), "Nothing to add yet");
    EXPECT_EQ(composerCountText(1), "1 line");
    EXPECT_EQ(composerCountText(12), "12 lines");
    // The argument is in seconds: 2700 / 60 gives 45m, and 3900 is 65 minutes, so 1h 5m. Thirty
    // seconds is too short to be shown as a number.
    EXPECT_EQ(affirmationStatus(30, true), "Next one soon");
    EXPECT_EQ(affirmationStatus(2700, true), "Next in 45m");
    EXPECT_EQ(affirmationStatus(3900, true), "Next in 1h 5m");
    // Without a remaining time the second argument picks the reason: switched off, or switched on
    // with no lines to show.
    EXPECT_EQ(affirmationStatus(std::nullopt, false), "Off");
    EXPECT_EQ(affirmationStatus(std::nullopt, true), "Add a line to begin");
    // The number counts the pack's lines still absent from the list: of a and b only b is absent,
    // so 1. The tick replaces it once none is absent, whatever order the list has.
    EXPECT_EQ(packMenuTitle("Calm", {"a", "b"}, {"a"}), "Calm · 1");
    EXPECT_EQ(packMenuTitle("Calm", {"a", "b"}, {"b", "a"}), "Calm ✓");
}

TEST_F(AffirmationsPage, PastedListIsCountedTidiedAndReported) {
    open();
    page->composerField()->clearFocus();
    EXPECT_EQ(page->composerCount(), "");
    // A tap on the card's edge focuses the editor and opens the footer.
    QWidget* card = page->composerField()->parentWidget();
    widgettest::click(*card, QPointF(3, 3));
    EXPECT_EQ(page->composerCount(), "Nothing to add yet");
    EXPECT_FALSE(page->addButton()->isEnabled());
    EXPECT_FALSE(page->findChild<QWidget*>("clear")->isVisibleTo(page.get())) << "nothing to clear yet";
    // The blank line isn't counted, but the three spellings of the same text are, since the count
    // is taken before duplicates are dropped. Adding then keeps only the first, "Stay", which
    // takes the 20 starters to 21 and leaves 3 - 1 = 2 for the toast.
    paste("- Stay\n- stay\n\n2. Stay");
    EXPECT_EQ(page->composerCount(), "3 lines");
    EXPECT_EQ(page->addButton()->text(), "Add 3");
    // Drawn once it has sprung open.
    auto* opening = page->findChild<QVariantAnimation*>("composerExpand");
    ASSERT_NE(opening, nullptr);
    widgettest::spinUntil([&] { return opening->state() == QAbstractAnimation::Stopped; }, 5000);
    widgettest::render(*page, "reminders", "affirmations-composer");
    widgettest::click(*page->addButton());
    EXPECT_EQ(store->settings().affirmations.last(), "Stay");
    EXPECT_EQ(store->settings().affirmations.size(), 21);
    EXPECT_EQ(toasts, QStringList{"Added 1 · 2 already in"});
    EXPECT_EQ(page->composerField()->toPlainText(), "");

    // Matches a line in the list that differs only in case, so it counts as a line in the composer
    // but adds nothing.
    paste("PROGRESS, NOT PERFECTION.");
    EXPECT_EQ(page->composerCount(), "1 line");
    EXPECT_EQ(page->addButton()->text(), "Add");
    widgettest::key(page->composerField(), Qt::Key_Return, Qt::ControlModifier);
    page->addFromComposer();
    EXPECT_EQ(toasts.last(), "Already in your list");
    // A bare bullet, a bare number and an empty pair of quotes all tidy away to nothing, so text
    // in the editor alone doesn't enable the button.
    paste("-\n1.\n  \"\"  ");
    EXPECT_EQ(page->composerCount(), "Nothing to add yet");
    EXPECT_FALSE(page->addButton()->isEnabled());
}

TEST_F(AffirmationsPage, PacksRestoreAndRemoveAll) {
    open();
    EXPECT_EQ(page->headerCount(), "20 in rotation");
    // The pack counts equal the full pack sizes, so none of the pack lines is among the starters a
    // new store begins with.
    EXPECT_EQ(packItems(),
              (QStringList{"Add a pack", "Calm · 7", "Confidence · 7", "Focus · 7", "Gratitude · 6",
                           "Self-kindness · 7", "-", "Restore the starter set", "Remove all"}));
    page->restoreStarters();
    EXPECT_EQ(toasts.last(), "All starters are already in");
    // The argument is an index into Affirmations::packs(), where 0 is Calm.
    page->addPack(0);
    EXPECT_EQ(toasts.last(), "Added 7 from Calm");
    EXPECT_EQ(packItems()[1], "Calm ✓");
    page->addPack(0);
    EXPECT_EQ(toasts.last(), "Calm is already in");
    page->removeAll();
    EXPECT_TRUE(page->showsEmptyState());
    EXPECT_EQ(page->headerCount(), "");
    EXPECT_FALSE(packItems().contains("Remove all"));
    widgettest::render(*page, "reminders", "affirmations-empty");
    // The list is empty here, so all 20 starters count as restored. The earlier call found them
    // all present and added none.
    page->restoreStarters();
    EXPECT_EQ(toasts.last(), "Restored 20");
}

TEST_F(AffirmationsPage, RowsShowEditAndRemove) {
    // Twelve sentences of 24 characters make 299 with the spaces, more than the banner can hold,
    // which is what the row warns about. Entering the row with the pointer hides the warning.
    const QString longLine = QStringList(12, "A sentence that goes on.").join(' ');
    settings([&](Preferences& p) { p.affirmations = {"Breathe.", longLine, "Rest."}; });
    open();
    ASSERT_EQ(page->rows().size(), 3);
    EXPECT_TRUE(page->rows()[1]->showsWarning());
    widgettest::enter(*page->rows()[1]);
    EXPECT_FALSE(page->rows()[1]->showsWarning());
    affirmations.show("Rest.");
    QApplication::processEvents();
    widgettest::render(*page, "reminders", "affirmations-list");

    page->beginEdit("Breathe.");
    ASSERT_TRUE(page->editField());
    EXPECT_EQ(page->editField()->text(), "Breathe.");
    // Escape closes the field and leaves the stored line as it was.
    widgettest::key(page->editField(), Qt::Key_Escape);
    EXPECT_EQ(store->settings().affirmations.first(), "Breathe.");
    EXPECT_FALSE(page->editField());
    page->beginEdit("Breathe.");
    page->editField()->setText("  - Breathe out.  ");
    // The typed text is in the field but not yet in the store, so if this settings change rebuilt
    // the row, the edit would be lost.
    settings([](Preferences& p) { p.affirmationMinutes = 30; });
    ASSERT_TRUE(page->editField()) << "another setting leaves the edit alone";
    EXPECT_EQ(page->editField()->text(), "  - Breathe out.  ");
    widgettest::key(page->editField(), Qt::Key_Return);
    EXPECT_EQ(store->settings().affirmations.first(), "- Breathe out.") << "trimmed, not tidied";
    // "Rest." has been on show since the call above; removing a line also takes it off display.
    affirmations.remove("Rest.");
    EXPECT_FALSE(affirmations.current());
}

TEST_F(AffirmationsPage, TimingControlsWriteTheSettings) {
    // Set before the page opens, so that the menu has to pick up a stored value. The tick in the
    // list below marks that same value, 90 minutes written as 1h 30m.
    settings([](Preferences& p) { p.affirmationMinutes = 90; });
    open();
    AffirmationControls* c = page->controls();
    EXPECT_EQ(c->everyMenu()->label(), "1h 30m");
    c->everyMenu()->showMenu();
    const QStringList every = widgettest::menuTexts(c->everyMenu()->openMenu());
    EXPECT_EQ(every,
              (QStringList{"10 min", "15 min", "30 min", "45 min", "1h", "✓ 1h 30m", "2h", "3h", "4h"}));
    widgettest::menuAction(c->everyMenu()->openMenu(), "45 min")->trigger();
    EXPECT_EQ(store->settings().affirmationMinutes, 45);
    c->staysMenu()->showMenu();
    EXPECT_EQ(widgettest::menuTexts(c->staysMenu()->openMenu()),
              (QStringList{"5 sec", "8 sec", "✓ 10 sec", "15 sec", "20 sec", "30 sec"}));
    widgettest::menuAction(c->staysMenu()->openMenu(), "20 sec")->trigger();
    EXPECT_EQ(store->settings().affirmationSeconds, 20);

    // Showing and dismissing one line leaves a filled deck behind. Without that, the check that a
    // change of order empties the deck would prove nothing.
    affirmations.showNext();
    affirmations.dismiss();
    ASSERT_FALSE(affirmations.deck().isEmpty());
    // The signal is emitted directly, with the index of the choice. Index 1 means in list order
    // here, and the LED style for the style choice below.
    Q_EMIT c->orderChoice()->picked(1);
    EXPECT_FALSE(store->settings().affirmationShuffle);
    EXPECT_TRUE(affirmations.deck().isEmpty());
    Q_EMIT c->styleChoice()->picked(1);
    EXPECT_EQ(store->settings().affirmationStyle, "led");
    EXPECT_EQ(c->status(), "Off");

    settings([](Preferences& p) { p.affirmations.clear(); });
    EXPECT_FALSE(c->showOne()->isEnabled());
    EXPECT_EQ(c->previewText(), "Your affirmations appear here");
    // Turning affirmations on with an empty list fills in the starters, so there is something to
    // count down to. The interval is still 45 minutes from above, hence a time in the status.
    c->setOn(true);
    EXPECT_EQ(store->settings().affirmations, Affirmations::starterAffirmations());
    EXPECT_TRUE(c->status().startsWith("Next in")) << c->status().toStdString();
    widgettest::render(*page, "reminders", "affirmations-led");
}

TEST_F(AffirmationsPage, BannerInBothStylesDismissesOnClick) {
    QWidget notch;
    notch.setAutoFillBackground(true);
    QPalette pal = notch.palette();
    pal.setColor(QPalette::Window, Qt::black);
    notch.setPalette(pal);
    // Declared after its parent so that it is destroyed first. The other way round, the notch
    // would delete a child that lives on the stack.
    AffirmationBanner banner(*store, affirmations, &notch);
    affirmations.show("Progress, not perfection.");
    // No layout manages the banner, so banner and notch are both sized by hand, here and again
    // after the style changes the size hint from 340 by 38 to 460 by 30.
    banner.resize(banner.sizeHint());
    notch.resize(banner.sizeHint());
    notch.show();
    QApplication::processEvents();
    EXPECT_EQ(banner.sizeHint(), QSize(340, 38));
    widgettest::enter(banner);
    widgettest::render(notch, "reminders", "affirmation-banner-soft");
    settings([](Preferences& p) { p.affirmationStyle = "led"; });
    EXPECT_EQ(banner.sizeHint(), QSize(460, 30));
    banner.resize(banner.sizeHint());
    notch.resize(banner.sizeHint());
    QApplication::processEvents();
    // The line has scrolled in half-way.
    ASSERT_TRUE(banner.sign()->isVisible());
    // Steps the sign by hand, half as many times as it has columns, so the picture doesn't depend
    // on timer speed.
    for (int i = 0; i < banner.sign()->columns() / 2; ++i)
        banner.sign()->advance();
    widgettest::render(notch, "reminders", "affirmation-banner-led");
    widgettest::click(banner, QPointF(5, 5));
    EXPECT_FALSE(affirmations.current());
}

} // namespace
