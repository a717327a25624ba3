/*
 * Drives the snap page and its picture tiles as a user would, with key presses, clicks and drags,
 * and checks what they show and what reaches the snap engine. A SnapRig built on a drawn scene
 * supplies the camera, store, engine and callbacks, so a test changes the camera list or a setting
 * and then reads the page's state or its rendered pixels. Showing the page is what opens the
 * camera stream, so the tests call show() before they expect a live shutter. Snaps and thumbnails
 * arrive later through the event loop, which is why they are awaited with spinUntil rather than
 * read at once.
 */
#include "SnapRig.h"

#include <QDir>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using widgettest::spinUntil;

// A 4:3 picture with a gradient and a pale ellipse, so renders have something to show. Its shape
// matters to the thumbnail test: 640 by 480 scaled by 240/640 gives 240 by 180.
QImage scene() {
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 640, 480);
    g.setColorAt(0, QColor(0x40, 0x60, 0x90));
    g.setColorAt(1, QColor(0xD0, 0x90, 0x60));
    p.fillRect(image.rect(), g);
    p.setBrush(QColor(0xF0, 0xD0, 0xB0));
    p.drawEllipse(QPointF(320, 220), 110, 140);
    return image;
}

TEST(QuickSnapView, ThePageHoldsTheCameraOnlyWhileItShows) {
    SnapRig rig(scene());
    QuickSnapView page(rig.snap, rig.store, rig.calls());
    page.resize(728, 360);
    // Building the page must not open the camera; the count rises to 1 with show() and falls back
    // to 0 with hide().
    EXPECT_EQ(rig.camera.openStreams, 0);
    page.show();
    EXPECT_EQ(rig.camera.openStreams, 1);
    EXPECT_TRUE(page.shutterEnabled());
    EXPECT_EQ(page.shutterTip(), "Snap  (Space)");
    widgettest::render(page, "studio", "snap-page-empty");
    page.hide();
    EXPECT_EQ(rig.camera.openStreams, 0);
    EXPECT_FALSE(rig.snap.running());
    // At rest nothing of the snap engine or its page is left to wake the program.
    for (const QObject* owner : {static_cast<const QObject*>(&page), static_cast<const QObject*>(&rig.snap)})
        for (const QTimer* timer : owner->findChildren<QTimer*>())
            EXPECT_FALSE(timer->isActive()) << timer->objectName().toStdString();
}

// No camera: the camera-off symbol over the preview instead of a spinner
// that never ends; a running camera shows its picture alone.
TEST(QuickSnapView, WithoutACameraThePreviewShowsTheCameraOffSymbol) {
    SnapRig rig(scene());
    rig.camera.list.clear();
    QuickSnapView page(rig.snap, rig.store, rig.calls());
    page.resize(728, 360);
    page.show();
    EXPECT_EQ(QuickSnapView::previewIndicator(rig.snap), "video.slash.fill");
    EXPECT_FALSE(page.shutterEnabled());
    EXPECT_EQ(page.shutterTip(), "No camera found");
    EXPECT_FALSE(rig.snap.light().shown());
    const QImage drawn = widgettest::render(page, "studio", "snap-page-no-camera");
    // The shutter is an empty faint ring, not the white disc of a live one.
    QWidget* shutter = nullptr;
    // The shutter is found by its 50 by 50 size and by the button base class named as a string, so
    // the test needs no access to the widget's own type.
    for (QWidget* w : page.findChildren<QWidget*>())
        if (w->size() == QSize(50, 50) && w->inherits("QAbstractButton"))
            shutter = w;
    ASSERT_TRUE(shutter);
    // The render has two pixels per point, so a page position is doubled before it is read: the
    // button's centre (25, 25) is mapped to the page, then multiplied by 2.
    const QPoint centre = shutter->mapTo(&page, QPoint(25, 25)) * 2;
    EXPECT_LT(qGray(drawn.pixel(centre)), 60) << "the shutter looks live";
    // Under the symbol the words say why nothing shows.
    EXPECT_EQ(QuickSnapView::previewCaption(rig.snap), "No camera found");
    const QWidget* preview = page.findChild<CameraPreview*>();
    ASSERT_TRUE(preview);
    const QPoint middle = preview->mapTo(&page, preview->rect().center());
    // Samples a band 120 points wide and 20 high, starting 20 points below the preview's centre,
    // which is 2400 samples. More than 40 of them must be brighter than grey 90, enough to prove
    // that text is there without fixing its font or exact place.
    int lit = 0;
    for (int y = middle.y() + 20; y < middle.y() + 40; ++y)
        for (int x = middle.x() - 60; x < middle.x() + 60; ++x)
            lit += qGray(drawn.pixel(x * 2, y * 2)) > 90 ? 1 : 0;
    EXPECT_GT(lit, 40) << "no words under the camera-off symbol";
    page.hide();

    SnapRig live(scene());
    QuickSnapView running(live.snap, live.store, live.calls());
    running.resize(728, 360);
    running.show();
    EXPECT_EQ(QuickSnapView::previewIndicator(live.snap), "");
    EXPECT_EQ(QuickSnapView::previewCaption(live.snap), "");
}

TEST(QuickSnapView, SpaceSnapsOnlyWhileTheCameraRunsAndCancelsACountdown) {
    SnapRig rig(scene());
    rig.camera.list.clear(); // no camera at all
    rig.store.updateSettings([](Preferences& p) { p.snapTimer = 10; p.snapLight = false; });
    QuickSnapView page(rig.snap, rig.store, rig.calls());
    page.show();
    EXPECT_FALSE(page.shutterEnabled());
    // With the shutter disabled the key must not start the timer either, although a timer of 10 is
    // set.
    widgettest::key(&page, Qt::Key_Space);
    EXPECT_FALSE(rig.snap.countdown());

    SnapRig live(scene());
    live.store.updateSettings([](Preferences& p) { p.snapTimer = 10; p.snapLight = false; });
    QuickSnapView running(live.snap, live.store, live.calls());
    running.resize(728, 360);
    running.show();
    // The same key has two meanings: at rest it starts the countdown at the stored 10, and during
    // the countdown it cancels it. The shutter's tip changes in step.
    widgettest::key(&running, Qt::Key_Space);
    EXPECT_EQ(live.snap.countdown(), 10);
    EXPECT_EQ(running.shutterTip(), "Cancel the timer");
    widgettest::render(running, "studio", "snap-page-countdown");
    widgettest::key(&running, Qt::Key_Space);
    EXPECT_FALSE(live.snap.countdown());
}

TEST(QuickSnapView, TheCameraMenuMarksTheCameraInUseAndShowsOnlyForTwoOrMore) {
    SnapRig rig(scene());
    QuickSnapView page(rig.snap, rig.store, rig.calls());
    page.show();
    EXPECT_TRUE(page.cameraMenuTitles().isEmpty());
    rig.camera.list = {{"cam-a", "Front"}, {"cam-b", "Desk"}};
    rig.snap.selectCamera("cam-b");
    EXPECT_EQ(page.cameraMenuTitles(), (QStringList{"Front", "✓ Desk"}));
    // Unplugged: the camera in use is checked nowhere.
    rig.camera.list = {{"cam-a", "Front"}, {"cam-c", "Dock"}};
    // Nothing but the device list changed since the last check, so the titles have to be made from
    // the present list. The selected "cam-b" is no longer in it, and the tick must not move to
    // another camera.
    EXPECT_EQ(page.cameraMenuTitles(), (QStringList{"Front", "Dock"}));
}

TEST(QuickSnapView, RecentSnapsFillTheGridWithThumbnailsOfAtMost240) {
    struct Case {
        QSize image;
        QSize thumb;
    };
    // The longer side is brought down to 240 and the shape kept: 4032 by 3024 becomes 240 by 180,
    // and 300 by 1200 is scaled by 0.2 to 60 by 240. A picture of 200 by 100 already fits and is
    // not enlarged.
    for (const Case& c : std::vector<Case>{{{4032, 3024}, {240, 180}}, {{200, 100}, {200, 100}}, {{300, 1200}, {60, 240}}})
        EXPECT_EQ(SnapThumb::thumbnailSize(c.image), c.thumb);

    SnapRig rig(scene());
    rig.store.updateSettings([](Preferences& p) { p.snapLight = false; });
    QuickSnapView page(rig.snap, rig.store, rig.calls());
    page.resize(728, 360);
    page.show();
    // Each snap is awaited before the next one, so that no shutter press falls while the engine is
    // still busy and three snaps are sure to be taken.
    for (int i = 0; i < 3; ++i) {
        rig.snap.shutter();
        ASSERT_TRUE(spinUntil([&] { return !rig.snap.busy(); }));
    }
    ASSERT_TRUE(spinUntil([&] { return page.thumbs().size() == 3; }));
    // A tile exists before its picture does, so having three tiles is not enough; their thumbnails
    // must be loaded before the size is read and the page rendered.
    ASSERT_TRUE(spinUntil([&] {
        for (SnapThumb* t : page.thumbs())
            if (!t->loaded())
                return false;
        return true;
    }));
    EXPECT_EQ(page.thumbs().first()->thumbnail().size(), QSize(240, 180));
    widgettest::render(page, "studio", "snap-page-recent");
    widgettest::click(*page.thumbs().first());
    EXPECT_EQ(rig.opened.size(), 1);
}

// What a drag out of a tile carries. The test platform ends a drag at once,
// leaving its QDrag to be deleted later, so it can still be read.
struct DragSeen {
    bool started = false;
    QList<QUrl> urls;
    bool hadUrls = false;
    QSize pixmap;
};

// Plays one press, move and release on a tile and reports the drag it made. The positions matter:
// from (20, 20) to (22, 22) is about 2.8 points and must start nothing, while (40, 30) is about 22
// points away and must start the drag.
DragSeen dragTile(SnapThumb& thumb) {
    // A QDrag from an earlier call may still be a child of the tile. It is deleted first, or the
    // check after the small move would find it and take it for a new drag.
    for (QDrag* old : thumb.findChildren<QDrag*>())
        delete old;
    DragSeen seen;
    widgettest::mouse(thumb, QEvent::MouseButtonPress, {20, 20});
    widgettest::mouse(thumb, QEvent::MouseMove, {22, 22}); // within 3 points: no drag yet
    EXPECT_FALSE(thumb.findChild<QDrag*>());
    widgettest::mouse(thumb, QEvent::MouseMove, {40, 30});
    if (QDrag* drag = thumb.findChild<QDrag*>()) {
        seen.started = true;
        seen.hadUrls = drag->mimeData()->hasUrls();
        seen.urls = drag->mimeData()->urls();
        seen.pixmap = drag->pixmap().size();
    }
    widgettest::mouse(thumb, QEvent::MouseButtonRelease, {40, 30});
    return seen;
}

TEST(SnapThumb, DraggingATileDragsItsFileAndAClickOpensIt) {
    SnapRig rig(scene());
    TempDir files;
    const QString picture = files.file("snap.jpg");
    scene().save(picture);
    SnapCalls calls = rig.calls();
    QList<bool> active;
    // Keeps the order of the begin and end signals, so a missing, doubled or swapped one shows up
    // in the list.
    calls.dragActive = [&](bool on) { active << on; };
    SnapThumb thumb(rig.snap, picture, calls);
    thumb.resize(160, 64);
    thumb.show();
    ASSERT_TRUE(spinUntil([&] { return thumb.loaded(); }));

    const DragSeen seen = dragTile(thumb);
    ASSERT_TRUE(seen.started) << "a press moved past 3 points starts a drag";
    EXPECT_EQ(seen.urls, QList<QUrl>{QUrl::fromLocalFile(picture)}) << "the snap file itself";
    EXPECT_EQ(seen.pixmap, QSize(64, 64));
    EXPECT_EQ(active, (QList<bool>{true, false})) << "the notch hears the drag begin and end";
    EXPECT_TRUE(rig.opened.isEmpty()) << "the release of a drag opens nothing";
    EXPECT_TRUE(QFile::exists(picture)) << "a drag copies: the file stays";

    // A press that does not move is a click.
    widgettest::mouse(thumb, QEvent::MouseButtonPress, {20, 20});
    // About 2.2 points from the press, still under the drag threshold, so the release counts as a
    // click.
    widgettest::mouse(thumb, QEvent::MouseMove, {22, 21});
    widgettest::mouse(thumb, QEvent::MouseButtonRelease, {22, 21});
    EXPECT_EQ(rig.opened, QStringList{picture});

    // Gone from its folder, the tile still drags, but carries no file.
    QFile::remove(picture);
    // The list still holds the first drag's pair and is emptied for the second. The opened files
    // are not emptied, so the final count of 1 is the earlier click alone.
    active.clear();
    const DragSeen gone = dragTile(thumb);
    ASSERT_TRUE(gone.started);
    EXPECT_FALSE(gone.hadUrls);
    EXPECT_EQ(active, (QList<bool>{true, false}));
    EXPECT_EQ(rig.opened.size(), 1);
}

} // namespace
