/*
 * Shows the playing song's lyrics in two places: a pane with a scrolling, clickable list and a
 * one-line row for the notch. Both read the lyrics and the playback position from NowPlaying and
 * recompute when it or its clock reports a change. Between such changes a single-shot timer waits
 * for the next line's moment, and its handler updates the current line and arms the timer again,
 * so nothing polls. Hiding either widget stops its timer, and showing it catches up first.
 */
#include "media/LyricsPane.h"

#include "media/MediaParts.h"
#include "media/NowPlaying.h"
#include "model/SettingsWatch.h"
#include "model/Store.h"
#include "platform/Clock.h"
#include "ui/Controls.h"
#include "ui/Spring.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVariantAnimation>

namespace {

const QColor switchTint = Theme::brightGreen;

// The current row is larger, so its height and wrapping change with it; the rows must be laid out
// again whenever the current line moves.
QFont rowFont(bool current) {
    return Symbols::systemFont(current ? 19 : 17, QFont::Bold);
}

// An empty line still gets a visible mark, and with it a row with height that can be clicked.
QString shown(const QString& text) {
    return text.isEmpty() ? QStringLiteral("♪") : text;
}

// Starts `timer` for the first of `dates` after `now`.
void armFor(QTimer& timer, const QList<QDateTime>& dates, const QDateTime& now) {
    // Stopped first, so that with no later date, as when paused, the timer stays off.
    timer.stop();
    for (const QDateTime& d : dates) {
        const qint64 ms = now.msecsTo(d);
        // The list from lyricChangeDates begins with `now` itself, which is 0 ms away and skipped
        // here. The dates must be ascending for the first match to be the nearest.
        if (ms > 0) {
            // The one-day cap keeps the value within int; a timer that fires early only makes its
            // handler compute the dates again.
            timer.start(int(std::min<qint64>(ms, 24 * 3600 * 1000)));
            return;
        }
    }
}

} // namespace

// Track seconds are counted as real seconds. At position 10 a line tagged 12 becomes current in 12
// - 0.25 - 10 = 1.75 s, so its date is `now` plus 1750 ms, the moment at which Lyrics::index
// starts to return it.
QList<QDateTime> lyricChangeDates(const QList<Lyrics::Line>* lines, const PlaybackClock& clock, const QDateTime& now) {
    QList<QDateTime> dates{now};
    if (!lines || lines->isEmpty() || !clock.playing())
        return dates;
    const double p = clock.position(now);
    for (const Lyrics::Line& line : *lines) {
        const double delay = (line.time - Lyrics::lead) - p;
        if (delay <= 0)
            continue;
        dates.append(now.addMSecs(qint64(std::llround(delay * 1000))));
        // `now` takes the first place, so the list ends after 400 upcoming lines.
        if (dates.size() > 400)
            break;
    }
    return dates;
}

// MARK: SyncedLyrics

SyncedLyrics::SyncedLyrics(NowPlaying& music, QWidget* parent) : QWidget(parent), music_(music) {
    setToolTip(QStringLiteral("Click a line to jump there"));
    setCursor(Qt::PointingHandCursor);
    scroll_ = new QVariantAnimation(this);
    applySpringSnappy(scroll_);
    // The animation's only effect is to move offset_, which painting and hit testing read. Code
    // that sets offset_ itself must stop the animation first, or the next step overwrites it.
    connect(scroll_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        offset_ = v.toDouble();
        update();
    });
}

QColor SyncedLyrics::rowColor(int id, std::optional<int> current) {
    if (current && id == *current)
        return Qt::white;
    // 0.22 and 0.32 in whole 8-bit steps.
    return id < current.value_or(-1) ? whiteAt(56 / 255.0) : whiteAt(82 / 255.0);
}

bool SyncedLyrics::rowBlurred(int id, std::optional<int> current) {
    return current && std::abs(id - *current) > 3;
}

// An index without a row gives a null rectangle, which scrollTo takes as nothing to scroll to.
QRectF SyncedLyrics::rowRect(int i) const {
    return i >= 0 && i < rows_.size() ? rows_[i] : QRectF();
}

// Stacks the rows from the top and depends on the width, the lyrics and current_. Rows are added
// in line order, so rows_[i] belongs to the line with id i.
void SyncedLyrics::layoutRows() {
    rows_.clear();
    const auto& lyrics = music_.lyrics();
    if (!lyrics)
        return;
    // With a padding of 90 and a first row 23 high, the second row starts at 90 + 23 + 12 = 125.
    double y = padding;
    const double w = std::max(1, width());
    for (const Lyrics::Line& line : lyrics->lines) {
        const QFontMetricsF fm(rowFont(current_ && *current_ == line.id));
        // The height of 10000 is only room for wrapping; the row takes the height the text really
        // needs, rounded up.
        const QRectF bound = fm.boundingRect(QRectF(0, 0, w, 10000), Qt::TextWordWrap, shown(line.text));
        rows_.append(QRectF(0, y, w, std::ceil(bound.height())));
        y += rows_.last().height() + 12;
    }
}

// A new width wraps lines differently and a new height moves the anchor, so the current row is put
// back in place at once, without animation.
void SyncedLyrics::resizeEvent(QResizeEvent*) {
    layoutRows();
    if (current_)
        scrollTo(*current_, false);
}

void SyncedLyrics::scrollTo(int index, bool animated) {
    const QRectF row = rowRect(index);
    if (row.isNull())
        return;
    // Puts the row's top at 38% of the height: a row at 500 in a view 400 high gives 500 - 152 =
    // 348. Early rows give negative offsets, which push the content down: 90 - 152 = -62.
    const double target = row.top() - anchor * height();
    scroll_->stop();
    if (!animated) {
        offset_ = target;
        update();
        return;
    }
    // Starts from where the view is now, so a scroll that interrupts another one, or follows the
    // wheel, doesn't jump.
    scroll_->setStartValue(offset_);
    scroll_->setEndValue(target);
    scroll_->start();
}

void SyncedLyrics::advance(const QDateTime& now, bool animated) {
    const auto& lyrics = music_.lyrics();
    const std::optional<int> next =
        lyrics ? lyrics->index(music_.clock().position(now)) : std::optional<int>();
    const bool moved = next != current_;
    current_ = next;
    // The row count also catches lyrics that arrive or go while the current index stays the same.
    // The layout must come before scrollTo, which reads the new rows.
    if (moved || rows_.size() != (lyrics ? lyrics->lines.size() : 0))
        layoutRows();
    if (moved && current_)
        scrollTo(*current_, animated);
    update();
}

void SyncedLyrics::paintEvent(QPaintEvent*) {
    const auto& lyrics = music_.lyrics();
    if (!lyrics)
        return;
    // Drawn on a layer that the fade mask then cuts at the top and bottom.
    QImage layer(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    // The image has device pixels but is painted in widget coordinates, which keeps text sharp on
    // scaled screens.
    layer.setDevicePixelRatio(devicePixelRatioF());
    // A new QImage's pixels are uninitialized, so they must be cleared before anything is blended
    // onto them.
    layer.fill(Qt::transparent);
    {
        // The block ends this painter before the layer is drawn onto the widget.
        QPainter p(&layer);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Rows are in content coordinates; this shift brings the part at offset_ to the top of the
        // widget.
        p.translate(0, -offset_);
        for (const Lyrics::Line& line : lyrics->lines) {
            const QRectF r = rowRect(line.id);
            if (r.bottom() < offset_ || r.top() > offset_ + height())
                continue;
            const bool current = current_ && *current_ == line.id;
            p.setFont(rowFont(current));
            QColor c = rowColor(line.id, current_);
            if (rowBlurred(line.id, current_)) {
                // A slight blur: the line drawn twice, half a pixel apart.
                c.setAlphaF(c.alphaF() * 0.6f);
                // The two copies add up where they overlap: 0.32 × 0.6 is about 0.19 each and
                // about 0.35 together, close to the sharp row's 0.32.
                p.setPen(c);
                p.drawText(r.translated(-0.3, 0), Qt::AlignLeft | Qt::TextWordWrap, shown(line.text));
                p.drawText(r.translated(0.3, 0), Qt::AlignLeft | Qt::TextWordWrap, shown(line.text));
            } else {
                p.setPen(c);
                p.drawText(r, Qt::AlignLeft | Qt::TextWordWrap, shown(line.text));
            }
        }
        // The mask belongs to the widget, not to the scrolled content, so the shift must be undone
        // first.
        p.resetTransform();
        QLinearGradient mask(0, 0, 0, height());
        mask.setColorAt(0, Qt::transparent);
        mask.setColorAt(0.2, Qt::black);
        mask.setColorAt(0.86, Qt::black);
        mask.setColorAt(1, Qt::transparent);
        // DestinationIn multiplies what is already drawn by the mask's alpha; the mask's colour
        // doesn't matter. In a view 400 high, rows fade in over the top 80 and fade out from 344
        // down.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(rect(), mask);
    }
    QPainter(this).drawImage(0, 0, layer);
}

void SyncedLyrics::mouseReleaseEvent(QMouseEvent* event) {
    const auto& lyrics = music_.lyrics();
    if (!lyrics || event->button() != Qt::LeftButton)
        return;
    // Adds the scroll offset to get from widget to content coordinates, the reverse of the shift
    // in paintEvent.
    const QPointF at = event->position() + QPointF(0, offset_);
    for (const Lyrics::Line& line : lyrics->lines) {
        // Six above and six below share out the gap of 12, so a click between two rows still hits
        // one.
        if (rowRect(line.id).adjusted(0, -6, 0, 6).contains(at)) {
            music_.seek(line.time);
            return;
        }
    }
}

// Moves by half the angle delta: a usual wheel step of 120 scrolls 60. The running scroll is
// stopped so that it can't pull the view back; the position then holds until the current line
// moves or the widget is resized.
void SyncedLyrics::wheelEvent(QWheelEvent* event) {
    scroll_->stop();
    offset_ -= event->angleDelta().y() / 2.0;
    update();
}

// MARK: LyricsPane

LyricsPane::LyricsPane(NowPlaying& music, Store& store, QWidget* parent)
    : QWidget(parent), music_(music), store_(store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    QLabel* title = textLabel(QStringLiteral("LYRICS"), {{11, QFont::Bold}, whiteAt(0.4)}, this);
    QFont f = title->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    title->setFont(f);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(
        textLabel(QStringLiteral("Show under the notch"), {{11, QFont::Normal}, whiteAt(0.5)}, this));
    switch_ = new ToggleSwitch(this);
    switch_->setTint(switchTint);
    switch_->setCheckable(true);
    switch_->setChecked(store_.settings().lyricsInNotch);
    switch_->setToolTip(QStringLiteral("Keep the current line under the notch while it's closed"));
    connect(switch_, &QAbstractButton::toggled, this, [this](bool on) {
        // Writes only a real change, so a switch that already agrees with the settings causes no
        // update.
        if (store_.settings().lyricsInNotch != on)
            store_.updateSettings([on](Preferences& p) { p.lyricsInNotch = on; });
    });
    watchSettings(
        store_, this, [](const Preferences& p) { return p.lyricsInNotch; },
        [this] {
            // The settings are the source here; without the blocker, setting the switch would emit
            // toggled and run the handler that writes them.
            const QSignalBlocker block(switch_);
            switch_->setChecked(store_.settings().lyricsInNotch);
        });
    header->addWidget(switch_);
    column->addLayout(header);

    // The pages must be added in the order of State (loading, plain, none, synced), because
    // rebuild uses the state's number as the page index.
    stack_ = new QStackedLayout;
    // Loading.
    auto* loading = new QWidget(this);
    auto* lb = new QVBoxLayout(loading);
    lb->addStretch(1);
    lb->addWidget(textLabel(QStringLiteral("Finding lyrics…"), {{12, QFont::Normal}, whiteAt(0.4)}, loading),
                  0, Qt::AlignHCenter);
    lb->addStretch(1);
    stack_->addWidget(loading);
    // Plain.
    QScrollArea* scroll = quietScrollArea(this);
    plain_ = textLabel(QString(), {{13.5, QFont::Medium}, whiteAt(0.8)}, scroll);
    plain_->setWordWrap(true);
    // Keeps markup in the received text from being interpreted; it is shown as written.
    plain_->setTextFormat(Qt::PlainText);
    plain_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    plain_->setContentsMargins(0, 8, 0, 8);
    scroll->setWidget(plain_);
    stack_->addWidget(scroll);
    // None.
    auto* none = new QWidget(this);
    auto* nb = new QVBoxLayout(none);
    nb->setSpacing(8);
    nb->addStretch(1);
    auto* symbol = new QLabel(none);
    symbol->setPixmap(Symbols::pixmap(QStringLiteral("text.page.slash"), 22, QFont::Normal, whiteAt(0.25),
                                      devicePixelRatioF()));
    nb->addWidget(symbol, 0, Qt::AlignHCenter);
    nb->addWidget(
        textLabel(QStringLiteral("No lyrics for this song"), {{12, QFont::Normal}, whiteAt(0.4)}, none), 0,
        Qt::AlignHCenter);
    nb->addStretch(1);
    stack_->addWidget(none);
    // Synced.
    synced_ = new SyncedLyrics(music_, this);
    stack_->addWidget(synced_);
    column->addLayout(stack_, 1);

    next_.setSingleShot(true);
    // Qt's default coarse timer may be off by 5%, which would be a whole second on a wait of 20 s.
    next_.setTimerType(Qt::PreciseTimer);
    connect(&next_, &QTimer::timeout, this, &LyricsPane::schedule);
    connect(&music_, &NowPlaying::changed, this, &LyricsPane::rebuild);
    connect(&music_.clock(), &PlaybackClock::changed, this, &LyricsPane::rebuild);
    rebuild();
}

// Picks the page from the lyrics: no value yet means loading, and a value with neither lines nor
// plain text means none. Synced lines win over plain text.
void LyricsPane::rebuild() {
    const auto& lyrics = music_.lyrics();
    if (!lyrics)
        state_ = State::loading;
    else if (!lyrics->lines.isEmpty())
        state_ = State::synced;
    else if (lyrics->plain && !lyrics->plain->isEmpty())
        state_ = State::plain;
    else
        state_ = State::none;
    if (state_ == State::plain)
        plain_->setText(*lyrics->plain);
    stack_->setCurrentIndex(int(state_));
    // The list is brought up to date even while the pane is hidden, but then without animation.
    if (state_ == State::synced)
        synced_->advance(music_.clock().clock().now(), isVisible());
    // A hidden pane arms no timer; showEvent does it later.
    if (isVisible())
        schedule();
}

// Runs on each timeout as well as from rebuild and showEvent, so every timer run sets up the next.
// Reading the lyrics below relies on the synced state, which rebuild sets only when there are
// lines.
void LyricsPane::schedule() {
    const QDateTime now = music_.clock().clock().now();
    if (state_ != State::synced) {
        next_.stop();
        return;
    }
    synced_->advance(now, true);
    armFor(next_, lyricChangeDates(&music_.lyrics()->lines, music_.clock(), now), now);
}

void LyricsPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Jumps to the current line first; the animated advance in schedule then finds nothing moved,
    // so opening the pane doesn't scroll through the song.
    if (state_ == State::synced)
        synced_->advance(music_.clock().clock().now(), false);
    schedule();
}

void LyricsPane::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    next_.stop();
}

// MARK: NotchLyricRow

NotchLyricRow::NotchLyricRow(NowPlaying& music, QWidget* parent) : QWidget(parent), music_(music) {
    setFixedHeight(28);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Mouse events pass through to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    next_.setSingleShot(true);
    next_.setTimerType(Qt::PreciseTimer);
    connect(&next_, &QTimer::timeout, this, &NotchLyricRow::advance);
    slide_ = new QVariantAnimation(this);
    applySpringQuick(slide_);
    // The animation is only a progress from 0 to 1; paintEvent works out both lines' places and
    // opacity from it.
    slide_->setStartValue(0.0);
    slide_->setEndValue(1.0);
    connect(slide_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&music_, &NowPlaying::changed, this, &NotchLyricRow::advance);
    connect(&music_.clock(), &PlaybackClock::changed, this, &NotchLyricRow::advance);
    text_ = lineAt(music_.clock().clock().now());
}

QString NotchLyricRow::lineAt(const QDateTime& now) const {
    const auto& lyrics = music_.lyrics();
    const std::optional<int> index = lyrics ? lyrics->index(music_.clock().position(now)) : std::nullopt;
    if (!index)
        return QStringLiteral("♪");
    return shown(lyrics->lines[*index].text);
}

// Called by the timer, by song and clock changes and on show. -1 stands for no current line.
void NotchLyricRow::advance() {
    const QDateTime now = music_.clock().clock().now();
    const auto& lyrics = music_.lyrics();
    const std::optional<int> index = lyrics ? lyrics->index(music_.clock().position(now)) : std::nullopt;
    const int id = index.value_or(-1);
    // Compares indexes, not texts, so a line sung twice in a row slides again.
    if (id != index_) {
        index_ = id;
        // The old text must be saved before text_ is replaced, since the slide draws both.
        old_ = text_;
        text_ = lineAt(now);
        if (isVisible())
            slide_->start();
        update();
    }
    // Armed on every call, even when the line stayed the same, because a pause or a seek changes
    // when the next one is due. Without lyrics the list holds just `now`, which leaves the timer
    // stopped.
    if (isVisible())
        armFor(next_, lyricChangeDates(lyrics ? &lyrics->lines : nullptr, music_.clock(), now), now);
}

void NotchLyricRow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // watching_ pairs each watch(true) with one watch(false), even if show or hide events repeat.
    if (!watching_) {
        watching_ = true;
        music_.watch(true);
    }
    advance();
}

void NotchLyricRow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    next_.stop();
    if (watching_) {
        watching_ = false;
        music_.watch(false);
    }
}

void NotchLyricRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setClipRect(rect());
    const QFont font = Symbols::systemFont(12.5, QFont::DemiBold);
    p.setFont(font);
    const QRectF box = QRectF(rect()).adjusted(18, 0, -18, 0);
    const QFontMetricsF fm(font);
    // Outside the slide the progress counts as 1, so only the current text is drawn, at rest.
    const double t = slide_->state() == QAbstractAnimation::Running ? slide_->currentValue().toDouble() : 1.0;
    QColor tint = music_.tint();
    const auto draw = [&](const QString& text, double dy, double opacity) {
        QColor c = tint;
        // The progress comes from a spring curve, so the opacity is held to the range that
        // setAlphaF accepts.
        c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
        p.setPen(c);
        p.drawText(box.translated(0, dy), Qt::AlignCenter, fm.elidedText(text, Qt::ElideRight, box.width()));
    };
    // The old line leaves upwards while the new one rises from below: at t = 0.25 and a height of
    // 28, the old one is 7 up at 75% opacity and the new one 21 down at 25%.
    if (t < 1.0)
        draw(old_, -t * height(), 1 - t);
    draw(text_, (1 - t) * height(), t);
}
