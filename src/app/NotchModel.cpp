/*
 * Holds the notch's state and works out its sizes from it. The setters ignore an equal value;
 * otherwise they store it, emit the field's own signal and then changed(). Opening, closing and
 * toasts go through these setters. Sizes are computed afresh on each call from the settings, the
 * store and the source callbacks, so whoever keeps a size must listen for changes in all of these.
 * The gaze is derived from the same sizes, and its fields are written without a signal.
 */
#include "app/NotchModel.h"

#include "model/Store.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>

namespace {

struct TabName {
    NotchModel::Tab tab;
    const char* raw;
};

// One table gives the order of allTabs() and the names in both directions. A tab left out of it is
// missing from the list and has an empty name.
constexpr TabName tabNames[] = {
    {NotchModel::Tab::today, "today"},
    {NotchModel::Tab::media, "media"},
    {NotchModel::Tab::backdrop, "backdrop"},
    {NotchModel::Tab::reminders, "reminders"},
    {NotchModel::Tab::affirmations, "affirmations"},
    {NotchModel::Tab::shelf, "shelf"},
    {NotchModel::Tab::notes, "notes"},
    {NotchModel::Tab::record, "record"},
    {NotchModel::Tab::snap, "snap"},
    {NotchModel::Tab::meetings, "meetings"},
    {NotchModel::Tab::usage, "usage"},
    {NotchModel::Tab::ai, "ai"},
    {NotchModel::Tab::disk, "disk"},
    {NotchModel::Tab::displays, "displays"},
    {NotchModel::Tab::stats, "stats"},
    {NotchModel::Tab::clipboard, "clipboard"},
    {NotchModel::Tab::passwords, "passwords"},
    {NotchModel::Tab::message, "message"},
    {NotchModel::Tab::n2n, "n2n"},
    {NotchModel::Tab::prompter, "prompter"},
    {NotchModel::Tab::settings, "settings"},
};

// Tabs whose page the user is working in: opening by hover never leaves
// them for Media.
bool keepsItsTab(NotchModel::Tab tab) {
    using Tab = NotchModel::Tab;
    return tab == Tab::prompter || tab == Tab::record || tab == Tab::meetings || tab == Tab::n2n ||
           tab == Tab::passwords || tab == Tab::settings;
}

bool showsMessageFor(const Preferences& s) {
    if (!s.messageOn)
        return false;
    // Only spaces and tabs count as blank; a text of line breaks shows.
    for (const QChar c : s.messageText) {
        if (c != u' ' && c != u'\t')
            return true;
    }
    return false;
}

} // namespace

const QList<NotchModel::Tab>& NotchModel::allTabs() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QList<Tab> tabs = [] {
        QList<Tab> list;
        for (const TabName& t : tabNames)
            list.append(t.tab);
        return list;
    }();
    return tabs;
}

QString NotchModel::tabRaw(Tab tab) {
    for (const TabName& t : tabNames) {
        if (t.tab == tab)
            return QString::fromLatin1(t.raw);
    }
    return {};
}

std::optional<NotchModel::Tab> NotchModel::tabFromRaw(QStringView raw) {
    for (const TabName& t : tabNames) {
        // The comparison is exact and case-sensitive: "media" is found, "Media" gives nothing.
        if (raw == QLatin1StringView(t.raw))
            return t.tab;
    }
    return std::nullopt;
}

NotchModel::NotchModel(Store& store, const NotchMetrics& metrics, const Clock& clock, Sources sources,
                       QObject* parent)
    : QObject(parent), store_(store), clock_(clock), sources_(std::move(sources)), metrics_(metrics) {
    const Preferences settings = store_.settings();
    // Taken as saved, without clamping. expandedSize() clamps it on every read, so the result
    // follows the current screen frame.
    prompterSize_ = QSizeF(settings.prompterWidth, settings.prompterHeight);

    toastTimer_.setSingleShot(true);
    // A coarse timer may fire some percent early, and expireToast() would then have to wait a
    // second time.
    toastTimer_.setTimerType(Qt::PreciseTimer);
    connect(&toastTimer_, &QTimer::timeout, this, &NotchModel::expireToast);
}

NotchModel::~NotchModel() = default;

void NotchModel::setSources(Sources sources) {
    // Signals on every call, as the new sources are not compared with the old ones.
    sources_ = std::move(sources);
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

// The value is stored before the signals, so a slot already reads the new state. A slot that sets
// the same value again stops at the comparison, which keeps such a loop from running on.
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
    // QSizeF compares with a tolerance, so a difference of rounding size counts as equal and emits
    // nothing.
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
    // Repeating the text that is already shown emits no signal, but it still moves the expiry, so
    // the toast stays for the full time again.
    toastTimer_.stop();
    setToast(text);
    toastExpiry_ = clock_.now().addMSecs(qint64(toastSeconds * 1000.0));
    toastTimer_.start(int(toastSeconds * 1000.0));
}

void NotchModel::expireToast() {
    // The toast may have been cleared through setToast(), which leaves the timer running.
    if (!toast_)
        return;
    // The clock decides, not the timer. Waits are capped at a minute, which also keeps the value
    // within an int: with 90,000 ms left the timer runs for 60,000 and then for the remaining
    // 30,000.
    const qint64 left = clock_.now().msecsTo(toastExpiry_);
    if (left > 0) {
        // Woken early (or the clock is a test's): wait for the rest.
        if (!toastTimer_.isActive())
            toastTimer_.start(int(std::min<qint64>(left, 60'000)));
        return;
    }
    // Needed when this is called directly, with the clock already past the expiry and the timer
    // still pending.
    toastTimer_.stop();
    setToast(std::nullopt);
}

// MARK: open and close

void NotchModel::expand(std::optional<Tab> tab) {
    std::optional<Tab> target = tab;
    // Media is chosen only when a closed notch opens without a requested tab while music plays,
    // and no open task or working page would be lost. An open notch keeps its tab.
    if (!target && !expanded_ && read(sources_.musicPlaying) && !keepsItsTab(tab_) && !detailTaskID_)
        target = Tab::media;
    // The tab is set before the notch opens, so slots on expandedChanged see the final page and
    // its size. Going to a tab other than Today drops the open task; without a target both stay.
    if (target) {
        setTab(*target);
        if (*target != Tab::today)
            setDetailTaskID(std::nullopt);
    }
    setExpanded(true);
}

void NotchModel::collapse() {
    // A notch that is already closed returns here, so suppressHover_ is left as it was.
    if (!expanded_)
        return;
    setExpanded(false);
    suppressHover_ = true;
}

void NotchModel::toggle(Tab tab) {
    // Open on another tab, the notch switches to the requested one and stays open.
    if (expanded_ && tab_ == tab)
        collapse();
    else
        expand(tab);
}

// MARK: sizes

NotchModel::Activity NotchModel::recorderActivity() const {
    // A source that is not set reads as idle.
    return sources_.recorder ? sources_.recorder() : Activity::idle;
}

NotchModel::Activity NotchModel::transcriberActivity() const {
    return sources_.transcriber ? sources_.transcriber() : Activity::idle;
}

// The banners stack, so their heights add up while the widest sets the width. A message (30 by
// 460), a due reminder (40 by 400) and a toast (32 by 300) together give a height of 102 and a
// width of 460.
NotchModel::Peek NotchModel::peekSize() const {
    const Preferences s = store_.settings();
    Peek peek;
    auto add = [&peek](double height, double width) {
        peek.height += height;
        peek.width = std::max(peek.width, width);
    };
    if (showsMessageFor(s))
        add(30, 460);
    // The line is fetched once and passed on to be measured, so the size belongs to this very
    // text. Without a measuring source the banner adds nothing.
    if (const std::optional<QString> line = sources_.affirmation ? sources_.affirmation() : std::nullopt) {
        if (s.affirmationStyle == QLatin1StringView("led")) {
            add(30, 460);
        } else {
            const QSizeF banner =
                sources_.affirmationBannerSize ? sources_.affirmationBannerSize(*line) : QSizeF(0, 0);
            add(banner.height(), banner.width());
        }
    }
    // The same condition as showsLyrics(), as the captions below repeat showsCaptions(). Change
    // both sides together, or the strip reserves room for a row that is not shown.
    if (s.lyricsInNotch && read(sources_.musicPlaying) && read(sources_.lyricsHaveLines))
        add(28, 440);
    if (read(sources_.reminderDue))
        add(40, 400);
    if (toast_)
        add(32, 300);
    if (read(sources_.lockPromptShown))
        add(118, 260);
    if (recorderActivity() != Activity::idle)
        add(40, 320);
    if (read(sources_.callOffered))
        add(40, 440);
    if (transcriberActivity() == Activity::live && s.meetingCaptions)
        add(30, 520);
    return peek;
}

// The order is a ranking and the first match wins, even over a wider one: a loaded track gives 44
// although keep-awake, further down, would give 50.
double NotchModel::wingWidth() const {
    if (recorderActivity() == Activity::live)
        return 84;
    if (transcriberActivity() == Activity::live)
        return 84;
    if (!store_.pomodoro().isIdle())
        return 92;
    if (store_.runningTask())
        return 80;
    if (read(sources_.roomTimerShown))
        return 80;
    if (read(sources_.trackLoaded))
        return 44;
    if (read(sources_.backdropShowsInNotch))
        return 44;
    if (read(sources_.keepAwakeOn))
        return 50;
    // The count is tested as well, so a shelf emptied right after an addition opens no wing.
    if (read(sources_.shelfJustAdded) && sources_.shelfItemCount && sources_.shelfItemCount() >= 1)
        return 40;
    return 0;
}

QSizeF NotchModel::collapsedSize() const {
    const Peek peek = peekSize();
    // The wing counts once for each side. With metrics of 200 by 32 and a wing of 84 the strip is
    // 368 wide: a toast of 300 fits within that, while a message of 460 widens it to 460 and makes
    // it 62 high.
    return QSizeF(std::max(metrics_.width + 2 * wingWidth(), peek.width), metrics_.height + peek.height);
}

QSizeF NotchModel::expandedSize() const {
    if (tab_ == Tab::prompter)
        return clampPaneSize(prompterSize_);
    if (tab_ == Tab::n2n && n2nWide_)
        return clampPaneSize(QSizeF(1000, 580));
    return QSizeF(760, 440);
}

QSizeF NotchModel::panelSize() const {
    return expanded_ ? expandedSize() : collapsedSize();
}

bool NotchModel::isRoomy() const {
    const QSizeF size = panelSize();
    // The limits equal the standard open size, so the tabs of fixed size pass when open, while a
    // prompter pane made smaller in either direction does not.
    return size.width() >= 760 && size.height() >= 440;
}

bool NotchModel::showsMessage() const {
    return showsMessageFor(store_.settings());
}

bool NotchModel::showsLyrics() const {
    return store_.settings().lyricsInNotch && read(sources_.musicPlaying) && read(sources_.lyricsHaveLines);
}

bool NotchModel::showsCaptions() const {
    return transcriberActivity() == Activity::live && store_.settings().meetingCaptions;
}

// On a screen of 1280 by 720 the caps are 1240 and 612, so a request for 1400 by 200 becomes 1240
// by 220. Without a screen frame the fixed caps of 1400 and 860 apply.
QSizeF NotchModel::clampPaneSize(const QSizeF& requested) const {
    double widthCap = 1400;
    double heightCap = 860;
    if (screenFrame_ != QRectF()) {
        widthCap = std::min(screenFrame_.width() - 40, 1400.0);
        heightCap = std::min(screenFrame_.height() * 0.85, 860.0);
    }
    // The cap wins over the floor on very small screens.
    return QSizeF(std::min(widthCap, std::max(520.0, requested.width())),
                  std::min(heightCap, std::max(220.0, requested.height())));
}

void NotchModel::commitPrompterSize() {
    // The clamped size goes to the model and to the settings alike, so a pane cut down for a small
    // screen is also saved at that smaller size.
    const QSizeF size = clampPaneSize(prompterSize_);
    setPrompterSize(size);
    store_.updateSettings([&](Preferences& p) { p.prompterWidth = size.width(); });
    store_.updateSettings([&](Preferences& p) { p.prompterHeight = size.height(); });
}

// MARK: gaze

void NotchModel::updateLook(const QPointF& pointer) {
    // Leaves the last gaze and side as they were.
    if (!store_.settings().showJorv || screenFrame_ == QRectF())
        return;
    const double midX = screenFrame_.center().x();
    // Within 40 of the centre the side is kept, so a pointer wavering around the middle does not
    // make it flip. The side is settled first because the collapsed anchor below depends on it.
    if (pointer.x() < midX - 40)
        jorvSide_ = Side::left;
    else if (pointer.x() > midX + 40)
        jorvSide_ = Side::right;

    double anchorX = 0;
    // An open panel 760 wide puts the anchor 320 left of the centre, whichever side is set. A
    // collapsed strip 240 wide puts it 144 from the centre, on the chosen side.
    if (expanded_) {
        anchorX = midX - expandedSize().width() / 2 + 60;
    } else {
        const double half = collapsedSize().width() / 2 + 24;
        anchorX = jorvSide_ == Side::left ? midX - half : midX + half;
    }
    const double anchorY = screenFrame_.top() + metrics_.height / 2;

    const double dx = pointer.x() - anchorX;
    const double dy = pointer.y() - anchorY; // already pointing down
    const double distance = std::hypot(dx, dy);
    jorvNear_ = distance < 320;
    // Avoids a jittery direction right at the anchor; the near flag has already been set.
    if (distance < 1) {
        look_ = QPointF(0, 0);
        return;
    }
    // From 60 outwards the gaze has length 1, and closer in it shrinks with the distance: an
    // offset of (300, 400) gives (0.6, 0.8), while (30, 0) gives (0.5, 0).
    const double d = std::max(distance, 60.0);
    look_ = QPointF(dx / d, dy / d);
}
