#include "mascot/JorvSprite.h"

#include "mascot/JorvCharacter.h"
#include "platform/AccessoryWindow.h"
#include "platform/CompositorPresence.h"
#include "ui/DrawnShape.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTransform>
#include <QVarLengthArray>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

JorvSprite::TimerTicker::TimerTicker(double preciseBelowSeconds, FrameClock& clock)
    : preciseBelow_(preciseBelowSeconds), clock_(clock) {}

JorvSprite::TimerTicker::~TimerTicker() {
    stop();
}

void JorvSprite::TimerTicker::start(double intervalSeconds, std::function<void()> fire) {
    stop();
    const int interval = std::max(1, int(std::lround(intervalSeconds * 1000.0)));
    entry_ = clock_.add(interval, intervalSeconds < preciseBelow_ ? 0 : interval / 5, std::move(fire));
}

void JorvSprite::TimerTicker::stop() {
    if (entry_)
        clock_.remove(std::exchange(entry_, 0));
}

bool JorvSprite::TimerTicker::active() const {
    return entry_ != 0;
}

JorvSprite::JorvSprite(const Clock& clock, QWidget* parent)
    : JorvSprite(clock, std::make_unique<TimerTicker>(), parent) {}

JorvSprite::JorvSprite(const Clock& clock, std::unique_ptr<Ticker> ticker, QWidget* parent)
    : QWidget(parent), clock_(clock), ticker_(std::move(ticker)), coat_(JorvCoat::named(coatName_)) {
    // Presses pass through until someone takes drags.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // A compositor gone: the window is cut to the cat from the next frame.
    connect(&CompositorPresence::system(), &CompositorPresence::compositingChanged, this, [this] { invalidate(); });
}

JorvSprite::~JorvSprite() {
    ticker_->stop();
    if (dragging_)
        QGuiApplication::restoreOverrideCursor();
}

void JorvSprite::setMood(JorvMood mood) {
    if (mood == mood_)
        return;
    mood_ = mood;
    // Another mood's frames are not those of this one.
    letKeptGo();
    invalidate();
    restartTimer();
}

void JorvSprite::setFacingRight(bool facingRight) {
    if (facingRight == facingRight_)
        return;
    facingRight_ = facingRight;
    invalidate();
}

void JorvSprite::setMasked(bool masked) {
    if (masked == masked_)
        return;
    masked_ = masked;
    invalidate();
}

void JorvSprite::setProp(BackdropScene prop) {
    if (prop == prop_)
        return;
    prop_ = prop;
    invalidate();
}

void JorvSprite::setCoatName(const QString& name) {
    if (name == coatName_)
        return;
    coatName_ = name;
    // Converted here, never per frame.
    coat_ = JorvCoat::named(name);
    invalidate();
}

void JorvSprite::setFramePresenter(FramePresenter& presenter) {
    wantExposes(true);
    letPartsGo();
    presenter_ = &presenter;
    shownKept_ = 0;
    shownComposed_ = false;
    composes_ = true;
    kept_.setPresenter(presenter);
}

void JorvSprite::setLook(std::function<QPointF()> look) {
    look_ = std::move(look);
}

void JorvSprite::setOnDragBegan(std::function<void()> callback) {
    onDragBegan_ = std::move(callback);
    const bool takesPresses = bool(onDragBegan_);
    setAttribute(Qt::WA_TransparentForMouseEvents, !takesPresses);
    if (takesPresses)
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
}

void JorvSprite::setOnDragMoved(std::function<void(QPointF)> callback) {
    onDragMoved_ = std::move(callback);
}
void JorvSprite::setOnDragEnded(std::function<void(QPointF)> callback) {
    onDragEnded_ = std::move(callback);
}
void JorvSprite::setOnClick(std::function<void()> callback) {
    onClick_ = std::move(callback);
}
void JorvSprite::setOnDoubleClick(std::function<void()> callback) {
    onDoubleClick_ = std::move(callback);
}

void JorvSprite::setContextMenu(std::function<std::unique_ptr<QMenu>()> build) {
    contextMenu_ = std::move(build);
}

void JorvSprite::setPowerPaused(bool paused) {
    if (paused == powerPaused_)
        return;
    powerPaused_ = paused;
    restartTimer();
}

void JorvSprite::setLowPowerMode(bool on) {
    if (on == lowPowerMode_)
        return;
    lowPowerMode_ = on;
    restartTimer();
}

int JorvSprite::frameRate() const {
    return ::frameRate(mood_, lowPowerMode_);
}

bool JorvSprite::timerRunning() const {
    return ticker_->active();
}

void JorvSprite::restartTimer() {
    ticker_->stop();
    const int rate = frameRate();
    if (!onScreen_ || !isVisible() || powerPaused_ || rate <= 0) {
        // Nothing kept on the server for a cat that is not drawn.
        letKeptGo();
        return;
    }
    invalidate();
    ticker_->start(1.0 / rate, [this] { advanceFrame(); });
}

namespace {

// Measured over an hour of frames: a sleeping or peeking cat shows a few
// hundred different frames, again and again; a typing one hardly ever
// repeats one, and the other moods move too much.
bool comesBack(JorvMood mood) {
    return mood == JorvMood::sleeping || mood == JorvMood::peeking;
}

// No frame of a typing cat (its paws) or of a sleeping one (its Z's rise a
// little every frame) is the last one again: each goes out, and pixels
// lost meanwhile are back within a frame.
bool newEveryFrame(JorvMood mood) {
    return mood == JorvMood::typing || mood == JorvMood::sleeping;
}

} // namespace

void JorvSprite::invalidate() {
    frameStale_ = true;
    // What is drawn now may decompose where the last frames did not.
    composes_ = true;
    update();
}

void JorvSprite::advanceFrame() {
    // The next frame is drawn into the other image.
    const int next = 1 - shown_;
    const bool fills = fillsWindow();
    const bool viaParts = composes_ && fills;
    // Uncomposited, the cut of a new set of parts is read from the pixels:
    // drawn with the parts, in one pass, for a cat whose sets seldom come
    // back; a sleeping or peeking one finds most cuts kept.
    renderFrame(next, frameOfNow(),
                !viaParts || (!CompositorPresence::system().compositing() && !comesBack(mood_)));
    if (viaParts && !compositions_[next].complete) {
        composes_ = false;
        drawPixels(next);
    }
    if (!frameStale_ && sameFrame(next, shown_))
        return;
    shown_ = next;
    frameStale_ = false;
    tellDrawnRegion();
    if (!presentFrame(fills))
        update();
}

bool JorvSprite::sameFrame(int a, int b) {
    if (images_[a].size() != images_[b].size() || images_[a].devicePixelRatio() != images_[b].devicePixelRatio())
        return false;
    // Other parts may happen to give the same pixels: composing them again
    // costs less than blending both frames to find out.
    if (compositions_[a].complete && compositions_[b].complete)
        return compositions_[a].sameParts(compositions_[b]);
    drawPixels(a);
    drawPixels(b);
    return images_[a] == images_[b];
}

void JorvSprite::tellDrawnRegion() {
    QWidget* top = window();
    if (top == this || mapTo(top, QPoint()) != QPoint() || size() != top->size() ||
        CompositorPresence::system().compositing() || images_[shown_].isNull())
        return;
    // The same parts give the same cut: a sleeping cat comes back to them.
    const JorvCharacter::Composition& composition = compositions_[shown_];
    // A typing cat hardly comes back to a set of parts among the last
    // thousand: its cuts are not kept.
    const bool keepsCut = composition.complete && comesBack(mood_);
    // A part image has one offset: its id says where it goes.
    QList<quint64> parts;
    if (keepsCut) {
        followParts();
        parts.reserve(qsizetype(composition.parts.size()));
        for (const JorvCharacter::PartImage& part : composition.parts)
            parts << part.id;
        if (const auto found = cuts_.constFind(parts); found != cuts_.constEnd()) {
            setDrawnRegion(*top, found.value());
            return;
        }
    }
    drawPixels(shown_);
    const QImage& frame = images_[shown_];
    // Half-covered edge pixels and the faint ground shadow fall outside: the
    // display would show them dark.
    QRegion outline = DrawnShape::outlineOf(frame);
    const qreal ratio = frame.devicePixelRatio();
    if (ratio != 1)
        outline = QTransform::fromScale(1 / ratio, 1 / ratio).map(outline);
    if (keepsCut) {
        if (cuts_.size() >= 1024)
            cuts_.clear();
        cuts_.insert(parts, outline);
    }
    setDrawnRegion(*top, outline);
}

bool JorvSprite::fillsWindow() const {
    // Only where the sprite is all its window holds: a put would paint over
    // a parent's pixels, and an effect changes what the paint shows.
    const QWidget* top = window();
    return isVisible() && !graphicsEffect() && top->windowHandle() &&
           (top == this || (mapTo(top, QPoint()) == QPoint() && size() == top->size()));
}

bool JorvSprite::presentFrame(bool fills) {
    shownKept_ = 0;
    shownComposed_ = false;
    if (!fills) {
        wantExposes(true);
        return false;
    }
    if (composeFrame()) {
        shownComposed_ = true;
        // Whole frames are kept only where the display cannot compose.
        kept_.clear();
    } else {
        drawPixels(shown_);
        const QImage& frame = images_[shown_];
        if (comesBack(mood_))
            shownKept_ = kept_.keep(*this, frame);
        else
            kept_.clear();
        if (shownKept_ ? !kept_.show(*this, shownKept_, QPoint())
                       : !presenter_->present(*this, frame, QPoint())) {
            shownKept_ = 0;
            wantExposes(true);
            return false;
        }
    }
    QWindow* native = window()->windowHandle();
    watchExposes(native);
    // A cat cut to its frames that puts a new one every frame repairs any
    // lost pixels within a frame by itself, and most of its frames grow the
    // cut, an expose each (the server's answer to the cut it was just sent,
    // which wakes two threads here for a frame already on its way): the
    // window goes without them. Once mapped and exposed: the toolkit marks a
    // window mapped with its first expose.
    wantExposes(!newEveryFrame(mood_) || CompositorPresence::system().compositing() ||
                !window()->testAttribute(Qt::WA_Mapped) || !native->isExposed());
    return true;
}

void JorvSprite::wantExposes(bool wanted) {
    if (exposesOff_ != wanted)
        return;
    exposesOff_ = !wanted;
    presenter_->setExposesWanted(*this, wanted);
}

void JorvSprite::letKeptGo() {
    shownKept_ = 0;
    shownComposed_ = false;
    kept_.clear();
    letPartsGo();
}

void JorvSprite::letPartsGo() {
    for (const FramePresenter::Kept part : std::as_const(keptParts_))
        presenter_->release(part);
    keptParts_.clear();
    lastComposed_.clear();
    cuts_.clear();
}

void JorvSprite::followParts() {
    const std::pair generation{still_.generation(), moving_.generation()};
    if (generation == keptGeneration_)
        return;
    letPartsGo();
    keptGeneration_ = generation;
}

bool JorvSprite::composeFrame() {
    const JorvCharacter::Composition& composition = compositions_[shown_];
    if (!composes_ || !composition.complete || !presenter_->composes(*this))
        return false;
    followParts();
    QVarLengthArray<FramePresenter::Layer, 16> layers;
    for (const JorvCharacter::PartImage& part : composition.parts) {
        FramePresenter::Kept kept = 0;
        // Most parts were in the last frame composed: found there first.
        for (const auto& [id, last] : lastComposed_) {
            if (id == part.id) {
                kept = last;
                break;
            }
        }
        if (!kept) {
            if (const auto found = keptParts_.constFind(part.id); found != keptParts_.constEnd()) {
                kept = found.value();
            } else {
                kept = presenter_->keep(*this, part.image);
                if (!kept) {
                    composes_ = false;
                    return false;
                }
                keptParts_.insert(part.id, kept);
            }
        }
        layers.append({kept, part.offset});
    }
    if (!presenter_->compose(*this, images_[shown_].size(), layers, QPoint())) {
        composes_ = false;
        letPartsGo();
        return false;
    }
    lastComposed_.clear();
    for (qsizetype i = 0; i < layers.size(); ++i)
        lastComposed_.emplace_back(composition.parts[std::size_t(i)].id, layers[i].image);
    return true;
}

bool JorvSprite::showAgain() {
    const qreal ratio = devicePixelRatioF();
    const QImage& frame = images_[shown_];
    if (frameStale_ || !fillsWindow() || frame.devicePixelRatio() != ratio ||
        frame.size() != QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio))))
        return false;
    if (shownComposed_)
        return composeFrame();
    if (shownKept_)
        return kept_.show(*this, shownKept_, QPoint());
    drawPixels(shown_);
    return presenter_->present(*this, images_[shown_], QPoint());
}

void JorvSprite::watchExposes(QWindow* native) {
    if (putOnto_ == native)
        return;
    if (putOnto_)
        putOnto_->removeEventFilter(this);
    putOnto_ = native;
    native->installEventFilter(this);
}

bool JorvSprite::eventFilter(QObject* watched, QEvent* event) {
    if (watched == putOnto_ && event->type() == QEvent::Expose) {
        // A window cut to the cat is exposed wherever the next frame's cut
        // grows: the frame on screen goes out again, without a paint pass
        // and its round trip to the server. The first expose of a mapping
        // goes to the toolkit, which marks the window mapped with it.
        if (window()->testAttribute(Qt::WA_Mapped) && putOnto_->isExposed() && showAgain())
            return true;
        // Marked for repaint before the toolkit handles the expose, so that
        // it paints the current frame instead of showing its older copy.
        update();
    }
    return QWidget::eventFilter(watched, event);
}

JorvCharacter::Frame JorvSprite::frameOfNow() const {
    JorvCharacter::Frame frame;
    frame.t = JorvCharacter::animationTime(clock_.now());
    frame.look = look_ ? look_() : QPointF();
    frame.mood = mood_;
    frame.facingRight = facingRight_;
    frame.masked = masked_;
    frame.prop = prop_;
    return frame;
}

void JorvSprite::renderFrame(int index, const JorvCharacter::Frame& frame, bool pixels) {
    QImage& image = images_[index];
    KeptPainter& kept = painters_[index];
    JorvCharacter::Composition& composition = compositions_[index];
    // The image and its painter are kept from frame to frame: beginning a
    // painter costs more than a frame drawn from the caches.
    const qreal ratio = devicePixelRatioF();
    const QSize size(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    if (image.size() != size || image.devicePixelRatio() != ratio) {
        kept.painter.reset();
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    }
    // A painter paints on the pixels it began on: should the image hold
    // other ones (shared with a copy, which drawing must part from), a new
    // painter begins on pixels of its own.
    if (!image.isDetached()) {
        kept.painter.reset();
        (void)image.bits();
    }
    if (kept.painter && image.constBits() != kept.bits)
        kept.painter.reset();
    image.setDevicePixelRatio(ratio);
    frames_[index] = frame;
    drawn_[index] = pixels;
    if (pixels)
        image.fill(Qt::transparent);
    if (image.isNull()) {
        composition = {};
        return;
    }
    if (!kept.painter) {
        kept.painter = std::make_unique<QPainter>(&image);
        kept.bits = image.constBits();
    }
    // Once its parts are all in the caches, a resting cat's frame is the
    // list of them, found from the poses' values alone: the walk through
    // the pose on the painter only renders parts not seen before.
    if (JorvCharacter::listParts(*kept.painter, QRectF(rect()), coat_, frame, still_, moving_, composition,
                                 pixels))
        return;
    JorvCharacter::drawSprite(*kept.painter, QRectF(rect()), coat_, frame, &still_, &moving_, &composition,
                              pixels);
}

void JorvSprite::drawPixels(int index) {
    if (drawn_[index])
        return;
    // The same moment from the same caches: the same parts, now blended.
    const JorvCharacter::Frame frame = frames_[index];
    renderFrame(index, frame, true);
}

const QImage& JorvSprite::frameImage() {
    drawPixels(shown_);
    return images_[shown_];
}

bool JorvSprite::hitTest(const QPointF& point) const {
    if (!onDragBegan_)
        return false;
    const QRectF bounds(rect());
    const QRectF oval = bounds.adjusted(0.14 * bounds.width(), 0.04 * bounds.height(), -0.14 * bounds.width(),
                                        -0.04 * bounds.height());
    if (!(oval.width() > 0) || !(oval.height() > 0))
        return false;
    const double dx = (point.x() - oval.center().x()) / (oval.width() / 2);
    const double dy = (point.y() - oval.center().y()) / (oval.height() / 2);
    return dx * dx + dy * dy <= 1.0;
}

void JorvSprite::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    QImage& frame = images_[shown_];
    if (frameStale_ || frame.devicePixelRatio() != ratio ||
        frame.size() != QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)))) {
        renderFrame(shown_, frameOfNow(), true);
        frameStale_ = false;
        shownKept_ = 0;
        shownComposed_ = false;
        tellDrawnRegion();
    }
    drawPixels(shown_);
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), frame);
}

void JorvSprite::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    onScreen_ = true;
    restartTimer();
}

void JorvSprite::hideEvent(QHideEvent* event) {
    // Mapped again, the window's first expose is the toolkit's.
    wantExposes(true);
    QWidget::hideEvent(event);
    onScreen_ = false;
    restartTimer();
}

void JorvSprite::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !hitTest(event->position())) {
        event->ignore();
        return;
    }
    downPoint_ = event->globalPosition();
    dragging_ = false;
    clickCount_ = 1;
}

void JorvSprite::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !hitTest(event->position())) {
        event->ignore();
        return;
    }
    downPoint_ = event->globalPosition();
    dragging_ = false;
    clickCount_ = 2;
    if (onDoubleClick_)
        onDoubleClick_();
}

void JorvSprite::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    const QPointF point = event->globalPosition();
    if (!dragging_) {
        if (!downPoint_)
            return;
        const QPointF travel = point - *downPoint_;
        if (std::hypot(travel.x(), travel.y()) <= 4.0)
            return;
        dragging_ = true;
        if (onDragBegan_)
            onDragBegan_();
        if (!dragging_)
            return;
        QGuiApplication::setOverrideCursor(Qt::ClosedHandCursor);
    }
    if (onDragMoved_)
        onDragMoved_(point);
}

void JorvSprite::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (dragging_) {
        endDrag();
        if (onDragEnded_)
            onDragEnded_(event->globalPosition());
    } else if (clickCount_ == 1 && onClick_) {
        onClick_();
    }
    dragging_ = false;
    downPoint_.reset();
    clickCount_ = 0;
}

void JorvSprite::endDrag() {
    dragging_ = false;
    QGuiApplication::restoreOverrideCursor();
}

void JorvSprite::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu = hitTest(event->pos()) && contextMenu_ ? contextMenu_() : nullptr;
    if (!menu) {
        event->ignore();
        return;
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    menu.release();
}
