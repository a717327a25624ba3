#pragma once

#include "mascot/BackdropScene.h"
#include "mascot/JorvCoat.h"
#include "mascot/JorvMood.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QTextLayout;

// The mascot drawn as vector shapes on a 48 × 36 canvas: y grows downward,
// the origin is the top left and the cat faces right (the sprite mirrors the
// canvas for a left-facing cat). Nothing here keeps state between frames;
// every movement is a function of the time t in seconds, the mood and the gaze.
namespace JorvCharacter {

inline constexpr double canvasWidth = 48;
inline constexpr double canvasHeight = 36;

// The animation clock: seconds since 2001-01-01 00:00 UTC. All phases (blinks,
// ear flicks, strides) derive from it.
double animationTime(const QDateTime& moment);

// One frame of the sprite.
struct Frame {
    JorvMood mood = JorvMood::sleeping;
    bool facingRight = true;
    bool masked = false; // late-night mask
    BackdropScene prop = BackdropScene::none;
    double t = 0;
    QPointF look; // gaze (dx, dy), y downward, in the view's frame
};

// Where the canvas sits in a view with these bounds: scaled to fit,
// centred horizontally, on the bottom edge.
QRectF canvasRect(const QRectF& bounds);

// A part's pixels, cropped to what it paints; the image is null when it
// paints nothing. The offset is in device pixels of the target. Each image
// rendered has an id of its own for the life of the process.
struct PartImage {
    QImage image;
    QPoint offset;
    quint64 id = 0;
};

// The parts of one frame in drawing order, each blended over the clear frame
// at its offset. `complete` when nothing else was drawn: the parts alone
// make the frame, and two frames of the same parts (ids and offsets) have
// the same pixels.
struct Composition {
    std::vector<PartImage> parts;
    bool complete = false;
    bool sameParts(const Composition& other) const;
};

// Blends the part's pixels over the target's at its offset (source over,
// both Format_ARGB32_Premultiplied), giving the pixels the raster painter's
// drawImage gives, without a painter.
void composite(QImage& target, const PartImage& part);

// The parts of the sprite that move with neither time nor gaze (shadows, the
// laptop, the front legs, most props), each rendered once into an image of
// the target's size and then composited in its place in every frame. The
// images follow one coat, mood, facing, mask, prop, bounds and target; any
// change renders them anew.
class StillParts {
public:
    struct Key {
        JorvCoat coat;
        JorvMood mood = JorvMood::hidden;
        bool facingRight = true;
        bool masked = false;
        BackdropScene prop = BackdropScene::none;
        QRectF bounds;
        QSize deviceSize;
        qreal devicePixelRatio = 1;
        bool operator==(const Key&) const = default;
    };

    // How many still part images are held, and how often they were rendered.
    int parts() const { return int(images_.size()); }
    int renders() const { return renders_; }
    // How often the held images were let go.
    int generation() const { return generation_; }

private:
    friend class Stage;
    std::optional<Key> key_;
    std::vector<PartImage> images_;
    int renders_ = 0;
    int generation_ = 0;
};

// The parts that move in a resting cat (head, tail, body, paws, the Z's, a
// flame), each rendered for the values it moves with and composited like a
// still part. The values are rounded first, so that nothing in a part lands
// more than 1/64 of a device pixel (or 1/512 of its alpha) from where the
// exact value puts it; a sleeping or typing cat then comes back to the same
// few images. Walking, stretching, held, happy and swatting cats draw whole:
// they move too much, or too briefly, to gain from it. Keyed like
// StillParts; past `capacity` images it starts over.
class MovingParts {
public:
    static constexpr int capacity = 3000;

    int parts() const { return int(images_.size()); }
    int renders() const { return renders_; }
    int generation() const { return generation_; }

private:
    friend class Stage;
    struct Pose {
        int part = 0; // drawing order within the frame
        int count = 0;
        std::array<qint64, 8> steps{};
        bool operator==(const Pose&) const = default;
        friend size_t qHash(const Pose& pose, size_t seed = 0) {
            return qHashMulti(seed, pose.part, pose.count,
                              qHashBits(pose.steps.data(), sizeof(qint64) * std::size_t(pose.count)));
        }
    };
    std::optional<StillParts::Key> key_;
    QHash<Pose, PartImage> images_;
    int renders_ = 0;
    int generation_ = 0;
};

// The whole sprite: maps the canvas into the bounds, draws the pose of the
// mood and then the scene prop. The drawing is clipped to the canvas; a
// hidden cat draws nothing. With `still` (and `moving`), the painter must
// paint on a QImage (as the sprite's own frame image): those parts come from
// the caches. With `composition`, the parts used are listed there, and with
// `blend` false they are not blended into the image: a complete composition
// then leaves the image's pixels as they were.
void drawSprite(QPainter& p, const QRectF& bounds, const JorvCoat& coat, const Frame& frame,
                StillParts* still = nullptr, MovingParts* moving = nullptr, Composition* composition = nullptr,
                bool blend = true);

// The parts of the frame drawSprite would list, from the caches alone and
// without the walk through the pose on the painter: only the poses' values
// are computed. True for a resting cat whose parts are all in the caches and
// none drawn in place, and for one that draws nothing (hidden, or bounds too
// small); the composition is then complete, and with `blend`
// the parts are blended into the painter's image (cleared beforehand by the
// caller). False lists nothing and changes nothing: drawSprite draws it.
bool listParts(QPainter& p, const QRectF& bounds, const JorvCoat& coat, const Frame& frame, StillParts& still,
               MovingParts& moving, Composition& composition, bool blend = true);

// Poses, in canvas units. sx is +1 facing right and −1 mirrored; lookX is the
// gaze in the cat's own frame.
void drawSleeping(QPainter& p, const JorvCoat& coat, bool masked, double t, double sx);
void drawWalking(QPainter& p, const JorvCoat& coat, bool masked, double t, double lookX, double lookY);
void drawSeated(QPainter& p, JorvMood mood, const JorvCoat& coat, bool masked, double t, double lookX,
                double lookY, double sx);
void drawProp(QPainter& p, BackdropScene prop, JorvMood mood, double t);

// The head around its own centre (the pose has moved the painter there).
void drawHead(QPainter& p, JorvMood mood, const JorvCoat& coat, bool masked, double t, double lookX,
              double lookY);
QPainterPath headOutline();

// Limbs, in canvas units.
void drawTail(QPainter& p, const JorvCoat& coat, QPointF p0, QPointF p1, QPointF p2, QPointF p3,
              double width);
// The tail's outline: 19 points down the left edge, 19 back up the right,
// narrowing from `width` at p0 to 0.6 × `width` at p3.
QPolygonF tailBand(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double width);
void drawPaw(QPainter& p, const JorvCoat& coat, QPointF centre);
void drawCollar(QPainter& p, QPointF headCentre);
void drawArm(QPainter& p, const JorvCoat& coat, QPointF shoulder, double t);
void drawLaptop(QPainter& p, double t);

// A short text laid out once and kept for the life of the process, so the
// frame loop never lays out text.
struct Label {
    std::shared_ptr<const QTextLayout> layout;
    QSizeF size; // canvas units
};
// The cache key: the text, "|" and the size in decimal ("?|9.0").
QString labelKey(const QString& text, double size);
std::optional<Label> cachedLabel(const QString& key);
// Lays the text out in the heavy system font of `size` units, white at alpha
// 0.92, stores it under `key` (replacing what was there) and returns the entry.
Label label(const QString& text, const QString& key, double size);

} // namespace JorvCharacter
