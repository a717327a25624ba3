#pragma once

#include "ui/Spring.h"
#include "ui/SpringValue.h"
#include "ui/Transition.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QVariantAnimation>

#include <functional>

class QPainter;
class QWidget;

// A repeating pulse of opacity (1 → low → 1 each period, a cosine) while active and
// while its owner is on screen; it stops when hidden or made inactive.
class Pulse : public QObject {
    Q_OBJECT
public:
    static constexpr int periodMs = 1000;
    static constexpr double low = 0.3;

    explicit Pulse(QWidget* owner);
    void setActive(bool active);
    bool active() const { return active_; }
    bool running() const;
    // The opacity to draw with now: 1 when not pulsing.
    double opacity() const;
    QVariantAnimation* animation() const { return animation_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    QWidget* owner_;
    QVariantAnimation* animation_;
    bool active_ = false;
};

// A text whose changed characters roll: the characters the old and new
// texts share at either end stay, the middle slides out while the new one
// slides in, with a cross-fade. Counting up rolls upwards (the new text comes from
// below); counting down rolls downwards.
class DigitRoll : public QObject {
    Q_OBJECT
public:
    enum class Direction { up, down };

    DigitRoll(const Spring& spring, Direction direction, QWidget* owner);
    // Called, when set, for each change of what the roll draws instead of
    // repainting the whole owner (an owner that draws the text in a part of
    // itself repaints only that part).
    std::function<void()> repaint;
    QString text() const { return text_; }
    QString previous() const { return previous_; }
    // Rolls from the current text when `animate` and the owner is on screen.
    void setText(const QString& text, bool animate = true);
    bool rolling() const;
    // 0 at the start of a roll, 1 at rest (springs may pass 1 on the way).
    double progress() const { return progress_; }
    SpringAnimation* animation() const { return animation_; }

    // Where the rolling part is drawn now, relative to its rest place, as a
    // share of the line height (the new text's offset; the old one is a line away).
    double incomingOffset() const;

    // Draws the text with its left end on `baseline` (the painter's font and pen).
    void paint(QPainter& painter, QPointF baseline) const;
    // Draws it centred in `rect`, as QPainter::drawText with Qt::AlignCenter would.
    void paintCentred(QPainter& painter, const QRectF& rect) const;
    // Draws it as Symbols::drawTabular does (`origin` the top left, digits of
    // one width): of two texts of one length each changed character rolls in
    // its own cell, the rest stands; texts of other lengths roll as a whole.
    void paintTabular(QPainter& painter, QPointF origin, const QFont& font) const;
    // The same from its `from`-th character on, as if those before it were
    // drawn too (they must stand: see standingHead()).
    void paintTabular(QPainter& painter, QPointF origin, const QFont& font, qsizetype from) const;
    // One text of what paintTabular() draws: its top left and its opacity.
    struct Piece {
        QString text;
        QPointF at;
        double opacity = 1.0;
        bool operator==(const Piece&) const = default;
    };
    // What paintTabular() from its `from`-th character draws, in the order
    // it draws it, each piece as Symbols::drawTabular draws it at its place:
    // a character a piece where texts of one length roll (or at rest), each
    // text whole where they differ in length.
    QList<Piece> tabularPieces(QPointF origin, const QFont& font, qsizetype from = 0) const;
    // The same pieces as they stand through the whole roll: each its text,
    // its place at rest and its part in the roll. piece() gives one's place
    // and opacity at the roll's progress now, so a caller that draws many
    // frames of one roll lays it out once.
    struct Slot {
        enum class Role { stands, outgoing, incoming };
        QString text;
        QPointF at;
        Role role = Role::stands;
    };
    QList<Slot> tabularSlots(QPointF origin, const QFont& font, qsizetype from = 0) const;
    // The distance of a line the texts roll by, for `font`.
    static double rollLine(const QFont& font);
    Piece piece(const Slot& slot, double line) const;
    // The same apart: where a slot of `role` stands now, in lines from its
    // place at rest, and its opacity.
    double rollOffset(Slot::Role role) const;
    double rollOpacity(Slot::Role role) const;
    // How many leading characters stand while the tabular roll runs (those
    // of the old and new texts alike, the texts being of one length); the
    // whole text at rest.
    qsizetype standingHead() const;
    // Whether what is left of the running roll moves a text in `font` by
    // less than half a device pixel at `devicePixelRatio` and fades it by
    // less than a step of 256: frames no display can tell from the end.
    bool leftBelowResolution(const QFont& font, double devicePixelRatio) const;
    // Ends a running roll on its last frame now.
    void finish();

private:
    void redraw();

    QWidget* owner_;
    Direction direction_;
    SpringAnimation* animation_;
    QString text_;
    QString previous_;
    double progress_ = 1.0;
    bool starting_ = false;
};

namespace motion {

// The blur-replace of views that come from below and leave upwards.
ViewTransition blurReplaceDownUp(bool arriving);

// Runs the layout passes still waiting as posted requests (nested widgets
// lay out a request at a time), so a transition's snapshot is of the
// arriving view's final look.
void settleLayouts(QWidget* top);

// Where each of `rows` stands now, in its parent.
QHash<QWidget*, QPoint> placesOf(const QList<QWidget*>& rows);
// The rows that stood elsewhere in `before` slide from there into their new
// place, on springSnappy unless told, as the list around them changed (call
// once laid out).
void slideMoved(const QList<QWidget*>& rows, const QHash<QWidget*, QPoint>& before,
                ViewTransition::Timing timing = ViewTransition::Timing::snappy);

} // namespace motion
