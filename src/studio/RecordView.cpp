/*
 * Shows the recording page as three sections: the main card with its controls, the options, and
 * the list of recent recordings. Each section is thrown away and built again from the recorder and
 * the store, and not patched in place. The recorder's signals and the settings watch start those
 * rebuilds, while a one-second timer only rewrites the time text. Clicks go the other way, to the
 * recorder, the store or the optional callbacks, and their effect comes back through the same
 * signals. Pointers into a section hold only until its next rebuild.
 */
#include "studio/RecordView.h"
#include "model/SettingsWatch.h"

#include "model/Store.h"
#include "platform/Clock.h"
#include "studio/ScreenRecorder.h"
#include "studio/StudioParts.h"
#include "ui/Controls.h"
#include "ui/FigureLabel.h"
#include "ui/Format.h"
#include "ui/LiteralText.h"
#include "ui/Motion.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QDir>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

using Kind = ScreenRecorder::Phase::Kind;

namespace {

// A section's content is built anew in a fresh widget; the old one goes
// once the event that changed it (perhaps a click on one of its chips) is over.
QVBoxLayout* renew(QWidget*& content, QVBoxLayout* holder) {
    // Takes the caller's pointer by reference and leaves it on the new widget. The old widget is
    // hidden at once, since a hidden widget takes no room in a layout, so old and new never show
    // side by side while the deletion is pending.
    if (content) {
        content->hide();
        content->deleteLater();
    }
    content = new QWidget;
    holder->addWidget(content);
    auto* box = new QVBoxLayout(content);
    box->setContentsMargins(0, 0, 0, 0);
    return box;
}

// The small busy indicator: three dots.
class Busy final : public QWidget {
public:
    explicit Busy(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(24, 16); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The centres lie at x 4, 12 and 20 in the 24 wide widget, with strengths 0.35, 0.55 and
        // 0.75 from left to right.
        for (int i = 0; i < 3; ++i) {
            p.setBrush(whiteAt(0.35 + 0.2 * i));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(4 + i * 8, 8), 2.5, 2.5);
        }
    }
};

// The status dot: red and pulsing while recording, yellow and still otherwise.
class StatusDot final : public QWidget {
public:
    // The colour and the pulse are set once; a change of phase gets a new dot from rebuildMain.
    StatusDot(bool recording, QWidget* parent = nullptr)
        : QWidget(parent), color_(recording ? studio::recorderRed : Theme::yellow), pulse_(this) {
        setObjectName(QStringLiteral("statusDot"));
        setFixedSize(9, 9);
        pulse_.animation()->setObjectName(QStringLiteral("statusPulse"));
        pulse_.setActive(recording);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(pulse_.opacity());
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor color_;
    Pulse pulse_;
};

// Dims the card it lies on while the options cannot change: the notch's
// black at half strength over it. (An opacity effect on the card was drawn
// out of its place when the page was drawn into an image, as for the
// snapshot of its arrival.)
class Veil final : public QWidget {
public:
    // The veil is a child of the card but in no layout, so it takes the card's size here and
    // follows it through the event filter.
    explicit Veil(QWidget* card) : QWidget(card) {
        setObjectName(QStringLiteral("optionsVeil"));
        // The veil only dims. Mouse events fall through it, and it is the disabled card that
        // refuses them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(card->rect());
        card->installEventFilter(this);
        // A child that is not hidden explicitly would appear together with its parent.
        hide();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // The base filter returns false, so the card still gets its own resize event.
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), Card::cornerRadius, Card::cornerRadius);
        p.fillPath(shape, blackAt(0.5));
    }
};

// An id that matches no device, such as that of one unplugged since it was chosen, is shown as
// "Default".
QString deviceName(const QList<std::pair<QString, QString>>& devices, const QString& id) {
    for (const auto& d : devices)
        if (d.first == id)
            return d.second;
    return QStringLiteral("Default");
}

} // namespace

// MARK: row

QString RecordingRow::titleFor(const QString& path) {
    // Without a creation time, as for a file that is gone or a file system that does not record
    // it, the title is the name up to its last dot: "clip.final.mp4" becomes "clip.final".
    const QFileInfo info(path);
    QDateTime created = info.birthTime();
    if (!created.isValid())
        return info.completeBaseName();
    const QLocale locale;
    return locale.toString(created.toLocalTime().date(), QStringLiteral("ddd d MMM")) + u' ' +
           locale.toString(created.toLocalTime().time(), QLocale::ShortFormat);
}

// Title and size are read from disk once, here, and a file that no longer exists counts as 0
// bytes.
RecordingRow::RecordingRow(const QString& path, const RecordCalls& calls, QWidget* parent)
    : QWidget(parent), path_(path), calls_(calls) {
    setFixedHeight(38);
    setToolTip(QStringLiteral("Open"));
    setCursor(Qt::PointingHandCursor);
    hoverAmount_ = new SpringValue(this, springQuick());
    hoverAmount_->animation()->setObjectName(QStringLiteral("rowHover"));
    title_ = titleFor(path);
    const QFileInfo info(path);
    size_ = formatFileSize(info.exists() ? info.size() : 0);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(9);
    row->addWidget(studio::symbol(QStringLiteral("play.rectangle.fill"), 14, Theme::red));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addStretch();
    texts->addWidget(textLabel(title_, {{12, QFont::Medium}, Qt::white}));
    texts->addWidget(textLabel(size_, {{10.5, QFont::Normal}, whiteAt(0.4)}));
    texts->addStretch();
    row->addLayout(texts);
    row->addStretch();
    buttons_ = new QWidget(this);
    auto* b = new QHBoxLayout(buttons_);
    b->setContentsMargins(0, 0, 0, 0);
    b->setSpacing(2);
    auto button = [&](const char* symbol, const char* help, std::function<void()> action) {
        b->addWidget(new IconButton(QString::fromLatin1(symbol), false, Qt::white, 10.5,
                                    QString::fromUtf8(help), 26, std::move(action)));
    };
    // The actions run long after the constructor and reach the path and callbacks through the row.
    // Each callback may be unset, so it is tested first, because calling an empty std::function
    // throws.
    button("doc.on.doc", "Copy file", [this] {
        if (calls_.copyFile)
            calls_.copyFile(path_);
        if (calls_.toast)
            calls_.toast(QStringLiteral("Copied · paste it anywhere"));
    });
    button("tray.and.arrow.down", "Put on the Shelf", [this] {
        if (calls_.putOnShelf)
            calls_.putOnShelf(path_);
        if (calls_.toast)
            calls_.toast(QStringLiteral("On the Shelf"));
    });
    button("magnifyingglass", "Show in file manager", [this] {
        if (calls_.reveal)
            calls_.reveal(path_);
    });
    // The buttons fade with the row's hover and leave the row once faded out.
    auto* fade = new QGraphicsOpacityEffect(buttons_);
    fade->setOpacity(0);
    buttons_->setGraphicsEffect(fade);
    // Hidden as well as transparent, since buttons at opacity 0 would still take clicks.
    buttons_->setVisible(false);
    row->addWidget(buttons_);
    connect(hoverAmount_, &SpringValue::changed, this, [this, fade](double value) {
        // A spring can swing past its target, so the value is held to 0 to 1 before it serves as
        // an opacity.
        const double opacity = std::clamp(value, 0.0, 1.0);
        fade->setOpacity(opacity);
        // Fully shown, drawn directly rather than through the effect's buffer.
        fade->setEnabled(opacity < 1.0);
        // On the way in, the first steps may still be at 0; the hover flag keeps the buttons from
        // being hidden then. On the way out they stay until the fade reaches 0.
        buttons_->setVisible(hover_ || opacity > 0.0);
    });
}

// Gives what is really drawn: 0 while the buttons are hidden, 1 once the effect is switched off,
// and the effect's own value between. isHidden asks only about the buttons' own flag, so the
// answer also holds while the page itself is not on screen.
double RecordingRow::buttonsOpacity() const {
    if (buttons_->isHidden())
        return 0.0;
    const auto* fade = static_cast<QGraphicsOpacityEffect*>(buttons_->graphicsEffect());
    return fade->isEnabled() ? fade->opacity() : 1.0;
}

void RecordingRow::setHover(bool hover) {
    // Set before the spring moves, because its changed handler reads this flag.
    hover_ = hover;
    if (hover)
        buttons_->show();
    hoverAmount_->setTarget(hover ? 1 : 0);
    // If the pointer leaves before the spring has risen from 0, there is no fade left whose steps
    // could hide the buttons, so they are hidden here.
    if (!hover && hoverAmount_->value() <= 0.0)
        buttons_->hide();
}

void RecordingRow::enterEvent(QEnterEvent*) {
    setHover(true);
}

void RecordingRow::leaveEvent(QEvent*) {
    setHover(false);
}

void RecordingRow::mouseReleaseEvent(QMouseEvent* event) {
    // Pressing on the row and letting go outside it opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && calls_.open)
        calls_.open(path_);
}

void RecordingRow::paintEvent(QPaintEvent*) {
    // The background follows the same spring as the buttons: at 0.5 the white is drawn at strength
    // 0.035, and at 0 or below nothing is painted.
    const double h = std::clamp(hoverAmount_->value(), 0.0, 1.0);
    if (h <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(path, whiteAt(0.07 * h));
}

// MARK: page

RecordView::RecordView(ScreenRecorder& recorder, Store& store, const Clock& clock, RecordCalls calls,
                       QWidget* parent)
    : QWidget(parent), recorder_(recorder), store_(store), clock_(clock), calls_(std::move(calls)) {
    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(14);
    page->setAlignment(Qt::AlignTop);

    auto* left = new QWidget(this);
    left->setFixedWidth(340);
    auto* leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 0, 0, 0);
    leftBox->setSpacing(12);
    // The content widget and its holder layout stay for the life of the page; renew swaps the one
    // visible widget inside the holder. The options and recents below are set up the same way.
    auto* mainContent = new QWidget;
    mainHolder_ = new QVBoxLayout(mainContent);
    mainHolder_->setContentsMargins(0, 0, 0, 0);
    mainCard_ = new Card(14, mainContent, left);
    leftBox->addWidget(mainCard_);
    auto* optionsContent = new QWidget;
    optionsHolder_ = new QVBoxLayout(optionsContent);
    optionsHolder_->setContentsMargins(0, 0, 0, 0);
    optionsCard_ = new Card(12, optionsContent, left);
    // Made once and owned by the card, outside the holder, so rebuilding the options does not
    // remove it.
    veil_ = new Veil(optionsCard_);
    leftBox->addWidget(optionsCard_);
    leftBox->addStretch();
    page->addWidget(left, 0, Qt::AlignTop);

    auto* recentContent = new QWidget;
    recentHolder_ = new QVBoxLayout(recentContent);
    recentHolder_->setContentsMargins(0, 0, 0, 0);
    page->addWidget(new Card(12, recentContent, this), 1, Qt::AlignTop);

    // The timer is a member that also has a parent. Members are destroyed before the QWidget base
    // deletes its children, and the timer leaves the child list then, so it is not deleted twice.
    timer_.setParent(this);
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &RecordView::tick);
    // The options are rebuilt with the main card because whether they can be changed depends on
    // the phase.
    connect(&recorder_, &ScreenRecorder::phaseChanged, this, [this] {
        rebuildMain();
        rebuildOptions();
    });
    // This signal only refreshes the time text; the sections stay as they are.
    connect(&recorder_, &ScreenRecorder::changed, this, &RecordView::tick);
    connect(&recorder_, &ScreenRecorder::recentsChanged, this, &RecordView::rebuildRecents);
    // The tuple names the settings that the option rows show. A new row needs its fields added
    // here too, or a change made elsewhere would not reach it.
    watchSettings(store_, this, [](const Preferences& p) { return std::tuple(p.recCamera, p.recCameraID, p.recMic, p.recMicID, p.recSystemAudio, p.recCountdown); }, [this] { rebuildOptions(); });
    // The signals only tell of later changes, so the first state is built by hand.
    rebuildMain();
    rebuildOptions();
    rebuildRecents();
}

// Gives an empty string when idle. The label in rebuildMain takes the text once, so the next
// number of a countdown appears only when that section is rebuilt.
QString RecordView::statusWord() const {
    const auto phase = recorder_.phase();
    switch (phase.kind) {
    case Kind::countdown:
        return QStringLiteral("Starting in %1…").arg(phase.seconds);
    case Kind::recording:
        return QStringLiteral("Recording");
    case Kind::paused:
        return QStringLiteral("Paused");
    case Kind::saving:
        return QStringLiteral("Saving…");
    case Kind::idle:
        break;
    }
    return {};
}

// Empty while idle, when there is no time label.
QString RecordView::timeText() const {
    return time_ ? time_->text() : QString();
}

QStringList RecordView::controlTitles() const {
    return controls_;
}

// Qt also reports the card as disabled while a widget above it is disabled.
bool RecordView::optionsEnabled() const {
    return optionsCard_->isEnabled();
}

// Called by the timer, the recorder's changed signal, showEvent and rebuildMain. The time is
// worked out from the clock at each call and not counted up, so a late or skipped tick causes no
// drift. When idle there is no label and nothing happens.
void RecordView::tick() {
    if (time_)
        time_->setText(formatTimer(recorder_.elapsed(clock_.now())));
}

void RecordView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The recordings are loaded again at each showing, so files added or removed while the page
    // was hidden can be picked up.
    recorder_.loadRecents();
    // Without this the time from before the page was hidden would stand until the first timeout,
    // up to a second later.
    tick();
    timer_.start();
}

void RecordView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hidden page needs no ticking; the recorder's signals still reach it and keep its sections
    // current.
    timer_.stop();
}

void RecordView::rebuildMain() {
    mainBox_ = renew(main_, mainHolder_);
    // The old labels are about to be deleted with their section. The pointers must be cleared
    // before any return below, or tick would write to a dead label after a change to idle.
    time_ = nullptr;
    status_ = nullptr;
    controls_.clear();
    const auto phase = recorder_.phase();
    if (phase.kind == Kind::idle) {
        mainBox_->setSpacing(10);
        mainBox_->addWidget(studio::redCapsuleButton(QStringLiteral("record.circle.fill"),
                                                     QStringLiteral("Start recording"), 38, [this] {
                                                         // The notch is asked to close before the recorder
                                                         // begins. A phase change during begin rebuilds this
                                                         // section while the button's click is still running,
                                                         // which works only because renew defers the
                                                         // deletion.
                                                         if (calls_.collapse)
                                                             calls_.collapse();
                                                         recorder_.begin();
                                                     }));
        controls_ << QStringLiteral("Start recording");
        auto* hint = new QHBoxLayout;
        hint->setSpacing(6);
        hint->addWidget(textLabel(QStringLiteral("Choose a screen or a window next"),
                                  {{11, QFont::Normal}, whiteAt(0.45)}));
        hint->addStretch();
        // The key label is read when the card is built, so a changed shortcut shows up at the next
        // rebuild. Without a callback a fixed text stands in.
        hint->addWidget(new KeyCap(calls_.recordKeys ? calls_.recordKeys() : QStringLiteral("Ctrl+Alt+R")));
        mainBox_->addLayout(hint);
        return;
    }
    mainBox_->setSpacing(12);
    auto* status = new QHBoxLayout;
    status->setSpacing(10);
    status->addWidget(new StatusDot(phase.kind == Kind::recording));
    time_ = figureLabel(QString(), {{26, QFont::DemiBold, Theme::Design::rounded}, Qt::white});
    status->addWidget(time_);
    status->addStretch();
    status_ = textLabel(statusWord(), {{11.5, QFont::Medium}, whiteAt(0.5)});
    status->addWidget(status_);
    mainBox_->addLayout(status);
    // The label was made empty; this fills it at once instead of at the next timeout.
    tick();
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    // Adds a chip and notes its title, so controlTitles lists them in the order shown: "Pause",
    // "Stop & save", "Discard" while recording.
    auto chip = [&](const QString& title, const QString& symbol, bool selected, const QColor& tint,
                    std::function<void()> action) {
        row->addWidget(new Chip(title, symbol, selected, tint, std::move(action)));
        controls_ << title;
    };
    switch (phase.kind) {
    case Kind::countdown:
        chip(QStringLiteral("Cancel"), QStringLiteral("xmark"), false, Qt::white,
             [this] { recorder_.cancelCountdown(); });
        break;
    case Kind::recording:
    case Kind::paused: {
        const bool paused = phase.kind == Kind::paused;
        chip(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"),
             paused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill"), false, Qt::white, [this] {
                 // The phase is asked for again at the click, so the action fits the recorder's
                 // state at that moment and not the one the chip was built for.
                 if (recorder_.phase().kind == Kind::paused)
                     recorder_.resume();
                 else
                     recorder_.pause();
             });
        chip(QStringLiteral("Stop & save"), QStringLiteral("stop.fill"), true, studio::recorderRed,
             [this] { recorder_.stopAndSave(); });
        chip(QStringLiteral("Discard"), QStringLiteral("trash"), false, Qt::white,
             [this] { recorder_.discard(); });
        break;
    }
    case Kind::saving:
        // Saving offers nothing to press, so controlTitles is empty in this phase.
        row->addWidget(new Busy);
        break;
    // Idle has already returned above; the case only completes the switch.
    case Kind::idle:
        break;
    }
    row->addStretch();
    mainBox_->addLayout(row);
}

void RecordView::rebuildOptions() {
    optionsBox_ = renew(options_, optionsHolder_);
    optionsBox_->setSpacing(9);
    optionsBox_->addWidget(new SectionLabel(QStringLiteral("Options")));
    // All rows are drawn from this one copy of the settings, while changes are written through the
    // store.
    const Preferences prefs = store_.settings();
    // Describes one row. Flag and device are pointers to members of Preferences, so a single loop
    // can read and write whichever setting a row stands for. A null device marks a plain switch
    // without a menu.
    struct Option {
        const char* title;
        bool Preferences::*flag;
        QString Preferences::*device;
        std::function<QList<std::pair<QString, QString>>()> list;
        const char* missing = "";
    };
    const std::vector<Option> options = {
        {"Camera bubble", &Preferences::recCamera, &Preferences::recCameraID, calls_.cameras, "No camera found"},
        {"Microphone", &Preferences::recMic, &Preferences::recMicID, calls_.microphones, "No microphone found"},
        {"Computer audio", &Preferences::recSystemAudio, nullptr, {}},
        {"3-second countdown", &Preferences::recCountdown, nullptr, {}},
    };
    for (const Option& o : options) {
        auto* line = new QWidget;
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(textLabel(QString::fromUtf8(o.title), {{12, QFont::Normal}, Qt::white}));
        row->addStretch();
        // The devices are listed afresh at each rebuild, so one plugged in meanwhile appears only
        // when something causes the next rebuild.
        const QList<std::pair<QString, QString>> devices =
            o.device && o.list ? o.list() : QList<std::pair<QString, QString>>{};
        // A device that is not there is off, whatever was chosen, and says so.
        const bool missing = o.device && o.list && devices.isEmpty();
        if (missing) {
            const QString why = QString::fromUtf8(o.missing);
            row->addWidget(textLabel(why, {{11, QFont::Normal}, whiteAt(0.4)}));
            line->setToolTip(why);
        } else if (o.device && prefs.*o.flag && o.list) {
            const QString stored = prefs.*o.device;
            // The menu is built when the button is opened, after this function has returned, so
            // the list, the stored id and the member pointer are captured by value.
            auto* menu = new MenuButton([this, devices, stored, device = o.device](QWidget* parent) {
                auto* m = new QMenu(parent);
                // An empty id stands for the system default. If the stored id is no longer among
                // the devices, no entry carries the check mark.
                m->addAction(stored.isEmpty() ? QStringLiteral("✓ System default")
                                              : QStringLiteral("System default"),
                             [this, device] {
                                 // The settings watch answers this change by rebuilding the
                                 // options, which replaces the very button the menu belongs to;
                                 // renew's deferred deletion covers that as well.
                                 store_.updateSettings([&](Preferences& p) { p.*device = QString(); });
                             });
                for (const auto& d : devices)
                    m->addAction(
                        literalText((d.first == stored ? QStringLiteral("✓ ") : QString()) + d.second),
                        [this, device, id = d.first] {
                            store_.updateSettings([&](Preferences& p) { p.*device = id; });
                        });
                return m;
            });
            MenuButton::Decor rounded;
            rounded.font = Symbols::systemFont(11, QFont::Medium, true);
            rounded.ink = Theme::mint;
            rounded.trailing = QStringLiteral("chevron.up.chevron.down");
            rounded.trailingSize = 8;
            rounded.spacing = 4;
            menu->setDecor(rounded);
            menu->setLabel(deviceName(devices, stored));
            menu->setMaximumWidth(120);
            row->addWidget(menu);
        }
        auto* toggle = new ToggleSwitch;
        toggle->setTint(Theme::brightGreen);
        // A missing device only shows the switch as off; the stored choice is left alone. With the
        // camera setting on and no camera found, the switch is off and locked, and a rebuild after
        // the camera returns shows it on again.
        toggle->setChecked(prefs.*o.flag && !missing);
        toggle->setEnabled(!missing);
        // The flag is copied into the lambda because the option list is gone once this function
        // returns.
        connect(toggle, &ToggleSwitch::clicked, this, [this, flag = o.flag](bool on) {
            store_.updateSettings([&](Preferences& p) { p.*flag = on; });
        });
        row->addWidget(toggle);
        optionsBox_->addWidget(line);
    }
    auto* note = textLabel(
        QStringLiteral("Drag the bubble anywhere, drag its edge (or pinch) to resize, right-click for more."),
        {{11, QFont::Normal}, whiteAt(0.4)});
    note->setWordWrap(true);
    optionsBox_->addWidget(note);
    // The options are open only when idle, so they are locked from the countdown until saving is
    // over.
    const bool idle = recorder_.phase().kind == Kind::idle;
    optionsCard_->setEnabled(idle);
    veil_->setVisible(!idle);
    // Brought to the front, so that it covers the card's content and is not drawn beneath it.
    veil_->raise();
}

void RecordView::rebuildRecents() {
    recentBox_ = renew(recent_, recentHolder_);
    recentBox_->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->addWidget(new SectionLabel(QStringLiteral("Recent")));
    header->addStretch();
    header->addWidget(new IconButton(QStringLiteral("folder"), false, whiteAt(0.5), 11,
                                     QStringLiteral("Open Videos › tallyo"), 22, [this] {
                                         // The folder may not exist before the first recording.
                                         // mkpath creates it with its parents and does nothing
                                         // harmful when it is already there.
                                         QDir().mkpath(recorder_.folder());
                                         if (calls_.open)
                                             calls_.open(recorder_.folder());
                                     }));
    recentBox_->addLayout(header);
    const QStringList recents = recorder_.recents();
    // The note takes the place of the list until there is a recording to show.
    if (recents.isEmpty()) {
        auto* note = textLabel(
            QStringLiteral(
                "Recordings are saved to Videos › tallyo. When you stop, the file is copied so you can "
                "paste it straight into Slack or your mail, and it also lands on the Shelf."),
            {{11.5, QFont::Normal}, whiteAt(0.45)});
        note->setWordWrap(true);
        recentBox_->addWidget(note);
    } else {
        // Rows keep the recorder's order. Each reads its file's title and size as it is built, so
        // a later change on disk shows only after the next rebuild.
        for (const QString& path : recents)
            recentBox_->addWidget(new RecordingRow(path, calls_));
    }
    // Takes up spare height, so the header and rows stay together at the top.
    recentBox_->addStretch();
}
