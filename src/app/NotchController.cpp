#include "app/NotchController.h"

#include "tool/NotchMetrics.h"
#include "tool/NotchModel.h"
#include "app/NotchWindow.h"
#include "app/Power.h"
#include "model/SettingsWatch.h"
#include "model/Store.h"
#include "platform/AccessoryWindow.h"
#include "platform/Clock.h"
#include "platform/Workspace.h"
#include "ui/EditKeys.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace {

double secondsBetween(const QDateTime& from, const QDateTime& to) {
    return from.msecsTo(to) / 1000.0;
}

} // namespace

NotchController::NotchController(NotchModel& model, QWidget* rootView, Services services, QObject* parent)
    : QObject(parent), model_(model), services_(std::move(services)), panel_(std::make_unique<NotchPanel>()) {
    panel_->setContentView(rootView);
    place();
    panel_->show();
    // XWayland may hold a position from before the start, the pointer being
    // over another program's window since: away until it moves or comes in.
    if (services_.wayland)
        leftAt_ = services_.workspace.readPointer().position;

    connect(&services_.screens, &Screens::screensChanged, this, &NotchController::place);
    connect(panel_.get(), &NotchPanel::resignedKey, this, &NotchController::panelDidResignKey);
    qApp->installEventFilter(this);
    connect(&model_, &NotchModel::expandedChanged, this, &NotchController::expandedChanged);
    // The fullscreen rule is read again when what it reads changes, never on
    // a clock: the front application, the desktop, the windows and the
    // setting.
    connect(&services_.workspace, &Workspace::applicationActivated, this, &NotchController::updateFullscreen);
    connect(&services_.workspace, &Workspace::activeDesktopChanged, this, &NotchController::updateFullscreen);
    connect(&services_.workspace, &Workspace::windowsChanged, this, &NotchController::updateFullscreen);
    // Another program's prompt is a window shown among the others.
    connect(&services_.workspace, &Workspace::windowsChanged, this, &NotchController::updatePrompts);
    connect(&services_.workspace, &Workspace::pointerMoved, this, &NotchController::pointerMoved);
    // The slow look of the rest serves the mascot's gaze: shown or hidden
    // changes whether a resting pointer is looked at.
    watchSettings(
        model_.store(), this, [](const Preferences& p) { return p.showJorv; },
        [this] {
            if (!resting_)
                return;
            if (restLooks())
                timer_.start(restIntervalMs);
            else
                timer_.stop();
        });
    hideInFullscreen_ = model_.store().settings().hideInFullscreen;
    watchSettings(
        model_.store(), this, [](const Preferences& p) { return p.hideInFullscreen; },
        [this] {
            hideInFullscreen_ = model_.store().settings().hideInFullscreen;
            updateFullscreen();
        });

    if (services_.power)
        connect(services_.power, &Power::changed, this, &NotchController::scheduleTimer);

    scheduleTimer();
}

NotchController::~NotchController() {
    qApp->removeEventFilter(this);
}

// MARK: screens

std::optional<ScreenInfo> NotchController::targetScreen() const {
    const QList<ScreenInfo> screens = services_.screens.screens();
    if (screens.isEmpty())
        return std::nullopt;
    if (model_.store().settings().displayChoice == QLatin1StringView("main"))
        return screens.first();
    for (const ScreenInfo& screen : screens) {
        if (screen.safeAreaTop > 0)
            return screen;
    }
    return screens.first();
}

void NotchController::place() {
    std::optional<ScreenInfo> screen = targetScreen();
    if (!screen)
        return;
    // A shell's panel that no window of ours goes above keeps the top edge
    // (and the pointer there): the notch sits below it.
    if (screen->shellPanelTop > 0) {
        screen->frame.setTop(screen->frame.top() + screen->shellPanelTop);
        screen->visibleFrame.setTop(std::max(screen->visibleFrame.top(), screen->frame.top()));
    }
    model_.setMetrics(NotchMetrics::detect(*screen));
    model_.setScreenFrame(screen->frame);
    panel_->place(screen->frame);
    placed_ = true;
    // The notch may have come to a still pointer.
    if (resting_)
        scheduleTimer();
}

// MARK: pointer

QRectF NotchController::zone(double margin) const {
    return zone(model_.panelSize(), margin);
}

QRectF NotchController::zone(const QSizeF& size, double margin) const {
    const QRect frame = NotchPanel::frameFor(model_.screenFrame());
    const QRectF inPanel((NotchPanel::panelWidth - size.width()) / 2, -4, size.width(), size.height() + 4);
    return inPanel.translated(frame.topLeft()).adjusted(-margin, -margin, margin, margin);
}

bool NotchController::pointerInZone(double margin) const {
    if (!placed_)
        return false;
    return zone(margin).contains(pointer());
}

bool NotchController::pointerInTopBand() const {
    if (!placed_)
        return false;
    const double y = pointer().y() - model_.screenFrame().top();
    return y <= model_.metrics().height + 2;
}

bool NotchController::isActive() const {
    return model_.expanded() || buttons() != Qt::NoButton || pointerInZone(200);
}

void NotchController::scheduleTimer() {
    if (services_.power && services_.power->paused()) {
        wake();
        timer_.stop();
        return;
    }
    if (resting_) {
        if (!isActive())
            return;
        wake();
    }
    const int interval = isActive() ? activeIntervalMs : idleIntervalMs;
    if (timer_.isActive() && timer_.interval() == interval)
        return;
    timer_.start(interval);
}

std::optional<int> NotchController::timerIntervalMs() const {
    if (!timer_.isActive())
        return std::nullopt;
    return timer_.interval();
}

void NotchController::setPassThrough(bool inside) {
    QRegion wanted;
    const QRect whole(0, 0, NotchPanel::panelWidth, NotchPanel::panelHeight);
    if (model_.resizing()) {
        wanted = QRegion(whole);
    } else if (inside || model_.expanded() || (resting_ && !services_.wayland)) {
        // The part of the panel over the pointer's zone; the pointer leaving
        // it is seen by the next tick. The open panel takes all of itself
        // wherever the pointer is: a click that comes before the next tick
        // would otherwise fall through to the desktop, which takes the
        // keyboard. While resting the collapsed notch takes its zone too:
        // a pointer put there by another program (xdotool, a remote
        // desktop) sends no device event, but it enters the panel. Not on
        // a Wayland session: XWayland's pointer may be a stale one over the
        // notch, and the grown zone would make it enter.
        const double margin = model_.expanded() ? 0 : 6;
        const QRect frame = NotchPanel::frameFor(model_.screenFrame());
        wanted = QRegion(zone(margin).translated(-frame.topLeft()).toAlignedRect()).intersected(whole);
    }
    if (panel_->inputRegion() != wanted)
        panel_->setInputRegion(wanted);
}

QPointF NotchController::pointer() const {
    const QPointF at = sample_ ? sample_->position : services_.workspace.readPointer().position;
    // Off every screen: in no zone of the panel.
    if (leftAt_ && *leftAt_ == at)
        return QPointF(-1e6, -1e6);
    return at;
}

Qt::MouseButtons NotchController::buttons() const {
    return sample_ ? sample_->buttons : services_.workspace.readPointer().buttons;
}

void NotchController::tick() {
    // One reading of the pointer serves the whole tick, and the mascot's gaze
    // after it: each is a round trip to the X server, five times a second
    // even while idle.
    sample_ = services_.workspace.readPointer();
    if (leftAt_ && sample_->position != *leftAt_)
        leftAt_.reset(); // over a window of XWayland's again
    const bool still = sample_ == lastSample_;
    lastSample_ = sample_;
    // A pointer moved without a device event (warped by another program)
    // is found by the slow look of the rest.
    if (resting_ && !still) {
        wake();
        scheduleTimer();
    }
    tickWithSample();
    // A still pointer far away costs next to nothing until it moves.
    if (!resting_ && still && timer_.isActive() && !isActive() && !hoverSince_ && !exitSince_ &&
        services_.workspace.canWatchPointer())
        rest();
    sample_.reset();
}

void NotchController::rest() {
    resting_ = true;
    services_.workspace.watchPointer(true);
    if (restLooks())
        timer_.start(restIntervalMs);
    else
        timer_.stop();
    setPassThrough(false);
}

bool NotchController::restLooks() const {
    // On X11 the resting notch takes its zone, so a pointer put there without
    // a device event still enters the panel; what a look would find besides
    // is only where the mascot should gaze. XWayland's zone stays open and its
    // pointer may be stale, so there the look stays.
    return services_.wayland || model_.store().settings().showJorv;
}

void NotchController::wake() {
    if (!std::exchange(resting_, false))
        return;
    services_.workspace.watchPointer(false);
}

void NotchController::pointerMoved() {
    if (!resting_)
        return;
    // The watch has ended by itself.
    resting_ = false;
    tick();
}

void NotchController::tickWithSample() {
    const QDateTime now = services_.clock.now();
    const bool inside = pointerInZone(model_.expanded() ? 0 : 6);
    trackDrag();
    setPassThrough(inside);

    if (model_.expanded()) {
        hoverSince_.reset();
        if (inside)
            awaitsPointer_ = false;
        // A click inside that changes the panel's size (a narrower page)
        // may leave the pointer outside the new panel: where the panel was
        // still holds it open until the pointer leaves that or reaches the
        // new panel.
        const QSizeF size = model_.panelSize();
        if (openSize_ && *openSize_ != size && zone(*openSize_, 18).contains(pointer())) {
            const QRectF former = zone(*openSize_, 18);
            formerZone_ = formerZone_ ? formerZone_->united(former) : former;
        }
        openSize_ = size;
        if (formerZone_ && (inside || !formerZone_->contains(pointer())))
            formerZone_.reset();
        const bool hold = inside || awaitsPointer_ || formerZone_ || shouldStayOpen() || pointerInZone(18);
        if (hold) {
            exitSince_.reset();
        } else if (!exitSince_) {
            exitSince_ = now;
        } else if (secondsBetween(*exitSince_, now) > exitDelaySeconds) {
            exitSince_.reset();
            model_.collapse();
            model_.setSuppressHover(false);
        }
    } else {
        // A close by anyone else leaves no half-measured exit behind.
        exitSince_.reset();
        openSize_.reset();
        formerZone_.reset();
        if (!inside) {
            model_.setSuppressHover(false);
            hoverSince_.reset();
        } else if (!pointerInTopBand() || !model_.store().settings().hoverToExpand ||
                   model_.suppressHover()) {
            hoverSince_.reset();
        } else if (!hoverSince_) {
            hoverSince_ = now;
        } else if (secondsBetween(*hoverSince_, now) > hoverDelaySeconds) {
            hoverSince_.reset();
            model_.expand();
        }
    }

    model_.updateLook(pointer());
    scheduleTimer();
}

bool NotchController::shouldStayOpen() const {
    // A prompt of ours belongs to a page of the panel, which closing would
    // take with it.
    return model_.store().away().has_value() || model_.recordingShortcut() || model_.shelfDragActive() ||
           model_.draggingOut() || model_.resizing() || model_.toolHoldsOpen() ||
           panel_->isTypingInTextField() || ownPromptShown();
}

void NotchController::expandedChanged() {
    // An open panel needs the fast pace whatever the pointer does.
    if (resting_)
        scheduleTimer();
    if (placed_)
        setPassThrough(pointerInZone(model_.expanded() ? 0 : 6));
    if (!model_.expanded()) {
        awaitsPointer_ = false;
        // Whoever closed the panel, the keyboard goes back where it was.
        if (panel_->acceptsKeyboard())
            panel_->endTextInput();
        return;
    }
    // Opened away from the pointer: the pointer has not seen the panel, so
    // its being elsewhere must not close it; Escape and a click elsewhere
    // still do, which needs the keyboard.
    if (!pointerInZone(18)) {
        awaitsPointer_ = true;
        panel_->takeKeyboard();
    }
}

void NotchController::trackDrag() {
    if (!(buttons() & Qt::LeftButton)) {
        mouseWasDown_ = false;
        if (model_.shelfDragActive())
            model_.setShelfDragActive(false);
        return;
    }
    const qint64 count = services_.workspace.dragChangeCount();
    if (!mouseWasDown_) {
        mouseWasDown_ = true;
        dragBaseline_ = count;
        return;
    }
    // A drag that started inside the notch, or nothing dragged at all.
    if (model_.draggingOut() || count == dragBaseline_)
        return;
    if (!pointerInZone(model_.expanded() ? 0 : 60))
        return;
    model_.setShelfDragActive(true);
    if (!(model_.expanded() && model_.tab() == NotchModel::Tab::shelf))
        model_.expand(NotchModel::Tab::shelf);
}

// MARK: keys and focus

bool NotchController::handleKeyDown(QKeyEvent* event, QWidget* window) {
    if (window != panel_.get())
        return false;
    if (handleEditKeys(event, panel_.get()))
        return true;
    if (event->key() == Qt::Key_Escape && !model_.recordingShortcut()) {
        if (model_.detailTaskID()) {
            // Escape first closes a task's detail.
            model_.setDetailTaskID(std::nullopt);
        } else {
            panel_->endTextInput();
            model_.collapse();
        }
        return true;
    }
    return false;
}

void NotchController::watchCrossings(QWidget& window) {
    crossed_.removeAll(nullptr);
    crossed_ << &window;
}

bool NotchController::crossesHere(const QObject* watched) const {
    if (!watched->isWindowType())
        return false;
    if (watched == panel_->windowHandle())
        return true;
    return std::any_of(crossed_.begin(), crossed_.end(),
                       [watched](const QPointer<QWidget>& w) { return w && w->windowHandle() == watched; });
}

void NotchController::panelDidResignKey() {
    // On a Wayland session XWayland moves a keyboard the compositor did not
    // give it away again, so a panel opened by a hot key or a command loses
    // it at once; it closes once the pointer has been and gone instead.
    if (awaitsPointer_ && services_.wayland)
        return;
    if (!model_.store().away() && !pointerInZone(0) && !ownPromptShown())
        model_.collapse();
}

bool NotchController::eventFilter(QObject* watched, QEvent* event) {
    // Every event of the program passes here: those not looked at below go
    // on at once.
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::KeyPress:
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // Only the panel's window's, only through XWayland.
        if (!services_.wayland || watched != panel_->windowHandle())
            return false;
        break;
    default:
        return false;
    }
    // The native windows' own crossings, not those Qt makes up for its
    // widgets from the last position it saw. The compositor may show the
    // mascot over the notch and give it the pointer there: its leaving is
    // the panel's too.
    if (services_.wayland && crossesHere(watched)) {
        switch (event->type()) {
        case QEvent::Leave:
            // Also when the mascot's window hides under the pointer: the
            // crossing into the window below follows.
            leftAt_ = services_.workspace.readPointer().position;
            movedSinceLeft_ = false;
            scheduleTimer();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            movedSinceLeft_ = leftAt_.has_value();
            break;
        case QEvent::Enter:
            // The panel's window moved or resized under the position
            // XWayland kept may get the pointer crossed back in though it is
            // still away; a leave and enter that both follow the change are
            // the change's own, the pointer in place. (The walking cat moves
            // all the time: its moves tell nothing.)
            if (!(movedSinceLeft_ && leftAt_ && services_.workspace.readPointer().position == *leftAt_))
                leftAt_.reset();
            break;
        default:
            break;
        }
    }
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && isPrompt(widget)) {
            ownPrompts_.removeAll(nullptr);
            if (event->type() == QEvent::Show) {
                // Sent before the window is mapped: it opens where it is put.
                placePrompt(*widget);
                if (!ownPrompts_.contains(widget)) {
                    ownPrompts_ << widget;
                    connect(widget, &QObject::destroyed, this, &NotchController::updatePrompts,
                            Qt::QueuedConnection);
                }
            } else {
                ownPrompts_.removeAll(widget);
            }
            updatePrompts();
        }
    }
    if (event->type() == QEvent::Enter && resting_ && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == panel_.get())
        pointerMoved();
    // Key presses reach the focused widget; a press in the panel is looked at
    // once, on its way to the first widget.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() == panel_.get() &&
            handleKeyDown(static_cast<QKeyEvent*>(event), widget->window()))
            return true;
    }
    return false;
}

// MARK: fullscreen

void NotchController::updateFullscreen() {
    const bool hidden = model_.store().settings().hideInFullscreen && frontAppIsFullscreen();
    if (hidden != model_.hiddenForFullscreen())
        model_.setHiddenForFullscreen(hidden);
}

bool NotchController::frontAppIsFullscreen() const {
    const std::optional<ScreenInfo> screen = targetScreen();
    if (!screen)
        return false;
    return services_.workspace.frontAppIsFullscreenOn(screen->frame, screen->safeAreaTop + 2);
}

// MARK: prompts

namespace {
constexpr char promptMark[] = "tallyoPrompt";
} // namespace

void NotchController::markPrompt(QWidget& window) {
    window.setProperty(promptMark, true);
}

bool NotchController::isPrompt(const QWidget* window) const {
    if (!window || window == panel_.get() || !window->isWindow())
        return false;
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Dialog && type != Qt::Sheet)
        return false;
    if (window->property(promptMark).toBool())
        return true;
    // A dialog of the panel, or one that holds up the program until answered;
    // a window of its own that happens to be a dialog (the onboarding) is not.
    const QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    return parent == panel_.get() || window->isModal();
}

bool NotchController::ownPromptShown() const {
    for (const QPointer<QWidget>& prompt : ownPrompts_) {
        if (prompt && prompt->isVisible())
            return true;
    }
    return false;
}

QRectF NotchController::promptArea() const {
    const QRectF screen = model_.screenFrame();
    if (!model_.expanded())
        return screen;
    const double top = screen.top() + model_.panelSize().height() + promptGap;
    return QRectF(screen.left(), top, screen.width(), std::max(0.0, screen.bottom() - top));
}

void NotchController::placePrompt(QWidget& prompt) const {
    if (!placed_)
        return;
    const QRectF screen = model_.screenFrame();
    const double band = model_.expanded() ? model_.panelSize().height() : model_.collapsedSize().height();
    const double below = screen.top() + band + promptGap;
    const QSize size = prompt.frameGeometry().size();
    QWidget* parent = prompt.parentWidget() ? prompt.parentWidget()->window() : nullptr;
    QPointF at;
    if (!parent || parent == panel_.get()) {
        // Qt would centre it over the panel's whole window, under the notch.
        const QRectF area = promptArea();
        at = area.center() - QPointF(size.width() / 2.0, size.height() / 2.0);
    } else if (prompt.frameGeometry().top() < below &&
               QRectF(prompt.frameGeometry())
                   .intersects(QRectF(screen.left(), screen.top(), screen.width(), band))) {
        at = prompt.frameGeometry().topLeft();
    } else {
        return;
    }
    at.setY(std::max(at.y(), below));
    at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() - size.width())));
    prompt.move(at.toPoint());
}

void NotchController::updatePrompts() {
    ownPrompts_.removeAll(nullptr);
    QList<quint64> others;
    if (const auto windows = services_.workspace.windows()) {
        const qint64 self = QCoreApplication::applicationPid();
        for (const WindowInfo& window : *windows) {
            if (window.prompt && window.ownerPid != self)
                others << window.id;
        }
    }
    bool arrived = false;
    for (const quint64 id : others)
        arrived = arrived || !otherPrompts_.contains(id);
    otherPrompts_ = others;
    // The panel gives way: the prompt may stand where the open panel is.
    if (arrived && model_.expanded())
        model_.collapse();
    QList<quint64> above;
    for (const QPointer<QWidget>& prompt : ownPrompts_) {
        if (prompt->isVisible())
            above << quint64(prompt->winId());
    }
    above << others;
    keepAccessoryWindowsBelow(above);
}
