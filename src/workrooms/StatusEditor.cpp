/*
 * Lets a user add and delete the statuses of one workroom. Both edits go to Workrooms by topic id;
 * what is kept here is the phase picked for the next status and the lines on show. The constructor
 * builds the fixed frame once, while refresh() rebuilds the list from rows(), which reads the room
 * afresh on each call. The edits don't redraw anything themselves: the new list comes through the
 * followTopic() hook, so that hook must stay in place.
 */
#include "workrooms/StatusEditor.h"

#include "n2n/N2N.h"
#include "n2n/N2NAvatar.h"
#include "ui/Controls.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "workrooms/RoomLook.h"
#include "workrooms/Workrooms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using n2nlook::text;
using roomlook::withAlpha;

StatusEditor::StatusEditor(Workrooms& rooms, const QString& topicID, std::function<void()> done, QWidget* parent)
    : QWidget(parent), rooms_(rooms), topicID_(topicID), done_(std::move(done)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->addWidget(text(QStringLiteral("Statuses"), 13, QFont::DemiBold, Theme::text, this));
    header->addStretch(1);
    header->addWidget(new Chip(QStringLiteral("Done"), std::nullopt, true, Theme::blue, [this] { done_(); }, this));
    column->addLayout(header);

    QLabel* hint = text(QStringLiteral("Every status counts as Pending, In progress or Done in the stats. Changes reach "
                                       "everyone in the room."),
                        11, QFont::Normal, whiteAt(0.45), this);
    hint->setWordWrap(true);
    column->addWidget(hint);

    QScrollArea* scroll = quietScrollArea(this);
    auto* content = new QWidget(scroll);
    list_ = new QVBoxLayout(content);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(3);
    list_->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    auto* addRow = new QHBoxLayout;
    addRow->setSpacing(6);
    QWidget* ground = nullptr;
    name_ = roomlook::field(QStringLiteral("New status, e.g. Review"), 12, 28, 9, 9, 0.06, this, &ground);
    addRow->addWidget(ground, 1);
    phaseMenu_ = new MenuButton([this](QWidget* parent) {
        auto* menu = new QMenu(parent);
        // Each entry goes through setPhase(), so phase_, the button's label and its dot change
        // together.
        for (RoomStatus::Phase p : rooms::phases)
            menu->addAction(QStringLiteral("Counts as ") + rooms::phaseTitle(p), this, [this, p] { setPhase(p); });
        return menu;
    }, this);
    addRow->addWidget(phaseMenu_);
    add_ = new Chip(QStringLiteral("Add"), std::nullopt, false, Theme::blue, [this] { add(); }, this);
    addRow->addWidget(add_);
    column->addLayout(addRow);

    connect(name_, &QLineEdit::returnPressed, this, &StatusEditor::add);
    connect(name_, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Selected and enabled follow different tests: typing two spaces selects the chip but
        // leaves it disabled, since addRoomStatus() would drop a name of blanks.
        add_->setSelected(!t.isEmpty());
        add_->setEnabled(!t.trimmed().isEmpty());
    });
    // The empty field hasn't sent textChanged yet, so the chip's first state is set by hand.
    add_->setEnabled(false);
    followTopic(
        rooms_.n2n(), this, [this] { return topicID_; }, [this] { refresh(); });
    setPhase(phase_);
    refresh();
}

void StatusEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    name_->setFocus();
}

N2NRoom StatusEditor::room() const {
    // A topic without a readable room gives an empty one, so rows() and refresh() need no check
    // for it.
    return rooms_.room(topicID_).value_or(N2NRoom::empty(rooms_.now()));
}

void StatusEditor::setPhase(RoomStatus::Phase phase) {
    phase_ = phase;
    phaseMenu_->setLabel(rooms::phaseTitle(phase));
    phaseMenu_->setDot(roomlook::phaseColor(int(phase)));
}

// Return in the field lands here even while the chip is disabled; addRoomStatus() then drops the
// blank name, and the field is cleared all the same.
void StatusEditor::add() {
    rooms_.addRoomStatus(name_->text(), phase_, topicID_);
    name_->clear();
}

void StatusEditor::deleteStatus(const QString& id) {
    rooms_.deleteRoomStatus(id, topicID_);
}

// Builds one row for each live status, in the order of liveStatuses(). refresh() pairs the two
// lists by index, so no status may be skipped or moved here.
QList<StatusEditor::Row> StatusEditor::rows() const {
    const N2NRoom r = room();
    const QList<RoomStatus> live = r.liveStatuses();
    const QList<RoomTask> visible = r.visibleTasks();
    QList<Row> out;
    for (const RoomStatus& s : live) {
        const auto count = std::count_if(visible.begin(), visible.end(), [&](const RoomTask& t) { return t.status == s.id; });
        const QString title = rooms::phaseTitle(s.phase);
        // No tasks give an empty count and a plain "Delete"; one gives "1 task", three give "3
        // tasks", and the help then says where they go. The last live status isn't deletable,
        // which matches the check in deleteRoomStatus().
        out << Row{s.id,
                   s.name,
                   title,
                   count == 0 ? QString() : QString::number(count) + (count == 1 ? QStringLiteral(" task") : QStringLiteral(" tasks")),
                   count == 0 ? QStringLiteral("Delete")
                              : QStringLiteral("Delete · its tasks move to the first ") + title.toLower() +
                                    QStringLiteral(" status"),
                   live.size() >= 2};
    }
    return out;
}

void StatusEditor::refresh() {
    n2nlook::discard(shown_);
    const N2NRoom r = room();
    const QList<Row> all = rows();
    const QList<RoomStatus> live = r.liveStatuses();
    for (qsizetype i = 0; i < all.size(); ++i) {
        const Row& row = all[i];
        const RoomStatus& s = live[i];
        auto* line = new N2NGround(whiteAt(0.03), 8, this);
        line->setFixedHeight(30);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(8, 0, 8, 0);
        layout->setSpacing(8);
        layout->addWidget(roomlook::dot(8, roomlook::hex(s.color), line));
        layout->addWidget(text(row.name, 12.5, QFont::Medium, Theme::text, line));
        const QColor phase = roomlook::phaseColor(int(s.phase));
        auto* chip = new N2NGround(withAlpha(phase, 0.1), -1, line);
        chip->setFixedHeight(18);
        auto* chipRow = new QHBoxLayout(chip);
        chipRow->setContentsMargins(6, 0, 6, 0);
        chipRow->addWidget(text(row.phase, 10.5, QFont::Normal, withAlpha(phase, 0.8), chip));
        layout->addWidget(chip);
        layout->addStretch(1);
        if (!row.count.isEmpty())
            layout->addWidget(text(row.count, 10.5, QFont::Normal, whiteAt(0.3), line));
        // The button outlives row, which refers into a local list, so its callback takes a copy of
        // the id.
        const QString id = row.id;
        auto* remove = new IconButton(QStringLiteral("xmark"), false, whiteAt(0.4), 9, row.help, 18,
                                      [this, id] { deleteStatus(id); }, line);
        remove->setEnabled(row.deletable);
        layout->addWidget(remove);
        // Index i keeps the lines in status order and above the stretch added in the constructor.
        list_->insertWidget(int(i), line);
        shown_ << line;
    }
}
