/*
 * Builds the column of tool buttons, scrolls it and floats the hovered button's name beside it.
 * rebuild() turns settings and model state into buttons and dividers, keeps those that stay, and
 * has slideToPlaces() move them to their new places. Scrolling, resizing and new content meet in
 * updateEdges(), which sets the arrows and the fade. A newly selected tool is brought into sight
 * by a jump while the rail is hidden or not settled, and by an animated scroll after that. The
 * content layout is disabled during a slide, so code that reads button positions must allow for
 * both states.
 */
#include "app/TabRail.h"

#include "app/TabButton.h"
#include "model/SettingsWatch.h"
#include "model/Store.h"
#include "ui/Controls.h"
#include "ui/Spring.h"
#include "ui/Symbols.h"

#include <QAbstractSpinBox>
#include <QChildEvent>
#include <QComboBox>
#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QLineEdit>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace {

// The 14 × 1 line between two groups, with 3 points above and below.
constexpr int dividerHeight = 7;

class RailDivider : public QWidget {
public:
    explicit RailDivider(QWidget* parent) : QWidget(parent) { setFixedSize(14, dividerHeight); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(whiteAt(0.10));
        p.drawRoundedRect(QRectF(0, 3, 14, 1), 0.5, 0.5);
    }
};

constexpr int nudgeSteps = 4; // out, back, out, back

} // namespace

// MARK: RailArrow

RailArrow::RailArrow(bool up, std::function<void()> action, QWidget* parent)
    : PressButton(std::move(action), parent), up_(up), appear_(new QVariantAnimation(this)),
      nudgeAnimation_(new QVariantAnimation(this)) {
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setToolTip(up ? QStringLiteral("More tools above") : QStringLiteral("More tools below"));
    hide();
    applySpringQuick(appear_);
    connect(appear_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // Bounded because the value serves as the painter's opacity, even if the easing passes its
        // end.
        appearance_ = std::clamp(v.toDouble(), 0.0, 1.0);
        update();
    });
    // The same animation runs both ways, so present_ tells whether it has just faded out and the
    // widget can go.
    connect(appear_, &QVariantAnimation::finished, this, [this] {
        if (!present_)
            hide();
    });
    // The animated value is the time in seconds, run linearly by default, so nudgeAt() alone gives
    // the movement its shape.
    nudgeAnimation_->setStartValue(0.0);
    nudgeAnimation_->setEndValue(nudgeSteps * nudgeStepSeconds);
    nudgeAnimation_->setDuration(int(std::lround(nudgeSteps * nudgeStepSeconds * 1000)));
    connect(nudgeAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        nudge_ = nudgeAt(v.toDouble());
        update();
    });
}

QSize RailArrow::sizeHint() const {
    const auto& s = Theme::rail;
    // The pill moves up to one nudge from its rest; room for that on both sides keeps it from
    // being clipped, whichever way the arrow points.
    return {s.arrowWidth, int(std::ceil(s.arrowHeight + 2 * s.nudge))};
}

QRectF RailArrow::pillRect() const {
    const auto& s = Theme::rail;
    return {0, s.nudge, double(s.arrowWidth), double(s.arrowHeight)};
}

// How far out the pill is, 0 to 1. Even steps go out and odd ones come back: at 2.25 step lengths
// the step is 2 and its progress 0.25, which InOutQuad eases to 2 × 0.25² = 0.125. At 1.25 the
// result is 1 − 0.125 = 0.875, still near the far point. Before and after the run it is 0, the
// place of rest.
double RailArrow::nudgeAt(double seconds) {
    if (seconds <= 0 || seconds >= nudgeSteps * nudgeStepSeconds)
        return 0;
    const double steps = seconds / nudgeStepSeconds;
    const int step = int(steps);
    const double eased = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(steps - step);
    return step % 2 == 0 ? eased : 1 - eased;
}

double RailArrow::nudgeOffset() const {
    // Up is negative y, so each arrow nudges the way it points.
    return (up_ ? -1 : 1) * Theme::rail.nudge * nudge_;
}

bool RailArrow::nudging() const {
    return nudgeAnimation_->state() == QAbstractAnimation::Running;
}

void RailArrow::setPresent(bool present) {
    // updateEdges() calls this with each scroll step; without this return the fade and the nudge
    // would start over each time.
    if (present == present_)
        return;
    present_ = present;
    appear_->stop();
    // Starts from the present appearance, so an arrow that turns back halfway does not jump. The
    // stop() above does not emit finished, so it cannot hide the widget.
    appear_->setStartValue(appearance_);
    appear_->setEndValue(present ? 1.0 : 0.0);
    if (present) {
        show();
        nudgeAnimation_->stop();
        nudgeAnimation_->start();
    } else {
        nudgeAnimation_->stop();
        nudge_ = 0;
    }
    appear_->start();
}

// An arrow that is fading out is still drawn but takes no click. The pill counts where it rests,
// not where the nudge has moved it.
bool RailArrow::hitButton(const QPoint& pos) const {
    QPainterPath capsule;
    const QRectF pill = pillRect();
    capsule.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    return present_ && capsule.contains(QPointF(pos));
}

void RailArrow::paintEvent(QPaintEvent*) {
    const auto& s = Theme::rail;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(appearance_);
    const QRectF box = pillRect().translated(0, nudgeOffset());
    const double inScale = s.arrowInScale + (1 - s.arrowInScale) * appearance_;
    pressStyle().apply(p, box, inScale);
    const double hover = hoverAmount();
    paintCapsule(p, box, Theme::grey(s.arrowGrey + (s.arrowHoverGrey - s.arrowGrey) * hover), whiteAt(0.10));
    Symbols::draw(p, box, up_ ? QStringLiteral("chevron.compact.up") : QStringLiteral("chevron.compact.down"),
                  13, QFont::Bold, whiteAt(0.70 + 0.25 * hover));
}

// MARK: RailLabel

RailLabel::RailLabel(QWidget* parent) : QWidget(parent) {
    // The label may float over the page, so clicks and hover go through it to what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void RailLabel::setTitle(const QString& title) {
    // The size follows the title at once because updateLabel() reads it straight afterwards to
    // place the label.
    title_ = title;
    resize(sizeHint());
    update();
}

QSize RailLabel::sizeHint() const {
    return {int(TabButton::labelWidth(title_)), Theme::rail.labelHeight};
}

void RailLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCapsule(p, QRectF(rect()), Theme::grey(Theme::rail.labelGrey),
                 whiteAt(Theme::rail.labelBorderOpacity));
    p.setFont(Symbols::systemFont(11.5, QFont::DemiBold));
    p.setPen(whiteAt(0.92));
    p.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, title_);
}

// MARK: TabRail

TabRail::TabRail(Store& store, NotchModel& model, std::function<bool()> trackPresent, QWidget* labelHost,
                 QWidget* parent)
    : QWidget(parent), store_(store), model_(model), trackPresent_(std::move(trackPresent)) {
    setFixedWidth(Theme::rail.width);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    scroll_ = quietScrollArea(this);
    // The fade masks the tools; off while nothing lies beyond either edge.
    fade_ = new QGraphicsOpacityEffect(scroll_);
    fade_->setEnabled(false);
    scroll_->setGraphicsEffect(fade_);
    fadeAnimation_ = new QVariantAnimation(this);
    applySpringQuick(fadeAnimation_);
    // Made without a parent: setWidget() below hands it to the scroll area, which owns it from
    // then on.
    content_ = new QWidget;
    content_->setAutoFillBackground(false);
    contentLayout_ = new QVBoxLayout(content_);
    contentLayout_->setContentsMargins(4, 6, 4, 6);
    contentLayout_->setSpacing(0);
    contentLayout_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    scroll_->setWidget(content_);
    layout->addWidget(scroll_, 1);

    settingsButton_ = new TabButton(store_, model_, NotchModel::Tab::settings, std::nullopt, std::nullopt,
                                    true, true, this);
    settingsButton_->setRestOpacity(Theme::rail.iconOpacity);
    layout->addSpacing(2);
    layout->addWidget(settingsButton_, 0, Qt::AlignHCenter);
    layout->addSpacing(6);
    connect(settingsButton_, &TabButton::labelChanged, this, &TabRail::updateLabel);

    // The arrows are children of the rail but not in its layout; placeArrows() lays them over the
    // ends of the scroll area.
    upArrow_ = new RailArrow(
        true, [this] { scrollPage(true); }, this);
    downArrow_ = new RailArrow(
        false, [this] { scrollPage(false); }, this);

    // A child widget is clipped to its parent, and the name has to reach past the rail's fixed
    // width, so the label goes on a wider host. The rail itself is the last resort.
    QWidget* host = labelHost ? labelHost : parent;
    label_ = new RailLabel(host ? host : this);
    // A page built while the label shows goes on top of its siblings.
    if (label_->parentWidget() != this)
        label_->parentWidget()->installEventFilter(this);

    reorder_ = new QVariantAnimation(this);
    reorder_->setStartValue(0.0);
    reorder_->setEndValue(1.0);
    applySpringSnappy(reorder_);
    connect(reorder_, &QVariantAnimation::valueChanged, this, &TabRail::placeSlides);
    // Comes only when the slide reaches its end. A stop() midway does not emit finished, so
    // rebuild() clears the slides and enables the layout itself.
    connect(reorder_, &QVariantAnimation::finished, this, [this] {
        slides_.clear();
        // The layout places them again, where the slide left them.
        contentLayout_->setEnabled(true);
        contentLayout_->invalidate();
        contentLayout_->activate();
    });

    scrollAnimation_ = new QVariantAnimation(this);
    scrollAnimation_->setObjectName(QStringLiteral("railScroll"));
    applySpringSnappy(scrollAnimation_);
    connect(scrollAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // The bar keeps the value within its range, so a step past either end cannot scroll beyond
        // the content.
        scroll_->verticalScrollBar()->setValue(qRound(value.toDouble()));
    });

    QScrollBar* bar = scroll_->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &TabRail::updateEdges);
    connect(bar, &QScrollBar::rangeChanged, this, &TabRail::updateEdges);
    // Either widget can change size without the bar moving, and the edges would then be out of
    // date; eventFilter() catches that.
    content_->installEventFilter(this);
    scroll_->viewport()->installEventFilter(this);

    // These are the settings railInput() reads. One more used there has to be added here, or its
    // change alone would not rebuild the rail.
    watchSettings(
        store_, this,
        [](const Preferences& p) { return std::tuple(p.hiddenTools, p.pinnedTools, p.n2nEnabled); },
        [this] { rebuild(); });
    connect(&model_, &NotchModel::changed, this, &TabRail::rebuild);
    connect(&model_, &NotchModel::tabChanged, this, &TabRail::scrollToSelection);
    rebuild();
}

tabTable::RailInput TabRail::railInput() const {
    // Without a trackPresent_ callback no track counts as present.
    const Preferences settings = store_.settings();
    return tabTable::RailInput{
        .hiddenTools = settings.hiddenTools,
        .pinnedTools = settings.pinnedTools,
        .n2nEnabled = settings.n2nEnabled,
        .trackPresent = trackPresent_ && trackPresent_(),
        .selectedTab = NotchModel::tabRaw(model_.tab()),
    };
}

// Called at each model change, so an unchanged grouping returns at once. The test on buttons_ lets
// the constructor's call through even when the groups equal the still empty shown_. Order matters
// below: the old positions are recorded before the layout is emptied, since slideToPlaces() needs
// both the old and the new ones.
void TabRail::rebuild() {
    const QList<QStringList> groups = visibleGroups();
    if (groups == shown_ && !buttons_.isEmpty())
        return;
    const bool first = buttons_.isEmpty();
    shown_ = groups;
    // A slide under way ends where it stands; the next one starts there.
    reorder_->stop();
    slides_.clear();
    contentLayout_->setEnabled(true);
    // Buttons and dividers that stay are kept and slide from where they
    // stood to their new places; only the tools that leave or come are
    // removed or made.
    QHash<QString, TabButton*> kept;
    QHash<QWidget*, QPoint> from;
    for (TabButton* button : std::as_const(buttons_)) {
        kept.insert(NotchModel::tabRaw(button->tab()), button);
        from.insert(button, button->pos());
    }
    QList<QWidget*> dividers = dividers_;
    for (QWidget* divider : std::as_const(dividers))
        from.insert(divider, divider->pos());
    // Deletes the layout's items, not the widgets: these remain children of content_ and are added
    // again below.
    while (QLayoutItem* item = contentLayout_->takeAt(0))
        delete item;
    buttons_.clear();
    dividers_.clear();
    for (int g = 0; g < groups.size(); ++g) {
        if (g > 0) {
            QWidget* divider = dividers.isEmpty() ? new RailDivider(content_) : dividers.takeFirst();
            contentLayout_->addWidget(divider, 0, Qt::AlignHCenter);
            dividers_.append(divider);
        }
        for (const QString& raw : groups[g]) {
            auto tab = NotchModel::tabFromRaw(raw);
            if (!tab)
                continue;
            // take() removes what is used again, so the buttons left in `kept` after the loop are
            // the ones to delete. The dividers work the same way with takeFirst().
            TabButton* button = kept.take(raw);
            if (!button) {
                button = new TabButton(store_, model_, *tab, std::nullopt, std::nullopt, true, true, content_);
                button->setRestOpacity(Theme::rail.iconOpacity);
                connect(button, &TabButton::labelChanged, this, &TabRail::updateLabel);
                // A new child of a visible parent stays hidden until shown, and a layout gives
                // hidden widgets no room. Shown now, it counts when slideToPlaces() reads the new
                // places.
                button->show();
            }
            contentLayout_->addWidget(button, 0, Qt::AlignHCenter);
            buttons_.append(button);
        }
    }
    // Later: the click that changed the rail may come from inside one.
    for (TabButton* gone : std::as_const(kept)) {
        // deleteLater() acts only back in the event loop, and the widget is no longer in the
        // layout; unhidden it would stay drawn at its old place until then.
        gone->hide();
        gone->deleteLater();
    }
    for (QWidget* gone : std::as_const(dividers)) {
        gone->hide();
        gone->deleteLater();
    }
    if (!first)
        slideToPlaces(from);
    updateLabel();
    updateEdges();
    // The selected tool had no button when it was selected; this rebuild may have brought it.
    if (selectionPending_)
        scrollToSelection();
}

void TabRail::placeSlides() {
    if (slides_.isEmpty())
        return;
    // Each widget goes straight from its old to its new place: from y 6 to y 32 it stands at 6 +
    // 26 × 0.5 = 19 when t is 0.5.
    const double t = reorder_->currentValue().toDouble();
    for (const Slide& s : std::as_const(slides_)) {
        // A QPointer, so a widget destroyed during the slide reads as null and is passed over.
        if (s.widget)
            s.widget->move(QPointF(s.from + (s.to - s.from) * t).toPoint());
    }
}

void TabRail::slideToPlaces(const QHash<QWidget*, QPoint>& from) {
    // Runs the layout now, so that pos() below gives the new places to compare with the recorded
    // ones.
    contentLayout_->activate();
    for (auto it = from.constBegin(); it != from.constEnd(); ++it) {
        QWidget* w = it.key();
        // `from` also holds widgets that leave the rail; they are hidden and about to be deleted,
        // so they get no slide. New buttons are not in it and appear in place.
        const bool stays = dividers_.contains(w) || std::any_of(buttons_.begin(), buttons_.end(),
                                                                [w](TabButton* b) { return b == w; });
        if (!stays)
            continue;
        if (w->pos() == it.value())
            continue;
        slides_.append(Slide{QPointer<QWidget>(w), it.value(), w->pos()});
    }
    if (slides_.isEmpty())
        return;
    // While they slide the layout leaves them alone.
    contentLayout_->setEnabled(false);
    reorder_->start();
    // Puts the widgets back at their old places at once; otherwise they could be painted at the
    // new ones before the first step.
    placeSlides();
}

bool TabRail::arrowShown(bool up) const {
    return arrow(up)->present();
}

std::optional<QString> TabRail::labelTitle() const {
    // A hidden label keeps its last title, so visibility decides whether there is one.
    if (!label_ || label_->isHidden())
        return std::nullopt;
    return label_->title();
}

void TabRail::scrollPage(bool up) {
    scrollTo(qRound(tabTable::pageScrollTarget(edges_, up)));
}

void TabRail::scrollTo(int offset) {
    scrollAnimation_->stop();
    // From where the bar stands now, so a second click during a scroll carries on without a jump.
    scrollAnimation_->setStartValue(double(scroll_->verticalScrollBar()->value()));
    scrollAnimation_->setEndValue(double(offset));
    scrollAnimation_->start();
}

int TabRail::scrollOffset() const {
    return scroll_->verticalScrollBar()->value();
}

void TabRail::updateEdges() {
    // Comes first because it may move the bar, and the offset read below must be the final one.
    revealSelectionAtOnce();
    const double offset = scroll_->verticalScrollBar()->value();
    const double visible = scroll_->viewport()->height();
    const double content = content_->sizeHint().height();
    const tabTable::ScrollEdges before = edges_;
    // After a rebuild the content may still have its old height. With a hint of 400, a height of
    // 300 and 300 visible, the larger value tells that tools lie below.
    edges_ = tabTable::scrollEdges(offset, visible, std::max(content, double(content_->height())));
    upArrow_->setPresent(edges_.above);
    downArrow_->setPresent(edges_.below);
    placeArrows();
    // Scrolling between the ends changes neither edge, so the fades are simply set. While a fade
    // is running this is not taken, as it would snap to its end; the animation starts again below
    // from the depths reached.
    if (edges_.above == before.above && edges_.below == before.below &&
        fadeAnimation_->state() != QAbstractAnimation::Running) {
        fadeAbove_ = edges_.above ? Theme::rail.fade : 0;
        fadeBelow_ = edges_.below ? Theme::rail.fade : 0;
        updateFade();
        return;
    }
    // A fade that comes or goes eases with springQuick.
    const double fromAbove = fadeAbove_;
    const double fromBelow = fadeBelow_;
    const double toAbove = edges_.above ? Theme::rail.fade : 0;
    const double toBelow = edges_.below ? Theme::rail.fade : 0;
    fadeAnimation_->stop();
    // The lambda of the run before holds that run's own start and end by copy. Left connected, it
    // would write its depths along with the new one. This removes every connection from the
    // animation to the rail, so one added elsewhere would be lost too.
    fadeAnimation_->disconnect(this);
    fadeAnimation_->setStartValue(0.0);
    fadeAnimation_->setEndValue(1.0);
    connect(fadeAnimation_, &QVariantAnimation::valueChanged, this, [=, this](const QVariant& v) {
        const double t = v.toDouble();
        // If the easing passes its end while a fade goes, the bound keeps the depth from turning
        // negative and putting the mask's stops out of order.
        fadeAbove_ = std::max(0.0, fromAbove + (toAbove - fromAbove) * t);
        fadeBelow_ = std::max(0.0, fromBelow + (toBelow - fromBelow) * t);
        updateFade();
    });
    fadeAnimation_->start();
}

void TabRail::updateFade() {
    const double h = scroll_->height();
    // The height divides below, so zero has to end here. A fade under half a point cannot be seen,
    // and with the effect off the tools are drawn directly instead of through an offscreen
    // picture.
    if (h <= 0 || (fadeAbove_ < 0.5 && fadeBelow_ < 0.5)) {
        fade_->setEnabled(false);
        return;
    }
    // Behind an arrow's pill the tools are clear, so none shows half under
    // it; the fade runs from the pill's inner edge.
    const Theme::RailStyle& s = Theme::rail;
    const double pill = 2 + s.arrowHeight;
    // The cleared strip grows with the fade: at half its depth half the pill's strip is cleared,
    // so the tools do not vanish in one step as the arrow appears.
    const double coverAbove = pill * fadeAbove_ / s.fade;
    const double coverBelow = pill * fadeBelow_ / s.fade;
    // Only the mask's alpha counts: black shows the tools, transparent hides them.
    QLinearGradient mask(0, 0, 0, h);
    mask.setColorAt(0, fadeAbove_ < 0.5 ? Qt::black : Qt::transparent);
    // The upper stops stay in the upper half and the lower ones in the lower half, so on a low
    // rail the two fades cannot cross. With h 80, a cover of 20 and a fade of 30 the stops would
    // be 0.25 and 0.625; the second is held at 0.5.
    mask.setColorAt(std::min(0.5, coverAbove / h), fadeAbove_ < 0.5 ? Qt::black : Qt::transparent);
    mask.setColorAt(std::min(0.5, (coverAbove + fadeAbove_) / h), Qt::black);
    mask.setColorAt(std::max(0.5, 1 - (coverBelow + fadeBelow_) / h), Qt::black);
    mask.setColorAt(std::max(0.5, 1 - coverBelow / h), fadeBelow_ < 0.5 ? Qt::black : Qt::transparent);
    mask.setColorAt(1, fadeBelow_ < 0.5 ? Qt::black : Qt::transparent);
    fade_->setOpacityMask(mask);
    fade_->setEnabled(true);
}

void TabRail::placeArrows() {
    // The pills sit 2 points inside the area's edges; their widgets reach
    // further by the nudge.
    const QRect area = scroll_->geometry();
    const int nudge = int(std::lround(Theme::rail.nudge));
    // QRect counts whole pixels: the centre of columns 0 to 41 comes out as 20, and bottom() is
    // the last row inside. The + 1 here and below makes up for that.
    upArrow_->move(area.center().x() - upArrow_->width() / 2 + 1, area.top() + 2 - nudge);
    downArrow_->move(area.center().x() - downArrow_->width() / 2 + 1,
                     area.bottom() - 2 - downArrow_->height() + nudge + 1);
    upArrow_->raise();
    downArrow_->raise();
}

void TabRail::updateLabel() {
    if (!label_)
        return;
    // The first announcing button in the rail's order wins.
    TabButton* announcing = nullptr;
    for (TabButton* button : buttons_) {
        if (button->showsLabel()) {
            announcing = button;
            break;
        }
    }
    if (!announcing && settingsButton_->showsLabel())
        announcing = settingsButton_;
    if (!announcing) {
        label_->hide();
        return;
    }
    label_->setTitle(announcing->labelTitle());
    QWidget* host = label_->parentWidget();
    // mapTo() needs an ancestor, and the host need not be one of the button, so the position goes
    // by way of the window both are in.
    const QPoint topLeft = announcing->mapTo(host->window(), QPoint(0, 0));
    const QPoint inHost = host->mapFrom(host->window(), topLeft);
    const int x = inHost.x() + 42;
    // Centred on the button: one 24 high at y 100 and a label 20 high give 100 + 12 − 10 = 102.
    const int y = inHost.y() + announcing->height() / 2 - label_->height() / 2;
    label_->move(x, clearOfPage(QRect(QPoint(x, y), label_->size())));
    label_->show();
    label_->raise();
}

// Finds a height at which the label, `wanted` in the host's coordinates, covers neither a control
// nor anything drawn on the page. It gathers the controls' rectangles, renders the host's children
// into an image to see which rows hold ink, then tries heights outward from the wanted one. This
// runs each time a label is placed, so the image is kept to a strip as wide as the label.
int TabRail::clearOfPage(const QRect& wanted) const {
    QWidget* host = label_->parentWidget();
    constexpr int reach = 160;
    constexpr int margin = 2;
    // A label 20 high at y 200 gives a strip from y 38, 20 + 2 × 162 = 344 high, then cut to the
    // host. That holds the rows of each height tried below, margins included.
    const QRect strip =
        QRect(wanted.left(), wanted.top() - reach - margin, wanted.width(), wanted.height() + 2 * (reach + margin)) &
        host->rect();
    if (strip.isEmpty())
        return wanted.top();
    // What a click may land on beside the rail, in the host's coordinates.
    QList<QRect> controls;
    for (QWidget* w : host->findChildren<QWidget*>()) {
        // The rail, its own buttons and the label are not part of the page, and a widget hidden
        // within the host covers nothing.
        if (w == label_ || w == this || isAncestorOf(w) || !w->isVisibleTo(host) || w->width() <= 0)
            continue;
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractSlider*>(w) ||
                             qobject_cast<QComboBox*>(w) || qobject_cast<QTextEdit*>(w) ||
                             qobject_cast<QPlainTextEdit*>(w);
        // A scroll bar is a QAbstractSlider by type but does not count as a control here.
        if (control && !qobject_cast<QScrollBar*>(w))
            controls << QRect(w->mapTo(host, QPoint(0, 0)), w->size());
    }
    // And what the page shows there: texts, symbols, pictures, drawn by the
    // page itself or by its parts, down to its dimmest captions (white at
    // 30%); the grounds and edges of cards are too faint to count.
    QImage drawn(strip.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        // The block ends the painter before the image's rows are read.
        QPainter p(&drawn);
        // Direct children only, because render() draws their descendants along with them.
        for (QWidget* w : host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w == label_ || w == this || !w->isVisible() || !w->geometry().intersects(strip))
                continue;
            // `part` is in the widget's own coordinates, and render() puts its corner at the given
            // offset. With the strip at (60, 40) and a widget at (50, 30), part starts at (10, 10)
            // and the offset is (50 − 60 + 10, 30 − 40 + 10) = (0, 0), the image's corner.
            const QRect part = (w->geometry() & strip).translated(-w->pos());
            w->render(&p, w->pos() - strip.topLeft() + part.topLeft(), QRegion(part), QWidget::DrawChildren);
        }
    }
    // One count per row is enough: the label is as wide as the strip, so only its height is open.
    QList<int> inkRows(strip.height(), 0);
    for (int y = 0; y < drawn.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb c = line[x];
            // Premultiplied channels are already scaled by alpha: white at 30% reads about 76 and
            // counts, white at 20% reads 51 and does not.
            if (std::max({qRed(c), qGreen(c), qBlue(c)}) >= 60)
                ++inkRows[y];
        }
    }
    const auto covers = [&](int top) {
        const QRect r(wanted.left(), top, wanted.width(), wanted.height());
        if (std::any_of(controls.begin(), controls.end(), [&](const QRect& c) { return c.intersects(r); }))
            return true;
        // Turns host rows into image rows and keeps `margin` free above and below the label. Rows
        // outside the image were cut off with the host's edge and hold nothing.
        for (int y = top - margin - strip.top(); y < top + wanted.height() + margin - strip.top(); ++y) {
            if (y >= 0 && y < inkRows.size() && inkRows[y] > 0)
                return true;
        }
        return false;
    };
    // The nearest height beside the button where the label covers none,
    // inside the host; where there is none it stays beside the button.
    const int bottom = host->height() - wanted.height();
    // Tries the wanted height, then 2 up, 2 down, 4 up and so on; of two free places equally far
    // away the upper one wins.
    for (int shift = 0; shift <= reach; shift += 2) {
        for (const int sign : {-1, 1}) {
            const int y = wanted.top() + sign * shift;
            if (y < 0 || y > bottom)
                continue;
            if (!covers(y))
                return y;
        }
    }
    return wanted.top();
}

// The scroll offset that brings the selected tool into sight, or nothing if it has no button, has
// no size yet or is in sight already.
std::optional<int> TabRail::selectionOffset() const {
    const auto it = std::find_if(buttons_.begin(), buttons_.end(),
                                 [this](TabButton* b) { return b->tab() == model_.tab(); });
    const int visible = scroll_->viewport()->height();
    if (it == buttons_.end() || visible <= 0 || (*it)->height() <= 0)
        return std::nullopt;
    TabButton* button = *it;
    // Where the button stands once a slide under way ends.
    QPoint at = button->pos();
    for (const Slide& s : slides_) {
        if (s.widget == button)
            at = s.to;
    }
    const QScrollBar* bar = scroll_->verticalScrollBar();
    const int offset = bar->value();
    // The arrows' pills cover the ends of the area; a button half under one
    // is not in sight.
    const int clear = 2 + Theme::rail.arrowHeight + 4;
    const int top = at.y();
    const int bottom = at.y() + button->height();
    // Moves no further than needed. With 300 visible, a `clear` of 20 and an offset of 0, a button
    // from 290 to 314 ends below 280, so the target is 314 + 20 − 300 = 34.
    int target = offset;
    if (top - offset < clear)
        target = top - clear;
    else if (bottom - offset > visible - clear)
        target = bottom + clear - visible;
    // At the ends the range wins over the clearance: the first tool rests at offset 0, not at a
    // negative one.
    target = std::clamp(target, 0, std::max(0, content_->height() - visible));
    if (target == offset)
        return std::nullopt;
    return target;
}

void TabRail::scrollToSelection() {
    // The settings button stands below the scroll area and is not in buttons_, so selecting it
    // scrolls nothing and leaves nothing pending.
    const bool present = std::any_of(buttons_.begin(), buttons_.end(),
                                     [this](TabButton* b) { return b->tab() == model_.tab(); });
    // A tool that joins the rail with its selection (media) has its button
    // only after the rebuild the same change brings.
    selectionPending_ = !present && model_.tab() != NotchModel::Tab::settings;
    if (!present)
        return;
    // Clearing the flag leaves the jump to the next show or geometry change if it cannot be made
    // now.
    if (!isVisible() || !revealed_) {
        revealed_ = false;
        revealSelectionAtOnce();
        return;
    }
    contentLayout_->activate();
    if (const std::optional<int> target = selectionOffset())
        scrollTo(*target);
}

void TabRail::revealSelectionAtOnce() {
    // Only the rail on screen has its real height.
    if (revealed_ || !isVisible())
        return;
    contentLayout_->activate();
    QScrollBar* bar = scroll_->verticalScrollBar();
    // Not laid out yet (the area sizes its content later): the next
    // geometry tries again.
    const int visible = scroll_->viewport()->height();
    // The bar's range must fit the content as well, or setValue() would be cut to the old maximum
    // and leave the tool out of sight.
    if (visible <= 0 || content_->height() < content_->sizeHint().height() ||
        bar->maximum() != std::max(0, content_->height() - visible))
        return;
    // Called as the content takes its size, before its layout has placed
    // the buttons in it.
    if (contentLayout_->isEnabled())
        contentLayout_->setGeometry(content_->rect());
    const auto it = std::find_if(buttons_.begin(), buttons_.end(),
                                 [this](TabButton* b) { return b->tab() == model_.tab(); });
    // A selected button without a height gives no target yet, so the flag stays clear for another
    // try. A selection without a button does not hold the reveal up.
    if (it != buttons_.end() && (*it)->height() <= 0)
        return;
    // Set before the bar moves: setValue() leads back here through updateEdges(), and that inner
    // call must return at once.
    revealed_ = true;
    if (const std::optional<int> target = selectionOffset()) {
        // The next step of a scroll still running would overwrite the jump.
        scrollAnimation_->stop();
        bar->setValue(*target);
    }
}

void TabRail::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(whiteAt(Theme::rail.fillOpacity));
    p.drawRoundedRect(QRectF(rect()), Theme::rail.radius, Theme::rail.radius);
}

void TabRail::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A rail of another height keeps the selected tool in sight.
    if (event->size().height() != event->oldSize().height())
        revealed_ = false;
    // After the flag is cleared, because updateEdges() begins with the reveal that depends on it.
    updateEdges();
}

// The animations are taken to their last moment rather than just stopped. The slide then emits
// finished, whose handler turns the content layout on again, and the bar lands on its target
// instead of midway.
void TabRail::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Nothing slides out of sight: the buttons go straight to their places.
    if (reorder_->state() == QAbstractAnimation::Running)
        reorder_->setCurrentTime(reorder_->totalDuration());
    if (scrollAnimation_->state() != QAbstractAnimation::Stopped) {
        scrollAnimation_->setCurrentTime(scrollAnimation_->totalDuration());
        scrollAnimation_->stop();
    }
}

void TabRail::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A tool selected while the rail was hidden is brought into sight here; showing it at an
    // unchanged size brings no resize that would do so.
    revealSelectionAtOnce();
}

void TabRail::raiseLabel() {
    if (label_ && !label_->isHidden())
        label_->raise();
}

bool TabRail::eventFilter(QObject* watched, QEvent* event) {
    if (label_ && watched == label_->parentWidget() && event->type() == QEvent::ChildAdded &&
        static_cast<QChildEvent*>(event)->child() != label_)
        raiseLabel();
    if ((watched == content_ || watched == scroll_->viewport()) &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        updateEdges();
    // The base class returns false, so the watched widgets still get their events.
    return QWidget::eventFilter(watched, event);
}
