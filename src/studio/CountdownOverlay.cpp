/*
 * Covers the recorded screen with a translucent panel that dims all but an optional cut-out and
 * draws the count on a card at its middle. show() builds a fresh panel each time, setCount()
 * changes the number the panel reads by reference and starts its roll, and hide() detaches the
 * panel before letting it go. The geometry helpers are shared by painting and by the window's
 * outline, so both agree on where the card and the frame lie.
 */
#include "studio/CountdownOverlay.h"

#include "platform/AccessoryWindow.h"
#include "studio/StudioParts.h"
#include "ui/Controls.h"
#include "ui/DrawnShape.h"
#include "ui/Motion.h"
#include "ui/Shadow.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Reads the overlay's own count through a reference, so the overlay must store a new number before
// it calls countChanged().
class CountdownPanel final : public QWidget {
public:
    CountdownPanel(const int& count, std::optional<QRectF> hole, std::function<void()> onEscape)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool), count_(count), hole_(hole),
          onEscape_(std::move(onEscape)), numeral_(numeralSpring, DigitRoll::Direction::down, this) {
        numeral_.animation()->setObjectName(QStringLiteral("countdownNumeral"));
        // Set without a roll: the first number has no predecessor to replace.
        numeral_.setText(QString::number(count_), false);
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        // Where nothing composites, nothing dims: the window is the count on
        // its card and the frame round the recorded window.
        new DrawnShape(*this, [this] {
            // With a hole, the region is the card plus a ring 3 wide: the outer shape less one
            // inset by 3, whose corner radius is 12 - 3 = 9.
            QRegion drawn = DrawnShape::outlineOf(cardShape());
            if (hole_) {
                QPainterPath inner;
                inner.addRoundedRect(hole_->adjusted(3, 3, -3, -3), 9, 9);
                drawn += DrawnShape::outlineOf(holeShape()) - DrawnShape::outlineOf(inner);
            }
            return drawn;
        });
    }
    void dropEscape() { onEscape_ = nullptr; }
    // Each new count replaces the last: the old numeral grows to 1.4 and
    // fades as it drops away, the new one shrinks from 1.4 into place.
    void countChanged() { numeral_.setText(QString::number(count_)); }
    static constexpr Spring numeralSpring{0.35, 0.7};

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            // Called through a copy, because the handler may end in hide(), whose dropEscape()
            // clears onEscape_ while the call is still running.
            if (auto escape = onEscape_)
                escape();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (DrawnShape::composited()) {
            QPainterPath dim;
            // With the odd-even rule the hole, lying inside the outer rectangle, counts as outside
            // the fill and stays undimmed.
            dim.setFillRule(Qt::OddEvenFill);
            dim.addRect(rect());
            if (hole_)
                dim.addPath(holeShape());
            p.fillPath(dim, blackAt(128 / 255.0));
            // The count lies on a card as the panel's, lifted off the dim.
            const Theme::WindowCardStyle& s = Theme::windowCard;
            paintSoftShadow(p, cardShape(), blackAt(s.shadowOpacity), s.shadowRadius, QPointF(0, s.shadowY));
        }
        p.fillPath(cardShape(), Theme::grey(0.08));
        p.setPen(QPen(Theme::opaqueOver(whiteAt(Theme::windowCard.borderOpacity), Theme::grey(0.08)), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(cardShape());
        if (hole_) {
            p.setPen(QPen(studio::recorderRed, 3));
            p.setBrush(Qt::NoBrush);
            // A pen of 3 centred 1.5 inside the edge covers exactly the 3 units within the hole,
            // the same ring the outline keeps.
            p.drawRoundedRect(hole_->adjusted(1.5, 1.5, -1.5, -1.5), 12, 12);
        }
        const QPointF c = centre();
        // The circle and both text lines are centred as one group of height 258, so the circle's
        // own centre sits 129 - 95 = 34 above the middle.
        const double top = c.y() - groupHeight / 2;
        const QRectF circle(c.x() - 95, top, 190, 190);
        p.setPen(Qt::NoPen);
        p.setBrush(blackAt(140 / 255.0));
        p.drawEllipse(circle);
        p.setPen(QPen(whiteAt(0.2), 6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle.adjusted(3, 3, -3, -3));
        p.setPen(Qt::white);
        p.setFont(Symbols::systemFont(96, QFont::Bold, true));
        drawNumeral(p, circle);
        p.setFont(Symbols::systemFont(17, QFont::DemiBold));
        p.drawText(QRectF(c.x() - 300, circle.bottom() + 14, 600, 22), Qt::AlignCenter,
                   QStringLiteral("Recording starts in…"));
        const QFont small = Symbols::systemFont(13, QFont::Normal);
        p.setFont(small);
        const QString first = QStringLiteral("Esc to cancel  ·  ");
        const QString second = QStringLiteral("stop from the notch");
        const QFontMetricsF m(small);
        // The two parts differ in opacity and are drawn apart, so their summed width centres them
        // as one line.
        const double w = m.horizontalAdvance(first) + m.horizontalAdvance(second);
        const double y = circle.bottom() + 14 + 22 + 14;
        p.setPen(whiteAt(0.55));
        p.drawText(QPointF(c.x() - w / 2, y + m.ascent()), first);
        p.setPen(whiteAt(0.7));
        p.drawText(QPointF(c.x() - w / 2 + m.horizontalAdvance(first), y + m.ascent()), second);
    }

private:
    static constexpr double groupHeight = 190 + 14 + 22 + 14 + 18;

    void drawNumeral(QPainter& p, const QRectF& circle) const {
        // Scales about the circle's centre, so a growing numeral does not wander sideways.
        auto draw = [&](const QString& text, double amount, double drop) {
            // `amount` 0 in place ... 1 fully away (scaled 1.4, faded, a line off).
            const double opacity = std::clamp(1.0 - amount, 0.0, 1.0);
            if (opacity <= 0)
                return;
            const double s = 1.0 + 0.4 * amount;
            const QPointF c = circle.center();
            p.save();
            p.translate(c.x(), c.y() + drop);
            p.scale(s, s);
            p.translate(-c);
            p.setOpacity(opacity);
            p.drawText(circle, Qt::AlignCenter, text);
            p.restore();
        };
        if (!numeral_.rolling()) {
            draw(numeral_.text(), 0, 0);
            return;
        }
        // At t = 0.25 the old numeral is at scale 1.1, opacity 0.75 and a quarter of a line down;
        // the new one is at scale 1.3, opacity 0.25 and three quarters of a line up. Only the
        // amounts are held at 0 or above; if t passes 1, the new numeral dips slightly below its
        // place and comes back.
        const double t = numeral_.progress();
        const double line = QFontMetricsF(p.font()).height() * 0.6;
        draw(numeral_.previous(), std::max(t, 0.0), line * t);
        draw(numeral_.text(), std::max(1.0 - t, 0.0), -line * (1.0 - t));
    }

    QPointF centre() const { return hole_ ? hole_->center() : QPointF(width() / 2.0, height() / 2.0); }
    QPainterPath holeShape() const {
        QPainterPath hole;
        if (hole_)
            hole.addRoundedRect(*hole_, 12, 12);
        return hole;
    }
    // What the count and its lines lie on where nothing dims the screen.
    QPainterPath cardShape() const {
        const QPointF c = centre();
        QPainterPath card;
        // 360 by 306: the group's 258 with 24 to spare above and below.
        card.addRoundedRect(QRectF(c.x() - 180, c.y() - groupHeight / 2 - 24, 360, groupHeight + 48), 28, 28);
        return card;
    }

    const int& count_;
    std::optional<QRectF> hole_;
    std::function<void()> onEscape_;
    DigitRoll numeral_;
};

} // namespace

CountdownOverlay::CountdownOverlay(QObject* parent) : QObject(parent) {}

CountdownOverlay::~CountdownOverlay() {
    // Deleted at once rather than later, since the panel refers to count_, which ends with this
    // object.
    delete panel_;
}

QRectF CountdownOverlay::holeInView(const QRectF& hole, const QRectF& screen) {
    // A window at x 2120 on a screen that starts at x 1920 gets its hole at x 200.
    return hole.translated(-screen.topLeft());
}

// A second call replaces the first panel. The count goes back to 3 before the panel is built,
// because its constructor already reads it. Without `hole`, or for a target with no rectangle, the
// whole screen is dimmed.
void CountdownOverlay::show(const CaptureSource::Target& target, bool hole, std::function<void()> onEscape) {
    hide();
    count_ = 3;
    std::optional<QRectF> cut;
    if (hole && target.rect)
        cut = holeInView(*target.rect, target.screen);
    auto* panel = new CountdownPanel(count_, cut, std::move(onEscape));
    panel_ = panel;
    makeAccessoryWindow(*panel, WindowLevel::floating);
    panel->setGeometry(target.screen.toRect());
    // Clicks pass through to the windows below; the keys come here for Escape.
    setInputRegion(*panel, QRegion());
    panel->show();
    // Asked for explicitly, as the panel is shown without activating and Escape would otherwise go
    // elsewhere.
    takeKeyboard(*panel);
}

void CountdownOverlay::setCount(int count) {
    // Stored first, for the panel reads it in countChanged(). With no panel up, the number is only
    // kept.
    count_ = count;
    if (panel_)
        static_cast<CountdownPanel*>(panel_.data())->countChanged();
}

// May be called repeatedly, and from within the panel's own key handler through onEscape. So
// panel_ is cleared first, which makes a nested call return early, and the widget is deleted only
// when control is back in the event loop.
void CountdownOverlay::hide() {
    if (!panel_)
        return;
    QWidget* panel = panel_;
    panel_ = nullptr;
    static_cast<CountdownPanel*>(panel)->dropEscape();
    returnKeyboard(*panel);
    panel->hide();
    panel->deleteLater();
}
