/*
 * Steps the disk pages' animations by hand and compares them with the spring formula.
 * ManualAnimationDriver stands in for real time: a test changes the model or sends a hover event,
 * advances by 0 to get the first frame, then by chosen amounts. sprung() gives the value expected
 * at a moment, and settleMs() a time by which the spring has come to rest. Frames for pictures are
 * taken at the start, middle or end of the movements.
 */
#include "disk/DiskCleanup.h"
#include "disk/DiskControls.h"
#include "disk/DiskView.h"
#include "ui/Motion.h"

#include "DiskFixture.h"
#include "support/ManualAnimationDriver.h"
#include "support/WidgetTesting.h"

#include "ui/Spring.h"
#include "ui/Transition.h"

#include <gtest/gtest.h>

using namespace diskTesting;

namespace {

// Decimal megabytes, so 1'100 of them read as 1.1 GB in the texts.
constexpr qint64 mb = 1'000'000;

// A report such as a real home gives: every kind, several groups, folders and files.
DiskReport sampleReport(const QString& home) {
    DiskReport r;
    r.volumeTotal = 500'000 * mb;
    r.volumeFree = 120'000 * mb;
    // The kinds below add up to this: 48 + 61 + 22 + 9 + 14 + 6 + 30 + 20 = 210 GB. Change one and
    // the other has to follow.
    r.measured = 210'000 * mb;
    r.files = 184'321;
    r.duration = 2.5;
    r.byKind = {{DiskKind::developer, 48'000 * mb}, {DiskKind::media, 61'000 * mb},
                {DiskKind::images, 22'000 * mb},    {DiskKind::documents, 9'000 * mb},
                {DiskKind::cache, 14'000 * mb},     {DiskKind::archives, 6'000 * mb},
                {DiskKind::apps, 30'000 * mb},      {DiskKind::other, 20'000 * mb}};
    // Every group has to exist before the lines below index into the list by id.
    for (const CleanGroupID id : CleanGroups::all())
        r.groups.append({id, {}});
    r.groups[int(CleanGroupID::nodeModules)].items = {{home + "/code/web/node_modules", 2'400 * mb, 48'211},
                                                      {home + "/code/api/node_modules", 900 * mb, 17'002}};
    r.groups[int(CleanGroupID::caches)].items = {{home + "/.cache/pip", 1'800 * mb, 3'100},
                                                 {home + "/.cache/thumbnails", 640 * mb, 9'800}};
    r.groups[int(CleanGroupID::buildArtifacts)].items = {{home + "/code/engine/target", 5'200 * mb, 22'000}};
    r.groups[int(CleanGroupID::largeMedia)].items = {{home + "/Videos/holiday.mkv", 4'100 * mb, 1}};
    r.groups[int(CleanGroupID::diskImages)].items = {{home + "/Downloads/debian-12.iso", 3'900 * mb, 1}};
    // The same file as in the disk images: one item can stand in two groups, and it is among the
    // biggest files as well.
    r.groups[int(CleanGroupID::untouched)].items = {{home + "/Downloads/debian-12.iso", 3'900 * mb, 1}};
    r.largestFolders = {{home + "/Videos", 61'000 * mb, 1},
                        {home + "/code", 40'000 * mb, 1},
                        {home + "/Pictures", 22'000 * mb, 1},
                        {home + "/.cache", 14'000 * mb, 1}};
    // The list runs from the largest down, and one of its files lies outside the home.
    r.biggestFiles = {{home + "/Videos/holiday.mkv", 4'100 * mb, 1},
                      {home + "/Downloads/debian-12.iso", 3'900 * mb, 1},
                      {"/opt/game/data.pak", 2'000 * mb, 1},
                      {home + "/Pictures/raw/IMG_2041.CR3", 60 * mb, 1}};
    return r;
}

// The displacement runs from 0 at the start towards 1 at rest and takes seconds. Going from 40 to
// 100, a displacement of 0.5 gives 70; with from above to, the same formula shrinks.
double sprung(const Spring& s, double from, double to, int ms) {
    return from + (to - from) * s.displacement(ms / 1000.0);
}

// The cast cuts off part of a millisecond, so 20 are added to land past the end: 0.4567 s gives
// 456 + 20 = 476.
int settleMs(const Spring& s) {
    return int(s.settleDuration() * 1000) + 20;
}

} // namespace

TEST(DiskMotion, AGroupOpensAndClosesOnTheSnappySpringFromItsHeight) {
    // Declared first, so it is in place before any widget can start an animation and is destroyed
    // after them.
    ManualAnimationDriver driver;
    DiskFixture f;
    f.disk->setReportForTest(sampleReport(f.home.path()));
    DiskCleanup page(*f.disk);
    page.resize(728, 340);
    page.show();
    QCoreApplication::processEvents();
    const CleanGroupID id = page.groupRows().first()->group().id;
    // Fetches the row anew on each call, since a change of the model may rebuild the rows and
    // leave a kept pointer dangling.
    auto row = [&] { return page.groupRows().first(); };
    const int closed = row()->height();

    f.disk->toggleExpanded(id);
    ASSERT_TRUE(f.disk->expanded().contains(id));
    // The natural height is where the row is heading, known at once, while height() still follows
    // the spring.
    const int open = row()->naturalHeight();
    // Makes sure the row has enough way to go for the tolerance of one pixel below to mean
    // something.
    ASSERT_GT(open, closed + 20);
    // Gives the animation its first tick with no time passed, so the row must still have its
    // closed height.
    driver.advance(0);
    EXPECT_EQ(row()->height(), closed);
    motiontest::frame(page, "disk-group-open-start");
    int at = 0;
    // These are times since the start, but advance() takes steps, so the driver moves by 60 and
    // then by 90.
    for (int ms : {60, 150}) {
        driver.advance(ms - at);
        at = ms;
        // Heights are whole pixels, hence the tolerance of 1; the disclosure is a double and must
        // match the spring closely.
        EXPECT_NEAR(row()->height(), sprung(springSnappy(), closed, open, ms), 1.0) << ms;
        EXPECT_NEAR(row()->disclosure(), springSnappy().displacement(ms / 1000.0), 1e-9) << ms;
    }
    motiontest::frame(page, "disk-group-open-middle");
    driver.advance(settleMs(springSnappy()));
    QCoreApplication::processEvents();
    EXPECT_EQ(row()->height(), open);
    motiontest::frame(page, "disk-group-open-end");

    // Closing shrinks from the open height back to the header.
    f.disk->toggleExpanded(id);
    driver.advance(0);
    EXPECT_EQ(row()->height(), open);
    driver.advance(100);
    EXPECT_NEAR(row()->height(), sprung(springSnappy(), open, closed, 100), 1.0);
    driver.advance(settleMs(springSnappy()));
    QCoreApplication::processEvents();
    EXPECT_EQ(row()->height(), closed);
}

TEST(DiskMotion, RowsEaseTheirHoverHighlightOnTheQuickSpring) {
    ManualAnimationDriver driver;
    DiskFixture f;
    f.disk->setReportForTest(sampleReport(f.home.path()));
    DiskCleanup page(*f.disk);
    page.resize(728, 340);
    page.show();
    CleanGroupRow* row = page.groupRows().first();
    widgettest::enter(*row);
    driver.advance(0);
    EXPECT_EQ(row->hoverAmount(), 0.0);
    driver.advance(70);
    EXPECT_NEAR(row->hoverAmount(), springQuick().displacement(0.07), 1e-9);
    driver.advance(settleMs(springQuick()));
    EXPECT_EQ(row->hoverAmount(), 1.0);
    widgettest::leave(*row);
    driver.advance(0);
    // The highlight had settled at 1, so leaving runs the same spring downwards from there.
    driver.advance(70);
    EXPECT_NEAR(row->hoverAmount(), 1.0 - springQuick().displacement(0.07), 1e-9);
}

TEST(DiskMotion, TheConfirmationCardAndThePagesComeAndGoWithTheirTransitions) {
    ManualAnimationDriver driver;
    DiskFixture f;
    DiskView view(*f.disk);
    view.resize(728, 380);
    view.show();
    QCoreApplication::processEvents();
    f.disk->setReportForTest(sampleReport(f.home.path()));
    // The first report may start transitions of its own. They are finished here so that the counts
    // below belong to the page change alone.
    transitions::finishAll();
    QCoreApplication::processEvents();

    // A page change: the old page blurs away while the new one arrives.
    f.disk->setMode(DiskScanner::Mode::cleanup);
    EXPECT_EQ(transitions::running(), 2);
    driver.advance(0);
    driver.advance(120);
    motiontest::frame(view, "disk-mode-middle");
    driver.advance(settleMs(springSnappy()));
    QCoreApplication::processEvents();
    EXPECT_EQ(transitions::running(), 0);

    DiskConfirm confirm;
    confirm.title = "Move 2 items to the Trash?";
    confirm.button = "Move";
    // The card is only shown and taken away, so its action has nothing to do.
    confirm.action = [] {};
    f.disk->setConfirm(confirm);
    ASSERT_TRUE(view.confirmCard());
    EXPECT_EQ(transitions::running(), 1);
    driver.advance(0);
    motiontest::frame(view, "disk-confirm-start");
    driver.advance(80);
    motiontest::frame(view, "disk-confirm-middle");
    // The quick spring, not the snappy one: done well before the latter.
    driver.advance(settleMs(springQuick()));
    QCoreApplication::processEvents();
    EXPECT_EQ(transitions::running(), 0);
    motiontest::frame(view, "disk-confirm-end");

    f.disk->setConfirm(std::nullopt);
    // The view gives up the card at once, while its way out still runs as the one transition
    // counted next.
    EXPECT_FALSE(view.confirmCard());
    EXPECT_EQ(transitions::running(), 1);
    driver.advance(0);
    driver.advance(settleMs(springQuick()));
    QCoreApplication::processEvents();
    EXPECT_EQ(transitions::running(), 0);
}

TEST(DiskMotion, TheClearedTotalRollsToItsNewDigits) {
    ManualAnimationDriver driver;
    DiskFixture f;
    // Recorded before the pill exists, so 300 MB is the text it starts with.
    f.cleared.record(300 * mb, 0, 1);
    QWidget stage;
    stage.resize(220, 40);
    auto* pill = new ClearedPill(f.cleared, &stage);
    // The stage has no layout, so the pill is sized by hand, with at least 150 by 22 to leave room
    // for the longer text to come.
    pill->resize(pill->sizeHint().expandedTo(QSize(150, 22)));
    stage.show();
    QCoreApplication::processEvents();
    // First shown: no roll from nothing.
    EXPECT_FALSE(pill->rolling().rolling());

    f.cleared.record(800 * mb, 0, 1);
    // The text is the new total right away, 300 + 800 MB; only the progress of the roll starts
    // from 0.
    EXPECT_EQ(pill->rolling().text(), "1.1 GB cleared");
    EXPECT_TRUE(pill->rolling().rolling());
    driver.advance(0);
    EXPECT_DOUBLE_EQ(pill->rolling().progress(), 0.0);
    motiontest::frame(stage, "disk-cleared-roll-start");
    driver.advance(120);
    EXPECT_NEAR(pill->rolling().progress(), springSnappy().displacement(0.12), 1e-9);
    motiontest::frame(stage, "disk-cleared-roll-middle");
    driver.advance(settleMs(springSnappy()));
    EXPECT_FALSE(pill->rolling().rolling());
    EXPECT_DOUBLE_EQ(pill->rolling().progress(), 1.0);
    motiontest::frame(stage, "disk-cleared-roll-end");
}
