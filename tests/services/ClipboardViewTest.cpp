#include "services/ClipboardView.h"

#include "services/ClipboardMonitor.h"
#include "support/FakePasteboard.h"
#include "support/StoreEnvironment.h"
#include "support/WidgetTesting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

using namespace widgettest;
using State = ClipboardView::State;

namespace {

QImage picture() {
    QImage image(160, 90, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor::fromHsv((x * 2) % 360, 160, 90 + y));
    return image;
}

struct ClipboardViewFixture : ::testing::Test {
    StoreEnvironment env;
    std::unique_ptr<Store> store = std::make_unique<Store>(env.services());
    FakePasteboard pasteboard;
    ClipboardMonitor monitor{pasteboard, env.clock};
    QStringList toasts;
    int collapses = 0;
    std::unique_ptr<ClipboardView> page;

    void SetUp() override {
        monitor.limit = [this] { return store->settings().clipboardLimit; };
        monitor.configure(env.dir.file(QStringLiteral("pinned-clips.json")));
    }

    ClipboardView& makePage(QSize size = QSize(680, 380)) {
        page = std::make_unique<ClipboardView>(
            monitor, *store, env.clock,
            ClipboardView::Notch{.toast = [this](const QString& t) { toasts << t; },
                                 .collapse = [this] { ++collapses; }});
        page->resize(size);
        page->show();
        QApplication::processEvents();
        return *page;
    }

    // Another application's copies, one poll each, a minute apart.
    void copyText(const QString& text) {
        env.clock.advance(60);
        pasteboard.offerText(text);
        monitor.poll();
    }
    void copyImage() {
        env.clock.advance(60);
        pasteboard.offerImage(picture());
        monitor.poll();
    }
    void copyFiles(const QStringList& paths) {
        env.clock.advance(60);
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        pasteboard.offerFiles(urls);
        monitor.poll();
    }
    QUuid idOf(const QString& text) const {
        for (const ClipItem& c : monitor.items())
            if (c.kind == ClipItem::Kind::text && c.text == text)
                return c.id;
        return {};
    }
    QStringList shownTexts() const {
        QStringList out;
        for (ClipCard* c : page->cards())
            out << (c->item().pinned ? QStringLiteral("pin ") : QString()) + c->previewText();
        return out;
    }
    QStringList menuItems(ClipCard* card) {
        std::unique_ptr<QMenu> menu(card->buildMenu(nullptr));
        return menuTexts(menu.get());
    }
    void choose(ClipCard* card, const QString& item) {
        std::unique_ptr<QMenu> menu(card->buildMenu(nullptr));
        QAction* action = menuAction(menu.get(), item);
        ASSERT_TRUE(action);
        action->trigger();
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(ClipboardViewFixture, TheEmptyStateShowsWhateverTheSearchAndTheHeaderStillCounts) {
    ClipboardView& view = makePage();
    view.setQuery("notes");
    EXPECT_EQ(view.state(), State::empty);
    EXPECT_EQ(view.historyLabel(), "0/25");
    EXPECT_TRUE(view.clearChip()->isHidden());
    EXPECT_FALSE(view.clearQueryButton()->isHidden());
    render(view, "services", "clipboard-empty");

    // Only pinned clippings: the grid, a count of 0 and still no Clear chip.
    copyText("keep me");
    monitor.togglePin(idOf("keep me"));
    view.setQuery({});
    EXPECT_EQ(view.state(), State::grid);
    EXPECT_EQ(shownTexts(), QStringList{"pin keep me"});
    EXPECT_EQ(view.historyLabel(), "0/25");
    EXPECT_TRUE(view.clearChip()->isHidden());
    copyText("and me");
    EXPECT_FALSE(view.clearChip()->isHidden());
    EXPECT_EQ(view.historyLabel(), "1/25");
}

TEST_F(ClipboardViewFixture, TheSearchFiltersTheCardsAndQuotesAQueryWithoutMatchAsTyped) {
    copyText("Meeting notes for Tuesday");
    copyImage();
    copyFiles({"/home/u/Report.PDF", "/home/u/b.txt"});
    copyText("grocery list");
    ClipboardView& view = makePage();
    EXPECT_EQ(view.cards().size(), 4);

    struct Case {
        const char* query;
        QStringList shown; // preview texts; an image previews no text
    };
    const Case cases[] = {
        {"", {"grocery list", "Report.PDF +1", "", "Meeting notes for Tuesday"}},
        {"  \t ", {"grocery list", "Report.PDF +1", "", "Meeting notes for Tuesday"}},
        {" pdf\t", {"Report.PDF +1"}},
        {"screen", {""}},
        {"NOTES", {"Meeting notes for Tuesday"}},
        {"s", {"grocery list", "", "Meeting notes for Tuesday"}}, // "list", the images' words, "notes"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        view.setQuery(QString::fromUtf8(c.query));
        EXPECT_EQ(view.state(), State::grid);
        EXPECT_EQ(shownTexts(), c.shown);
        for (ClipCard* card : view.cards())
            EXPECT_EQ(card->query(), QString::fromUtf8(c.query));
    }

    view.setQuery("  zebra ");
    EXPECT_EQ(view.state(), State::noMatch);
    EXPECT_EQ(view.noMatchText(), "Nothing matches “  zebra ”");
    EXPECT_TRUE(view.cards().isEmpty());
    // The clear button empties the search.
    click(*view.clearQueryButton());
    EXPECT_EQ(view.query(), QString());
    EXPECT_TRUE(view.clearQueryButton()->isHidden());
    EXPECT_EQ(view.cards().size(), 4);
}

TEST(ClipHighlight, MarksOnlyTheFirstOccurrenceOfTheTrimmedQueryInAnyCase) {
    using Range = std::optional<std::pair<qsizetype, qsizetype>>;
    EXPECT_EQ(clipHighlight("xxABab", "ab"), Range(std::pair<qsizetype, qsizetype>{2, 2}));
    EXPECT_EQ(clipHighlight("xxABab", " \tab  "), Range(std::pair<qsizetype, qsizetype>{2, 2}));
    EXPECT_EQ(clipHighlight("xxABab", "   "), std::nullopt);
    EXPECT_EQ(clipHighlight("xxABab", "abc"), std::nullopt);
    // A line break in the query stays part of it.
    EXPECT_EQ(clipHighlight("a\nb", "\nb"), Range(std::pair<qsizetype, qsizetype>{1, 2}));
}

TEST(ClipAge, NumericNarrowUnits) {
    const QDateTime now(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
    struct Case {
        double secondsAgo;
        const char* text;
    };
    const Case cases[] = {
        {0, "0s ago"},           {59, "59s ago"},         {60, "1m ago"},    {3599, "59m ago"},
        {3600, "1h ago"},        {86399, "23h ago"},      {86400, "1d ago"}, {7 * 86400, "1w ago"},
        {40 * 86400, "1mo ago"}, {400 * 86400, "1y ago"}, {-30, "0s ago"}, // a clock set back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondsAgo);
        EXPECT_EQ(clipAgeText(now.addMSecs(qint64(-c.secondsAgo * 1000)), now), c.text);
    }
}

TEST_F(ClipboardViewFixture, CardsShowTrimmedTextTheFirstFileAndTheirKind) {
    copyText("\n\n  first line\nsecond  \n");
    copyFiles({"/tmp/one.txt"});
    copyFiles({"/tmp/a.pdf", "/tmp/b.pdf", "/tmp/c.pdf"});
    copyImage();
    ClipboardView& view = makePage();
    ASSERT_EQ(view.cards().size(), 4);
    EXPECT_EQ(view.cards()[0]->kindSymbol(), "photo");
    EXPECT_EQ(view.cards()[1]->previewText(), "a.pdf +2");
    EXPECT_EQ(view.cards()[1]->kindSymbol(), "doc");
    EXPECT_EQ(view.cards()[2]->previewText(), "one.txt");
    EXPECT_EQ(view.cards()[3]->previewText(), "first line\nsecond");
    EXPECT_EQ(view.cards()[3]->kindSymbol(), "text.alignleft");
    EXPECT_EQ(view.cards()[3]->ageText(), "3m ago");
}

// Every card's age moves on one tick of the page: a newer card never reads
// older than an older one ("3s ago" over "9s ago"), and hidden, the page
// ticks no more.
TEST_F(ClipboardViewFixture, EveryAgeMovesOnOneSharedTickWhileThePageShows) {
    copyText("older");
    ClipboardView& view = makePage();
    env.clock.advance(6);
    copyText("newer"); // a card made later, at its own moment
    QApplication::processEvents();
    ASSERT_EQ(view.cards().size(), 2);
    EXPECT_TRUE(view.ageTimer().isActive());
    EXPECT_EQ(view.findChildren<QTimer*>().size(), 1) << "one tick for the whole page";
    env.clock.advance(3);
    view.tickAges(env.clock.now());
    const QDateTime now = env.clock.now();
    for (ClipCard* card : view.cards())
        EXPECT_EQ(card->ageText(), clipAgeText(card->item().date, now)) << card->previewText().toStdString();
    EXPECT_EQ(view.card(idOf("newer"))->ageText(), "3s ago");
    EXPECT_EQ(view.card(idOf("older"))->ageText(), "1m ago");

    view.hide();
    EXPECT_FALSE(view.ageTimer().isActive());
    view.show();
    EXPECT_TRUE(view.ageTimer().isActive());
}

TEST_F(ClipboardViewFixture, ThePinButtonShowsWhileHoveredOrPinnedAndTogglesThePin) {
    copyText("alpha");
    copyText("beta");
    ClipboardView& view = makePage();
    ClipCard* beta = view.card(idOf("beta"));
    ASSERT_TRUE(beta);
    EXPECT_FALSE(beta->showsPinButton());
    EXPECT_TRUE(beta->pinButton()->isHidden());
    EXPECT_EQ(beta->trailingPadding(), 9);

    enter(*beta);
    EXPECT_TRUE(beta->showsPinButton());
    EXPECT_TRUE(beta->showsCopyWord());
    EXPECT_EQ(beta->trailingPadding(), 30);
    EXPECT_EQ(beta->pinButton()->toolTip(), "Pin: keep it at the top, even after a restart");
    EXPECT_EQ(menuItems(beta), (QStringList{"Pin", "Remove"}));
    click(*beta->pinButton());
    QApplication::processEvents();
    EXPECT_TRUE(monitor.items().first().pinned);
    EXPECT_EQ(shownTexts(), (QStringList{"pin beta", "alpha"}));
    // The same card, now pinned: its button stays when the pointer leaves.
    ASSERT_EQ(view.card(idOf("beta")), beta);
    leave(*beta);
    EXPECT_FALSE(beta->pinButton()->isHidden());
    EXPECT_EQ(beta->trailingPadding(), 30);
    EXPECT_EQ(beta->pinButton()->toolTip(), "Unpin");
    const QJsonArray pins = QJsonDocument::fromJson(env.dir.read("pinned-clips.json")).array();
    ASSERT_EQ(pins.size(), 1);
    EXPECT_EQ(pins[0].toObject()["text"].toString(), "beta");

    // Unpinning from the context menu.
    EXPECT_EQ(menuItems(beta), (QStringList{"Unpin", "Remove"}));
    choose(beta, "Unpin");
    EXPECT_EQ(shownTexts(), (QStringList{"beta", "alpha"}));
    EXPECT_TRUE(beta->pinButton()->isHidden());
}

TEST_F(ClipboardViewFixture, AClickCopiesTellsCopiedAndClosesOnlyWhenTheClipboardTookIt) {
    copyText("older");
    copyText("newer");
    ClipboardView& view = makePage();
    ClipCard* older = view.card(idOf("older"));
    ASSERT_TRUE(older);

    // Refused: nothing moves, no "Copied", the notch stays open.
    pasteboard.refuseWrites = true;
    click(*older);
    QApplication::processEvents();
    EXPECT_EQ(pasteboard.writes, 1);
    EXPECT_EQ(toasts, QStringList{ClipboardView::notCopiedText()});
    EXPECT_EQ(collapses, 0);
    EXPECT_EQ(shownTexts(), (QStringList{"newer", "older"}));

    pasteboard.refuseWrites = false;
    toasts.clear();
    env.clock.advance(300);
    click(*older);
    QApplication::processEvents();
    EXPECT_EQ(pasteboard.plain, std::optional<QString>("older"));
    EXPECT_EQ(toasts, QStringList{"Copied"});
    EXPECT_EQ(collapses, 1);
    // It leads the unpinned clippings, dated at the click, and the next poll
    // records nothing of the program's own write.
    EXPECT_EQ(shownTexts(), (QStringList{"older", "newer"}));
    EXPECT_EQ(monitor.items().first().date, env.clock.now());
    monitor.poll();
    EXPECT_EQ(monitor.items().size(), 2);
}

TEST_F(ClipboardViewFixture, RemoveAndClearTakeClippingsOutAndPinsStay) {
    copyText("pinned");
    copyText("one");
    copyText("two");
    monitor.togglePin(idOf("pinned"));
    ClipboardView& view = makePage();
    choose(view.card(idOf("one")), "Remove");
    EXPECT_EQ(shownTexts(), (QStringList{"pin pinned", "two"}));

    click(*view.clearChip());
    QApplication::processEvents();
    EXPECT_EQ(shownTexts(), QStringList{"pin pinned"});
    EXPECT_TRUE(view.clearChip()->isHidden());

    // Removing the pinned one takes it out of the pins file too.
    choose(view.card(idOf("pinned")), "Remove");
    EXPECT_EQ(view.state(), State::empty);
    EXPECT_TRUE(QJsonDocument::fromJson(env.dir.read("pinned-clips.json")).array().isEmpty());
    QApplication::processEvents(); // the removed cards go
}

TEST_F(ClipboardViewFixture, TheHistorySizeMenuMarksTheCurrentLimitAndTrimsAtOnce) {
    copyText("pinned");
    monitor.togglePin(idOf("pinned"));
    for (int i = 0; i < 25; ++i)
        copyText(QString("clip %1").arg(i));
    ClipboardView& view = makePage();
    EXPECT_EQ(view.historyLabel(), "25/25");
    QStringList titles;
    for (const auto& [title, value] : view.historySizeItems())
        titles << title;
    EXPECT_EQ(titles, (QStringList{"Keep last 10", "✓ Keep last 25", "Keep last 50", "Keep last 100"}));

    auto* size = static_cast<MenuButton*>(view.historySizeButton());
    EXPECT_EQ(size->toolTip(), "How many clippings to keep (pinned ones don't count)");
    click(*size);
    QMenu* menu = size->openMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menuTexts(menu), titles);
    EXPECT_EQ(clippedMenuItem(*menu), QString());
    renderMenu(*menu, "services", "clipboard-history-size");
    menuAction(menu, "Keep last 10")->trigger();
    EXPECT_EQ(store->settings().clipboardLimit, 10);
    EXPECT_EQ(monitor.recentItems().size(), 10);
    EXPECT_EQ(monitor.pinnedItems().size(), 1);
    EXPECT_EQ(view.historyLabel(), "10/10");
    EXPECT_EQ(view.cards().size(), 11);
    // The newest ten stay.
    EXPECT_EQ(monitor.recentItems().first().text, "clip 24");
    EXPECT_EQ(monitor.recentItems().last().text, "clip 15");

    // A stored limit none of the four marks nothing.
    store->updateSettings([](Preferences& p) { p.clipboardLimit = 30; });
    EXPECT_EQ(view.historyLabel(), "10/30");
    for (const auto& [title, value] : view.historySizeItems())
        EXPECT_FALSE(title.startsWith("✓")) << title.toStdString();
}

TEST_F(ClipboardViewFixture, RendersTextImageAndFileCardsPinnedAndNotAndASearch) {
    copyText("Call Anna back about the venue — she prefers Thursday afternoon.\nBring the budget sheet.");
    copyImage();
    copyFiles({"/home/u/Documents/Quarterly report.pdf", "/home/u/Documents/notes.txt"});
    copyText("https://example.org/docs/getting-started");
    copyText("ssh deploy@build-01 -p 2222");
    copyText("Line one\nLine two\nLine three\nLine four\nLine five\nLine six\nLine seven");
    copyImage();
    monitor.togglePin(idOf("ssh deploy@build-01 -p 2222"));
    ClipboardView& view = makePage(QSize(680, 380));
    enter(*view.cards()[3]);
    transitions::finishAll();
    spinUntil([] { return false; }, 400); // the hover eases in
    const QImage grid = render(view, "services", "clipboard-grid");
    EXPECT_GT(litPixels(grid), 20000);

    view.setQuery("  re ");
    spinUntil([] { return false; }, 600);
    const QImage search = render(view, "services", "clipboard-search");
    // "prefers", "three", "report", and "screenshot" for both images.
    EXPECT_EQ(view.cards().size(), 5);
    EXPECT_GT(litPixels(search), 5000);
}
