/*
 * Tests the shelf's image jobs with a fake engine and the format rules they build on. A job takes
 * shelf items, has the engine produce bytes on a worker thread, files the result on the shelf and
 * reports the outcome as a toast back on the main thread. The Jobs fixture holds the shelf, the
 * engine and the toasts received; its wait must run before results are checked. Texts, output
 * names and suggested formats are pure functions checked from tables.
 */
#include "shelf/ImageJobs.h"
#include "shelf/ImageFormats.h"

#include "support/FakeImageEngine.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

// Sources are written to `elsewhere` and the shelf is opened in `base`, so a test can tell a
// source file from what the shelf itself stores. Jobs refer to these members while they run, so a
// test waits for them before the fixture goes away.
struct Jobs {
    TempDir base, elsewhere;
    ManualClock clock;
    ShelfStore shelf;
    FakeImageEngine engine;
    QStringList toasts;
    Jobs() { shelf.open(base.path(), clock); }
    ImageJobs::Toast toast() {
        return [this](const QString& text) { toasts.append(text); };
    }
    // Puts a file of the given size on the shelf and returns its item. With `output`, the fake
    // engine has those bytes ready for this path; without it, converting the item fails.
    ShelfItem park(const QString& name, qint64 bytes, std::optional<QByteArray> output = std::nullopt) {
        const QString path = elsewhere.write(name, QByteArray(bytes, 'x'));
        shelf.add(path, false);
        if (output)
            engine.outputs.insert(path, *output);
        return shelf.items().last();
    }
    // Until the job has toasted.
    void wait(int toastsExpected = 1) {
        QElapsedTimer t;
        t.start();
        while (toasts.size() < toastsExpected && t.elapsed() < 10000) {
            // Both steps are needed: the first gives the worker time to finish, the second
            // delivers its result to this thread. After 10 seconds the loop gives up quietly, and
            // the checks on the toasts then fail.
            QThreadPool::globalInstance()->waitForDone(20);
            QCoreApplication::processEvents();
        }
    }
    QStringList names() const {
        QStringList list;
        for (const ShelfItem& item : shelf.items())
            list.append(item.fileName());
        return list;
    }
};

} // namespace

TEST(ImageJobs, SummaryTexts) {
    // The change is a rounded percentage of the size before: 1000 to 370 is 63% smaller. Halves
    // round away from zero, so 12.5 gives 13 both ways, and 0.4% rounds to 0 and is left out. With
    // a size before of 0 there is nothing to divide by, so no percentage appears.
    const struct {
        int saved, failed;
        qint64 before, after;
        ImageFormat format;
        QString text;
    } cases[] = {
        {0, 0, 0, 0, ImageFormat::jpeg, "Couldn't convert those images"},
        {0, 1, 0, 0, ImageFormat::jpeg, "Couldn't convert that image"},
        {0, 2, 0, 0, ImageFormat::jpeg, "Couldn't convert those images"},
        {1, 0, 1000, 370, ImageFormat::webp, "Saved as WEBP · 63% smaller"},
        {3, 1, 1000, 1080, ImageFormat::jpeg, "3 images saved as JPEG · 8% larger · 1 failed"},
        {2, 0, 0, 500, ImageFormat::png, "2 images saved as PNG"},
        {1, 0, 1000, 1004, ImageFormat::png, "Saved as PNG"},
        {1, 0, 1000, 1006, ImageFormat::png, "Saved as PNG · 1% larger"},
        {1, 0, 1000, 875, ImageFormat::png, "Saved as PNG · 13% smaller"},
        {1, 0, 1000, 1125, ImageFormat::png, "Saved as PNG · 13% larger"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageJobs::summary(c.saved, c.failed, c.before, c.after, c.format), c.text);
    // The size is cut to whole pixels, so 799.6 reads as 799.
    EXPECT_EQ(ImageJobs::croppedText(QRectF(0, 0, 799.6, 600.2)), "Cropped to 799 × 600");
}

TEST(ImageJobs, OutputNames) {
    // The suffix appears when the source already has the target's extension, whatever its case.
    // Both jpg and jpeg count for JPEG, whereas tif does not match tiff. Only the last extension
    // is removed, so "my.photo.heic" keeps "my.photo".
    const struct {
        QString source;
        ImageFormat target;
        QString name;
    } cases[] = {
        {"/a/photo.png", ImageFormat::jpeg, "photo"},
        {"/a/photo.jpg", ImageFormat::jpeg, "photo (compressed)"},
        {"/a/photo.JPEG", ImageFormat::jpeg, "photo (compressed)"},
        {"/a/scan.tiff", ImageFormat::tiff, "scan (compressed)"},
        {"/a/scan.tif", ImageFormat::tiff, "scan"},
        {"/a/my.photo.heic", ImageFormat::webp, "my.photo"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageJobs::convertedName(c.source, c.target), c.name) << c.source.toStdString();
}

TEST(ImageJobs, ConvertBatchFilesInOrderReportsProgressAndFailures) {
    Jobs j;
    const ShelfItem a = j.park("a.png", 1000, QByteArray(500, 'o'));
    const ShelfItem bad = j.park("b.png", 1000);
    const ShelfItem c = j.park("c.jpg", 1000, QByteArray(500, 'o'));
    const ShelfItem d = j.park("d.png", 1000, QByteArray(500, 'o'));
    QList<int> progress;
    bool done = false;
    ImageJobs::convertAll(
        {a, bad, c, d}, {ImageFormat::jpeg, 0.7, std::nullopt, true}, false, j.shelf, j.engine, j.toast(),
        [&](int n) { progress.append(n); }, [&] { done = true; });
    j.wait();
    EXPECT_TRUE(done);
    // Four items give three progress steps; the end of the batch is told by the done callback and
    // the toast.
    EXPECT_EQ(progress, (QList<int>{1, 2, 3}));
    // Sizes are summed over the saved images only: 3000 to 1500 is 50%. Counting the failed source
    // as well would give 4000 to 1500, or 63%.
    ASSERT_EQ(j.toasts, QStringList{"3 images saved as JPEG · 50% smaller · 1 failed"});
    // Each result sits right after its source, although later items move down as earlier results
    // are inserted.
    EXPECT_EQ(j.names(),
              (QStringList{"a.png", "a.jpg", "b.png", "c.jpg", "c (compressed).jpg", "d.png", "d.jpg"}));
    // The failed second item does not stop the batch: the engine is still asked for the ones after
    // it.
    EXPECT_EQ(j.engine.converted, (QStringList{a.path, bad.path, c.path, d.path}));
}

TEST(ImageJobs, ConvertReplacingTakesTheSourcesPlaces) {
    Jobs j;
    const ShelfItem a = j.park("a.png", 1000, QByteArray(10, 'o'));
    const ShelfItem b = j.park("b.png", 1000, QByteArray(10, 'o'));
    ImageJobs::convertAll({a, b}, {ImageFormat::webp, 0.7, std::nullopt, true}, true, j.shelf, j.engine,
                          j.toast());
    j.wait();
    EXPECT_EQ(j.names(), (QStringList{"a.webp", "b.webp"}));
    // Replacing swaps the entry on the shelf; the user's own file stays on disk.
    EXPECT_TRUE(QFileInfo::exists(a.path));
}

TEST(ImageJobs, EmptyAndUnwritableBatchesFail) {
    Jobs j;
    // An empty batch still toasts, so the caller gets an answer.
    ImageJobs::convertAll({}, {}, false, j.shelf, j.engine, j.toast());
    j.wait();
    EXPECT_EQ(j.toasts, QStringList{"Couldn't convert those images"});

    // Bytes made but not written are no success.
    Jobs k;
    const ShelfItem a = k.park("a.png", 1000, QByteArray(10, 'o'));
    // Without its folder the shelf cannot store the converted bytes, so the engine succeeds but
    // filing fails.
    QDir(k.shelf.folder()).removeRecursively();
    ImageJobs::convertAll({a}, {}, false, k.shelf, k.engine, k.toast());
    k.wait();
    EXPECT_EQ(k.toasts, QStringList{"Couldn't convert that image"});
    EXPECT_EQ(k.shelf.items().size(), 1);
}

TEST(ImageJobs, RemoveBackgroundOutcomes) {
    Jobs j;
    const ShelfItem subject = j.park("cat.jpg", 100);
    const ShelfItem flat = j.park("grey.png", 100);
    const ShelfItem broken = j.park("broken.png", 100);
    // The entry holds bytes, failure and extension. The third item has no entry, which makes the
    // fake fail in the general way and leads to the generic toast.
    j.engine.special.insert(subject.path, {QByteArray("png"), {}, {}});
    j.engine.special.insert(flat.path, {{}, ImageFailure::noSubject, {}});
    ImageJobs::removeBackground(subject, j.shelf, j.engine, j.toast());
    // Waiting after each job fixes the order of the toasts, which are compared as a list.
    j.wait(1);
    ImageJobs::removeBackground(flat, j.shelf, j.engine, j.toast());
    j.wait(2);
    ImageJobs::removeBackground(broken, j.shelf, j.engine, j.toast());
    j.wait(3);
    EXPECT_EQ(j.toasts,
              (QStringList{"Background removed · saved as PNG", "Couldn't find a subject in that image",
                           "Couldn't remove the background"}));
    EXPECT_EQ(j.names(), (QStringList{"cat.jpg", "cat (no background).png", "grey.png", "broken.png"}));
}

TEST(ImageJobs, CropFilesTheCopyOrReportsFailure) {
    Jobs j;
    const ShelfItem photo = j.park("photo.jpg", 100);
    const ShelfItem broken = j.park("broken.jpg", 100);
    j.engine.special.insert(photo.path, {QByteArray("jpg"), {}, "jpg"});
    // Optionals tell a callback that never ran from one that reported false.
    std::optional<bool> first, second;
    ImageJobs::crop(photo, QRectF(0.5, 0, 799.6, 600.2), false, j.shelf, j.engine, j.toast(),
                    [&](bool ok) { first = ok; });
    j.wait(1);
    ImageJobs::crop(broken, QRectF(0, 0, 10, 10), false, j.shelf, j.engine, j.toast(),
                    [&](bool ok) { second = ok; });
    j.wait(2);
    EXPECT_EQ(first, true);
    EXPECT_EQ(second, false);
    EXPECT_EQ(j.toasts, (QStringList{"Cropped to 799 × 600", "Couldn't crop that image"}));
    EXPECT_EQ(j.names(), (QStringList{"photo.jpg", "photo (cropped).jpg", "broken.jpg"}));
}

TEST(ImageFormats, VocabularyAndSuggestions) {
    // WebP is offered even when the engine lists nothing. The result follows a fixed order, so
    // {tiff, jpeg} becomes jpeg, webp, tiff.
    EXPECT_EQ(ImageFormats::writable(QList<ImageFormat>{}), QList<ImageFormat>{ImageFormat::webp});
    EXPECT_EQ(ImageFormats::writable({ImageFormat::tiff, ImageFormat::jpeg}),
              (QList<ImageFormat>{ImageFormat::jpeg, ImageFormat::webp, ImageFormat::tiff}));
    const struct {
        ImageFormat f;
        const char *raw, *label, *ext;
    } names[] = {{ImageFormat::jpeg, "jpeg", "JPEG", "jpg"},  {ImageFormat::png, "png", "PNG", "png"},
                 {ImageFormat::webp, "webp", "WEBP", "webp"}, {ImageFormat::heic, "heic", "HEIC", "heic"},
                 {ImageFormat::avif, "avif", "AVIF", "avif"}, {ImageFormat::tiff, "tiff", "TIFF", "tiff"}};
    for (const auto& n : names) {
        EXPECT_EQ(ImageFormats::rawValue(n.f), n.raw);
        EXPECT_EQ(ImageFormats::label(n.f), n.label);
        EXPECT_EQ(imageFileExtension(n.f), n.ext);
        EXPECT_EQ(ImageFormats::fromRawValue(n.raw), n.f);
    }

    const QList<ImageFormat> withHeic{ImageFormat::jpeg, ImageFormat::png, ImageFormat::webp,
                                      ImageFormat::heic};
    const QList<ImageFormat> without{ImageFormat::jpeg, ImageFormat::png, ImageFormat::webp};
    auto info = [](std::optional<ImageFormat> f, bool alpha) { return ImageInfo{10, 10, alpha, f, 100}; };
    // An unknown image suggests JPEG. A HEIC or WebP source keeps its format if that can be
    // written. Otherwise transparency decides: with it the choice is HEIC if writable, else PNG,
    // and without it JPEG. So a transparent TIFF gives PNG when HEIC is missing.
    const struct {
        std::optional<ImageInfo> info;
        QList<ImageFormat> writable;
        ImageFormat suggested;
    } cases[] = {
        {std::nullopt, withHeic, ImageFormat::jpeg},
        {info(ImageFormat::png, false), withHeic, ImageFormat::jpeg},
        {info(ImageFormat::png, true), withHeic, ImageFormat::heic},
        {info(ImageFormat::tiff, true), without, ImageFormat::png},
        {info(ImageFormat::webp, true), without, ImageFormat::webp},
        {info(ImageFormat::heic, false), withHeic, ImageFormat::heic},
        {info(ImageFormat::heic, false), without, ImageFormat::jpeg},
        {info(ImageFormat::heic, true), without, ImageFormat::png},
        {info(std::nullopt, true), withHeic, ImageFormat::heic},
        {info(ImageFormat::jpeg, false), without, ImageFormat::jpeg},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageFormats::suggested(c.info, c.writable), c.suggested);

    ImageOptions a, b;
    // Stripping metadata is the default, so turning it off must make the options compare as
    // different.
    b.stripMetadata = false;
    EXPECT_NE(a, b);
}

TEST(ImageFormats, IsImageByExtension) {
    FakeImageEngine engine;
    // Only the path is looked at, so these files need not exist. Case is ignored, and a path
    // without an extension is no image.
    const struct {
        const char* path;
        bool image;
    } cases[] = {{"/a/b.jpg", true},  {"/a/b.JPEG", true}, {"/a/b.png", true},
                 {"/a/b.heic", true}, {"/a/b.webp", true}, {"/a/b.pdf", false},
                 {"/a/b", false},     {"/a/b.txt", false}, {"/a/b.svgz", false}};
    for (const auto& c : cases)
        EXPECT_EQ(ImageFormats::isImage(c.path, engine), c.image) << c.path;
}
