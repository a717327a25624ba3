/*
 * Moves a small cat window about the screen, driven by a repeating tick. Each tick asks brain()
 * for a mood, lets tickHome() or tickRoam() change pos_ and the sprite's mood, then applyFrame()
 * turns pos_ into window geometry and setPace() picks the next interval. pos_ is the cat's bottom
 * centre in screen coordinates. Drags, clicks and the menu arrive through sprite callbacks and
 * change the same state between ticks; during a drag the tick only carries a fade on. Fades also
 * have a faster timer of their own.
 */
#include "mascot/JorvDirector.h"

#include "mascot/ActionItem.h"
#include "model/SettingsWatch.h"
#include "model/Store.h"
#include "platform/AccessoryWindow.h"
#include "platform/Clock.h"
#include "platform/Screens.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QMenu>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegion>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Negative when `to` is the earlier moment, as after a clock set back; tick() and advanceFade()
// clamp the result.
double secondsBetween(const QDateTime& from, const QDateTime& to) {
    return double(from.msecsTo(to)) / 1000.0;
}

QDateTime later(const QDateTime& moment, double seconds) {
    return moment.addMSecs(qint64(std::llround(seconds * 1000.0)));
}

// Never fails on an empty range: the lower bound wins.
double clampTo(double value, double lo, double hi) {
    // With lo 100 and hi 50, a value of 70 gives min 50 and then max 100; std::clamp is undefined
    // for such a range.
    return std::max(lo, std::min(value, hi));
}

double distance(const QPointF& a, const QPointF& b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Earlier than any real clock reading, so the petting and swatting deadlines count as passed from
// the start.
const QDateTime& distantPast() {
    static const QDateTime past(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return past;
}

} // namespace

// The shorter overloads end in the last one, which alone builds the input. This one answers the
// task question straight from the store, while the tick passes its own copy of showJorv and a
// cached answer.
JorvBrainInput brainInput(const Store& store, bool expanded, bool hiddenForFullscreen, bool roaming) {
    return brainInput(store, expanded, hiddenForFullscreen, roaming, [&store] { return store.todayTasks().isEmpty(); });
}

JorvBrainInput brainInput(const Store& store, bool expanded, bool hiddenForFullscreen, bool roaming,
                          const std::function<bool()>& todayTasksEmpty) {
    return brainInput(store, store.settings().showJorv, expanded, hiddenForFullscreen, roaming, todayTasksEmpty);
}

JorvBrainInput brainInput(const Store& store, bool showJorv, bool expanded, bool hiddenForFullscreen, bool roaming,
                          const std::function<bool()>& todayTasksEmpty) {
    JorvBrainInput input;
    input.showJorv = showJorv;
    input.pomodoro = store.pomodoro().phase;
    input.hiddenForFullscreen = hiddenForFullscreen;
    input.expanded = expanded;
    input.roaming = roaming;
    input.celebrateAt = store.celebrateAt();
    // The callback runs only when no entry is running, so the task list is not read otherwise and
    // todayTasksEmpty keeps its default.
    if (const std::optional<TimeEntry> entry = store.runningEntry())
        input.runningEntryStart = entry->start;
    else
        input.todayTasksEmpty = todayTasksEmpty();
    return input;
}

// --- window ---------------------------------------------------------------------

JorvWindow::JorvWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Jorv"));
    makeAccessoryWindow(*this, WindowLevel::mascot);
    // Nothing of it shows uncomposited until the sprite draws its first cat.
    setDrawnRegion(*this, QRegion());
}

void JorvWindow::setSprite(QWidget* sprite) {
    sprite_ = sprite;
    sprite->setParent(this);
    sprite->setGeometry(rect());
}

// applyFrame() resizes only the window; this keeps the sprite covering all of it.
void JorvWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (sprite_)
        sprite_->setGeometry(rect());
}

// --- director -------------------------------------------------------------------

JorvDirector::JorvDirector(Store& store, Host& host, Screens& screens, const Clock& clock, QObject* parent)
    : JorvDirector(store, host, screens, clock, Options{}, parent) {}

// The order matters: watchSettings() can run a whole tick from inside this constructor, so the
// window, the sprite, the time stamps and the copied settings must be ready before it.
JorvDirector::JorvDirector(Store& store, Host& host, Screens& screens, const Clock& clock, Options options,
                           QObject* parent)
    : QObject(parent), store_(store), host_(host), screens_(screens), clock_(clock),
      frameTicker_(options.frameTicker ? std::move(options.frameTicker)
                                       : std::make_unique<JorvSprite::TimerTicker>(0.1)),
      uniform_(std::move(options.uniform)) {
    const QDateTime now = clock_.now();
    window_ = std::make_unique<JorvWindow>();
    sprite_ = options.redrawTicker ? new JorvSprite(clock_, std::move(options.redrawTicker), window_.get())
                                   : new JorvSprite(clock_, window_.get());
    if (options.presenter)
        sprite_->setFramePresenter(*options.presenter);
    pendingSince_ = now;
    walkStart_ = now;
    pettedUntil_ = distantPast();
    swatUntil_ = distantPast();
    restUntil_ = now;
    restingSince_ = now;
    lastTick_ = now;
    fadeStart_ = now;

    // Today's list is built, sorted and its day's bounds found in the local
    // time zone: at four ticks a second, read again only when it can change.
    const auto tasksChanged = [this] { todayEmpty_.reset(); };
    // Dropping the answer is enough: todayTasksEmpty() reads the store again at the next tick that
    // needs it.
    connect(&store_, &Store::tasksChanged, this, tasksChanged);
    connect(&store_, &Store::tasksReset, this, tasksChanged);
    // The settings the tick reads, copied out of the store once a change,
    // before any other watch of them (the one below ticks at once).
    readSettings();
    connect(&store_, &Store::settingsChanged, this, &JorvDirector::readSettings);

    // A cat switched off rests its frame timer until it is switched on again.
    watchSettings(
        store_, this, [](const Preferences& p) { return p.showJorv; },
        [this] {
            // A stopped ticker would not look at the setting again, so one tick is run by hand,
            // and its setPace() starts the ticker. A running one picks the change up on its next
            // turn.
            if (!frameTicker_->active() && !dragging_)
                tick();
        });

    window_->setSprite(sprite_);
    window_->resize(48, 36);
    updateLevel();
    applyOpacity(0);

    // Becomes null once the director is gone; the callbacks below then do nothing or return an
    // empty value.
    QPointer<JorvDirector> self(this);
    sprite_->setLook([self] { return self ? self->lookVector() : QPointF(); });
    sprite_->setOnDragBegan([self] {
        if (self)
            self->dragBegan();
    });
    sprite_->setOnDragMoved([self](QPointF p) {
        if (self)
            self->dragMoved(p);
    });
    sprite_->setOnDragEnded([self](QPointF p) {
        if (self)
            self->dragEnded(p);
    });
    sprite_->setOnClick([self] {
        if (self)
            self->pet();
    });
    sprite_->setOnDoubleClick([self] {
        if (self)
            self->settleHome();
    });
    sprite_->setContextMenu([self] { return self ? self->buildMenu() : std::unique_ptr<QMenu>(); });
    syncPower();

    fadeTimer_.setTimerType(Qt::PreciseTimer);
    // About 60 steps a second, where an idle ticker gives four. The opacity follows from the
    // elapsed time, so the extra advanceFade() calls from tick() do not speed a fade up.
    fadeTimer_.setInterval(16);
    connect(&fadeTimer_, &QTimer::timeout, this, [this] { advanceFade(clock_.now()); });

    // The exact middle is also where tickHome() puts a hidden cat, and applyFrame() tests for it
    // to choose the side.
    pos_ = QPointF(screenFrame().center().x(), homeBaseline());
    applyFrame();
    setPace(Pace::idle);
    // The window is shown by the first fade-in: on X11 a window at alpha 0
    // would still take the pointer and, without a compositor, be drawn.
}

JorvDirector::~JorvDirector() {
    // Both timers stop before the window goes, because tick() and advanceFade() use the window and
    // the sprite.
    frameTicker_->stop();
    fadeTimer_.stop();
    // The sprite goes first: nothing of it may call back into a half-destroyed director.
    window_.reset();
}

// --- geometry -------------------------------------------------------------------

QRectF JorvDirector::screenFrame() const {
    const QRectF frame = host_.screenFrame();
    // A null rectangle from the host falls back to the first screen; with no screens the result is
    // null too, and the geometry then centres on the origin.
    if (frame != QRectF())
        return frame;
    const QList<ScreenInfo> screens = screens_.screens();
    return screens.isEmpty() ? QRectF() : screens.first().frame;
}

// The usable part of the host's screen, found by exact equality of the frames. Without a match the
// first screen serves, and without screens the whole frame.
QRectF JorvDirector::roamFrame() const {
    const QRectF frame = host_.screenFrame();
    const QList<ScreenInfo> screens = screens_.screens();
    for (const ScreenInfo& screen : screens) {
        if (screen.frame == frame)
            return screen.visibleFrame;
    }
    return screens.isEmpty() ? screenFrame() : screens.first().visibleFrame;
}

double JorvDirector::homeBaseline() const {
    return screenFrame().top() + host_.notchHeight() - 0.5;
}

QSizeF JorvDirector::homeSize() const {
    // Keeps the canvas's 48 × 36 shape and never exceeds it: a notch of 32 gives a height of 31
    // and a width of 41.3. A notch of 1 or less gives an empty size.
    const double height = std::clamp(host_.notchHeight() - 1, 0.0, 36.0);
    return QSizeF(height * 48 / 36, height);
}

double JorvDirector::homeWidth() const {
    return homeSize().width();
}

QSizeF JorvDirector::catSize() const {
    // A cat dragged from home has the roaming size already, though mode_ changes only at the drop.
    if (mode_ == Mode::home && !dragging_)
        return homeSize();
    return QSizeF(roamWidth, roamHeight);
}

QPointF JorvDirector::homePoint() const {
    const QRectF s = screenFrame();
    const double midX = s.center().x();
    // One cat's width beyond the strip's end, the same place settleHome() uses for a cat that
    // would be behind the strip.
    const double reach = host_.collapsedWidth() / 2 + homeWidth();
    return QPointF(pos_.x() < midX ? midX - reach : midX + reach, homeBaseline());
}

QPointF JorvDirector::lookVector() const {
    const QPointF pointer = host_.pointer();
    const double dx = pointer.x() - pos_.x();
    const double dy = pointer.y() - (pos_.y() - 0.7 * catSize().height());
    const double d = std::hypot(dx, dy);
    if (d < 1)
        return QPointF();
    // The gaze grows with distance up to 60 units and then stays at length 1: a pointer 30 to the
    // right gives (0.5, 0), one 300 to the right (1, 0).
    const double s = std::max(d, 60.0);
    return QPointF(dx / s, dy / s);
}

// --- frame ----------------------------------------------------------------------

void JorvDirector::tick() {
    tick(clock_.now());
}

void JorvDirector::tick(const QDateTime& now) {
    // The step is measured and lastTick_ moved on before any early return, so time spent dragged
    // or paused does not pile up into the next step.
    double dt = secondsBetween(lastTick_, now);
    lastTick_ = now;
    advanceFade(now);
    if (dragging_)
        return;
    syncPower();
    // Mood and position stay as they are during a pause; the dormant pace still looks twice a
    // second for its end.
    if (host_.paused()) {
        setPace(Pace::dormant);
        return;
    }

    sprite_->setCoatName(jorvCoat_);
    sprite_->setProp(backdropReactions_ ? host_.backdropScene() : BackdropScene::none);

    const bool roaming = mode_ == Mode::roam;
    const JorvBrainInput input = brainInput(store_, showJorv_, host_.expanded(), host_.hiddenForFullscreen(),
                                            roaming, [this, &now] { return todayTasksEmpty(now); });
    // The late-night mask of a cat whose timer runs.
    sprite_->setMasked(input.runningEntryStart && lateNight(now));
    // Petting overrides any mood but hidden. walkStart_ is set only on the change into walking, so
    // that the stroll in tickHome() begins at its zero point.
    JorvMood mood = brain(input, now);
    if (now < pettedUntil_ && mood != JorvMood::hidden)
        mood = JorvMood::happy;
    else if (mood == JorvMood::walking && lastBrainMood_ != JorvMood::walking)
        walkStart_ = now;
    // This is the mood after the petting override, so a walking cat that was petted begins its
    // stroll anew.
    lastBrainMood_ = mood;

    // A slow frame cannot make the cat jump, and a clock set back cannot
    // make it walk backwards.
    dt = clampTo(dt, 0, 0.25);
    const bool moved = roaming ? tickRoam(mood, now, dt) : tickHome(mood, now, dt);
    applyFrame();

    if (mood == JorvMood::hidden && !showJorv_ && !fading_ && !visible_) {
        // Switched off and faded out: the setting brings it back, not the clock.
        frameTicker_->stop();
        // Leaves before setPace(), which would start the ticker again.
        return;
    }
    // A swatting cat also reports true from tickRoam(), which keeps the fast pace while it swats.
    if (moved || mood == JorvMood::walking)
        setPace(Pace::fast);
    else
        setPace(mood == JorvMood::hidden ? Pace::dormant : Pace::idle);
}

void JorvDirector::readSettings() {
    const Preferences settings = store_.settings();
    showJorv_ = settings.showJorv;
    jorvCoat_ = settings.jorvCoat;
    backdropReactions_ = settings.backdropReactions;
}

bool JorvDirector::lateNight(const QDateTime& now) {
    // The local hour changes only on a quarter hour of UTC (every zone is a
    // whole number of quarter hours off it, and moves its clocks on one):
    // the local time is worked out once a quarter, not four times a second.
    const qint64 seconds = now.toSecsSinceEpoch();
    // Rounds down, where C++ division rounds toward zero: one second before 1970 gives 0 − 1 = −1,
    // not the quarter that begins at 0.
    const qint64 quarter = seconds / 900 - (seconds % 900 < 0 ? 1 : 0);
    if (!lateNight_ || lateNightQuarter_ != quarter) {
        lateNightQuarter_ = quarter;
        lateNight_ = store_.isLateNight(now);
    }
    return *lateNight_;
}

bool JorvDirector::todayTasksEmpty(const QDateTime& now) {
    // A clock set back before the day read for counts as another day.
    if (!todayEmpty_ || now < todayFrom_ || now >= todayUntil_) {
        // The bounds are read together with the list: without a task change, the answer holds from
        // today() up to but not including tomorrow().
        todayFrom_ = store_.today();
        todayUntil_ = store_.tomorrow();
        todayEmpty_ = store_.todayTasks().isEmpty();
    }
    return *todayEmpty_;
}

// Moves pos_ sideways toward tx: it snaps within 0.8, glides in its resting pose within 18 and
// walks from farther off. True means still on the way. `faceRight` is for the resting pose; a
// walking cat faces where it goes.
bool JorvDirector::step(JorvMood mood, double tx, double speed, double dt, bool faceRight) {
    const double px = pos_.x();
    const double dist = std::abs(tx - px);
    if (dist < 0.8) {
        pos_.setX(tx);
        sprite_->setMood(mood);
        if (mood != JorvMood::walking)
            sprite_->setFacingRight(faceRight);
        return false;
    }
    if (dist < 18 && mood != JorvMood::walking) {
        // Covers 5 × dt of what is left: at dt 0.025 a gap of 16 shrinks by 2. Without the cap the
        // longest dt, 0.25, would give 1.25 and overshoot.
        pos_.setX(px + std::min(5 * dt, 1.0) * (tx - px));
        sprite_->setMood(mood);
        sprite_->setFacingRight(faceRight);
        return true;
    }
    // The cap matters to a strolling cat near its target: 62 × 0.25 = 15.5 would pass a target 5
    // away.
    const double travel = std::min(speed * dt, dist);
    pos_.setX(tx > px ? px + travel : px - travel);
    sprite_->setMood(JorvMood::walking);
    sprite_->setFacingRight(tx > px);
    return true;
}

bool JorvDirector::tickHome(JorvMood mood, const QDateTime& now, double dt) {
    const double midX = screenFrame().center().x();
    if (mood == JorvMood::hidden) {
        fade(0, now);
        // Reset in the same tick that starts the fade, so the cat sets out from the middle when it
        // next shows.
        pos_ = QPointF(midX, homeBaseline());
        return false;
    }
    fade(1, now);

    const Side side = host_.jorvSide();
    // The cat changes sides only after the host has asked for the other one for more than 1.1 s on
    // end; a return to the current side clears the wait.
    if (side != homeSide_) {
        if (!pendingSide_ || *pendingSide_ != side) {
            pendingSide_ = side;
            pendingSince_ = now;
        }
        if (secondsBetween(pendingSince_, now) > 1.1) {
            homeSide_ = side;
            pendingSide_.reset();
        }
    } else {
        pendingSide_.reset();
    }
    const double dir = homeSide_ == Side::left ? -1 : 1;

    const double stripWidth = host_.collapsedWidth();
    JorvMood pose = mood;
    // Only a sleeping cat peeks, and only when it stands clear of the strip, not behind it.
    if (host_.jorvNear() && mood == JorvMood::sleeping)
        pose = std::abs(pos_.x() - midX) > stripWidth / 2 ? JorvMood::peeking : JorvMood::sleeping;
    // A peeking cat tucks in against the strip.
    const double k = pose == JorvMood::peeking ? 0.3 : 0.62;
    // With a strip 200 wide, a cat 40 wide and the right side, this is midX + 100 + 24.8; a
    // peeking cat goes to midX + 112.
    double tx = midX + dir * (stripWidth / 2 + homeWidth() * k);
    // Strolls up to 90 units outward and back in about 18 s, starting at 0. Its top speed is 90 ×
    // 0.35 / 2 = 15.75 a second, so step() keeps up at 62.
    if (mood == JorvMood::walking)
        tx += dir * 90 * (1 - std::cos(0.35 * secondsBetween(walkStart_, now))) / 2;
    pos_.setY(homeBaseline());
    return step(pose, tx, 62, dt, dir > 0);
}

// An empty roamTarget_ means the cat stands, a set one that it is on a leg. A standing cat swats,
// rests or picks a target, in that order; the walk below then starts in the same tick. True asks
// for the fast pace.
bool JorvDirector::tickRoam(JorvMood mood, const QDateTime& now, double dt) {
    if (mood == JorvMood::hidden) {
        fade(0, now);
        return false;
    }
    fade(1, now);
    const QRectF area = roamFrame().adjusted(44, 4, -44, -4);
    const bool busy = mood == JorvMood::typing || mood == JorvMood::stretching || mood == JorvMood::happy;
    const QPointF pointer = host_.pointer();

    // Renewed at every tick while the pointer stays within 95 of the cat's middle, so the swat
    // ends 0.8 s after it leaves. The rest outlasts it by 0.4 s, so the cat does not walk off at
    // once.
    if (!busy && !roamTarget_ && distance(pointer, QPointF(pos_.x(), pos_.y() - roamHeight / 2)) < 95) {
        swatUntil_ = later(now, 0.8);
        restUntil_ = std::max(restUntil_, later(now, 1.2));
    }
    const bool swatting = now < swatUntil_;
    if (swatting && !roamTarget_) {
        sprite_->setMood(JorvMood::swat);
        sprite_->setFacingRight(pos_.x() <= pointer.x());
        return true;
    }

    if (!roamTarget_) {
        if (busy || now < restUntil_)
            return rest(mood, now);
        const QPointF home = homePoint();
        QPointF target;
        // After two free legs the cat works its way home, covering 0.45 of the distance a leg plus
        // some scatter. Scatter aside, 400 becomes 220 and then 121, which is near enough to go
        // straight there.
        if (roamLegs_ >= 2) {
            if (distance(pos_, home) < 160) {
                target = home;
                headingHome_ = true;
            } else {
                target = pos_ + 0.45 * (home - pos_) + QPointF(uniform(-140, 140), uniform(-60, 60));
            }
        } else {
            const double angle = uniform(0, 2 * std::numbers::pi);
            const double radius = uniform(120, 320);
            // The reach is an ellipse: a radius of 200 goes up to 200 sideways but only 120 up or
            // down.
            target = QPointF(pos_.x() + radius * std::cos(angle), pos_.y() + 0.6 * radius * std::sin(angle));
        }
        // The home point is left as it is, since the roaming area's bounds could push it away from
        // the strip.
        if (!headingHome_) {
            target.setX(clampTo(target.x(), area.left(), area.right()));
            // pos_ is at the feet, so the upper bound leaves the cat's height free above them.
            target.setY(clampTo(target.y(), area.top() + roamHeight, area.bottom()));
        }
        roamTarget_ = target;
        ++roamLegs_;
    }

    const QPointF v = *roamTarget_ - pos_;
    const double d = std::hypot(v.x(), v.y());
    // Tested before the division by d below, which is then at least 2.
    if (d < 2) {
        roamTarget_.reset();
        if (headingHome_) {
            headingHome_ = false;
            settleHome(pos_);
            return true;
        }
        restUntil_ = later(now, uniform(3, 7));
        restingSince_ = now;
        return rest(mood, now);
    }
    // A busy mood breaks off an ordinary leg on the spot, but the last leg home is walked to its
    // end.
    if (busy && !headingHome_) {
        roamTarget_.reset();
        restUntil_ = later(now, uniform(3, 7));
        restingSince_ = now;
        return rest(mood, now);
    }
    pos_ += v / d * std::min(48 * dt, d);
    sprite_->setFacingRight(v.x() >= 0);
    sprite_->setMood(JorvMood::walking);
    return true;
}

// Sleeping, walking and confused cats peek while the pointer is within 260 or the rest is no older
// than 25 s, and sleep after that. Other moods keep their own pose.
bool JorvDirector::rest(JorvMood mood, const QDateTime& now) {
    const QPointF pointer = host_.pointer();
    JorvMood pose = mood;
    if (mood == JorvMood::sleeping || mood == JorvMood::walking || mood == JorvMood::confused) {
        if (distance(pointer, pos_) < 260)
            pose = JorvMood::peeking;
        else
            pose = secondsBetween(restingSince_, now) > 25 ? JorvMood::sleeping : JorvMood::peeking;
    }
    sprite_->setMood(pose);
    sprite_->setFacingRight(pos_.x() <= pointer.x());
    return false;
}

void JorvDirector::applyFrame() {
    const QSizeF size = catSize();
    // A cat of 41.3 × 31 at (500, 31.5) gets a frame at (479, 1) of 41 × 31. Any shift beside the
    // strip below changes the frame only: pos_ keeps the exact value that step() works with.
    QRect frame(int(std::round(pos_.x() - size.width() / 2)), int(std::round(pos_.y() - size.height())),
                int(std::round(size.width())), int(std::round(size.height())));
    if (mode_ == Mode::home && !dragging_ && !host_.stripHidesCat()) {
        // Where nothing hides it, the cat at home waits beside the strip,
        // clear of where hovering opens the notch: the compositor would
        // give the pointer there to the cat, and keep it there as the cat
        // walks away.
        const double midX = screenFrame().center().x();
        const double reach = host_.collapsedWidth() / 2 + stripClearance;
        // Just hidden, it is put back at the middle: on its own side.
        if (pos_.x() != midX ? pos_.x() > midX : homeSide_ == Side::right)
            frame.moveLeft(std::max(frame.left(), int(std::floor(midX + reach)) + 1));
        else
            frame.moveRight(std::min(frame.right(), int(std::ceil(midX - reach)) - 1));
    }
    if (frame == window_->geometry())
        return;
    // Compared before setGeometry() changes the window's size. The input region depends on size,
    // not position, so a plain move leaves it valid.
    const bool resized = frame.size() != window_->size();
    window_->setGeometry(frame);
    if (resized)
        updateInputRegion();
}

// --- fades, pace, level ---------------------------------------------------------

void JorvDirector::fade(double alpha, const QDateTime& now) {
    const bool v = alpha > 0;
    // Only a change between shown and hidden starts a fade, which lets the ticks call this every
    // time.
    if (v == visible_)
        return;
    visible_ = v;
    // Starts from the current opacity, so a fade turned round halfway goes on without a jump.
    fadeFrom_ = opacity_;
    fadeTo_ = alpha;
    fadeStart_ = now;
    fading_ = true;
    if (v && !window_->isVisible())
        window_->show();
    // A fading-out cat lets the pointer through at once.
    updateInputRegion();
    fadeTimer_.start();
}

void JorvDirector::advanceFade(const QDateTime& now) {
    if (!fading_)
        return;
    // Clamped because a step may come late or the clock be set back; at 1 the easing gives 1 and
    // the fade ends exactly on fadeTo_.
    const double progress = clampTo(secondsBetween(fadeStart_, now) / fadeSeconds, 0, 1);
    const double eased = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(progress);
    applyOpacity(fadeFrom_ + (fadeTo_ - fadeFrom_) * eased);
    if (progress < 1)
        return;
    fading_ = false;
    fadeTimer_.stop();
    // Hidden, the window costs nothing: the sprite stops its redraw timer.
    if (!visible_)
        window_->hide();
}

void JorvDirector::applyOpacity(double alpha) {
    opacity_ = alpha;
    // Drawn through an effect only while it fades: window opacity needs a
    // compositor, and a fully shown cat paints straight to its window.
    if (alpha >= 1) {
        sprite_->setGraphicsEffect(nullptr);
        return;
    }
    // Looked up afresh each time, because clearing the effect above makes Qt delete it.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(sprite_->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(sprite_);
        sprite_->setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
}

void JorvDirector::setPace(Pace pace) {
    // Starting a running ticker again at every tick would restart its interval. Low power is
    // therefore read only when the pace changes or the ticker was stopped.
    if (frameTicker_->active() && pace == pace_)
        return;
    frameTicker_->stop();
    pace_ = pace;
    double interval = 0.25;
    if (pace == Pace::fast)
        interval = host_.lowPowerMode() ? 1.0 / 30 : 0.025;
    else if (pace == Pace::dormant)
        interval = 0.5;
    QPointer<JorvDirector> self(this);
    frameTicker_->start(interval, [self] {
        if (self)
            self->tick();
    });
}

// Call it after mode_ is set: both the host's flag and the window level are taken from it.
void JorvDirector::syncRoaming() {
    host_.setJorvRoaming(mode_ == Mode::roam);
    updateLevel();
}

void JorvDirector::updateLevel() {
    const bool home = mode_ == Mode::home && !dragging_;
    setWindowLevel(*window_, home ? WindowLevel::mascot : WindowLevel::floating);
}

void JorvDirector::updateInputRegion() {
    if (!visible_) {
        setInputRegion(*window_, QRegion());
        return;
    }
    // The sprite's own hit area: the oval inside the insets.
    const QSize size = window_->size();
    // A 48 × 36 window gives insets of 7 and 1, leaving an oval of 34 × 34.
    const int insetX = int(std::lround(0.14 * size.width()));
    const int insetY = int(std::lround(0.04 * size.height()));
    const QRect oval(insetX, insetY, size.width() - 2 * insetX, size.height() - 2 * insetY);
    setInputRegion(*window_, oval.isEmpty() ? QRegion() : QRegion(oval, QRegion::Ellipse));
}

void JorvDirector::syncPower() {
    sprite_->setPowerPaused(host_.paused());
    sprite_->setLowPowerMode(host_.lowPowerMode());
}

void JorvDirector::powerChanged() {
    syncPower();
}

double JorvDirector::uniform(double lo, double hi) const {
    // A source given in the options replaces the global generator, whose doubles run from 0 up to
    // but not including 1.
    if (uniform_)
        return uniform_(lo, hi);
    return lo + QRandomGenerator::global()->generateDouble() * (hi - lo);
}

// --- modes ----------------------------------------------------------------------

void JorvDirector::settleHome(std::optional<QPointF> point) {
    // Set first, since syncRoaming() and applyFrame() both read it.
    mode_ = Mode::home;
    syncRoaming();
    const QRectF s = screenFrame();
    const double midX = s.center().x();
    const double w = homeWidth();
    const double stripHalf = host_.collapsedWidth() / 2;
    const double x0 = point ? point->x() : pos_.x();
    // Taken at once, without the wait in tickHome(); if the host asks for the other side,
    // tickHome() moves the cat over later.
    homeSide_ = x0 >= midX ? Side::right : Side::left;
    const double x = clampTo(x0, s.left() + w, s.right() - w);
    pos_ = QPointF(x, homeBaseline());
    // Not behind the strip: the cat comes out on its side.
    if (std::abs(x - midX) < stripHalf)
        pos_.setX(homeSide_ == Side::left ? midX - (w + stripHalf) : midX + (w + stripHalf));
    applyFrame();
}

void JorvDirector::startRoam() {
    mode_ = Mode::roam;
    roamLegs_ = 0;
    headingHome_ = false;
    syncRoaming();
    const QRectF r = roamFrame();
    pos_.setY(r.top() + roamHeight + 20);
    // This first leg does not count in roamLegs_, so up to two free ones follow before the cat
    // turns home.
    roamTarget_ = QPointF(r.center().x() + uniform(-200, 200), r.center().y());
    applyFrame();
}

void JorvDirector::dragBegan() {
    // Set before updateLevel(), which reads it. Until the drop, tick() leaves position and mood to
    // the drag.
    dragging_ = true;
    updateLevel();
    sprite_->setMood(JorvMood::held);
    setPace(Pace::fast);
}

void JorvDirector::dragMoved(const QPointF& pointer) {
    // The big cat hangs from the pointer by its scruff.
    pos_ = QPointF(pointer.x(), pointer.y() + roamHeight - 8);
    applyFrame();
}

void JorvDirector::dragEnded(const QPointF& pointer) {
    dragging_ = false;
    const QRectF s = screenFrame();
    // With a strip 200 wide, a drop less than 260 from the middle and less than 110 below the top
    // sends the cat home.
    if (pointer.y() < s.top() + 110 &&
        std::abs(pointer.x() - s.center().x()) < host_.collapsedWidth() / 2 + 160) {
        settleHome(pointer);
        return;
    }
    const QDateTime now = clock_.now();
    mode_ = Mode::roam;
    roamLegs_ = 0;
    headingHome_ = false;
    syncRoaming();
    const QRectF r = roamFrame();
    // Keeps the whole cat in view: half its width at the sides and its full height at the top, as
    // pos_ is its bottom centre.
    pos_ = QPointF(clampTo(pos_.x(), r.left() + roamWidth / 2, r.right() - roamWidth / 2),
                   clampTo(pos_.y(), r.top() + roamHeight, r.bottom()));
    roamTarget_.reset();
    restUntil_ = later(now, 4);
    restingSince_ = now;
    applyFrame();
}

void JorvDirector::pet() {
    // Only a deadline: the next tick turns it into the happy mood, and another click moves it
    // rather than adding to it.
    pettedUntil_ = later(clock_.now(), 1.6);
}

void JorvDirector::hideJorv() {
    // Changes only the stored setting; readSettings() copies it on settingsChanged and the ticks
    // act on it.
    Preferences settings = store_.settings();
    settings.showJorv = false;
    store_.setSettings(settings);
}

std::unique_ptr<QMenu> JorvDirector::buildMenu() {
    auto menu = std::make_unique<QMenu>();
    QPointer<JorvDirector> self(this);
    if (mode_ == Mode::roam) {
        // The menu is the parent of its actions and the caller owns the menu, so they go together.
        menu->addAction(new ActionItem(
            QStringLiteral("Send Jorv home"),
            [self] {
                if (self)
                    self->settleHome();
            },
            menu.get()));
    } else {
        menu->addAction(new ActionItem(
            QStringLiteral("Let Jorv roam"),
            [self] {
                if (self)
                    self->startRoam();
            },
            menu.get()));
    }
    menu->addAction(new ActionItem(
        QStringLiteral("Hide Jorv"),
        [self] {
            if (self)
                self->hideJorv();
        },
        menu.get()));
    return menu;
}
