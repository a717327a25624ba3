#include "reminders/RemindersView.h"

#include "model/SettingsWatch.h"
#include "model/Store.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "reminders/HealthGrid.h"
#include "reminders/ReminderComposer.h"
#include "reminders/ReminderControls.h"
#include "reminders/ReminderRow.h"
#include "reminders/Reminders.h"
#include "ui/Controls.h"
#include "ui/Motion.h"
#include "ui/Symbols.h"
#include "ui/Transition.h"

#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

RemindersView::RemindersView(Store& store, Reminders& reminders, const Clock& clock, QWidget* parent)
    : QWidget(parent), store_(store), reminders_(reminders), clock_(clock),
      draft_(ReminderDraft::fresh(clock.now())) {
    setObjectName(QStringLiteral("remindersPage"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // 16 points to the tiles, whose grow room stands in the gap.
    row->setSpacing(16 - HealthTile::growRoom);

    auto* left = new QVBoxLayout;
    left->setSpacing(8);
    left->addLayout(captionRow(QStringLiteral("Reminders"), count_, this));

    empty_ = new QWidget(this);
    empty_->setObjectName(QStringLiteral("emptyState"));
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setSpacing(8);
    emptyColumn->addStretch(1);
    auto* bell =
        new SymbolLabel(QStringLiteral("bell.badge"), 22, QFont::Normal, whiteAt(0.3), QSize(28, 28), empty_);
    emptyColumn->addWidget(bell, 0, Qt::AlignHCenter);
    auto* none = styledLabel(new QLabel(QStringLiteral("No reminders yet"), empty_),
                             Symbols::systemFont(13, QFont::DemiBold), whiteAt(0.7));
    emptyColumn->addWidget(none, 0, Qt::AlignHCenter);
    auto* hint = styledLabel(
        new QLabel(QStringLiteral("Stand-up at 9:30, stretch every hour, call mum on Sunday\u2026"), empty_),
        Symbols::systemFont(11.5, QFont::Normal), whiteAt(0.4));
    emptyColumn->addWidget(hint, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    left->addWidget(empty_, 1);

    list_ = listScrollArea(listColumn_, this);
    left->addWidget(list_, 1);

    composer_ = new ReminderComposer(draft_, false,
                                     ReminderComposer::Actions{
                                         .submit = [this] { submit(); },
                                         .cancel = [this] { reset(); },
                                         .changed = [this](const ReminderDraft& d) { draft_ = d; },
                                     },
                                     this);
    left->addWidget(composer_);
    row->addLayout(left, 1);

    grid_ = new HealthGrid(store, reminders, this);
    grid_->setFixedWidth(236 + 2 * HealthTile::growRoom);
    row->addWidget(grid_);

    labels_.setInterval(30'000);
    labels_.setTimerType(Qt::CoarseTimer);
    connect(&labels_, &QTimer::timeout, this, &RemindersView::refreshLabels);
    // Other settings change under the page too; the rows follow only the list.
    watchSettings(
        store, this, [](const Preferences& p) { return p.customReminders; },
        [this] {
            if (store_.settings().customReminders != shown_)
                rebuild();
        });
    rebuild();
}

QString RemindersView::headerCount() const {
    return count_->isVisibleTo(this) ? count_->text() : QString();
}

bool RemindersView::showsEmptyState() const {
    return empty_->isVisibleTo(this);
}

void RemindersView::rebuild() {
    const QList<CustomReminder> list = store_.settings().customReminders;
    shown_ = list;
    // The reminder being edited is gone (deleted from its row): the edit
    // ends rather than bringing it back on the next submit.
    if (editing_ &&
        std::none_of(list.begin(), list.end(), [&](const CustomReminder& r) { return r.id == *editing_; }))
        reset();
    const auto active =
        std::count_if(list.begin(), list.end(), [](const CustomReminder& r) { return r.enabled; });
    count_->setText(QStringLiteral("%1 active").arg(active));
    count_->setVisible(!list.isEmpty());
    empty_->setVisible(list.isEmpty());
    list_->setVisible(!list.isEmpty());
    // Rows of reminders still listed stay and show their new copy, so a
    // switch moves in place; a reminder that left the list fades out where
    // it stood.
    QHash<QUuid, ReminderRow*> kept;
    const QHash<QWidget*, QPoint> before = motion::placesOf(QList<QWidget*>(rows_.begin(), rows_.end()));
    for (ReminderRow* r : rows_) {
        const QUuid id = r->reminder().id;
        if (std::any_of(list.begin(), list.end(), [&](const CustomReminder& c) { return c.id == id; })) {
            kept.insert(id, r);
            continue;
        }
        transitions::leave(r, ViewTransition{});
        r->hide();
        r->deleteLater();
    }
    const bool first = !built_;
    built_ = true;
    rows_.clear();
    while (QLayoutItem* item = listColumn_->takeAt(0))
        delete item;
    QList<ReminderRow*> arriving;
    for (const CustomReminder& r : list) {
        const QUuid id = r.id;
        ReminderRow* rowWidget = kept.value(id);
        if (rowWidget) {
            rowWidget->setReminder(r, clock_.now());
        } else {
            rowWidget = new ReminderRow(
                reminders_, r, editing_ == id,
                [this, id] {
                    if (const auto stored = reminders_.reminder(id))
                        edit(*stored);
                },
                listColumn_->parentWidget());
            rowWidget->refreshNextFire(clock_.now());
            // Shown now rather than on the layout's later turn, so it can arrive.
            rowWidget->setVisible(true);
            arriving << rowWidget;
        }
        rows_ << rowWidget;
        listColumn_->addWidget(rowWidget);
    }
    listColumn_->addStretch(1);
    // A new reminder comes in from the top with a fade and the others make
    // room, on springSnappy.
    if (first || !isVisible())
        return;
    motion::settleLayouts(this);
    for (ReminderRow* r : arriving)
        transitions::arrive(r, ViewTransition::slide(Qt::TopEdge));
    motion::slideMoved(QList<QWidget*>(rows_.begin(), rows_.end()), before);
}

void RemindersView::refreshLabels() {
    for (ReminderRow* r : rows_)
        r->refreshNextFire(clock_.now());
}

void RemindersView::setDraft(const ReminderDraft& draft) {
    draft_ = draft;
    composer_->setDraft(draft_, editing_.has_value());
}

void RemindersView::edit(const CustomReminder& reminder) {
    if (editing_ == reminder.id) {
        reset();
        return;
    }
    editing_ = reminder.id;
    draft_ = ReminderDraft::from(reminder, clock_.now(), Calendar::current());
    composer_->setDraft(draft_, true);
    showSelection();
}

void RemindersView::submit() {
    const std::optional<CustomReminder> r = draft_.toReminder(clock_.now(), Calendar::current(), editing_);
    if (!r)
        return;
    reminders_.save(*r);
    reset();
}

void RemindersView::reset() {
    const bool wasEditing = editing_.has_value();
    editing_.reset();
    const qsizetype count = store_.settings().customReminders.size();
    draft_ = ReminderDraft::fresh(clock_.now(), reminderPalette[count % reminderPalette.size()]);
    composer_->setDraft(draft_, false);
    if (wasEditing)
        showSelection();
}

void RemindersView::showSelection() {
    for (ReminderRow* r : rows_)
        r->setSelected(editing_ == r->reminder().id);
}

void RemindersView::showEvent(QShowEvent*) {
    refreshLabels();
    labels_.start();
}

void RemindersView::hideEvent(QHideEvent*) {
    labels_.stop();
}
