/*
 * Draws a key cap and runs the recording of a new hot key as a small state machine around
 * recording_. A click starts it; an accepted combination, Escape, a second click, hiding or
 * destruction ends it. Between the two, key presses go through eventFilter() to accept(), which
 * asks refusal() and then writes the store. The label is derived from recording_ and the stored
 * settings, and refresh() compares it with the last one shown to start a cross-fade that drives
 * both the painting and the widget's size.
 */
#include "app/ShortcutRecorder.h"
#include "model/SettingsWatch.h"

#include "tool/NotchModel.h"
#include "app/NotchWindow.h"
#include "model/Store.h"
#include "services/HotKeys.h"
#include "ui/Colors.h"
#include "ui/Controls.h"
#include "ui/SpringValue.h"
#include "ui/Symbols.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// At least one of these bits must be set in a recorded combination; refusal() tests it.
constexpr qint64 requiredModifiers = HotKeyCombo::command | HotKeyCombo::option | HotKeyCombo::control;
constexpr int capHeight = 22;
constexpr int minWidth = 54;
constexpr double sidePadding = 8;

QColor green() {
    return Theme::mint;
}
QFont capFont() {
    return Symbols::systemFont(11, QFont::Medium, true);
}
} // namespace

ShortcutRecorder::ShortcutRecorder(Store& store, NotchModel& model, HotKeys& hotKeys, ShortcutAction action,
                                   QWidget* parent)
    : QAbstractButton(parent), store_(store), model_(model), hotKeys_(hotKeys), action_(action),
      hover_(new QuickValue(this, 0.0)), record_(new QuickValue(this, 0.0)), press_(new PressStyle(this)),
      fade_(new SpringValue(this, springQuick(), 1.0)) {
    fade_->animation()->setObjectName(QStringLiteral("keyCapFade"));
    // The size is fixed, so each step of the fade has to set it again for the cap to grow or
    // shrink along with the text.
    connect(fade_, &SpringValue::changed, this, [this] { setFixedSize(sizeHint()); });
    // Forgetting the old text ends its part in sizeHint() and paintEvent(), and the last resize
    // lands on the exact width of the new one.
    connect(fade_, &SpringValue::settled, this, [this] {
        previousText_.clear();
        setFixedSize(sizeHint());
    });
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // A click or Tab never moves focus here; keys arrive through the grab and the event filter
    // instead.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &ShortcutRecorder::toggle);
    watchSettings(store_, this, [](const Preferences& p) { return p.shortcuts; }, [this] { refresh(); });
    refresh();
}

// Without this the program's hot keys would stay unregistered and the model would go on believing
// a recording is under way.
ShortcutRecorder::~ShortcutRecorder() {
    if (recording_)
        stopRecording();
}

QString ShortcutRecorder::text() const {
    if (recording_)
        return QStringLiteral("Type shortcut…");
    const HotKeyCombo c = HotKeys::comboFor(action_, store_.settings().shortcuts);
    return HotKeys::modifierSymbols(c.modifiers) + HotKeys::keyName(c.keyCode);
}

QString ShortcutRecorder::toolTipText() const {
    return recording_ ? QStringLiteral("Press the new combination, or Esc to cancel")
                      : QStringLiteral("Click to change");
}

void ShortcutRecorder::refresh() {
    setToolTip(toolTipText());
    const QString t = text();
    if (t != shownText_) {
        // The first text, set from the constructor, and changes while hidden appear at once,
        // without a fade.
        if (!shownText_.isEmpty() && isVisible()) {
            previousText_ = shownText_;
            previousRecording_ = !recording_;
            fade_->jump(0.0);
            fade_->setTarget(1.0);
        }
        shownText_ = t;
    }
    setFixedSize(sizeHint());
    update();
}

// Text 30 wide needs 46 with its padding and gets the minimum of 54; text 60 wide gets 76.
double ShortcutRecorder::capWidth(const QString& text) const {
    const double w = 2 * sidePadding + Symbols::tabularWidth(text, capFont());
    return std::max(double(minWidth), w);
}

QSize ShortcutRecorder::sizeHint() const {
    double w = capWidth(text());
    // Slides from the old width to the new one: going from 100 to 60 with the fade at 0.25 gives
    // 60 + 40 * 0.75 = 90.
    if (fade_->moving() && !previousText_.isEmpty())
        w += (capWidth(previousText_) - w) * (1.0 - fade_->value());
    return {int(std::ceil(w)), capHeight};
}

void ShortcutRecorder::toggle() {
    if (recording_)
        stopRecording();
    else
        startRecording();
}

void ShortcutRecorder::startRecording() {
    if (recording_)
        return;
    recording_ = true;
    record_->setTarget(1.0);
    model_.setRecordingShortcut(true);
    // A registered combination would otherwise run its action instead of arriving here as a key
    // press.
    hotKeys_.unregisterAll();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<NotchPanel*>(w)) {
            w->activateWindow();
            break;
        }
    }
    // Every key press in the program comes here while recording.
    qApp->installEventFilter(this);
    // Kept apart from recording_ so that stopRecording() undoes the filter and the grab exactly
    // once.
    monitor_ = true;
    grabKeyboard();
    // Comes after recording_ is set, since text() then gives the prompt.
    refresh();
}

// Undoes startRecording(); calling it when nothing is being recorded changes nothing.
void ShortcutRecorder::stopRecording() {
    if (monitor_) {
        qApp->removeEventFilter(this);
        releaseKeyboard();
        monitor_ = false;
    }
    if (!recording_)
        return;
    recording_ = false;
    record_->setTarget(0.0);
    model_.setRecordingShortcut(false);
    hotKeys_.reregister();
    refresh();
}

// Modifiers are checked before clashes, so a bare key gets the modifier message even when another
// action has it. Skipping own lets the present combination be recorded again.
std::optional<QString> ShortcutRecorder::refusal(const HotKeyCombo& combo, ShortcutAction own,
                                                 const QMap<QString, HotKeyCombo>& shortcuts) {
    if ((combo.modifiers & requiredModifiers) == 0)
        return QStringLiteral("Include Super, Alt or Ctrl");
    for (const ShortcutAction other : allShortcutActions()) {
        if (other == own)
            continue;
        if (HotKeys::comboFor(other, shortcuts) == combo)
            return "Already used for " + shortcutActionTitle(other);
    }
    return std::nullopt;
}

bool ShortcutRecorder::accept(const QKeyEvent& event) {
    if (!recording_)
        return false;
    const std::optional<HotKeyCombo> combo = HotKeys::combo(event);
    // Tested before refusal(), so Escape cancels with modifiers held too and can't itself be
    // recorded.
    if (event.key() == Qt::Key_Escape || (combo && combo->keyCode == escapeKeyCode)) {
        stopRecording();
        return true;
    }
    if (!combo) {
        // A lone modifier or a key without a code: wait for the full combination.
        return true;
    }
    Preferences settings = store_.settings();
    // A refused combination leaves recording on, so the user can try another straight away.
    if (const auto why = refusal(*combo, action_, settings.shortcuts)) {
        model_.toast(*why);
        QApplication::beep();
        return true;
    }
    settings.shortcuts.insert(shortcutActionRaw(action_), *combo);
    // Stored before stopRecording(), so the new combination is in the settings when the hot keys
    // are registered again.
    store_.setSettings(settings);
    stopRecording();
    return true;
}

bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event) {
    if (recording_ && event->type() == QEvent::KeyPress) {
        accept(*static_cast<QKeyEvent*>(event));
        // Swallowed whatever accept() returns: the press stops at the first object it reaches, so
        // it is handled once and no other widget acts on it.
        return true;
    }
    if (recording_ && (event->type() == QEvent::KeyRelease || event->type() == QEvent::ShortcutOverride))
        return true;
    return QAbstractButton::eventFilter(watched, event);
}

void ShortcutRecorder::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    press_->apply(p, r);
    const double rec = record_->value();
    const double h = hover_->value();
    // The idle fill goes from 0.08 opacity to 0.14 at full hover, then blends into the green one
    // as recording fades in.
    const QColor idleFill = whiteAt(0.08 + 0.06 * h);
    p.setPen(Qt::NoPen);
    p.setBrush(mixColor(idleFill, withOpacity(green(), 0.15), rec));
    p.drawRoundedRect(r, 6, 6);
    if (rec > 0) {
        p.setPen(QPen(withOpacity(green(), 0.60 * rec), 1));
        p.setBrush(Qt::NoBrush);
        // Inset by half the pen's width, so the one-pixel outline lies wholly inside the widget.
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
    }
    const QFont f = capFont();
    const QFontMetricsF m(f);
    const auto draw = [&](const QString& t, bool recording, double opacity) {
        const double w = Symbols::tabularWidth(t, f);
        p.setOpacity(opacity);
        p.setPen(recording ? green() : whiteAt(0.80));
        Symbols::drawTabular(p, QPointF((r.width() - w) / 2, (r.height() - m.height()) / 2), t, f);
    };
    // Clamped because the value serves as an opacity. At 0.25 the old text is drawn at 0.75 and
    // the new one at 0.25; with no fade running only the new one is drawn, at 1.
    const double t = fade_->moving() && !previousText_.isEmpty() ? std::clamp(fade_->value(), 0.0, 1.0) : 1.0;
    if (t < 1.0)
        draw(previousText_, previousRecording_, 1.0 - t);
    draw(text(), recording_, t);
}

void ShortcutRecorder::enterEvent(QEnterEvent* event) {
    hover_->setTarget(1.0);
    QAbstractButton::enterEvent(event);
}

void ShortcutRecorder::leaveEvent(QEvent* event) {
    hover_->setTarget(0.0);
    QAbstractButton::leaveEvent(event);
}

void ShortcutRecorder::hideEvent(QHideEvent* event) {
    // A hidden cap must not keep the keyboard, as there would be nothing left to click to end the
    // recording.
    if (recording_)
        stopRecording();
    QAbstractButton::hideEvent(event);
}
