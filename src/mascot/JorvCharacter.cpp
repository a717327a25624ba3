#include "mascot/JorvCharacter.h"
#include "ui/Paint.h"

#include <QFont>
#include <QHash>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QRadialGradient>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <cmath>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifdef __x86_64__
#include <immintrin.h>
#endif
#include <initializer_list>
#include <tuple>
#include <utility>

namespace JorvCharacter {

namespace {

constexpr double pi = M_PI;

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// A moving part's rounded values can take a fading alpha a hair past its end.
QColor srgb(double r, double g, double b, double a = 1.0) {
    return QColor::fromRgbF(float(r), float(g), float(b), float(std::clamp(a, 0.0, 1.0)));
}

QColor hex(const char* text) {
    return coatColor(QString::fromLatin1(text));
}

// Fills follow the non-zero winding rule throughout.
QPainterPath newPath() {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    return path;
}

QPainterPath ellipse(double x, double y, double w, double h) {
    QPainterPath path = newPath();
    path.addEllipse(QRectF(x, y, w, h));
    return path;
}

QPainterPath ellipseAround(QPointF centre, double w, double h) {
    return ellipse(centre.x() - w / 2, centre.y() - h / 2, w, h);
}

QPainterPath roundedRect(double x, double y, double w, double h, double radius) {
    QPainterPath path = newPath();
    path.addRoundedRect(QRectF(x, y, w, h), radius, radius);
    return path;
}

QPainterPath segment(QPointF a, QPointF b) {
    QPainterPath path = newPath();
    path.moveTo(a);
    path.lineTo(b);
    return path;
}

void stroke(QPainter& p, const QPainterPath& path, const QColor& color, double width) {
    p.strokePath(path, QPen(QBrush(color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// Colours evenly spaced from `from` to `to`, padded beyond both ends.
QLinearGradient linear(QPointF from, QPointF to, std::initializer_list<QColor> colors) {
    QLinearGradient gradient(from, to);
    const int n = int(colors.size());
    int i = 0;
    for (const QColor& c : colors)
        gradient.setColorAt(n == 1 ? 0.0 : double(i++) / (n - 1), c);
    return gradient;
}

QLinearGradient vertical(double y0, double y1, std::initializer_list<QColor> colors) {
    return linear(QPointF(0, y0), QPointF(0, y1), colors);
}

// A gradient between a start circle of radius 0 at `focal` and an end circle
// around `centre`.
QRadialGradient radial(QPointF focal, QPointF centre, double radius) {
    return QRadialGradient(centre, radius, focal);
}

// A radial gradient that paints only inside its end circle.
void paintGlow(QPainter& p, QPointF centre, double radius, const QColor& inner) {
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0, inner);
    gradient.setColorAt(1, Qt::transparent);
    p.fillPath(ellipseAround(centre, 2 * radius, 2 * radius), gradient);
}

void rotate(QPainter& p, double radians) {
    p.rotate(qRadiansToDegrees(radians));
}

double frac(double x) {
    return x - std::floor(x);
}

QColor pointsOr(const JorvCoat& coat, const QColor& fallback) {
    return coat.points.value_or(fallback);
}

// `from` moved `fraction` of the way toward `to`.
QColor blend(const QColor& from, const QColor& to, double fraction) {
    const auto mix = [fraction](float a, float b) { return float(a + (b - a) * fraction); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

// A closed star polygon of n + 1 points (the last repeats the first) around a
// centre, alternating between the full radius and `inner` of it.
QPainterPath ruff(QPointF centre, int n, double inner, double rx, double ry) {
    QPainterPath path = newPath();
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * pi * i / n;
        const double r = i % 2 == 0 ? 1.0 : inner;
        const QPointF point(centre.x() + rx * r * std::cos(a), centre.y() + ry * r * std::sin(a));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

// --- the tail's curve -------------------------------------------------------

struct Cubic {
    QPointF p0, p1, p2, p3;

    QPointF at(double u) const {
        const double v = 1 - u;
        return v * v * v * p0 + 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u * p3;
    }
    QPointF derivative(double u) const {
        const double v = 1 - u;
        return 3 * v * v * (p1 - p0) + 6 * u * v * (p2 - p1) + 3 * u * u * (p3 - p2);
    }
    QPointF normal(double u) const {
        const QPointF d = derivative(u);
        const double length = std::max(std::hypot(d.x(), d.y()), 0.001);
        return QPointF(-d.y(), d.x()) / length;
    }
};

// 19 left edge points from u0 to u1, then the 19 right ones back; the half
// width at u is halfWidth(u).
template <class HalfWidth> QPolygonF band(const Cubic& c, double u0, double u1, HalfWidth halfWidth) {
    QPolygonF left, right;
    for (int i = 0; i <= 18; ++i) {
        const double u = u0 + (u1 - u0) * i / 18.0;
        const QPointF point = c.at(u);
        const QPointF offset = halfWidth(u) * c.normal(u);
        left << point + offset;
        right << point - offset;
    }
    for (auto it = right.crbegin(); it != right.crend(); ++it)
        left << *it;
    return left;
}

QPainterPath closedPath(const QPolygonF& polygon) {
    QPainterPath path = newPath();
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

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

// One value a moving part is drawn with: `reach` is how far (canvas units of
// the part's painter) one unit of it moves the part's farthest point, `fade`
// how much alpha one unit of it changes. Both zero: a choice, used exactly.
struct Motion {
    double value = 0;
    double reach = 0;
    double fade = 0;
};

// The frame being drawn with the part caches. Parts are numbered in drawing
// order, which depends only on the cache key.
class Stage {
public:
    Stage(QImage& target, QPainter::RenderHints hints, StillParts& still, MovingParts* moving,
          const StillParts::Key& key)
        : target_(target), still_(still), moving_(moving), hints_(hints) {
        if (still_.key_ != key) {
            still_.key_ = key;
            still_.images_.clear();
        }
        if (moving_ && moving_->key_ != key) {
            moving_->key_ = key;
            moving_->images_.clear();
        }
    }

    // The clip every part is drawn inside: `rect` under `transform`.
    void setClip(const QTransform& transform, const QRectF& rect) {
        clipTransform_ = transform;
        clipRect_ = rect;
    }

    bool movesCached() const { return moving_ != nullptr; }

    // The frame's own painter is clipped and antialiased only when something
    // draws on it directly: the parts are rendered with their own clip and
    // hints, and blended in.
    void preparePainter(QPainter& p) {
        if (painterPrepared_)
            return;
        painterPrepared_ = true;
        p.setRenderHints(hints_);
        const QTransform transform = p.worldTransform();
        p.setWorldTransform(clipTransform_);
        p.setClipRect(clipRect_, Qt::IntersectClip);
        p.setWorldTransform(transform);
    }

    template <class Draw> void part(QPainter& p, Draw&& draw) {
        const std::size_t index = nextStill_++;
        if (index >= still_.images_.size()) {
            still_.images_.push_back(render(p, draw));
            ++still_.renders_;
        }
        composite(target_, still_.images_[index]);
    }

    // Draws with the values rounded to their steps (see MovingParts).
    template <std::size_t N, class Draw>
    void movingPart(QPainter& p, const Motion (&motions)[N], Draw&& draw) {
        static_assert(N <= std::tuple_size_v<decltype(MovingParts::Pose::steps)>);
        const QTransform& m = p.worldTransform();
        const double scale =
            std::sqrt(std::abs(m.m11() * m.m22() - m.m12() * m.m21())) * still_.key_->devicePixelRatio;
        MovingParts::Pose pose;
        pose.part = nextMoving_++;
        pose.count = int(N);
        std::array<double, N> values{};
        for (std::size_t i = 0; i < N; ++i) {
            const Motion& motion = motions[i];
            double step = 1;
            if (motion.reach > 0 || motion.fade > 0)
                step = 1 / std::max(32 * motion.reach * scale, 256 * motion.fade);
            pose.steps[i] = std::llround(motion.value / step);
            values[i] = double(pose.steps[i]) * step;
        }
        auto found = moving_->images_.constFind(pose);
        if (found == moving_->images_.cend()) {
            if (moving_->images_.size() >= MovingParts::capacity)
                moving_->images_.clear();
            found = moving_->images_.insert(pose, render(p, [&](QPainter& q) { draw(q, values.data()); }));
            ++moving_->renders_;
        }
        composite(target_, found.value());
    }

private:
    template <class Draw> PartImage render(QPainter& p, Draw&& draw) {
        QImage image(still_.key_->deviceSize, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(still_.key_->devicePixelRatio);
        image.fill(Qt::transparent);
        QPainter q(&image);
        q.setRenderHints(hints_);
        // The frame's clip made the same way, so its edges fall on the same pixels.
        q.setWorldTransform(clipTransform_);
        q.setClipRect(clipRect_, Qt::IntersectClip);
        q.setWorldTransform(p.worldTransform());
        draw(q);
        q.end();
        return cropped(image);
    }

    // The part's painted pixels only, so that compositing it costs little.
    static PartImage cropped(const QImage& image) {
        int left = image.width(), right = -1, top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (line[x] == 0)
                    continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        if (right < 0)
            return {};
        const QRect box(QPoint(left, top), QPoint(right, bottom));
        QImage part = image.copy(box);
        part.setDevicePixelRatio(image.devicePixelRatio());
        return {std::move(part), box.topLeft()};
    }

    QImage& target_;
    StillParts& still_;
    MovingParts* moving_;
    QTransform clipTransform_;
    QRectF clipRect_;
    QPainter::RenderHints hints_;
    bool painterPrepared_ = false;
    std::size_t nextStill_ = 0;
    int nextMoving_ = 0;
};

namespace {

thread_local Stage* currentStage = nullptr;

// Draws a part that moves with neither time nor gaze: in place, or from the
// frame's still parts.
template <class Draw> void still(QPainter& p, Draw&& draw) {
    if (currentStage)
        currentStage->part(p, std::forward<Draw>(draw));
    else
        draw(p);
}

// Draws a part that moves with `motions` (see Motion): draw(painter, values)
// must use the values it is handed, not the ones passed in. The painter's
// transform must depend on nothing that moves.
template <std::size_t N, class Draw> void moving(QPainter& p, const Motion (&motions)[N], Draw&& draw) {
    if (currentStage && currentStage->movesCached()) {
        currentStage->movingPart(p, motions, std::forward<Draw>(draw));
        return;
    }
    std::array<double, N> values{};
    for (std::size_t i = 0; i < N; ++i)
        values[i] = motions[i].value;
    draw(p, values.data());
}

// Before drawing on the frame's painter itself, outside any part.
void drawingDirectly(QPainter& p) {
    if (currentStage)
        currentStage->preparePainter(p);
}

// A part that moves with nothing but is drawn among moving parts.
template <class Draw> void fixed(QPainter& p, Draw&& draw) {
    moving(p, {Motion{}}, [&](QPainter& q, const double*) { draw(q); });
}

} // namespace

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

void drawSprite(QPainter& p, const QRectF& bounds, const JorvCoat& coat, const Frame& frame,
                StillParts* still, MovingParts* moving) {
    if (frame.mood == JorvMood::hidden)
        return;
    const QRectF canvas = canvasRect(bounds);
    if (!(canvas.width() > 0))
        return;
    const double s = canvas.width() / canvasWidth;
    // A held cat swings as a whole: nothing of it stands still.
    std::optional<Stage> stage;
    QImage* const target =
        p.device() && p.device()->devType() == QInternal::Image ? static_cast<QImage*>(p.device()) : nullptr;
    if (still && target && target->format() == QImage::Format_ARGB32_Premultiplied &&
        frame.mood != JorvMood::held && p.worldTransform().isIdentity()) {
        // Only a resting cat comes back to the same few poses: a walking or
        // stretching one changes its whole outline, and a happy or swatting
        // one is over within two seconds.
        const bool resting = frame.mood == JorvMood::sleeping || frame.mood == JorvMood::typing ||
                             frame.mood == JorvMood::peeking || frame.mood == JorvMood::confused;
        stage.emplace(*target, p.renderHints() | QPainter::Antialiasing, *still, resting ? moving : nullptr,
                      StillParts::Key{coat, frame.mood, frame.facingRight, frame.masked, frame.prop, bounds,
                                      target->size(), target->devicePixelRatio()});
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
            stage->preparePainter(p);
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
    p.restore();
    currentStage = outer;
}

namespace {

// The head and the swatting arm with their time-driven choices made.
void drawHeadPose(QPainter& p, JorvMood mood, const JorvCoat& coat, bool masked, bool blink, bool twitch,
                  double lookX, double lookY);
void drawArmSwing(QPainter& p, const JorvCoat& coat, QPointF shoulder, double swing);

// Six curved stripes `pitch` apart across a lying or sitting body, inside it.
void bodyStripes(QPainter& p, const QPainterPath& body, const QColor& color, QPointF from, QPointF control,
                 QPointF to, double pitch) {
    p.save();
    p.setClipPath(body, Qt::IntersectClip);
    QPainterPath stripes = newPath();
    for (int k = 0; k < 6; ++k) {
        const QPointF shift(pitch * k, 0);
        stripes.moveTo(from + shift);
        stripes.quadTo(control + shift, to + shift);
    }
    stroke(p, stripes, color, 1.3);
    p.restore();
}

bool blinking(JorvMood mood, double t) {
    return mood != JorvMood::sleeping && std::fmod(t, 4.7) < 0.12;
}
bool twitching(double t) {
    return std::fmod(t, 5.7) < 0.16;
}

} // namespace

// --- poses ------------------------------------------------------------------------

void drawSleeping(QPainter& p, const JorvCoat& coat, bool masked, double t, double sx) {
    const double b = std::sin(1.6 * t); // breathing
    still(p, [](QPainter& q) { q.fillPath(ellipse(8, 33.7, 32, 2.6), blackAt(0.28)); });

    // The body's top edge moves half a unit with the breath.
    moving(p, {Motion{b, 0.5}}, [&coat](QPainter& r, const double* v) {
        const double h = 12 + 0.5 * v[0];
        const QPainterPath body = ellipse(8, 28.4 - 0.25 * v[0] - h / 2, 28, h);
        r.fillPath(body, linear(QPointF(20, 22), QPointF(22, 35), {coat.shade, coat.base, coat.light}));
        if (coat.stripe)
            bodyStripes(r, body, withAlpha(*coat.stripe, 0.5), {9, 22.5}, {7.2, 25}, {10.5, 28.5}, 3.6);
        stroke(r, body, withAlpha(coat.outline, 0.35), 0.5);
    });

    fixed(p, [&coat](QPainter& r) {
        drawTail(r, coat, QPointF(9, 31), QPointF(8, 36), QPointF(26, 36.5), QPointF(36, 33.2), 4.2);
        drawPaw(r, coat, QPointF(38.6, 32.4));
    });

    moving(p, {Motion{b, 0.2}, Motion{double(twitching(t))}}, [&coat, masked](QPainter& r, const double* v) {
        r.save();
        r.translate(33.5, 24.6 - 0.2 * v[0]);
        rotate(r, -0.12);
        r.scale(0.95, 0.95);
        drawHeadPose(r, JorvMood::sleeping, coat, masked, false, v[1] != 0, 0, 0);
        r.restore();
    });

    // Two Z strokes half a cycle apart; sx keeps the letter readable when mirrored.
    for (const double phase : {0.0, 0.5}) {
        moving(p, {Motion{frac(0.4 * t + phase), 15, 0.85}}, [sx](QPainter& r, const double* v) {
            const double q = v[0];
            const double cx = 40 + 5 * q;
            const double cy = 17 - 13 * q;
            const double a = (2.2 + 2.4 * q) / 2;
            QPainterPath z = newPath();
            z.moveTo(cx - sx * a, cy - a);
            z.lineTo(cx + sx * a, cy - a);
            z.lineTo(cx - sx * a, cy + a);
            z.lineTo(cx + sx * a, cy + a);
            stroke(r, z, whiteAt(0.85 * (1 - q)), 0.9);
        });
    }
}

void drawWalking(QPainter& p, const JorvCoat& coat, bool masked, double t, double lookX, double lookY) {
    const double phi = 13 * t; // step phase
    const double by = 23.2 - 0.7 * std::abs(std::cos(phi));
    const double w = std::sin(6.5 * t);

    const auto leg = [&](double hip, double psi, const QColor& fur, bool far) {
        const double lift = std::max(std::cos(psi), 0.0);
        const QPointF foot(hip + 2.8 * std::sin(psi), 33.3 - 2.2 * lift);
        QPainterPath path = newPath();
        path.moveTo(hip, by + 3);
        path.quadTo((hip + foot.x()) / 2 + 1.4 * lift, (by + 3 + foot.y()) / 2, foot.x(), foot.y());
        stroke(p, path, withAlpha(coat.outline, 0.35), 4.2);
        stroke(p, path, fur, 3.5);
        drawPaw(p, coat, foot);
        if (far)
            p.fillPath(ellipse(foot.x() - 2.5, foot.y() - 1.5, 5, 3), withAlpha(coat.shade, 0.35));
    };

    still(p, [](QPainter& q) { q.fillPath(ellipse(8, 33.7, 30, 2.6), blackAt(0.28)); });
    drawTail(p, coat, QPointF(11, by - 2.5), QPointF(5, by - 3), QPointF(2 + 0.8 * w, 12),
             QPointF(5 + 1.6 * w, 6.5), 4.4);

    leg(13.5, phi, coat.shade, true);
    leg(28.5, phi + pi, coat.shade, true);

    QPainterPath body = ellipse(8.5, by - 6.2, 26, 12.4);
    body.addEllipse(QRectF(24, by - 6.7, 11, 11));
    stroke(p, body, withAlpha(coat.outline, 0.4), 1);
    p.fillPath(body, linear(QPointF(20, by - 6), QPointF(21, by + 6), {coat.shade, coat.base, coat.light}));

    p.save();
    p.setClipPath(body, Qt::IntersectClip);
    if (coat.stripe) {
        QPainterPath stripes = newPath();
        for (int k = 0; k < 5; ++k) {
            stripes.moveTo(11 + 3.6 * k, by - 6.5);
            stripes.quadTo(9.5 + 3.6 * k, by - 3, 12.2 + 3.6 * k, by + 0.5);
        }
        stroke(p, stripes, withAlpha(*coat.stripe, 0.55), 1.3);
    }
    if (coat.points)
        p.fillPath(ellipse(6, by - 5, 8, 12), withAlpha(*coat.points, 0.35));
    p.fillPath(ellipse(13, by + 2.35, 18, 4.5), withAlpha(coat.bib, 0.55));
    p.restore();

    // Diagonal pairs move together: far back with near front.
    leg(16.5, phi + pi, coat.base, false);
    leg(31.5, phi, coat.base, false);

    p.fillPath(ruff(QPointF(33.5, by), 16, 9.0 / 11.0, 3.4, 4.4), coat.bib);

    const double hy = 12.4 - 0.42 * std::abs(std::cos(phi));
    drawCollar(p, QPointF(34.5, hy));
    p.save();
    p.translate(34.5, hy);
    rotate(p, 0.03 * std::sin(phi));
    // The walking cat looks ahead, and only a little toward the pointer.
    drawHead(p, JorvMood::walking, coat, masked, t, 0.35 + 0.3 * lookX, 0.3 * lookY);
    p.restore();
}

void drawSeated(QPainter& p, JorvMood mood, const JorvCoat& coat, bool masked, double t, double lookX,
                double lookY, double sx) {
    double headX = 28, headY = 12.6, tilt = 0, bob = 0;
    double sway = std::sin(1.9 * t);
    double raise = 0.55, stretch = 0;
    switch (mood) {
    case JorvMood::peeking:
        headX = 28 + 1.3 * lookX;
        headY = 12.4 + 0.9 * lookY;
        tilt = -0.1 * lookX;
        break;
    case JorvMood::typing:
        headY = 14;
        bob = 0.2 * std::sin(8 * t);
        raise = 0.35;
        break;
    case JorvMood::stretching:
        raise = 0.9;
        stretch = (std::sin(1.3 * t) + 1) / 2;
        break;
    case JorvMood::happy:
        bob = -3.2 * std::abs(std::sin(6.5 * t)); // hops
        sway = std::sin(10 * t);
        raise = 1;
        break;
    case JorvMood::confused:
        tilt = 0.22 + 0.06 * std::sin(1.5 * t);
        break;
    case JorvMood::held:
        headY = 12.1;
        sway = 1.5 * std::sin(3.2 * t + 1);
        raise = 0;
        break;
    case JorvMood::swat:
        headX = 28.8;
        tilt = -0.06;
        sway = 1.4 * std::sin(8 * t);
        raise = 0.8;
        break;
    default:
        break;
    }
    const double q = stretch;
    const double hx = headX + 6 * q;
    const double hy = headY + bob + 7 * q;
    const double breath = 0.06 * std::sin(2.3 * t);

    // Only a stretching cat changes its outline (q) with time.
    const auto pose = [&p, mood](auto draw) {
        if (mood == JorvMood::stretching)
            draw(p);
        else
            still(p, draw);
    };
    if (mood != JorvMood::held) {
        pose([q](QPainter& r) {
            const double w = 30 + 6 * q;
            r.fillPath(ellipse(24 - w / 2, 33.7, w, 2.6), blackAt(0.28));
        });
    }

    moving(p, {Motion{sway, 1.8}}, [&coat, q, raise](QPainter& r, const double* v) {
        drawTail(r, coat, QPointF(13, 30 - 3 * q), QPointF(4, 32 - 3 * q),
                 QPointF(1 + 1.2 * v[0], 34 - 16 * raise), QPointF(5 + 1.8 * v[0], 33 - 24 * raise - 3 * q),
                 4.6);
    });

    // Built only where a part is drawn, not for every frame from the caches.
    const auto haunch = [q] { return ellipseAround(QPointF(16.5, 28.3 - 3.5 * q), 17.5, 12.5); };
    // The chest rises and falls with the breath and the head's bob.
    moving(p, {Motion{0.4 * bob + breath, 1}}, [&coat, &haunch, q](QPainter& r, const double* v) {
        QPainterPath body = haunch();
        body.addPath(ellipseAround(QPointF(25.5 + 4 * q, 24.8 + 4.5 * q + v[0]), 14.8 + 4 * q, 18.2 - 6 * q));
        stroke(r, body, withAlpha(coat.outline, 0.4), 1);
        r.fillPath(body, linear(QPointF(18, 14), QPointF(26, 35), {coat.shade, coat.base, coat.light}));

        if (coat.stripe)
            bodyStripes(r, body, withAlpha(*coat.stripe, 0.55), {8.5, 20}, {6.9, 24}, {10.7, 27.5}, 3.4);
    });

    pose([&coat, &haunch, q](QPainter& r) {
        r.save();
        r.setClipPath(haunch(), Qt::IntersectClip);
        r.fillPath(ellipse(13.5, 27 - 3.5 * q, 9, 6), withAlpha(coat.light, 0.35));
        r.restore();
    });

    moving(p, {Motion{0.4 * bob, 1}}, [&coat, q](QPainter& r, const double* v) {
        r.fillPath(ruff(QPointF(28 + 4 * q, 23.5 + 4 * q + v[0]), 18, 43.0 / 52.0, 3.8, 5.2), coat.bib);
    });

    const double xL = 24.8 + 7 * q;
    const double xR = 30.2 + 7 * q;
    if (mood == JorvMood::typing) {
        drawLaptop(p, t);
        for (const auto& [x, phase] : {std::pair{xL, 0.0}, std::pair{xR, 2.2}}) {
            moving(p, {Motion{26.4 - 1.1 * std::max(std::sin(16 * t + phase), 0.0), 1}},
                   [&coat, x](QPainter& r, const double* v) { drawPaw(r, coat, QPointF(x, v[0])); });
        }
    } else {
        const auto frontLeg = [&](double x) {
            fixed(p, [&coat, q, x](QPainter& r) {
                r.fillPath(roundedRect(x - 1.8, 24 + 5 * q, 3.6, std::max(3.6, 9.4 - 5 * q), 1.8), coat.base);
                drawPaw(r, coat, QPointF(x, 33.4));
            });
        };
        frontLeg(xL);
        if (mood == JorvMood::swat) {
            moving(p, {Motion{std::sin(13 * t), 3.2, 0.5}}, [&coat, xR](QPainter& r, const double* v) {
                drawArmSwing(r, coat, QPointF(xR - 0.5, 23), v[0]);
            });
        } else {
            frontLeg(xR);
        }
    }

    // The ears' tips sit 12.5 units from the head's centre.
    moving(p,
           {Motion{hx, 1}, Motion{hy, 1}, Motion{tilt, 12.5}, Motion{double(blinking(mood, t))},
            Motion{double(twitching(t))}, Motion{lookX, 0.8}, Motion{lookY, 0.5}},
           [&coat, mood, masked](QPainter& r, const double* v) {
               drawCollar(r, QPointF(v[0], v[1]));
               r.save();
               r.translate(v[0], v[1]);
               rotate(r, v[2]);
               drawHeadPose(r, mood, coat, masked, v[3] != 0, v[4] != 0, v[5], v[6]);
               r.restore();
           });

    switch (mood) {
    case JorvMood::typing:
        still(p, [](QPainter& r) { paintGlow(r, QPointF(33, 22), 10, srgb(0.55, 0.8, 1.0, 0.22)); });
        break;
    case JorvMood::happy:
        // Two hearts on either side of the head rise, grow and fade.
        for (int i = 0; i < 2; ++i) {
            const double ph = frac(0.9 * t + 0.5 * i);
            const double x = hx - 11 - 2 * ph + 22 * i;
            const double y = hy - 6 - 10 * ph;
            const double s = 3 + 1.5 * ph;
            QPainterPath heart = newPath();
            heart.moveTo(x, y + 0.35 * s);
            heart.cubicTo(x - 0.2 * s, y + 0.15 * s, x - 0.5 * s, y + 0.05 * s, x - 0.5 * s, y - 0.15 * s);
            // Arcs from the left through the top: the lobes bulge upward.
            heart.arcTo(QRectF(x - 0.5 * s, y - 0.4 * s, 0.5 * s, 0.5 * s), 180, -180);
            heart.arcTo(QRectF(x, y - 0.4 * s, 0.5 * s, 0.5 * s), 180, -180);
            heart.cubicTo(x + 0.5 * s, y + 0.05 * s, x + 0.2 * s, y + 0.15 * s, x, y + 0.35 * s);
            p.fillPath(heart, srgb(1.0, 0.45, 0.58, 1 - ph));
        }
        break;
    case JorvMood::confused: {
        // Drawn in place: glyphs land on whole pixels, so a rounded position
        // could put the mark a pixel away from where it would be.
        drawingDirectly(p);
        p.save();
        p.translate(hx + 11, hy - 12 + 0.8 * std::sin(3 * t));
        p.scale(sx, 1); // the glyph is never mirrored
        static const QString key = labelKey(QStringLiteral("?"), 9);
        std::optional<Label> cached = cachedLabel(key);
        const Label mark = cached ? *cached : label(QStringLiteral("?"), key, 9);
        if (mark.layout)
            mark.layout->draw(&p, QPointF(-mark.size.width() / 2, -mark.size.height() / 2));
        p.restore();
        break;
    }
    default:
        break;
    }
}

void drawProp(QPainter& p, BackdropScene prop, JorvMood mood, double t) {
    if (prop == BackdropScene::none)
        return;
    if (mood == JorvMood::held || mood == JorvMood::swat)
        return;
    // The resting head position of the pose.
    QPointF anchor(28, 12.6);
    if (mood == JorvMood::sleeping)
        anchor = QPointF(33.5, 24.6);
    else if (mood == JorvMood::typing)
        anchor = QPointF(28, 14);
    else if (mood == JorvMood::walking)
        anchor = QPointF(34.5, 12.4);
    const double hx = anchor.x();
    const double hy = anchor.y();

    switch (prop) {
    case BackdropScene::none:
        break;
    case BackdropScene::rain: {
        const double cx = hx - 7;
        const double y = std::max(hy - 12, 0.6);
        fixed(p, [&](QPainter& r) {
            QPainterPath canopy = newPath();
            canopy.moveTo(cx - 11, y + 6);
            canopy.quadTo(cx, y - 4.5, cx + 11, y + 6);
            double x = cx + 11;
            for (int i = 0; i < 3; ++i) {
                canopy.quadTo(x - 11.0 / 3, y + 4.2, x - 22.0 / 3, y + 6);
                x -= 22.0 / 3;
            }
            canopy.closeSubpath();

            QPainterPath handle = newPath();
            handle.moveTo(cx, y + 1);
            handle.lineTo(cx + 3.5, hy + 13);
            handle.quadTo(cx + 4.8, hy + 15, cx + 6, hy + 13);
            stroke(r, handle, hex("#495057"), 0.8);
            r.fillPath(canopy,
                       linear(QPointF(cx, y - 2), QPointF(cx, y + 6), {hex("#74C0FC"), hex("#1971C2")}));
            stroke(r, canopy, withAlpha(hex("#0B4F8A"), 0.7), 0.45);
        });

        const double dropX[] = {2.5, 7.5, 41, 45.5};
        drawingDirectly(p);
        for (int i = 0; i < 4; ++i) {
            const double dy = std::fmod(26 * t + 8.3 * i, 32);
            stroke(p, segment(QPointF(dropX[i], dy), QPointF(dropX[i] - 0.5, dy + 2.2)),
                   withAlpha(hex("#A5D8FF"), 0.7), 0.55);
        }
        break;
    }
    case BackdropScene::fire: {
        if (mood == JorvMood::walking)
            break;
        still(p, [](QPainter& q) { paintGlow(q, QPointF(43, 31.2), 16, withAlpha(hex("#FF922B"), 0.22)); });
        for (const auto& [dx, angle] : {std::pair{-1.4, 0.35}, std::pair{1.4, -0.35}}) {
            p.save();
            p.translate(43 + dx, 34.2);
            rotate(p, angle);
            still(p, [](QPainter& q) { q.fillPath(roundedRect(-3.6, -0.9, 7.2, 1.8, 0.9), hex("#7A4A26")); });
            p.restore();
        }
        for (int i = 0; i < 3; ++i) {
            const double x = 41.2 + 1.8 * i;
            moving(p, {Motion{(i == 1 ? 6.5 : 4.5) + 1.2 * std::sin(9 * t + 1.7 * i), 1}},
                   [x](QPainter& r, const double* v) {
                       const double h = v[0];
                       QPainterPath flame = newPath();
                       flame.moveTo(x - 1.3, 33.4);
                       flame.quadTo(x - 1.6, 33.4 - h / 2, x, 33.4 - h);
                       flame.quadTo(x + 1.6, 33.4 - h / 2, x + 1.3, 33.4);
                       flame.closeSubpath();
                       r.fillPath(flame, linear(QPointF(x, 33.2), QPointF(x, 33.2 - h),
                                                {hex("#FFE066"), hex("#FF922B"), hex("#F03E3E")}));
                   });
        }
        break;
    }
    case BackdropScene::cafe: {
        if (mood == JorvMood::walking)
            break;
        still(p, [](QPainter& q) { stroke(q, ellipse(44.6, 30.4, 2.8, 3), hex("#F1E3CF"), 0.8); });
        still(p, [](QPainter& q) { q.fillPath(roundedRect(41.2, 29, 4.8, 5.6, 1), hex("#F1E3CF")); });
        still(p, [](QPainter& q) { q.fillPath(ellipse(41.4, 28.85, 4.4, 1.1), hex("#6F4E37")); });
        // The steam repeats with the phase of 3t.
        moving(p, {Motion{std::fmod(3 * t, 2 * pi), 0.6}}, [](QPainter& r, const double* v) {
            QPainterPath steam = newPath();
            for (const auto& [x0, shift] : {std::pair{42.8, 0.0}, std::pair{44.4, 2.0}}) {
                steam.moveTo(x0, 28);
                for (int j = 1; j <= 5; ++j)
                    steam.lineTo(x0 + 0.6 * std::sin(v[0] + 0.9 * j + shift), 28 - 1.3 * j);
            }
            stroke(r, steam, whiteAt(0.4), 0.45);
        });
        break;
    }
    case BackdropScene::night: {
        fixed(p, [](QPainter& r) {
            r.save();
            QPainterPath cut;
            cut.setFillRule(Qt::OddEvenFill);
            cut.addEllipse(QRectF(2.9, 1.9, 5.2, 5.2));
            cut.addEllipse(QRectF(5, 1.2, 4.6, 4.6));
            r.setClipPath(cut, Qt::IntersectClip);
            r.fillPath(ellipse(2.9, 1.9, 5.2, 5.2), hex("#FFF3BF"));
            r.restore();
        });
        const auto star = [&p](QPointF c, double alpha) {
            moving(p, {Motion{alpha, 0, 1}}, [c](QPainter& r, const double* v) {
                QPainterPath plus = newPath();
                plus.moveTo(c.x() - 1.1, c.y());
                plus.lineTo(c.x() + 1.1, c.y());
                plus.moveTo(c.x(), c.y() - 1.1);
                plus.lineTo(c.x(), c.y() + 1.1);
                stroke(r, plus, whiteAt(v[0]), 0.5);
            });
        };
        star(QPointF(11.5, 2.5), 0.45 + 0.45 * std::sin(2.2 * t));
        star(QPointF(2.2, 11), 0.45 + 0.45 * std::sin(2.2 * t + 2.4));
        break;
    }
    case BackdropScene::focus: {
        const auto bandPath = [hx, hy] {
            QPainterPath path = newPath();
            path.moveTo(hx - 8.4, hy - 1);
            path.quadTo(hx, hy - 16, hx + 8.4, hy - 1);
            return path;
        };
        still(p, [&](QPainter& q) { stroke(q, bandPath(), hex("#343A40"), 1.5); });
        still(p, [&](QPainter& q) { stroke(q, bandPath(), withAlpha(hex("#868E96"), 0.6), 0.5); });
        for (const double d : {-9.0, 9.0}) {
            still(p, [=](QPainter& q) {
                q.fillPath(roundedRect(hx + d - 1.6, hy - 3, 3.2, 5.6, 1.4), hex("#343A40"));
            });
            still(p, [=](QPainter& q) {
                q.fillPath(ellipse(hx + d - 0.7, hy - 1.6, 1.4, 2.8), hex("#FF8787"));
            });
        }
        break;
    }
    }
}

// --- head -------------------------------------------------------------------------

QPainterPath headOutline() {
    QPainterPath path = newPath();
    for (int i = 0; i <= 40; ++i) {
        const double a = 2 * pi * i / 40;
        const double s = std::sin(a);
        const double c = std::cos(a);
        // Tufts of fur on the lower cheeks.
        const bool fringe = s > 0.1 && std::abs(c) > 0.45 && i % 2 == 0;
        const double rx = fringe ? 9.7 : 8.6;
        const double ry = fringe ? 8.1 : 7.3;
        const QPointF point(c * rx, s * ry + (s > 0.1 ? 0.4 : 0.0));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

void drawHead(QPainter& p, JorvMood mood, const JorvCoat& coat, bool masked, double t, double lookX,
              double lookY) {
    drawHeadPose(p, mood, coat, masked, blinking(mood, t), twitching(t), lookX, lookY);
}

namespace {

void drawHeadPose(QPainter& p, JorvMood mood, const JorvCoat& coat, bool masked, bool blink, bool twitch,
                  double lookX, double lookY) {
    const bool sleeping = mood == JorvMood::sleeping;

    const double earBack = sleeping ? 1.6 : mood == JorvMood::swat ? 1.1 : 0.0;
    const double leftDrop = mood == JorvMood::confused ? 2.2 : 0.0;
    const double rightFlick = twitch ? 1.3 : 0.0;
    const QColor earBase = pointsOr(coat, coat.base);

    // 1. Ears, the left (negative x) one first.
    for (const double s : {-1.0, 1.0}) {
        const bool left = s < 0;
        const QPointF tip(s * (6.4 + earBack + (left ? leftDrop : rightFlick)),
                          -10.8 + earBack + (left ? leftDrop : 0));
        QPainterPath outer = newPath();
        outer.moveTo(8.2 * s, -2.2);
        outer.quadTo(8.6 * s, -7.5, tip.x(), tip.y());
        outer.quadTo(3.8 * s, -9.2, 1.8 * s, -6.2);
        outer.closeSubpath();
        p.fillPath(outer, vertical(-11, -4, {coat.shade, earBase}));
        stroke(p, outer, withAlpha(coat.outline, 0.4), 0.45);

        QPainterPath inner = newPath();
        inner.moveTo(6.9 * s, -3.6);
        inner.quadTo(7.2 * s, -7, 0.93 * tip.x(), tip.y() + 2.1);
        inner.quadTo(4.3 * s, -8, 3.2 * s, -6);
        inner.closeSubpath();
        p.fillPath(inner, vertical(-9, -4, {withAlpha(coat.innerEar, 0.95), withAlpha(coat.innerEar, 0.55)}));

        QPainterPath strands = segment(QPointF(5.2 * s, -4.2), QPointF(5.8 * s, -7.4));
        strands.moveTo(4.3 * s, -4.2);
        strands.lineTo(4.4 * s, -6.4);
        stroke(p, strands, whiteAt(0.55), 0.3);
    }

    // 2. Head: dark crown, coat colour across the face, light chin.
    const QPainterPath outline = headOutline();
    QLinearGradient fur(QPointF(0, -7.5), QPointF(0, 7));
    fur.setColorAt(0, coat.shade);
    fur.setColorAt(1.0 / 3, coat.base);
    fur.setColorAt(2.0 / 3, coat.base);
    fur.setColorAt(1, coat.light);
    p.fillPath(outline, fur);

    // 3. Colour-point mask around the muzzle, fading toward the ears.
    if (coat.points) {
        QRadialGradient mask = radial(QPointF(0, 2.4), QPointF(0, 1.5), 7.5);
        mask.setColorAt(0, *coat.points);
        mask.setColorAt(0.45, withAlpha(*coat.points, 0.75));
        mask.setColorAt(1, withAlpha(*coat.points, 0));
        p.fillPath(outline, mask);
    }

    // 4. Tabby stripes on the forehead and cheeks.
    if (coat.stripe) {
        QPainterPath stripes = segment(QPointF(-2, -6.4), QPointF(-1.2, -3.8));
        stripes.moveTo(0, -7);
        stripes.lineTo(0, -4.2);
        stripes.moveTo(2, -6.4);
        stripes.lineTo(1.2, -3.8);
        for (const double s : {-1.0, 1.0}) {
            stripes.moveTo(8.4 * s, 0.4);
            stripes.quadTo(7 * s, 0.3, 5.6 * s, 1.1);
            stripes.moveTo(8.4 * s, 2.4);
            stripes.quadTo(7.2 * s, 2.3, 6 * s, 2.8);
        }
        stroke(p, stripes, withAlpha(*coat.stripe, 0.8), 0.85);
    }

    // 5. Outline.
    stroke(p, outline, withAlpha(coat.outline, 0.4), 0.45);

    // 6. Muzzle: whisker pads and chin.
    const QColor muzzle = coat.points ? blend(*coat.points, whiteAt(1.0), 0.25) : coat.bib;
    QPainterPath muzzlePath = ellipse(-4.15, 1.45, 4.5, 3.3);
    muzzlePath.addEllipse(QRectF(-0.35, 1.45, 4.5, 3.3));
    muzzlePath.addEllipse(QRectF(-1.6, 4.25, 3.2, 1.7));
    p.fillPath(muzzlePath, muzzle);

    // 7. Blush.
    if (mood == JorvMood::peeking || mood == JorvMood::happy) {
        QPainterPath blush = ellipse(-6.7, 1.85, 2.6, 1.3);
        blush.addEllipse(QRectF(4.1, 1.85, 2.6, 1.3));
        p.fillPath(blush, srgb(1, 0.5, 0.6, 0.35));
    }

    // 8. Night mask: a hood over the upper face and the ears.
    if (masked) {
        QPainterPath hood = newPath();
        hood.moveTo(-8.3, -4.4);
        hood.quadTo(0, -7.8, 8.3, -4.4);
        hood.lineTo(8.1, 1.1);
        hood.quadTo(4.4, 2.8, 1.1, 1.9);
        hood.lineTo(0, 2.6);
        hood.lineTo(-1.1, 1.9);
        hood.quadTo(-4.4, 2.8, -8.1, 1.1);
        hood.closeSubpath();
        for (const double s : {-1.0, 1.0}) {
            hood.moveTo(1.6 * s, -6.2);
            hood.lineTo(2.6 * s, -9.6);
            hood.lineTo(3.6 * s, -5.9);
            hood.closeSubpath();
        }
        p.fillPath(hood, vertical(-9, 2, {srgb(0.2, 0.21, 0.26), srgb(0.07, 0.07, 0.09)}));
        stroke(p, hood, srgb(0.45, 0.5, 0.62, 0.6), 0.3);
    }

    // 9. Eyes, the carriers of the mood.
    for (const double s : {-1.0, 1.0}) {
        const double cx = 3.7 * s;
        if (sleeping || blink) {
            QPainterPath lid = newPath();
            lid.moveTo(cx - 1.9, -0.4);
            lid.quadTo(cx, sleeping ? 1.0 : 0.1, cx + 1.9, -0.4);
            stroke(p, lid, masked ? whiteAt(1.0) : coat.outline, 0.7);
            if (sleeping && !masked) {
                QPainterPath lashes = segment(QPointF(cx - 1.9, -0.4), QPointF(cx - 2.5, 0.1));
                lashes.moveTo(cx + 1.9, -0.4);
                lashes.lineTo(cx + 2.5, 0.1);
                stroke(p, lashes, coat.outline, 0.45);
            }
        } else if (mood == JorvMood::happy) {
            QPainterPath arc = newPath();
            arc.moveTo(cx - 1.8, 0.2);
            arc.quadTo(cx, -2.7, cx + 1.8, 0.2);
            stroke(p, arc, masked ? whiteAt(1.0) : coat.outline, 0.85);
        } else if (masked) {
            QPainterPath slit = newPath();
            slit.moveTo(cx - 2.1 * s, -1.4);
            slit.lineTo(cx + 2.2 * s, -0.6);
            slit.quadTo(cx, 1.1, cx - 2.1 * s, -1.4);
            slit.closeSubpath();
            p.fillPath(slit, whiteAt(0.95));
        } else {
            const double h = (mood == JorvMood::confused && s > 0) ? 2.2 : mood == JorvMood::swat ? 2.9 : 3.7;
            QPainterPath eye = newPath();
            eye.moveTo(cx - 2.15, -0.5);
            eye.quadTo(cx, -0.75 * h - 0.5, cx + 2.15, -0.5);
            eye.quadTo(cx, 0.68 * h - 0.5, cx - 2.15, -0.5);
            eye.closeSubpath();

            p.save();
            p.setClipPath(eye, Qt::IntersectClip);
            QRadialGradient iris = radial(QPointF(cx, -0.1), QPointF(cx, -0.5), 2.6);
            iris.setColorAt(0, coat.irisLight);
            iris.setColorAt(1, coat.irisDark);
            p.fillPath(eye, iris);

            double pupilWidth = 1.5;
            switch (mood) {
            case JorvMood::peeking:
                pupilWidth = 2.2;
                break;
            case JorvMood::typing:
                pupilWidth = 1.1;
                break;
            case JorvMood::held:
                pupilWidth = 2.8;
                break;
            case JorvMood::swat:
                pupilWidth = 2.5;
                break;
            default:
                break;
            }
            // Eyes lowered to the keyboard while typing.
            const QPointF pupil(cx + 0.8 * lookX,
                                -0.5 + 0.5 * lookY + (mood == JorvMood::typing ? 0.5 : 0.0));
            p.fillPath(ellipseAround(pupil, pupilWidth, 3.4), srgb(0.06, 0.06, 0.08));
            p.fillPath(ellipseAround(pupil + QPointF(-0.7, -0.9), 1.1, 1.1), whiteAt(0.95));
            p.fillPath(ellipseAround(pupil + QPointF(0.6, 0.6), 0.5, 0.5), whiteAt(0.7));
            p.fillPath(ellipse(cx - 2.5, -0.55 * h - 1.3, 5, 1.6), withAlpha(coat.outline, 0.25));
            p.restore();

            QPainterPath upperLid = newPath();
            upperLid.moveTo(cx - 2.15, -0.5);
            upperLid.quadTo(cx, -0.75 * h - 0.5, cx + 2.15, -0.5);
            stroke(p, upperLid, withAlpha(coat.outline, 0.9), 0.6);
        }
    }

    // 10. Nose with its highlight.
    QPainterPath nose = newPath();
    nose.moveTo(-1.15, 1.2);
    nose.quadTo(0, 0.8, 1.15, 1.2);
    nose.quadTo(0.9, 1.9, 0, 2.45);
    nose.quadTo(-0.9, 1.9, -1.15, 1.2);
    nose.closeSubpath();
    p.fillPath(nose, coat.nose);
    p.fillPath(ellipse(-0.7, 1.175, 0.7, 0.35), whiteAt(0.55));

    // 11. Mouth.
    QPainterPath mouth = segment(QPointF(0, 2.45), QPointF(0, 3.1));
    mouth.moveTo(-1.6, 3.2);
    mouth.quadTo(-0.8, 3.95, 0, 3.1);
    mouth.quadTo(0.8, 3.95, 1.6, 3.2);
    stroke(p, mouth, withAlpha(coat.outline, 0.85), 0.42);
    if (mood == JorvMood::happy)
        p.fillPath(ellipse(-0.65, 3.35, 1.3, 1.1), srgb(0.95, 0.45, 0.55));
    else if (mood == JorvMood::held)
        p.fillPath(ellipse(-0.75, 3.3, 1.5, 1.6), srgb(0.35, 0.12, 0.16));

    // 12. Whiskers.
    QPainterPath whiskers = newPath();
    for (const double s : {-1.0, 1.0}) {
        for (const auto& [y0, y1, yc] :
             {std::tuple{2.7, 1.2, 2.2}, std::tuple{3.2, 2.7, 3.0}, std::tuple{3.7, 4.2, 3.8}}) {
            whiskers.moveTo(2.9 * s, y0);
            whiskers.quadTo(7 * s, yc, 11 * s, y1);
        }
    }
    stroke(p, whiskers, withAlpha(coat.whisker, 0.7), 0.28);
}

} // namespace

// --- limbs -----------------------------------------------------------------------------

QPolygonF tailBand(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double width) {
    const Cubic curve{p0, p1, p2, p3};
    return band(curve, 0, 1, [width](double u) { return (width + (0.6 * width - width) * u) / 2; });
}

void drawTail(QPainter& p, const JorvCoat& coat, QPointF p0, QPointF p1, QPointF p2, QPointF p3,
              double width) {
    const Cubic curve{p0, p1, p2, p3};
    const auto halfWidth = [width](double u) { return (width + (0.6 * width - width) * u) / 2; };
    const QPainterPath tail = closedPath(band(curve, 0, 1, halfWidth));
    p.fillPath(tail, linear(p0, p3, {coat.base, coat.shade}));

    // A rim of the tail colour frames the tip band.
    if (coat.points || !coat.stripe) {
        const QPolygonF tip = band(curve, 0.72, 1, [width](double u) {
            return (0.8 * width + (0.6 * width - 0.8 * width) * u) / 2;
        });
        p.fillPath(closedPath(tip), coat.points.value_or(coat.light));
    }
    const QColor tipColor = coat.points ? *coat.points : coat.stripe ? *coat.stripe : coat.light;
    p.fillPath(ellipseAround(p3, 0.6 * width, 0.6 * width), tipColor);

    if (coat.stripe) {
        for (const double u : {0.28, 0.46, 0.64, 0.82}) {
            const QPointF offset = halfWidth(u) * curve.normal(u);
            stroke(p, segment(curve.at(u) + offset, curve.at(u) - offset), withAlpha(*coat.stripe, 0.7), 1.1);
        }
    }
    stroke(p, tail, withAlpha(coat.outline, 0.3), 0.4);
}

void drawPaw(QPainter& p, const JorvCoat& coat, QPointF centre) {
    const QPainterPath paw = ellipseAround(centre, 5, 3);
    p.fillPath(paw, pointsOr(coat, coat.bib));
    stroke(p, paw, withAlpha(coat.outline, 0.35), 0.4);
    const double x = centre.x();
    const double y = centre.y();
    QPainterPath toes = segment(QPointF(x - 0.9, y + 1.3), QPointF(x - 0.9, y + 0.3));
    toes.moveTo(x + 0.9, y + 1.3);
    toes.lineTo(x + 0.9, y + 0.3);
    stroke(p, toes, withAlpha(coat.outline, 0.45), 0.35);
}

void drawCollar(QPainter& p, QPointF headCentre) {
    const double x = headCentre.x();
    const double y = headCentre.y();
    QPainterPath collar = newPath();
    collar.moveTo(x - 5.8, y + 6.2);
    collar.quadTo(x, y + 9, x + 5.8, y + 6.2);
    stroke(p, collar, srgb(0.84, 0.25, 0.3), 1.5);

    // The off-centre start of the gradient gives the bell a highlight at its upper left.
    const QPointF bell(x + 0.3, y + 8.9);
    QRadialGradient shine = radial(bell + QPointF(-0.5, -0.6), bell, 1.5);
    shine.setColorAt(0, srgb(1, 0.9, 0.5));
    shine.setColorAt(1, srgb(0.8, 0.58, 0.16));
    p.fillPath(ellipseAround(bell, 2.7, 2.7), shine);
    stroke(p, segment(bell + QPointF(0, 0.3), bell + QPointF(0, 1.2)), srgb(0.4, 0.26, 0.05), 0.35);
}

void drawArm(QPainter& p, const JorvCoat& coat, QPointF shoulder, double t) {
    drawArmSwing(p, coat, shoulder, std::sin(13 * t));
}

namespace {

void drawArmSwing(QPainter& p, const JorvCoat& coat, QPointF shoulder, double s) {
    const double x = shoulder.x();
    const double y = shoulder.y();
    const QPointF paw(x + 7 + 2.6 * s, y - 7 - 1.8 * s);

    QPainterPath arm = newPath();
    arm.moveTo(shoulder);
    arm.quadTo(x + 5, y + 1, paw.x(), paw.y());
    stroke(p, arm, withAlpha(coat.outline, 0.35), 4.3);
    stroke(p, arm, coat.base, 3.6);

    const QPainterPath palm = ellipseAround(paw, 5, 4.4);
    p.fillPath(palm, pointsOr(coat, coat.bib));
    stroke(p, palm, withAlpha(coat.outline, 0.4), 0.4);

    QPainterPath beans = ellipseAround(paw + QPointF(0, 0.6), 2.2, 1.6);
    beans.addPath(ellipseAround(paw + QPointF(-1.4, -1.1), 0.95, 0.95));
    beans.addPath(ellipseAround(paw + QPointF(0, -1.4), 0.95, 0.95));
    beans.addPath(ellipseAround(paw + QPointF(1.4, -1.1), 0.95, 0.95));
    p.fillPath(beans, srgb(0.97, 0.6, 0.67));

    // Motion ticks flash at the ends of each swing.
    QPainterPath ticks = segment(paw + QPointF(3, -3), paw + QPointF(5, -4.2));
    ticks.moveTo(paw + QPointF(4.8, -1.2));
    ticks.lineTo(paw + QPointF(6.8, -2.4));
    stroke(p, ticks, whiteAt(0.5 * std::abs(s)), 0.5);
}

} // namespace

void drawLaptop(QPainter& p, double t) {
    const auto lid = [] { return roundedRect(24.5, 25.2, 15, 8.6, 1.2); };
    still(p, [&lid](QPainter& q) {
        q.fillPath(lid(),
                   linear(QPointF(24, 25), QPointF(40, 34), {srgb(0.86, 0.87, 0.9), srgb(0.68, 0.7, 0.75)}));
    });
    fixed(p, [&lid](QPainter& q) { stroke(q, lid(), blackAt(0.25), 0.35); });
    // The deck goes before the light, which pulses: they do not touch.
    still(p, [](QPainter& q) {
        QPainterPath deck = newPath();
        deck.moveTo(22.5, 33.8);
        deck.lineTo(41.5, 33.8);
        deck.lineTo(40.5, 35.2);
        deck.lineTo(23.5, 35.2);
        deck.closeSubpath();
        q.fillPath(deck, srgb(0.62, 0.64, 0.69));
    });
    moving(p, {Motion{std::sin(3 * t), 0, 0.4}}, [](QPainter& q, const double* v) {
        q.fillPath(ellipseAround(QPointF(32, 29.4), 1.8, 1.8), whiteAt(0.6 + 0.4 * v[0]));
    });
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
