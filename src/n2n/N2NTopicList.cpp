/*
 * Draws the left pane of the messenger, with its form for new topics, and the banner for an opened
 * invite. The N2N service holds the data: clicks call it, and its signals make rows again. The
 * list keeps its row widgets in the same order as the service's topics, and whenever an index does
 * not fit it rebuilds all rows. The form can be closed by its own success callback and a row
 * replaced by its own click, so both are deleted later rather than at once.
 */
#include "n2n/N2NTopicList.h"

#include "n2n/N2N.h"
#include "n2n/N2NAvatar.h"
#include "platform/AccessoryWindow.h"
#include "ui/Controls.h"
#include "ui/Format.h"
#include "ui/Motion.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using n2nlook::text;

namespace {

// A kind button of the form: symbol and title on a capsule.
QWidget* kindButton(const QString& title, const QString& symbol, bool chosen, std::function<void()> action,
                    QWidget* parent) {
    QColor fill = Theme::blue;
    fill.setAlphaF(0.15);
    auto* button = new N2NPlainButton(std::move(action), parent);
    QHBoxLayout* row = nullptr;
    N2NGround* ground = n2nlook::groundIn(button, chosen ? fill : whiteAt(0.04), -1, &row);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(4);
    const QColor color = chosen ? Theme::blue : whiteAt(0.45);
    row->addWidget(n2nlook::symbol(symbol, 10.5, color, ground));
    row->addWidget(text(title, 10.5, QFont::DemiBold, color, ground));
    button->setFixedHeight(22);
    // The title is drawn by a child label, so the button needs the name itself for screen readers.
    button->setAccessibleName(title);
    return button;
}

// Keeps a one-line label to the width its column gives it, cut with "…":
// the row never grows past the column, so neither does its highlight.
class Elider : public QObject {
public:
    // The label is the parent and deletes this object with itself. The full text is copied once,
    // here, so the label must already have its final text: one set later would be overwritten at
    // the next resize.
    Elider(QLabel* label) : QObject(label), label_(label), full_(label->text()) {
        label->setMinimumWidth(10);
        // Ignored makes the layout disregard the width of the text; otherwise a long name would
        // widen the whole row.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == label_ && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)) {
            // Cut from the full text, not from what is shown, so letters come back when the label
            // grows wider.
            const QString shown = label_->fontMetrics().elidedText(full_, Qt::ElideRight, label_->width());
            // Setting a text can ask for a new layout, so an unchanged one is left alone.
            if (shown != label_->text())
                label_->setText(shown);
        }
        // The event is only observed; the label still handles it.
        return false;
    }

private:
    QLabel* label_;
    QString full_;
};

QLabel* elided(QLabel* label) {
    new Elider(label);
    return label;
}

// These kinds report on the topic rather than carry chat, so both the summary line and the row's
// clock pass over them.
bool isSystemKind(N2NMessage::Kind kind) {
    return kind == N2NMessage::Kind::join || kind == N2NMessage::Kind::leave || kind == N2NMessage::Kind::reset ||
           kind == N2NMessage::Kind::rekey;
}

} // namespace

// MARK: new-topic form

namespace {

// A plain fade on springQuick.
ViewTransition formFade() {
    ViewTransition t;
    t.timing = ViewTransition::Timing::quick;
    return t;
}

} // namespace

N2NNewTopicField::N2NNewTopicField(N2N& n2n, bool compact, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), n2n_(n2n), compact_(compact), onDone_(std::move(onDone)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    fieldGround_ = new N2NGround(whiteAt(0.06), 9, this);
    auto* fieldLayout = new QHBoxLayout(fieldGround_);
    fieldLayout->setContentsMargins(10, 0, 10, 0);
    field_ = n2nlook::field(fieldGround_, 12.5, whiteAt(0.3));
    fieldLayout->addWidget(field_);
    fieldGround_->setFixedHeight(28);
    nameRow->addWidget(fieldGround_, 1);
    create_ = new Chip(QStringLiteral("Create"), std::nullopt, false, Theme::blue, [this] { create(); }, this);
    nameRow->addWidget(create_);
    column->addLayout(nameRow);

    auto* kindRow = new QHBoxLayout;
    kindRow->setSpacing(4);
    // refresh() finds this layout again by its name, so the two strings must stay the same.
    kindRow->setObjectName(QStringLiteral("kinds"));
    column->addLayout(kindRow);
    setToolTip(QStringLiteral(
        "A workroom adds a shared task list with statuses and time tracking, and ends with a summary."));

    // The name typed outlives the page: a topic the keyring did not let
    // be made is there to try again.
    field_->setText(n2n_.topicDraft());
    // Connected after the draft is put back, so restoring it does not write it to the service
    // again.
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        n2n_.setTopicDraft(text);
        refresh();
    });
    connect(field_, &QLineEdit::returnPressed, this, [this] { create(); });
    // Covers the start and the end of a creation, whichever form began it: the Create chip is
    // disabled in between.
    connect(&n2n_, &N2N::creatingTopicChanged, this, [this] { refresh(); });
    refresh();
}

void N2NNewTopicField::setRoom(bool room) {
    room_ = room;
    refresh();
}

// Brings the form in line with the text, the chosen kind and the service's state. It runs on every
// keystroke, so the costly part, making the kind buttons, sits behind the early return below.
void N2NNewTopicField::refresh() {
    const QString name = field_->text();
    const bool blank = name.trimmed().isEmpty();
    // Selected follows any text, enabled needs a real name: two spaces select the chip but leave
    // it disabled.
    create_->setSelected(!name.isEmpty());
    create_->setEnabled(!blank && !n2n_.creatingTopic());
    if (compact_)
        field_->setPlaceholderText(room_ ? QStringLiteral("Room name") : QStringLiteral("Topic name"));
    else
        field_->setPlaceholderText(QStringLiteral("Name it, e.g. Design team"));
    fieldGround_->setFill(field_->hasFocus() ? whiteAt(0.1) : whiteAt(0.06));

    // On the first run both flags are false, so only the empty list lets the buttons be made.
    // After that they are made again only when the kind changes.
    if (!kinds_.isEmpty() && kindsRoom_ == room_)
        return;
    kindsRoom_ = room_;
    auto* kindRow = findChild<QHBoxLayout*>(QStringLiteral("kinds"));
    // A click on one of these buttons leads here through setRoom(), so the old buttons may still
    // be handling that click.
    n2nlook::discard(kinds_);
    kinds_ << kindButton(QStringLiteral("Topic"), QStringLiteral("bubble.left.and.bubble.right"), !room_,
                         [this] { setRoom(false); }, this);
    kinds_ << kindButton(QStringLiteral("Workroom"), QStringLiteral("checklist"), room_, [this] { setRoom(true); },
                         this);
    // takeAt() hands over the layout item, which must be deleted here; the widgets are not touched
    // by that. This also removes the stretch of the last run, which would otherwise pile up.
    while (kindRow->count() > 0)
        delete kindRow->takeAt(0);
    for (QWidget* kind : std::as_const(kinds_))
        kindRow->addWidget(kind);
    kindRow->addStretch(1);
}

void N2NNewTopicField::create() {
    // The Return key comes here without passing the chip, so the chip's conditions are tested
    // again. They also stop a second topic from being made while the first is under way.
    if (field_->text().trimmed().isEmpty() || n2n_.creatingTopic())
        return;
    // The keyring may ask first, and this form may be gone by its answer
    // (the panel makes way for the prompt): nothing here is touched then.
    n2n_.createTopic(field_->text(), room_, this, [this](bool made) {
        // A name the topic was not made with stays to try again.
        if (!made)
            return;
        // Clearing emits textChanged, which empties the draft kept by the service too. The
        // callback comes last because in the topic list it closes this form.
        field_->clear();
        if (onDone_)
            onDone_();
    });
}

void N2NNewTopicField::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The inline form was asked for by a click, so it is ready for typing; the form in the start
    // card leaves the focus where it is.
    if (compact_)
        field_->setFocus();
}

// MARK: topic list

N2NTopicList::N2NTopicList(N2N& n2n, QWidget* parent) : QWidget(parent), n2n_(n2n) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(36);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 0, 12, 0);
    QLabel* title = text(QStringLiteral("TOPICS"), 9.5, QFont::Bold, whiteAt(0.35), header);
    QFont font = title->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    title->setFont(font);
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    auto* add = new IconButton(QStringLiteral("plus"), false, Qt::white, 10, QStringLiteral("New topic"), 20,
                               [this] { setAdding(!adding()); }, header);
    // Stored as a plain QWidget, and setAdding() casts it back without a check, so it must stay an
    // IconButton.
    addButton_ = add;
    headerRow->addWidget(add);
    layout_->addWidget(header);

    formHolder_ = new QWidget(this);
    auto* formLayout = new QVBoxLayout(formHolder_);
    formLayout->setContentsMargins(8, 0, 8, 6);
    formHolder_->hide();
    layout_->addWidget(formHolder_);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    rowsLayout_ = new QVBoxLayout(content);
    rowsLayout_->setContentsMargins(6, 0, 6, 0);
    rowsLayout_->setSpacing(2);
    // The stretch stays the last item and holds the rows at the top. Rows are inserted before it,
    // so a row has the same index in the layout as in rows_.
    rowsLayout_->addStretch(1);
    scroll->setWidget(content);
    layout_->addWidget(scroll, 1);

    auto* divider = new N2NGround(whiteAt(0.06), 0, this);
    divider->setFixedHeight(1);
    layout_->addWidget(divider);
    auto* footer = new N2NPlainButton([this] { n2n_.openInvitePanel(); }, this);
    footer->setAccessibleName(QStringLiteral("Open invite…"));
    footer->setFixedHeight(34);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(12, 0, 12, 0);
    footerRow->setSpacing(6);
    footerRow->addWidget(n2nlook::symbol(QStringLiteral("envelope.open"), 11, whiteAt(0.55), footer));
    footerRow->addWidget(text(QStringLiteral("Open invite…"), 11, QFont::Medium, whiteAt(0.55), footer));
    footerRow->addStretch(1);
    layout_->addWidget(footer);

    // A topic's row is made again when that topic changes; the others stay.
    // A new selection or a new order marks every row again: the list is
    // rebuilt.
    connect(&n2n_, &N2N::topicAdded, this, &N2NTopicList::topicAdded);
    connect(&n2n_, &N2N::topicChanged, this, &N2NTopicList::topicChanged);
    connect(&n2n_, &N2N::topicRemoved, this, &N2NTopicList::topicRemoved);
    connect(&n2n_, &N2N::topicsReordered, this, &N2NTopicList::rebuild);
    connect(&n2n_, &N2N::selectedIDChanged, this, [this] {
        // The highlight moves on springQuick: the old list fades out over the new.
        if (isVisible() && rowsLayout_->parentWidget())
            transitions::leave(rowsLayout_->parentWidget(), formFade());
        // Comes after the fade is set up, since that needs the old rows still in place.
        rebuild();
    });
    rebuild();
}

void N2NTopicList::setAdding(bool adding) {
    static_cast<IconButton*>(addButton_)->setSymbol(adding ? QStringLiteral("xmark") : QStringLiteral("plus"));
    // A repeated call must neither put a second form over the first nor close one that is not
    // there.
    if (adding == this->adding())
        return;
    if (adding) {
        // When a topic is made, the form calls back into setAdding(false), so it is closed from
        // within its own code.
        form_ = new N2NNewTopicField(n2n_, true, [this] { setAdding(false); }, formHolder_);
        formHolder_->layout()->addWidget(form_);
        formHolder_->show();
        // Typed into at once, as a click into it would let it be.
        if (isVisible())
            takeKeyboard(*window());
        form_->field()->setFocus();
        if (isVisible()) {
            // The form fades in and out on springQuick.
            motion::settleLayouts(this);
            transitions::arrive(form_, formFade());
        }
    } else {
        // The holder goes too, so its snapshot is taken of the holder.
        if (isVisible())
            transitions::leave(formHolder_, formFade());
        form_->hide();
        // Deleted later because the form's own callback may still be running. Clearing the pointer
        // at once makes adding() false straight away.
        form_->deleteLater();
        form_ = nullptr;
        formHolder_->hide();
    }
}

// Picks the line by rank: being removed comes first, then a workroom's progress, then the last
// chat message, then the number of members.
QString N2NTopicList::summary(const N2NTopic& topic, const QString& myID,
                              const std::function<QString(const N2NTopic&)>& progress) {
    // An unset value counts as not removed.
    if (topic.removed.value_or(false))
        return QStringLiteral("You were removed");
    if (topic.room && progress)
        return progress(topic);
    // Reached only when no progress function was given; the line then shows zero counts.
    if (topic.room) {
        if (topic.room->contains(QStringLiteral("ended")))
            return QStringLiteral("Ended · 0 done");
        return QStringLiteral("0/0 done · 0 in progress");
    }
    // Searches from the end of the list. With "hi" from Ann followed by a join and a rekey, both
    // of those are skipped and the line reads "Ann: hi".
    for (auto it = topic.messages.crbegin(); it != topic.messages.crend(); ++it) {
        if (isSystemKind(it->kind))
            continue;
        // Compared by ID, so someone else with the same name is not shown as "You".
        const QString who = it->from == myID ? QStringLiteral("You") : it->name;
        return who + QStringLiteral(": ") + it->text;
    }
    // Reached when the topic has no messages or only system ones. Three members give "3 people",
    // one gives "Just you".
    const qsizetype people = topic.members.size();
    return people == 1 ? QStringLiteral("Just you") : QString::number(people) + QStringLiteral(" people");
}

// Makes every row again from the service's topics. It is also the fallback of the three handlers
// below, so it relies on nothing that rows_ held before.
void N2NTopicList::rebuild() {
    for (QWidget* row : std::as_const(rows_))
        dropRow(row);
    rows_.clear();
    int at = 0;
    for (const N2NTopic& topic : n2n_.topics()) {
        QWidget* row = makeRow(topic);
        // Counting up from 0 keeps the rows in the service's order and ahead of the stretch.
        rowsLayout_->insertWidget(at++, row);
        rows_ << row;
    }
}

// Takes a row off the screen but leaves rows_ alone, so each caller must update that list itself.
// Deletion waits because a click on a row changes the selection, which rebuilds the list while
// that row's click is still being handled.
void N2NTopicList::dropRow(QWidget* row) {
    rowsLayout_->removeWidget(row);
    row->hide();
    row->deleteLater();
}

void N2NTopicList::topicAdded(const QString& id, int index) {
    const auto topic = n2n_.topic(id);
    // An index equal to the number of rows is allowed: it appends the new row just before the
    // stretch.
    if (!topic || index < 0 || index > rows_.size())
        return rebuild();
    QWidget* row = makeRow(*topic);
    rowsLayout_->insertWidget(index, row);
    rows_.insert(index, row);
}

void N2NTopicList::topicChanged(const QString& id) {
    // Held in a local so that both iterators belong to the same list for the whole search.
    const QList<N2NTopic> topics = n2n_.topics();
    const auto at = std::find_if(topics.begin(), topics.end(), [&](const N2NTopic& t) { return t.id == id; });
    const int index = int(at - topics.begin());
    // The place in the service's list is used as the place in rows_. An unknown ID, or a topic
    // that has no row yet, means the two differ, and everything is rebuilt.
    if (at == topics.end() || index >= rows_.size())
        return rebuild();
    QWidget* row = makeRow(*at);
    // The new row goes in ahead of the old one, which is then removed by pointer. If B changes in
    // A, B, C, the layout goes through A, new B, old B, C before it ends as A, new B, C.
    rowsLayout_->insertWidget(index, row);
    dropRow(rows_[index]);
    rows_[index] = row;
}

void N2NTopicList::topicRemoved(const QString&, int index) {
    // Here, unlike when adding, an index equal to the number of rows is out of range, as there is
    // no row to take.
    if (index < 0 || index >= rows_.size())
        return rebuild();
    dropRow(rows_.takeAt(index));
}

// Builds a row as a snapshot of the topic. Nothing in it updates itself apart from the cut of its
// labels, so a change of text, unread count or selection needs a new row.
QWidget* N2NTopicList::makeRow(const N2NTopic& topic) {
    const QString me = n2n_.myID();
    {
        const bool selected = n2n_.selectedID() == topic.id;
        // Copied for the click handler, which runs long after the topic passed in may be gone.
        const QString id = topic.id;
        auto* row = new N2NPlainButton([this, id] { n2n_.setSelectedID(id); }, this);
        row->setAccessibleName(topic.name);
        row->setFixedHeight(46);
        QHBoxLayout* line = nullptr;
        N2NGround* ground = n2nlook::groundIn(row, selected ? whiteAt(0.1) : QColor(Qt::transparent), 10, &line);
        line->setContentsMargins(8, 0, 8, 0);
        line->setSpacing(9);
        auto* avatar = new N2NAvatar(topic.name, N2NAvatar::tint(topic.id), 28, ground);
        avatar->setDimmed(topic.removed.value_or(false));
        if (topic.room)
            avatar->setBadge(topic.room->contains(QStringLiteral("ended")) ? QStringLiteral("flag.checkered")
                                                                           : QStringLiteral("checklist"));
        line->addWidget(avatar);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* top = new QHBoxLayout;
        top->setSpacing(4);
        // Selection or unread messages make the name bolder, while only selection brightens it.
        const bool strong = selected || topic.unread >= 1;
        QLabel* name = elided(text(topic.name, 12, strong ? QFont::DemiBold : QFont::Medium,
                                   selected ? whiteAt(0.95) : whiteAt(0.75), ground));
        name->setObjectName(QStringLiteral("topicName"));
        // The name takes the spare width and is cut when short of it, so the time beside it stays
        // whole.
        top->addWidget(name, 1);
        // Finds the last message that is not a system one, as the summary does, and shows its time
        // in the local zone. A topic without such a message gets no time.
        for (auto it = topic.messages.crbegin(); it != topic.messages.crend(); ++it) {
            if (!isSystemKind(it->kind)) {
                top->addWidget(text(formatClock(it->date.toLocalTime()), 9, QFont::Normal, whiteAt(0.3), ground));
                break;
            }
        }
        texts->addLayout(top);
        auto* bottom = new QHBoxLayout;
        bottom->setSpacing(4);
        // The progress function is read anew for each row; if it is empty, summary() falls back to
        // its own workroom line.
        QLabel* summaryLabel = elided(text(summary(topic, me, n2n_.rooms().progress), 10.5, QFont::Normal,
                                           topic.unread > 0 ? whiteAt(0.6) : whiteAt(0.4), ground));
        bottom->addWidget(summaryLabel, 1);
        // A count of zero gets no capsule, which leaves the whole line to the summary.
        if (topic.unread >= 1) {
            auto* capsule = new N2NGround(Theme::blue, -1, ground);
            auto* capsuleRow = new QHBoxLayout(capsule);
            capsuleRow->setContentsMargins(5, 0, 5, 0);
            QLabel* count = text(QString::number(topic.unread), 9.5, QFont::Bold, Qt::black, capsule);
            count->setAlignment(Qt::AlignCenter);
            capsuleRow->addWidget(count);
            capsule->setFixedHeight(16);
            // As wide as it is high at the least, so a single digit sits in a circle; longer
            // numbers widen it, with 5 pixels kept on each side.
            capsule->setMinimumWidth(16);
            bottom->addWidget(capsule);
        }
        texts->addLayout(bottom);
        line->addLayout(texts, 1);
        return row;
    }
}

// MARK: invite banner

N2NInviteBanner::N2NInviteBanner(N2N& n2n, const N2NInvite& invite, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    row->addWidget(n2nlook::symbol(QStringLiteral("envelope.open.fill"), 15, Theme::blue, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The names are copied into labels here and the invite is not kept, so another invite needs a
    // new banner.
    texts->addWidget(text(invite.from + QStringLiteral(" invited you to ") + invite.name, 12.5, QFont::DemiBold,
                          whiteAt(0.92), this));
    texts->addWidget(
        text(QStringLiteral("Joining shares your name with everyone in the topic."), 10.5, QFont::Normal, whiteAt(0.45), this));
    row->addLayout(texts);
    row->addStretch(1);
    // Both chips hold this address, so the service must outlive the banner. Neither call names an
    // invite: the service answers for the one it holds.
    N2N* service = &n2n;
    row->addWidget(new Chip(QStringLiteral("Ignore"), std::nullopt, false, Qt::white, [service] { service->declineInvite(); }, this));
    row->addWidget(new Chip(QStringLiteral("Join"), QStringLiteral("checkmark"), true, Theme::brightGreen,
                            [service] { service->acceptInvite(); }, this));
}

void N2NInviteBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::blue;
    fill.setAlphaF(0.12);
    QColor edge = Theme::blue;
    edge.setAlphaF(0.3);
    p.setBrush(fill);
    p.setPen(QPen(edge, 1));
    // A one-pixel pen is centred on its path, so half a pixel is taken off each side. At a width
    // of 200 the path runs from 0.5 to 199.5 and the edge fills 0 to 200, without being clipped.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}
