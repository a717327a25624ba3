/*
 * Reads, shrinks, crops and re-encodes picture files through libvips, writes WebP through libwebp,
 * and cuts a subject out of its background with OpenCV. A path goes in through decode, which may
 * shrink it, or fullSize, which does not; both end in normalized, so later steps get 8-bit sRGB
 * with three or four bands. encode then turns pixels into bytes. libvips objects are owned by
 * Image, while raw pixel buffers are released by hand with g_free. start has to run before other
 * libvips calls, which the constructor sees to. Failures come back as empty values or an
 * ImageFailure.
 */
#include "platform/linux/desktop/VipsImageEngine.h"

#include <QFileInfo>

#include <opencv2/imgproc.hpp>
#include <opencv2/core.hpp>
#include <vips/vips.h>
#include <webp/encode.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

namespace {

// Owns one reference of a libvips image.
class Image {
public:
    Image() = default;
    // Takes over the caller's reference without adding one; null gives an empty Image, which is
    // how a failed libvips load arrives here.
    explicit Image(VipsImage* image) : image_(image) {}
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    Image(Image&& other) noexcept : image_(std::exchange(other.image_, nullptr)) {}
    // The old reference lands in `other` and is released when that object is destroyed.
    Image& operator=(Image&& other) noexcept {
        std::swap(image_, other.image_);
        return *this;
    }
    ~Image() {
        if (image_)
            g_object_unref(image_);
    }
    VipsImage* get() const { return image_; }
    // For libvips output parameters. Use it on an empty Image only: the call overwrites the
    // pointer, and a reference already held would be lost.
    VipsImage** out() { return &image_; }
    explicit operator bool() const { return image_ != nullptr; }

private:
    VipsImage* image_ = nullptr;
};

// libvips must be initialised once per process before other calls into it; call_once also makes a
// second thread wait until that is done.
void start() {
    static std::once_flag once;
    std::call_once(once, [] {
        VIPS_INIT("tallyo");
        // A shelf file may be replaced under the same name; never answer from
        // an earlier read.
        vips_cache_set_max(0);
    });
}

// Clears libvips' per-thread error text, which would otherwise grow.
bool failed() {
    vips_error_clear();
    return false;
}

// Opens the file and reads its header; pixels are decoded when something asks for them, so size
// and metadata queries stay cheap. Sequential access means the pixels could be read from top to
// bottom once, so callers here take nothing but header fields.
Image header(const QString& path) {
    Image image(vips_image_new_from_file(QFile::encodeName(path).constData(), "access",
                                         VIPS_ACCESS_SEQUENTIAL, nullptr));
    if (!image)
        failed();
    return image;
}

// 8-bit sRGB with three bands, or four with alpha.
Image normalized(Image in) {
    if (!in)
        return in;
    Image image = std::move(in);
    if (vips_image_get_interpretation(image.get()) != VIPS_INTERPRETATION_sRGB ||
        vips_image_get_format(image.get()) != VIPS_FORMAT_UCHAR) {
        Image srgb;
        if (vips_colourspace(image.get(), srgb.out(), VIPS_INTERPRETATION_sRGB, nullptr)) {
            failed();
            return {};
        }
        image = std::move(srgb);
    }
    if (vips_image_get_format(image.get()) != VIPS_FORMAT_UCHAR) {
        Image cast;
        if (vips_cast_uchar(image.get(), cast.out(), nullptr)) {
            failed();
            return {};
        }
        image = std::move(cast);
    }
    const int bands = vips_image_get_bands(image.get());
    if (bands != 3 && bands != 4) {
        Image picked;
        // Fewer than three bands cannot be read as RGB and count as a failure; with more than
        // four, the first four are kept, so five bands become bands 0 to 3.
        if (bands < 3 || vips_extract_band(image.get(), picked.out(), 0, "n", 4, nullptr)) {
            failed();
            return {};
        }
        image = std::move(picked);
    }
    return image;
}

int longestSide(const QString& path) {
    const Image image = header(path);
    // The larger side is the same before and after a quarter turn, so orientation can be ignored
    // here. 0 stands for an unreadable file.
    return image ? std::max(vips_image_get_width(image.get()), vips_image_get_height(image.get())) : 0;
}

// Upright and never larger than the image; shrinks while loading where the
// format allows it.
Image decode(const QString& path, std::optional<int> maxSide) {
    const int longest = longestSide(path);
    if (longest < 1)
        return {};
    // With no limit the target is the image's own longest side. A 4000x3000 picture with maxSide
    // 800 gets an 800x800 box and comes out 800x600; with maxSide 9000 the target stays 4000. A
    // limit of 0 or less becomes 1.
    const int target = std::max(1, maxSide ? std::min(*maxSide, longest) : longest);
    Image image;
    // vips_thumbnail applies the orientation tag by default, which is what makes the result
    // upright.
    if (vips_thumbnail(QFile::encodeName(path).constData(), image.out(), target, "height", target, "size",
                       VIPS_SIZE_DOWN, nullptr)) {
        failed();
        return {};
    }
    return normalized(std::move(image));
}

// Loads without shrinking and without the sequential hint, so the pixels can be read in any order.
// The rotation comes before anything else, so the coordinates crop receives refer to the upright
// picture.
Image fullSize(const QString& path) {
    Image loaded(vips_image_new_from_file(QFile::encodeName(path).constData(), nullptr));
    if (!loaded) {
        failed();
        return {};
    }
    Image upright;
    if (vips_autorot(loaded.get(), upright.out(), nullptr)) {
        failed();
        return {};
    }
    return normalized(std::move(upright));
}

// Copies the encoder's output into Qt's memory and then frees the original, so `buffer` must not
// be touched after this call. It has to come from GLib's allocator, as the libvips savers' buffers
// do.
QByteArray take(void* buffer, size_t length) {
    QByteArray bytes(static_cast<const char*>(buffer), qsizetype(length));
    g_free(buffer);
    return bytes;
}

ImageBytes encodeFailure() {
    return {{}, ImageFailure::encode, {}};
}

// Borrows `in` and expects 3 or 4 bands of 8 bits. Only pixels reach libwebp, so the result
// carries no metadata.
ImageBytes encodeWebP(VipsImage* in, double quality) {
    const int width = vips_image_get_width(in);
    const int height = vips_image_get_height(in);
    // libwebp takes int sizes and strides and refuses larger pictures.
    if (width < 1 || height < 1 || width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION ||
        qint64(width) * 4 > INT_MAX)
        return encodeFailure();
    Image rgba;
    // WebPEncodeRGBA reads four bytes per pixel, so RGB input gets an opaque alpha band of 255
    // first.
    if (vips_image_get_bands(in) == 3) {
        if (vips_bandjoin_const1(in, rgba.out(), 255, nullptr)) {
            failed();
            return encodeFailure();
        }
    } else {
        // Image releases a reference in its destructor, so one is added here; otherwise the
        // caller's image would be released twice.
        g_object_ref(in);
        rgba = Image(in);
    }
    size_t size = 0;
    void* pixels = vips_image_write_to_memory(rgba.get(), &size);
    // The encoder trusts width, height and stride, so the buffer must hold exactly width * height
    // * 4 bytes: 100x50 needs 20000. A shorter one would be read past its end.
    if (!pixels || size != size_t(width) * size_t(height) * 4) {
        g_free(pixels);
        failed();
        return encodeFailure();
    }
    // libvips keeps alpha straight, as libwebp wants it: edges keep their colour.
    uint8_t* out = nullptr;
    // Quality runs from 0 to 1 in the options and from 0 to 100 in libwebp, so 0.92 becomes 92.
    const size_t written = WebPEncodeRGBA(static_cast<const uint8_t*>(pixels), width, height, width * 4,
                                          float(std::clamp(quality, 0.0, 1.0) * 100.0), &out);
    g_free(pixels);
    if (written < 1 || !out) {
        WebPFree(out);
        return encodeFailure();
    }
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(written));
    WebPFree(out);
    return {bytes, {}, {}};
}

// Borrows `in` and works on an image of its own, made by flattening or copying, because the
// orientation tag is changed below and metadata of an image others may hold must not be altered.
ImageBytes encode(VipsImage* in, const ImageOptions& options) {
    if (options.format == ImageFormat::webp)
        return encodeWebP(in, options.quality);
    Image image;
    if (options.format == ImageFormat::jpeg && vips_image_hasalpha(in)) {
        // JPEG has no transparency: what was see-through becomes white.
        VipsArrayDouble* white = vips_array_double_newv(3, 255.0, 255.0, 255.0);
        const int result = vips_flatten(in, image.out(), "background", white, nullptr);
        vips_area_unref(VIPS_AREA(white));
        if (result) {
            failed();
            return encodeFailure();
        }
    } else if (vips_copy(in, image.out(), nullptr)) {
        failed();
        return encodeFailure();
    }
    // The pixels are upright already.
    vips_image_set_int(image.get(), VIPS_META_ORIENTATION, 1);
    const gboolean strip = options.stripMetadata;
    // Rounded and held to 1..100, so 0.8 gives 80 and 0 gives 1. PNG and TIFF are saved without
    // it.
    const int q = std::clamp(int(std::lround(options.quality * 100.0)), 1, 100);
    void* buffer = nullptr;
    size_t length = 0;
    // Starts as a failure, so a format that reaches no saver in the switch ends in the error
    // branch.
    int result = -1;
    switch (options.format) {
    case ImageFormat::jpeg:
        result = vips_jpegsave_buffer(image.get(), &buffer, &length, "Q", q, "strip", strip, nullptr);
        break;
    case ImageFormat::png:
        result = vips_pngsave_buffer(image.get(), &buffer, &length, "strip", strip, nullptr);
        break;
    case ImageFormat::tiff:
        result = vips_tiffsave_buffer(image.get(), &buffer, &length, "strip", strip, nullptr);
        break;
    case ImageFormat::heic:
        result = vips_heifsave_buffer(image.get(), &buffer, &length, "Q", q, "compression",
                                      VIPS_FOREIGN_HEIF_COMPRESSION_HEVC, "strip", strip, nullptr);
        break;
    case ImageFormat::avif:
        result = vips_heifsave_buffer(image.get(), &buffer, &length, "Q", q, "compression",
                                      VIPS_FOREIGN_HEIF_COMPRESSION_AV1, "strip", strip, nullptr);
        break;
    // WebP has already returned at the top; the case is here to keep the switch complete.
    case ImageFormat::webp:
        break;
    }
    if (result || !buffer || length == 0) {
        g_free(buffer);
        failed();
        return encodeFailure();
    }
    return {take(buffer, length), {}, {}};
}

// Recognises the format by the loader libvips picked from the file's content, not by the file
// name. Loader names begin with the format, such as "jpegload". Formats outside this list, GIF
// among them, give nullopt.
std::optional<ImageFormat> formatOf(VipsImage* image) {
    const char* loader = nullptr;
    // Asking for the type first avoids an error message from libvips when the field is absent.
    if (vips_image_get_typeof(image, VIPS_META_LOADER) == 0 ||
        vips_image_get_string(image, VIPS_META_LOADER, &loader) || !loader)
        return std::nullopt;
    const QByteArray name(loader);
    if (name.startsWith("jpeg"))
        return ImageFormat::jpeg;
    if (name.startsWith("png"))
        return ImageFormat::png;
    if (name.startsWith("webp"))
        return ImageFormat::webp;
    if (name.startsWith("tiff"))
        return ImageFormat::tiff;
    // HEIC and AVIF share one loader, so the compression field tells them apart: "av1" means AVIF,
    // and anything else, a missing field included, counts as HEIC.
    if (name.startsWith("heif")) {
        const char* compression = nullptr;
        if (vips_image_get_typeof(image, "heif-compression") &&
            !vips_image_get_string(image, "heif-compression", &compression) && compression &&
            QByteArray(compression) == "av1")
            return ImageFormat::avif;
        return ImageFormat::heic;
    }
    return std::nullopt;
}

// Looks an operation up by its libvips nickname. Optional loaders are registered only when libvips
// was built with them or finds their module, so the answer depends on the installation.
bool hasOperation(const char* name) {
    start();
    return vips_type_find("VipsOperation", name) != 0;
}

// An RGB(A) image as OpenCV's BGR.
cv::Mat toBgr(const cv::Mat& rgba) {
    cv::Mat bgr;
    cv::cvtColor(rgba, bgr, rgba.channels() == 4 ? cv::COLOR_RGBA2BGR : cv::COLOR_RGB2BGR);
    return bgr;
}

// Where the eye goes in `bgr`, 0..1 at its size (the spectral residual of Hou
// and Zhang: what the log spectrum holds beyond its local average). Written
// on OpenCV's core, whose contrib saliency module brings in a hundred
// megabytes of packages for these few lines.
cv::Mat spectralResidualSaliency(const cv::Mat& bgr) {
    if (bgr.empty())
        return {};
    // The analysis runs at 64x64 whatever the picture's shape; the map is stretched back to the
    // picture's size at the end.
    const cv::Size side(64, 64);
    cv::Mat grey, small;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    cv::resize(grey, small, side, 0, 0, cv::INTER_LINEAR_EXACT);
    cv::Mat planes[] = {cv::Mat_<double>(small), cv::Mat::zeros(side, CV_64F)};
    cv::Mat spectrum;
    cv::merge(planes, 2, spectrum);
    cv::dft(spectrum, spectrum);
    cv::split(spectrum, planes);
    cv::Mat magnitude, phase;
    cv::cartToPolar(planes[0], planes[1], magnitude, phase);
    cv::Mat logAmplitude, smoothed;
    // The tiny offset keeps the logarithm finite where a frequency has zero magnitude.
    cv::log(magnitude + 1e-12, logAmplitude);
    cv::blur(logAmplitude, smoothed, cv::Size(3, 3));
    cv::exp(logAmplitude - smoothed, magnitude);
    // The residual replaces the magnitudes while the original phase is kept, since the phase holds
    // where things are in the picture.
    cv::polarToCart(magnitude, phase, planes[0], planes[1]);
    cv::merge(planes, 2, spectrum);
    // The inverse transform is left unscaled; the division by the maximum further down removes a
    // constant factor anyway.
    cv::dft(spectrum, spectrum, cv::DFT_INVERSE);
    cv::split(spectrum, planes);
    cv::magnitude(planes[0], planes[1], magnitude);
    cv::GaussianBlur(magnitude, magnitude, cv::Size(5, 5), 8);
    magnitude = magnitude.mul(magnitude);
    double low = 0, high = 0;
    cv::minMaxLoc(magnitude, &low, &high);
    // Written as a negation so that NaN is refused too, along with an all-zero map that would lead
    // to a division by zero.
    if (!(high > 0))
        return {};
    cv::Mat map;
    cv::Mat(magnitude / high).convertTo(map, CV_32F);
    cv::resize(map, map, bgr.size(), 0, 0, cv::INTER_LINEAR);
    return map;
}

// The subject's mask at the size of `bgr`: saliency finds where it is and
// seeds GrabCut, which finds its outline. Empty when there is no subject.
cv::Mat subjectMask(const cv::Mat& bgr) {
    cv::Mat map = spectralResidualSaliency(bgr);
    if (map.empty())
        return {};
    map.convertTo(map, CV_32F);
    cv::patchNaNs(map, 0);
    double low = 0, high = 0;
    cv::minMaxLoc(map, &low, &high);
    // A nearly flat map has no peak to follow, and the stretch below would divide by a range close
    // to zero.
    if (!(high > 1e-6) || high - low < 1e-6)
        return {};
    cv::Mat map8;
    // Stretches low..high to 0..255. With low 0.2 and high 0.7 the factor is 510 and the offset
    // -102, so 0.2 maps to 0 and 0.7 to 255.
    map.convertTo(map8, CV_8U, 255.0 / (high - low), -low * 255.0 / (high - low));
    // The blur grows with the picture and merges nearby peaks into one area: 640 columns give a
    // sigma of 8, and 160 or fewer give 2.
    cv::GaussianBlur(map8, map8, cv::Size(0, 0), std::max(2.0, map8.cols / 80.0));
    cv::Mat salient;
    // Otsu's method picks the threshold from the histogram, so the 0 passed here is ignored.
    cv::threshold(map8, salient, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    const double share = cv::countNonZero(salient) / double(salient.total());
    // Nothing stands out, or everything does.
    if (share < 0.003 || share > 0.9)
        return {};
    cv::Rect box = cv::boundingRect(salient);
    // Leaves room for parts of the subject that saliency missed. A box 80 wide gets 12 on each
    // side and becomes 104; the intersection then cuts off what lies outside the picture.
    const int marginX = box.width / 8 + 2, marginY = box.height / 8 + 2;
    box = cv::Rect(box.x - marginX, box.y - marginY, box.width + 2 * marginX, box.height + 2 * marginY) &
          cv::Rect(0, 0, bgr.cols, bgr.rows);
    // Outside the salient box is background; inside, GrabCut decides.
    cv::Mat mask(bgr.size(), CV_8U, cv::Scalar(cv::GC_BGD));
    mask(box).setTo(cv::Scalar(cv::GC_PR_FGD));
    if (box.area() >= int(bgr.total()))
        mask.row(0).setTo(cv::Scalar(cv::GC_BGD)); // GrabCut needs some certain background
    cv::Mat background, foreground;
    try {
        // Four iterations, started from the mask. GrabCut writes its verdict back into `mask`,
        // which is read below.
        cv::grabCut(bgr, mask, box, background, foreground, 4, cv::GC_INIT_WITH_MASK);
    } catch (const cv::Exception&) {
        // Returning an empty mask lets removeBackground free its pixel buffer and report
        // noSubject, where an exception would skip both.
        return {};
    }
    // Comparisons yield 0 or 255, so the result can serve directly as an alpha channel.
    cv::Mat subject = (mask == cv::GC_FGD) | (mask == cv::GC_PR_FGD);
    const double kept = cv::countNonZero(subject) / double(subject.total());
    // An outline covering almost nothing or almost the whole picture is not a usable subject. At
    // 640x480 the lower bound is about 307 pixels.
    if (kept < 0.001 || kept > 0.97)
        return {};
    return subject;
}

} // namespace

VipsImageEngine::VipsImageEngine() {
    start();
}

// Tests the encoders on first use and remembers the answer for the engine's life. If the sample
// cannot be made, the list stays empty, because call_once does not run again after a normal
// return. WebP is not listed, since it goes through libwebp; crop allows for it separately.
QList<ImageFormat> VipsImageEngine::codecWritable() {
    std::call_once(writableOnce_, [this] {
        // Only a real encode tells: libheif may be built without an encoder.
        Image black;
        if (vips_black(black.out(), 8, 8, "bands", 3, nullptr)) {
            failed();
            return;
        }
        Image sample;
        if (vips_cast_uchar(black.get(), sample.out(), nullptr)) {
            failed();
            return;
        }
        vips_image_set_int(sample.get(), "interpretation", VIPS_INTERPRETATION_sRGB);
        for (ImageFormat format :
             {ImageFormat::jpeg, ImageFormat::png, ImageFormat::heic, ImageFormat::avif, ImageFormat::tiff})
            if (encode(sample.get(), {format, 0.8, std::nullopt, true}).ok())
                writable_.append(format);
    });
    return writable_;
}

// Expects the suffix in lower case and without a dot: "jpg" matches, "JPG" and ".jpg" do not.
bool VipsImageEngine::readsExtension(const QString& suffix) {
    static const QStringList builtIn{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe"),
                                     QStringLiteral("png"), QStringLiteral("webp"), QStringLiteral("gif"),
                                     QStringLiteral("tif"), QStringLiteral("tiff")};
    if (builtIn.contains(suffix))
        return true;
    if (suffix == u"heic" || suffix == u"heif" || suffix == u"avif")
        return hasOperation("heifload");
    if (suffix == u"svg")
        return hasOperation("svgload");
    if (suffix == u"jxl")
        return hasOperation("jxlload");
    if (suffix == u"jp2")
        return hasOperation("jp2kload");
    return false;
}

std::optional<ImageInfo> VipsImageEngine::info(const QString& path) {
    const Image image = header(path);
    if (!image)
        return std::nullopt;
    ImageInfo info;
    info.width = vips_image_get_width(image.get());
    info.height = vips_image_get_height(image.get());
    int orientation = 1;
    if (vips_image_get_typeof(image.get(), VIPS_META_ORIENTATION) &&
        !vips_image_get_int(image.get(), VIPS_META_ORIENTATION, &orientation) && orientation > 4)
        std::swap(info.width, info.height);
    info.hasAlpha = vips_image_hasalpha(image.get());
    info.format = formatOf(image.get());
    info.bytes = QFileInfo(path).size();
    return info;
}

QImage VipsImageEngine::load(const QString& path, std::optional<int> maxSide) {
    const Image image = decode(path, maxSide);
    if (!image)
        return {};
    size_t size = 0;
    void* pixels = vips_image_write_to_memory(image.get(), &size);
    if (!pixels) {
        failed();
        return {};
    }
    const int width = vips_image_get_width(image.get());
    const int height = vips_image_get_height(image.get());
    const int bands = vips_image_get_bands(image.get());
    // The rows are packed, so the stride must be given: five RGB pixels take 15 bytes, where
    // QImage would otherwise assume rows padded to 16.
    const QImage view(static_cast<const uchar*>(pixels), width, height, qsizetype(width) * bands,
                      bands == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    // The view only points into `pixels`, so a deep copy has to exist before the buffer is freed.
    QImage copy = view.copy();
    g_free(pixels);
    return copy;
}

ImageBytes VipsImageEngine::convert(const QString& path, const ImageOptions& options) {
    const Image image = decode(path, options.maxSide);
    if (!image)
        return {{}, ImageFailure::unreadable, {}};
    return encode(image.get(), options);
}

// `rect` is in pixels of the upright, full-size picture. The result keeps the source's format when
// that can be written and falls back to PNG otherwise, for a GIF for instance; fileExtension tells
// the caller which it was, and is set on success only.
ImageBytes VipsImageEngine::crop(const QString& path, const QRectF& rect) {
    const Image image = fullSize(path);
    if (!image)
        return {{}, ImageFailure::unreadable, {}};
    const int width = vips_image_get_width(image.get());
    const int height = vips_image_get_height(image.get());
    // Widened to whole pixels, then kept inside the image.
    const int left = std::max(0, int(std::floor(rect.left())));
    const int top = std::max(0, int(std::floor(rect.top())));
    const int right = std::min(width, int(std::ceil(rect.right())));
    const int bottom = std::min(height, int(std::ceil(rect.bottom())));
    if (!rect.isValid() || right <= left || bottom <= top)
        return encodeFailure();
    Image cut;
    if (vips_extract_area(image.get(), cut.out(), left, top, right - left, bottom - top, nullptr)) {
        failed();
        return encodeFailure();
    }
    ImageFormat format = ImageFormat::png;
    if (const auto probed = info(path);
        probed && probed->format &&
        (*probed->format == ImageFormat::webp || codecWritable().contains(*probed->format)))
        format = *probed->format;
    ImageBytes bytes = encode(cut.get(), {format, 0.92, std::nullopt, true});
    if (bytes.ok())
        bytes.fileExtension = imageFileExtension(format);
    return bytes;
}

// Gets a mask from a reduced copy, turns it into alpha for the full-size pixels and returns a PNG,
// since the result needs transparency.
ImageBytes VipsImageEngine::removeBackground(const QString& path) {
    const Image image = fullSize(path);
    if (!image)
        return {{}, ImageFailure::unreadable, {}};
    const int width = vips_image_get_width(image.get());
    const int height = vips_image_get_height(image.get());
    const int bands = vips_image_get_bands(image.get());
    size_t size = 0;
    void* pixels = vips_image_write_to_memory(image.get(), &size);
    if (!pixels) {
        failed();
        return {{}, ImageFailure::unreadable, {}};
    }
    // Borrows `pixels` without copying, so `source` must not be read once that buffer is freed.
    const cv::Mat source(height, width, bands == 4 ? CV_8UC4 : CV_8UC3, pixels);
    // The mask is found on a small copy and scaled up to the full image.
    const double scale = std::min(1.0, 640.0 / std::max(width, height));
    cv::Mat small;
    cv::resize(source, small, cv::Size(std::max(1, int(width * scale)), std::max(1, int(height * scale))), 0,
               0, cv::INTER_AREA);
    const cv::Mat subject = subjectMask(toBgr(small));
    if (subject.empty()) {
        g_free(pixels);
        return {{}, ImageFailure::noSubject, {}};
    }
    cv::Mat alpha;
    // Linear scaling of the 0/255 mask gives in-between values at its border, hence soft edges.
    cv::resize(subject, alpha, source.size(), 0, 0, cv::INTER_LINEAR);
    cv::Mat rgba;
    if (bands == 4) {
        rgba = source.clone();
        std::vector<cv::Mat> channels;
        cv::split(rgba, channels);
        // Taking the smaller value keeps existing transparency: alpha 100 under a mask of 255
        // stays 100, and under a mask of 0 it becomes 0.
        cv::min(channels[3], alpha, channels[3]);
        cv::merge(channels, rgba);
    } else {
        std::vector<cv::Mat> channels;
        cv::split(source, channels);
        channels.push_back(alpha);
        cv::merge(channels, rgba);
    }
    // `rgba` has its own storage by now, so the source buffer can go.
    g_free(pixels);
    Image cutOut(
        vips_image_new_from_memory_copy(rgba.data, rgba.total() * 4, width, height, 4, VIPS_FORMAT_UCHAR));
    if (!cutOut) {
        failed();
        return encodeFailure();
    }
    vips_image_set_int(cutOut.get(), "interpretation", VIPS_INTERPRETATION_sRGB);
    return encode(cutOut.get(), {ImageFormat::png, 1.0, std::nullopt, true});
}

// Found by name once the program loads the image library.
extern "C" Q_DECL_EXPORT ImageEngine* tallyo_desktop_image_engine() {
    // Built on the first call and owned by this function; callers must not delete the pointer.
    static VipsImageEngine engine;
    return &engine;
}
