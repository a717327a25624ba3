/*
 * Exercises the shelf page, its cards, its panels and the sharing corner as real widgets over a
 * real store in a temporary directory, with the image engine and the device share replaced by
 * fakes. A fixture owns the store, the fakes and the view. Each page test fills the shelf, builds
 * the view, changes the store or calls the view directly, and reads the widgets back. Header and
 * cards are checked right after a change, while work done on the thread pool is only checked after
 * the pool and the event loop have been given time to run.
 */
#include "shelf/ShelfView.h"
#include "shelf/ImageCropPanel.h"
#include "shelf/ImageToolsPanel.h"
#include "shelf/SharingCorner.h"
#include "shelf/ShelfCard.h"

#include "support/FakeDeviceShare.h"
#include "support/FakeImageEngine.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"
#include "support/WidgetTesting.h"

#include "ui/Controls.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <QToolTip>

#include <gtest/gtest.h>

using widgettest::render;

namespace {

// Paints a diagonal gradient over the whole image. A new QImage holds uninitialised pixels, so the
// fill has to cover the full rectangle.
QImage picture(int w, int h, const QColor& a, const QColor& b) {
    QImage image(w, h, QImage::Format_ARGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(image.rect(), g);
    return image;
}

// Alternates between the thread pool and the event loop, because a result queued by a worker
// reaches its widget only when events are processed, and handling it may start more work. An idle
// pool still gets 150 ms; a busy one gets up to 10 seconds, after which this returns without
// reporting a failure.
void settle() {
    QElapsedTimer t;
    t.start();
    // At least a moment, and on until the workers are idle after their results
    // came in (a loaded machine runs them late), within a bound.
    do {
        QThreadPool::globalInstance()->waitForDone(20);
        QCoreApplication::processEvents();
    } while (t.elapsed() < 150 || (QThreadPool::globalInstance()->activeThreadCount() > 0 && t.elapsed() < 10000));
}

// The view is declared last so that it is destroyed first, while the store, the fakes and the
// lists its callbacks write to still exist. Those callbacks capture this, so a Page has to stay
// where it was built.
struct Page {
    TempDir base, files;
    ManualClock clock;
    ShelfStore shelf;
    FakeImageEngine engine;
    FakeDeviceShare share;
    QStringList toasts;
    QList<bool> drags;
    std::unique_ptr<ShelfView> view;

    Page() {
        shelf.open(base.path(), clock);
        // Captures nothing, so it depends on no state of the fixture. A file that can't be read as
        // an image gives a null image. Scaling keeps the proportions: 400 by 300 asked for at 100
        // by 100 gives 100 by 75.
        shelf.setThumbnailer([](const QString& path, const QSize& px) {
            QImage image(path);
            return image.isNull() ? QImage() : image.scaled(px, Qt::KeepAspectRatio);
        });
    }
    // The values are matched to the fields by position, so a field added in the middle of
    // ShelfContext shifts all that follow. Toasts and drag notices are recorded for the tests to
    // read; the last three fields stay empty.
    ShelfContext context() {
        return {shelf, engine,
                share, [this](const QString& t) { toasts.append(t); },
                [] {}, [this](bool on) { drags.append(on); },
                {},    {},
                {}};
    }
    // Tests may put items on the shelf before or after this call. The closing settle lets the work
    // begun by showing the view finish, so that later checks start from a quiet state.
    ShelfView& build() {
        view = std::make_unique<ShelfView>(context());
        view->resize(680, 378); // the notch's page area
        view->show();
        settle();
        return *view;
    }
    // Puts a real picture on disk and also tells the fake engine what to report about it. The two
    // may differ: alpha and bytes change only the engine's answer, and bytes of 0 means the real
    // file size.
    ShelfItem image(const QString& name, QSize size, ImageFormat format, bool alpha = false,
                    qint64 bytes = 0) {
        const QString path = files.file(name);
        picture(size.width(), size.height(), QColor(255, 140, 60), QColor(60, 120, 255)).save(path);
        // The info goes in before the item does, because adding to the shelf updates a built view
        // at once and the engine must already know the path by then.
        engine.infos.insert(
            path, {size.width(), size.height(), alpha, format, bytes ? bytes : QFileInfo(path).size()});
        shelf.add(path, false);
        return shelf.items().last();
    }
    // Registers nothing with the engine, so a file made here is unknown to it even when its name
    // ends in an image suffix.
    ShelfItem file(const QString& name, const QByteArray& bytes = "hello") {
        shelf.add(files.write(name, bytes), false);
        return shelf.items().last();
    }
    // Lists the header parts in a fixed order, whatever their place on screen. It asks isHidden
    // rather than isVisible, so the answer is about each chip's own state and not about whether
    // its window is showing.
    QStringList visibleHeader() const {
        QStringList shown;
        if (!view->countText().isEmpty())
            shown << view->countText();
        if (!view->optimizeChip()->isHidden())
            shown << view->optimizeChip()->title();
        if (!view->dragAllPill()->isHidden())
            shown << "Drag all";
        if (!view->clearChip()->isHidden())
            shown << "Clear";
        return shown;
    }
};

// Flattens a menu for comparison, with separators as "-". Qt menus write a literal ampersand as
// "&&", so it is turned back into the single one the user sees.
QStringList titles(QMenu* menu) {
    QStringList list;
    for (QAction* a : menu->actions())
        list << (a->isSeparator() ? QStringLiteral("-") : QString(a->text()).replace("&&", "&"));
    return list;
}

} // namespace

TEST(ShelfView, HeaderFollowsTheShelf) {
    Page p;
    ShelfView& view = p.build();
    EXPECT_EQ(p.visibleHeader(), QStringList{});
    EXPECT_TRUE(view.emptyShown());
    render(view, "shelf", "empty");

    p.file("notes.txt");
    // No events are processed between adding and checking, so the header has to follow the store
    // synchronously.
    EXPECT_EQ(p.visibleHeader(), (QStringList{"1 item", "Clear"}));
    EXPECT_FALSE(view.emptyShown());
    p.image("a.png", {40, 30}, ImageFormat::png);
    // Two items bring "Drag all", but only one of them is an image, so there is no "Optimize" yet;
    // that takes the second image below.
    EXPECT_EQ(p.visibleHeader(), (QStringList{"2 items", "Drag all", "Clear"}));
    p.image("b.jpg", {40, 30}, ImageFormat::jpeg);
    EXPECT_EQ(p.visibleHeader(), (QStringList{"3 items", "Optimize 2 images", "Drag all", "Clear"}));
    view.clearChip()->click();
    EXPECT_TRUE(p.shelf.items().isEmpty());
    EXPECT_TRUE(view.emptyShown());

    // A drag over the empty shelf: the highlight's line alone, not drawn
    // over the empty state's; they come back when the drag leaves.
    view.setDropTargeted(true);
    EXPECT_TRUE(view.dropHighlightShown());
    EXPECT_FALSE(view.emptyShown());
    render(view, "shelf", "drop-highlight-empty");
    view.setDropTargeted(false);
    EXPECT_TRUE(view.emptyShown());
}

// The cards in order as "name" with their grid cell, and the widgets themselves.
struct CardsSeen {
    QStringList names;
    // A QPointer turns null when its card is deleted, so a kept list shows which cards are gone
    // and never compares a dangling address.
    QList<QPointer<ShelfCard>> widgets;
};
CardsSeen cardsOf(const ShelfView& view, const QGridLayout* grid) {
    CardsSeen seen;
    for (ShelfCard* card : view.cards()) {
        int row = -1, column = -1, rows = 0, columns = 0;
        // indexOf gives -1 for a card that is not in the grid; such a card is then listed at
        // "-1,-1" and fails the comparison.
        const int at = grid->indexOf(card);
        if (at >= 0)
            grid->getItemPosition(at, &row, &column, &rows, &columns);
        seen.names << QStringLiteral("%1 %2,%3").arg(card->item().fileName()).arg(row).arg(column);
        seen.widgets << card;
    }
    return seen;
}

TEST(ShelfView, OnlyTheCardOfTheItemThatCameOrWentIsMadeOrDropped) {
    Page p;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
        p.file(name);
    ShelfView& view = p.build();
    auto* grid = view.findChild<QGridLayout*>();
    ASSERT_TRUE(grid);
    const CardsSeen before = cardsOf(view, grid);
    ASSERT_EQ(before.names, (QStringList{"a.txt 0,0", "b.txt 0,1", "c.txt 0,2", "d.txt 0,3", "e.txt 0,4"}));

    // An output beside b pushes the later cards one cell on, into a second row.
    const auto out = p.shelf.addOutput("x", p.shelf.items()[1], "b-out", "txt", false, false);
    ASSERT_TRUE(out);
    CardsSeen now = cardsOf(view, grid);
    // A row holds five cards, so index i sits at row i / 5, column i % 5: e, now at index 5, lands
    // on 1,0.
    EXPECT_EQ(now.names, (QStringList{"a.txt 0,0", "b.txt 0,1", "b-out.txt 0,2", "c.txt 0,3", "d.txt 0,4",
                                      "e.txt 1,0"}));
    for (int i : {0, 1})
        EXPECT_EQ(now.widgets[i], before.widgets[i]) << i;
    // The cards from c on must be the same widgets as before, found one index later because b-out
    // took index 2.
    for (int i : {2, 3, 4})
        EXPECT_EQ(now.widgets[i + 1], before.widgets[i]) << i;

    // Removing a goes back one cell; only a's card goes.
    const CardsSeen withOut = now;
    p.shelf.remove(p.shelf.items()[0]);
    now = cardsOf(view, grid);
    EXPECT_EQ(now.names, (QStringList{"b.txt 0,0", "b-out.txt 0,1", "c.txt 0,2", "d.txt 0,3", "e.txt 0,4"}));
    // The test runs no events after the removal, so the card must already be deleted here; one
    // merely scheduled for deletion would still be non-null.
    EXPECT_TRUE(withOut.widgets[0].isNull());
    for (int i = 0; i < now.widgets.size(); ++i)
        EXPECT_EQ(now.widgets[i], withOut.widgets[i + 1]) << i;
    EXPECT_EQ(p.visibleHeader(), (QStringList{"5 items", "Drag all", "Clear"}));

    // The whole list set at once makes every card again.
    p.shelf.setItems({p.shelf.items()[2]});
    now = cardsOf(view, grid);
    EXPECT_EQ(now.names, (QStringList{"c.txt 0,0"}));
    EXPECT_NE(now.widgets[0], withOut.widgets[3]);
}

TEST(ShelfView, CardsOfEachKindAndTheirHover) {
    Page p;
    const ShelfItem photo = p.image("Holiday photo with a long name.jpg", {400, 300}, ImageFormat::jpeg);
    p.image("logo.png", {200, 200}, ImageFormat::png, true);
    p.file("Report.pdf", QByteArray(250000, 'p'));
    p.file("README", "plain");
    QDir(p.files.path()).mkdir("Folder");
    p.shelf.add(p.files.file("Folder"), false);
    // Multiplying before dividing keeps the integer arithmetic from giving 0. The output has 65%
    // of the photo's bytes, hence the badge of minus 35%.
    p.shelf.addOutput(QByteArray(QFileInfo(photo.path).size() * 65 / 100, 'x'), photo, "Holiday photo",
                      "webp", false, true);
    ShelfView& view = p.build();
    // The output stands beside its photo, so the order is photo, output, logo, Report.pdf, README,
    // Folder: index 1 carries the badge and index 3 is the PDF.
    ASSERT_EQ(view.cards().size(), 6);
    EXPECT_EQ(view.cards()[1]->badge(), QString("\u221235%"));
    EXPECT_TRUE(view.cards()[0]->isImage());
    EXPECT_FALSE(view.cards()[3]->isImage());
    render(view, "shelf", "cards");

    view.cards()[0]->setHovered(true);
    EXPECT_FALSE(view.cards()[0]->removeButton()->isHidden());
    EXPECT_EQ(view.cards()[0]->actionButtons().size(), 3);
    view.cards()[3]->setHovered(true);
    EXPECT_TRUE(view.cards()[3]->actionButtons().isEmpty());
    render(view, "shelf", "cards-hover");
}

TEST(ShelfView, CardMenusAndBadges) {
    Page p;
    const ShelfItem png = p.image("a.png", {40, 30}, ImageFormat::png);
    const ShelfItem broken = p.image("broken.png", {40, 30}, ImageFormat::png);
    // The file stays readable on disk, but the engine now has no info for it when the view is
    // built.
    p.engine.infos.remove(broken.path);
    p.file("notes.txt");
    ShelfView& view = p.build();
    EXPECT_EQ(titles(view.cards()[2]->menu()),
              (QStringList{"Open", "Show in file manager", "Copy", "-", "Remove from Shelf"}));
    QMenu* menu = view.cards()[0]->menu();
    EXPECT_EQ(titles(menu),
              (QStringList{"Open", "Show in file manager", "Copy", "-", "Crop", "Remove Background", "-",
                           "Convert to", "Compress", "Convert & Compress…", "-", "Remove from Shelf"}));
    // Index 7 counts the separators too and is "Convert to". The image's own format, PNG, is not
    // offered as a target.
    EXPECT_EQ(titles(menu->actions()[7]->menu()), (QStringList{"JPEG", "WEBP", "TIFF"}));
    // Without engine info all four formats are offered, PNG included, although the name ends in
    // .png: the current format is not taken from the suffix.
    EXPECT_EQ(titles(view.cards()[1]->menu()->actions()[7]->menu()),
              (QStringList{"JPEG", "PNG", "WEBP", "TIFF"}));

    // The badge tells what it compares with in its own tooltip; the rest of
    // the card keeps the card's.
    const auto tipAt = [](ShelfCard& card, QPointF at) {
        QHelpEvent help(QEvent::ToolTip, at.toPoint(), card.mapToGlobal(at.toPoint()));
        QCoreApplication::sendEvent(&card, &help);
        const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return text;
    };
    // Output sizes against a source of 1000 bytes: 654 is 34.6% less and rounds to 35, 996 is 0.4%
    // less and rounds to nothing, so it has no badge, and 1120 is 12% more. The minus is the
    // typographic U+2212, not a hyphen.
    const struct {
        qint64 out;
        std::optional<QString> badge;
        QString tip;
    } cases[] = {{654, QString("\u221235%"), "Smaller than the original"},
                 {996, std::nullopt, {}},
                 {1120, QString("+12%"), "Larger than the original"}};
    ShelfContext context = p.context();
    for (const auto& c : cases) {
        const QString source = p.files.write("src.bin", QByteArray(1000, 's'));
        // This source is never added to the shelf; an id and a path are enough for addOutput to
        // make the item.
        ShelfItem from;
        from.id = QUuid::createUuid();
        from.path = source;
        const auto out = p.shelf.addOutput(QByteArray(c.out, 'o'), from, "out", "jpg", false, true);
        ShelfCard card(
            context, *out, [] {}, [] {});
        card.resize(120, card.sizeHint().height());
        card.show();
        EXPECT_EQ(card.badge(), c.badge) << c.out;
        // The middle of the tile keeps the card's own tooltip in all three cases, with or without
        // a badge.
        EXPECT_EQ(tipAt(card, QPointF(60, ShelfCard::tileHeight / 2)),
                  "Drag out to use · double-click to open")
            << c.out;
        if (c.tip.isEmpty()) {
            EXPECT_TRUE(card.badgeRect().isEmpty()) << c.out;
            continue;
        }
        const QRectF badge = card.badgeRect();
        ASSERT_FALSE(badge.isEmpty()) << c.out;
        EXPECT_GT(badge.top(), ShelfCard::tileHeight) << "under the tile, beside the size";
        EXPECT_EQ(tipAt(card, badge.center()), c.tip) << c.out;
        EXPECT_EQ(tipAt(card, QPointF(badge.left() - 12, badge.center().y())),
                  "Drag out to use · double-click to open")
            << "the size beside it is the card's";
    }
    Q_UNUSED(png);
}

TEST(ShelfView, PanelsOpenCloseWithTheirItemsAndHideTheCorner) {
    Page p;
    const ShelfItem a = p.image("a.jpg", {1800, 1200}, ImageFormat::jpeg);
    const ShelfItem b = p.image("b.jpg", {100, 100}, ImageFormat::jpeg);
    const ShelfItem c = p.image("c.png", {100, 100}, ImageFormat::png);
    ShelfView& view = p.build();
    EXPECT_FALSE(view.corner()->isHidden());
    // The panel is opened for three items and must outlive the removal of the first two, closing
    // only when none of its items is left.
    view.openTools({a, b, c});
    ASSERT_TRUE(view.toolsPanel());
    EXPECT_TRUE(view.corner()->isHidden());
    p.shelf.remove(a);
    p.shelf.remove(b);
    EXPECT_TRUE(view.toolsPanel()) << "one of its items is still there";
    p.shelf.remove(c);
    // The panel is checked only after events have run, so its closing may be deferred.
    settle();
    EXPECT_FALSE(view.toolsPanel());
    EXPECT_FALSE(view.corner()->isHidden());

    const ShelfItem d = p.image("d.jpg", {100, 100}, ImageFormat::jpeg);
    view.openCrop(d);
    ASSERT_TRUE(view.cropPanel());
    // Clearing the whole shelf must close the crop panel just as removing single items closed the
    // tools panel.
    view.clearChip()->click();
    settle();
    EXPECT_FALSE(view.cropPanel());

    view.setDropTargeted(true);
    EXPECT_TRUE(view.dropHighlightShown());
    render(view, "shelf", "drop-highlight");
    view.setDropTargeted(false);
    EXPECT_FALSE(view.dropHighlightShown());
}

TEST(ShelfView, WithoutKdeConnectTheCornerIsNotShown) {
    Page p;
    p.share.isInstalled = false;
    ShelfView& view = p.build();
    EXPECT_TRUE(view.corner()->isHidden());
}

// Without the image tools' package the shelf says so once an image is on it,
// instead of silently offering no tool.
TEST(ShelfView, SaysWhenTheImageToolsAreNotInstalled) {
    for (const bool installed : {true, false}) {
        SCOPED_TRACE(installed);
        Page p;
        // Set before the view is built, so the view never sees the other state.
        p.engine.present = installed;
        ShelfView& view = p.build();
        EXPECT_TRUE(view.missingToolsNote()->isHidden()) << "an empty shelf";
        p.file("notes.txt");
        EXPECT_TRUE(view.missingToolsNote()->isHidden()) << "no image";
        p.image("photo.jpg", {40, 30}, ImageFormat::jpeg);
        // The note is hidden exactly when the tools are installed, so one comparison serves both
        // rounds.
        EXPECT_EQ(view.missingToolsNote()->isHidden(), installed);
        if (!installed) {
            EXPECT_EQ(view.missingToolsNote()->text(),
                      QStringLiteral("The image tools are not installed: install the package tallyo-image-tools "
                                     "to convert, crop and cut out images"));
            settle();
            render(view, "shelf", "image-tools-missing");
        }
        p.shelf.clear();
        EXPECT_TRUE(view.missingToolsNote()->isHidden());
    }
}

TEST(SharingCorner, SendsToTheOneDeviceOrReports) {
    Page p;
    // The declarators are initialised from left to right, so a is on the shelf before b; the
    // expected order of sending below relies on it.
    const ShelfItem a = p.file("a.txt"), b = p.file("b.txt");
    ShelfContext context = p.context();
    SharingCorner corner(context);
    // The devices are changed after the corner was made and take effect, so it has to ask the
    // share at each send rather than keep a list.
    p.share.reachable = {};
    corner.sendAll();
    EXPECT_EQ(p.toasts.last(), "KDE Connect isn't available right now");
    // No device is reachable here either, yet the hint about dragging appears: an empty list is
    // dealt with before the devices are.
    corner.send({});
    EXPECT_EQ(p.toasts.last(), "Drag files onto KDE Connect to send them");
    p.share.reachable = {{"phone1", "Pixel"}};
    corner.sendAll();
    EXPECT_EQ(p.share.sent, (QList<QPair<QString, QString>>{{a.path, "phone1"}, {b.path, "phone1"}}));
    EXPECT_EQ(p.toasts.last(), "Sending to Pixel");
    p.share.sendWorks = false;
    corner.send({a.path});
    EXPECT_EQ(p.toasts.last(), "Couldn't send to Pixel");
    p.share.reachable = {{"phone1", "Pixel"}, {"lap", "Laptop"}};
    // With two devices there is no single target, so a menu with one entry per device opens
    // instead.
    corner.sendAll();
    ASSERT_TRUE(corner.chooser());
    EXPECT_EQ(titles(corner.chooser()), (QStringList{"Pixel", "Laptop"}));
}

TEST(ImageToolsPanel, ProposesEstimatesAndConverts) {
    Page p;
    // The 2000 and 1000 bytes are only what the engine reports, not the sizes of the files on
    // disk.
    const ShelfItem a = p.image("a.jpg", {1800, 1200}, ImageFormat::jpeg, false, 2000);
    const ShelfItem b = p.image("b.png", {800, 600}, ImageFormat::png, true, 1000);
    p.engine.outputs.insert(a.path, QByteArray(1500, 'a'));
    p.engine.outputs.insert(b.path, QByteArray(1500, 'b'));
    ShelfView& view = p.build();
    view.openTools({a, b});
    ImageToolsPanel* panel = view.toolsPanel();
    ASSERT_TRUE(panel);
    // Mixed formats with alpha and no HEIC encoder: PNG.
    EXPECT_EQ(panel->model().options.format, ImageFormat::png);
    EXPECT_EQ(panel->mainButtonText(), "Convert 2 to PNG");
    EXPECT_FALSE(panel->estimate());
    render(view, "shelf", "convert-panel-estimating");
    panel->measureNow();
    settle();
    // The sum of the two outputs of 1500 bytes set up above.
    EXPECT_EQ(panel->estimate(), 3000);
    EXPECT_FALSE(panel->estimating());
    ImageOptions o = panel->model().options;
    o.format = ImageFormat::jpeg;
    o.maxSide = 1024;
    panel->setOptions(o);
    // New options make the earlier figure out of date, so the panel must be measuring again at
    // once.
    EXPECT_TRUE(panel->estimating());
    QCoreApplication::sendPostedEvents(); // the new button title's layout
    render(view, "shelf", "convert-panel");

    panel->setKeepOriginal(true);
    panel->convert();
    // Read before any event is processed, so no result can have arrived yet: none of two is done.
    EXPECT_EQ(panel->working(), 0);
    EXPECT_EQ(panel->mainButtonText(), "0/2");
    // Each image goes to a worker in turn, so the pool is idle between them.
    QPointer<ImageToolsPanel> open(panel);
    ASSERT_TRUE(widgettest::spinUntil(
        [&] {
            QThreadPool::globalInstance()->waitForDone(10);
            return !open;
        },
        10'000));
    settle();
    EXPECT_FALSE(view.toolsPanel());
    // Only the start of the message is pinned; what follows it is left open.
    EXPECT_TRUE(p.toasts.last().startsWith("2 images saved as JPEG")) << p.toasts.last().toStdString();
    // The size limit set in the panel has to reach the engine with the conversion.
    EXPECT_EQ(p.engine.lastOptions.maxSide, 1024);
}

TEST(ImageCropPanel, LoadsCropsAndCloses) {
    Page p;
    const ShelfItem photo = p.image("photo.jpg", {400, 300}, ImageFormat::jpeg);
    p.engine.special.insert(photo.path, {QByteArray("cropped"), {}, "jpg"});
    // The content is plain text under an image name, so the shelf accepts it but it cannot be
    // decoded.
    const ShelfItem broken = p.file("broken.png");
    ShelfView& view = p.build();
    view.openCrop(photo);
    ImageCropPanel* panel = view.cropPanel();
    ASSERT_TRUE(panel);
    settle();
    ASSERT_TRUE(panel->loaded());
    EXPECT_EQ(panel->readout(), "400 × 300 px");
    // Right after loading the crop is still the full picture, so there is nothing to save.
    EXPECT_FALSE(panel->canSave());
    panel->apply(CropGeometry::Aspect::square);
    // The largest square inside 400 by 300 has a side of 300.
    EXPECT_EQ(panel->readout(), "300 × 300 px");
    EXPECT_TRUE(panel->canSave());
    render(view, "shelf", "crop-panel");
    panel->save();
    EXPECT_TRUE(panel->working());
    settle();
    EXPECT_FALSE(view.cropPanel());
    EXPECT_EQ(p.toasts.last(), "Cropped to 300 × 300");
    // The result is placed next to its photo at index 1, ahead of broken.png, which was added
    // earlier.
    EXPECT_EQ(p.shelf.items()[1].fileName(), "photo (cropped).jpg");

    view.openCrop(broken);
    settle();
    // A failed load keeps the panel open to show the failure, with no readout and saving disabled.
    ASSERT_TRUE(view.cropPanel());
    EXPECT_TRUE(view.cropPanel()->failed());
    EXPECT_EQ(view.cropPanel()->readout(), "");
    EXPECT_FALSE(view.cropPanel()->canSave());
    render(view, "shelf", "crop-panel-failed");
}

TEST(DragOut, StartsPastThreePointsOncePerPress) {
    FileDrag drag;
    // Without a press there is no starting point, so a move cannot begin a drag.
    EXPECT_FALSE(drag.moved({10, 10}));
    drag.press({0, 0});
    // The straight distance must exceed 3: (3, 0) is exactly 3, (2, 2) is about 2.83 and (3, 1)
    // about 3.16, so only the last starts the drag. Later moves of the same press return false,
    // however far they go.
    EXPECT_FALSE(drag.moved({3, 0}));
    EXPECT_FALSE(drag.moved({2, 2}));
    EXPECT_TRUE(drag.moved({3, 1}));
    EXPECT_FALSE(drag.moved({50, 50}));

    ShelfItem a, b;
    a.path = "/tmp/a b.png";
    b.path = "/tmp/c.txt";
    const QList<FileDrag::File> files = shelfdrag::files({a, b}, {});
    // The caller owns the returned data, since no drag takes it over here.
    std::unique_ptr<QMimeData> data(FileDrag::mimeData(files));
    // The space in the first path checks that names pass through as proper file URLs, in the order
    // of the items.
    EXPECT_EQ(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(a.path), QUrl::fromLocalFile(b.path)}));
    EXPECT_EQ(FileDrag::dragImage(shelfdrag::files({a, b, b}, {})).size(), QSize(76, 76));
}
