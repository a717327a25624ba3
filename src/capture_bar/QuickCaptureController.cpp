/*
 * Opens and closes the quick-capture panel and carries out the chosen row. show() notes the window
 * in front, resets the shared state, places the panel and fades it in; key presses then reach
 * handleKey() through an application-wide event filter, and picked rows end in perform(). Rows are
 * asked from the engine again for the current text, and the selection is an index into that list.
 * hide() fades the panel out, while orderOut() removes it at once, before another window needs the
 * keyboard. Later steps such as pasting run from timers and reach the controller through a
 * QPointer.
 */
#include "capture_bar/QuickCaptureController.h"

#include "capture_bar/FileSearch.h"
#include "capture_bar/QuickCaptureView.h"
#include "model/NaturalDate.h"
#include "model/QuickDraft.h"
#include "model/Store.h"
#include "platform/AccessoryWindow.h"
#include "platform/Clock.h"
#include "platform/DesktopSession.h"
#include "platform/KeyPoster.h"
#include "platform/Opener.h"
#include "platform/Pasteboard.h"
#include "platform/Screens.h"
#include "platform/Workspace.h"
#include "ui/EditKeys.h"
#include "ui/Format.h"
#include "ui/WindowCut.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace {

using Kind = PowerItem::Action::Kind;

// The bar's window: takes the keyboard for its field while shown. On a
// Wayland session it is cut to the card, so the clear rest of it lets the
// pointer through.
class CapturePanel final : public QWidget {
public:
    CapturePanel() : content_(new QWidget(this)) {
        setAttribute(Qt::WA_TranslucentBackground);
        setWindowTitle(QStringLiteral("tallyo quick capture"));
        resize(cut_.whole());
        content_->resize(cut_.whole());
        makeAccessoryWindow(*this, WindowLevel::floating);
        // Its tooltips show while another window has the keyboard too.
        setAttribute(Qt::WA_AlwaysShowToolTips);
        setAcceptsKeyboard(*this, true);
        cut_.setEnabled(DesktopSession::current().wayland);
    }
    std::function<void()> onDeactivated;

    QWidget* content() const { return content_; }
    // The card the bar draws, a child of content(): the window follows it
    // when cut.
    void setCard(QWidget* card) {
        card_ = card;
        card->installEventFilter(this);
        fitCut();
    }
    // Puts the whole frame's top left at `origin`.
    void place(QPoint origin) {
        cut_.setOrigin(origin);
        move(cut_.windowPosition());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == card_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
            fitCut();
        return QWidget::eventFilter(watched, event);
    }
    void changeEvent(QEvent* event) override {
        // A click into another application takes the keyboard away.
        if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow() && wasActive_ &&
            onDeactivated)
            onDeactivated();
        if (event->type() == QEvent::ActivationChange && isActiveWindow())
            wasActive_ = true;
        QWidget::changeEvent(event);
    }
    void showEvent(QShowEvent* event) override {
        // Each showing starts over: losing the keyboard closes the panel only after it has had it,
        // so an activation change during opening is ignored.
        wasActive_ = false;
        QWidget::showEvent(event);
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // The content follows the geometry given by the cut, not the window's own rectangle,
        // because a cut window can be smaller than the frame the bar is laid out in.
        content_->setGeometry(cut_.contentGeometry());
    }

private:
    void fitCut() {
        // Uncut, the whole window takes the pointer.
        const QRect card = card_ ? card_->geometry() : QRect();
        cut_.setDrawn(card);
        cut_.setInput(cut_.enabled() ? QRegion(card) : QRegion(QRect(QPoint(), cut_.whole())));
        cut_.apply(*this, content_);
    }

    WindowCut cut_{QSize(QuickCaptureController::panelWidth, QuickCaptureController::panelHeight)};
    QWidget* content_;
    QPointer<QWidget> card_;
    bool wasActive_ = false;
};

} // namespace

// Members initialise in the order the class declares them, so services_ has to stay ahead of
// apps_, which reads readApps from it; the services argument has been moved from by then.
QuickCaptureController::QuickCaptureController(Store& store, CaptureSources sources, FileSearch& files,
                                               Services services, QObject* parent)
    : QObject(parent), store_(store), sources_(std::move(sources)), services_(std::move(services)),
      apps_(services_.readApps) {
    engine_ = std::make_unique<PowerEngine>(store_, sources_, apps_, files, services_.clock);
}

// The panel and its view are made at the first showing: nothing of them is
// needed to start.
void QuickCaptureController::build() {
    if (panel_)
        return;
    auto* panel = new CapturePanel;
    panel_.reset(panel);
    QPointer<QuickCaptureController> self(this);
    panel->onDeactivated = [self] {
        if (self && !self->orderingOut_)
            self->hide();
    };
    // The view is given state_, the engine and sources_ and lives inside the panel. panel_ is
    // declared after all three, so it is destroyed before them; keep that order.
    view_ = new QuickCaptureView(
        state_, *engine_, sources_,
        [self](const PowerItem& item) {
            if (self)
                self->perform(item);
        },
        [self](const ClipItem& clip) {
            if (self)
                self->pin(clip);
        },
        panel->content());
    auto* layout = new QVBoxLayout(panel->content());
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch below takes the spare height, so the card keeps its top edge and grows downwards
    // as rows appear.
    layout->addWidget(view_, 0, Qt::AlignTop | Qt::AlignHCenter);
    layout->addStretch(1);
    panel->setCard(view_);
    qApp->installEventFilter(this);
}

QuickCaptureController::~QuickCaptureController() {
    // Does nothing when build() never ran. The fade is stopped next because the animation, a child
    // of this object, would otherwise outlive panel_, its target, while running.
    qApp->removeEventFilter(this);
    if (fade_)
        fade_->stop();
}

bool QuickCaptureController::visible() const {
    return panel_ && panel_->isVisible();
}

bool QuickCaptureController::ownWindow(quint64 window) const {
    const auto widgets = QApplication::topLevelWidgets();
    return std::any_of(widgets.begin(), widgets.end(), [&](QWidget* w) {
        // winId() would create a native window for a widget that has none, so the attribute is
        // tested first.
        return w->testAttribute(Qt::WA_WState_Created) && quint64(w->winId()) == window;
    });
}

void QuickCaptureController::toggle() {
    // During a fade-out the panel still counts as visible, so a toggle then goes to hide(), which
    // lets the fade end.
    if (visible())
        hide();
    else
        show(QString());
}

// With a work area 1000 high from 0 and a panel 600 high, lift is 620 + 220 - 600 = 240 and the
// top lands at 1000 - 240 - 600 = 160, which is 220 above the line at 380. At 610 high the sum is
// -1.8, so lift becomes 0 and the panel rests on the bottom edge.
QRectF QuickCaptureController::placement(const QRectF& v, double width, double height) {
    // The top edge 220 above the line at 62 % of the height (counted from
    // the bottom), unless the bottom would leave the work area.
    const double lift = std::max(0.0, 0.62 * v.height() + 220 - height);
    return {v.center().x() - 0.5 * width, v.bottom() - lift - height, width, height};
}

void QuickCaptureController::show(const QString& text) {
    build();
    // Has to be read before the panel shows and can become the front window itself. When one of
    // this application's own windows is in front, or none is known, the earlier target stays, and
    // paste() and the login fill still aim at it.
    if (const auto front = services_.keys.activeWindow(); front && !ownWindow(*front))
        target_ = front;
    apps_.refresh();
    state_.setText(text);
    state_.setAdded(std::nullopt);
    state_.setSelection(text.isEmpty() ? std::nullopt : std::optional<int>(0));

    const QList<ScreenInfo> screens = services_.screens.screens();
    if (!screens.isEmpty()) {
        const QPointF pointer = services_.workspace.pointerPosition();
        // The list starts with the primary screen, the fallback.
        auto screen = std::find_if(screens.begin(), screens.end(),
                                   [&](const ScreenInfo& s) { return s.frame.contains(pointer); });
        const ScreenInfo& chosen = screen != screens.end() ? *screen : screens.first();
        const QRectF frame = placement(chosen.visibleFrame, panelWidth, panelHeight);
        static_cast<CapturePanel*>(panel_.get())->place(frame.topLeft().toPoint());
    }
    // Calls off a fade-out still running: its end handler looks at hiding_ before it removes the
    // panel.
    hiding_ = false;
    if (fade_)
        fade_->stop();
    // Made clear before show(), so the panel does not flash at full strength and the fade starts
    // from here.
    panel_->setWindowOpacity(0.0);
    panel_->show();
    panel_->raise();
    takeKeyboard(*panel_);
    view_->focusField();
    fade(1.0, fadeInMs, nullptr);
}

void QuickCaptureController::fade(double to, int ms, std::function<void()> done) {
    if (fade_)
        fade_->stop();
    // No start value is set, so the fade begins at the present opacity: closing halfway through
    // the fade-in runs from about 0.5 to 0. An animation stopped early does not emit finished, so
    // its done handler is not run.
    auto* animation = new QPropertyAnimation(panel_.get(), "windowOpacity", this);
    animation->setDuration(ms);
    animation->setEndValue(to);
    if (done)
        connect(animation, &QPropertyAnimation::finished, this, std::move(done));
    fade_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void QuickCaptureController::hide() {
    // A second call during the fade-out lets that fade finish.
    if (!visible() || hiding_)
        return;
    engine_->files().cancel();
    hiding_ = true;
    fade(0.0, fadeOutMs, [this] {
        if (hiding_)
            orderOut();
    });
}

// Used before opening, launching or pasting, so the panel is gone when the next window needs the
// keyboard. The flag and the fade are settled even when nothing is shown.
void QuickCaptureController::orderOut() {
    hiding_ = false;
    if (fade_)
        fade_->stop();
    if (!panel_ || !panel_->isVisible())
        return;
    returnKeyboard(*panel_);
    // Hiding takes the keyboard away too: that is no click elsewhere.
    orderingOut_ = true;
    panel_->hide();
    orderingOut_ = false;
}

// The filter sits on the application and sees events for its other objects too. A press the field
// ignores is passed on to its parents, and the focus test keeps it from being handled again there.
bool QuickCaptureController::eventFilter(QObject* watched, QEvent* event) {
    // Once per press: at the panel's focus widget, before the field sees it
    // (the key may arrive before the application calls the panel active).
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && panel_ &&
        watched == panel_->focusWidget()) {
        if (handleKey(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

// True swallows the key, false lets the field have it. Editing keys go first, then an open
// composition, then the bar's own keys.
bool QuickCaptureController::handleKey(QKeyEvent* event) {
    if (handleEditKeys(event, panel_.get()))
        return true;
    // While an input method composes, every key is its own (Return picks a
    // candidate, Escape drops the composition).
    if (view_ && view_->composing())
        return false;
    const Qt::KeyboardModifiers mods = event->modifiers();
    // An exact match: with Shift added, or for a keypad digit, which carries KeypadModifier, this
    // is false.
    const bool ctrlOnly = mods == Qt::ControlModifier;
    const QList<PowerItem> rows = engine_->items(state_.text());
    const std::optional<int> s = state_.selection();
    // The list can be shorter than when the selection was made; index 4 with 3 rows is not valid
    // and runs nothing.
    const bool valid = s && *s >= 0 && *s < rows.size();
    const auto selected = [&]() -> const PowerItem& { return rows[*s]; };
    const auto performSelected = [&] {
        if (valid)
            perform(selected());
        return true;
    };
    switch (event->key()) {
    case Qt::Key_P:
        if (ctrlOnly && valid && selected().action.kind == Kind::paste) {
            if (const auto clip = engine_->clipFor(selected()))
                pin(*clip);
            return true;
        }
        return false;
    case Qt::Key_Return:
        // Ctrl+Return reveals the file of a file row; on other rows, or with none selected, it
        // makes a task of the text and starts tracking it.
        if (mods.testFlag(Qt::ControlModifier)) {
            if (valid && selected().action.kind == Kind::openFile) {
                const QString path = selected().action.url.toLocalFile();
                orderOut();
                services_.opener.reveal(path);
            } else {
                createTask(true);
            }
            return true;
        }
        return performSelected();
    case Qt::Key_Enter:
        return performSelected();
    case Qt::Key_Up:
        if (!s)
            break;
        // Up from the first row clears the selection only when the text is empty; with text the
        // first row stays selected.
        if (*s <= 0)
            state_.setSelection(state_.text().isEmpty() ? std::nullopt : std::optional<int>(0));
        else
            state_.setSelection(*s - 1);
        return true;
    case Qt::Key_Down:
        if (rows.isEmpty())
            break;
        // No selection counts as -1, so the first Down picks row 0; on the last of 5 rows min(4,
        // 5) stays at 4.
        state_.setSelection(std::min(int(rows.size()) - 1, s.value_or(-1) + 1));
        return true;
    case Qt::Key_Escape:
        hide();
        return true;
    default:
        break;
    }
    if (ctrlOnly && event->key() >= Qt::Key_1 && event->key() <= Qt::Key_9) {
        // Looks for the row's own key label, not its position: Ctrl+3 runs the row whose key is
        // "Ctrl+3".
        const QString key = QStringLiteral("Ctrl+%1").arg(event->key() - Qt::Key_0);
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const PowerItem& r) { return r.key == key; });
        if (it != rows.end()) {
            perform(*it);
            return true;
        }
    }
    return false;
}

void QuickCaptureController::pin(const ClipItem& clip) {
    if (sources_.togglePin)
        sources_.togglePin(clip.id);
    // Pinning can move the clip in the list, so the selection follows it by id. If the row is not
    // listed for the current text, the selection is left alone here.
    const QString id = PowerEngine::clipRowId(clip.id);
    const QList<PowerItem> rows = engine_->items(state_.text());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].id == id) {
            state_.setSelection(int(i));
            return;
        }
    }
}

// Steps that hand over to another window call orderOut() first; copying, reminders, messages and
// affirmations fade out with hide(), while typing into the bar leaves it open. Callbacks in
// sources_ may be empty, so each is tested before its call.
void QuickCaptureController::perform(const PowerItem& item) {
    const PowerItem::Action& a = item.action;
    const auto toast = [this](const QString& text) {
        if (sources_.toast)
            sources_.toast(text);
    };
    const auto openTab = [this](const QString& tab) {
        if (sources_.openTab)
            sources_.openTab(tab);
    };
    switch (a.kind) {
    case Kind::copy:
        services_.pasteboard.writeText(a.text);
        toast(QStringLiteral("Copied \u00B7 ") + a.text);
        hide();
        break;
    case Kind::remind: {
        const QList<CustomReminder> existing = store_.settings().customReminders;
        CustomReminder r = CustomReminder::make(a.date);
        r.title = a.text;
        r.rule = CustomReminder::Rule::once;
        r.time = a.date;
        r.minutes = 60;
        r.enabled = true;
        // Takes the colours in turn: with 8 reminders and a palette of 6 the next is index 2.
        r.colorHex = reminderPalette[existing.size() % reminderPalette.size()];
        r.nextFire = r.nextFireAfter(services_.clock.now(), store_.calendar());
        if (sources_.saveReminder)
            sources_.saveReminder(r);
        const Calendar& cal = store_.calendar();
        toast(QStringLiteral("Reminder at ") + formatClock(a.date, cal) +
              QStringLiteral(" \u00B7 ") + a.text);
        hide();
        break;
    }
    case Kind::openApp: {
        orderOut();
        const auto& apps = apps_.apps();
        const auto it = std::find_if(apps.begin(), apps.end(), [&](const auto& e) { return e.path == a.text; });
        if (it == apps.end() || !services_.opener.launch(it->desktop))
            toast(QStringLiteral("Couldn't open ") + item.title);
        break;
    }
    case Kind::fill: {
        if (!sources_.logins)
            break;
        const auto logins = sources_.logins();
        // Looks the login up again by id. When it is gone the case ends before orderOut(), and the
        // panel stays open.
        const auto it = std::find_if(logins.begin(), logins.end(), [&](const auto& l) { return l.id == a.id; });
        if (it == logins.end())
            break;
        orderOut();
        if (sources_.fill)
            sources_.fill(*it, target_);
        break;
    }
    case Kind::unlock: {
        orderOut();
        QPointer<QuickCaptureController> self(this);
        // Copied, because the item may no longer exist when the vault calls back.
        const QString query = a.text;
        if (sources_.unlockVault) {
            sources_.unlockVault([self, query] {
                if (self)
                    self->fillMatching(query);
            });
        }
        break;
    }
    case Kind::paste:
        if (const auto clip = engine_->clipFor(item))
            paste(*clip);
        break;
    case Kind::search: {
        orderOut();
        QUrl url(sources_.webSearchBase);
        // Replaces the path of the base address. For the text a&b the query below becomes q=a%26b.
        url.setPath(QStringLiteral("/search"));
        // Every reserved character encoded: the text can only ever be the query's value.
        url.setQuery(QStringLiteral("q=") + QString::fromLatin1(QUrl::toPercentEncoding(a.text)));
        if (url.isValid())
            services_.opener.open(url);
        break;
    }
    case Kind::type:
        state_.setText(a.text);
        break;
    case Kind::n2n:
        if (sources_.send) {
            sources_.send(a.text, a.notch, a.topic);
            if (!a.notch && sources_.topics) {
                for (const auto& t : sources_.topics()) {
                    if (t.id == a.topic) {
                        toast(QStringLiteral("\U0001F4AC Sent to ") + t.name);
                        break;
                    }
                }
            }
        }
        hide();
        break;
    case Kind::openTab:
        orderOut();
        openTab(a.text);
        break;
    case Kind::openFile:
        orderOut();
        services_.opener.open(a.url);
        break;
    case Kind::none:
        break;
    case Kind::createTask:
        createTask(false);
        break;
    case Kind::record:
        orderOut();
        if (sources_.toggleRecording)
            sources_.toggleRecording();
        break;
    case Kind::transcribe:
        orderOut();
        if (sources_.toggleTranscription)
            sources_.toggleTranscription();
        break;
    case Kind::teleprompter:
        orderOut();
        openTab(QStringLiteral("prompter"));
        break;
    case Kind::openPasswords:
        orderOut();
        openTab(QStringLiteral("passwords"));
        break;
    case Kind::openN2N:
        orderOut();
        openTab(QStringLiteral("n2n"));
        break;
    case Kind::affirmation:
        hide();
        if (sources_.showAffirmation)
            sources_.showAffirmation();
        break;
    }
}

void QuickCaptureController::createTask(bool start) {
    // One reading of the clock serves both the parsing and the day label, so they agree around
    // midnight.
    const QDateTime now = services_.clock.now();
    const Calendar& cal = store_.calendar();
    const auto task = store_.addQuickTask(newTaskFrom(QuickDraft::parse(state_.text(), now, cal)), start);
    if (!task)
        return;
    state_.setAdded(start ? QStringLiteral("Tracking now")
                          : QStringLiteral("Added to ") + quickentry::dayLabel(task->day, now, cal));
    if (sources_.toast)
        sources_.toast((start ? QStringLiteral("Tracking \u00B7 ") : QStringLiteral("Added \u00B7 ")) + task->title);
    QPointer<QuickCaptureController> self(this);
    QTimer::singleShot(hideAfterTaskMs, this, [self] {
        if (self)
            self->hide();
    });
}

void QuickCaptureController::paste(const ClipItem& clip) {
    // The clip is handed to the clipboard callback first, so it can still be pasted by hand when a
    // later step fails. The delay then gives the panel time to go before the target is activated.
    if (sources_.copyClip)
        sources_.copyClip(clip);
    orderOut();
    QPointer<QuickCaptureController> self(this);
    QTimer::singleShot(pasteDelayMs, this, [self] {
        if (!self)
            return;
        const auto toast = [&](const QString& text) {
            if (self->sources_.toast)
                self->sources_.toast(text);
        };
        KeyPoster& keys = self->services_.keys;
        // Asked before the target is touched, so without key posting no window is brought to the
        // front.
        if (!keys.canPostKeys()) {
            toast(QStringLiteral("Copied \u00B7 this desktop can't paste for you, press Ctrl+V"));
            return;
        }
        // Never into whatever happens to be in front instead.
        if (!self->target_ || !keys.activate(*self->target_) || !keys.postPaste())
            toast(QStringLiteral("Couldn't paste there \u00B7 it's on the clipboard"));
    });
}

void QuickCaptureController::fillMatching(const QString& query) {
    // A single match is filled straight into the target window. With none or several the bar opens
    // again to choose: the query mail shows as "pw mail".
    const auto matches = engine_->passwordMatches(query);
    if (matches.size() == 1) {
        if (sources_.fill)
            sources_.fill(matches.first(), target_);
        return;
    }
    show(QStringLiteral("pw ") + query);
}
