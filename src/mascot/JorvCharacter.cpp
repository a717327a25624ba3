#include "mascot/JorvCharacter.h"

#include "mascot/JorvParts.h"
#include "ui/Paint.h"

#include <QFont>
#include <QHash>
#include <QLocale>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifdef __x86_64__
#include <immintrin.h>
#endif
#include <utility>

namespace JorvCharacter {

namespace {

// --- the label cache ----------------------------------------------------------

QHash<QString, Label>& labelCache() {
    // Kept until the process ends: its layouts must not be torn down after
    // the application's font machinery is gone.
    static auto* cache = new QHash<QString, Label>();
    return *cache;
}

} // namespace

// --- still and moving parts ---------------------------------------------------

namespace {

// x × a / 255 in each 8-bit channel, rounded as the raster painter rounds it.
inline QRgb byteMul(QRgb x, uint a) {
    quint64 t = ((quint64(x) | (quint64(x) << 24)) & 0x00ff00ff00ff00ffULL) * a;
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffULL) + 0x0080008000800080ULL) >> 8;
    t &= 0x00ff00ff00ff00ffULL;
    return QRgb(t) | QRgb(t >> 24);
}

// One line of source over: d = s + d × (255 − alpha of s). An opaque source
// pixel gives itself and a clear one leaves d as it was, exactly, so no pixel
// needs a branch.
#ifdef __x86_64__
// d × (255 − the alpha of the pixel in `pixels`) per 16-bit channel: within
// each 128-bit lane, bytes 6 and 14 hold the alphas of its two pixels.
__attribute__((target("avx2"))) inline __m256i mulInverseAlpha(__m256i colour, __m256i pixels) {
    const __m256i alphas = _mm256_set_epi8(-1, 14, -1, 14, -1, 14, -1, 14, -1, 6, -1, 6, -1, 6, -1, 6, -1, 14,
                                           -1, 14, -1, 14, -1, 14, -1, 6, -1, 6, -1, 6, -1, 6);
    const __m256i inverse = _mm256_sub_epi16(_mm256_set1_epi16(255), _mm256_shuffle_epi8(pixels, alphas));
    __m256i t = _mm256_mullo_epi16(colour, inverse);
    t = _mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), _mm256_set1_epi16(0x80));
    return _mm256_srli_epi16(t, 8);
}

// Eight pixels at a time where the processor can.
__attribute__((target("avx2"))) int blendLineAvx2(QRgb* d, const QRgb* s, int n) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opaque = _mm256_set1_epi32(int(0xff000000u));
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
        if (_mm256_testz_si256(src, src))
            continue;
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(src, opaque), opaque)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), src);
            continue;
        }
        const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
        const __m256i low = mulInverseAlpha(_mm256_unpacklo_epi8(dst, zero), _mm256_unpacklo_epi8(src, zero));
        const __m256i high =
            mulInverseAlpha(_mm256_unpackhi_epi8(dst, zero), _mm256_unpackhi_epi8(src, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x),
                            _mm256_add_epi32(src, _mm256_packus_epi16(low, high)));
    }
    return x;
}

const bool hasAvx2 = __builtin_cpu_supports("avx2");
#endif

void blendLine(QRgb* d, const QRgb* s, int n) {
    int x = 0;
#ifdef __x86_64__
    if (hasAvx2)
        x = blendLineAvx2(d, s, n);
#endif
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i half = _mm_set1_epi16(0x80);
    const auto mul = [&](__m128i colour, __m128i alpha) {
        __m128i t = _mm_mullo_epi16(colour, alpha);
        t = _mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), half);
        return _mm_srli_epi16(t, 8);
    };
    const __m128i opaque = _mm_set1_epi32(int(0xff000000u));
    for (; x + 4 <= n; x += 4) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(src, zero)) == 0xffff)
            continue;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(src, opaque), opaque)) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), src);
            continue;
        }
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
        // The alpha of each source pixel in all four of its 16-bit lanes.
        const auto inverse = [&](__m128i pixels) {
            __m128i a = _mm_shufflelo_epi16(pixels, _MM_SHUFFLE(3, 3, 3, 3));
            a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
            return _mm_sub_epi16(full, a);
        };
        const __m128i low = mul(_mm_unpacklo_epi8(dst, zero), inverse(_mm_unpacklo_epi8(src, zero)));
        const __m128i high = mul(_mm_unpackhi_epi8(dst, zero), inverse(_mm_unpackhi_epi8(src, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_add_epi32(src, _mm_packus_epi16(low, high)));
    }
#endif
    for (; x < n; ++x)
        d[x] = s[x] + byteMul(d[x], 255 - qAlpha(s[x]));
}

} // namespace

void composite(QImage& target, const PartImage& part) {
    const QImage& source = part.image;
    if (source.isNull())
        return;
    const QRect box = QRect(part.offset, source.size()).intersected(target.rect());
    if (box.isEmpty())
        return;
    // Once: bits() detaches, which the painter on the target has done already.
    const qsizetype targetStride = target.bytesPerLine();
    const qsizetype sourceStride = source.bytesPerLine();
    uchar* d = target.bits() + box.top() * targetStride + box.left() * qsizetype(sizeof(QRgb));
    const uchar* s = source.constBits() + (box.top() - part.offset.y()) * sourceStride +
                     (box.left() - part.offset.x()) * qsizetype(sizeof(QRgb));
    for (int y = 0; y < box.height(); ++y, d += targetStride, s += sourceStride)
        blendLine(reinterpret_cast<QRgb*>(d), reinterpret_cast<const QRgb*>(s), box.width());
}

bool Composition::sameParts(const Composition& other) const {
    return std::equal(parts.cbegin(), parts.cend(), other.parts.cbegin(), other.parts.cend(),
                      [](const PartImage& a, const PartImage& b) { return a.id == b.id && a.offset == b.offset; });
}

double animationTime(const QDateTime& moment) {
    static const qint64 referenceMSecs =
        QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    return double(moment.toMSecsSinceEpoch() - referenceMSecs) / 1000.0;
}

QRectF canvasRect(const QRectF& bounds) {
    const double s = std::min(bounds.width() / canvasWidth, bounds.height() / canvasHeight);
    return QRectF(bounds.center().x() - canvasWidth / 2 * s, bounds.bottom() - canvasHeight * s,
                  canvasWidth * s, canvasHeight * s);
}

namespace {

// Only a resting cat comes back to the same few poses: a walking or
// stretching one changes its whole outline, and a happy or swatting one is
// over within two seconds.
bool resting(JorvMood mood) {
    return mood == JorvMood::sleeping || mood == JorvMood::typing || mood == JorvMood::peeking ||
           mood == JorvMood::confused;
}

// The frame's image when the painter paints on one the part stage can blend into.
QImage* stageTarget(QPainter& p) {
    auto* target =
        p.device() && p.device()->devType() == QInternal::Image ? static_cast<QImage*>(p.device()) : nullptr;
    return target && target->format() == QImage::Format_ARGB32_Premultiplied ? target : nullptr;
}

StillParts::Key stageKey(const JorvCoat& coat, const Frame& frame, const QRectF& bounds, const QImage& target) {
    return StillParts::Key{coat,   frame.mood,    frame.facingRight,           frame.masked, frame.prop,
                           bounds, target.size(), target.devicePixelRatio()};
}

// The pose of the mood and the scene prop, on the canvas as the painter
// (or, listing, the stage) has it; sx is −1 for a mirrored canvas.
void drawPose(QPainter& p, const JorvCoat& coat, const Frame& frame, double sx) {
    const double lookX = frame.look.x() * sx;
    const double lookY = frame.look.y();
    switch (frame.mood) {
    case JorvMood::sleeping:
        drawSleeping(p, coat, frame.masked, frame.t, sx);
        break;
    case JorvMood::walking:
        drawWalking(p, coat, frame.masked, frame.t, lookX, lookY);
        break;
    case JorvMood::held:
        // Swings from the top centre while it is carried.
        p.translate(24, 2);
        rotate(p, 0.13 * std::sin(3.2 * frame.t));
        p.translate(-24, -2);
        drawSeated(p, frame.mood, coat, frame.masked, frame.t, lookX, lookY, sx);
        break;
    default:
        drawSeated(p, frame.mood, coat, frame.masked, frame.t, lookX, lookY, sx);
        break;
    }
    drawProp(p, frame.prop, frame.mood, frame.t);
}

} // namespace

void drawSprite(QPainter& p, const QRectF& bounds, const JorvCoat& coat, const Frame& frame,
                StillParts* still, MovingParts* moving, Composition* composition, bool blend) {
    // Nothing drawn is a clear frame of no parts; the stage lists the parts
    // over those of the composition's last frame.
    if (composition)
        composition->complete = true;
    const QRectF canvas = canvasRect(bounds);
    if (frame.mood == JorvMood::hidden || !(canvas.width() > 0)) {
        if (composition)
            composition->parts.clear();
        return;
    }
    const double s = canvas.width() / canvasWidth;
    // A held cat swings as a whole: nothing of it stands still.
    std::optional<Stage> stage;
    QImage* const target = stageTarget(p);
    if (still && target && frame.mood != JorvMood::held && p.worldTransform().isIdentity()) {
        stage.emplace(*target, p.renderHints() | QPainter::Antialiasing, *still,
                      resting(frame.mood) ? moving : nullptr, stageKey(coat, frame, bounds, *target), composition,
                      blend);
    } else if (composition) {
        composition->parts.clear();
        composition->complete = false;
    }
    Stage* const outer = std::exchange(currentStage, stage ? &*stage : nullptr);
    p.save();
    p.translate(canvas.topLeft());
    p.scale(s, s);
    // Ears of a hopping cat, hearts, the "?" and the campfire's glow reach past
    // the canvas; the cat looks the same in a view of any shape.
    const QRectF clip(0, 0, canvasWidth, canvasHeight);
    if (stage) {
        stage->setClip(p.worldTransform(), clip);
        // Every part of a resting cat comes from the caches (what does not
        // says so with drawingDirectly); the others draw on the painter.
        if (!stage->movesCached())
            (void)stage->preparePainter(p);
    } else {
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRect(clip, Qt::IntersectClip);
    }
    double sx = 1;
    if (!frame.facingRight) {
        p.translate(canvasWidth, 0);
        p.scale(-1, 1);
        sx = -1;
    }
    drawPose(p, coat, frame, sx);
    if (stage)
        stage->finish();
    p.restore();
    currentStage = outer;
}

bool listParts(QPainter& p, const QRectF& bounds, const JorvCoat& coat, const Frame& frame, StillParts& still,
               MovingParts& moving, Composition& composition, bool blend) {
    // Nothing drawn is a clear frame of no parts, as the walk finds it.
    composition.complete = true;
    const QRectF canvas = canvasRect(bounds);
    if (frame.mood == JorvMood::hidden || !(canvas.width() > 0)) {
        composition.parts.clear();
        return true;
    }
    QImage* const target = stageTarget(p);
    if (!target || !resting(frame.mood) || !p.worldTransform().isIdentity()) {
        composition.parts.clear();
        composition.complete = false;
        return false;
    }
    // The walk's canvas, for the moving parts' scale; the painter is not touched.
    const double s = canvas.width() / canvasWidth;
    QTransform transform = QTransform::fromTranslate(canvas.left(), canvas.top());
    transform.scale(s, s);
    Stage stage(*target, p.renderHints() | QPainter::Antialiasing, still, &moving,
                stageKey(coat, frame, bounds, *target), &composition, false, true);
    stage.setClip(transform, QRectF(0, 0, canvasWidth, canvasHeight));
    if (!stage.missed()) {
        Stage* const outer = std::exchange(currentStage, &stage);
        drawPose(p, coat, frame, frame.facingRight ? 1 : -1);
        currentStage = outer;
    }
    if (stage.missed()) {
        composition.parts.clear();
        composition.complete = false;
        return false;
    }
    stage.finish();
    if (blend) {
        for (const PartImage& part : composition.parts)
            composite(*target, part);
    }
    return true;
}

// --- labels --------------------------------------------------------------------------

QString labelKey(const QString& text, double size) {
    QString number = QString::number(size, 'g', QLocale::FloatingPointShortest);
    if (!number.contains(u'.') && !number.contains(u'e') && std::isfinite(size))
        number += QStringLiteral(".0");
    return text + u'|' + number;
}

std::optional<Label> cachedLabel(const QString& key) {
    const auto& cache = labelCache();
    const auto it = cache.constFind(key);
    if (it == cache.constEnd())
        return std::nullopt;
    return *it;
}

Label label(const QString& text, const QString& key, double size) {
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setWeight(QFont::ExtraBold);

    auto layout = std::make_shared<QTextLayout>(text, font);
    QTextCharFormat format;
    format.setForeground(whiteAt(0.92));
    layout->setFormats({QTextLayout::FormatRange{0, int(text.size()), format}});
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        line.setNumColumns(int(text.size())); // one line holding the whole text
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    const QSizeF measured = line.isValid() ? QSizeF(line.naturalTextWidth(), line.height()) : QSizeF();

    auto& cache = labelCache();
    cache.insert(key, Label{std::move(layout), measured});
    return cache.value(key);
}

} // namespace JorvCharacter
