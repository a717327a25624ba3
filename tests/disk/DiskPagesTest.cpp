#include "disk/DiskCleanup.h"
#include "disk/DiskControls.h"
#include "disk/DiskDuplicates.h"
#include "disk/DiskOverview.h"
#include "disk/DiskView.h"

#include "DiskFixture.h"
#include "support/WidgetTesting.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace diskTesting;
using namespace widgettest;

namespace {

constexpr qint64 mb = 1'000'000;

// A report such as a real home gives: every kind, several groups, folders and files.
DiskReport sampleReport(const QString& home) {
    // The kinds add up to measured (210 GB), while the volume has 500 − 120 = 380 GB in use. The
    // 170 GB between them is space the scan did not account for, so the overview has an outside
    // share to show.
    DiskReport r;
    r.volumeTotal = 500'000 * mb;
    r.volumeFree = 120'000 * mb;
    r.measured = 210'000 * mb;
    r.files = 184'321;
    r.duration = 2.5;
    r.byKind = {{DiskKind::developer, 48'000 * mb}, {DiskKind::media, 61'000 * mb},
                {DiskKind::images, 22'000 * mb},    {DiskKind::documents, 9'000 * mb},
                {DiskKind::cache, 14'000 * mb},     {DiskKind::archives, 6'000 * mb},
                {DiskKind::apps, 30'000 * mb},      {DiskKind::other, 20'000 * mb}};
    // Every group goes in first, empty, because the lines below index the list by int(id). That
    // works only while all() lists the ids in enum order from zero; an id left out or moved would
    // put items under the wrong group.
    for (const CleanGroupID id : CleanGroups::all())
        r.groups.append({id, {}});
    r.groups[int(CleanGroupID::nodeModules)].items = {{home + "/code/web/node_modules", 2'400 * mb, 48'211},
                                                      {home + "/code/api/node_modules", 900 * mb, 17'002}};
    r.groups[int(CleanGroupID::caches)].items = {{home + "/.cache/pip", 1'800 * mb, 3'100},
                                                 {home + "/.cache/thumbnails", 640 * mb, 9'800}};
    r.groups[int(CleanGroupID::buildArtifacts)].items = {{home + "/code/engine/target", 5'200 * mb, 22'000}};
    r.groups[int(CleanGroupID::largeMedia)].items = {{home + "/Videos/holiday.mkv", 4'100 * mb, 1}};
    r.groups[int(CleanGroupID::diskImages)].items = {{home + "/Downloads/debian-12.iso", 3'900 * mb, 1}};
    // The same image file also sits in diskImages above, so one path can belong to two groups.
    // Adding up the groups' sizes would count its 3.9 GB twice.
    r.groups[int(CleanGroupID::untouched)].items = {{home + "/Downloads/debian-12.iso", 3'900 * mb, 1}};
    r.largestFolders = {{home + "/Videos", 61'000 * mb, 1},
                        {home + "/code", 40'000 * mb, 1},
                        {home + "/Pictures", 22'000 * mb, 1},
                        {home + "/.cache", 14'000 * mb, 1}};
    // The list runs from largest to smallest and holds one file outside the home folder, since
    // such a row offers no trash button.
    r.biggestFiles = {{home + "/Videos/holiday.mkv", 4'100 * mb, 1},
                      {home + "/Downloads/debian-12.iso", 3'900 * mb, 1},
                      {"/opt/game/data.pak", 2'000 * mb, 1},
                      {home + "/Pictures/raw/IMG_2041.CR3", 60 * mb, 1}};
    return r;
}

} // namespace

// Checks the title rule on its own first, then a live button that has to pick up a new trash size
// from the scanner.
TEST(DiskControls, EmptyTrashButtonFollowsTheTrash) {
    struct Case {
        bool emptying;
        std::optional<qint64> size;
        const char* title;
    };
    // Emptying wins over whatever size is known. An unknown size is not taken for zero: it keeps
    // the plain title, and only a measured 0 says that the trash is empty.
    const Case cases[] = {{true, 5, "Emptying\u2026"},
                          {false, std::nullopt, "Empty Trash"},
                          {false, 0, "Trash is empty"},
                          {false, 2'000'000, "Empty Trash \u00b7 2 MB"}};
    for (const Case& c : cases)
        EXPECT_EQ(EmptyTrashButton::titleFor(c.emptying, c.size), QString::fromUtf8(c.title));

    // Nothing has measured the trash yet, so the size is unknown and the button stays usable.
    DiskFixture f;
    EmptyTrashButton button(*f.disk);
    EXPECT_EQ(button.text(), "Empty Trash");
    EXPECT_TRUE(button.isEnabled());
    f.trash.trashBytes = 0;
    // The size arrives later, so the test waits until it has a value. Reading the button straight
    // after the call could still find the old title.
    f.disk->refreshTrashSize();
    ASSERT_TRUE(waitFor([&] { return f.disk->trashSize().has_value(); }));
    EXPECT_EQ(button.text(), "Trash is empty");
    EXPECT_FALSE(button.isEnabled());
}

TEST(DiskControls, ADisabledProminentButtonLosesItsColour) {
    // The colours are read from what the button would draw, not from its palette, so the disabled
    // look is checked as painted: faint white fill, dimmer ink and no shadow.
    std::unique_ptr<CapsuleButton> button(
        diskActionButton("Clean", QString("trash"), Theme::green, true, [] {}));
    EXPECT_EQ(button->drawnInk(), QColor(Qt::black));
    EXPECT_EQ(button->drawnFill().color(), Theme::green);
    // Adding 0.5 before the cut to int rounds to the nearest step: 0.35 × 255 = 89.25, plus 0.5 is
    // 89.75, which gives 89.
    EXPECT_EQ(button->drawnShadow().alpha(), int(0.35 * 255 + 0.5));
    button->setEnabled(false);
    EXPECT_EQ(button->drawnFill().color(), whiteAt(0.08));
    EXPECT_EQ(button->drawnInk(), whiteAt(0.35));
    EXPECT_EQ(button->drawnShadow().alpha(), 0);
}

// Fixes the order of closing and acting. If the card cleared the scanner's question after running
// the action, it would wipe out a question which that action had just asked.
TEST(DiskControls, TheCardCancelsOnEscapeAndClosesBeforeItsActionRuns) {
    DiskFixture f;
    DiskView view(*f.disk);
    view.resize(728, 380);
    int runs = 0;
    DiskConfirm first;
    first.title = "First?";
    first.button = "Go";
    // The lambda holds references to runs and f, and the scanner keeps a copy of it through first,
    // so both must outlive every key press below.
    first.action = [&] {
        ++runs;
        // An action that asks again shows its own card.
        DiskConfirm second;
        second.title = "Second?";
        second.button = "Go";
        second.destructive = true;
        second.tint = Qt::blue;
        f.disk->setConfirm(second);
    };
    f.disk->setConfirm(first);
    ASSERT_TRUE(view.confirmCard());
    // With neither a tint nor the destructive flag set, the card falls back to green.
    EXPECT_EQ(view.confirmCard()->color(), Theme::green);
    key(view.confirmCard(), Qt::Key_Escape);
    EXPECT_FALSE(f.disk->confirm());
    EXPECT_EQ(runs, 0);

    // Escape dropped the question without running it, so the same one is asked again for the
    // Return key.
    f.disk->setConfirm(first);
    key(view.confirmCard(), Qt::Key_Return);
    EXPECT_EQ(runs, 1);
    // The second question is already in place when the key press returns, which holds only if the
    // first was cleared before its action ran.
    ASSERT_TRUE(f.disk->confirm());
    EXPECT_EQ(f.disk->confirm()->title, "Second?");
    // The condition never holds, so this simply lets the event loop run until the timeout. The
    // view gets time to finish replacing the first card before the test asks for the current one.
    waitFor([] { return false; }, 50);
    ASSERT_TRUE(view.confirmCard());
    EXPECT_EQ(view.confirmCard()->confirm().title, "Second?");
    // Destructive wins over a tint.
    EXPECT_EQ(view.confirmCard()->color(), Theme::red);
}

TEST(DiskView, ChipsNeedAReportAndTheAppsSectionNeedsItsPages) {
    DiskFixture f;
    DiskView view(*f.disk);
    // Without app pages the view offers three chips. Cleanup and Duplicates stay disabled until
    // the scanner has a report, while Overview works from the start.
    QStringList titles;
    for (Chip* chip : view.modeChips())
        titles << chip->title();
    EXPECT_EQ(titles, (QStringList{"Overview", "Cleanup", "Duplicates"}));
    EXPECT_TRUE(view.modeChips()[0]->isEnabled());
    EXPECT_FALSE(view.modeChips()[1]->isEnabled());
    EXPECT_FALSE(view.modeChips()[2]->isEnabled());
    f.disk->setReportForTest(sampleReport(f.home.path()));
    EXPECT_TRUE(view.modeChips()[1]->isEnabled());

    DiskFixture g;
    bool built = false;
    // The first member builds the section's page under the parent it is given; the second is left
    // empty. Supplying a builder is what adds the fourth chip, and a click on it has to switch the
    // scanner's mode as well as the visible page.
    DiskView withApps(*g.disk, DiskAppsPages{[&](QWidget* parent) {
                                                 built = true;
                                                 return new QLabel("apps", parent);
                                             },
                                             {}});
    ASSERT_EQ(withApps.modeChips().size(), 4);
    withApps.modeChips()[3]->click();
    EXPECT_EQ(g.disk->mode(), DiskScanner::Mode::apps);
    EXPECT_TRUE(built);
    EXPECT_EQ(qobject_cast<QLabel*>(withApps.currentPage())->text(), "apps");
}

TEST(DiskView, SummaryRoundsSecondsAndCompactsTheCount) {
    // Seconds round to the nearest whole number with halves going up: 2.5 gives 3s, 0.4 gives 0s
    // and 12.49 gives 12s. Counts are shortened from the thousands on, so 950 stays as it is and
    // 1,250,000 becomes 1.3M.
    EXPECT_EQ(DiskView::summaryText(184'321, 2.5), "184K files \u00b7 3s");
    EXPECT_EQ(DiskView::summaryText(950, 0.4), "950 files \u00b7 0s");
    EXPECT_EQ(DiskView::summaryText(1'250'000, 12.49), "1.3M files \u00b7 12s");
}

// Every count the disk pages write takes the singular for exactly one.
TEST(DiskTexts, CountsAgreeWithTheirNumber) {
    // Zero, one and more are tried separately, because zero takes the plural or wording of its
    // own. listText names three entries and counts the rest, so four names leave 4 − 3 = 1 more.
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {DiskDuplicates::titleText(0), "No duplicates"},
        {DiskDuplicates::titleText(1), "1 set of duplicates"},
        {DiskDuplicates::titleText(2), "2 sets of duplicates"},
        {CleanGroupRow::countText(0), "0 items"},
        {CleanGroupRow::countText(1), "1 item"},
        {CleanGroupRow::countText(12), "12 items"},
        {DiskView::summaryText(1, 0.2), "1 file \u00b7 0s"},
        {DiskView::summaryText(2, 0.2), "2 files \u00b7 0s"},
        {DiskScanner::listText({"a", "b", "c", "d"}), "4 items: a, b, c and 1 more."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

// Both widgets hide while nothing has been cleared and listen to the same record.
TEST(DiskView, ClearedPillAndMilestoneFollowTheTotals) {
    DiskFixture f;
    ClearedPill pill(f.cleared);
    ClearedMilestoneCard card(f.cleared);
    EXPECT_TRUE(pill.isHidden());
    EXPECT_TRUE(card.isHidden());
    // The widgets show the running total, not the last entry: 300 MB + 800 MB = 1.1 GB.
    f.cleared.record(300 * mb, 0, 1);
    f.cleared.record(800 * mb, 0, 1);
    EXPECT_FALSE(pill.isHidden());
    EXPECT_EQ(pill.text(), "1.1 GB cleared");
    EXPECT_FALSE(card.isHidden());
    EXPECT_EQ(card.title(), "You\u2019ve cleared 1.1 GB with tallyo");
    f.cleared.dismissMilestone();
    EXPECT_TRUE(card.isHidden());
}

TEST(DiskCleanup, LongGroupsShowTheirFirstHundredAndFiftyItems) {
    // One item, exactly the limit, and one past it. The middle value catches an off-by-one that
    // would print "and 0 more" or drop the last row.
    for (const int n : {1, 150, 151}) {
        SCOPED_TRACE(n);
        DiskFixture f;
        DiskReport r = sampleReport(f.home.path());
        r.groups[int(CleanGroupID::caches)].items.clear();
        // Sizes fall from 1000 by one per item, so they stay positive and the items are already in
        // order, largest first.
        for (int i = 0; i < n; ++i)
            r.groups[int(CleanGroupID::caches)].items.append(
                {f.path(QString(".cache/c%1").arg(i)), 1000 - i, 1});
        f.disk->setReportForTest(r);
        // The group is opened before the page is built, so the page must take the expanded state
        // from the scanner when it is created.
        f.disk->setExpanded({CleanGroupID::caches});
        DiskCleanup page(*f.disk);
        CleanGroupRow* caches = nullptr;
        for (CleanGroupRow* row : page.groupRows())
            if (row->group().id == CleanGroupID::caches)
                caches = row;
        ASSERT_TRUE(caches);
        EXPECT_EQ(caches->findChildren<CleanItemRow*>().size(), std::min(n, 150));
        QStringList lines;
        for (QLabel* label : caches->findChildren<QLabel*>())
            lines << label->text();
        // The search for labels goes through all descendants, so this also relies on the item rows
        // holding no QLabel. The one label expected is the closing line, and only for 151 items
        // (151 − 150 = 1).
        EXPECT_EQ(lines, n == 151 ? QStringList{"and 1 more"} : QStringList{});
        EXPECT_EQ(CleanGroupRow::countText(n), n == 1 ? QString("1 item") : QString::number(n) + " items");
    }
}

// One header carries two click targets, and neither may set off the other: the tick selects
// without opening, and a click elsewhere opens.
TEST(DiskCleanup, TheTickCircleTicksAndTheRestOfTheHeaderOpens) {
    DiskFixture f;
    f.disk->setReportForTest(sampleReport(f.home.path()));
    DiskCleanup page(*f.disk);
    page.resize(728, 340);
    page.show();
    EXPECT_EQ(page.cleanButton()->text(), "Tick what to clear");
    EXPECT_FALSE(page.cleanButton()->isEnabled());
    CleanGroupRow* row = page.groupRows().first();
    const CleanGroupID id = row->group().id;
    // The point comes from the row's own tick rectangle, so the test keeps working if the circle
    // moves.
    click(*row, row->tickRect().center());
    EXPECT_TRUE(f.disk->expanded().isEmpty());
    EXPECT_EQ(f.disk->selectionState(row->group()), std::optional<bool>(true));
    EXPECT_TRUE(page.cleanButton()->isEnabled());
    EXPECT_TRUE(page.cleanButton()->text().startsWith("Clean "));
    // The row is looked up again instead of reusing the pointer from before the tick, so the test
    // does not depend on the page keeping the same row widgets.
    click(*page.groupRows().first(), QPointF(200, 20));
    EXPECT_TRUE(f.disk->expanded().contains(id));
}

TEST(DiskDuplicates, PillsAndFooterFollowWhatIsStaged) {
    DiskFixture f;
    // Three files with the same size and content form one set. One is kept and two are staged,
    // which is where "Move 2" below comes from.
    for (const char* name : {"a/keep.bin", "b/copy.bin", "c/copy2.bin"})
        writeFile(f.path(name), 2 * 1048576, 'k');
    ASSERT_TRUE(f.scanAndWait());
    DiskDuplicates page(*f.disk);
    page.resize(728, 340);
    // Screen 0 is the page before a search and screen 2 is the list of results; resetting the
    // duplicates has to lead back to 0.
    EXPECT_EQ(page.screen(), 0);
    f.disk->findDuplicates();
    ASSERT_TRUE(waitFor([&] { return std::holds_alternative<DiskScanner::Done>(f.disk->dupPhase()); }));
    EXPECT_EQ(page.screen(), 2);
    auto rows = page.findChildren<DupGroupRow*>();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->pillText(), "Staged");
    EXPECT_TRUE(page.moveButton()->text().startsWith("Move 2 to Trash \u00b7 "));
    // Taking back one of the two staged copies leaves the set half staged. stageState reports that
    // mix as no value, neither true nor false, and the pill then offers the remaining copy.
    f.disk->toggleStaged(f.disk->dupGroups()[0].files[1].path);
    EXPECT_EQ(rows[0]->stageState(), std::nullopt);
    EXPECT_EQ(rows[0]->pillText(), "Stage the rest");
    // Unstaging the set leaves nothing to move, so the button turns into a disabled hint.
    f.disk->setStaged(f.disk->dupGroups()[0], false);
    EXPECT_EQ(page.moveButton()->text(), "Stage copies to remove");
    EXPECT_FALSE(page.moveButton()->isEnabled());
    f.disk->resetDuplicates();
    EXPECT_EQ(page.screen(), 0);
}

TEST(DiskOverview, StorageBarKeepsTinyKindsVisibleAndNoNegativeOutside) {
    // Widths are shares of the whole volume: 400 of 1000 on a bar of 100 gives 40. Images would
    // get 0.1 and are raised to the minimum of 2, and a kind with no bytes gets no segment. The
    // space outside would be 500 − 800 = −300, so it is left out. The larger segment comes first
    // although the report lists images before media.
    DiskReport r;
    r.volumeTotal = 1000;
    r.volumeFree = 500;
    r.measured = 800; // more than the used space
    r.byKind = {{DiskKind::images, 1}, {DiskKind::media, 400}, {DiskKind::other, 0}};
    StorageCard card(r);
    const QList<StorageCard::Segment> segments = card.segments(100);
    ASSERT_EQ(segments.size(), 2);
    EXPECT_DOUBLE_EQ(segments[0].width, 40);
    EXPECT_DOUBLE_EQ(segments[1].width, 2);
    EXPECT_EQ(listedKinds(r).size(), 2);
}

// The card's first line gives the free space and the volume's size to as
// many places, so "64.9 GB free of 270.55 GB" does not read as two
// precisions; sizes in different units keep their own.
TEST(DiskOverview, TheFreeSpaceAndTheVolumeShowToOnePrecision) {
    // Either side can set the number of decimals. In the first row the total needs two, so 64.9
    // becomes 64.90; in the second the free space needs two, so 270.5 becomes 270.50. When neither
    // needs any, as with 120 and 500, none are added.
    const struct {
        qint64 free;
        qint64 total;
        const char* freeText;
        const char* totalText;
    } cases[] = {
        {64'900'000'000, 270'550'000'000, "64.90 GB", "270.55 GB"},
        {64'930'000'000, 270'500'000'000, "64.93 GB", "270.50 GB"},
        {65'000'000'000, 270'550'000'000, "65.00 GB", "270.55 GB"},
        {1'500'000'000, 2'000'000'000, "1.5 GB", "2.0 GB"},
        {120'000'000'000, 500'000'000'000, "120 GB", "500 GB"},
        {500'000'000, 1'000'000'000'000, "500 MB", "1 TB"},
    };
    for (const auto& c : cases) {
        const auto [free, total] = StorageCard::freeAndTotalTexts(c.free, c.total);
        EXPECT_EQ(free, QString::fromLatin1(c.freeText)) << c.free;
        EXPECT_EQ(total, QString::fromLatin1(c.totalText)) << c.total;
    }
}

TEST(DiskOverview, FilesOutsideTheHomeFolderOfferNoTrash) {
    DiskFixture f;
    DiskFileRow outside(*f.disk, {"/opt/game/data.pak", 10, 1}, true);
    DiskFileRow inside(*f.disk, {f.path("Videos/a.mkv"), 10, 1}, true);
    EXPECT_FALSE(outside.offersTrash());
    EXPECT_TRUE(inside.offersTrash());
    outside.resize(300, 26);
    // The row still reacts to a click in its middle: it reveals the file, and the fixture logs the
    // path instead of opening a file manager.
    click(outside, QPointF(150, 13));
    EXPECT_EQ(f.revealed, (QStringList{"/opt/game/data.pak"}));
}

// The page in each of its states, as the user sees it.
TEST(DiskPages, Renders) {
    DiskFixture f;
    DiskView view(*f.disk);
    view.resize(728, 380);
    render(view, "disk", "start");

    // The real scan has to end before the sample report goes in; a scan still running could
    // replace the sample with its own result.
    f.disk->scan();
    ASSERT_TRUE(waitFor([&] { return std::holds_alternative<DiskScanner::Done>(f.disk->phase()); }));
    const DiskReport report = sampleReport(f.home.path());
    f.cleared.record(300 * mb, 0, 2);
    f.cleared.record(900 * mb, 0, 1);
    f.disk->setReportForTest(report);
    render(view, "disk", "overview");

    f.disk->setMode(DiskScanner::Mode::cleanup);
    f.disk->setExpanded({CleanGroupID::buildArtifacts, CleanGroupID::caches});
    // Ticks one cache folder, so the question about trashing the selection further down has
    // something to ask about.
    f.disk->togglePath(f.path(".cache/pip"));
    render(view, "disk", "cleanup");

    f.disk->setMode(DiskScanner::Mode::duplicates);
    render(view, "disk", "duplicates-start");

    f.disk->confirmTrashSelected();
    render(view, "disk", "confirm");
    // The first question is withdrawn before the next is asked, so each picture shows a card of
    // its own.
    f.disk->setConfirm(std::nullopt);
    f.disk->confirmEmptyTrash();
    render(view, "disk", "confirm-empty");
    f.disk->setConfirm(std::nullopt);
}

TEST(DiskPages, OneSetOfDuplicatesReadsInTheSingular) {
    DiskFixture f;
    for (const char* name : {"Music/track.flac", "Downloads/track.flac"})
        writeFile(f.path(name), 2 * 1048576, 'm');
    ASSERT_TRUE(f.scanAndWait());
    DiskView view(*f.disk);
    view.resize(728, 380);
    f.disk->setMode(DiskScanner::Mode::duplicates);
    f.disk->findDuplicates();
    ASSERT_TRUE(waitFor([&] { return std::holds_alternative<DiskScanner::Done>(f.disk->dupPhase()); }));
    ASSERT_EQ(f.disk->dupGroups().size(), 1);
    QStringList texts;
    // Gathers the text of every label in the view, so the check does not depend on which widget
    // holds the title.
    for (const QLabel* l : view.findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains("1 set of duplicates")) << texts.join(" | ").toStdString();
    render(view, "disk", "duplicates-one-set");
}

TEST(DiskPages, RendersScanningAndDuplicates) {
    DiskFixture f;
    // Three equal files and two equal files, differing between the batches in both size and
    // content, make exactly two sets.
    for (const char* name : {"Pictures/IMG_1.jpg", "Backup/IMG_1.jpg", "Old/IMG_1 copy.jpg"})
        writeFile(f.path(name), 3 * 1048576, 'p');
    for (const char* name : {"Music/track.flac", "Downloads/track.flac"})
        writeFile(f.path(name), 2 * 1048576, 'm');
    ASSERT_TRUE(f.scanAndWait());
    DiskView view(*f.disk);
    view.resize(728, 380);
    f.disk->setMode(DiskScanner::Mode::duplicates);
    f.disk->findDuplicates();
    ASSERT_TRUE(waitFor([&] { return std::holds_alternative<DiskScanner::Done>(f.disk->dupPhase()); }));
    ASSERT_EQ(f.disk->dupGroups().size(), 2);
    auto rows = view.findChildren<DupGroupRow*>();
    ASSERT_FALSE(rows.isEmpty());
    click(*rows[0], QPointF(100, 20));
    render(view, "disk", "duplicates");

    // A first scan on the start page.
    DiskFixture g;
    DiskView scanning(*g.disk);
    scanning.resize(728, 380);
    g.disk->scan();
    // Rendered before any wait, to catch the page while the scan is under way. The wait after it
    // lets the scan finish before the fixture goes away.
    render(scanning, "disk", "scanning");
    ASSERT_TRUE(waitFor([&] { return !g.disk->scanning(); }));
}

// The duplicates list lies on the page's ground, below its last row too: its
// scroll area's content draws no black of its own.
TEST(DiskPages, TheDuplicatesListShowsTheGroundBelowItsRows) {
    DiskFixture f;
    for (const char* name : {"Videos/movie.bin", "Downloads/movie.bin"})
        writeFile(f.path(name), 2 * 1048576, 'v');
    ASSERT_TRUE(f.scanAndWait());
    // A colour that is neither black nor a grey, so a stray fill from the list cannot pass for the
    // ground.
    const QColor ground(0x33, 0x55, 0x77);
    QWidget card;
    card.setAutoFillBackground(true);
    QPalette palette = card.palette();
    palette.setColor(QPalette::Window, ground);
    card.setPalette(palette);
    card.resize(728, 380);
    // The card owns the view as its child. It is declared after the fixture, so card and view are
    // destroyed first and the view never outlives the scanner it refers to.
    auto* view = new DiskView(*f.disk, {}, &card);
    view->setGeometry(card.rect());
    card.show();
    f.disk->setMode(DiskScanner::Mode::duplicates);
    f.disk->findDuplicates();
    ASSERT_TRUE(waitFor([&] { return std::holds_alternative<DiskScanner::Done>(f.disk->dupPhase()); }));
    ASSERT_EQ(f.disk->dupGroups().size(), 1);
    // Lets pending layout and paint events run, so the row has its final place before the picture
    // is taken and its position is mapped.
    QApplication::processEvents();
    const QImage image = render(card, "disk", "duplicates-on-ground");
    auto rows = view->findChildren<DupGroupRow*>();
    ASSERT_EQ(rows.size(), 1);
    // A point 40 pixels under the only row, halfway across and in the card's coordinates: empty
    // list area, where only the ground should show.
    const QPoint below = rows[0]->mapTo(&card, QPoint(rows[0]->width() / 2, rows[0]->height() + 40));
    // The picture has two pixels for each widget unit, so the point is doubled: (364, 200) on the
    // card is pixel (728, 400).
    EXPECT_EQ(image.pixelColor(below * 2), ground) << "at " << below.x() << "," << below.y();
}
