/*
 * Shows one task as a page and closes the page when the task is gone. Store signals reach
 * TaskDetailView::refresh, which passes them on to DetailContent while the task exists; that reads
 * the task once from the binding and gives it, with one tint, to the timer, the fields and the
 * time card. Edits go the other way, into the binding or the store. The ways out all end in
 * TaskDetailView::close, which calls the navigation at most once.
 */
#include "tasks/TaskDetailView.h"

#include "platform/Clock.h"
#include "tasks/CommentsCard.h"
#include "tasks/DetailControls.h"
#include "tasks/DetailFields.h"
#include "tasks/TimeCard.h"
#include "ui/Colors.h"
#include "ui/Format.h"
#include "ui/Motion.h"
#include "ui/Spring.h"
#include "ui/Symbols.h"
#include "ui/SymbolReplace.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

// ---- DetailTimerButton

namespace {

constexpr double timerPadding = 14;
constexpr double timerSpacing = 6;
constexpr double timerSymbolSize = 12.5;
constexpr int timerHeight = 30;


} // namespace

DetailTimerButton::DetailTimerButton(const Clock& clock, std::function<void()> action, QWidget* parent)
    : PressButton(std::move(action), parent), clock_(clock), tint_(whiteAt(0.60)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    timer_ = new QTimer(this);
    // A tick only refreshes the display. The time shown is measured from since_ to the clock's
    // now, so a late or skipped tick causes no drift.
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &DetailTimerButton::tick);
    swap_ = new QVariantAnimation(this);
    applySpringSnappy(swap_);
    connect(swap_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        amount_ = v.toDouble();
        update();
    });
    roll_ = new DigitRoll(springSnappy(), DigitRoll::Direction::up, this);
    symbol_ = new SymbolReplace(springSnappy(), this);
    symbol_->setSymbol(symbol(), contentColor(), false);
    setFixedSize(sizeHint());
}

void DetailTimerButton::setTask(const JorvTask& task, const QColor& tint) {
    const bool running = task.isRunning();
    const QDateTime since = running ? task.entries.last().start : QDateTime();
    const bool changed = running != running_;
    running_ = running;
    since_ = since;
    tint_ = tint;
    // Only a change after the first setTask is animated; the first call sets the end state
    // directly. Starting from amount_ lets a quick second press turn back from where the fill
    // stands, say 0.4, without a jump. An unchanged state leaves a running animation alone.
    if (changed && placed_) {
        swap_->stop();
        swap_->setStartValue(amount_);
        swap_->setEndValue(running ? 1.0 : 0.0);
        swap_->start();
    } else if (!placed_) {
        amount_ = running ? 1.0 : 0.0;
    }
    placed_ = true;
    // A timer that starts shows its first time in place.
    roll_->setText(running_ ? text() : QString(), false);
    symbol_->setSymbol(symbol(), contentColor(), changed);
    updateTicking();
    setFixedSize(sizeHint());
    update();
}

QString DetailTimerButton::symbol() const {
    return running_ ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
}

QString DetailTimerButton::text() const {
    if (!running_)
        return QStringLiteral("Start");
    // msecsTo counts milliseconds and the division turns them into seconds: a start 65000 ms ago
    // is passed on as 65.0.
    return formatTimer(since_.msecsTo(clock_.now()) / 1000.0);
}

bool DetailTimerButton::ticking() const {
    return timer_->isActive();
}

void DetailTimerButton::tick() {
    // The width grows when the time gains a digit (at the hour).
    if (sizeHint() != size())
        setFixedSize(sizeHint());
    if (running_)
        roll_->setText(text());
    update();
}

// The button can be hidden while its task still runs, so ticking depends on both. The places where
// either one changes, which are setTask and the show and hide events, have to call this.
void DetailTimerButton::updateTicking() {
    const bool wanted = running_ && isVisible();
    if (wanted && !timer_->isActive())
        timer_->start();
    else if (!wanted && timer_->isActive())
        timer_->stop();
}

void DetailTimerButton::showEvent(QShowEvent* event) {
    PressButton::showEvent(event);
    updateTicking();
}

void DetailTimerButton::hideEvent(QHideEvent* event) {
    PressButton::hideEvent(event);
    updateTicking();
}

// amount_ is 0 when idle and 1 when running. The fill moves from faint white to the tint while
// contentColor moves from white to black; both follow the same amount so that the text keeps its
// contrast with the fill.
QColor DetailTimerButton::fillColor() const {
    return mixColor(whiteAt(0.12), tint_, amount_);
}

QColor DetailTimerButton::contentColor() const {
    return mixColor(Qt::white, Qt::black, amount_);
}

// Adds the padding on both sides, symbol, gap and text, rounded up so the text is not cut: a
// symbol 12 wide and a text of 40.3 make 28 + 12 + 6 + 40.3 = 86.3, so 87. paintEvent places its
// parts with the same constants. Running text is measured in tabular form because it is drawn that
// way.
QSize DetailTimerButton::sizeHint() const {
    const QFont font = Theme::font(Theme::type::button);
    const double textWidth =
        running_ ? Symbols::tabularWidth(text(), font) : QFontMetricsF(font).horizontalAdvance(text());
    const double symbolWidth = Symbols::sizeOf(symbol(), timerSymbolSize).width();
    return {int(std::ceil(2 * timerPadding + symbolWidth + timerSpacing + textWidth)), timerHeight};
}

void DetailTimerButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    // This has to come before any drawing, since painter state affects only what is drawn after
    // it.
    pressStyle().apply(p, r);
    paintCapsule(p, r, fillColor(), Qt::transparent);
    const QColor content = contentColor();
    const QFont font = Theme::font(Theme::type::button);
    double x = timerPadding;
    const double side = Symbols::sizeOf(symbol(), timerSymbolSize).width();
    symbol_->paint(p, QRectF(x, 0, side, r.height()), timerSymbolSize, QFont::DemiBold, content);
    x += side + timerSpacing;
    p.setPen(content);
    if (running_) {
        const QFontMetricsF metrics(font);
        p.setClipRect(r);
        roll_->paintTabular(p, QPointF(x, (r.height() - metrics.height()) / 2), font);
    } else {
        p.setFont(font);
        p.drawText(QRectF(x, 0, r.width() - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
}

// ---- DetailContent

namespace {

const QColor deleteRed = Theme::red;
const QColor completeGreen = Theme::green;

// A task without a category, or with one the store does not find, gets a dimmed white.
QColor pageTint(const Store& store, const JorvTask& task) {
    if (const auto category = store.category(task.categoryID))
        return colorFromHex(category->colorHex);
    return whiteAt(0.60);
}

} // namespace

DetailContent::DetailContent(Store& store, const Clock& clock, Store::TaskBinding binding,
                             std::function<void()> close, QWidget* parent)
    : QWidget(parent), store_(store), binding_(std::move(binding)), close_(std::move(close)) {
    const QUuid id = binding_.get().id;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    back_ = new IconButton(
        QStringLiteral("chevron.left"), false, Qt::white, 12.5, QStringLiteral("Back  (Esc)"), 26,
        [this] { close_(); }, this);
    header->addWidget(back_);
    title_ = new QLineEdit(this);
    title_->setFrame(false);
    title_->setPlaceholderText(QStringLiteral("Task"));
    title_->setFont(Symbols::systemFont(18, QFont::DemiBold));
    QPalette palette = title_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::PlaceholderText, whiteAt(0.30));
    title_->setPalette(palette);
    // textChanged also fires for the setText in refresh, which applying_ filters out. The title
    // goes into a fresh copy, since set takes the whole task and an older copy would undo edits
    // made in the fields.
    connect(title_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (applying_)
            return;
        JorvTask t = binding_.get();
        t.title = text;
        binding_.set(t);
    });
    header->addWidget(title_, 1);
    timer_ = new DetailTimerButton(
        clock, [this, id] { store_.toggleTimer(id); }, this);
    header->addWidget(timer_);
    column->addLayout(header);

    auto* body = new QHBoxLayout;
    body->setSpacing(18);
    fields_ = new DetailFields(store, clock, binding_, this);
    body->addWidget(fields_, 1);
    auto* right = new QWidget(this);
    right->setFixedWidth(300);
    auto* cards = new QVBoxLayout(right);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(10);
    timeCard_ = new TimeCard(store, clock, right);
    cards->addWidget(timeCard_);
    comments_ = new CommentsCard(store, clock, binding_, right);
    cards->addWidget(comments_, 1);
    body->addWidget(right);
    column->addLayout(body, 1);

    auto* footer = new QHBoxLayout;
    delete_ = plainButton(
        QStringLiteral("trash"), 11.5, QStringLiteral("Delete"), Theme::type::callout,
        withOpacity(deleteRed, 0.80),
        [this, id] {
            // The page goes first; the task after it.
            close_();
            store_.deleteTask(id);
        },
        this);
    footer->addWidget(delete_);
    footer->addStretch(1);
    complete_ = new Chip(
        QStringLiteral("Complete"), QStringLiteral("checkmark"), true, completeGreen,
        [this, id] {
            store_.toggleDone(id);
            close_();
        },
        this);
    footer->addWidget(complete_);
    column->addLayout(footer);

    refresh();
}

void DetailContent::refresh() {
    const JorvTask task = binding_.get();
    tint_ = pageTint(store_, task);
    applying_ = true;
    // Rewriting the field would move its cursor and drop its undo history.
    if (title_->text() != task.title)
        title_->setText(task.title);
    applying_ = false;
    timer_->setTask(task, tint_);
    fields_->setTask(task, tint_);
    timeCard_->setTask(task, tint_);
    comments_->setTask(task);
    // One chip serves both directions: an open task shows it selected as Complete, a done task
    // shows it unselected as Mark incomplete, and toggleDone handles the click in either case.
    complete_->setTitle(task.isDone() ? QStringLiteral("Mark incomplete") : QStringLiteral("Complete"));
    complete_->setSelected(!task.isDone());
}

// ---- TaskDetailView

TaskDetailView::TaskDetailView(Store& store, const Clock& clock, QUuid id, TaskNavigation navigation,
                               QWidget* parent)
    : QWidget(parent), store_(store), id_(id), navigation_(std::move(navigation)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without a binding there is no content, and if the store has no such task the refresh at the
    // end of this constructor queues the close.
    if (const auto binding = store_.binding(id_)) {
        content_ = new DetailContent(
            store_, clock, *binding, [this] { close(); }, this);
        layout->addWidget(content_);
    }
    // Only its own task's changes reach the page.
    const auto ownTask = [this](const QUuid& changed) {
        if (changed == id_)
            refresh();
    };
    // A removal takes the same path as a change: refresh looks the task up, does not find it and
    // closes the page.
    connect(&store_, &Store::taskChanged, this, ownTask);
    connect(&store_, &Store::taskRemoved, this, ownTask);
    // These signals name no task but can alter what the page shows, such as the category's name
    // and colour or the day the Planned chips compare with.
    connect(&store_, &Store::tasksReset, this, &TaskDetailView::refresh);
    connect(&store_, &Store::categoriesChanged, this, &TaskDetailView::refresh);
    connect(&store_, &Store::dayChanged, this, &TaskDetailView::refresh);
    refresh();
}

void TaskDetailView::refresh() {
    if (store_.task(id_)) {
        if (content_)
            content_->refresh();
        return;
    }
    if (content_) {
        // Deleted later: the change may come from a control on the page.
        content_->hide();
        // The widget lives on until the event loop deletes it, so content_ is cleared at once to
        // keep a second signal from using it.
        content_->deleteLater();
        content_ = nullptr;
    }
    // Not from inside the store's signal: the navigation may take this page down.
    QTimer::singleShot(0, this, [this] { close(); });
}

// Delete closes the page before it removes the task, so the removal can lead here again through
// refresh. closing_ is set before the navigation is called and stops that second run, as well as a
// call made from within closeDetail. An empty closeDetail is skipped.
void TaskDetailView::close() {
    if (closing_)
        return;
    closing_ = true;
    if (navigation_.closeDetail)
        navigation_.closeDetail();
}
