/*
 * Draws and drives a strip of pill buttons that follows the recorder's phase. The layout is not
 * stored: pills() turns the phase and the arming flag into buttons with actions, laidOut() gives
 * them rectangles, and painting, presses, releases and tooltips ask for that list afresh. The
 * actions call the recorder, whose phaseChanged signal updates the caption and repaints the strip.
 * Discarding takes two taps, with a spring value carrying the look between the bare and the armed
 * pill.
 */
#include "studio/RecordingControlsRow.h"

#include "studio/ScreenRecorder.h"
#include "studio/StudioParts.h"
#include "ui/Controls.h"
#include "ui/Motion.h"
#include "ui/Symbols.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>

#include <algorithm>

using Kind = ScreenRecorder::Phase::Kind;

RecordingControlsRow::RecordingControlsRow(ScreenRecorder& recorder, QWidget* parent)
    : QWidget(parent), recorder_(recorder),
      caption_(new DigitRoll(springSnappy(), DigitRoll::Direction::down, this)),
      armed_(new SpringValue(this, springQuick())) {
    setFixedHeight(40);
    setCursor(Qt::PointingHandCursor);
    caption_->animation()->setObjectName(QStringLiteral("captionRoll"));
    armed_->animation()->setObjectName(QStringLiteral("discardArm"));
    caption_->setText(caption(), false);
    // The recorder changes its phase on springSnappy: the count rolls down with it.
    connect(&recorder_, &ScreenRecorder::phaseChanged, this, [this] {
        // The roll is asked for only between two counts: from 3 to 2 seconds both phases are
        // countdowns, while entering or leaving the countdown sets the text without it.
        const bool counting = recorder_.phase().kind == Kind::countdown;
        caption_->setText(caption(), counting && wasCounting_);
        wasCounting_ = counting;
        update();
    });
    // Seeds the flag, so a row made in the middle of a countdown already rolls at the next count.
    wasCounting_ = recorder_.phase().kind == Kind::countdown;
}

namespace {

const QString discardTitle = QStringLiteral("Discard?");

// Blends each channel linearly, alpha included: alphas of 0.08 and 0.25 at t = 0.5 give 0.165. The
// clamp keeps a spring that overshoots from pushing a channel past either colour.
QColor mix(const QColor& a, const QColor& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t,
                            a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

} // namespace

double RecordingControlsRow::discardArmed() const {
    return armed_->value();
}

// The rects stay empty here until laidOut() fills them in. The actions hold a bare pointer to the
// row, so a list must not be kept beyond the row's life.
QList<RecordingControlsRow::Pill> RecordingControlsRow::pills() const {
    const auto phase = recorder_.phase();
    const QColor light = whiteAt(0.14);
    auto* self = const_cast<RecordingControlsRow*>(this);
    switch (phase.kind) {
    case Kind::countdown:
        return {{"xmark", "Cancel", Qt::white, light, [self] { self->recorder_.cancelCountdown(); }, {}}};
    case Kind::recording:
    case Kind::paused: {
        const bool paused = phase.kind == Kind::paused;
        Pill pause = paused ? Pill{"play.fill", "Resume", Qt::white, light, [self] { self->recorder_.resume(); }, {}}
                            : Pill{"pause.fill", "Pause", Qt::white, light, [self] { self->recorder_.pause(); }, {}};
        // The flag switches title and colours in one step, so pillTitles() reports the question as
        // soon as the pill is armed, while laidOut() and paintEvent() follow the spring.
        Pill discard = confirmDiscard_ ? Pill{"trash", "Discard?", studio::recorderRed,
                                              withOpacity(studio::recorderRed, 0.25), [self] { self->discardTapped(); }, {}}
                                       : Pill{"trash", "", whiteAt(0.6), whiteAt(0.08), [self] { self->discardTapped(); }, {}};
        discard.help = QStringLiteral("Discard this recording");
        return {pause, {"stop.fill", "Stop", Qt::black, studio::recorderRed, [self] { self->recorder_.stopAndSave(); }, {}},
                discard};
    }
    case Kind::saving:
    case Kind::idle:
        break;
    }
    return {};
}

// Places the pills left to right from 16, or from 8 past the caption if there is one. A titled
// pill is two pads of 12, a 10.5 symbol, a gap of 5 and its text, so 25 of text makes 64.5.
// paintEvent() repeats the font, pads and gap, and has to change together with this.
QList<RecordingControlsRow::Pill> RecordingControlsRow::laidOut() const {
    QList<Pill> list = pills();
    const QFont font = Symbols::systemFont(12, QFont::DemiBold);
    const QFontMetricsF m(font);
    double x = 16;
    const QString lead = caption();
    if (!lead.isEmpty())
        x += m.horizontalAdvance(lead) + 8;
    for (Pill& p : list) {
        const double pad = p.title.isEmpty() ? 9 : 12;
        double w = pad * 2 + 10.5 + (p.title.isEmpty() ? 0 : 5 + m.horizontalAdvance(p.title));
        if (p.symbol == QLatin1String("trash")) {
            // The discard pill widens to its question as it arms, on springQuick.
            const double bare = 9 * 2 + 10.5;
            const double full = 12 * 2 + 10.5 + 5 + m.horizontalAdvance(discardTitle);
            // With a question 55 wide the pill grows from 28.5 to 94.5 and is 61.5 halfway. The
            // lower bound keeps a spring swinging below 0 from making it narrower than its bare
            // form.
            w = bare + (full - bare) * std::max(armed_->value(), 0.0);
        }
        p.rect = QRectF(x, (height() - 26) / 2.0, w, 26);
        x += w + 8;
    }
    return list;
}

QStringList RecordingControlsRow::pillTitles() const {
    QStringList titles;
    for (const Pill& p : pills())
        titles << p.title;
    return titles;
}

QString RecordingControlsRow::caption() const {
    const auto phase = recorder_.phase();
    if (phase.kind == Kind::countdown)
        return QStringLiteral("Recording in %1…").arg(phase.seconds);
    if (phase.kind == Kind::saving)
        return QStringLiteral("Saving…");
    return {};
}

void RecordingControlsRow::discardTapped() {
    if (confirmDiscard_) {
        recorder_.discard();
        return;
    }
    confirmDiscard_ = true;
    armed_->setTarget(1);
    update();
    // The arming always lapses after the window, whatever happens meanwhile.
    QPointer<RecordingControlsRow> self(this);
    // The window's length is read when the pill is armed, so setDiscardWindowMs() affects later
    // armings only.
    QTimer::singleShot(discardWindowMs_, this, [self] {
        if (!self)
            return;
        self->confirmDiscard_ = false;
        self->armed_->setTarget(0);
        self->update();
    });
}

QString RecordingControlsRow::toolTipAt(QPointF at) const {
    for (const Pill& p : laidOut())
        if (p.rect.contains(at))
            return p.help;
    return {};
}

bool RecordingControlsRow::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipAt(help->pos());
        // An empty text also takes down a tip left from a pill the pointer was over before.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

void RecordingControlsRow::mousePressEvent(QMouseEvent* event) {
    // A press on a pill is ours (its release acts); elsewhere the notch takes it.
    for (const Pill& p : laidOut())
        if (p.rect.contains(event->position())) {
            event->accept();
            return;
        }
    // An ignored press goes on to the parent widget, which an accepted one would not.
    event->ignore();
}

void RecordingControlsRow::mouseReleaseEvent(QMouseEvent* event) {
    for (const Pill& p : laidOut())
        if (p.rect.contains(event->position())) {
            // The action may change the phase, after which the rects in this list no longer match
            // the strip, so the search ends here.
            p.action();
            return;
        }
}

void RecordingControlsRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = Symbols::systemFont(12, QFont::DemiBold);
    p.setFont(font);
    double x = 16;
    const QString lead = caption();
    if (!lead.isEmpty()) {
        const bool saving = recorder_.phase().kind == Kind::saving;
        p.setPen(whiteAt(saving ? 0.7 : 0.8));
        const QFontMetricsF m(font);
        const double w = m.horizontalAdvance(lead);
        p.save();
        p.setClipRect(QRectF(x, 0, w + 2, height()));
        // Half of ascent minus descent puts the baseline where the text is centred: with 12 and 4
        // in a height of 40 it lies at 24. The clip keeps the roll within the caption's own space.
        caption_->paint(p, QPointF(x, height() / 2.0 + (m.ascent() - m.descent()) / 2.0));
        p.restore();
        x += w + 8;
    }
    for (const Pill& pill : laidOut()) {
        if (pill.symbol == QLatin1String("trash")) {
            const double a = armed_->value();
            const QColor fill = mix(whiteAt(0.08), withOpacity(studio::recorderRed, 0.25), a);
            const QColor fore = mix(whiteAt(0.6), studio::recorderRed, a);
            paintCapsule(p, pill.rect, fill, Qt::transparent);
            // The pad grows from 9 to 12 along with the width in laidOut(), so the symbol slides
            // instead of jumping when the pill arms.
            const double pad = 9 + 3 * std::clamp(a, 0.0, 1.0);
            Symbols::draw(p, QRectF(pill.rect.left() + pad, pill.rect.center().y() - 5.25, 10.5, 10.5),
                          pill.symbol, 10.5, QFont::Bold, fore);
            if (a > 0.01) {
                p.save();
                // The text rect is wider than the pill, so this clip is what uncovers the question
                // gradually as the pill opens.
                p.setClipRect(pill.rect);
                p.setOpacity(std::clamp(a, 0.0, 1.0));
                p.setPen(fore);
                p.drawText(QRectF(pill.rect.left() + pad + 15.5, pill.rect.top(), 200, pill.rect.height()),
                           Qt::AlignVCenter | Qt::AlignLeft, discardTitle);
                p.restore();
            }
            continue;
        }
        paintCapsule(p, pill.rect, pill.fill, Qt::transparent);
        const double pad = pill.title.isEmpty() ? 9 : 12;
        Symbols::draw(p, QRectF(pill.rect.left() + pad, pill.rect.center().y() - 5.25, 10.5, 10.5), pill.symbol, 10.5,
                      QFont::Bold, pill.foreground);
        if (!pill.title.isEmpty()) {
            p.setPen(pill.foreground);
            p.drawText(QRectF(pill.rect.left() + pad + 15.5, pill.rect.top(), pill.rect.width(), pill.rect.height()),
                       Qt::AlignVCenter | Qt::AlignLeft, pill.title);
        }
    }
}
