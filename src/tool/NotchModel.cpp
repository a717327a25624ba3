/*
 * Holds the state of the notch panel: whether it is open, on which tab, its toast and banners, its
 * sizes and where the mascot looks. Setters store a value and signal it only when it differs.
 * Opening and closing go through expand and collapse, which set the tab, the detail task and the
 * hover flag along the way. Sizes are not stored but worked out on demand from the metrics, the
 * current tool and the functions in the sources, so a change in those shows at the next call.
 */
#include "tool/NotchModel.h"

#include "model/Store.h"
#include "platform/Clock.h"
#include "tool/NotchTool.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The raw names in the cases' order.
const QStringList& tabRaws() {
    // A tab's position here is its enum value, so a new tab needs its name at the same index as
    // its case; tabRaw, tabFromRaw and allTabs all cast between the two.
    static const QStringList raws{"today", "media",    "backdrop", "reminders", "affirmations", "shelf",
                                  "notes", "record",   "snap",     "meetings",  "usage",        "ai",
                                  "disk",  "displays", "stats",    "clipboard", "passwords",    "message",
                                  "n2n",   "prompter", "settings"};
    return raws;
}

} // namespace

const QList<NotchModel::Tab>& NotchModel::allTabs() {
    static const QList<Tab> tabs = [] {
        QList<Tab> list;
        for (qsizetype i = 0; i < tabRaws().size(); ++i)
            list.append(Tab(i));
        return list;
    }();
    return tabs;
}

QString NotchModel::tabRaw(Tab tab) {
    // An index outside the list gives an empty string instead of failing.
    return tabRaws().value(qsizetype(tab));
}

std::optional<NotchModel::Tab> NotchModel::tabFromRaw(QStringView raw) {
    const qsizetype index = tabRaws().indexOf(raw);
    return index < 0 ? std::nullopt : std::optional<Tab>(Tab(index));
}

NotchModel::NotchModel(Store& store, const NotchMetrics& metrics, const Clock& clock, Sources sources,
                       QObject* parent)
    : QObject(parent), store_(store), clock_(clock), sources_(std::move(sources)), metrics_(metrics) {
    const Preferences settings = store_.settings();
    // Written straight to the field, so no change signal is sent during construction.
    prompterSize_ = QSizeF(settings.prompterWidth, settings.prompterHeight);

    toastTimer_.setSingleShot(true);
    toastTimer_.setTimerType(Qt::PreciseTimer);
    connect(&toastTimer_, &QTimer::timeout, this, &NotchModel::expireToast);
}

NotchModel::~NotchModel() = default;

void NotchModel::setSources(Sources sources) {
    sources_ = std::move(sources);
    // Sent without a comparison, since functions cannot be compared; sizes and banners may now
    // come out differently.
    Q_EMIT changed();
}

// MARK: published fields

#define NOTCH_SET(field, signal)                                                                             \
    do {                                                                                                     \
        if (field == value)                                                                                  \
            return;                                                                                          \
        field = value;                                                                                       \
        Q_EMIT signal();                                                                                     \
        Q_EMIT changed();                                                                                    \
    } while (false)

// As in the other setters, an equal value returns early. Otherwise the field is written first,
// then its own signal goes out and changed last, so listeners of either read the new value.
void NotchModel::setExpanded(bool value) {
    NOTCH_SET(expanded_, expandedChanged);
}
void NotchModel::setTab(Tab value) {
    NOTCH_SET(tab_, tabChanged);
}
void NotchModel::setDetailTaskID(const std::optional<QUuid>& value) {
    NOTCH_SET(detailTaskID_, detailTaskIDChanged);
}
void NotchModel::setSettingsPane(const QString& value) {
    NOTCH_SET(settingsPane_, settingsPaneChanged);
}
void NotchModel::setToast(const std::optional<QString>& value) {
    NOTCH_SET(toast_, toastChanged);
}
void NotchModel::setMetrics(const NotchMetrics& value) {
    NOTCH_SET(metrics_, metricsChanged);
}
void NotchModel::setHiddenForFullscreen(bool value) {
    NOTCH_SET(hiddenForFullscreen_, hiddenForFullscreenChanged);
}
void NotchModel::setJorvRoaming(bool value) {
    NOTCH_SET(jorvRoaming_, jorvRoamingChanged);
}
void NotchModel::setPrompterPinned(bool value) {
    NOTCH_SET(prompterPinned_, prompterPinnedChanged);
}
void NotchModel::setPrompterSize(const QSizeF& value) {
    NOTCH_SET(prompterSize_, prompterSizeChanged);
}
void NotchModel::setN2nWide(bool value) {
    NOTCH_SET(n2nWide_, n2nWideChanged);
}
void NotchModel::setShelfDropTargeted(bool value) {
    NOTCH_SET(shelfDropTargeted_, shelfDropTargetedChanged);
}

#undef NOTCH_SET

// MARK: toast

void NotchModel::toast(const QString& text) {
    toastTimer_.stop();
    // Repeating the text on show sends no signal, but its time still starts over below.
    setToast(text);
    toastExpiry_ = clock_.now().addMSecs(qint64(toastSeconds * 1000.0));
    toastTimer_.start(int(toastSeconds * 1000.0));
}

void NotchModel::expireToast() {
    if (!toast_)
        return;
    // The model's clock decides, not the timer: a timeout before toastExpiry_ only leads to
    // another wait.
    const qint64 left = clock_.now().msecsTo(toastExpiry_);
    if (left > 0) {
        // Woken early (or the clock is a test's): wait for the rest.
        if (!toastTimer_.isActive())
            toastTimer_.start(int(std::min<qint64>(left, 60'000)));
        return;
    }
    toastTimer_.stop();
    setToast(std::nullopt);
}

// MARK: open and close

const NotchTool* NotchModel::currentTool() const {
    // Null when there is no lookup function or it knows no tool for the tab; callers check for
    // that.
    return sources_.tool ? sources_.tool(tab_) : nullptr;
}

bool NotchModel::keepsItsTab() const {
    const NotchTool* tool = currentTool();
    return tool && tool->keepsItsTab;
}

void NotchModel::expand(std::optional<Tab> tab) {
    std::optional<Tab> target = tab;
    // The opening tab is used only when a closed panel opens without a requested tab, and neither
    // a tool that keeps its tab nor an open task detail would be lost.
    if (!target && !expanded_ && sources_.openingTab && !keepsItsTab() && !detailTaskID_)
        target = sources_.openingTab();
    if (target) {
        // Tab and detail are set before the panel opens, so listeners of expandedChanged already
        // find the right page. The detail task survives only on the today tab.
        setTab(*target);
        if (*target != Tab::today)
            setDetailTaskID(std::nullopt);
    }
    setExpanded(true);
}

void NotchModel::present(Tab tab) {
    expand(tab);
    // Noted after opening, so that collapse can tell how long ago the tab was put up.
    presented_ = Presented{tab, clock_.now()};
}

void NotchModel::collapse() {
    if (!expanded_)
        return;
    // Taken out and cleared at once, so one presentation can undo only one collapse: the reopening
    // below uses expand, which records nothing, and the next collapse holds.
    const std::optional<Presented> presented = std::exchange(presented_, std::nullopt);
    setExpanded(false);
    suppressHover_ = true;
    // An Escape or a leave queued behind the arrival: the user has not seen it.
    if (presented && presented->at.msecsTo(clock_.now()) <= qint64(presentGraceSeconds * 1000))
        expand(presented->tab);
}

void NotchModel::toggle(Tab tab) {
    if (expanded_ && tab_ == tab)
        collapse();
    else
        expand(tab);
}

// MARK: sizes

NotchModel::Peek NotchModel::peekSize() const {
    // Banners stack, so heights add up while the widest sets the width. A banner 24 high and a
    // toast give 24 + 32 = 56.
    Peek peek;
    auto add = [&peek](const Peek& item) {
        peek.height += item.height;
        peek.width = std::max(peek.width, item.width);
    };
    for (const Sources::Banner& banner : sources_.banners) {
        if (const std::optional<Peek> size = banner.size ? banner.size() : std::nullopt)
            add(*size);
    }
    if (toast_) {
        // Without a measuring function the wish is 0, which the clamp raises to toastWidth.
        const double wanted = sources_.toastWidth ? sources_.toastWidth(*toast_) : 0;
        add(Peek{32, std::clamp(wanted, toastWidth, widestToast)});
    }
    return peek;
}

double NotchModel::wingWidth() const {
    // The first wing with a positive width wins; widths are not added up.
    for (const auto& wing : sources_.wings) {
        if (const double width = wing ? wing() : 0; width > 0)
            return width;
    }
    return 0;
}

bool NotchModel::showsBanner(CollapsedBanner::Kind kind) const {
    // The toast lives in the model itself, so it is answered here and not from the sources.
    if (kind == CollapsedBanner::Kind::toast)
        return toast_.has_value();
    for (const Sources::Banner& banner : sources_.banners) {
        if (banner.kind == kind && banner.size && banner.size())
            return true;
    }
    return false;
}

bool NotchModel::toolHoldsOpen() const {
    const NotchTool* tool = currentTool();
    return tool && tool->holdsOpen && tool->holdsOpen(*this);
}

QSizeF NotchModel::collapsedSize() const {
    const Peek peek = peekSize();
    // The wing width counts on both sides: a notch of 196 with wings of 40 is 276 wide, unless a
    // banner below is wider.
    return QSizeF(std::max(metrics_.width + 2 * wingWidth(), peek.width), metrics_.height + peek.height);
}

QSizeF NotchModel::expandedSize() const {
    if (const NotchTool* tool = currentTool(); tool && tool->paneSize) {
        if (const std::optional<QSizeF> size = tool->paneSize(*this))
            return *size;
    }
    // The size for a tool that gives none; it just meets the bounds in isRoomy, so change them
    // together.
    return QSizeF(760, 440);
}

QSizeF NotchModel::panelSize() const {
    return expanded_ ? expandedSize() : collapsedSize();
}

bool NotchModel::isRoomy() const {
    const QSizeF size = panelSize();
    return size.width() >= 760 && size.height() >= 440;
}

bool NotchModel::showsMessage() const {
    return showsBanner(CollapsedBanner::Kind::notchSign);
}

bool NotchModel::showsLyrics() const {
    return showsBanner(CollapsedBanner::Kind::lyrics);
}

bool NotchModel::showsCaptions() const {
    return showsBanner(CollapsedBanner::Kind::captions);
}

QSizeF NotchModel::clampPaneSize(const QSizeF& requested) const {
    double widthCap = 1400;
    double heightCap = 860;
    // Until a screen frame is set, the fixed caps hold. On a 1280 × 800 screen they become 1240
    // and 680, so a request of 300 × 900 yields 520 × 680.
    if (screenFrame_ != QRectF()) {
        widthCap = std::min(screenFrame_.width() - 40, 1400.0);
        heightCap = std::min(screenFrame_.height() * 0.85, 860.0);
    }
    // The cap wins over the floor on very small screens.
    return QSizeF(std::min(widthCap, std::max(520.0, requested.width())),
                  std::min(heightCap, std::max(220.0, requested.height())));
}

void NotchModel::commitPrompterSize() {
    // setPrompterSize takes any size; the limits are applied here, so the model and the settings
    // end up with the same clamped values.
    const QSizeF size = clampPaneSize(prompterSize_);
    setPrompterSize(size);
    store_.updateSettings([&](Preferences& p) { p.prompterWidth = size.width(); });
    store_.updateSettings([&](Preferences& p) { p.prompterHeight = size.height(); });
}

// MARK: gaze

void NotchModel::updateLook(const QPointF& pointer) {
    if (!store_.settings().showJorv || screenFrame_ == QRectF())
        return;
    const double midX = screenFrame_.center().x();
    // Within 40 of the middle the side stays as it was, so a pointer hovering there does not make
    // it flip back and forth.
    if (pointer.x() < midX - 40)
        jorvSide_ = Side::left;
    else if (pointer.x() > midX + 40)
        jorvSide_ = Side::right;

    double anchorX = 0;
    if (expanded_) {
        anchorX = midX - expandedSize().width() / 2 + 60;
    } else {
        // The anchor lies 24 outside the collapsed panel's edge, on the side chosen above.
        const double half = collapsedSize().width() / 2 + 24;
        anchorX = jorvSide_ == Side::left ? midX - half : midX + half;
    }
    const double anchorY = screenFrame_.top() + metrics_.height / 2;

    const double dx = pointer.x() - anchorX;
    const double dy = pointer.y() - anchorY; // already pointing down
    const double distance = std::hypot(dx, dy);
    // Set before the early return below, so it is right even with the pointer on the anchor, where
    // no direction exists.
    jorvNear_ = distance < 320;
    if (distance < 1) {
        look_ = QPointF(0, 0);
        return;
    }
    // From 60 on the look has length 1; closer in it shrinks evenly, so 30 away gives 0.5 and the
    // gaze settles without a jump.
    const double d = std::max(distance, 60.0);
    look_ = QPointF(dx / d, dy / d);
}
