/*
 * Draws the sprite into transparent images and checks the pixels: a cat must stay inside its
 * canvas, and a left-facing one must be the mirror image of a right-facing one. render() makes the
 * pictures; checkDrawing() saves a pair as PNG files, adds it to a contact sheet and compares the
 * two, leaving out the areas glyphBoxes() returns. Those areas hold letters, which boxDifference()
 * checks by sliding them across instead of flipping them. The label cache is shared state:
 * glyphBoxes() reads it, so it is called after the drawing. The last tests cover canvas fitting,
 * the clock, the tail's outline and the label cache on their own.
 */
#include "mascot/JorvCharacter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLineF>
#include <QPainter>

#include <cmath>
#include <vector>

using JorvCharacter::Frame;

namespace {

// Indexed by the enum's numeric value, so the names must stand in the order of JorvMood, and a
// mood added there needs an entry here. The names end up in file names as well as in failure
// messages.
const char* moodName(JorvMood mood) {
    static const char* names[] = {"hidden",  "sleeping", "peeking",  "typing", "stretching",
                                  "walking", "happy",    "confused", "held",   "swat"};
    return names[int(mood)];
}

// Indexed like moodName(): the order must follow the numeric values of BackdropScene, starting
// with none at 0.
const char* propName(BackdropScene prop) {
    static const char* names[] = {"none", "rain", "fire", "cafe", "night", "focus"};
    return names[int(prop)];
}

QString outputDir(const QString& sub) {
    // The macro must expand to a string literal, because it is joined to "/mascot/" at compile
    // time. mkpath() also succeeds for a folder that exists; if it cannot create one, the failure
    // shows when the first picture is saved.
    const QString dir = QStringLiteral(TALLYO_TEST_OUTPUT_DIR "/mascot/") + sub;
    QDir().mkpath(dir);
    return dir;
}

// The canvas drawn as a sprite view of this scale draws it, offset by a
// transparent margin so that anything painted outside it shows.
struct Render {
    QImage image;
    QRect canvas; // in image pixels
};

// In image pixels, not canvas units, so conversions subtract it before dividing by the scale. It
// is the same on both sides, which keeps the canvas in place when the whole image is flipped.
constexpr int margin = 8;

Render render(const JorvCoat& coat, const Frame& frame, double scale) {
    // At scale 4 the canvas is 192 x 144 pixels at (8, 8), in an image of 208 x 160.
    const QRectF canvas(margin, margin, 48 * scale, 36 * scale);
    QImage image(int(std::ceil(canvas.right())) + margin, int(std::ceil(canvas.bottom())) + margin,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    JorvCharacter::drawSprite(painter, canvas, coat, frame);
    // Painting has to be finished before the image is copied into the result.
    painter.end();
    return {image, canvas.toAlignedRect()};
}

int paintedPixels(const QImage& image, const QRect& area) {
    int count = 0;
    // The right() and bottom() of a QRect are its last column and row, hence <= here.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

// Even the faintest antialiased pixel counts, so a shape that only just crosses the canvas edge is
// caught.
int paintedOutside(const QImage& image, const QRect& canvas) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!canvas.contains(x, y) && qAlpha(image.pixel(x, y)) != 0)
                ++count;
    return count;
}

// A region (canvas units) where a left-facing cat is allowed to differ from
// the mirror image: its letters are drawn to read the same either way.
struct Box {
    double x0, y0, x1, y1;
};

// Returns boxes in the coordinates of the left-facing picture, hence the 48 - x. The formulas
// repeat the motion of the drawn letters and must change together with it. For moods other than
// these two the list is empty and the whole picture is compared.
std::vector<Box> glyphBoxes(const Frame& mirrored) {
    std::vector<Box> boxes;
    const double t = mirrored.t;
    if (mirrored.mood == JorvMood::sleeping) {
        for (const double phase : {0.0, 0.5}) {
            // The fractional part runs from 0 to 1 every 2.5 s, and the second Z is half a cycle
            // behind the first. At t = 800000000.55 the first has q = 0.22, which puts its box
            // around (6.9, 14.14).
            const double q = 0.4 * t + phase - std::floor(0.4 * t + phase);
            const double cx = 48 - (40 + 5 * q);
            const double cy = 17 - 13 * q;
            // Half the height of the Z at this point of its rise, plus 0.8 units of slack for its
            // edges.
            const double a = (2.2 + 2.4 * q) / 2 + 0.8;
            boxes.push_back({cx - a, cy - a, cx + a, cy + a});
        }
    }
    if (mirrored.mood == JorvMood::confused) {
        // The box follows the measured size of the label if the cache has it; otherwise 8 x 12
        // units are assumed.
        const auto label = JorvCharacter::cachedLabel(JorvCharacter::labelKey(QStringLiteral("?"), 9));
        const QSizeF size = label ? label->size : QSizeF(8, 12);
        const double cx = 48 - (28 + 11);
        // The centre swings between -0.2 and 1.4, so the box reaches above the canvas.
        const double cy = 12.6 - 12 + 0.8 * std::sin(3 * t);
        boxes.push_back({cx - size.width() / 2 - 0.5, cy - size.height() / 2 - 0.5,
                         cx + size.width() / 2 + 0.5, cy + size.height() / 2 + 0.5});
    }
    return boxes;
}

// Serves both as the result of one comparison and, in checkDrawing(), as the running maximum over
// many.
struct MirrorDiff {
    int differing = 0; // pixels beyond the antialiasing tolerance
    int worst = 0;
};

// Compares the left-facing render with the mirror image of the right-facing one.
MirrorDiff mirrorDiff(const Render& plain, const Render& left, const std::vector<Box>& skip, double scale) {
    // Flips left to right only. At scale 4, column x moves to 207 - x, so the canvas columns 8 to
    // 199 map onto themselves.
    const QImage expected = plain.image.mirrored(true, false);
    MirrorDiff diff;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            // The centre of the pixel in canvas units: at scale 4, column 8 is the canvas's first
            // and gives 0.125.
            const double cx = (x + 0.5 - margin) / scale;
            const double cy = (y + 0.5 - margin) / scale;
            bool skipped = false;
            for (const Box& b : skip)
                skipped = skipped || (cx >= b.x0 && cx <= b.x1 && cy >= b.y0 && cy <= b.y1);
            if (skipped)
                continue;
            const QRgb a = expected.pixel(x, y);
            const QRgb b = left.image.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            // Tracked for differences within the tolerance too, so a failure message can tell how
            // far off the pictures were.
            diff.worst = std::max(diff.worst, d);
            if (d > 16)
                ++diff.differing;
        }
    }
    return diff;
}

// The folder is separate from the coat because a coat can appear twice, plain and masked; sharing
// a folder would overwrite the pictures.
struct Variant {
    const char* folder;
    const char* coat;
    bool masked;
};

constexpr Variant variants[] = {{"tabby", "tabby", false},         {"silver", "silver", false},
                                {"snow", "snow", false},           {"midnight", "midnight", false},
                                {"siamese", "siamese", false},     {"tabby-night", "tabby", true},
                                {"siamese-night", "siamese", true}};

// Two moments of every animation, with the pointer off to one side.
constexpr double moments[] = {800000000.55, 800000002.15};
const QPointF look(0.6, -0.3);

// The pixel limits further down depend on this scale. Being a whole number, it also puts canvas
// units on pixel boundaries.
constexpr double scale = 4;

// All drawings of one run side by side on a neutral ground, for people to look at.
class ContactSheet {
public:
    void add(const QImage& plain, const QImage& left) { rows_.push_back({plain, left}); }
    bool save(const QString& file) const {
        // A sheet without drawings is reported as a failure, since the tests expect save() to
        // return true.
        if (rows_.empty())
            return false;
        // The first drawing sets the cell size, so the images added must all be of one size.
        const QSize cell = rows_.front().first.size();
        const int columns = 4; // two drawings, each facing both ways
        // Rounded up so that an odd drawing gets its own line: the 25 drawings of the props test
        // take 13.
        const int lines = int((rows_.size() + 1) / 2);
        QImage sheet(cell.width() * columns, cell.height() * lines, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(QColor(0x5a, 0x62, 0x70));
        QPainter painter(&sheet);
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const int x = int(i % 2) * 2 * cell.width();
            const int y = int(i / 2) * cell.height();
            painter.drawImage(x, y, rows_[i].first);
            painter.drawImage(x + cell.width(), y, rows_[i].second);
        }
        painter.end();
        return sheet.save(file);
    }

private:
    std::vector<std::pair<QImage, QImage>> rows_;
};

// Takes a right-facing frame and derives the left-facing one from it. The pictures are saved
// before the pixel checks, so a failing drawing can still be looked at. A failed ASSERT leaves
// only this function; the caller's loop goes on to its next drawing.
void checkDrawing(const JorvCoat& coat, const Frame& frame, const QString& file, MirrorDiff* worstSeen,
                  ContactSheet& sheet) {
    const Render plain = render(coat, frame, scale);
    Frame mirroredFrame = frame;
    mirroredFrame.facingRight = false;
    mirroredFrame.look = QPointF(-frame.look.x(), frame.look.y()); // the same gaze in the cat's own frame
    const Render left = render(coat, mirroredFrame, scale);
    ASSERT_TRUE(plain.image.save(file + QStringLiteral(".png")));
    ASSERT_TRUE(left.image.save(file + QStringLiteral("-left.png")));
    sheet.add(plain.image, left.image);

    // 192 x 144 = 27648 at scale 4, so a cat must paint more than 4608 pixels, and at most 2 may
    // differ between the mirrored pictures.
    const int canvasPixels = plain.canvas.width() * plain.canvas.height();
    // A hidden cat must leave the image blank, margin included. It has to return here because it
    // would fail the coverage check below.
    if (frame.mood == JorvMood::hidden) {
        EXPECT_EQ(paintedPixels(plain.image, plain.image.rect()), 0);
        EXPECT_EQ(paintedPixels(left.image, left.image.rect()), 0);
        return;
    }
    // A cat covers a good part of its canvas.
    EXPECT_GT(paintedPixels(plain.image, plain.canvas), canvasPixels / 6);
    EXPECT_EQ(paintedOutside(plain.image, plain.canvas), 0);
    EXPECT_EQ(paintedOutside(left.image, left.canvas), 0);

    // The boxes come from the mirrored frame because the comparison runs in the left-facing
    // picture's coordinates.
    const MirrorDiff diff = mirrorDiff(plain, left, glyphBoxes(mirroredFrame), scale);
    EXPECT_LE(diff.differing, canvasPixels / 10000) << "worst channel difference " << diff.worst;
    // Null when the caller does not gather the maximum, as in the props test.
    if (worstSeen) {
        worstSeen->differing = std::max(worstSeen->differing, diff.differing);
        worstSeen->worst = std::max(worstSeen->worst, diff.worst);
    }
}

TEST(JorvRender, EveryMoodInEveryCoatStaysInItsCanvasAndMirrors) {
    MirrorDiff worst;
    for (const Variant& variant : variants) {
        const JorvCoat coat = JorvCoat::named(QString::fromLatin1(variant.coat));
        const QString dir = outputDir(QString::fromLatin1(variant.folder));
        ContactSheet sheet;
        for (const JorvMood mood : allJorvMoods) {
            // The index m picks the moment and ends the file name, as in tabby/typing-0.png and
            // tabby/typing-0-left.png.
            for (int m = 0; m < 2; ++m) {
                SCOPED_TRACE(std::string(variant.folder) + " " + moodName(mood) + " moment " +
                             std::to_string(m));
                Frame frame;
                frame.mood = mood;
                frame.masked = variant.masked;
                frame.t = moments[m];
                frame.look = look;
                checkDrawing(coat, frame,
                             dir + u'/' + QString::fromLatin1(moodName(mood)) + u'-' + QString::number(m),
                             &worst, sheet);
            }
        }
        EXPECT_TRUE(sheet.save(dir + QStringLiteral("/sheet.png")));
    }
}

TEST(JorvRender, ScenePropsStayInTheCanvasAndMirror) {
    const JorvCoat coat = JorvCoat::named(QStringLiteral("tabby"));
    const QString dir = outputDir(QStringLiteral("props"));
    ContactSheet sheet;
    for (const BackdropScene prop : {BackdropScene::rain, BackdropScene::fire, BackdropScene::cafe,
                                     BackdropScene::night, BackdropScene::focus}) {
        for (const JorvMood mood :
             {JorvMood::sleeping, JorvMood::typing, JorvMood::walking, JorvMood::peeking, JorvMood::swat}) {
            SCOPED_TRACE(std::string(propName(prop)) + " " + moodName(mood));
            Frame frame;
            frame.mood = mood;
            frame.prop = prop;
            frame.t = moments[0];
            frame.look = look;
            checkDrawing(coat, frame,
                         dir + u'/' + QString::fromLatin1(propName(prop)) + u'-' +
                             QString::fromLatin1(moodName(mood)),
                         nullptr, sheet);
        }
    }
    EXPECT_TRUE(sheet.save(dir + QStringLiteral("/sheet.png")));
}

// Pixels of `box` (canvas units) in `a` that differ from the box shifted by
// `shift` canvas units in `b`; with `mirrorA` the box of `a` is read flipped.
int boxDifference(const Render& a, const Render& b, const Box& box, double shift, bool mirrorA) {
    // Rounded outwards to whole pixels: the Z box below, 40.2 to 44.8 units wide, becomes columns
    // 168 up to but not including 188.
    const int x0 = int(std::floor(margin + box.x0 * scale));
    const int x1 = int(std::ceil(margin + box.x1 * scale));
    // Rows of the margin above the canvas are left out.
    const int y0 = std::max(margin, int(std::floor(margin + box.y0 * scale)));
    const int y1 = int(std::ceil(margin + box.y1 * scale));
    // The shift should come to whole pixels, or the two copies would be antialiased differently.
    // The tests use -37 and -30 units, which are -148 and -120 pixels.
    const int dx = int(std::lround(shift * scale));
    int differing = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // Flips within the box: with columns 168 to 187, x = 168 reads column 187.
            const QRgb pa = a.image.pixel(mirrorA ? x0 + x1 - 1 - x : x, y);
            const QRgb pb = b.image.pixel(x + dx, y);
            const int d = std::max({std::abs(qRed(pa) - qRed(pb)), std::abs(qGreen(pa) - qGreen(pb)),
                                    std::abs(qBlue(pa) - qBlue(pb)), std::abs(qAlpha(pa) - qAlpha(pb))});
            differing += d > 16;
        }
    }
    return differing;
}

TEST(JorvRender, LettersReadTheSameWayForALeftFacingCat) {
    const JorvCoat coat = JorvCoat::named(QStringLiteral("tabby"));
    // Returns the right-facing picture first, then the left-facing one of the same mood and
    // moment.
    const auto both = [&](JorvMood mood, double t) {
        Frame frame;
        frame.mood = mood;
        frame.t = t;
        Frame left = frame;
        left.facingRight = false;
        return std::pair{render(coat, frame, scale), render(coat, left, scale)};
    };

    // One Z halfway up, clear of the head: (42.5, 10.5), 3.4 units high.
    {
        // 0.4 t has the fractional part 0.5 here, so the first Z is at (40 + 2.5, 17 - 6.5), while
        // the second is just starting at (40, 17), below the box.
        const auto [plain, left] = both(JorvMood::sleeping, 800000001.25);
        const Box z{42.5 - 2.3, 10.5 - 2.3, 42.5 + 2.3, 10.5 + 2.3};
        // From the letter's place in the right-facing picture to its mirrored place at 5.5.
        const double shift = (48 - 42.5) - 42.5;
        EXPECT_LE(boxDifference(plain, left, z, shift, false), 2);
        // This also shows that the box holds a letter at all: two empty boxes would pass the check
        // above.
        EXPECT_GT(boxDifference(plain, left, z, shift, true), 40); // a mirrored Z would not match
    }

    // The question mark at its lowest, with the right ear at rest; it is centred
    // at x 39, above the tilted head.
    {
        // Looks for the largest sin(3c), since y grows downwards, and skips the first 0.16 s of
        // each 5.7 s, when the ear twitches. The start value -2 lies below any sine, so the first
        // sample allowed is taken. The bound moves along with t: the search ends after 2.1 s, just
        // over one period, without a higher value.
        double t = 800000000;
        double best = -2;
        for (double c = t; c < t + 2.1; c += 0.001) {
            if (std::fmod(c, 5.7) >= 0.16 && std::sin(3 * c) > best) {
                best = std::sin(3 * c);
                t = c;
            }
        }
        const auto [plain, left] = both(JorvMood::confused, t);
        // The visible top of the glyph, above the tips of the ears (y 3.25 and lower).
        const Box mark{36.5, 0, 41.8, 3.0};
        const double shift = (48 - 39.0) - 39.0;
        EXPECT_LE(boxDifference(plain, left, mark, shift, false), 2);
        EXPECT_GT(boxDifference(plain, left, mark, shift, true), 40);
    }
}

// The canvas is 48 x 36 units. Spare width is split evenly, 24 on each side of a 96-wide area,
// while spare height goes above, so the cat stands on the bottom edge. The last area has the
// canvas's proportions and is filled completely, offset included.
TEST(JorvCanvas, SitsScaledToFitAtTheBottomCentre) {
    EXPECT_EQ(JorvCharacter::canvasRect(QRectF(0, 0, 48, 36)), QRectF(0, 0, 48, 36));
    EXPECT_EQ(JorvCharacter::canvasRect(QRectF(0, 0, 96, 36)), QRectF(24, 0, 48, 36));
    EXPECT_EQ(JorvCharacter::canvasRect(QRectF(0, 0, 48, 72)), QRectF(0, 36, 48, 36));
    EXPECT_EQ(JorvCharacter::canvasRect(QRectF(10, 20, 76, 57)), QRectF(10, 20, 76, 57));
}

TEST(JorvCanvas, AnimationClockCountsFromTheReferenceDate) {
    EXPECT_EQ(JorvCharacter::animationTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC)), 0.0);
    // 62.5 is exact in binary, so comparing for equality works and shows that milliseconds are
    // kept.
    EXPECT_EQ(JorvCharacter::animationTime(QDateTime(QDate(2001, 1, 1), QTime(0, 1, 2, 500), Qt::UTC)), 62.5);
}

TEST(JorvTail, BandNarrowsFromRootToTipAndSurvivesADegenerateCurve) {
    const QPolygonF band =
        JorvCharacter::tailBand(QPointF(0, 0), QPointF(3, 0), QPointF(7, 0), QPointF(10, 0), 4);
    // 19 points for each edge, so points i and 37 - i face each other across the tail.
    ASSERT_EQ(band.size(), 38);
    // Left edge first, the right edge back: the root spans index 0 and 37, the tip 18 and 19.
    EXPECT_NEAR(QLineF(band[0], band[37]).length(), 4, 1e-9);
    // The tip is 0.6 times the root width of 4.
    EXPECT_NEAR(QLineF(band[18], band[19]).length(), 2.4, 1e-9);
    EXPECT_NEAR(band[0].y(), 2, 1e-9); // the normal points to +y for a curve running to +x

    // With its four control points in one place the curve has no direction to derive a normal
    // from. The band must then shrink to that point instead of yielding NaN coordinates.
    const QPointF p(5, 5);
    const QPolygonF point = JorvCharacter::tailBand(p, p, p, p, 4);
    ASSERT_EQ(point.size(), 38);
    for (const QPointF& v : point) {
        EXPECT_TRUE(std::isfinite(v.x()) && std::isfinite(v.y()));
        EXPECT_EQ(v, p);
    }
    // Drawing it must not fail either.
    QImage image(48, 36, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    JorvCharacter::drawTail(painter, JorvCoat::named(QStringLiteral("tabby")), p, p, p, p, 4);
}

TEST(JorvLabel, IsCachedUnderItsKeyAndReplacedWhenRebuilt) {
    // The size is written with one decimal even when it is whole, so 9 becomes 9.0.
    EXPECT_EQ(JorvCharacter::labelKey(QStringLiteral("?"), 9), QStringLiteral("?|9.0"));
    EXPECT_EQ(JorvCharacter::labelKey(QStringLiteral("zz"), 9.5), QStringLiteral("zz|9.5"));

    // Differs from the key glyphBoxes() looks up, so a question mark cached under that one cannot
    // make the first lookup succeed.
    const QString key = QStringLiteral("label-test|9.0");
    EXPECT_FALSE(JorvCharacter::cachedLabel(key));
    const auto small = JorvCharacter::label(QStringLiteral("?"), key, 9);
    ASSERT_TRUE(small.layout);
    EXPECT_GT(small.size.width(), 2);
    EXPECT_GT(small.size.height(), 8);
    ASSERT_TRUE(JorvCharacter::cachedLabel(key));
    // The same layout must come back, not an equal one laid out again.
    EXPECT_EQ(JorvCharacter::cachedLabel(key)->layout, small.layout);

    // Another text under the same key must replace the entry: label() may not answer from the key
    // alone. Three marks should be about three times as wide as one, and 2.5 leaves some room.
    const auto wide = JorvCharacter::label(QStringLiteral("???"), key, 9);
    EXPECT_NE(wide.layout, small.layout);
    EXPECT_GT(wide.size.width(), 2.5 * small.size.width());
    EXPECT_EQ(JorvCharacter::cachedLabel(key)->layout, wide.layout);
    EXPECT_EQ(JorvCharacter::cachedLabel(key)->size, wide.size);
}

} // namespace
