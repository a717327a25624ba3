/*
 * Shows one topic as a page: a header, a confirmation card, the workroom's board where there is
 * one, the message list and the composer. The pane keeps only the topic's id and reads the topic
 * afresh from N2N. A change signal leads to N2NChat::refresh(), which hands the whole topic to the
 * list and the composer. User actions go the other way, as calls on N2N, and their results come
 * back through those signals. Leaving, removing a member, making a new key and ending a room first
 * pass through the card, from setConfirm() to runConfirm().
 */
#include "n2n/N2NChat.h"

#include "n2n/N2N.h"
#include "n2n/N2NAvatar.h"
#include "ui/Controls.h"
#include "ui/Format.h"
#include "ui/LiteralText.h"
#include "ui/Motion.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using n2nlook::text;
using Kind = N2NMessage::Kind;

namespace {

QColor alpha(QColor color, double opacity) {
    color.setAlphaF(float(opacity));
    return color;
}

QWidget* divider(QWidget* parent, bool vertical = false) {
    auto* line = new N2NGround(whiteAt(0.07), 0, parent);
    if (vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    return line;
}

// A bubble row that tells the list when the pointer is over it.
class HoverRow : public QWidget {
public:
    HoverRow(std::function<void(bool)> hover, QWidget* parent) : QWidget(parent), hover_(std::move(hover)) {}

protected:
    // The callback is called unchecked, so a row must be given a real one.
    void enterEvent(QEnterEvent*) override { hover_(true); }
    void leaveEvent(QEvent*) override { hover_(false); }

private:
    std::function<void(bool)> hover_;
};

// The bubble itself, with its reaction menu on a right click.
class Bubble : public N2NGround {
public:
    Bubble(const QColor& fill, std::function<void(const QPoint&)> menu, QWidget* parent)
        : N2NGround(fill, 12, parent), menu_(std::move(menu)) {}

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        // An empty callback is allowed and means no menu; bubbleRow() passes one for a topic this
        // computer was removed from.
        if (menu_)
            menu_(event->globalPos());
    }

private:
    std::function<void(const QPoint&)> menu_;
};

} // namespace

// MARK: pane

N2NChat::N2NChat(N2N& n2n, const QString& topicID, QWidget* parent)
    : QWidget(parent), n2n_(n2n), topicID_(topicID) {
    // The fixed frame is built once here. Titles, visibility and rows are left blank and filled by
    // refresh() at the end.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(52);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, 0, 14, 0);
    headerRow->setSpacing(10);
    avatarHolder_ = new QWidget(header);
    // Fits the avatar of size 30 that refresh() makes, which is 34 wide with its badge margin.
    avatarHolder_->setFixedSize(34, 34);
    headerRow->addWidget(avatarHolder_);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    title_ = text({}, 14, QFont::DemiBold, whiteAt(0.95), header);
    subtitle_ = text({}, 10.5, QFont::Normal, whiteAt(0.4), header);
    // The width of a long member list is ignored, so it is clipped instead of forcing the whole
    // pane wider.
    subtitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    headerRow->addLayout(titles, 1);
    invite_ = new Chip(QStringLiteral("Invite a device"), QStringLiteral("person.badge.plus"), false, Theme::blue,
                       [this] { n2n_.shareInvite(topicID_); }, header);
    invite_->setToolTip(QStringLiteral("Send an invite file to a device. Anyone who has it can join this topic."));
    headerRow->addWidget(invite_);
    menuButton_ = new IconButton(QStringLiteral("ellipsis"), false, Qt::white, 12, QStringLiteral("Actions"), 26,
                                 [this] { openMenu(); }, header);
    headerRow->addWidget(menuButton_);
    column->addWidget(header);
    column->addWidget(divider(this));

    card_ = new QWidget(this);
    auto* cardOuter = new QVBoxLayout(card_);
    cardOuter->setContentsMargins(10, 10, 10, 0);
    auto* cardGround = new N2NGround(alpha(Theme::red, 0.1), 12, card_);
    cardOuter->addWidget(cardGround);
    auto* cardRow = new QHBoxLayout(cardGround);
    cardRow->setContentsMargins(10, 10, 10, 10);
    cardRow->setSpacing(8);
    cardText_ = text({}, 11.5, QFont::Normal, whiteAt(0.75), cardGround);
    cardText_->setWordWrap(true);
    cardRow->addWidget(cardText_, 1);
    cardRow->addWidget(new Chip(QStringLiteral("Cancel"), std::nullopt, false, Qt::white,
                                [this] { setConfirm(std::nullopt); }, cardGround));
    cardButton_ = new Chip({}, std::nullopt, true, Theme::red, [this] { runConfirm(); }, cardGround);
    cardRow->addWidget(cardButton_);
    card_->hide();
    column->addWidget(card_);

    // A workroom's board takes the left and the chat a narrower column.
    QVBoxLayout* chat = column;
    const std::optional<N2NTopic> initial = topic();
    // The layout is chosen once, from the topic as it stands now. A topic that gains a room record
    // later keeps the plain layout until a new pane is built. Without a board callback a workroom
    // also gets the plain layout.
    const bool roomBody = initial && initial->room && n2n_.rooms().board;
    if (roomBody) {
        auto* body = new QHBoxLayout;
        body->setSpacing(0);
        board_ = n2n_.rooms().board(topicID_, this);
        body->addWidget(board_, 1);
        body->addWidget(divider(this, true));
        auto* side = new N2NGround(whiteAt(0.02), 0, this);
        side->setFixedWidth(300);
        // From here on `chat` is the side column's layout, so the list and the bottom bar added
        // further down land beside the board instead of under it.
        chat = new QVBoxLayout(side);
        chat->setContentsMargins(0, 0, 0, 0);
        chat->setSpacing(0);
        auto* label = new QWidget(side);
        label->setFixedHeight(30);
        auto* labelRow = new QHBoxLayout(label);
        labelRow->setContentsMargins(12, 0, 12, 0);
        QLabel* caption = text(QStringLiteral("CHAT"), 9.5, QFont::Bold, whiteAt(0.35), label);
        QFont spaced = caption->font();
        spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        caption->setFont(spaced);
        labelRow->addWidget(caption);
        labelRow->addStretch(1);
        chat->addWidget(label);
        body->addWidget(side);
        column->addLayout(body, 1);
    }
    // The widget that owns the layout the chat goes into: the side column in a room, otherwise the
    // pane itself.
    QWidget* chatParent = roomBody ? chat->parentWidget() : this;
    list_ = new N2NMessageList(n2n_, chatParent);
    auto* listPad = new QHBoxLayout;
    listPad->setContentsMargins(roomBody ? 10 : 14, 0, roomBody ? 10 : 14, 0);
    listPad->addWidget(list_);
    chat->addLayout(listPad, 1);
    chat->addWidget(divider(chatParent));

    bottom_ = new QWidget(chatParent);
    bottom_->setFixedHeight(50);
    auto* bottomRow = new QHBoxLayout(bottom_);
    bottomRow->setContentsMargins(roomBody ? 8 : 12, 0, roomBody ? 8 : 12, 0);
    bottomRow->setSpacing(8);
    composer_ = new N2NComposer(n2n_, bottom_);
    bottomRow->addWidget(composer_);
    removedNotice_ = new QWidget(bottom_);
    auto* noticeRow = new QHBoxLayout(removedNotice_);
    noticeRow->setContentsMargins(0, 0, 0, 0);
    noticeRow->setSpacing(8);
    noticeRow->addWidget(n2nlook::symbol(QStringLiteral("person.crop.circle.badge.xmark"), 13, whiteAt(0.4), removedNotice_));
    noticeRow->addWidget(text(QStringLiteral("You're no longer in this topic. Ask for a new invite to rejoin."), 11.5,
                              QFont::Normal, whiteAt(0.5), removedNotice_));
    noticeRow->addStretch(1);
    noticeRow->addWidget(new Chip(QStringLiteral("Delete"), QStringLiteral("trash"), false, Qt::white,
                                  [this] { n2n_.remove(topicID_); }, removedNotice_));
    bottomRow->addWidget(removedNotice_);
    chat->addWidget(bottom_);

    followTopic(
        n2n_, this, [this] { return topicID_; }, [this] { refresh(); });
    // A running key change is kept in N2N's rotating set and not in the topic, so it needs its own
    // connection. The subtitle and the menu button depend on it.
    connect(&n2n_, &N2N::rotatingChanged, this, &N2NChat::refresh);
    refresh();
}

std::optional<N2NTopic> N2NChat::topic() const {
    return n2n_.topic(topicID_);
}

void N2NChat::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Covers lines that came while the pane was hidden; refresh() covers those that come while it
    // is visible.
    n2n_.markRead(topicID_);
}

// A running key change replaces the whole subtitle. Otherwise it is the room prefix and the
// members in their stored order, such as "Workroom · ended · You, Laptop". A room counts as ended
// as soon as its record has the "ended" key, whatever its value.
QString N2NChat::subtitle() const {
    const std::optional<N2NTopic> t = topic();
    if (!t)
        return {};
    if (n2n_.rotating().contains(topicID_))
        return QStringLiteral("Moving everyone to a new key…");
    QString prefix;
    if (t->room)
        prefix = t->room->contains(QStringLiteral("ended")) ? QStringLiteral("Workroom · ended · ")
                                                             : QStringLiteral("Workroom · ");
    QStringList names;
    const QString me = n2n_.myID();
    for (const N2NMember& m : t->members)
        names << (m.id == me ? QStringLiteral("You") : m.name);
    return prefix + names.join(QStringLiteral(", "));
}

// Runs after each change to the topic, so it must stay cheap to repeat and must not disturb a
// draft or the scroll position. When the topic is gone it returns and leaves the last drawing in
// place.
void N2NChat::refresh() {
    const std::optional<N2NTopic> t = topic();
    if (!t)
        return;
    const bool removed = t->removed.value_or(false);
    const bool ended = t->room && t->room->contains(QStringLiteral("ended"));
    // The avatar's letter and tint are fixed when it is built, so a renamed topic needs a new one.
    // The old one is deleted at once to keep two from overlapping in the holder.
    qDeleteAll(avatarHolder_->findChildren<N2NAvatar*>());
    auto* avatar = new N2NAvatar(t->name, N2NAvatar::tint(t->id), 30, avatarHolder_);
    // A child added to a parent that is already visible stays hidden until it is shown.
    avatar->show();
    title_->setText(t->name);
    subtitle_->setText(subtitle());
    invite_->setVisible(!removed && !ended);
    // While the key is changing, the menu cannot start a second change or a departure.
    menuButton_->setEnabled(!n2n_.rotating().contains(topicID_));
    // The composer and the removed notice share the bottom bar, and `removed` makes exactly one of
    // them visible.
    composer_->setVisible(!removed);
    removedNotice_->setVisible(removed);
    composer_->setTopic(*t);
    list_->show(*t);
    // A line that arrives while the topic is open never leaves it unread.
    if (isVisible() && t->messages.size() != shownLines_)
        n2n_.markRead(topicID_);
    // Kept up to date while the pane is hidden too, since showEvent() marks the topic read by
    // itself when the pane comes back.
    shownLines_ = t->messages.size();
}

// Collects the other members that have no `ka`; the card says that these need a new invite after a
// key change. The topic is read without a check, so it must exist, which confirmText() makes sure
// of first. The argument is ignored.
QString N2NChat::olderNames(const std::optional<QString>&) const {
    const std::optional<N2NTopic> t = topic();
    QStringList names;
    const QString me = n2n_.myID();
    for (const N2NMember& m : t->members) {
        if (m.id != me && !m.ka)
            names << m.name;
    }
    return names.join(QStringLiteral(", "));
}

// Words the question from the topic as it is when the card opens. The sentence about new invites
// is added only when olderNames() finds someone, so the usual text stays short.
QString N2NChat::confirmText(const Confirm& c) const {
    const std::optional<N2NTopic> t = topic();
    if (!t)
        return {};
    const QString older = olderNames();
    const bool room = t->room.has_value();
    const bool ended = room && t->room->contains(QStringLiteral("ended"));
    switch (c.kind) {
    case Confirm::Kind::end:
        return QStringLiteral("End ") + t->name +
               QStringLiteral(" for everyone? Timers stop, the task list becomes read-only, and each of you gets a "
                              "summary.");
    case Confirm::Kind::rotate: {
        QString message = QStringLiteral(
            "Make a new key? Everyone here moves over on their own, and old invite files stop working.");
        if (!older.isEmpty())
            message += QStringLiteral(" ") + older + QStringLiteral(" will need a new invite (older tallyo version).");
        return message;
    }
    case Confirm::Kind::remove: {
        const QString name = c.member ? c.member->name : QString();
        QString message = QStringLiteral("Remove ") + name +
                          QStringLiteral("? Everyone else moves to a new key on their own, so ") + name +
                          QStringLiteral(" can't read anything new.");
        if (!older.isEmpty())
            message += QStringLiteral(" ") + older +
                       QStringLiteral(" will also need a new invite (older tallyo version).");
        return message;
    }
    case Confirm::Kind::leave:
        // An ended room uses the same leave step but is worded as a deletion, matching the
        // "Delete" that confirmButton() gives.
        if (ended)
            return QStringLiteral("Delete ") + t->name +
                   QStringLiteral("'s tasks, chat and key from this computer? This can't be undone.");
        return QStringLiteral("Leave ") + t->name + QStringLiteral("? Its messages") +
               (room ? QStringLiteral(" and tasks") : QString()) +
               QStringLiteral(" are deleted from this computer, and you'll need a new invite to come back.");
    }
    return {};
}

QString N2NChat::confirmButton(const Confirm& c) const {
    const std::optional<N2NTopic> t = topic();
    switch (c.kind) {
    case Confirm::Kind::end:
        return QStringLiteral("End room");
    case Confirm::Kind::rotate:
        return QStringLiteral("New key");
    case Confirm::Kind::remove:
        return QStringLiteral("Remove");
    case Confirm::Kind::leave:
        return t && t->room && t->room->contains(QStringLiteral("ended")) ? QStringLiteral("Delete")
                                                                          : QStringLiteral("Leave");
    }
    return {};
}

// The one place where the card opens, changes its question or closes. Passing nothing closes it.
// Only opening and closing are animated; going from one question to another just swaps the texts.
void N2NChat::setConfirm(const std::optional<Confirm>& confirm) {
    const bool was = confirm_.has_value();
    confirm_ = confirm;
    // The card blur-replaces in from below and out upwards, on springQuick.
    ViewTransition t = motion::blurReplaceDownUp(confirm.has_value());
    t.timing = ViewTransition::Timing::quick;
    // The leaving transition has to start while the card is still shown, so it comes before
    // setVisible(). A hidden pane skips the animation.
    if (was && !confirm && isVisible())
        transitions::leave(card_, t);
    card_->setVisible(confirm.has_value());
    if (confirm) {
        cardText_->setText(confirmText(*confirm));
        cardButton_->setTitle(confirmButton(*confirm));
    }
    if (!was && confirm && isVisible()) {
        // Showing the card moves everything below it, so the layouts are settled first and the
        // transition starts from the card's final place.
        motion::settleLayouts(this);
        transitions::arrive(card_, t);
    }
}

void N2NChat::runConfirm() {
    if (!confirm_)
        return;
    // Copied because setConfirm() clears confirm_. The card closes before the action runs, as the
    // action may take the topic away.
    const Confirm c = *confirm_;
    setConfirm(std::nullopt);
    switch (c.kind) {
    case Confirm::Kind::rotate:
        // An empty drop set changes the key without putting anyone out.
        n2n_.rekey(topicID_, {});
        break;
    case Confirm::Kind::remove:
        if (c.member)
            n2n_.removeMember(c.member->id, topicID_);
        break;
    case Confirm::Kind::leave:
        n2n_.leave(topicID_);
        break;
    case Confirm::Kind::end:
        // The workrooms may not have set this callback, in which case confirming only closes the
        // card.
        if (n2n_.rooms().end)
            n2n_.rooms().end(topicID_);
        break;
    }
}

// The actions menu as a flat list: "-" stands for a separator and "Remove member/" precedes each
// name in the submenu. openMenu() builds the real menu separately and takes only the last title
// from here, so the two must be changed together and the leaving entry must stay last.
QStringList N2NChat::menuTitles() const {
    const std::optional<N2NTopic> t = topic();
    if (!t)
        return {};
    if (t->removed.value_or(false))
        return {QStringLiteral("Delete topic")};
    QStringList titles;
    const bool room = t->room.has_value();
    const bool ended = room && t->room->contains(QStringLiteral("ended"));
    if (room && !ended)
        titles << QStringLiteral("Edit statuses…") << QStringLiteral("End room…") << QStringLiteral("-");
    titles << QStringLiteral("Save invite file…");
    const QString me = n2n_.myID();
    for (const N2NMember& m : t->members) {
        if (m.id != me)
            titles << QStringLiteral("Remove member/") + m.name;
    }
    titles << QStringLiteral("-") << QStringLiteral("New key…");
    titles << (ended ? QStringLiteral("Delete room…") : room ? QStringLiteral("Leave room…") : QStringLiteral("Leave topic…"));
    return titles;
}

void N2NChat::openMenu() {
    const std::optional<N2NTopic> t = topic();
    if (!t)
        return;
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu cannot live on the stack and deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString me = n2n_.myID();
    if (t->removed.value_or(false)) {
        // Goes straight to remove() without the card.
        menu->addAction(QStringLiteral("Delete topic"), this, [this] { n2n_.remove(topicID_); });
    } else {
        if (t->room && !t->room->contains(QStringLiteral("ended"))) {
            menu->addAction(QStringLiteral("Edit statuses…"), this, [this] {
                // The board is known here only as a QWidget, so the call goes by name: the board
                // needs an invokable setEditingStatuses(bool). A pane built without a board does
                // nothing.
                if (board_)
                    QMetaObject::invokeMethod(board_, "setEditingStatuses", Q_ARG(bool, true));
            });
            menu->addAction(QStringLiteral("End room…"), this, [this] { setConfirm(Confirm{Confirm::Kind::end}); });
            menu->addSeparator();
        }
        menu->addAction(QStringLiteral("Save invite file…"), this, [this] { n2n_.saveInvite(topicID_); });
        // Gathered first so that the submenu is left out when nobody else is in the topic.
        QList<N2NMember> others;
        for (const N2NMember& m : t->members) {
            if (m.id != me)
                others << m;
        }
        if (!others.isEmpty()) {
            QMenu* remove = menu->addMenu(QStringLiteral("Remove member"));
            for (const N2NMember& m : others)
                remove->addAction(literalText(m.name), this, [this, m] {
                    // The member is captured by value, because `others` is gone by the time an
                    // entry is chosen.
                    setConfirm(Confirm{Confirm::Kind::remove, m});
                });
        }
        menu->addSeparator();
        menu->addAction(QStringLiteral("New key…"), this, [this] { setConfirm(Confirm{Confirm::Kind::rotate}); });
        const QStringList titles = menuTitles();
        // The title comes from menuTitles(), which tells an ended room, a running room and a plain
        // topic apart. All three open the same leave question.
        menu->addAction(literalText(titles.last()), this,
                        [this] { setConfirm(Confirm{Confirm::Kind::leave}); });
    }
    menu->popup(menuButton_->mapToGlobal(QPoint(0, menuButton_->height())));
}

// MARK: message list

N2NMessageList::N2NMessageList(N2N& n2n, QWidget* parent) : QWidget(parent), n2n_(n2n) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content takes the viewport's width, so with no horizontal scroll bar long lines wrap
    // instead of running out of sight.
    scroll_->setWidgetResizable(true);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll_);
    rowsLayout_ = new QVBoxLayout(content);
    rowsLayout_->setContentsMargins(0, 10, 0, 10);
    rowsLayout_->setSpacing(6);
    scroll_->setWidget(content);
    outer->addWidget(scroll_);
    // An opened topic stays at its newest line while its rows still settle
    // (they show and lay out a turn later), until the user scrolls.
    QScrollBar* bar = scroll_->verticalScrollBar();
    // While pinned, each growth of the range moves the bar to the new end. A single jump would
    // stop short, because the rows get their heights only after they are added.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
        if (pinned_)
            bar->setValue(max);
    });
    // This signal comes from user actions such as the wheel and not from setValue(), so the pin's
    // own moves do not release it.
    connect(bar, &QScrollBar::actionTriggered, this, [this] { pinned_ = false; });
    glide_ = new SpringAnimation(springQuick(), this);
    glide_->setObjectName(QStringLiteral("scrollToNewest"));
    connect(glide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        scroll_->verticalScrollBar()->setValue(int(std::lround(v.toDouble())));
    });
}

const QStringList& N2NMessageList::reactionSet() {
    static const QStringList set{QStringLiteral("👍"), QStringLiteral("❤️"), QStringLiteral("😂"),
                                 QStringLiteral("😮"), QStringLiteral("🎉"), QStringLiteral("👀")};
    return set;
}

// Builds the wording of joins, departures and key resets from the sender; other kinds show their
// stored text. A reset reads differently on each side: its maker is told to send invites, the
// others to ask for one.
QString N2NMessageList::systemText(const N2NMessage& line, const QString& myID) {
    const bool mine = line.from == myID;
    const QString name = mine ? QStringLiteral("You") : line.name;
    switch (line.kind) {
    case Kind::join:
        return name + QStringLiteral(" joined");
    case Kind::leave:
        return name + QStringLiteral(" left");
    case Kind::reset:
        return mine ? QStringLiteral("You made a new key. Send fresh invites.")
                    : name + QStringLiteral(" reset the key. Ask them for a new invite.");
    default:
        return line.text;
    }
}

// Turns the map from member to emoji into one from emoji to members. With a: 👍, b: 🎉 and c: 👍 the
// result is 👍 [a, c], then 🎉 [b]. No reactions give an empty list.
QList<QPair<QString, QStringList>> N2NMessageList::groups(const N2NMessage& line) {
    QMap<QString, QStringList> byEmoji;
    if (line.reactions) {
        for (auto it = line.reactions->begin(); it != line.reactions->end(); ++it)
            byEmoji[it.value()] << it.key();
    }
    QList<QPair<QString, QStringList>> out;
    for (auto it = byEmoji.begin(); it != byEmoji.end(); ++it)
        out << qMakePair(it.key(), it.value());
    // The largest group comes first and ties go by code point. The emoji are distinct, so the
    // order is fully settled and chips do not swap places between rebuilds.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        if (a.second.size() != b.second.size())
            return a.second.size() > b.second.size();
        return a.first.toUcs4() < b.first.toUcs4();
    });
    return out;
}

// Shows the react button on the row whose line id matches and hides the others. System lines have
// no such button and are passed over. The id is kept, so bubbleRow() can restore the button after
// a rebuild.
void N2NMessageList::setHovered(const std::optional<QString>& id) {
    hovered_ = id;
    for (QWidget* row : std::as_const(rows_)) {
        if (QWidget* react = row->findChild<QWidget*>(QStringLiteral("react")))
            react->setVisible(hovered_ == row->property("lineID").toString());
    }
}

QWidget* N2NMessageList::bubbleRow(const N2NTopic& topic, const N2NMessage& line, const QString& me) {
    const bool mine = line.from == me;
    const bool notch = line.kind == Kind::notch;
    const bool removed = topic.removed.value_or(false);
    const QString lineID = line.id;
    const QString topicID = topic.id;
    auto* row = new HoverRow(
        [this, lineID](bool inside) {
            // A row clears the hover only while it is still the hovered one, so a late leave
            // cannot hide the button of the row entered after it.
            if (inside)
                setHovered(lineID);
            else if (hovered_ == lineID)
                setHovered(std::nullopt);
        },
        this);
    row->setProperty("lineID", lineID);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto* lineColumn = new QVBoxLayout;
    lineColumn->setSpacing(2);
    const Qt::Alignment side = mine ? Qt::AlignRight : Qt::AlignLeft;
    if (!mine)
        lineColumn->addWidget(text(line.name, 10, QFont::DemiBold, N2NAvatar::tint(line.from), row), 0, side);

    N2N* service = &n2n_;
    // The callbacks below outlive this call, while `line` and `topic` are only references, so they
    // capture copies along with the service. None of them needs the row to find its message again.
    const N2NMessage copy = line;
    auto reactMenu = [service, copy, topicID, me](const QPoint& at) {
        QMenu menu;
        // This member's present reaction, ticked in the menu; empty when there is none, which
        // matches no entry.
        const QString current = copy.reactions ? copy.reactions->value(me) : QString();
        for (const QString& emoji : reactionSet())
            menu.addAction(emoji + (emoji == current ? QStringLiteral("  ✓") : QString()),
                           [service, copy, topicID, emoji] { service->react(emoji, copy, topicID); });
        menu.exec(at);
    };
    // The notch look wins over the sender's, so a notch line looks the same whoever sent it.
    const QColor fill = notch ? blackAt(153 / 255.0) : mine ? alpha(Theme::ownBubble, 0.55) : whiteAt(0.08);
    auto* bubble = new Bubble(fill, removed ? std::function<void(const QPoint&)>() : reactMenu, row);
    auto* bubbleRowLayout = new QHBoxLayout(bubble);
    bubbleRowLayout->setContentsMargins(10, 6, 10, 6);
    bubbleRowLayout->setSpacing(5);
    if (notch)
        bubbleRowLayout->addWidget(n2nlook::symbol(QStringLiteral("text.bubble.fill"), 10, Theme::signAmber, bubble));
    QLabel* body = text(line.text, 12.5, QFont::Normal, notch ? Theme::signAmber : whiteAt(0.92), bubble);
    if (notch) {
        QFont mono = body->font();
        mono.setFamily(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        body->setFont(mono);
    }
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Selectable text would bring up the label's own menu. This policy passes the right click on
    // to the bubble, which opens the reactions.
    body->setContextMenuPolicy(Qt::NoContextMenu);
    bubbleRowLayout->addWidget(body, 1);
    bubble->setMaximumWidth(420);
    lineColumn->addWidget(bubble, 0, side);

    const auto reactionGroups = groups(line);
    if (!reactionGroups.isEmpty()) {
        auto* reactions = new QHBoxLayout;
        reactions->setSpacing(4);
        if (mine)
            reactions->addStretch(1);
        for (const auto& [emoji, ids] : reactionGroups) {
            const bool minePresent = ids.contains(me);
            // A structured binding cannot be captured by a lambda before C++20, hence the plain
            // copy.
            const QString e = emoji;
            auto* chip = new N2NPlainButton([service, copy, topicID, e] { service->react(e, copy, topicID); }, row);
            // In a topic this computer was removed from, the chips can still be read but no longer
            // clicked.
            chip->setEnabled(!removed);
            QHBoxLayout* chipRow = nullptr;
            N2NGround* ground = n2nlook::groundIn(chip, minePresent ? whiteAt(0.16) : whiteAt(0.07), -1, &chipRow,
                                                  minePresent ? alpha(Theme::blue, 0.6) : QColor());
            chipRow->setContentsMargins(6, 0, 6, 0);
            chipRow->setSpacing(3);
            chipRow->addWidget(text(emoji, 11, QFont::Normal, Qt::white, ground));
            // A lone reaction shows only its emoji; the count appears from two on.
            if (ids.size() >= 2)
                chipRow->addWidget(text(QString::number(ids.size()), 10, QFont::DemiBold, whiteAt(0.7), ground));
            chip->setFixedHeight(20);
            QStringList names;
            for (const QString& id : ids) {
                // Stays "Someone" when the id belongs to nobody in the current member list, such
                // as a person who has left since reacting.
                QString name = QStringLiteral("Someone");
                if (id == me)
                    name = QStringLiteral("You");
                for (const N2NMember& m : topic.members) {
                    if (m.id == id && id != me)
                        name = m.name;
                }
                names << name;
            }
            names.sort();
            chip->setToolTip(names.join(QStringLiteral(", ")));
            chip->setAccessibleName(emoji);
            reactions->addWidget(chip);
        }
        if (!mine)
            reactions->addStretch(1);
        lineColumn->addLayout(reactions);
    }

    auto* status = new QHBoxLayout;
    status->setSpacing(4);
    if (mine)
        status->addStretch(1);
    // An absent flag counts as sent. Retrying passes the whole copied line back to the service.
    if (line.failed.value_or(false)) {
        auto* retry = new N2NPlainButton([service, copy, topicID] { service->retry(copy, topicID); }, row);
        retry->setAccessibleName(QStringLiteral("Not sent · retry"));
        auto* retryRow = new QHBoxLayout(retry);
        retryRow->setContentsMargins(0, 0, 0, 0);
        retryRow->setSpacing(3);
        retryRow->addWidget(n2nlook::symbol(QStringLiteral("exclamationmark.circle.fill"), 9.5, Theme::red, retry));
        retryRow->addWidget(text(QStringLiteral("Not sent · retry"), 9.5, QFont::DemiBold, Theme::red, retry));
        status->addWidget(retry);
    }
    status->addWidget(text(formatClock(line.date.toLocalTime()) + (notch ? QStringLiteral(" · on notch") : QString()),
                           9, QFont::Normal, whiteAt(0.3), row));
    if (!mine)
        status->addStretch(1);
    lineColumn->addLayout(status);

    // Made without an action, because the action needs the button itself to place the menu below
    // it.
    auto* react = new IconButton(QStringLiteral("face.smiling"), false, Qt::white, 11, QStringLiteral("React"), 22,
                                 {}, row);
    // setHovered() finds the button by this name.
    react->setObjectName(QStringLiteral("react"));
    react->setAction([react, reactMenu] { reactMenu(react->mapToGlobal(QPoint(0, react->height()))); });
    QSizePolicy keep = react->sizePolicy();
    // The hidden button keeps its space, so bubbles do not shift as the pointer moves over the
    // rows.
    keep.setRetainSizeWhenHidden(true);
    react->setSizePolicy(keep);
    react->setVisible(!removed && hovered_ == lineID);
    auto* reactHolder = new QVBoxLayout;
    // Lifts the button above the status line, level with the bubble. The 22 extra with reactions
    // are the chip row's height of 20 and the column's spacing of 2.
    reactHolder->setContentsMargins(0, 0, 0, reactionGroups.isEmpty() ? 16 : 38);
    reactHolder->addStretch(1);
    reactHolder->addWidget(react);

    // The two sides mirror each other, with the button always on the inner side of the bubble. The
    // fixed gap keeps a bubble from spanning the full width and is smaller in a room, where the
    // column is only 300 wide.
    if (mine) {
        layout->addStretch(1);
        layout->addSpacing(topic.room ? 20 : 60);
        layout->addLayout(reactHolder);
        layout->addLayout(lineColumn);
    } else {
        layout->addLayout(lineColumn);
        layout->addLayout(reactHolder);
        layout->addSpacing(topic.room ? 20 : 60);
        layout->addStretch(1);
    }
    return row;
}

// Rebuilds the rows from the topic, then decides whether to scroll. It hides QWidget's show() of
// the same name, so making the widget visible needs another route, such as setVisible().
void N2NMessageList::show(const N2NTopic& topic) {
    n2nlook::discard(rows_);
    // Deletes the layout's items only; the widgets were handed to discard() just before.
    while (QLayoutItem* item = rowsLayout_->takeAt(0))
        delete item;
    const QString me = n2n_.myID();
    if (topic.messages.isEmpty()) {
        QLabel* empty = text(topic.members.size() == 1
                                 ? QStringLiteral("It's just you so far. Send an invite file, then say hi.")
                                 : QStringLiteral("No messages yet. Say hi."),
                             11.5, QFont::Normal, whiteAt(0.35), this);
        empty->setAlignment(Qt::AlignHCenter);
        empty->setContentsMargins(0, 30, 0, 0);
        rowsLayout_->addWidget(empty);
        // Listed with the rows so that the next rebuild discards the hint too.
        rows_ << empty;
    }
    for (const N2NMessage& line : topic.messages) {
        QWidget* row;
        if (line.isSystem()) {
            QLabel* label = text(systemText(line, me), 10.5, QFont::Normal, whiteAt(0.35), this);
            label->setAlignment(Qt::AlignHCenter);
            label->setWordWrap(true);
            row = label;
        } else {
            row = bubbleRow(topic, line, me);
        }
        row->setProperty("lineID", line.id);
        rowsLayout_->addWidget(row);
        rows_ << row;
    }
    // Takes the spare height, so a few lines stay at the top instead of spreading out. The loop
    // above removes it at the next rebuild.
    rowsLayout_->addStretch(1);
    const QString last = topic.messages.isEmpty() ? QString() : topic.messages.last().id;
    const bool opening = !opened_;
    opened_ = true;
    if (opening)
        lastID_ = QStringLiteral("\n"); // no line id has a line break: the first show always scrolls
    // Only a different newest line starts a scroll. A reaction or a rename rebuilds the rows with
    // the same last id, so a user reading further up is not pulled down.
    if (last != lastID_) {
        // Opening a topic shows its newest line at once; a new line scrolls
        // to it on springQuick.
        const bool glide = !opening && isVisible();
        lastID_ = last;
        // Once the rows are laid out, the newest line sits at the bottom.
        QPointer<QScrollArea> scroll = scroll_;
        QPointer<SpringAnimation> glider = glide_;
        // A glide must run unpinned, or the first range change would jump straight to the end.
        pinned_ = !glide;
        // Waits for a turn of the event loop. With `this` as context the call is dropped if the
        // list is destroyed first.
        QTimer::singleShot(0, this, [scroll, glider, glide] {
            if (!scroll)
                return;
            // The rebuilt rows show and lay out through posted events that
            // may still wait behind this call; the range must be the new one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            motion::settleLayouts(nullptr);
            QScrollBar* bar = scroll->verticalScrollBar();
            if (glide && glider) {
                // A second line can arrive during a glide. The running one stops and the new one
                // starts from where the bar is now, so the movement has no jump back.
                glider->stop();
                glider->setStartValue(double(bar->value()));
                glider->setEndValue(double(bar->maximum()));
                glider->start();
            } else {
                bar->setValue(bar->maximum());
            }
        });
    }
}

// MARK: composer

N2NComposer::N2NComposer(N2N& n2n, QWidget* parent) : QWidget(parent), n2n_(n2n) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* modeSwitch = new N2NGround(whiteAt(0.06), -1, this);
    modeSwitch->setToolTip(QStringLiteral("Chat sends a message here. Notch scrolls it across everyone's notch."));
    switchRow_ = new QHBoxLayout(modeSwitch);
    switchRow_->setContentsMargins(2, 2, 2, 2);
    switchRow_->setSpacing(0);
    row->addWidget(modeSwitch);

    auto* fieldGround = new N2NGround(whiteAt(0.06), 10, this);
    auto* fieldRow = new QHBoxLayout(fieldGround);
    fieldRow->setContentsMargins(10, 0, 10, 0);
    field_ = n2nlook::field(fieldGround, 12.5, whiteAt(0.3));
    fieldRow->addWidget(field_);
    fieldGround->setFixedHeight(30);
    row->addWidget(fieldGround, 1);
    send_ = new IconButton(QStringLiteral("arrow.up"), false, Theme::blue, 12, QStringLiteral("Send"), 28,
                           [this] { sendDraft(); }, this);
    row->addWidget(send_);

    connect(field_, &QLineEdit::returnPressed, this, &N2NComposer::sendDraft);
    // textEdited comes only from the user's typing and not from setText(), so cutting the text
    // here does not call this handler again.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The cap counts what the user sees as characters, not code units.
        const QString cut = n2n::cutCharacters(text, limit());
        if (cut != text)
            field_->setText(cut);
        refresh();
    });
    refresh();
}

void N2NComposer::setTopic(const N2NTopic& topic) {
    // The pane calls this at every refresh, so the switch and placeholder are rebuilt only when
    // something they show has changed. The draft stays in the field.
    const bool changed = topicID_ != topic.id || topicName_ != topic.name || room_ != topic.room.has_value();
    topicID_ = topic.id;
    topicName_ = topic.name;
    room_ = topic.room.has_value();
    if (changed || segments_.isEmpty())
        refresh();
}

void N2NComposer::setNotch(bool notch) {
    notch_ = notch;
    refresh();
}

bool N2NComposer::empty() const {
    // A draft of blanks alone counts as empty and cannot be sent.
    return field_->text().trimmed().isEmpty();
}

void N2NComposer::sendDraft() {
    if (empty())
        return;
    // The text goes out as typed, untrimmed. The field is cleared without waiting for the outcome,
    // and a line that fails shows its retry button in the list.
    n2n_.send(field_->text(), notch_, topicID_);
    field_->clear();
    // clear() does not emit textEdited, so the send button has to be updated by hand.
    refresh();
}

void N2NComposer::refresh() {
    // This can run inside a click on one of these very segments, through setNotch(), which is why
    // they are discarded and not deleted on the spot.
    n2nlook::discard(segments_);
    while (QLayoutItem* item = switchRow_->takeAt(0))
        delete item;
    const struct {
        QString symbol, title;
        bool notch;
    } segments[] = {{QStringLiteral("bubble.left.fill"), QStringLiteral("Chat"), false},
                    {QStringLiteral("text.bubble.fill"), QStringLiteral("Notch"), true}};
    for (const auto& s : segments) {
        const bool selected = notch_ == s.notch;
        // Copied out because `s` refers to an array that ends with this function.
        const bool isNotch = s.notch;
        auto* button = new N2NPlainButton([this, isNotch] { setNotch(isNotch); }, this);
        button->setAccessibleName(s.title);
        QHBoxLayout* label = nullptr;
        N2NGround* ground = n2nlook::groundIn(button, selected ? whiteAt(0.9) : QColor(Qt::transparent), -1, &label);
        label->setContentsMargins(8, 0, 8, 0);
        label->setSpacing(4);
        const QColor color = selected ? QColor(Qt::black) : whiteAt(0.55);
        label->addWidget(n2nlook::symbol(s.symbol, 10.5, color, ground));
        // A room's column is too narrow for the titles, so only the symbols show; the accessible
        // name still carries the title.
        if (!room_)
            label->addWidget(text(s.title, 10.5, QFont::DemiBold, color, ground));
        button->setFixedHeight(24);
        switchRow_->addWidget(button);
        segments_ << button;
    }
    if (room_)
        field_->setPlaceholderText(notch_ ? QStringLiteral("On everyone's notch…") : QStringLiteral("Message the room…"));
    else
        field_->setPlaceholderText(notch_ ? QStringLiteral("Scroll across everyone's notch…")
                                          : QStringLiteral("Message ") + topicName_ + QStringLiteral("…"));
    // Cuts a draft that is over limit() at this moment, for instance after a mode change. The text
    // is set only when it differs, because setText() moves the cursor to the end.
    const QString cut = n2n::cutCharacters(field_->text(), limit());
    if (cut != field_->text())
        field_->setText(cut);
    send_->setActive(!empty());
    send_->setTint(notch_ ? Theme::signAmber : Theme::blue);
    send_->setEnabled(!empty());
}
