/*
 * Runs the meetings tab, which shows one of three pages in a stack: the live meeting, one saved
 * meeting, or the overview with its cards and list. Signals from the transcriber, the store and
 * the settings lead to choose(), which picks the page from their current state and rebuilds the
 * overview when that is the one. Single additions, changes and removals instead patch the list in
 * place where they can, and fall back to choose() where they can't. That patching relies on rows_,
 * the rows' layout and the store's list sharing the same indexes.
 */
#include "meetings/MeetingsPages.h"

#include "meetings/MeetingsPieces.h"
#include "model/SettingsWatch.h"
#include "model/Store.h"
#include "platform/Clock.h"
#include "ui/Format.h"
#include "ui/Label.h"
#include "ui/Motion.h"
#include "ui/Paint.h"
#include "ui/SymbolView.h"
#include "ui/Theme.h"

#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

using namespace meetingsPieces;

namespace {

// A switch row of the options card.
QWidget* toggleRow(const QString& title, bool on, bool enabled, std::function<void(bool)> changed,
                   const QString& tip = {}) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(textLabel(title, {Theme::type::body, Theme::text}));
    h->addStretch();
    auto* toggle = new ToggleSwitch;
    toggle->setTint(Theme::brightGreen);
    toggle->setChecked(on);
    toggle->setEnabled(enabled);
    // clicked comes from the user and not from setChecked(), so giving the switch its starting
    // state doesn't write a setting.
    QObject::connect(toggle, &QAbstractButton::clicked, row, [changed](bool value) { changed(value); });
    h->addWidget(toggle);
    row->setToolTip(tip);
    return row;
}

// `w`, laid out anew, moves on springSnappy from where it stood at `wasY`
// into its place.
void moveFrom(QWidget* w, int wasY) {
    // Nothing to animate if it hasn't moved, and a height of zero would divide by zero below.
    if (w->height() <= 0 || w->y() == wasY)
        return;
    ViewTransition move;
    // Full opacity from the start, so the widget slides without fading in.
    move.opacity = 1.0;
    // The offset is a share of the widget's own height. A row 42 high that moves from y 44 to y 0
    // gets 44 / 42, about 1.05: it starts just over one height below its new place.
    move.offset = QPointF(0, double(wasY - w->y()) / w->height());
    transitions::arrive(w, move);
}

// How the delete button comes and goes with the pointer: a fade on springQuick.
ViewTransition hoverFade() {
    ViewTransition t;
    t.timing = ViewTransition::Timing::quick;
    return t;
}

// One saved meeting in the list: the delete button and the ground show
// while the pointer is over it, easing in and out on springQuick.
class MeetingRow : public PressButton {
public:
    MeetingRow(std::function<void()> open, QWidget* parent = nullptr)
        : PressButton(std::move(open), parent) {}
    // Set by meetingRow() once the button exists; until then it is null, hence the checks below.
    // The row's layout gives it its parent, so the row doesn't delete it itself.
    QWidget* trash = nullptr;

protected:
    void enterEvent(QEnterEvent* event) override {
        PressButton::enterEvent(event);
        // isHidden() asks about the button's own flag, not whether its parents are on screen, so
        // entering twice doesn't restart the fade.
        if (trash && trash->isHidden()) {
            trash->show();
            transitions::arrive(trash, hoverFade());
        }
    }
    void leaveEvent(QEvent* event) override {
        PressButton::leaveEvent(event);
        if (trash && !trash->isHidden()) {
            // The fade has to be started before hide(), while the button still shows. A row that
            // is itself off screen just hides it.
            if (isVisible())
                transitions::leave(trash, hoverFade());
            trash->hide();
        }
    }
    void paintEvent(QPaintEvent*) override {
        // Clamped so the ground's alpha stays between 0 and 0.07 even if the hover amount runs
        // past its ends; halfway in, it is 0.035.
        const double h = std::clamp(hoverAmount(), 0.0, 1.0);
        if (h <= 0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(whiteAt(0.07 * h));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

} // namespace

// MARK: Meetings tab

MeetingsView::MeetingsView(Store& store, MeetingStore& meetings, MeetingTranscriber& transcriber,
                           const MeetingPageHooks& hooks, QWidget* parent)
    : QWidget(parent), store_(store), meetings_(meetings), transcriber_(transcriber), hooks_(hooks),
      stack_(new QStackedLayout(this)) {
    // The overview is an empty shell here: rebuildOverview() fills its two columns and casts its
    // layout back to QHBoxLayout, so the layout must stay of that type.
    overview_ = new QWidget(this);
    auto* h = new QHBoxLayout(overview_);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(14);
    stack_->addWidget(overview_);
    // Made once and kept for the life of the tab, unlike a meeting's page, which choose() makes
    // for each meeting opened.
    live_ = new LiveMeetingView(transcriber_, hooks_, this);
    stack_->addWidget(live_);
    connect(&transcriber_, &MeetingTranscriber::changed, this, &MeetingsView::choose);
    connect(&meetings_, &MeetingStore::openIDChanged, this, &MeetingsView::choose);
    connect(&meetings_, &MeetingStore::meetingAdded, this, &MeetingsView::meetingAdded);
    connect(&meetings_, &MeetingStore::meetingChanged, this, &MeetingsView::meetingChanged);
    connect(&meetings_, &MeetingStore::meetingRemoved, this, &MeetingsView::meetingRemoved);
    // The overview shows the meeting options and the hot key.
    watchSettings(
        store_, this,
        [](const Preferences& p) {
            // These are the settings the start and options cards are drawn from. The shortcuts are
            // among them because the key cap's text is read only while the start card is being
            // built.
            return std::tuple(p.meetingLanguage, p.meetingOffer, p.meetingCaptions, p.meetingEchoCancel,
                              p.meetingSummaries, p.shortcuts);
        },
        [this] { choose(); });
    // No signal has come yet, so the first page is picked by hand.
    choose();
}

void MeetingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Asked again each time the tab is shown, since the summaries switch on the options card is
    // enabled by the answer.
    transcriber_.refreshModelAvailability();
}

namespace {

// How each page comes and goes, all on springSnappy: the live page by the
// blur-replace from below, a meeting's page from the trailing edge, the
// overview from the leading edge.
ViewTransition pageTransition(MeetingsView::Page page, bool arriving) {
    // The two slides mirror each other, so opening a meeting and going back read as moves in
    // opposite directions. Only the live page needs to know whether it is arriving or leaving.
    switch (page) {
    case MeetingsView::Page::live:
        return motion::blurReplaceDownUp(arriving);
    case MeetingsView::Page::detail:
        return ViewTransition::slide(Qt::RightEdge);
    case MeetingsView::Page::overview:
        break;
    }
    return ViewTransition::slide(Qt::LeftEdge);
}

} // namespace

// Safe to call at any time and as often as signals arrive: the page follows from the current state
// alone, and nothing is animated unless the page really changes.
void MeetingsView::choose() {
    const Page before = page_;
    QWidget* shown = stack_->currentWidget();
    const auto open = meetings_.openID();
    // Any phase but idle wins, even over an open meeting. An open id whose meeting is no longer in
    // the store falls through to the overview.
    if (transcriber_.phase().kind != MeetingTranscriber::Phase::Kind::idle)
        page_ = Page::live;
    else if (open && meetings_.meeting(open))
        page_ = Page::detail;
    else
        page_ = Page::overview;
    // Another meeting's page is a page of its own.
    const bool freshDetail = page_ == Page::detail && (!detail_ || detail_->id() != *open);
    const bool switching = page_ != before || freshDetail;
    // The page that goes is caught as it was before anything changes.
    if (switching && shown && isVisible())
        transitions::leave(shown, pageTransition(before, false));
    QWidget* next = overview_;
    if (page_ == Page::live) {
        next = live_;
    } else if (page_ == Page::detail) {
        if (freshDetail) {
            // Deleted later, as this call may have come from a signal handled inside that page. A
            // meeting's page also stays in the stack while another page shows, so reopening the
            // same meeting reuses it.
            if (detail_)
                detail_->deleteLater();
            detail_ = new MeetingDetailView(meetings_, transcriber_, hooks_, *open, this);
            stack_->addWidget(detail_);
        }
        next = detail_;
    } else {
        // Done even when the overview was already showing, which is how a changed setting,
        // download or summary state reaches its cards.
        rebuildOverview();
    }
    stack_->setCurrentWidget(next);
    if (switching && isVisible()) {
        // The new page needs its final geometry before its arrival is animated.
        motion::settleLayouts(this);
        transitions::arrive(next, pageTransition(page_, true));
    }
}

void MeetingsView::rebuildOverview() {
    // The download card coming or going on the overview on screen drops in
    // from the top (or goes back up) while the options card moves to its
    // new place, on springSnappy.
    const bool onScreen = isVisible() && stack_->currentWidget() == overview_;
    // The old state has to be read before anything is cleared: whether a card was there, and where
    // the options card stood.
    const bool hadCard = downloadCard_;
    const bool hasCard = transcriber_.download().has_value();
    const bool moving = onScreen && hadCard != hasCard;
    const int optionsWas = optionsCard_ ? optionsCard_->y() : 0;
    // Must come before clear() below, which hides the card and takes it out of the page.
    if (moving && hadCard)
        transitions::leave(downloadCard_, ViewTransition::slide(Qt::TopEdge));
    auto* h = static_cast<QHBoxLayout*>(overview_->layout());
    // Null tells the row handlers that there is no list to patch. meetingsColumn() sets it again
    // only if there are meetings.
    rowsLayout_ = nullptr;
    rows_.clear();
    // The left column stays, so a card leaving it moves on among its new contents.
    if (!left_) {
        left_ = new QWidget(overview_);
        left_->setFixedWidth(320);
        auto* lv = new QVBoxLayout(left_);
        lv->setContentsMargins(0, 0, 0, 0);
        lv->setSpacing(12);
        h->addWidget(left_, 0, Qt::AlignTop);
    }
    auto* lv = static_cast<QVBoxLayout*>(left_->layout());
    // Empties the column of its cards and its stretch; the column widget and its layout stay.
    clear(lv);
    if (right_) {
        // The right column is made anew each time. The old one is only deleted later, so it is
        // taken out and hidden now to keep it from showing beside the new one.
        h->removeWidget(right_);
        right_->hide();
        right_->setParent(nullptr);
        right_->deleteLater();
    }
    lv->addWidget(startCard());
    // The old card may still be waiting for deletion, in which case the pointer isn't null yet.
    // Left alone, it would count as a card in the next rebuild.
    downloadCard_ = nullptr;
    if (const auto download = transcriber_.download()) {
        downloadCard_ = new Card(12, new LanguageDownloadPrompt(transcriber_, *download, false));
        downloadCard_->setObjectName(QStringLiteral("downloadCard"));
        lv->addWidget(downloadCard_);
    }
    optionsCard_ = optionsCard();
    lv->addWidget(optionsCard_);
    lv->addStretch();
    right_ = meetingsColumn();
    h->addWidget(right_, 1);
    // Without a card coming or going, the layouts can settle in their own time.
    if (!moving)
        return;
    // Shown now rather than on the layout's queued call, so they are laid
    // out and drawn for the motion.
    for (int i = 0; i < lv->count(); ++i)
        if (QWidget* w = lv->itemAt(i)->widget())
            w->show();
    right_->show();
    motion::settleLayouts(this);
    if (hasCard)
        transitions::arrive(downloadCard_, ViewTransition::slide(Qt::TopEdge));
    // Works only after settleLayouts(), as it compares the old y with the card's new one. With the
    // download card arriving, the new y is larger and the options card starts above its place and
    // moves down.
    moveFrom(optionsCard_, optionsWas);
}

QWidget* MeetingsView::startCard() {
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    // The closures outlive this function, so they take a pointer to the transcriber rather than
    // the local names.
    MeetingTranscriber* tr = &transcriber_;
    v->addWidget(meetingButton(QStringLiteral("Transcribe a meeting"), QStringLiteral("waveform"),
                               meetingTeal(), 38, 13.5, [tr] { tr->start(tr->detectCall(true)); }));
    auto* language = new QWidget;
    auto* lh = new QHBoxLayout(language);
    lh->setContentsMargins(0, 0, 0, 0);
    lh->setSpacing(6);
    lh->addWidget(textLabel(QStringLiteral("Language"), {Theme::type::body, whiteAt(0.6)}));
    lh->addStretch();
    Store* store = &store_;
    lh->addWidget(new LanguageMenu(
        transcriber_, transcriber_.languageForNextMeeting(), false, [tr, store](const QString& id) {
            // Picking the default language clears the choice for the next meeting instead of
            // storing it. With a default of A, picking A passes nullopt and picking B passes B.
            tr->setNextLanguage(id == store->settings().meetingLanguage ? std::nullopt
                                                                        : std::optional<QString>(id));
        }));
    language->setToolTip(QStringLiteral("Language for this meeting. Pick a mixed model for calls that switch "
                                        "languages."));
    v->addWidget(language);
    auto* info = new QHBoxLayout;
    info->setSpacing(6);
    info->addWidget(
        textLabel(QStringLiteral("Your mic is \u201CYou\u201D, your computer's audio is \u201CThem\u201D. "
                                 "Nothing leaves this computer."),
                  {Theme::type::small, whiteAt(0.45), true}),
        1);
    info->addSpacing(4);
    // The hook is optional; without it the cap shows a fixed text.
    info->addWidget(new KeyCap(hooks_.hotKeyLabel ? hooks_.hotKeyLabel() : QStringLiteral("Ctrl+Alt+M")));
    v->addLayout(info);
    return new Card(14, content);
}

QWidget* MeetingsView::optionsCard() {
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(9);
    v->addWidget(new SectionLabel(QStringLiteral("Options")));
    const Preferences p = store_.settings();
    Store* store = &store_;
    // Each edit starts from the settings as they are at the click, not from the snapshot p.
    // Writing p back would undo any change made since the card was built.
    auto set = [store](std::function<void(Preferences&)> edit) {
        Preferences next = store->settings();
        edit(next);
        store->setSettings(next);
    };
    auto* language = new QHBoxLayout;
    language->addWidget(textLabel(QStringLiteral("Default language"), {Theme::type::body, Theme::text}));
    language->addStretch();
    language->addWidget(new LanguageMenu(transcriber_, p.meetingLanguage, false, [set](const QString& id) {
        set([id](Preferences& q) { q.meetingLanguage = id; });
    }));
    v->addLayout(language);
    v->addWidget(toggleRow(QStringLiteral("Offer when a call starts"), p.meetingOffer, true,
                           [set](bool on) { set([on](Preferences& q) { q.meetingOffer = on; }); }));
    v->addWidget(toggleRow(QStringLiteral("Live captions under the notch"), p.meetingCaptions, true,
                           [set](bool on) { set([on](Preferences& q) { q.meetingCaptions = on; }); }));
    v->addWidget(toggleRow(
        QStringLiteral("Echo cancellation"), p.meetingEchoCancel, true,
        [set](bool on) { set([on](Preferences& q) { q.meetingEchoCancel = on; }); },
        QStringLiteral("Keeps the other side out of \u201CYou\u201D when you're not wearing headphones")));
    // The switch keeps showing the stored choice while summaries are unavailable; it just can't be
    // changed then.
    v->addWidget(toggleRow(QStringLiteral("Summarize when it ends"), p.meetingSummaries,
                           transcriber_.summariesAvailable(),
                           [set](bool on) { set([on](Preferences& q) { q.meetingSummaries = on; }); }));
    if (const auto reason = transcriber_.summariesUnavailableHint())
        v->addWidget(textLabel(*reason, {Theme::type::small, whiteAt(0.4), true}));
    // 320 less 12 on both sides leaves 296, so the card comes out as wide as the column.
    content->setFixedWidth(320 - 2 * 12); // the column's width inside the card's padding
    return new Card(12, content);
}

QWidget* MeetingsView::meetingsColumn() {
    auto* column = new QWidget;
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    v->addWidget(new SectionLabel(QStringLiteral("Meetings")));
    const QList<Meeting> list = meetings_.meetings();
    // rowsLayout_ stays null here, so the first meeting to arrive takes the way through choose(),
    // which replaces these words with a list.
    if (list.isEmpty()) {
        v->addWidget(textLabel(
            QStringLiteral("Join a Meet, Zoom or Teams call and tallyo will offer to take notes. When "
                           "it ends you get a transcript, a summary and action items you can send to "
                           "Today."),
            {Theme::TextStyle{11.5, QFont::Normal}, whiteAt(0.45), true}));
        v->addStretch();
        return column;
    }
    auto* scroll = quietScrollArea(column);
    auto* rows = new QWidget;
    rows->setAutoFillBackground(false);
    auto* rv = new QVBoxLayout(rows);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->setSpacing(2);
    rowsLayout_ = rv;
    rows_.clear();
    for (const Meeting& m : list) {
        QWidget* row = meetingRow(m);
        // Appended in step with the layout, so row i of rows_ is also item i of the layout. The
        // row handlers depend on this.
        rows_.append(row);
        rv->addWidget(row);
    }
    // The stretch comes after the rows and must stay last. With three rows it is item 3, so
    // inserting a row at 3 puts it after the rows and before the stretch.
    rv->addStretch();
    scroll->setWidget(rows);
    v->addWidget(scroll, 1);
    return column;
}

QWidget* MeetingsView::meetingRow(const Meeting& m) {
    const QDateTime now = hooks_.clock ? hooks_.clock->now() : QDateTime::currentDateTimeUtc();
    MeetingStore* meetings = &meetings_;
    {
        // Copied, since the closures below outlive the reference m.
        const QUuid id = m.id;
        // Opening only sets the open id in the store; its openIDChanged signal then brings
        // choose() to the meeting's page.
        auto* row = new MeetingRow([meetings, id] { meetings->setOpenID(id); });
        row->setObjectName(QStringLiteral("meetingRow"));
        row->setFixedHeight(42);
        row->setCursor(Qt::PointingHandCursor);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(8, 0, 8, 0);
        h->setSpacing(10);
        SymbolView* icon = symbolView(QStringLiteral("waveform"), 12, QFont::DemiBold, meetingTeal());
        icon->setObjectName(QStringLiteral("meetingIcon"));
        // It pulses while the meeting's notes are being written.
        icon->setPulsing(transcriber_.summarizing().contains(id));
        h->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = textLabel(m.title, {Theme::TextStyle{12.5, QFont::Medium}, Theme::text});
        title->setMinimumWidth(40);
        // Cut to 320 pixels with an ellipsis, measured in the label's own font, so a long title
        // can't widen the row. The small minimum width lets the layout narrow it further.
        title->setText(QFontMetrics(title->font()).elidedText(m.title, Qt::ElideRight, 320));
        texts->addWidget(title);
        // A meeting without an end is measured up to now. The difference is in milliseconds, so
        // 90000 becomes 90.0 seconds for formatDuration().
        const QString when = QLocale().toString(m.start.toLocalTime(), QStringLiteral("ddd d MMM")) + u' ' +
                             formatClock(m.start) + QStringLiteral(" \u00B7 ") +
                             formatDuration(double(m.start.msecsTo(m.end.value_or(now))) / 1000.0);
        texts->addWidget(textLabel(when, {Theme::type::footnote, whiteAt(0.4)}));
        h->addLayout(texts, 1);
        if (!m.actionItems.isEmpty())
            h->addWidget(textLabel(QString::number(m.actionItems.size()) + QStringLiteral(" to-do"),
                                   {Theme::type::footnoteSemibold, Theme::orange}));
        // Removes the meeting from the store only. The row itself goes when the store's
        // meetingRemoved signal arrives.
        auto* trash = new IconButton(QStringLiteral("trash"), false, Qt::white, 10.5,
                                     QStringLiteral("Delete"), 26, [meetings, id] { meetings->remove(id); });
        trash->setObjectName(QStringLiteral("delete"));
        // Hidden explicitly, because MeetingRow shows it on entering only if it finds it hidden.
        trash->hide();
        row->trash = trash;
        h->addWidget(trash);
        // Inside a button a label would take the button's text colour.
        for (QLabel* label : row->findChildren<QLabel*>())
            label->setForegroundRole(QPalette::WindowText);
        return row;
    }
}

namespace {

// Out of the list at once; deleted once the event that asked for it (a click
// on its delete button, maybe) has run.
void dropRow(QWidget* row) {
    // The list holds guarded pointers, which read as null if a row has been destroyed elsewhere.
    if (!row)
        return;
    row->hide();
    // Losing its parent also takes the row out of its layout, so the indexes of the rows after it
    // are right again at once.
    row->setParent(nullptr);
    row->deleteLater();
}

} // namespace

// The overview's rows follow the store one meeting at a time; the other pages
// are chosen again, which opens a meeting that just arrived under the open id.
void MeetingsView::meetingAdded(const QUuid& id, int index) {
    const auto m = meetings_.meeting(id);
    // Patching needs the overview on show, no open meeting and a list to patch. An index equal to
    // the row count is fine and appends.
    if (page_ != Page::overview || meetings_.openID() || !rowsLayout_ || !m || index < 0 ||
        index > rows_.size())
        return choose();
    QWidget* row = meetingRow(*m);
    rows_.insert(index, row);
    rowsLayout_->insertWidget(index, row);
}

void MeetingsView::meetingChanged(const QUuid& id) {
    // Nothing to do elsewhere: choose() rebuilds the overview when it comes back, and without a
    // list there is no row to replace.
    if (page_ != Page::overview || !rowsLayout_)
        return;
    const auto list = meetings_.meetings();
    const auto at = std::find_if(list.begin(), list.end(), [&](const Meeting& m) { return m.id == id; });
    const int index = int(at - list.begin());
    // A meeting missing from the store's list, or a list longer than the rows, means the two are
    // out of step, so everything is rebuilt.
    if (at == list.end() || index >= rows_.size())
        return choose();
    QWidget* row = meetingRow(*at);
    // The new row goes in at the index and pushes the old one down by one; dropping the old one
    // then restores the count. The changed row is built whole, not updated label by label.
    rowsLayout_->insertWidget(index, row);
    dropRow(rows_[index]);
    rows_[index] = row;
}

void MeetingsView::meetingRemoved(const QUuid&, int index) {
    // The last one leaves the list's empty words in its place.
    if (page_ != Page::overview || !rowsLayout_ || meetings_.meetings().isEmpty() || index < 0 ||
        index >= rows_.size())
        return choose();
    // Taken out first, so from here rows_[index] is the row that stood below it.
    QWidget* gone = rows_.takeAt(index);
    if (!isVisible())
        return dropRow(gone);
    // The row fades where it stood while the ones below it move up into
    // its place, all on springSnappy.
    QHash<QWidget*, int> before;
    // Only the rows after the gap can move, so only their old positions are kept. This must happen
    // before the layout runs again.
    for (qsizetype i = index; i < rows_.size(); ++i)
        before.insert(rows_[i], rows_[i]->y());
    // Started before dropRow(), which hides the row and takes it from the page.
    transitions::leave(gone, ViewTransition{});
    dropRow(gone);
    // Lays the rows out now instead of on a later event, so that y() in moveFrom() is already the
    // new position.
    rowsLayout_->activate();
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        moveFrom(it.key(), it.value());
}
