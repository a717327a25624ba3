/*
 * Shows the current track as a compact card with a cover, a title row and transport buttons, and
 * hides itself when there is no track. NowPlaying::changed drives refresh, which passes the state
 * on to the bars, the play button and the shadow. The buttons only send commands: the play symbol
 * changes when setState brings in a new state, not on the click itself. The cover and the play
 * button each draw themselves from a spring value, for hover and for the symbol swap.
 */
#include "media/MusicCard.h"

#include "media/Artwork.h"
#include "media/MediaParts.h"
#include "media/NowPlaying.h"
#include "media/Visualizer.h"
#include "ui/Symbols.h"
#include "ui/Transition.h"
#include "ui/Paint.h"

#include <QBoxLayout>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

QColor withAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// The card's cover: darkens and grows a little under the pointer, and opens
// the media tab on a click.
class CardArtwork : public QWidget {
public:
    CardArtwork(NowPlaying& music, std::function<void()> open, QWidget* parent)
        : QWidget(parent), music_(music), open_(std::move(open)), hover_(this) {
        // The widget is larger than the cover's 56 points, so the cover can grow without being
        // clipped.
        setFixedSize(60, 60);
        setToolTip(QStringLiteral("Open Now Playing: bigger art, volume and lyrics"));
        setCursor(Qt::PointingHandCursor);
    }
    bool hovered() const { return hovered_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double h = hover_.value();
        // At full hover the side is 56 * 1.04 = 58.24, still within 60; the rectangle is centred,
        // so it grows evenly on all sides.
        const double side = 56 * (1 + 0.04 * h);
        const QRectF rect((width() - side) / 2, (height() - side) / 2, side, side);
        fade_.paint(p, rect, music_.artwork(), 12);
        if (h > 0.001) {
            QPainterPath shape;
            shape.addRoundedRect(rect, 12, 12);
            // The darkening follows the hover value in whole steps of 255: at h = 1 it is 114 /
            // 255, about 0.45. The symbol above it fades in with the same value.
            p.fillPath(shape, blackAt(int(255 * 0.45 * h) / 255.0));
            Symbols::draw(p, rect, QStringLiteral("arrow.up.left.and.arrow.down.right"), 14, QFont::Bold,
                          whiteAt(int(255 * h) / 255.0));
        }
    }
    void enterEvent(QEnterEvent*) override {
        hovered_ = true;
        hover_.setTarget(1);
    }
    void leaveEvent(QEvent*) override {
        hovered_ = false;
        hover_.setTarget(0);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Needs a left release inside the cover, and open_ may be an empty function.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && open_)
            open_();
    }

private:
    NowPlaying& music_;
    std::function<void()> open_;
    QuickValue hover_;
    bool hovered_ = false;
    Artwork::Fade fade_{this};
};

} // namespace

PlayPauseButton::PlayPauseButton(double side, double symbolSize, std::function<void()> action, QWidget* parent)
    : PressButton(std::move(action), parent), side_(side), symbolSize_(symbolSize),
      swap_(new SpringValue(this, springQuick(), 1.0)) {
    setFixedSize(int(side), int(side));
    setToolTip(QStringLiteral("Play / pause"));
    swap_->animation()->setObjectName(QStringLiteral("symbolSwap"));
}

void PlayPauseButton::setState(bool playing, const QColor& tint) {
    if (playing != playing_) {
        // The old symbol shrinks away in place as the new one grows in; off
        // screen the spring lands at once.
        outgoing_ = symbol();
        // Jumping back to 0 starts the swap afresh even if an earlier one is still running.
        swap_->jump(0.0);
        swap_->setTarget(1.0);
    }
    // Changed only after outgoing_ has taken the old symbol, because symbol() follows this state.
    playing_ = playing;
    tint_ = tint;
    update();
}

// Only the disc takes clicks, not the corners of its square: with side_ = 46 the squared distance
// from the centre may be at most 46 * 46 / 4 = 529, a radius of 23.
bool PlayPauseButton::hitButton(const QPoint& pos) const {
    const QPointF c(width() / 2.0, height() / 2.0);
    const QPointF d = QPointF(pos) - c;
    return d.x() * d.x() + d.y() * d.y() <= side_ * side_ / 4;
}

void PlayPauseButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, side_, side_);
    pressStyle().apply(p, r);
    p.setPen(Qt::NoPen);
    p.setBrush(tint_);
    p.drawEllipse(r);
    // A spring can overshoot its target; clamping keeps the scales and opacities below in range.
    const double t = std::clamp(swap_->value(), 0.0, 1.0);
    auto drawScaled = [&](const QString& name, double scale, double opacity) {
        if (opacity <= 0.0)
            return;
        p.save();
        // Moving the origin to the centre and back makes the symbol scale about its middle instead
        // of the top left corner.
        p.translate(r.center());
        p.scale(scale, scale);
        p.translate(-r.center());
        // Multiplied, not replaced, so an opacity already set on the painter still applies.
        p.setOpacity(p.opacity() * opacity);
        Symbols::draw(p, r, name, symbolSize_, QFont::Bold, Qt::black);
        p.restore();
    };
    // The two symbols cross over: at t = 0.5 both are at 0.75 scale and half opacity. Once t
    // reaches 1 only the new one is drawn, at full size.
    if (t < 1.0 && !outgoing_.isEmpty())
        drawScaled(outgoing_, 1.0 - 0.5 * t, 1.0 - t);
    drawScaled(symbol(), 0.5 + 0.5 * t, t);
}

MusicCard::MusicCard(NowPlaying& music, std::function<void()> openMedia, QWidget* parent)
    : QWidget(parent), music_(music) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(12);
    artwork_ = new CardArtwork(music, std::move(openMedia), this);
    auto* shadow = new QGraphicsDropShadowEffect(artwork_);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 2);
    artwork_->setGraphicsEffect(shadow);
    row->addWidget(artwork_, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    const mediaparts::TitleRow titleRow =
        mediaparts::titleRow(this, Theme::type::button, Theme::type::small, 0.5, 1, QSize(14, 10), 3);
    title_ = titleRow.title;
    artist_ = titleRow.artist;
    bars_ = titleRow.bars;
    column->addLayout(titleRow.layout);

    auto* controls = new QHBoxLayout;
    // The negative margins let the button row reach 4 points past the column on each side.
    controls->setContentsMargins(-4, 0, -4, 0);
    controls->setSpacing(0);
    NowPlaying* m = &music_;
    controls->addWidget(new IconButton(QStringLiteral("backward.fill"), false, Qt::white, 11, QStringLiteral("Previous"),
                                       26, [m] { m->send(QStringLiteral("previous track")); }, this));
    controls->addStretch(1);
    play_ = new PlayPauseButton(30, 12, [m] { m->send(QStringLiteral("playpause")); }, this);
    controls->addWidget(play_);
    controls->addStretch(1);
    controls->addWidget(new IconButton(QStringLiteral("forward.fill"), false, Qt::white, 11, QStringLiteral("Next"), 26,
                                       [m] { m->send(QStringLiteral("next track")); }, this));
    column->addLayout(controls);
    row->addLayout(column, 1);

    connect(&music_, &NowPlaying::changed, this, &MusicCard::refresh);
    refresh();
}

QSize MusicCard::sizeHint() const {
    const QSize content = QWidget::sizeHint();
    // The card asks for its parent's full width, at least 1, and takes only the height from its
    // content. Without a parent the content's width is used.
    return {parentWidget() ? std::max(parentWidget()->width(), 1) : content.width(), content.height()};
}

bool MusicCard::artworkHovered() const {
    // The cast holds because artwork_ is given a CardArtwork in the constructor.
    return static_cast<CardArtwork*>(artwork_)->hovered();
}

QString MusicCard::title() const {
    return title_->text();
}

QString MusicCard::artist() const {
    return artist_->text();
}

void MusicCard::refresh() {
    const auto track = music_.track();
    // isHidden() is the card's own state, while isVisible() also needs its parents on screen.
    // Comparing both limits the slides to a card that really appears or goes in view.
    const bool wasShown = !isHidden();
    if (!track) {
        // Slides away to the top while fading; the space closes at once.
        if (wasShown && isVisible())
            transitions::leave(this, ViewTransition::slide(Qt::TopEdge));
        hide();
        return;
    }
    // A card not placed on a page yet is shown by its page.
    if (!isWindow())
        show();
    const QColor tint = music_.tint();
    title_->setText(track->title);
    artist_->setText(track->artist);
    bars_->update(track->playing, tint);
    play_->setState(track->playing, tint);
    if (auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(artwork_->graphicsEffect()))
        shadow->setColor(withAlpha(tint, 0.35));
    // The cover keeps no copy of the image; it asks the model for it on each paint.
    artwork_->update();
    update();
    if (!wasShown && isVisible())
        transitions::arrive(this, ViewTransition::slide(Qt::TopEdge));
}

void MusicCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tint = music_.tint();
    // The half point inset keeps the 1 point border wholly inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withAlpha(tint, 0.18), 1));
    p.setBrush(withAlpha(tint, 0.1));
    p.drawRoundedRect(r, 16, 16);
}
