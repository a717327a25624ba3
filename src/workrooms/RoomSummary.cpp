/*
 * Builds the closing page of a room as one disposable widget tree. refresh drops content_ and lays
 * out a new one from a fresh viewOf snapshot; it runs at construction, through followTopic's
 * callback, and whenever confirmDelete_ or copied_ is set. Those two flags are the page's own
 * state: setConfirmDelete and copy set them, rebuild, and then animate widgets of the new page.
 * The methods that return lines take their own snapshot and do not read the widgets.
 */
#include "workrooms/RoomSummary.h"

#include "n2n/N2N.h"
#include "n2n/N2NAvatar.h"
#include "platform/Pasteboard.h"
#include "ui/Controls.h"
#include "ui/Format.h"
#include "ui/Motion.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "workrooms/RoomLook.h"
#include "workrooms/Workrooms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using n2nlook::text;
using roomlook::withAlpha;

namespace {

// One reading of the topic, held by value. end is the moment up to which the tracked times on the
// page are counted.
struct View {
    N2NTopic topic;
    N2NRoom room;
    QDateTime end;
};

} // namespace

RoomSummary::RoomSummary(Workrooms& rooms, const QString& topicID, Pasteboard* pasteboard, QWidget* parent)
    : QWidget(parent), rooms_(rooms), topicID_(topicID), pasteboard_(pasteboard) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea* scroll = quietScrollArea(this);
    auto* holder = new QWidget(scroll);
    column_ = new QVBoxLayout(holder);
    column_->setContentsMargins(0, 0, 0, 8);
    scroll->setWidget(holder);
    outer->addWidget(scroll);
    // followTopic is handed a way to read the id and a callback that rebuilds the page; the direct
    // refresh below builds the first one.
    followTopic(
        rooms_.n2n(), this, [this] { return topicID_; }, [this] { refresh(); });
    refresh();
}

// Falls back instead of failing: an unknown topic becomes one with only its id set, and a missing
// room becomes an empty one, so callers lay out the page without checking either. now is read
// once, so the empty room and the end moment rest on the same instant.
static View viewOf(Workrooms& rooms, const QString& topicID) {
    View v;
    const QDateTime now = rooms.now();
    v.topic = rooms.n2n().topic(topicID).value_or(N2NTopic{.id = topicID});
    v.room = rooms.room(topicID).value_or(N2NRoom::empty(now));
    v.end = v.room.endMoment(now);
    return v;
}

QString RoomSummary::spanLine() const {
    const View v = viewOf(rooms_, topicID_);
    return rooms::spanText(v.room.started, v.end);
}

QStringList RoomSummary::memberLines() const {
    const View v = viewOf(rooms_, topicID_);
    QStringList out;
    for (const auto& [id, seconds] : v.room.trackedByMember(v.end))
        out << N2NRoom::memberName(id, rooms_.myID(), v.topic.members) + QStringLiteral(": ") + formatDuration(seconds);
    return out;
}

// Gives a heading in capitals and then the tasks of each phase, skipping phases that hold none. An
// empty assignee or zero time drops its part of the line: a task "Plan" given to Ann with nothing
// tracked yields "Plan | Ann".
QStringList RoomSummary::phaseLines() const {
    const View v = viewOf(rooms_, topicID_);
    QStringList out;
    for (RoomStatus::Phase p : {RoomStatus::Phase::done, RoomStatus::Phase::active, RoomStatus::Phase::pending}) {
        const QList<RoomTask> tasks = v.room.tasksIn(p);
        if (tasks.isEmpty())
            continue;
        out << rooms::phaseTitle(p).toUpper();
        for (const RoomTask& t : tasks) {
            QStringList parts{t.title};
            if (!t.assignee.isEmpty())
                parts << N2NRoom::memberName(t.assignee, rooms_.myID(), v.topic.members);
            if (const double s = t.trackedTotal(v.end); s > 0)
                parts << formatDuration(s);
            out << parts.join(QStringLiteral(" | "));
        }
    }
    return out;
}

// The order differs by direction. Closing starts the fade before refresh, because refresh hides
// the old page and schedules its deletion. Opening animates after refresh, because the card does
// not exist until then. An unchanged flag still rebuilds the page, but without animation, and a
// page that isn't visible changes without animation too.
void RoomSummary::setConfirmDelete(bool on) {
    if (on == confirmDelete_) {
        refresh();
        return;
    }
    // The confirmation comes up from below and leaves upwards, on springQuick.
    ViewTransition t = motion::blurReplaceDownUp(on);
    t.timing = ViewTransition::Timing::quick;
    if (!on && isVisible() && content_) {
        // The page is rebuilt without the card, so the old page fades out
        // over the new one: only the card and what moved show the change.
        ViewTransition away;
        away.timing = ViewTransition::Timing::quick;
        transitions::leave(content_, away);
    }
    confirmDelete_ = on;
    refresh();
    if (on && isVisible() && content_) {
        // The card is found by its object name, so this must match the name given in refresh.
        if (QWidget* card = content_->findChild<QWidget*>(QStringLiteral("deleteConfirm"))) {
            content_->show(); // a widget added to a shown layout shows only a turn later
            motion::settleLayouts(this);
            transitions::arrive(card, t);
        }
    }
}

// A missing summary, a missing pasteboard or a failed write returns before copied_ is set, so the
// chip turns to "Copied" only after a successful write. Nothing here sets copied_ back, so later
// rebuilds keep the checkmark.
void RoomSummary::copy() {
    const std::optional<QString> text = rooms_.roomSummary(topicID_);
    if (!text || !pasteboard_ || !pasteboard_->writeText(*text))
        return;
    copied_ = true;
    refresh();
    // "Copied" eases in on springQuick.
    if (isVisible() && copy_) {
        content_->show(); // a widget added to a shown layout shows only a turn later
        motion::settleLayouts(this);
        ViewTransition t;
        t.timing = ViewTransition::Timing::quick;
        transitions::arrive(copy_, t);
    }
}

void RoomSummary::share() {
    rooms_.shareRoomSummary(topicID_);
}

// Leaves the topic at once; the question is put beforehand by the card that setConfirmDelete
// shows.
void RoomSummary::deleteRoom() {
    rooms_.n2n().leave(topicID_);
}

void RoomSummary::refresh() {
    if (content_) {
        // The click that leads here can come from a chip inside content_. Deleting the page
        // directly would destroy that chip while its handler still runs, so it is hidden now and
        // deleted once control is back in the event loop.
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    auto* stack = new QVBoxLayout(content_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    column_->insertWidget(0, content_);
    const View v = viewOf(rooms_, topicID_);
    const QString me = rooms_.myID();

    auto* header = new QVBoxLayout;
    header->setSpacing(2);
    header->addWidget(text(QStringLiteral("🏁 Room ended"), 14, QFont::DemiBold, Theme::text, content_));
    header->addWidget(text(rooms::spanText(v.room.started, v.end), 11, QFont::Normal, whiteAt(0.45), content_));
    stack->addLayout(header);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(6);
    auto* shareChip = new Chip(QStringLiteral("Share in chat"), QStringLiteral("square.and.arrow.up"), true,
                               Theme::blue, [this] { share(); }, content_);
    shareChip->setToolTip(QStringLiteral("Only you can see this summary until you share it"));
    actions->addWidget(shareChip);
    // The chip belongs to content_, so each refresh replaces it and a pointer taken earlier from
    // copyChip must not be kept.
    copy_ = new Chip(copied_ ? QStringLiteral("Copied") : QStringLiteral("Copy"),
                     copied_ ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"), false, Qt::white,
                     [this] { copy(); }, content_);
    actions->addWidget(copy_);
    actions->addStretch(1);
    actions->addWidget(new Chip(QStringLiteral("Delete room…"), QStringLiteral("trash"), false, Theme::red,
                                [this] { setConfirmDelete(true); }, content_));
    stack->addLayout(actions);

    if (confirmDelete_) {
        auto* card = new N2NGround(withAlpha(Theme::red, 0.1), 12, content_);
        card->setObjectName(QStringLiteral("deleteConfirm"));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(10, 10, 10, 10);
        row->setSpacing(8);
        QLabel* warning = text(QStringLiteral("Delete the tasks, chat and key from this computer? This can't be undone."),
                               11.5, QFont::Normal, whiteAt(0.75), card);
        warning->setWordWrap(true);
        row->addWidget(warning, 1);
        row->addWidget(new Chip(QStringLiteral("Cancel"), std::nullopt, false, Qt::white,
                                [this] { setConfirmDelete(false); }, card));
        row->addWidget(new Chip(QStringLiteral("Delete"), std::nullopt, true, Theme::red, [this] { deleteRoom(); }, card));
        stack->addWidget(card);
    }

    const QList<QPair<QString, double>> members = v.room.trackedByMember(v.end);
    if (!members.isEmpty()) {
        auto* block = new QVBoxLayout;
        block->setSpacing(5);
        block->addWidget(roomlook::caption(QStringLiteral("Who tracked what"), 9.5, whiteAt(0.4), content_));
        // The first member's time stands for a full bar, so the bars fit their rows only if
        // trackedByMember puts the longest time first.
        const double largest = members.first().second;
        for (const auto& [id, seconds] : members) {
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            const QString name = N2NRoom::memberName(id, me, v.topic.members);
            row->addWidget(new N2NAvatar(name, N2NAvatar::tint(id), 18, content_));
            QLabel* label = text(name, 12, QFont::Normal, Theme::text, content_);
            label->setFixedWidth(80);
            row->addWidget(label);
            const QColor tint = withAlpha(N2NAvatar::tint(id), 0.5);
            // The bar is painted long after this loop has ended, so the lambda captures its
            // numbers by value.
            const double share = seconds;
            auto* bar = new roomlook::Painted(QSize(), [tint, share, largest](QPainter& p, const QRectF& r) {
                // With a largest time of 7200 s and a bar area 200 wide, 1800 s gives 50, while 60
                // s gives about 1.7 and is lifted to 4 so that a small share stays visible.
                const double width = std::max(share * r.width() / largest, 4.0);
                const QRectF capsule(r.left(), r.center().y() - 3, width, 6);
                p.setPen(Qt::NoPen);
                p.setBrush(tint);
                p.drawRoundedRect(capsule, 3, 3);
            }, content_);
            bar->setFixedHeight(18);
            bar->setObjectName(QStringLiteral("bar"));
            row->addWidget(bar, 1);
            QLabel* time = text(formatDuration(seconds), 11, QFont::Medium, whiteAt(0.6), content_);
            time->setFixedWidth(54);
            time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row->addWidget(time);
            block->addLayout(row);
        }
        stack->addLayout(block);
    }

    for (RoomStatus::Phase p : {RoomStatus::Phase::done, RoomStatus::Phase::active, RoomStatus::Phase::pending}) {
        const QList<RoomTask> tasks = v.room.tasksIn(p);
        if (tasks.isEmpty())
            continue;
        auto* section = new QVBoxLayout;
        section->setSpacing(4);
        section->addWidget(roomlook::caption(rooms::phaseTitle(p), 9.5, withAlpha(roomlook::phaseColor(int(p)), 0.8), content_));
        for (const RoomTask& t : tasks) {
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            QLabel* title = text(t.title, 12, QFont::Normal, whiteAt(0.8), content_);
            // Ignored lets a long title shrink below its natural width instead of widening the
            // page, and the stretch gives it the space that name and time leave over.
            title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            row->addWidget(title, 1);
            if (!t.assignee.isEmpty())
                row->addWidget(text(N2NRoom::memberName(t.assignee, me, v.topic.members), 10.5, QFont::Normal,
                                    whiteAt(0.4), content_));
            if (const double s = t.trackedTotal(v.end); s > 0)
                row->addWidget(text(formatDuration(s), 10.5, QFont::Normal, whiteAt(0.4), content_));
            section->addLayout(row);
        }
        stack->addLayout(section);
    }
}
