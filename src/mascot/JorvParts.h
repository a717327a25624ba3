#pragma once

// What the cat's drawings share: shapes and colours in its canvas units, and
// the stage that renders a frame's parts once and composites them after.

#include "mascot/JorvCharacter.h"

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QtMath>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <initializer_list>
#include <tuple>
#include <utility>

namespace JorvCharacter {

inline constexpr double pi = M_PI;

inline QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// A moving part's rounded values can take a fading alpha a hair past its end.
inline QColor srgb(double r, double g, double b, double a = 1.0) {
    return QColor::fromRgbF(float(r), float(g), float(b), float(std::clamp(a, 0.0, 1.0)));
}

inline QColor hex(const char* text) {
    return coatColor(QString::fromLatin1(text));
}

// Fills follow the non-zero winding rule throughout.
inline QPainterPath newPath() {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    return path;
}

inline QPainterPath ellipse(double x, double y, double w, double h) {
    QPainterPath path = newPath();
    path.addEllipse(QRectF(x, y, w, h));
    return path;
}

inline QPainterPath ellipseAround(QPointF centre, double w, double h) {
    return ellipse(centre.x() - w / 2, centre.y() - h / 2, w, h);
}

inline QPainterPath roundedRect(double x, double y, double w, double h, double radius) {
    QPainterPath path = newPath();
    path.addRoundedRect(QRectF(x, y, w, h), radius, radius);
    return path;
}

inline QPainterPath segment(QPointF a, QPointF b) {
    QPainterPath path = newPath();
    path.moveTo(a);
    path.lineTo(b);
    return path;
}

inline void stroke(QPainter& p, const QPainterPath& path, const QColor& color, double width) {
    p.strokePath(path, QPen(QBrush(color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// Colours evenly spaced from `from` to `to`, padded beyond both ends.
inline QLinearGradient linear(QPointF from, QPointF to, std::initializer_list<QColor> colors) {
    QLinearGradient gradient(from, to);
    const int n = int(colors.size());
    int i = 0;
    for (const QColor& c : colors)
        gradient.setColorAt(n == 1 ? 0.0 : double(i++) / (n - 1), c);
    return gradient;
}

inline QLinearGradient vertical(double y0, double y1, std::initializer_list<QColor> colors) {
    return linear(QPointF(0, y0), QPointF(0, y1), colors);
}

// A gradient between a start circle of radius 0 at `focal` and an end circle
// around `centre`.
inline QRadialGradient radial(QPointF focal, QPointF centre, double radius) {
    return QRadialGradient(centre, radius, focal);
}

// A radial gradient that paints only inside its end circle.
inline void paintGlow(QPainter& p, QPointF centre, double radius, const QColor& inner) {
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0, inner);
    gradient.setColorAt(1, Qt::transparent);
    p.fillPath(ellipseAround(centre, 2 * radius, 2 * radius), gradient);
}

inline void rotate(QPainter& p, double radians) {
    p.rotate(qRadiansToDegrees(radians));
}

inline double frac(double x) {
    return x - std::floor(x);
}

inline QColor pointsOr(const JorvCoat& coat, const QColor& fallback) {
    return coat.points.value_or(fallback);
}

// `from` moved `fraction` of the way toward `to`.
inline QColor blend(const QColor& from, const QColor& to, double fraction) {
    const auto mix = [fraction](float a, float b) { return float(a + (b - a) * fraction); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

// A closed star polygon of n + 1 points (the last repeats the first) around a
// centre, alternating between the full radius and `inner` of it.
inline QPainterPath ruff(QPointF centre, int n, double inner, double rx, double ry) {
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

inline QPainterPath closedPath(const QPolygonF& polygon) {
    QPainterPath path = newPath();
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

// --- still and moving parts ---------------------------------------------------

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
    // A stage that only lists (`listing`) takes the parts from the caches as
    // they are and draws nothing: a part not there, caches of another key or
    // anything drawn in place make it `missed`, and the painter walk lists
    // the frame instead.
    Stage(QImage& target, QPainter::RenderHints hints, StillParts& still, MovingParts* moving,
          const StillParts::Key& key, Composition* composition = nullptr, bool blend = true,
          bool listing = false)
        : target_(target), still_(still), moving_(moving), composition_(composition), blend_(blend),
          listing_(listing), hints_(hints) {
        if (listing_) {
            missed_ = still_.key_ != key || !moving_ || moving_->key_ != key;
            return;
        }
        if (still_.key_ != key) {
            still_.key_ = key;
            still_.images_.clear();
            ++still_.generation_;
        }
        if (moving_ && moving_->key_ != key) {
            moving_->key_ = key;
            moving_->images_.clear();
            ++moving_->generation_;
        }
    }

    // The clip every part is drawn inside: `rect` under `transform`.
    void setClip(const QTransform& transform, const QRectF& rect) {
        clipTransform_ = transform;
        clipRect_ = rect;
    }

    bool movesCached() const { return moving_ != nullptr; }
    bool listing() const { return listing_; }
    bool missed() const { return missed_; }

    // The frame's own painter is clipped and antialiased only when something
    // draws on it directly: the parts are rendered with their own clip and
    // hints, and blended in. False while listing: nothing may be drawn.
    bool preparePainter(QPainter& p) {
        if (listing_) {
            missed_ = true;
            return false;
        }
        if (painterPrepared_)
            return true;
        painterPrepared_ = true;
        // Drawn outside the parts: they alone do not make the frame.
        if (composition_)
            composition_->complete = false;
        p.setRenderHints(hints_);
        const QTransform transform = p.worldTransform();
        p.setWorldTransform(clipTransform_);
        p.setClipRect(clipRect_, Qt::IntersectClip);
        p.setWorldTransform(transform);
        return true;
    }

    template <class Draw> void part(QPainter& p, Draw&& draw) {
        const std::size_t index = nextStill_++;
        if (missed_)
            return;
        if (listing_ && index >= still_.images_.size()) {
            missed_ = true;
            return;
        }
        if (index >= still_.images_.size()) {
            still_.images_.push_back(render(p, draw));
            ++still_.renders_;
        }
        place(still_.images_[index]);
    }

    // Draws with the values rounded to their steps (see MovingParts).
    template <std::size_t N, class Draw>
    void movingPart(QPainter& p, const Motion (&motions)[N], Draw&& draw) {
        static_assert(N <= std::tuple_size_v<decltype(MovingParts::Pose::steps)>);
        if (missed_)
            return;
        // Listing, the painter stands where the frame began: every moving
        // part is drawn at the canvas's scale, whose size a mirror keeps.
        const QTransform& m = listing_ ? clipTransform_ : p.worldTransform();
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
        if (found == moving_->images_.cend() && listing_) {
            missed_ = true;
            return;
        }
        if (found == moving_->images_.cend()) {
            if (moving_->images_.size() >= MovingParts::capacity) {
                moving_->images_.clear();
                ++moving_->generation_;
            }
            found = moving_->images_.insert(pose, render(p, [&](QPainter& q) { draw(q, values.data()); }));
            ++moving_->renders_;
        }
        place(found.value());
    }

    // The frame's parts are all placed: the composition holds them and no more.
    void finish() {
        if (composition_ && composition_->parts.size() > placed_)
            composition_->parts.erase(composition_->parts.begin() + std::ptrdiff_t(placed_),
                                      composition_->parts.end());
    }

private:
    // Listed over the composition's last parts, in place: a frame shares most
    // of its parts with the one before, and an image copied again costs a
    // reference counted up and down.
    void place(const PartImage& part) {
        if (part.image.isNull())
            return;
        if (composition_) {
            std::vector<PartImage>& parts = composition_->parts;
            if (placed_ == parts.size())
                parts.push_back(part);
            else if (parts[placed_].id != part.id || parts[placed_].offset != part.offset)
                parts[placed_] = part;
            ++placed_;
        }
        if (blend_)
            composite(target_, part);
    }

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
        PartImage part = cropped(image);
        if (!part.image.isNull())
            part.id = ++lastPartId;
        return part;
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

    // Ids of part images, never used twice (the caches live on one thread,
    // but a test or a tool may draw on another).
    static inline std::atomic<quint64> lastPartId{0};

    QImage& target_;
    StillParts& still_;
    MovingParts* moving_;
    Composition* composition_;
    bool blend_;
    bool listing_;
    bool missed_ = false;
    QTransform clipTransform_;
    QRectF clipRect_;
    QPainter::RenderHints hints_;
    bool painterPrepared_ = false;
    std::size_t nextStill_ = 0;
    int nextMoving_ = 0;
    std::size_t placed_ = 0;
};

inline constinit thread_local Stage* currentStage = nullptr;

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

// Before drawing on the frame's painter itself, outside any part; false
// while the frame's parts are only listed, when nothing may be drawn.
[[nodiscard]] inline bool drawingDirectly(QPainter& p) {
    return !currentStage || currentStage->preparePainter(p);
}

// A part that moves with nothing but is drawn among moving parts.
template <class Draw> void fixed(QPainter& p, Draw&& draw) {
    moving(p, {Motion{}}, [&](QPainter& q, const double*) { draw(q); });
}

} // namespace JorvCharacter
