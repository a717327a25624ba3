#include "app/ExpandedView.h"

#include "apps/UnlockPromptView.h"

#include "app/AwayCard.h"
#include "tool/ToolModels.h"
#include "apps/LockPrompt.h"
#include "media/NowPlaying.h"
#include "reminders/Reminders.h"
#include "app/NotchTools.h"
#include "app/TabRail.h"
#include "model/Store.h"
#include "reminders/ReminderBanner.h"
#include "ui/Controls.h"
#include "ui/Shadow.h"
#include "ui/Symbols.h"
#include "ui/Transition.h"

#include <QPainter>
#include <QPainterPath>

namespace {

void paintShadowed(QPainter& p, const QPainterPath& shape, const QColor& fill, const QColor& border,
                   double shadowOpacity, double shadowY) {
    paintSoftShadow(p, shape, withOpacity(Qt::black, shadowOpacity), shadowY, QPointF(0, shadowY));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(shape);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(border, 1));
    p.drawPath(shape);
}

QPainterPath capsule(const QRectF& r) {
    QPainterPath path;
    path.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), r.height() / 2, r.height() / 2);
    return path;
}

// The short status text under the header band, or in the header where it
// has room. Where the room is short the text is cut to it, whole in the
// tooltip; only then does it take the pointer, to show that.
class ToastLayer : public QWidget {
public:
    static constexpr int boxHeight = 28;
    static constexpr int padding = 14;
    explicit ToastLayer(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    static QFont font() { return Symbols::systemFont(12, QFont::DemiBold); }
    void setText(const QString& text) {
        text_ = text;
        setRoom(std::nullopt);
    }
    QString text() const { return text_; }
    int naturalWidth() const {
        return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text_))) + 2 * padding;
    }
    // The widest the toast may be; none for its whole text.
    void setRoom(std::optional<int> room) {
        const int natural = naturalWidth();
        const bool cut = room && *room < natural;
        shown_ = cut ? QFontMetricsF(font()).elidedText(text_, Qt::ElideRight, *room - 2 * padding) : text_;
        setAttribute(Qt::WA_TransparentForMouseEvents, !cut);
        setToolTip(cut ? text_ : QString());
        resize(cut ? *room : natural, boxHeight + 8);
        update();
    }
    QString shownText() const { return shown_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0, 0, width(), boxHeight);
        paintShadowed(p, capsule(box), Theme::grey(0.16), whiteAt(0.12), 0.4, 4);
        p.setFont(font());
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, shown_);
    }

private:
    QString text_;
    QString shown_;
};

// The due reminder at the bottom of the panel: the reminder banner on a
// shadowed capsule.
class ReminderLayer : public QWidget {
public:
    ReminderLayer(Reminders& reminders, QWidget* parent) : QWidget(parent), reminders_(reminders) {
        resize(420, 52);
        banner_ = new ReminderBanner(reminders, this);
        banner_->setGeometry(0, 2, 420, ReminderBanner::bannerHeight);
    }
    void setDue(const Reminders::Due& due) {
        banner_->setDue(due);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0, 0, width(), 44);
        const QColor tint = reminders_.due() ? reminders_.due()->color : QColor(Qt::white);
        paintShadowed(p, capsule(box), Theme::grey(0.14), withOpacity(tint, 0.35), 0.5, 4);
    }

private:
    Reminders& reminders_;
    ReminderBanner* banner_;
};

// How a tool's page comes and goes: its own way, or by blurring.
ViewTransition pageTransition(NotchModel::Tab tab, const QString& variant) {
    const auto transition = notchTool(tab).pageTransition;
    return transition ? transition(variant) : ViewTransition::blurReplace();
}

// Shows or hides a layer with its transition; a layer that stays shown is
// updated in place.
void showLayer(QWidget* layer, bool shown, const ViewTransition& t) {
    if (layer->isVisible() == shown)
        return;
    if (shown) {
        layer->show();
        transitions::arrive(layer, t);
    } else {
        transitions::leave(layer, t);
        layer->hide();
    }
}

} // namespace

// MARK: ExpandedView

ExpandedView::ExpandedView(Store& store, NotchModel& model, ToolModels& features, const Clock& clock,
                           PageFactory pages, HeaderBar::Parts headerParts, QWidget* parent)
    : QWidget(parent), store_(store), model_(model), features_(features), pages_(std::move(pages)) {
    header_ = new HeaderBar(store_, model_, clock, std::move(headerParts), this);
    ToolModels* f = &features_;
    rail_ = new TabRail(
        store_, model_, [f] { return f->get<NowPlaying>().track().has_value(); }, this, this);

    reminder_ = new ReminderLayer(features_.get<Reminders>(), this);
    toast_ = new ToastLayer(this);
    lock_ = new UnlockPromptCard(features_.get<LockPrompts>(), this);
    lock_->resize(lock_->sizeHint());
    reminder_->hide();
    toast_->hide();
    lock_->hide();

    connect(&model_, &NotchModel::changed, this, &ExpandedView::refresh);
    connect(&store_, &Store::awayChanged, this, &ExpandedView::refresh);
    connect(&features_.get<Reminders>(), &Reminders::dueChanged, this, &ExpandedView::refresh);
    connect(&features_.get<LockPrompts>(), &LockPrompts::lockPromptChanged, this, &ExpandedView::refresh);
    connect(&features_.get<NowPlaying>(), &NowPlaying::changed, rail_, &TabRail::rebuild);
    refresh();
    // The view as a whole arrives with the panel; from here on its parts
    // come and go with their own transitions.
    built_ = true;
}

int ExpandedView::pageLeadingPadding() const {
    return model_.isRoomy() ? 16 : 26;
}

QRect ExpandedView::pageArea() const {
    const int headerHeight = int(model_.metrics().height) + 4;
    const int left = (model_.isRoomy() ? 12 + TabRail::width : 0) + pageLeadingPadding();
    const int top = headerHeight + 8;
    return QRect(left, top, std::max(0, width() - left - 26), std::max(0, height() - top - 18));
}

void ExpandedView::refresh() {
    updatePage();
    updateLayers();
    layoutChildren();
}

void ExpandedView::updatePage() {
    const NotchModel::Tab tab = model_.tab();
    const auto variant = notchTool(tab).pageVariant;
    const auto key = std::make_pair(tab, variant ? variant(model_) : QString());
    if (pageKey_ == key && page_)
        return;
    const auto oldKey = pageKey_;
    pageKey_ = key;
    // A page's own state lives only while it shows. Deleted later: the
    // change may come from inside the old page.
    if (page_) {
        if (built_ && oldKey)
            transitions::leave(page_, pageTransition(oldKey->first, oldKey->second));
        page_->hide();
        page_->deleteLater();
    }
    QWidget* page = pages_ ? pages_(tab, this) : nullptr;
    if (!page)
        page = new BlankPage(tab, this);
    page->setParent(this);
    page_ = page;
    placePage();
    page->show();
    if (built_)
        transitions::arrive(page, pageTransition(tab, key.second));
}

void ExpandedView::updateLayers() {
    const auto due = features_.get<Reminders>().due();
    if (due)
        static_cast<ReminderLayer*>(reminder_)->setDue(*due);
    const auto toast = model_.toast();
    if (toast)
        static_cast<ToastLayer*>(toast_)->setText(*toast);
    const auto prompt = features_.get<LockPrompts>().lockPrompt();
    // Placed before they show, so each arrives at its own spot.
    layoutLayers();
    showLayer(reminder_, due.has_value(), ViewTransition::slide(Qt::BottomEdge));
    showLayer(toast_, toast.has_value(), ViewTransition::slide(Qt::TopEdge));
    if (store_.away() && !away_) {
        away_ = new AwayCard(store_, this);
        away_->setGeometry(rect());
        away_->show();
        if (built_)
            transitions::arrive(away_, ViewTransition::grow(0.9));
    } else if (!store_.away() && away_) {
        // The card's own answer clears the prompt.
        transitions::leave(away_, ViewTransition::grow(0.9));
        away_->hide();
        away_->deleteLater();
        away_ = nullptr;
    }
    showLayer(lock_, prompt.has_value(), ViewTransition::grow(0.85));
}

void ExpandedView::placePage() {
    if (!page_)
        return;
    const QRect area = pageArea();
    // A page smaller than the area sits at the top, centred across.
    const QSize size = area.size().boundedTo(page_->maximumSize());
    page_->setGeometry(area.left() + (area.width() - size.width()) / 2, area.top(), size.width(),
                       size.height());
}

void ExpandedView::layoutLayers() {
    reminder_->move((width() - reminder_->width()) / 2, height() - 14 - 44);
    auto* toast = static_cast<ToastLayer*>(toast_);
    const ToastSpot spot = toastSpot(toast->naturalWidth());
    toast->setRoom(spot.width);
    toast_->move(spot.place);
    header_->setTextEnd(model_.toast() ? spot.textEnd : std::nullopt);
    if (away_)
        away_->setGeometry(rect());
    lock_->move((width() - lock_->width()) / 2, (height() - UnlockPromptCard::cardHeight) / 2);
}

ExpandedView::ToastSpot ExpandedView::toastSpot(int toastWidth) const {
    const QPoint underHeader((width() - toastWidth) / 2, int(model_.metrics().height) + 8);
    // Under the header it would cover the page's top (its tabs). Where no
    // camera housing takes the header's middle, the toast stands there,
    // between the greeting and the header's controls, when it fits.
    if (model_.metrics().hasNotch || !header_)
        return {underHeader, std::nullopt};
    const int middle = width() / 2;
    int left = 0;
    int right = width();
    for (QWidget* child : header_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisibleTo(header_) || child->width() <= 0)
            continue;
        const QRect r = child->geometry().translated(header_->pos());
        if (r.center().x() < middle)
            left = std::max(left, r.right() + 1);
        else
            right = std::min(right, r.left());
    }
    constexpr int gap = 8;
    // The greeting is drawn by the header itself, so it is no child.
    const int textLeft = header_->x() + int(std::floor(header_->textLeft()));
    const int textRight = header_->x() + int(std::ceil(header_->textRight()));
    const int headerHeight = int(model_.metrics().height) + 4;
    const int y = std::max(0, (headerHeight - ToastLayer::boxHeight) / 2);
    const int freeLeft = std::max(left, textRight);
    if (right - freeLeft - 2 * gap >= toastWidth) {
        const int x = std::clamp(middle - toastWidth / 2, freeLeft + gap, right - gap - toastWidth);
        return {QPoint(x, y), std::nullopt};
    }
    // A long toast takes the greeting's end: the greeting is cut short
    // before it, and keeps at least a few letters.
    constexpr int keptText = 48;
    const int shortest = std::max(left, textLeft + keptText);
    if (right - shortest - 2 * gap >= toastWidth) {
        const int x = right - gap - toastWidth;
        return {QPoint(x, y), double(x - gap - header_->x())};
    }
    // Longer still: the toast is cut to what is left, rather than stand
    // over the page's first line.
    constexpr int shortestToast = 96;
    const int room = right - shortest - 2 * gap;
    if (room >= shortestToast) {
        const int x = right - gap - room;
        return {QPoint(x, y), double(x - gap - header_->x()), room};
    }
    return {underHeader, std::nullopt};
}

void ExpandedView::layoutChildren() {
    const int headerHeight = int(model_.metrics().height) + 4;
    header_->setGeometry(0, 0, width(), headerHeight);
    const bool roomy = model_.isRoomy();
    rail_->setGeometry(12, headerHeight, TabRail::width, std::max(0, height() - headerHeight - 12));
    if (rail_->isVisibleTo(this) != roomy) {
        // The rail slides in from the leading edge and out the same way.
        if (!roomy && built_)
            transitions::leave(rail_, ViewTransition::slide(Qt::LeftEdge));
        rail_->setVisible(roomy);
        if (roomy && built_)
            transitions::arrive(rail_, ViewTransition::slide(Qt::LeftEdge));
    }
    placePage();
    // The rail lies over the page so a sliding page passes under it.
    rail_->raise();
    layoutLayers();
    reminder_->raise();
    toast_->raise();
    if (away_)
        away_->raise();
    lock_->raise();
    // The hovered tool's name floats above everything in the panel.
    rail_->raiseLabel();
}

void ExpandedView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutChildren();
}
