/*
 * Drives a pulsing opacity, text that rolls from one value to the next, and the slide of rows that
 * a layout has moved. Pulse and DigitRoll each own an animation whose ticks ask for a repaint; the
 * painting code then reads the current state from them. In DigitRoll, previous_, progress_ and the
 * animation's state decide together whether one text or two are drawn. For rows, call placesOf
 * before the change, settleLayouts after it, then slideMoved with the old places.
 */
#include "ui/Motion.h"

#include "ui/Symbols.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QLayout>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numbers>

// ---- Pulse

Pulse::Pulse(QWidget* owner) : QObject(owner), owner_(owner), animation_(new QVariantAnimation(this)) {
    // The phase of one period, 0 → 1; opacity() shapes it.
    animation_->setDuration(periodMs);
    // Loops until stopped, so sync() has to end it when the owner is hidden.
    animation_->setLoopCount(-1);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    connect(animation_, &QVariantAnimation::valueChanged, owner_, [this] { owner_->update(); });
    owner_->installEventFilter(this);
}

void Pulse::setActive(bool active) {
    if (active == active_)
        return;
    active_ = active;
    sync();
}

bool Pulse::running() const {
    return animation_->state() != QAbstractAnimation::Stopped;
}

double Pulse::opacity() const {
    if (!running())
        return 1.0;
    // A cosine from full down to `low` and back, smooth at both ends.
    const double phase = animation_->currentValue().toDouble();
    // Phase 0 gives 1, phase 0.5 gives `low`, and phase 1 is back at 1, so the loop repeats
    // without a jump.
    return low + (1.0 - low) * (0.5 + 0.5 * std::cos(2.0 * std::numbers::pi * phase));
}

bool Pulse::eventFilter(QObject* watched, QEvent* event) {
    if (watched == owner_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        sync();
    return QObject::eventFilter(watched, event);
}

void Pulse::sync() {
    const bool wanted = active_ && owner_->isVisible();
    if (wanted && !running()) {
        animation_->start();
    } else if (!wanted && running()) {
        animation_->stop();
        // Stopping leaves the last dimmed picture on screen; this repaint brings back full
        // opacity.
        owner_->update();
    }
}

// ---- DigitRoll

DigitRoll::DigitRoll(const Spring& spring, Direction direction, QWidget* owner)
    : QObject(owner), owner_(owner), direction_(direction), animation_(new SpringAnimation(spring, this)) {
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        progress_ = v.toDouble();
        if (!starting_)
            redraw();
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        progress_ = 1.0;
        // Clearing makes the string null, which the paint methods take as a sign that only text_
        // is to be drawn.
        previous_.clear();
        redraw();
    });
}

void DigitRoll::redraw() {
    if (repaint)
        repaint();
    else
        owner_->update();
}

void DigitRoll::setText(const QString& text, bool animate) {
    if (text == text_)
        return;
    // Stopping midway emits no finished(), so both branches below set previous_ and progress_
    // themselves.
    animation_->stop();
    if (animate && owner_->isVisible() && !text_.isEmpty()) {
        // A roll that is interrupted starts again from the text it was heading for, not from the
        // mixture on screen.
        previous_ = text_;
        progress_ = 0.0;
        text_ = text;
        // The start is drawn once, below.
        starting_ = true;
        animation_->start();
        starting_ = false;
        // start() can already run the value handler; the first picture has to show the old text
        // alone.
        progress_ = 0.0;
    } else {
        previous_.clear();
        progress_ = 1.0;
        text_ = text;
    }
    redraw();
}

bool DigitRoll::rolling() const {
    return animation_->state() != QAbstractAnimation::Stopped;
}

// True once nothing still to come in the roll could be seen. It runs through each millisecond left
// and requires the fade to stay within 1/256 and the offset below half a device pixel.
bool DigitRoll::leftBelowResolution(const QFont& font, double devicePixelRatio) const {
    // Still on its way in: no need to look ahead.
    if (!rolling() || progress_ < 1.0 - 1.0 / 256)
        return false;
    // The animation's clock counts whole milliseconds, so these are all the
    // values it can still take.
    const int duration = animation_->duration();
    // Both begin at 1, the resting value, so with no time left there is no deviation.
    double least = 1.0;
    double most = 1.0;
    for (int ms = animation_->currentTime(); ms < duration; ++ms) {
        const double p = animation_->eased(double(ms) / duration);
        least = std::min(least, p);
        most = std::max(most, p);
    }
    // Short of 1 the old text still shows faintly and the new one not
    // quite fully; past 1 both are clamped and only the offset moves.
    const double line = QFontMetricsF(font).height() * 0.6 * devicePixelRatio;
    // With a roll distance of 12 device pixels, a spring overshoot to 1.03 moves the text 0.36
    // pixels and passes; 1.05 moves it 0.6 and does not.
    return 1.0 - least < 1.0 / 256 && std::max(1.0 - least, most - 1.0) * line < 0.5;
}

void DigitRoll::finish() {
    // Reaching the end this way makes the animation finish itself, so the finished handler tidies
    // up as after a full roll.
    if (rolling())
        animation_->setCurrentTime(animation_->duration());
}

double DigitRoll::incomingOffset() const {
    if (!rolling())
        return 0.0;
    // Counting up the new text rises from below; counting down it drops in from above.
    const double sign = direction_ == Direction::up ? 1.0 : -1.0;
    // In units of the roll distance: counting up at progress 0.25 gives 0.75, below the baseline.
    // Past 1 the sign flips, which shows the spring's overshoot.
    return sign * (1.0 - progress_);
}

void DigitRoll::paint(QPainter& painter, QPointF baseline) const {
    if (!rolling() || previous_.isNull()) {
        painter.drawText(baseline, text_);
        return;
    }
    // What both texts share at either end stays; only the middle rolls.
    qsizetype head = 0;
    while (head < text_.size() && head < previous_.size() && text_[head] == previous_[head])
        ++head;
    qsizetype tail = 0;
    // The tail may only use what the head left over, so no character counts twice: "11" to "111"
    // has a head of 2, a tail of 0 and one incoming "1".
    while (tail < text_.size() - head && tail < previous_.size() - head &&
           text_[text_.size() - 1 - tail] == previous_[previous_.size() - 1 - tail])
        ++tail;
    const QString stay = text_.left(head);
    const QString incoming = text_.mid(head, text_.size() - head - tail);
    const QString outgoing = previous_.mid(head, previous_.size() - head - tail);
    painter.drawText(baseline, stay);
    const QFontMetricsF m(painter.font());
    const double x = baseline.x() + m.horizontalAdvance(stay);
    // The shared tail is placed after the new middle, so it stands at its final position from the
    // first frame.
    painter.drawText(QPointF(x + m.horizontalAdvance(incoming), baseline.y()), text_.right(tail));
    const double line = m.height() * 0.6;
    const double in = incomingOffset();
    // The old text keeps one roll distance from the new: with `in` at 0.75 counting up, it has
    // risen to -0.25.
    const double out = in - (direction_ == Direction::up ? 1.0 : -1.0);
    // A spring can pass 1; opacity has to stay in range, while the offsets are free to overshoot.
    const double t = std::clamp(progress_, 0.0, 1.0);
    // The caller's opacity is multiplied in, so the roll also fades correctly inside a view that
    // is itself fading.
    const double opacity = painter.opacity();
    painter.save();
    painter.setOpacity(opacity * (1.0 - t));
    painter.drawText(QPointF(x, baseline.y() + out * line), outgoing);
    painter.setOpacity(opacity * t);
    painter.drawText(QPointF(x, baseline.y() + in * line), incoming);
    painter.restore();
}

void DigitRoll::paintCentred(QPainter& painter, const QRectF& rect) const {
    const QFontMetricsF m(painter.font());
    const double w = m.horizontalAdvance(text_);
    // Centres the span from ascent to descent: with 12 and 4, the baseline lies 4 below the
    // middle.
    const double baseline = rect.center().y() + (m.ascent() - m.descent()) / 2.0;
    paint(painter, QPointF(rect.center().x() - w / 2.0, baseline));
}

// The number of leading characters that do not move, usable as `from` in paintTabular. Texts of
// different lengths roll as a whole, so then none stands.
qsizetype DigitRoll::standingHead() const {
    if (!rolling() || previous_.isNull())
        return text_.size();
    if (previous_.size() != text_.size())
        return 0;
    qsizetype head = 0;
    while (head < text_.size() && text_[head] == previous_[head])
        ++head;
    return head;
}

void DigitRoll::paintTabular(QPainter& painter, QPointF origin, const QFont& font) const {
    paintTabular(painter, origin, font, 0);
}

// Characters before `from` are left out but keep their room. When the lengths differ during a
// roll, `from` has no effect and both whole texts are drawn.
void DigitRoll::paintTabular(QPainter& painter, QPointF origin, const QFont& font, qsizetype from) const {
    if (!rolling() || previous_.isNull()) {
        Symbols::drawTabular(painter, origin, text_, font, from);
        return;
    }
    const double opacity = painter.opacity();
    painter.save();
    for (const Piece& piece : tabularPieces(origin, font, from)) {
        painter.setOpacity(opacity * piece.opacity);
        Symbols::drawTabular(painter, piece.at, piece.text, font);
    }
    painter.restore();
}

QList<DigitRoll::Piece> DigitRoll::tabularPieces(QPointF origin, const QFont& font, qsizetype from) const {
    const double line = rollLine(font);
    QList<Piece> pieces;
    for (const Slot& slot : tabularSlots(origin, font, from))
        pieces.append(piece(slot, line));
    return pieces;
}

double DigitRoll::rollLine(const QFont& font) {
    return QFontMetricsF(font).height() * 0.6;
}

DigitRoll::Piece DigitRoll::piece(const Slot& slot, double line) const {
    return {slot.text, QPointF(slot.at.x(), slot.at.y() + rollOffset(slot.role) * line), rollOpacity(slot.role)};
}

// Standing text does not move. Without a roll the incoming text rests at 0, and an outgoing slot
// would lie a full roll distance away with an opacity of 0.
double DigitRoll::rollOffset(Slot::Role role) const {
    if (role == Slot::Role::stands)
        return 0.0;
    const bool still = !rolling() || previous_.isNull();
    const double in = still ? 0.0 : incomingOffset();
    if (role == Slot::Role::incoming)
        return in;
    return in - (direction_ == Direction::up ? 1.0 : -1.0);
}

double DigitRoll::rollOpacity(Slot::Role role) const {
    if (role == Slot::Role::stands)
        return 1.0;
    const bool still = !rolling() || previous_.isNull();
    const double t = still ? 1.0 : std::clamp(progress_, 0.0, 1.0);
    return role == Slot::Role::incoming ? t : 1.0 - t;
}

// Lays out one cell per character, in the new text's widths. From "12:59" to "13:00" the "1" and
// ":" stand, and the other three cells each get an outgoing and an incoming slot.
QList<DigitRoll::Slot> DigitRoll::tabularSlots(QPointF origin, const QFont& font, qsizetype from) const {
    using Role = Slot::Role;
    QList<Slot> laid;
    const bool still = !rolling() || previous_.isNull();
    // With unequal lengths the cells no longer pair up, and previous_[i] below could run past its
    // end.
    if (!still && previous_.size() != text_.size()) {
        laid.append({previous_, origin, Role::outgoing});
        laid.append({text_, origin, Role::incoming});
        return laid;
    }
    double x = origin.x();
    for (qsizetype i = 0; i < text_.size(); ++i) {
        const QString now(text_[i]);
        const double width = Symbols::tabularWidth(now, font);
        if (i < from) {
            // Drawn already.
        } else if (still || text_[i] == previous_[i]) {
            laid.append({now, QPointF(x, origin.y()), Role::stands});
        } else {
            // A narrower old character sits centred in the new one's cell.
            const QString was(previous_[i]);
            const double shift = (width - Symbols::tabularWidth(was, font)) / 2.0;
            laid.append({was, QPointF(x + shift, origin.y()), Role::outgoing});
            laid.append({now, QPointF(x, origin.y()), Role::incoming});
        }
        // Skipped characters advance x too, so the rest keep their columns.
        x += width;
    }
    return laid;
}

// ---- transitions

namespace motion {

ViewTransition blurReplaceDownUp(bool arriving) {
    ViewTransition t = ViewTransition::blurReplace();
    t.offset = {0, arriving ? 0.12 : -0.12};
    return t;
}

void settleLayouts(QWidget* top) {
    // Delivers the waiting layout requests of all widgets now; otherwise positions read next could
    // still be the old ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (top && top->layout())
        top->layout()->activate();
}

QHash<QWidget*, QPoint> placesOf(const QList<QWidget*>& rows) {
    QHash<QWidget*, QPoint> places;
    for (QWidget* row : rows)
        places.insert(row, row->pos());
    return places;
}

void slideMoved(const QList<QWidget*>& rows, const QHash<QWidget*, QPoint>& before,
                ViewTransition::Timing timing) {
    for (QWidget* row : rows) {
        const auto it = before.constFind(row);
        // A row without an old place is new and has nowhere to slide from; an empty one would
        // divide by zero below.
        if (it == before.cend() || row->size().isEmpty())
            continue;
        // A pixel or two is the column sharing out its height anew, not a move.
        const QPoint d = it.value() - row->pos();
        if (d.manhattanLength() < 4)
            continue;
        ViewTransition move;
        // Full opacity from the start, so the row slides without fading in.
        move.opacity = 1.0;
        move.timing = timing;
        // Old place minus new, as a share of the row's size: a row 40 high that went from y 100 to
        // y 140 starts at -1, one row height up.
        move.offset = QPointF(double(d.x()) / row->width(), double(d.y()) / row->height());
        transitions::arrive(row, move);
    }
}

} // namespace motion
