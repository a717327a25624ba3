/*
 * Shows the media tab as two stacked pages, an empty notice and the player beside the lyrics. A
 * change in NowPlaying runs MediaView::refresh, which picks the page, animates the swap and
 * refreshes the PlayerColumn. The column also follows the playback clock, and its own timer moves
 * the scrubber and times between those signals. User input goes the other way, from sliders and
 * buttons into NowPlaying. Showing and hiding the view switch the watching of the player on and
 * off.
 */
#include "media/MediaView.h"

#include "media/Artwork.h"
#include "media/LyricsPane.h"
#include "media/MediaParts.h"
#include "media/MediaSlider.h"
#include "media/MusicCard.h"
#include "media/NowPlaying.h"
#include "media/Visualizer.h"
#include "platform/Clock.h"
#include "ui/Controls.h"
#include "ui/FigureLabel.h"
#include "ui/Format.h"
#include "ui/Motion.h"
#include "ui/Symbols.h"

#include <QBoxLayout>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>

#include <cmath>

namespace {

QLabel* symbolLabel(const QString& name, double size, const QColor& color, QWidget* parent) {
    return mediaparts::symbol(name, size, QFont::Normal, color, 0, parent);
}

// The column's cover: opens the player on a click.
class ColumnArtwork : public Artwork {
public:
    ColumnArtwork(NowPlaying& music, QWidget* parent) : Artwork(QImage(), 168, 18, parent), music_(music) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The click counts only if the button is released over the cover, so sliding off before
        // letting go cancels it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            music_.openPlayer();
    }

private:
    NowPlaying& music_;
};

} // namespace

// MARK: PlayerColumn

PlayerColumn::PlayerColumn(NowPlaying& music, QWidget* parent) : QWidget(parent), music_(music) {
    setFixedWidth(232);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    artwork_ = new ColumnArtwork(music_, this);
    // The shadow has no colour of its own here; refresh finds it again through graphicsEffect()
    // and tints it.
    auto* shadow = new QGraphicsDropShadowEffect(artwork_);
    shadow->setBlurRadius(44);
    shadow->setOffset(0, 8);
    artwork_->setGraphicsEffect(shadow);
    column->addWidget(artwork_, 0, Qt::AlignHCenter);
    column->addSpacing(14);

    const mediaparts::TitleRow titleRow =
        mediaparts::titleRow(this, Theme::type::title, Theme::type::body, 0.55, 2, QSize(16, 12), 4);
    title_ = titleRow.title;
    artist_ = titleRow.artist;
    bars_ = titleRow.bars;
    column->addLayout(titleRow.layout);
    column->addSpacing(10);

    NowPlaying* m = &music_;
    scrubber_ = new MediaSlider(
        0, Qt::white,
        [this](double f) {
            // During a drag only scrub_ changes: the bar and times follow the pointer, but the
            // player is not asked to seek until the release.
            scrub_ = f;
            updatePosition();
        },
        [this, m](double f) {
            // A release at 0.25 of a duration of 240 seeks to 60. The seek comes before scrub_ is
            // cleared, so the update that follows reads the clock after the request.
            m->seek(f * m->clock().duration());
            scrub_.reset();
            updatePosition();
        },
        this);
    column->addWidget(scrubber_);
    column->addSpacing(3);
    auto* times = new QHBoxLayout;
    const Theme::LabelStyle time{{10, QFont::Medium, Theme::Design::rounded}, whiteAt(0.4)};
    elapsed_ = figureLabel(QString(), time, this);
    remaining_ = figureLabel(QString(), time, this);
    times->addWidget(elapsed_);
    times->addStretch(1);
    times->addWidget(remaining_);
    column->addLayout(times);

    auto* transport = new QHBoxLayout;
    transport->setContentsMargins(18, 8, 18, 8);
    transport->setSpacing(0);
    transport->addWidget(new IconButton(QStringLiteral("backward.fill"), false, Qt::white, 15,
                                        QStringLiteral("Previous"), 36,
                                        [m] { m->send(QStringLiteral("previous track")); }, this));
    transport->addStretch(1);
    play_ = new PlayPauseButton(46, 18, [m] { m->send(QStringLiteral("playpause")); }, this);
    transport->addWidget(play_);
    transport->addStretch(1);
    transport->addWidget(new IconButton(QStringLiteral("forward.fill"), false, Qt::white, 15, QStringLiteral("Next"),
                                        36, [m] { m->send(QStringLiteral("next track")); }, this));
    column->addLayout(transport);

    volumeRow_ = new QWidget(this);
    volumeRow_->setToolTip(QStringLiteral("Player volume"));
    auto* volume = new QHBoxLayout(volumeRow_);
    volume->setContentsMargins(0, 0, 0, 0);
    volume->setSpacing(8);
    volume->addWidget(symbolLabel(QStringLiteral("speaker.fill"), 10, whiteAt(0.45), volumeRow_));
    // The same function serves drag and release, so the volume changes while dragging. The
    // fraction is rounded to a whole percentage: 0.426 sends 43.
    const auto send = [m](double f) { m->setVolume(int(std::round(f * 100))); };
    volume_ = new MediaSlider(0, whiteAt(0.85), send, send, volumeRow_);
    volume->addWidget(volume_, 1);
    volume->addWidget(symbolLabel(QStringLiteral("speaker.wave.3.fill"), 10, whiteAt(0.45), volumeRow_));
    column->addWidget(volumeRow_);
    column->addStretch(1);

    connect(&tick_, &QTimer::timeout, this, &PlayerColumn::updatePosition);
    connect(&music_.clock(), &PlaybackClock::changed, this, &PlayerColumn::refresh);
    // Fills the labels at once; the timer stays off because the column is not visible yet.
    refresh();
}

// Empty parts are left out before joining, so no separator is left hanging; two empty strings give
// an empty line.
QString PlayerColumn::artistLine(const QString& artist, const QString& album) {
    QStringList parts;
    for (const QString& p : {artist, album}) {
        if (!p.isEmpty())
            parts << p;
    }
    return parts.join(QStringLiteral(" · "));
}

QString PlayerColumn::titleText() const {
    return title_->text();
}

QString PlayerColumn::artistText() const {
    return artist_->text();
}

QString PlayerColumn::elapsedText() const {
    return elapsed_->text();
}

QString PlayerColumn::remainingText() const {
    return remaining_->text();
}

// Copies the whole state of the model into the widgets. It runs both from the clock's signal and
// from MediaView::refresh, so it has to be fine to repeat with nothing changed.
void PlayerColumn::refresh() {
    const auto track = music_.track();
    const QColor tint = music_.tint();
    artwork_->setImage(music_.artwork());
    artwork_->setToolTip(music_.openHelp());
    if (auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(artwork_->graphicsEffect())) {
        QColor c = tint;
        c.setAlphaF(0.45f);
        shadow->setColor(c);
    }
    title_->setText(track ? track->title : QString());
    artist_->setText(track ? artistLine(track->artist, track->album) : QString());
    const bool playing = track && track->playing;
    bars_->update(playing, tint);
    play_->setState(playing, tint);
    scrubber_->setTint(tint);
    // A seek is a fraction of the duration, so without one the scrubber is switched off.
    scrubber_->setEnabled(music_.clock().duration() > 0);
    const int v = music_.clock().volume();
    // A negative volume stands for none to control: the slider then sits at 0, disabled and
    // dimmed. Otherwise 35 shows as 0.35.
    volume_->setValue(std::max(v, 0) / 100.0);
    volume_->setEnabled(v >= 0);
    volume_->setOpacity(v < 0 ? 0.4 : 1.0);
    // The position redraws twice a second while playing, once a minute paused.
    tick_.setInterval(playing ? 500 : 60'000);
    // A hidden column gets only the new interval; showEvent starts the timer with it.
    if (isVisible())
        tick_.start();
    updatePosition();
}

void PlayerColumn::updatePosition() {
    const double d = music_.clock().duration();
    // A drag in progress overrides the clock. With scrub_ at 0.25 and a duration of 200 the
    // position is 50, the bar shows 0.25 and the remaining time is that of 150.
    const double position = scrub_ ? *scrub_ * d : music_.clock().position(music_.clock().clock().now());
    // Without a duration the bar stays at 0 and the remaining time shows dashes, which also avoids
    // dividing by zero.
    scrubber_->setValue(d > 0 ? position / d : 0);
    elapsed_->setText(formatTimer(position));
    remaining_->setText(d > 0 ? QStringLiteral("-") + formatTimer(d - position) : QStringLiteral("--:--"));
}

void PlayerColumn::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    tick_.start();
    // The timer was stopped while hidden, so the position is brought up to date now and not at the
    // next tick, which may be a minute away.
    updatePosition();
}

void PlayerColumn::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    tick_.stop();
    // If the column is hidden in the middle of a drag, the times follow the clock again when it is
    // next shown.
    scrub_.reset();
}

// MARK: MediaView

MediaView::MediaView(NowPlaying& music, Store& store, QWidget* parent) : QWidget(parent), music_(music) {
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);

    auto* empty = new QWidget(this);
    auto* e = new QVBoxLayout(empty);
    e->setSpacing(10);
    e->addStretch(1);
    e->addWidget(symbolLabel(QStringLiteral("music.note"), 30, whiteAt(0.3), empty), 0, Qt::AlignHCenter);
    e->addWidget(textLabel(QStringLiteral("Nothing playing"), {Theme::type::title, Qt::white}, empty), 0,
                 Qt::AlignHCenter);
    e->addWidget(textLabel(QStringLiteral("Play something in a music player and it shows up here."),
                           {Theme::type::body, whiteAt(0.5)}, empty),
                 0, Qt::AlignHCenter);
    e->addStretch(1);
    // The order of adding matters: this page is index 0 and the player page index 1, which refresh
    // and showsPlayer rely on.
    stack_->addWidget(empty);

    auto* playing = new QWidget(this);
    auto* row = new QHBoxLayout(playing);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(26);
    player_ = new PlayerColumn(music_, playing);
    row->addWidget(player_, 0);
    lyrics_ = new LyricsPane(music_, store, playing);
    row->addWidget(lyrics_, 1);
    stack_->addWidget(playing);

    connect(&music_, &NowPlaying::changed, this, &MediaView::refresh);
    refresh();
}

bool MediaView::showsPlayer() const {
    return stack_->currentIndex() == 1;
}

void MediaView::refresh() {
    const auto key = music_.trackKey();
    // A new track, or the player coming or going, replaces the page with a
    // blur on springSnappy; updates within one track change in place.
    const int index = music_.track() ? 1 : 0;
    const bool replace = isVisible() && (index != stack_->currentIndex() || (index == 1 && key != shownKey_));
    // The outgoing page must be handed over before player_->refresh() and the index change, since
    // a new track reuses the same page widget and would already show its new texts.
    if (replace)
        transitions::leave(stack_->currentWidget(), motion::blurReplaceDownUp(false));
    shownKey_ = key;
    stack_->setCurrentIndex(index);
    player_->refresh();
    if (replace) {
        // Runs after the new texts and index are in, and before the arriving page is handed to its
        // transition.
        motion::settleLayouts(this);
        transitions::arrive(stack_->currentWidget(), motion::blurReplaceDownUp(true));
    }
    // Repeated changes within one track ask for lyrics only once. While hidden nothing is asked
    // for and the key is left alone; showEvent catches up.
    if (isVisible() && key != lyricsKey_) {
        lyricsKey_ = key;
        music_.fetchLyricsIfNeeded();
    }
    update();
}

void MediaView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events can come more than once without a hide between them; the flag keeps each
    // watch(true) matched by one watch(false).
    if (!watching_) {
        watching_ = true;
        music_.watch(true);
    }
    // Recording both keys here keeps the next refresh of the same track from playing a transition
    // or asking for the lyrics again.
    lyricsKey_ = music_.trackKey();
    shownKey_ = lyricsKey_;
    music_.fetchLyricsIfNeeded();
}

void MediaView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (watching_) {
        watching_ = false;
        music_.watch(false);
    }
}

void MediaView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor inner = music_.tint();
    // Without a track the glow is fully transparent, so the empty page stays plain.
    inner.setAlphaF(music_.track() ? 0.16f : 0.0f);
    QRadialGradient glow(QPointF(0, 0), 420);
    // The tint keeps its full strength for the first 10 points from the top left corner, then
    // fades to nothing at 420.
    glow.setColorAt(10.0 / 420, inner);
    QColor clear = inner;
    clear.setAlphaF(0);
    glow.setColorAt(1, clear);
    p.fillRect(rect(), glow);
}
