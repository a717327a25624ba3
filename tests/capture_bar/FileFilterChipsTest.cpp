/*
 * Checks how a file query is shown as a row of chips, from the list of symbols and texts to the
 * widget that draws them. Queries are parsed from typed text at a fixed time or filled in by hand,
 * then passed to FileFilterChips::items with a made-up home folder. The widget tests call setQuery
 * and compare size hints and the spinning state.
 */
#include "capture_bar/FileFilterChips.h"

#include "platform/Calendar.h"
#include "support/QtPrinters.h"
#include "support/WidgetTesting.h"

#include <QDir>

#include <gtest/gtest.h>

// Stays outside the unnamed namespace, because GoogleTest looks for PrintTo in the namespace of
// the type it prints. An item without a symbol is the hint.
void PrintTo(const FileFilterChips::Item& item, std::ostream* os) {
    *os << (item.symbol ? item.symbol->toStdString() : "(hint)") << " " << item.text.toStdString();
}

namespace {

using Item = FileFilterChips::Item;

const QString home = "/home/ada";

FileQuery parsed(const QString& text) {
    return FileQuery::parse(text, QDateTime(QDate(2026, 3, 4), QTime(9, 0), Qt::UTC), Calendar::current());
}

TEST(FileFilterChips, OneChipPerUnderstoodFilterInOrder) {
    // A query without a scope is shown as searching the home folder, so this chip leads most
    // cases.
    const Item homeChip{"folder", "Home"};
    struct Case {
        const char* name;
        FileQuery query;
        QList<Item> items;
    };
    // Filled in by hand to fix each label. Every kind label gets its own chip, while extensions
    // share one and so do content words. The plain word gets none.
    FileQuery everything;
    everything.scope = home + "/Downloads";
    everything.kindLabels = {"PDFs", "Screenshots"};
    everything.exts = {"pdf", "png"};
    everything.sinceLabel = "Past week";
    everything.minSize = 100'000'000;
    everything.maxSize = 1'000'000'000;
    everything.contentWords = {"invoice", "march"};
    everything.words = {"plain"};
    FileQuery outside;
    outside.scope = "/usr/share/applications";
    FileQuery homeItself;
    homeItself.scope = home;
    FileQuery sibling;
    // Begins with the same letters as /home/ada but is another folder, so only a whole path
    // component may be shortened to ~.
    sibling.scope = "/home/adam/x";
    for (const Case& c : std::initializer_list<Case>{
             {"nothing asked", FileQuery{}, {homeChip, {std::nullopt, "Recent · or describe it"}}},
             {"a plain word", parsed("budget"), {homeChip}},
             {"content words", parsed("containing invoice"), {homeChip, {"text.quote", "invoice"}}},
             {"extensions in one chip", parsed(".pdf .png"), {homeChip, {"doc", ".pdf .png"}}},
             {"sizes",
              parsed("over 100mb under 1gb"),
              {homeChip, {"arrow.up", "> 100 MB"}, {"arrow.down", "< 1 GB"}}},
             {"everything",
              everything,
              {{"folder", "~/Downloads"},
               {"square.grid.2x2", "PDFs"},
               {"square.grid.2x2", "Screenshots"},
               {"doc", ".pdf .png"},
               {"clock", "Past week"},
               {"arrow.up", "> 100 MB"},
               {"arrow.down", "< 1 GB"},
               {"text.quote", "invoice march"}}},
             {"outside home", outside, {{"folder", "/usr/share/applications"}}},
             {"home itself", homeItself, {homeChip}},
             {"a folder that only begins like home", sibling, {{"folder", "/home/adam/x"}}},
         }) {
        EXPECT_EQ(FileFilterChips::items(c.query, home), c.items) << c.name;
    }
}

TEST(FileFilterChips, SizesReadAsFileSizes) {
    struct Case {
        qint64 bytes;
        const char* text;
    };
    // Units are steps of 1000. The unit is chosen before rounding: 999'999'999 is still below a
    // gigabyte, so it reads 1000 MB and not 1 GB. KB drops its fraction, as 1'499 shows, while GB
    // keeps two digits.
    for (const Case& c :
         {Case{0, "0 bytes"}, Case{1, "1 byte"}, Case{999, "999 bytes"}, Case{1000, "1 KB"},
          Case{500'000, "500 KB"}, Case{1'499, "1 KB"}, Case{100'000'000, "100 MB"},
          Case{2'500'000, "2.5 MB"}, Case{1'500'000'000, "1.5 GB"}, Case{1'234'567'890, "1.23 GB"},
          Case{999'999'999, "1000 MB"}, Case{std::numeric_limits<qint64>::max(), "9.22 EB"}}) {
        EXPECT_EQ(FileFilterChips::fileSize(c.bytes), c.text) << c.bytes;
    }
}

TEST(FileFilterChips, SpinsOnlyWhileSearchingAndShown) {
    FileFilterChips chips;
    const int idle = chips.sizeHint().width();
    chips.setQuery(parsed("pdfs from last week"), true);
    EXPECT_TRUE(chips.spinning());
    chips.show();
    const QImage searching = widgettest::render(chips, "capture_bar", "file-filter-chips-searching");
    EXPECT_GT(chips.sizeHint().width(), idle);
    // The query is the same as before, so only the searching flag can stop the spinning.
    chips.setQuery(parsed("pdfs from last week"), false);
    EXPECT_FALSE(chips.spinning());
    chips.hide();
    EXPECT_GT(widgettest::litPixels(searching), 0);
}

TEST(FileFilterChips, TheHintIsCutWhenRoomRunsOut) {
    FileFilterChips chips;
    // An empty query brings the hint, the one part that may shrink.
    chips.setQuery(FileQuery{}, false);
    EXPECT_LT(chips.minimumSizeHint().width(), chips.sizeHint().width());
    // A plain word removes the hint and leaves the home chip, so the smallest width equals the
    // preferred one.
    chips.setQuery(parsed("budget"), false);
    EXPECT_EQ(chips.minimumSizeHint().width(), chips.sizeHint().width()) << "chips keep their size";
    chips.resize(400, 20);
    chips.setQuery(parsed("pdfs over 100mb containing invoice"), false);
    widgettest::render(chips, "capture_bar", "file-filter-chips");
}

} // namespace
