/*
 * Exercises the libvips image engine on real files written to a temporary directory. Each test
 * makes its sources, asks the engine to probe, load, convert, crop or cut out a subject, then
 * reads the result back with the engine itself, with Qt or with libvips. Sizes are given for the
 * upright picture, after the stored orientation has been applied. Failures come back as values: an
 * empty optional, a null image or a failure code. One engine instance serves all the tests.
 */
#include "platform/linux/desktop/VipsImageEngine.h"
#include "shelf/ImageFormats.h"

#include "support/TempDir.h"

#include <QFile>
#include <QPainter>

#include <vips/vips.h>

#include <gtest/gtest.h>

// libx265 (behind libheif's HEIC encoder) keeps a few buffers for the life
// of the process.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this hook by its name, which is why it needs C linkage, and ignores
    // leaks whose stack matches the pattern.
    return "leak:libx265\n";
}

namespace {

// Built on first use and then shared, so the tests must not rely on a fresh engine.
VipsImageEngine& engine() {
    static VipsImageEngine e;
    return e;
}

// Saves `image` through libvips, so the file carries what Qt cannot write
// (an orientation, 16 bits, GIF).
void save(const QImage& source, const QString& path, int orientation = 0, bool sixteenBits = false) {
    // RGBA8888 takes four bytes a pixel, so its rows have no padding and the buffer matches the
    // packed layout libvips expects. The memory is copied, so this image may go away.
    const QImage rgba = source.convertToFormat(QImage::Format_RGBA8888);
    VipsImage* image = vips_image_new_from_memory_copy(rgba.constBits(), size_t(rgba.sizeInBytes()),
                                                       rgba.width(), rgba.height(), 4, VIPS_FORMAT_UCHAR);
    ASSERT_TRUE(image);
    VipsImage* out = nullptr;
    // Opaque sources lose their fourth band, so the file written has no alpha channel and is later
    // probed as opaque.
    if (!source.hasAlphaChannel()) {
        ASSERT_EQ(vips_extract_band(image, &out, 0, "n", 3, nullptr), 0);
        // From here on `image` is the one reference this function owns. Each step makes a new
        // image, drops the old reference and takes over the new one; libvips keeps its own
        // references to the inputs it still needs.
        g_object_unref(image);
        image = out;
    }
    // Raw memory says nothing about its colour space. It is set here so that the conversion to 16
    // bits below knows what it starts from.
    image->Type = VIPS_INTERPRETATION_sRGB;
    if (sixteenBits) {
        ASSERT_EQ(vips_colourspace(image, &out, VIPS_INTERPRETATION_RGB16, nullptr), 0);
        g_object_unref(image);
        image = out;
    }
    if (orientation) {
        // Metadata may only be changed on an image nobody else shares, hence the copy before the
        // fields are set.
        ASSERT_EQ(vips_copy(image, &out, nullptr), 0);
        g_object_unref(image);
        image = out;
        vips_image_set_int(image, VIPS_META_ORIENTATION, orientation);
        // A second EXIF field besides the orientation, so there is ordinary metadata to keep or
        // strip.
        vips_image_set_string(image, "exif-ifd0-Artist", "tallyo test");
    }
    ASSERT_EQ(vips_image_write_to_file(image, QFile::encodeName(path).constData(), nullptr), 0)
        << vips_error_buffer();
    g_object_unref(image);
}

QImage photo(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, width, height);
    g.setColorAt(0, QColor(30, 90, 160));
    g.setColorAt(1, QColor(240, 200, 80));
    p.fillRect(image.rect(), g);
    // The top-left quarter is red, to tell where the top went.
    p.fillRect(0, 0, width / 4, height / 4, Qt::red);
    return image;
}

// A red disc on transparency, its edge antialiased.
QImage disc(int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 0, 0));
    p.drawEllipse(QRectF(side * 0.2, side * 0.2, side * 0.6, side * 0.6));
    return image;
}

// The four sources used by most tests. The directory is declared first because the path
// initialisers below call it. The JPEG is stored as 400 × 300 with orientation 6, so upright it is
// 300 × 400; the TIFF has 16 bits a channel.
struct Files {
    TempDir dir;
    QString jpeg = dir.file("turned.jpg");
    QString png = dir.file("disc.png");
    QString gif = dir.file("anim.gif");
    QString tiff = dir.file("deep.tiff");
    Files() {
        save(photo(400, 300), jpeg, 6);
        disc(200).save(png);
        save(photo(64, 48), gif);
        save(photo(320, 200), tiff, 0, true);
    }
    QString write(const QString& name, const QByteArray& bytes) const { return dir.write(name, bytes); }
};

bool hasExif(const QByteArray& bytes) {
    // libvips does not copy the buffer, so the bytes must outlive the image; here the caller holds
    // them until the function returns. Bytes that cannot be opened count as having no EXIF.
    VipsImage* image = vips_image_new_from_buffer(bytes.constData(), size_t(bytes.size()), "", nullptr);
    if (!image)
        return false;
    const bool exif = vips_image_get_typeof(image, VIPS_META_EXIF_NAME) != 0;
    g_object_unref(image);
    return exif;
}

} // namespace

TEST(ImageEngine, ProbesWithoutDecoding) {
    Files f;
    const struct {
        QString path;
        int width, height;
        std::optional<bool> alpha; // none: as the GIF loader has it
        std::optional<ImageFormat> format;
    } cases[] = {
        {f.jpeg, 300, 400, false, ImageFormat::jpeg}, // stored landscape, shown portrait
        {f.png, 200, 200, true, ImageFormat::png},
        {f.gif, 64, 48, std::nullopt, std::nullopt},
        {f.tiff, 320, 200, false, ImageFormat::tiff},
    };
    for (const auto& c : cases) {
        const std::optional<ImageInfo> info = engine().info(c.path);
        ASSERT_TRUE(info) << c.path.toStdString();
        EXPECT_EQ(info->width, c.width) << c.path.toStdString();
        EXPECT_EQ(info->height, c.height) << c.path.toStdString();
        if (c.alpha) {
            EXPECT_EQ(info->hasAlpha, *c.alpha) << c.path.toStdString();
        }
        EXPECT_EQ(info->format, c.format) << c.path.toStdString();
        EXPECT_EQ(info->bytes, QFileInfo(c.path).size());
    }
    // Recognised by content, not by name.
    QFile::copy(f.jpeg, f.dir.file("misnamed.png"));
    EXPECT_EQ(engine().info(f.dir.file("misnamed.png"))->format, ImageFormat::jpeg);
    EXPECT_FALSE(engine().info(f.write("notes.txt", "just text")));
    EXPECT_FALSE(engine().info(f.dir.file("missing.png")));
}

TEST(ImageEngine, DecodesUprightAtASizeWithoutEnlarging) {
    Files f;
    // The limit applies to the longer upright side: the JPEG's 400 becomes 100 and its 300 becomes
    // 75. A limit of 8000 leaves the size alone.
    const struct {
        QString path;
        std::optional<int> maxSide;
        QSize size;
    } cases[] = {
        {f.jpeg, 100, QSize(75, 100)},
        {f.jpeg, 8000, QSize(300, 400)},
        {f.jpeg, std::nullopt, QSize(300, 400)},
        {f.tiff, 160, QSize(160, 100)},
        {f.gif, 32, QSize(32, 24)},
    };
    for (const auto& c : cases) {
        const QImage image = engine().load(c.path, c.maxSide);
        EXPECT_EQ(image.size(), c.size) << c.path.toStdString();
    }
    // Orientation 6 turns the picture clockwise: the red corner goes top-right.
    const QImage upright = engine().load(f.jpeg, std::nullopt);
    // The red block covers the first 100 × 75 stored pixels. Turned clockwise it ends at the right
    // edge, so (290, 10) is red while (10, 10) shows the gradient, whose red is about 106 there.
    EXPECT_GT(qRed(upright.pixel(upright.width() - 10, 10)), 200);
    EXPECT_LT(qRed(upright.pixel(10, 10)), 200);
    EXPECT_TRUE(engine().load(f.dir.file("missing.png"), 10).isNull());
}

TEST(ImageEngine, ConvertsToEachWritableFormatAndReadsBack) {
    Files f;
    const QList<ImageFormat> writable = ImageFormats::writable(engine());
    ASSERT_TRUE(writable.contains(ImageFormat::webp));
    ASSERT_TRUE(writable.contains(ImageFormat::jpeg));
    ASSERT_TRUE(writable.contains(ImageFormat::png));
    for (const QString& source : {f.jpeg, f.png, f.gif, f.tiff}) {
        for (ImageFormat format : writable) {
            // The options are, in order, format, quality, longest side and whether to strip
            // metadata.
            const ImageBytes out = engine().convert(source, {format, 0.8, 120, true});
            ASSERT_TRUE(out.ok()) << source.toStdString() << " "
                                  << ImageFormats::rawValue(format).toStdString();
            const QString back = f.write("back." + imageFileExtension(format), out.bytes);
            const std::optional<ImageInfo> info = engine().info(back);
            ASSERT_TRUE(info);
            EXPECT_EQ(info->format, format);
            const ImageInfo before = *engine().info(source);
            // The longer side is reduced to 120 but never enlarged: the 320 pixel TIFF gives 120,
            // the 64 pixel GIF stays at 64.
            EXPECT_EQ(std::max(info->width, info->height),
                      std::min(120, std::max(before.width, before.height)))
                << source.toStdString();
            QFile::remove(back);
        }
    }
}

TEST(ImageEngine, MetadataIsKeptOrStripped) {
    Files f;
    EXPECT_TRUE(hasExif(engine().convert(f.jpeg, {ImageFormat::jpeg, 0.8, std::nullopt, false}).bytes));
    const QByteArray stripped = engine().convert(f.jpeg, {ImageFormat::jpeg, 0.8, std::nullopt, true}).bytes;
    EXPECT_FALSE(hasExif(stripped));
    // Kept metadata says upright: the pixels were turned already.
    const QString kept =
        f.write("kept.jpg", engine().convert(f.jpeg, {ImageFormat::jpeg, 0.8, std::nullopt, false}).bytes);
    // Had orientation 6 survived next to pixels already turned, the picture would be turned twice
    // and the probe would say 400 wide.
    EXPECT_EQ(engine().info(kept)->width, 300);
    EXPECT_EQ(engine().load(kept, std::nullopt).size(), QSize(300, 400));
    // Lossless output does not depend on the quality.
    EXPECT_EQ(engine().convert(f.png, {ImageFormat::png, 0.1, std::nullopt, true}).bytes,
              engine().convert(f.png, {ImageFormat::png, 0.9, std::nullopt, true}).bytes);
}

TEST(ImageEngine, TransparencyBecomesWhiteInJpegAndKeepsItsColourInWebP) {
    Files f;
    const QImage jpeg =
        QImage::fromData(engine().convert(f.png, {ImageFormat::jpeg, 0.9, std::nullopt, true}).bytes);
    ASSERT_FALSE(jpeg.isNull());
    // The disc spans 40 to 160 on both axes, so (5, 5) was transparent and (100, 100) solid red.
    // The thresholds leave room for JPEG losses.
    EXPECT_GT(qGray(jpeg.pixel(5, 5)), 245);
    EXPECT_GT(qRed(jpeg.pixel(100, 100)), 230);

    const QString webp =
        f.write("disc.webp", engine().convert(f.png, {ImageFormat::webp, 1.0, std::nullopt, true}).bytes);
    const QImage back = engine().load(webp, std::nullopt).convertToFormat(QImage::Format_RGBA8888);
    ASSERT_EQ(back.size(), QSize(200, 200));
    EXPECT_EQ(qAlpha(back.pixel(5, 5)), 0);
    EXPECT_EQ(qAlpha(back.pixel(100, 100)), 255);
    // Half-covered edge pixels stay red: no darkening from premultiplied colour.
    int edges = 0;
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 200; ++y) {
            const QRgb px = back.pixel(x, y);
            // Nearly clear and nearly solid pixels are left out, as they say little about the
            // edge. A red left multiplied by its alpha would read about 128 at half coverage, well
            // under the 200 asked for.
            if (qAlpha(px) > 40 && qAlpha(px) < 215) {
                ++edges;
                EXPECT_GT(qRed(px), 200) << x << "," << y << " alpha " << qAlpha(px);
            }
        }
    // Makes sure the loop above really met edge pixels; with a hard edge it would pass without
    // checking one.
    EXPECT_GT(edges, 20);
}

TEST(ImageEngine, CropWidensToWholePixelsAndKeepsTheFormatItCanWrite) {
    Files f;
    const ImageBytes jpeg = engine().crop(f.jpeg, QRectF(10.4, 20.6, 99.2, 50.1));
    ASSERT_TRUE(jpeg.ok());
    EXPECT_EQ(jpeg.fileExtension, "jpg");
    // The crop runs from 10.4 to 109.6 across and 20.6 to 70.7 down. Widened outwards that is 10
    // to 110 and 20 to 71, so 100 × 51.
    EXPECT_EQ(QImage::fromData(jpeg.bytes).size(), QSize(100, 51));
    const ImageBytes gif = engine().crop(f.gif, QRectF(0, 0, 10, 10));
    ASSERT_TRUE(gif.ok());
    // GIF is not a format the engine writes, so the crop comes out as PNG and the extension says
    // so.
    EXPECT_EQ(gif.fileExtension, "png");
    EXPECT_EQ(QImage::fromData(gif.bytes).size(), QSize(10, 10));
    // Partly outside: cut to the image.
    EXPECT_EQ(QImage::fromData(engine().crop(f.png, QRectF(150, 150, 100, 100)).bytes).size(), QSize(50, 50));
    // A rectangle wholly outside the image leaves nothing to write, which is reported apart from a
    // source that cannot be read.
    EXPECT_EQ(engine().crop(f.png, QRectF(500, 500, 10, 10)).failure, ImageFailure::encode);
    EXPECT_EQ(engine().crop(f.dir.file("missing.png"), QRectF(0, 0, 1, 1)).failure, ImageFailure::unreadable);
}

TEST(ImageEngine, TooLargeForWebPIsAnEncodeFailure) {
    TempDir dir;
    // A 20000 × 1 strip: within libvips, beyond what libwebp takes.
    VipsImage* black = nullptr;
    ASSERT_EQ(vips_black(&black, 20000, 1, "bands", 3, nullptr), 0);
    VipsImage* strip = nullptr;
    ASSERT_EQ(vips_cast_uchar(black, &strip, nullptr), 0);
    const QString path = dir.file("strip.png");
    ASSERT_EQ(vips_image_write_to_file(strip, QFile::encodeName(path).constData(), nullptr), 0);
    g_object_unref(strip);
    g_object_unref(black);
    EXPECT_EQ(engine().convert(path, {ImageFormat::webp, 0.8, std::nullopt, true}).failure,
              ImageFailure::encode);
    // WebP allows at most 16383 pixels a side. Scaling to 4000 first brings the same strip within
    // that, so the resize has to happen before encoding.
    EXPECT_TRUE(engine().convert(path, {ImageFormat::webp, 0.8, 4000, true}).ok());
}

TEST(ImageEngine, RemovesTheBackgroundOfAClearSubject) {
    TempDir dir;
    QImage picture(400, 300, QImage::Format_RGB32);
    QPainter p(&picture);
    p.fillRect(picture.rect(), QColor(200, 205, 210));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 30, 40));
    p.drawEllipse(QPointF(200, 150), 70, 70);
    // The painter is ended before the picture is saved, so that all drawing has reached it.
    p.end();
    const QString path = dir.file("subject.jpg");
    picture.save(path, "JPEG", 95);

    const ImageBytes out = engine().removeBackground(path);
    ASSERT_TRUE(out.ok());
    const QImage cut = QImage::fromData(out.bytes);
    ASSERT_EQ(cut.size(), QSize(400, 300));
    ASSERT_TRUE(cut.hasAlphaChannel());
    // Both points lie inside the disc, at its centre and 50 pixels above it with a radius of 70.
    // Anything over 200 will do, so a slightly soft mask passes, while the corners must be fully
    // clear.
    EXPECT_GT(qAlpha(cut.pixel(200, 150)), 200);
    EXPECT_GT(qAlpha(cut.pixel(200, 100)), 200);
    EXPECT_EQ(qAlpha(cut.pixel(10, 10)), 0);
    EXPECT_EQ(qAlpha(cut.pixel(390, 290)), 0);

    QImage grey(300, 200, QImage::Format_RGB32);
    grey.fill(QColor(128, 128, 128));
    grey.save(dir.file("grey.png"));
    // A uniform picture has nothing to tell from its background, and that is its own failure so
    // the user can be told the reason.
    EXPECT_EQ(engine().removeBackground(dir.file("grey.png")).failure, ImageFailure::noSubject);
    EXPECT_EQ(engine().removeBackground(dir.file("missing.png")).failure, ImageFailure::unreadable);
}
