/*
 * Shows one stored meeting with its title, summary, action items and transcript, and offers
 * copying, export and deletion. The page keeps the meeting's id and no copy of the meeting, so
 * button handlers and refresh() look it up in the store again and cope with its being gone. Edits
 * go to the store or the transcriber, and their signals lead back to refresh(), which discards the
 * content area and builds it anew. The header widgets persist; refresh() changes just their text.
 */
#include "meetings/MeetingsPages.h"

#include "meetings/MeetingsPieces.h"
#include "model/Store.h"
#include "platform/Clock.h"
#include "platform/LanguageModel.h"
#include "ui/Format.h"
#include "ui/Label.h"
#include "ui/Paint.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace meetingsPieces;

namespace {

QString dateAndTime(const QDateTime& start) {
    const QLocale locale;
    // The calendar day is taken in local time: a meeting that starts at 23:30 UTC falls on the
    // next day for a user two hours ahead.
    const QDateTime local = start.toLocalTime();
    return locale.toString(local.date(), QLocale::ShortFormat) + u' ' + formatClock(start);
}

} // namespace

// MARK: Detail page

MeetingDetailView::MeetingDetailView(MeetingStore& meetings, MeetingTranscriber& transcriber,
                                     const MeetingPageHooks& hooks, const QUuid& id, QWidget* parent)
    : QWidget(parent), meetings_(meetings), transcriber_(transcriber), hooks_(hooks), id_(id) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    // Going back means clearing the store's open id; this page does not close itself.
    header->addWidget(new IconButton(
        QStringLiteral("chevron.left"), false, Qt::white, 12.5, QStringLiteral("Back"), 26,
        [this] { meetings_.setOpenID(std::nullopt); }, this));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    title_ = titleField(this);
    // Typing renames the meeting on each edit. textEdited is not sent for setText(), so the text
    // set by refresh() does not trigger another rename.
    connect(title_, &QLineEdit::textEdited, this, [this](const QString& t) { meetings_.rename(id_, t); });
    titles->addWidget(title_);
    subtitle_ = textLabel({}, {Theme::type::small, whiteAt(0.4)}, this);
    titles->addWidget(subtitle_);
    header->addLayout(titles, 1);
    header->addWidget(new Chip(
        QStringLiteral("Copy"), QStringLiteral("doc.on.doc"), false, Qt::white,
        [this] {
            // Looked up at the time of the click, so the copy has the latest title and notes. If
            // the meeting has been deleted, nothing happens.
            const auto m = meetings_.meeting(id_);
            if (!m)
                return;
            if (hooks_.copyText)
                hooks_.copyText(
                    m->markdown(hooks_.clock ? hooks_.clock->now() : QDateTime::currentDateTimeUtc()));
            if (hooks_.toast)
                hooks_.toast(QStringLiteral("Notes copied as Markdown"));
        },
        this));
    header->addWidget(new Chip(
        QStringLiteral("Save .md"), QStringLiteral("square.and.arrow.down"), false, Qt::white,
        [this] {
            const auto m = meetings_.meeting(id_);
            if (!m)
                return;
            // The time passed in sets the length of a meeting that has no end yet. The file is
            // revealed just when the export returned a path.
            const auto path = meetings_.exportMarkdown(*m, hooks_.clock ? hooks_.clock->now()
                                                                        : QDateTime::currentDateTimeUtc());
            if (path && hooks_.reveal)
                hooks_.reveal(*path);
        },
        this));
    header->addWidget(new IconButton(
        QStringLiteral("trash"), false, Qt::white, 11, QStringLiteral("Delete meeting"), 26,
        [this] { meetings_.remove(id_); }, this));
    v->addLayout(header);
    auto* scroll = quietScrollArea(this);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    content_ = new QVBoxLayout(content);
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(12);
    // The scroll area takes ownership of the content widget, which was created without a parent.
    scroll->setWidget(content);
    v->addWidget(scroll, 1);
    // Only its own meeting's edits redraw it.
    connect(&meetings_, &MeetingStore::meetingChanged, this, [this](const QUuid& id) {
        if (id == id_)
            refresh();
    });
    // After a removal the lookup in refresh() is expected to find nothing, which leaves the
    // content area empty.
    connect(&meetings_, &MeetingStore::meetingRemoved, this, [this](const QUuid& id) {
        if (id == id_)
            refresh();
    });
    // This signal carries no meeting id, so any change in the transcriber redraws the page. It is
    // needed because whether a summary is running, or can be made at all, is known to the
    // transcriber.
    connect(&transcriber_, &MeetingTranscriber::changed, this, &MeetingDetailView::refresh);
    refresh();
}

void MeetingDetailView::refresh() {
    // Clearing comes before the lookup so that a deleted meeting does not leave its old summary
    // and buttons on screen.
    clear(content_);
    const auto m = meetings_.meeting(id_);
    if (!m)
        return;
    // Typing in progress is not overwritten; the stored title is put back on a refresh after the
    // field has lost focus.
    if (!title_->hasFocus())
        title_->setText(m->title);
    const QDateTime now = hooks_.clock ? hooks_.clock->now() : QDateTime::currentDateTimeUtc();
    // A meeting without an end is measured up to now, as of this refresh.
    QString subtitle = dateAndTime(m->start) + QStringLiteral(" \u00B7 ") +
                       formatDuration(double(m->start.msecsTo(m->end.value_or(now))) / 1000.0);
    if (m->app)
        subtitle += QStringLiteral(" \u00B7 ") + *m->app;
    subtitle_->setText(subtitle);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // Summary card.
    auto* summary = new QWidget;
    auto* sv = new QVBoxLayout(summary);
    sv->setContentsMargins(0, 0, 0, 0);
    sv->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->addWidget(new SectionLabel(QStringLiteral("Summary")));
    head->addStretch();
    const bool running = transcriber_.summarizing().contains(id_);
    // The buttons below capture a copy of the id and a plain pointer to the transcriber, so their
    // handlers do not go through this page. The transcriber must outlive them.
    const QUuid id = id_;
    MeetingTranscriber* tr = &transcriber_;
    // Summarizing again is offered when a summary exists, none is being made and the feature is
    // available.
    if (transcriber_.summariesAvailable() && m->summary && !running)
        head->addWidget(new IconButton(QStringLiteral("arrow.clockwise"), false, Qt::white, 10,
                                       QStringLiteral("Summarize again"), 26,
                                       [tr, id] { tr->makeNotes(id); }));
    sv->addLayout(head);
    // The order of these cases matters. A running summary hides the old one, and an existing
    // summary is shown even if new ones cannot be made. The reason for being unavailable appears
    // when there is no summary, and the Summarize button when there is no such reason either.
    if (running) {
        sv->addWidget(textLabel(QStringLiteral("Summarizing on this computer\u2026"),
                                {Theme::type::body, whiteAt(0.55)}));
        // The limit is turned into whole minutes, so 300 seconds would read as 5.
        sv->addWidget(textLabel(QStringLiteral("An answer that takes more than %1 minutes is given up")
                                    .arg(LanguageModel::answerDeadlineSeconds / 60),
                                {Theme::type::caption, whiteAt(0.4), true}));
    } else if (m->summary) {
        auto* text = textLabel(*m->summary, {Theme::TextStyle{12.5, QFont::Normal}, whiteAt(0.85), true});
        // Lets the user select and copy part of the summary with the mouse.
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        sv->addWidget(text);
    } else if (const auto reason = transcriber_.summariesUnavailableHint()) {
        sv->addWidget(textLabel(*reason, {Theme::type::body, whiteAt(0.45), true}));
    } else {
        auto* chip = new Chip(QStringLiteral("Summarize"), QStringLiteral("sparkles"), true, meetingTeal(),
                              [tr, id] { tr->makeNotes(id); });
        sv->addWidget(chip, 0, Qt::AlignLeft);
    }
    // The card's own padding would hold its content to its preferred width,
    // and a wrapping text prefers a narrow column.
    auto* summaryCard = new Card(Theme::card);
    summaryCard->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* inCard = new QHBoxLayout(summaryCard);
    inCard->setContentsMargins(12, 12, 12, 12);
    inCard->addWidget(summary, 1, Qt::AlignVCenter);
    row->addWidget(summaryCard, 1);
    // Without action items this column is left out and the summary card takes the full width.
    if (!m->actionItems.isEmpty()) {
        auto* items = new QWidget;
        auto* iv = new QVBoxLayout(items);
        iv->setContentsMargins(0, 0, 0, 0);
        iv->setSpacing(8);
        iv->addWidget(new SectionLabel(QStringLiteral("Action items")));
        for (const QString& item : m->actionItems) {
            // Items are recognised by their exact text, having no id of their own. Two items with
            // the same wording therefore both show as added once that text is in addedItems.
            const bool added = m->addedItems.contains(item);
            auto* r = new QHBoxLayout;
            r->setSpacing(8);
            r->addWidget(textLabel(item, {Theme::type::body, whiteAt(0.85), true}), 1);
            // The item text and the added flag are captured by value, because the loop variable
            // and the meeting copy are gone by the time of a click. An item already added keeps
            // its tick button, but pressing it does nothing.
            r->addWidget(new IconButton(
                added ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("plus.circle"), false,
                added ? Theme::mint : whiteAt(0.5), 13,
                added ? QStringLiteral("Added to Today") : QStringLiteral("Add to Today"), 22,
                [tr, id, item, added] {
                    if (!added)
                        tr->addToToday(item, id);
                }));
            iv->addLayout(r);
        }
        auto* card = new Card(12, items);
        // The width is fixed here, so the summary card, which has the stretch, absorbs changes in
        // the window's width.
        card->setFixedWidth(290);
        row->addWidget(card, 0, Qt::AlignTop);
    }
    content_->addLayout(row);
    auto* transcript = new SectionLabel(QStringLiteral("Transcript"));
    transcript->setContentsMargins(4, 0, 0, 0);
    content_->addWidget(transcript);
    // A stored meeting has no partial text, so an empty one is passed where the live page passes
    // the transcriber's.
    content_->addWidget(new TranscriptList(m->lines, {}, false));
    // Takes up the spare height, so a short meeting stays at the top of the page.
    content_->addStretch();
}
