/*
 * Shows a script either in an editor or as text that scrolls past a reading line. Script, font
 * size and speed live in the Store: edits are written there, and the settings watch brings them
 * back through relayout, which has the stage lay out the text and report its height. While
 * playing, a timer calls frame, and advance moves offset_ by elapsed time times speed until
 * endOffset. Wheel and drag change the same offset_ through scrub. After changing state, methods
 * call refresh, which brings the controls, the shown page and the stage in line with it.
 */
#include "writing/TeleprompterView.h"

#include "model/SettingsWatch.h"
#include "model/Store.h"
#include "platform/Clock.h"
#include "platform/Pasteboard.h"
#include "ui/Controls.h"
#include "ui/RollingLabel.h"
#include "ui/SpringValue.h"
#include "ui/SymbolReplace.h"
#include "ui/Symbols.h"
#include "ui/Transition.h"
#include "writing/Ground.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QSlider>
#include <QStackedLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// NaN, infinity and negative numbers give the fallback. Zero passes, so code that divides by the
// result or makes a font from it needs its own lower bound.
double sanitized(double value, double fallback) {
    return std::isfinite(value) && value >= 0 ? value : fallback;
}

constexpr double minFontSize = 16;
constexpr double maxFontSize = 72;
// In seconds. The longest time one frame may count for, so a stall does not make the text leap.
constexpr double maxFrameStep = 0.1;
// A share of the stage's height, measured from the top, where the text's top stands at offset 0.
// layOut uses the same number as a share of the font size for the space between lines.
constexpr double readingLine = 0.22;
constexpr int frameIntervalMs = 16;

// Takes the pixel ratio from the parent, so the parent must not be null.
QLabel* symbolLabel(const QString& name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setPixmap(Symbols::pixmap(name, 11, QFont::Normal, whiteAt(0.45), parent->devicePixelRatioF()));
    return l;
}

// The round white play button; play and pause replace each other in place.
class PlayButton : public PressButton {
public:
    explicit PlayButton(std::function<void()> action, QWidget* parent)
        : PressButton(std::move(action), parent), symbol_(new SymbolReplace(springQuick(), this)) {
        symbol_->setSymbol(QStringLiteral("play.fill"), Qt::black, false);
    }
    void setPlaying(bool playing) {
        symbol_->setSymbol(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), Qt::black);
        update();
    }
    QSize sizeHint() const override { return {38, 38}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(isEnabled() ? 1.0 : 0.4);
        pressStyle().apply(p, rect());
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        symbol_->paint(p, QRectF(rect()), 14, QFont::Bold);
    }

private:
    SymbolReplace* symbol_;
};

} // namespace

// The played text on the stage, and the scrub input over it.
class PrompterStage : public QWidget {
public:
    // Both springs start at rest: appear_ at 1, fully shown, and rewind_ at 0, no shift from the
    // offset.
    PrompterStage(std::function<void(double)> scrub, std::function<void()> measured, QWidget* parent)
        : QWidget(parent), scrub_(std::move(scrub)), measured_(std::move(measured)),
          appear_(new SpringValue(this, springSnappy(), 1.0)),
          rewind_(new SpringValue(this, springSnappy(), 0.0)) {
        document_.setDocumentMargin(0);
        appear_->animation()->setObjectName(QStringLiteral("prompterAppear"));
        rewind_->animation()->setObjectName(QStringLiteral("prompterRewind"));
    }

    void setScript(const QString& text, double fontSize) {
        // Settings changes that leave text and size alone, such as a new speed, end here without a
        // new layout.
        if (text == text_ && fontSize == fontSize_)
            return;
        text_ = text;
        fontSize_ = fontSize;
        layOut();
    }
    void setOffset(double offset) {
        offset_ = offset;
        update();
    }
    double textHeight() const { return height_; }
    // Where the text is drawn now: the offset, plus what is left of a spring
    // towards it. The spring is added on top, so the text still plays on
    // while it springs back.
    double shownOffset() const { return offset_ + rewind_->value(); }
    // What is drawn now springs from `shown` to the offset, on springSnappy.
    void springFrom(double shown) {
        // Reads offset_, so the new offset has to be set first. With 300 shown and an offset of 0,
        // the spring starts at 300 and runs down to 0.
        rewind_->jump(shown - offset_);
        rewind_->setTarget(0);
    }
    // The player comes in by fading in; it draws itself while it does, so a
    // script that starts playing moves from the first frame.
    void fadeIn() {
        appear_->jump(0);
        appear_->setTarget(1);
    }
    // The clamp is for the spring, which may swing past its target.
    double opacity() const { return std::clamp(appear_->value(), 0.0, 1.0); }

protected:
    void resizeEvent(QResizeEvent*) override { layOut(); }

    void paintEvent(QPaintEvent*) override {
        const double scale = devicePixelRatioF();
        // The text goes into an image of its own first, so the fade below cuts into the text alone
        // and not into what lies behind the widget. The image has the screen's real pixel count to
        // stay sharp.
        QImage image((size() * scale), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        {
            // The inner block ends this painter before the image is drawn to the widget.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            // On a stage 200 high the reading line is at 44: offset 0 puts the text's top there,
            // offset 100 puts it at -56. The 12 is half of the 24 that layOut takes off the width.
            p.translate(12, readingLine * height() - shownOffset());
            QAbstractTextDocumentLayout::PaintContext context;
            context.palette.setColor(QPalette::Text, Qt::white);
            document_.documentLayout()->draw(&p, context);
            // The edges fade: in over the top fifth, out over the lower two.
            p.resetTransform();
            // DestinationIn keeps the text already drawn and multiplies it by the gradient's
            // alpha; the gradient's colour does not show. The transform is reset first because the
            // fade belongs to the stage, not to the moving text.
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            QLinearGradient fade(0, 0, 0, height());
            fade.setColorAt(0, Qt::transparent);
            fade.setColorAt(0.1, blackAt(89 / 255.0));
            fade.setColorAt(0.2, Qt::black);
            fade.setColorAt(0.6, Qt::black);
            fade.setColorAt(1.0, Qt::transparent);
            p.fillRect(rect(), fade);
        }
        QPainter painter(this);
        painter.setOpacity(opacity());
        painter.drawImage(QPointF(0, 0), image);
    }

    void wheelEvent(QWheelEvent* event) override {
        scrub_(TeleprompterView::wheelDelta(event->pixelDelta(), event->angleDelta()));
        event->accept();
    }
    void mousePressEvent(QMouseEvent* event) override { lastY_ = event->position().y(); }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton))
            return;
        const double y = event->position().y();
        // The difference to the last position, not to the press, so each move counts once.
        // Dragging down by 10 gives 10, and scrub takes that off the offset.
        scrub_(y - lastY_);
        lastY_ = y;
    }

private:
    void layOut() {
        QFont font = Symbols::systemFont(std::max(fontSize_, 1.0), QFont::DemiBold);
        document_.setDefaultFont(font);
        // Replaces the content, so alignment, line distance and colour have to be merged in again
        // after it.
        document_.setPlainText(text_);
        QTextCursor c(&document_);
        c.select(QTextCursor::Document);
        QTextBlockFormat block;
        block.setAlignment(Qt::AlignHCenter);
        // Extra space between lines: at a font size of 40 it is 8.8.
        block.setLineHeight(readingLine * fontSize_, QTextBlockFormat::LineDistanceHeight);
        c.mergeBlockFormat(block);
        QTextCharFormat chars;
        chars.setForeground(Qt::white);
        c.mergeCharFormat(chars);
        // Has to come before the size is read, since the height depends on where lines wrap. A
        // stage 24 wide or less still gets a width of 1.
        document_.setTextWidth(std::max(width() - 24, 1));
        height_ = document_.size().height();
        // Called once height_ is up to date, because the callback reads it back through
        // textHeight.
        measured_();
        update();
    }

    std::function<void(double)> scrub_;
    std::function<void()> measured_;
    QTextDocument document_;
    QString text_;
    double fontSize_ = 0;
    double offset_ = 0;
    double height_ = 0;
    double lastY_ = 0;
    SpringValue* appear_;
    SpringValue* rewind_;
};

TeleprompterView::TeleprompterView(Store& store, const Clock& clock, Pasteboard& pasteboard, Notch notch,
                                   QWidget* parent)
    : QWidget(parent), store_(store), clock_(clock), pasteboard_(pasteboard), notch_(std::move(notch)) {
    frames_.setTimerType(Qt::PreciseTimer);
    frames_.setInterval(frameIntervalMs);
    // The timer just sets the rhythm. How far the text moves comes from the clock, so late or
    // uneven ticks do not change the speed.
    connect(&frames_, &QTimer::timeout, this, [this] { frame(clock_.now()); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new SectionLabel(QStringLiteral("Teleprompter"), this));
    timeLeft_ = new RollingLabel(Symbols::systemFont(11, QFont::Normal), whiteAt(0.3),
                                 DigitRoll::Direction::up, springSnappy(), this);
    timeLeft_->setObjectName(QStringLiteral("timeLeft"));
    header->addWidget(timeLeft_);
    header->addStretch(1);
    paste_ = new Chip(
        QStringLiteral("Paste"), QStringLiteral("doc.on.clipboard"), false, Qt::white,
        [this] { pasteScript(); }, this);
    clear_ = new Chip(
        QStringLiteral("Clear"), QStringLiteral("xmark"), false, Qt::white, [this] { clearScript(); }, this);
    header->addWidget(paste_);
    header->addWidget(clear_);
    pin_ = new IconButton(
        QStringLiteral("pin"), false, Qt::white, 12.5, QStringLiteral("Keep the notch open"), 26,
        [this] {
            if (notch_.togglePin)
                notch_.togglePin();
            pinnedChanged();
        },
        this);
    header->addWidget(pin_);
    column->addLayout(header);

    auto* stageHolder = new QWidget(this);
    stage_ = new QStackedLayout(stageHolder);
    auto* editorGround = new Ground(14, whiteAt(0.05), Qt::transparent, stageHolder);
    editorGround_ = editorGround;
    auto* editorLayout = new QVBoxLayout(editorGround_);
    editorLayout->setContentsMargins(8, 8, 8, 8);
    editor_ = new QPlainTextEdit(editorGround_);
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setFont(Symbols::systemFont(14, QFont::Normal));
    QPalette editorPalette = editor_->palette();
    editorPalette.setColor(QPalette::Base, Qt::transparent);
    editorPalette.setColor(QPalette::Text, Qt::white);
    editor_->setPalette(editorPalette);
    editor_->setPlainText(store_.settings().prompterText);
    // Connected after the stored script is filled in, so building the view writes nothing back.
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] { writeText(editor_->toPlainText()); });
    editorLayout->addWidget(editor_);
    editorGround->setFocusedFill(editor_, whiteAt(0.08));
    placeholder_ = new QLabel(QStringLiteral("Write or paste your script…"), editor_->viewport());
    placeholder_->setFont(Symbols::systemFont(14, QFont::Normal));
    QPalette placeholderPalette = placeholder_->palette();
    placeholderPalette.setColor(QPalette::WindowText, whiteAt(0.3));
    placeholder_->setPalette(placeholderPalette);
    // Clicks go through to the editor under the label.
    placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeholder_->move(5, 0);
    stage_->addWidget(editorGround_);
    auto* stage = new PrompterStage([this](double d) { scrub(d); },
                                    [this] {
                                        // Covers a measurement made before player_ is assigned
                                        // below.
                                        if (player_)
                                            measured(player_->textHeight());
                                    },
                                    stageHolder);
    player_ = stage;
    stage_->addWidget(player_);
    column->addWidget(stageHolder, 1);

    auto* controlsHolder = new QWidget(this);
    controlsHolder->setFixedHeight(40);
    auto* controls = new QHBoxLayout(controlsHolder);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(10);
    controls->addStretch(1);
    editToggle_ = new IconButton(
        QStringLiteral("pencil"), false, Qt::white, 12.5, QStringLiteral("Edit script"), 26,
        [this] { toggleEditing(); }, controlsHolder);
    controls->addWidget(editToggle_);
    auto* play = new PlayButton([this] { togglePlay(); }, controlsHolder);
    play->setFixedSize(38, 38);
    play_ = play;
    controls->addWidget(play_);
    controls->addWidget(new IconButton(
        QStringLiteral("arrow.counterclockwise"), false, Qt::white, 12.5, QStringLiteral("Back to the top"),
        26, [this] { backToTop(); }, controlsHolder));
    controls->addWidget(new Rule(18, 0, whiteAt(0.12), controlsHolder));
    auto* sizes = new QHBoxLayout;
    sizes->setSpacing(2);
    smaller_ = new IconButton(
        QStringLiteral("textformat.size.smaller"), false, Qt::white, 12.5, QStringLiteral("Smaller text"), 26,
        [this] { stepFontSize(-4); }, controlsHolder);
    size_ = new RollingLabel(Symbols::systemFont(11, QFont::DemiBold), whiteAt(0.5), DigitRoll::Direction::up,
                             springQuick(), controlsHolder);
    size_->setObjectName(QStringLiteral("fontSize"));
    size_->setFixedWidth(22);
    size_->setAlignment(Qt::AlignHCenter);
    larger_ = new IconButton(
        QStringLiteral("textformat.size.larger"), false, Qt::white, 12.5, QStringLiteral("Larger text"), 26,
        [this] { stepFontSize(4); }, controlsHolder);
    sizes->addWidget(smaller_);
    sizes->addWidget(size_);
    sizes->addWidget(larger_);
    controls->addLayout(sizes);
    controls->addWidget(new Rule(18, 0, whiteAt(0.12), controlsHolder));
    auto* speedRow = new QHBoxLayout;
    speedRow->setSpacing(8);
    auto* speedBox = new QWidget(controlsHolder);
    speedBox->setToolTip(QStringLiteral("Scroll speed"));
    speedBox->setLayout(speedRow);
    speedRow->setContentsMargins(0, 0, 0, 0);
    speedRow->addWidget(symbolLabel(QStringLiteral("tortoise.fill"), speedBox));
    slider_ = new QSlider(Qt::Horizontal, speedBox);
    // Hundredths of a point per second: the slider has no steps of its own.
    slider_->setRange(800, 16000);
    slider_->setMinimumWidth(70);
    slider_->setMaximumWidth(170);
    // Set before the connection, so cutting the value to the slider's range leaves the setting
    // alone: a stored speed of 200 shows as 160 and stays 200.
    slider_->setValue(int(std::lround(std::clamp(speed(), 8.0, 160.0) * 100)));
    connect(slider_, &QSlider::valueChanged, this, [this](int v) {
        const double value = v / 100.0;
        // Half of one slider step of 0.01, so a value that differs from the stored speed by
        // rounding alone is not written.
        if (std::abs(value - speed()) < 0.005)
            return;
        store_.updateSettings([value](Preferences& p) { p.prompterSpeed = value; });
    });
    speedRow->addWidget(slider_);
    speedRow->addWidget(symbolLabel(QStringLiteral("hare.fill"), speedBox));
    controls->addWidget(speedBox);
    controls->addStretch(1);
    column->addWidget(controlsHolder);

    watchSettings(
        store_, this,
        [](const Preferences& p) { return std::tuple(p.prompterText, p.prompterFontSize, p.prompterSpeed); },
        [this] {
            const QString text = store_.settings().prompterText;
            // Typing comes back here by way of the store with the text the editor already has.
            // Setting it again would throw the cursor to the start, so that is left out. The
            // blocker keeps a change from elsewhere from being written back.
            if (editor_->toPlainText() != text) {
                const QSignalBlocker block(editor_);
                editor_->setPlainText(text);
            }
            relayout();
        });
    relayout();
}

double TeleprompterView::fontSize() const {
    return sanitized(store_.settings().prompterFontSize, defaultFontSize);
}

double TeleprompterView::speed() const {
    return sanitized(store_.settings().prompterSpeed, defaultSpeed);
}

double TeleprompterView::endOffset() const {
    // Leaves the last line at the reading line instead of scrolling it away: a text 1000 high at
    // font size 40 ends at 960. Text no taller than the font size gives 0.
    return std::max(textHeight_ - fontSize(), 0.0);
}

bool TeleprompterView::isBlank() const {
    return store_.settings().prompterText.trimmed().isEmpty();
}

QString TeleprompterView::timeLeft() const {
    const double remaining = std::max(endOffset() - offset_, 0.0);
    // Whole seconds, cut down; but never none while there is still text to
    // roll.
    auto seconds = qint64(remaining / std::max(speed(), 1.0));
    if (remaining > 0)
        seconds = std::max<qint64>(seconds, 1);
    if (seconds < 60)
        return QString::number(seconds) + QStringLiteral("s left");
    return QString::number(seconds / 60) + QStringLiteral("m ") + QString::number(seconds % 60) +
           QStringLiteral("s left");
}

QString TeleprompterView::shownTimeLeft() const {
    return timeLeft_->isVisibleTo(this) ? timeLeft_->text() : QString();
}

double TeleprompterView::wheelDelta(QPoint pixelDelta, QPoint angleDelta) {
    // Pixel deltas are used whenever there are some, even purely sideways ones, which give 0.
    // Otherwise half a notch, 60, gives 6.
    if (!pixelDelta.isNull())
        return pixelDelta.y();
    // A line-based wheel: one notch (120) is one line of 12 points.
    return angleDelta.y() / 120.0 * 12.0;
}

void TeleprompterView::setPlaying(bool playing) {
    playing_ = playing;
    if (notch_.setRolling)
        notch_.setRolling(playing);
    syncFrames();
    refresh();
}

void TeleprompterView::toggleEditing() {
    // Opening the editor pauses; leaving it does not start the text again.
    if (!editing_)
        setPlaying(false);
    editing_ = !editing_;
    // Set just around refresh, where showStage reads it, so that later page changes from elsewhere
    // do not fade.
    crossFade_ = true;
    refresh();
    crossFade_ = false;
}

void TeleprompterView::togglePlay() {
    if (playing_) {
        setPlaying(false);
        return;
    }
    // The page changes here, with the fade asked for, before setPlaying calls refresh; otherwise
    // that call would swap the pages at once.
    if (editing_) {
        editing_ = false;
        crossFade_ = true;
        refresh();
        crossFade_ = false;
    }
    // At the end, play starts over. Without this, advance would stop again at the first frame.
    if (offset_ >= endOffset())
        offset_ = 0;
    setPlaying(true);
}

void TeleprompterView::backToTop() {
    // Read before the offset changes, as it is where the spring starts. A running spring is
    // included, so a second press carries on from what is on screen.
    const double shown = player_->shownOffset();
    offset_ = 0;
    player_->setOffset(offset_);
    player_->springFrom(shown);
    refresh();
}

double TeleprompterView::shownOffset() const {
    return player_->shownOffset();
}

double TeleprompterView::playerOpacity() const {
    return player_->opacity();
}

bool TeleprompterView::showsEditor() const {
    return stage_->currentWidget() == editorGround_;
}

void TeleprompterView::showStage(bool editor) {
    QWidget* next = editor ? editorGround_ : static_cast<QWidget*>(player_);
    QWidget* current = stage_->currentWidget();
    if (current == next)
        return;
    // Asked for from the controls, the two cross-fade on springSnappy; a
    // change from elsewhere (the script emptied) swaps at once.
    const bool animate = crossFade_ && isVisible();
    // The old page has to start leaving while it is still the current one.
    if (animate)
        transitions::leave(current, ViewTransition{});
    stage_->setCurrentWidget(next);
    if (!animate)
        return;
    if (editor)
        transitions::arrive(editorGround_, ViewTransition{});
    else
        player_->fadeIn();
}

void TeleprompterView::pasteScript() {
    const std::optional<QString> text = pasteboard_.text();
    if (!text)
        return;
    offset_ = 0;
    writeText(*text);
}

void TeleprompterView::clearScript() {
    writeText(QString());
}

void TeleprompterView::writeText(const QString& text) {
    // Stops the round trip from editor to store and back when nothing has changed.
    if (store_.settings().prompterText == text)
        return;
    store_.updateSettings([&text](Preferences& p) { p.prompterText = text; });
}

void TeleprompterView::stepFontSize(double step) {
    // Taken before the size changes. At 300 of a height of 1000 it is 0.3; if the larger text is
    // 1200 high, the offset becomes 360. With no height yet, the place is the top.
    const double ratio = textHeight_ > 0 ? offset_ / textHeight_ : 0;
    double size = fontSize() + step;
    // A step that goes past a limit lands on it: 18 less 4 gives 16, and 70 plus 4 gives 72.
    if (size <= minFontSize)
        size = minFontSize;
    if (size > maxFontSize)
        size = maxFontSize;
    store_.updateSettings([size](Preferences& p) { p.prompterFontSize = size; });
    // The place carries over as a share of the text's new height.
    QMetaObject::invokeMethod(
        this,
        [this, ratio] {
            offset_ = textHeight_ * ratio;
            refresh();
        },
        Qt::QueuedConnection);
}

void TeleprompterView::advance(double seconds) {
    if (!playing_)
        return;
    // At speed 40, a frame of 16 ms adds 0.64 points. A gap of 2 seconds counts as 0.1 and adds 4.
    offset_ += std::min(seconds, maxFrameStep) * speed();
    if (offset_ >= endOffset()) {
        // Set to the end exactly, so timeLeft reads 0 and togglePlay starts over. setPlaying
        // refreshes, hence the return.
        offset_ = endOffset();
        setPlaying(false);
        return;
    }
    refresh();
}

void TeleprompterView::frame(const QDateTime& now) {
    // The first frame has nothing to measure from and just sets the time. lastFrame_ stays set
    // through a pause, so the first step after one spans the whole pause and relies on the cap in
    // advance. A clock set back counts as 0.
    if (lastFrame_ && *lastFrame_ != now)
        advance(std::max(lastFrame_->msecsTo(now) / 1000.0, 0.0));
    lastFrame_ = now;
}

void TeleprompterView::scrub(double delta) {
    // A positive delta moves the text down, back towards its start, so it is subtracted. The
    // result stays within 0 and endOffset, during play as well.
    offset_ = std::min(std::max(offset_ - delta, 0.0), endOffset());
    refresh();
}

void TeleprompterView::measured(double textHeight) {
    textHeight_ = textHeight;
    // A new layout of the text is no count to watch: its time just shows.
    measuring_ = true;
    refresh();
    measuring_ = false;
}

void TeleprompterView::pinnedChanged() {
    refresh();
}

void TeleprompterView::syncFrames() {
    // A hidden view needs no frames, so the timer runs just while the text is both playing and on
    // screen.
    if (playing_ && isVisible()) {
        if (!frames_.isActive())
            frames_.start();
    } else {
        frames_.stop();
    }
}

void TeleprompterView::relayout() {
    player_->setScript(store_.settings().prompterText, fontSize());
    textHeight_ = player_->textHeight();
    // setScript reports a height only when it lays the text out anew, so the controls are
    // refreshed here for the other cases, such as a changed speed.
    refresh();
}

void TeleprompterView::refresh() {
    const bool blank = isBlank();
    // A blank script shows the editor even when editing_ is false, since there is nothing to play.
    const bool showEditor = editing_ || blank;
    showStage(showEditor);
    // Tests for empty, not blank: a script of spaces counts as blank for playing, yet hides the
    // hint.
    placeholder_->setVisible(store_.settings().prompterText.isEmpty());
    // A time that comes back into view shows at once; one in view rolls.
    const bool timeShown = !editing_ && !blank;
    if (!timeShown)
        timeLeft_->hide();
    timeLeft_->setText(timeLeft(), !measuring_);
    timeLeft_->setVisible(timeShown);
    paste_->setVisible(editing_);
    clear_->setVisible(editing_);
    const bool pinned = notch_.pinned && notch_.pinned();
    pin_->setSymbol(pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"));
    pin_->setActive(pinned);
    editToggle_->setSymbol(editing_ ? QStringLiteral("checkmark") : QStringLiteral("pencil"));
    editToggle_->setActive(editing_);
    editToggle_->setHelp(editing_ ? QStringLiteral("Done editing") : QStringLiteral("Edit script"));
    // With a blank script there is no text to go back to, so editing can't be ended.
    editToggle_->setEnabled(!(blank && editing_));
    // The cast relies on the constructor, which makes play_ as a PlayButton.
    auto* play = static_cast<PlayButton*>(play_);
    play->setPlaying(playing_);
    play->setEnabled(!blank);
    play->setToolTip(playing_ ? QStringLiteral("Pause") : QStringLiteral("Play"));
    play->update();
    const double size = fontSize();
    smaller_->setEnabled(size > minFontSize);
    larger_->setEnabled(size < maxFontSize);
    size_->setText(QString::number(qint64(size)));
    player_->setOffset(offset_);
}

void TeleprompterView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The starting page is chosen at the first showing: the editor for a blank script, the player
    // otherwise. Later showings keep the mode the view was left in.
    if (!appeared_) {
        appeared_ = true;
        editing_ = isBlank();
        if (editing_)
            editor_->setFocus(Qt::OtherFocusReason);
        refresh();
    }
    syncFrames();
}

void TeleprompterView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Goes through setPlaying so that the notch is told and the button goes back to play. Showing
    // the view again does not resume.
    if (playing_)
        setPlaying(false);
    frames_.stop();
}
