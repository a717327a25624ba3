/*
 * Shows a task's comments as a scrolling list of bubbles over a growing editor, and words their
 * ages relative to now. Posting and deleting go to the store or the task binding and do not touch
 * the bubbles; setTask() then matches the bubbles to the task by comment id, keeping, adding or
 * retiring them. A pin state shared by setTask(), showEvent(), applyPin() and the scroll bar's
 * signals decides whether the list jumps or glides to its end or stays where it is. Layout has to
 * be settled before a scroll or a slide starts, since both depend on final heights.
 */
#include "tasks/CommentsCard.h"

#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "ui/Colors.h"
#include "ui/Controls.h"
#include "ui/Spring.h"
#include "ui/Symbols.h"
#include "ui/Transition.h"
#include "ui/Theme.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

// ---- relative dates

namespace {

// Whole calendar units from `earlier` to `later` (both in one zone), largest
// first, each counted on what the larger ones left.
struct Span {
    // Months stay below 12 and days below 7, as each larger unit has already taken its share.
    int years = 0;
    int months = 0;
    int weeks = 0;
    int days = 0;
    qint64 hours = 0;
    qint64 minutes = 0;
    qint64 seconds = 0;
};

// Needs `earlier` to be no later than `later`; relativeDatePhrase() orders the two before calling.
Span spanBetween(const QDateTime& earlier, const QDateTime& later) {
    Span s;
    int months =
        (later.date().year() - earlier.date().year()) * 12 + later.date().month() - earlier.date().month();
    // The difference in month numbers can be one too many when the day or time is not yet reached.
    // From 31 January 10:00 to 1 March 09:00 it starts at 2, but 31 March is past the end, so it
    // drops to 1.
    while (months > 0 && earlier.addMonths(months) > later)
        --months;
    s.years = months / 12;
    s.months = months % 12;
    // Counted from `earlier` in one step, with a short month clamping the day: 31 January plus one
    // month is 28 February in a common year. Going on to 1 March 09:00, one day is tried and
    // overshoots by an hour, which leaves 0 days and 23 hours.
    const QDateTime afterMonths = earlier.addMonths(months);
    qint64 days = afterMonths.date().daysTo(later.date());
    while (days > 0 && afterMonths.addDays(days) > later)
        --days;
    s.weeks = int(days / 7);
    s.days = int(days % 7);
    qint64 rest = std::max<qint64>(0, afterMonths.addDays(days).secsTo(later));
    s.hours = rest / 3600;
    rest %= 3600;
    s.minutes = rest / 60;
    s.seconds = rest % 60;
    return s;
}

// The unit is given in the singular and gets an "s" for every count but 1: "1 hour ago", "in 5
// minutes".
QString counted(qint64 n, const char* unit, bool past) {
    const QString amount =
        QString::number(n) + u' ' + QString::fromLatin1(unit) + (n == 1 ? QString() : QStringLiteral("s"));
    return past ? amount + QStringLiteral(" ago") : QStringLiteral("in ") + amount;
}

// Only a count of exactly one has a name of its own; two weeks back is "2 weeks ago".
QString named(int n, const char* unit, const char* last, const char* next, bool past) {
    if (n == 1)
        return QString::fromLatin1(past ? last : next);
    return counted(n, unit, past);
}

} // namespace

QString relativeDatePhrase(const QDateTime& date, const QDateTime& now, const Calendar& calendar) {
    // Equal dates count as past, and their empty span ends in "now".
    const bool past = date <= now;
    // Both ends are converted by the calendar and put in order, so the span is counted forwards
    // and `past` alone carries the direction.
    const QDateTime a = calendar.local(past ? date : now);
    const QDateTime b = calendar.local(past ? now : date);
    const Span s = spanBetween(a, b);
    // The largest unit that is not zero gives the whole phrase and the rest is dropped: 10 days
    // back is one week and 3 days, hence "last week". A day is a full one, so 23 hours back reads
    // "23 hours ago" even when that was on the previous date.
    if (s.years)
        return named(s.years, "year", "last year", "next year", past);
    if (s.months)
        return named(s.months, "month", "last month", "next month", past);
    if (s.weeks)
        return named(s.weeks, "week", "last week", "next week", past);
    if (s.days)
        return named(s.days, "day", "yesterday", "tomorrow", past);
    if (s.hours)
        return counted(s.hours, "hour", past);
    if (s.minutes)
        return counted(s.minutes, "minute", past);
    if (s.seconds)
        return counted(s.seconds, "second", past);
    return QStringLiteral("now");
}

// ---- CommentBubble

namespace {

const QColor deleteRed = Theme::red;

// The text bubble: a sharper top-left corner, like a speech bubble's tail.
class BubbleBody : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // The inner block ends this painter before QLabel opens its own on the same widget, as
            // two may not be active on it at once. The ground also has to come first to lie under
            // the text.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF r(rect());
            constexpr double small = 4;
            constexpr double large = 12;
            QPainterPath path;
            path.moveTo(r.left() + small, r.top());
            path.lineTo(r.right() - large, r.top());
            // arcTo() takes the box of the full ellipse, hence twice the radius. The outline runs
            // clockwise from the top left, so each corner sweeps by -90 degrees.
            path.arcTo(r.right() - 2 * large, r.top(), 2 * large, 2 * large, 90, -90);
            path.lineTo(r.right(), r.bottom() - large);
            path.arcTo(r.right() - 2 * large, r.bottom() - 2 * large, 2 * large, 2 * large, 0, -90);
            path.lineTo(r.left() + large, r.bottom());
            path.arcTo(r.left(), r.bottom() - 2 * large, 2 * large, 2 * large, 270, -90);
            path.lineTo(r.left(), r.top() + small);
            path.arcTo(r.left(), r.top(), 2 * small, 2 * small, 180, -90);
            path.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(whiteAt(0.07));
            p.drawPath(path);
        }
        QLabel::paintEvent(event);
    }
};


} // namespace

CommentBubble::CommentBubble(const Clock& clock, const Calendar& calendar, const TaskComment& comment,
                             std::function<void()> remove, QWidget* parent)
    : QWidget(parent), clock_(clock), calendar_(calendar), comment_(comment), remove_(std::move(remove)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    body_ = styledLabel(new BubbleBody(this), Symbols::systemFont(12, QFont::Normal), whiteAt(0.90));
    body_->setWordWrap(true);
    body_->setContentsMargins(bodyPaddingX, bodyPaddingY, bodyPaddingX, bodyPaddingY);
    body_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A secondary click opens the bubble's own menu.
    body_->setContextMenuPolicy(Qt::NoContextMenu);

    age_ = styledLabel(new QLabel(this), Theme::font(Theme::type::tinyMedium), whiteAt(0.30));
    delete_ = plainButton(
        QString(), 0, QStringLiteral("Delete"), {9.5, QFont::Medium}, withOpacity(deleteRed, 0.0),
        [this] {
            if (remove_)
                remove_();
        },
        this);
    delete_->hide();

    fade_ = new QVariantAnimation(this);
    applySpringQuick(fade_);
    // The amount is kept outside the animation so that a fade cut short can be taken up from where
    // it stands.
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        deleteAmount_ = v.toDouble();
        applyDeleteAmount();
    });
    // Comes last, because it fills and places the body, the age and the button made above.
    setComment(comment);
}

int CommentBubble::bodyWidth(int width) const {
    // The bubble hugs a short text and wraps a long one at the list's width.
    const QFontMetricsF metrics(body_->font());
    double widest = 0;
    // Line breaks in the text are kept, so the widest single line decides, not the text as a
    // whole.
    for (const QString& line : comment_.text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // Rounds up and adds a pixel to spare, so that rounding does not wrap a line that fits. A line
    // of 40.2 gives 41 + 20 + 1 = 62; one of 500 in a list 300 wide gives 300 and wraps.
    return std::min(width, int(std::ceil(widest)) + 2 * bodyPaddingX + 1);
}

int CommentBubble::metaHeight() const {
    // The button counts even while hidden, so the row keeps its height when the pointer comes and
    // goes.
    return std::max(age_->sizeHint().height(), delete_->sizeHint().height());
}

bool CommentBubble::hasHeightForWidth() const {
    return true;
}

int CommentBubble::heightForWidth(int width) const {
    // Has to agree with placeChildren(), which puts the same gap of 3 between the body and the row
    // under it.
    return body_->heightForWidth(bodyWidth(width)) + 3 + metaHeight();
}

QSize CommentBubble::sizeHint() const {
    // With no real limit on the width, each line of the text stays unwrapped.
    const int w = bodyWidth(QWIDGETSIZE_MAX);
    return {w, heightForWidth(w)};
}

void CommentBubble::resizeEvent(QResizeEvent*) {
    placeChildren();
}

// The children are in no layout, so this has to run after a change of size, text or age: the
// button's place depends on the width of the age.
void CommentBubble::placeChildren() {
    const int w = bodyWidth(width());
    const int h = body_->heightForWidth(w);
    body_->setGeometry(0, 0, w, h);
    const int y = h + 3;
    const int meta = metaHeight();
    const QSize age = age_->sizeHint();
    age_->setGeometry(4, y + (meta - age.height()) / 2, age.width(), age.height());
    const QSize del = delete_->sizeHint();
    delete_->setGeometry(4 + age.width() + 6, y + (meta - del.height()) / 2, del.width(), del.height());
}

void CommentBubble::setComment(const TaskComment& comment) {
    const bool changed = body_->text() != comment.text;
    // Stored before the age and the widths are worked out, as both are read from comment_.
    comment_ = comment;
    if (changed)
        body_->setText(comment.text);
    // The age is worked out again on every call, even for an unchanged comment, since it depends
    // on the clock as well.
    const QString age = ageText();
    if (age != age_->text()) {
        age_->setText(age);
        age_->resize(age_->sizeHint());
    }
    // Only a new text can change the height, so only then is the parent layout asked to measure
    // again.
    if (changed)
        updateGeometry();
    placeChildren();
}

QString CommentBubble::text() const {
    return body_->text();
}

QString CommentBubble::ageText() const {
    return relativeDatePhrase(comment_.date, clock_.now(), calendar_);
}

void CommentBubble::setHovered(bool hovered) {
    if (hovered == hovered_)
        return;
    hovered_ = hovered;
    fade_->stop();
    // Starts from the current amount: a pointer that leaves at 0.4 fades from 0.4 back to 0,
    // without a jump to 1 first.
    fade_->setStartValue(deleteAmount_);
    fade_->setEndValue(hovered ? 1.0 : 0.0);
    fade_->start();
    // Applied at once, so the button is switched on or off with the pointer and does not wait for
    // the first step of the fade.
    applyDeleteAmount();
}

void CommentBubble::applyDeleteAmount() {
    // Clickable only while the pointer is over the bubble; it fades either way.
    delete_->setVisible(hovered_ || deleteAmount_ > 0.001);
    delete_->setEnabled(hovered_);
    // The clamp keeps the opacity within 0 to 0.80 should the animation run past either end.
    delete_->setColor(withOpacity(deleteRed, 0.80 * std::clamp(deleteAmount_, 0.0, 1.0)));
}

void CommentBubble::enterEvent(QEnterEvent* event) {
    setHovered(true);
    QWidget::enterEvent(event);
}

void CommentBubble::leaveEvent(QEvent* event) {
    setHovered(false);
    QWidget::leaveEvent(event);
}

void CommentBubble::hideEvent(QHideEvent* event) {
    // Resets without a fade, so that a bubble shown again does not come back with its button half
    // visible.
    hovered_ = false;
    fade_->stop();
    deleteAmount_ = 0.0;
    applyDeleteAmount();
    QWidget::hideEvent(event);
}

QMenu* CommentBubble::buildMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    // The bubble is the action's context object, so the connection ends with the bubble even if
    // the menu has another parent.
    menu->addAction(QStringLiteral("Delete Comment"), this, [this] {
        if (remove_)
            remove_();
    });
    return menu;
}

void CommentBubble::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = buildMenu(this);
    // popup() returns while the menu is still open, so the menu has to dispose of itself on
    // closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

// ---- CommentComposer

CommentComposer::CommentComposer(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setFont(Symbols::systemFont(12, QFont::Normal));
    setPlaceholderText(QStringLiteral("Add a comment…"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // With no margin in the document, its height is that of the text alone; the padding comes from
    // the viewport margins and is added back in fitHeight().
    document()->setDocumentMargin(0);
    setViewportMargins(0, verticalPadding, 0, verticalPadding);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::PlaceholderText, whiteAt(0.30));
    setPalette(palette);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &CommentComposer::fitHeight);
    fitHeight();
}

int CommentComposer::shownLines() const {
    const double line = QFontMetricsF(font()).lineSpacing();
    // The reverse of fitHeight(), with rounding to absorb the pixel it may have rounded up. At a
    // line spacing of 14.4, two lines make a height of 29 + 12 = 41, and 29 / 14.4 rounds to 2.
    return std::clamp(int(std::lround((height() - 2 * verticalPadding) / line)), 1, maxLines);
}

void CommentComposer::fitHeight() {
    const double line = QFontMetricsF(font()).lineSpacing();
    const double content = document()->documentLayout()->documentSize().height();
    // An empty document still gets one full line, and beyond four the height stays put while the
    // text scrolls inside.
    const double shown = std::clamp(content, line, maxLines * line);
    const int h = int(std::ceil(shown)) + 2 * verticalPadding;
    // setFixedHeight() leads back here through resizeEvent(); the check ends that round trip once
    // the height fits.
    if (h != height())
        setFixedHeight(h);
}

void CommentComposer::resizeEvent(QResizeEvent* event) {
    // The base class goes first, as it wraps the text anew at the new width, and the height is
    // taken from the result.
    QTextEdit::resizeEvent(event);
    fitHeight();
}

void CommentComposer::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the number pad carries the keypad modifier, which is masked out so that it posts
    // like Return. With Shift or another modifier held, the key goes on to the editor.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        Q_EMIT submitted();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void CommentComposer::focusInEvent(QFocusEvent* event) {
    QTextEdit::focusInEvent(event);
    Q_EMIT focusChanged(true);
}

void CommentComposer::focusOutEvent(QFocusEvent* event) {
    QTextEdit::focusOutEvent(event);
    Q_EMIT focusChanged(false);
}

// ---- SendButton

namespace {
const QColor sendGreen = Theme::mint;
}

SendButton::SendButton(std::function<void()> action, QWidget* parent)
    : PressButton(std::move(action), parent), ready_(this, 0.0) {
    setFixedSize(sizeHint());
    setToolTip(QStringLiteral("Post  (Return)"));
    // The draft starts out empty, so there is nothing to post yet.
    setEnabled(false);
}

void SendButton::setCanPost(bool canPost) {
    // Clicks are allowed or refused at once; only the colours take their time.
    setEnabled(canPost);
    ready_.setTarget(canPost ? 1.0 : 0.0);
}

QColor SendButton::circleColor() const {
    return mixColor(whiteAt(0.08), sendGreen, ready_.value());
}

QColor SendButton::symbolColor() const {
    return mixColor(whiteAt(0.30), Qt::black, ready_.value());
}

void SendButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The widget is 25 high and the circle 22, which leaves 3 pixels below it when the row aligns
    // it to the bottom.
    const QRectF circle(0, 0, 22, 22);
    pressStyle().apply(p, circle);
    p.setPen(Qt::NoPen);
    p.setBrush(circleColor());
    p.drawEllipse(circle);
    Symbols::draw(p, circle, QStringLiteral("arrow.up"), 10.5, QFont::Bold, symbolColor());
}

// ---- CommentsCard

CommentsCard::CommentsCard(Store& store, const Clock& clock, Store::TaskBinding binding, QWidget* parent)
    : Card(Theme::detailCard, parent), store_(store), clock_(clock), binding_(std::move(binding)),
      focus_(this, 0.0) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    header->addWidget(new SectionLabel(QStringLiteral("Comments"), this));
    count_ = styledLabel(new QLabel(this), Symbols::systemFont(10, QFont::Bold), whiteAt(0.30));
    header->addWidget(count_);
    header->addStretch(1);
    column->addLayout(header);
    column->addSpacing(6);

    auto* stack = new QGridLayout;
    stack->setContentsMargins(0, 0, 0, 0);
    area_ = quietScrollArea(this);
    list_ = new QWidget;
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(8);
    // The stretch stays the last item, so a bubble's index in the layout equals its place in the
    // list, and a short list keeps to the top.
    listLayout_->addStretch(1);
    area_->setWidget(list_);
    // The scroll area paints the list's ground unless told not to.
    list_->setAutoFillBackground(false);
    stack->addWidget(area_, 0, 0);

    empty_ = new QWidget(this);
    // Lies in the same grid cell as the scroll area, so mouse events have to pass through it.
    empty_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setContentsMargins(20, 0, 20, 0);
    emptyColumn->setSpacing(5);
    emptyColumn->addStretch(1);
    auto* symbol = new QLabel(empty_);
    symbol->setPixmap(Symbols::pixmap(QStringLiteral("bubble.left.and.bubble.right"), 17, QFont::Normal,
                                      whiteAt(0.22), devicePixelRatioF()));
    symbol->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(symbol);
    auto* emptyText =
        styledLabel(new QLabel(QStringLiteral("Notes to future you: blockers, links, what's next"), empty_),
                    Symbols::systemFont(11, QFont::Normal), whiteAt(0.30));
    emptyText->setWordWrap(true);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyText);
    emptyColumn->addStretch(1);
    stack->addWidget(empty_, 0, 0);
    column->addLayout(stack, 1);
    column->addSpacing(8);

    composerBox_ = new QWidget(this);
    auto* row = new QHBoxLayout(composerBox_);
    row->setContentsMargins(10, 0, 3, 0);
    row->setSpacing(6);
    composer_ = new CommentComposer(composerBox_);
    row->addWidget(composer_, 1, Qt::AlignBottom);
    send_ = new SendButton([this] { post(); }, composerBox_);
    row->addWidget(send_, 0, Qt::AlignBottom);
    column->addWidget(composerBox_);

    connect(composer_, &CommentComposer::submitted, this, &CommentsCard::post);
    connect(composer_, &QTextEdit::textChanged, this, &CommentsCard::updateComposer);
    connect(composer_, &CommentComposer::focusChanged, this, [this](bool focused) {
        composing_ = focused;
        focus_.setTarget(focused ? 1.0 : 0.0);
    });

    scroll_ = new QVariantAnimation(this);
    applySpringSnappy(scroll_);
    connect(scroll_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { area_->verticalScrollBar()->setValue(v.toInt()); });
    // Reaching the end releases the pin, so growth of the list after that no longer moves the
    // position.
    connect(scroll_, &QVariantAnimation::finished, this, [this] {
        if (pin_ == Pin::animate)
            pin_ = Pin::none;
    });
    QScrollBar* bar = area_->verticalScrollBar();
    // The range can change in several steps as bubbles are measured; while a pin is set, each step
    // aims at the new end.
    connect(bar, &QScrollBar::rangeChanged, this, &CommentsCard::applyPin);
    // The user scrolled: leave the position to them.
    connect(bar, &QAbstractSlider::actionTriggered, this, [this] {
        pin_ = Pin::none;
        scroll_->stop();
    });

    // The first fill: filled_ is still false, so nothing slides and the pin stays at `jump` for
    // showEvent() to act on.
    setTask(binding_.get());
}

void CommentsCard::setTask(const JorvTask& task) {
    taskID_ = task.id;
    const qsizetype before = bubbles_.size();
    // Slides are for changes seen as they happen, not for the first fill or a hidden card.
    const bool animate = filled_ && isVisible();

    QHash<QUuid, CommentBubble*> byID;
    for (CommentBubble* b : bubbles_)
        byID.insert(b->comment().id, b);
    QList<CommentBubble*> next;
    QList<CommentBubble*> arrived;
    for (const TaskComment& c : task.comments) {
        // take() also removes the entry, so whatever is left in the hash afterwards belongs to
        // comments the task no longer has.
        if (CommentBubble* b = byID.take(c.id)) {
            b->setComment(c);
            next.append(b);
            continue;
        }
        // Copied for the callback, which outlives the loop's reference to the comment.
        const QUuid id = c.id;
        auto* b = new CommentBubble(
            clock_, store_.calendar(), c, [this, id] { removeComment(id); }, list_);
        next.append(b);
        arrived.append(b);
    }
    // Gone: they slide out towards the bottom. Deleted later, since the
    // removal may come from a click inside the bubble.
    for (CommentBubble* b : std::as_const(byID)) {
        if (animate)
            transitions::leave(b, ViewTransition::slide(Qt::BottomEdge));
        b->hide();
        // Taken out now, not on deletion, since the order check below compares layout indexes.
        // When A goes from A, B, C, the others move up to 0 and 1 and already count as in order.
        listLayout_->removeWidget(b);
        b->deleteLater();
    }
    // The list in the task's order, above the closing stretch; an edit of
    // the task that leaves the comments alone leaves the layout alone.
    bool inOrder = true;
    // A new bubble is not in the layout yet and has index -1, so an arrival always leads to the
    // rebuild below.
    for (qsizetype i = 0; i < next.size() && inOrder; ++i)
        inOrder = listLayout_->indexOf(next[i]) == i;
    if (!inOrder) {
        for (CommentBubble* b : next)
            listLayout_->removeWidget(b);
        // All were removed first, so inserting at 0, 1, 2 and so on pushes the stretch along to
        // the end.
        for (qsizetype i = 0; i < next.size(); ++i)
            listLayout_->insertWidget(int(i), next[i]);
    }
    bubbles_ = next;
    for (CommentBubble* b : arrived)
        b->show();

    count_->setVisible(!task.comments.isEmpty());
    count_->setText(QString::number(task.comments.size()));
    empty_->setVisible(task.comments.isEmpty());

    if (animate && !arrived.isEmpty()) {
        // The new bubbles need their final places before they slide in.
        settleList();
        for (CommentBubble* b : arrived)
            transitions::arrive(b, ViewTransition::slide(Qt::BottomEdge));
    }
    // A changed number of comments, more or fewer, brings the list to its end; an edit that keeps
    // the number leaves the position alone. The first fill and an emptied list are left out.
    if (filled_ && bubbles_.size() != before && !bubbles_.isEmpty()) {
        pin_ = Pin::animate;
        if (animate)
            settleList();
        applyPin();
    }
    filled_ = true;
}

QString CommentsCard::draft() const {
    return composer_->toPlainText();
}

bool CommentsCard::canPost() const {
    return !draft().trimmed().isEmpty();
}

void CommentsCard::post() {
    if (!canPost())
        return;
    // The draft goes out untrimmed; trimming only decides whether there is anything to post. Its
    // bubble appears once setTask() is given a task holding the comment.
    store_.addComment(draft(), taskID_);
    // Clearing fires textChanged, which turns the send button off again through updateComposer().
    composer_->clear();
}

void CommentsCard::removeComment(const QUuid& commentID) {
    // Starts from the binding's current task, not a kept copy, so other changes to the task are
    // not overwritten. The bubble stays until setTask() is given the shorter list.
    JorvTask t = binding_.get();
    t.comments.removeIf([&](const TaskComment& c) { return c.id == commentID; });
    binding_.set(t);
}

bool CommentsCard::showsEmptyState() const {
    // isHidden() reads the widget's own flag; isVisible() would also be false whenever the card
    // itself is not on screen.
    return !empty_->isHidden();
}

QString CommentsCard::countText() const {
    return count_->isHidden() ? QString() : count_->text();
}

bool CommentsCard::isScrolling() const {
    return scroll_->state() == QAbstractAnimation::Running;
}

void CommentsCard::updateComposer() {
    send_->setCanPost(canPost());
}

// Lays the list out now, so its height and the scroll range are known
// before anything moves.
void CommentsCard::settleList() {
    const int width = area_->viewport()->width();
    // Without a width the wrapped heights mean nothing, so the list waits for a real layout.
    if (width <= 0)
        return;
    const int height = listLayout_->hasHeightForWidth() ? listLayout_->totalHeightForWidth(width)
                                                        : listLayout_->totalSizeHint().height();
    // At least as tall as the viewport, so that the stretch can fill the space under a short list.
    list_->resize(width, std::max(height, area_->viewport()->height()));
    listLayout_->activate();
}

void CommentsCard::applyPin() {
    QScrollBar* bar = area_->verticalScrollBar();
    switch (pin_) {
    case Pin::none:
        return;
    case Pin::jump:
        // The pin stays set, so a range that grows while the card is being laid out is followed
        // too.
        bar->setValue(bar->maximum());
        return;
    case Pin::animate:
        if (!isVisible()) {
            // Nothing to watch: be at the newest when shown.
            pin_ = Pin::jump;
            bar->setValue(bar->maximum());
            return;
        }
        // Already on its way to this end: a restart would begin the curve again and make the
        // motion falter. If the maximum moves from 300 to 340, the glide restarts from the current
        // value towards 340.
        if (isScrolling() && scroll_->endValue().toInt() == bar->maximum())
            return;
        scroll_->stop();
        scroll_->setStartValue(bar->value());
        scroll_->setEndValue(bar->maximum());
        scroll_->start();
        return;
    }
}

void CommentsCard::showEvent(QShowEvent* event) {
    Card::showEvent(event);
    if (pin_ != Pin::jump)
        return;
    settleList();
    applyPin();
    // Only the first showing jumps to the newest; later growth leaves the
    // position alone.
    QTimer::singleShot(0, this, [this] {
        if (pin_ != Pin::jump)
            return;
        applyPin();
        pin_ = Pin::none;
    });
}

void CommentsCard::paintEvent(QPaintEvent* event) {
    Card::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    // The composer's ground and edge follow its focus.
    const double f = focus_.value();
    // The box is a direct child, so its geometry is already in the card's coordinates. The card
    // paints before its children, which puts this ground beneath the editor and the button.
    const QRectF box(composerBox_->geometry());
    p.setBrush(whiteAt(0.06 + 0.03 * f));
    p.drawRoundedRect(box, 13, 13);
    const QRectF inner = box.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(whiteAt(0.06 + 0.10 * f), 1));
    p.drawRoundedRect(inner, 12.5, 12.5);
}
