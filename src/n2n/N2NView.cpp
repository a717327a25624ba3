/*
 * Keeps one column on screen: a header, an invite banner that comes and goes beneath it, and a
 * main area chosen from the settings and the topic list. Signals from the store and from the n2n
 * object lead into refresh(), which rebuilds the main area only when the state changes and then
 * lets refreshChat() decide about the chat pane. Link and invite signals take shorter paths that
 * touch just the header or the banner. The panel's width follows the selected topic through
 * setWide_, which is asked while the page is visible and given back when it hides.
 */
#include "n2n/N2NView.h"
#include "model/SettingsWatch.h"

#include "model/Store.h"
#include "n2n/N2N.h"
#include "n2n/N2NAvatar.h"
#include "n2n/N2NChat.h"
#include "n2n/N2NTopicList.h"
#include "ui/Controls.h"
#include "ui/Motion.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

using n2nlook::text;

namespace {

// The messenger's rounded ground: black at 0.25, a thin edge, clipped.
class MessengerGround : public QWidget {
public:
    explicit MessengerGround(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(blackAt(64 / 255.0));
        p.setPen(QPen(whiteAt(0.08), 1));
        // A one-pixel pen is centred on its path, so the half-pixel inset keeps the whole stroke
        // inside the widget: at a width of 200 the path runs from 0.5 to 199.5 and the edge fills
        // the outermost pixels.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }
};

QString relayHost(const QUrl& relay) {
    // A relay address without a host still needs a name in the introduction's sentence.
    return relay.host().isEmpty() ? QStringLiteral("ntfy.sh") : relay.host();
}

} // namespace

N2NView::N2NView(Store& store, N2N& n2n, std::function<void(bool)> setWide, QWidget* parent)
    : QWidget(parent), store_(store), n2n_(n2n), setWide_(std::move(setWide)) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new SectionLabel(QStringLiteral("n2n"), this));
    header->addWidget(n2nlook::experimentalBadge(this));
    header->addWidget(text(QStringLiteral("notch to notch"), 11, QFont::Normal, whiteAt(0.3), this));
    header->addStretch(1);
    status_ = new QWidget(this);
    auto* statusRow = new QHBoxLayout(status_);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(5);
    // The dot starts with an invalid colour; the refresh() at the end of the constructor gives it
    // a real one.
    auto* dot = new Dot(6, QColor(), status_);
    // Kept as a plain QWidget, but refreshHeader() casts it back to Dot, so nothing other than a
    // Dot may be stored here.
    statusDot_ = dot;
    statusRow->addWidget(dot);
    statusLabel_ = text({}, 10.5, QFont::Medium, whiteAt(0.5), status_);
    statusRow->addWidget(statusLabel_);
    header->addWidget(status_);
    nameRow_ = new QWidget(this);
    nameRow_->setToolTip(QStringLiteral("The name people in your topics see"));
    auto* nameLayout = new QHBoxLayout(nameRow_);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->setSpacing(4);
    nameLayout->addWidget(text(QStringLiteral("You're"), 11, QFont::Normal, whiteAt(0.4), nameRow_));
    nameField_ = n2nlook::field(nameRow_, 11.5, whiteAt(0.55));
    nameField_->setFont(Symbols::systemFont(11.5, QFont::DemiBold));
    nameField_->setFixedWidth(90);
    nameField_->setText(store_.settings().n2nName);
    // textEdited fires for typing but not for setText(), so refreshHeader() can write the stored
    // name into the field without sending it back to the store.
    connect(nameField_, &QLineEdit::textEdited, this, [this](const QString& name) {
        store_.updateSettings([&](Preferences& p) { p.n2nName = name; });
    });
    nameLayout->addWidget(nameField_);
    header->addWidget(nameRow_);
    layout_->addLayout(header);

    watchSettings(store_, this, [](const Preferences& p) { return std::tuple(p.n2nEnabled, p.n2nName); }, [this] { refresh(); });
    connect(&n2n_, &N2N::topicsChanged, this, &N2NView::refresh);
    connect(&n2n_, &N2N::linkChanged, this, &N2NView::refreshHeader);
    connect(&n2n_, &N2N::selectedIDChanged, this, &N2NView::refresh);
    connect(&n2n_, &N2N::pendingInviteChanged, this, &N2NView::refreshBanner);
    // The connections above react to later changes; these two calls draw the present state. The
    // banner needs its own call because refresh() leaves it alone, and an invite may already be
    // waiting.
    refresh();
    refreshBanner();
}

// True only while n2n is on and the selected topic has a room. A selected id that matches no topic
// counts as narrow.
bool N2NView::wide() const {
    if (!store_.settings().n2nEnabled)
        return false;
    const std::optional<N2NTopic> selected = n2n_.topic(n2n_.selectedID());
    return selected && selected->room.has_value();
}

QString N2NView::statusText() const {
    switch (n2n_.link()) {
    case n2n::Link::off:
        return QStringLiteral("Off");
    case n2n::Link::connecting:
        return QStringLiteral("Connecting");
    case n2n::Link::live:
        return QStringLiteral("Live");
    case n2n::Link::retrying:
        return QStringLiteral("Offline · retrying");
    }
    return {};
}

void N2NView::refreshHeader() {
    const bool on = store_.settings().n2nEnabled;
    // With no topics there is no connection worth reporting, so the status hides even though n2n
    // is on.
    status_->setVisible(on && !n2n_.topics().isEmpty());
    statusLabel_->setText(statusText());
    // The dim colour stands for the off link, whose case below leaves it unchanged.
    QColor dot = whiteAt(0.3);
    switch (n2n_.link()) {
    case n2n::Link::connecting:
        dot = Theme::yellow;
        break;
    case n2n::Link::live:
        dot = Theme::brightGreen;
        break;
    case n2n::Link::retrying:
        dot = Theme::red;
        break;
    case n2n::Link::off:
        break;
    }
    static_cast<Dot*>(statusDot_)->setColor(dot);
    nameRow_->setVisible(on);
    // Shows the name in effect while the field is empty.
    nameField_->setPlaceholderText(n2n_.myName());
    // A name being typed is left alone while the field has focus. The comparison also avoids a
    // needless setText(), which would move the cursor and drop the undo history.
    if (!nameField_->hasFocus() && nameField_->text() != store_.settings().n2nName)
        nameField_->setText(store_.settings().n2nName);
}

void N2NView::refreshBanner() {
    // The invite comes up from below and leaves upwards, blurring.
    if (banner_) {
        // Runs before hide(), while the banner is still on screen. A hidden page skips the
        // animation.
        if (isVisible())
            transitions::leave(banner_, motion::blurReplaceDownUp(false));
        banner_->hide();
        // Deferred deletion lets a handler of the banner that is still on the stack finish, for
        // example when answering the invite is what changed it.
        banner_->deleteLater();
        banner_ = nullptr;
    }
    if (const std::optional<N2NInvite> invite = n2n_.pendingInvite()) {
        banner_ = new N2NInviteBanner(n2n_, *invite, this);
        // Index 1 is directly below the header, so the main area moves down to index 2.
        layout_->insertWidget(1, banner_);
        if (isVisible()) {
            // A widget just inserted has no final geometry until the layouts have run, and the
            // arrival should animate towards its real place.
            motion::settleLayouts(this);
            transitions::arrive(banner_, motion::blurReplaceDownUp(true));
        }
    }
}

void N2NView::refresh() {
    refreshHeader();
    const bool on = store_.settings().n2nEnabled;
    const State state = !on ? State::off : n2n_.topics().isEmpty() ? State::empty : State::messenger;
    // state_ starts as off, so comparing states alone would build nothing on a first refresh with
    // n2n off; built_ forces that first build.
    if (!built_ || state != state_) {
        built_ = true;
        state_ = state;
        if (main_) {
            // Deletion waits for the event loop. Hiding at once keeps the old area from sharing
            // the column with the new one until then.
            main_->hide();
            main_->deleteLater();
        }
        // These point into the area being deleted. They are cleared before the new one is built,
        // because messenger() sets list_ and chatSide_ again and refreshChat() then sets chat_.
        chat_ = nullptr;
        list_ = nullptr;
        chatSide_ = nullptr;
        main_ = state == State::off ? introCard() : state == State::empty ? startCard() : messenger();
        // The cards sit at the top; the messenger fills the page.
        layout_->addWidget(main_, 1, state == State::messenger ? Qt::Alignment() : Qt::AlignTop);
    }
    if (state_ == State::messenger)
        refreshChat();
    // A hidden page must not resize the panel; showEvent() makes the request once the page
    // appears.
    if (isVisible() && setWide_)
        setWide_(wide());
}

QWidget* N2NView::introCard() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(
        text(QStringLiteral("Message friends on tallyo"), 15, QFont::DemiBold, whiteAt(0.95), content));
    QLabel* explain = text(
        QStringLiteral(
            "Make a topic, send the invite to friends, then chat or put a message on everyone's notch at "
            "once. Messages are end-to-end encrypted and pass through the free ") +
            relayHost(n2n_.relay()) + QStringLiteral(" relay, which holds them for about 12 hours."),
        12, QFont::Normal, whiteAt(0.55), content);
    explain->setWordWrap(true);
    column->addWidget(explain);
    QLabel* warning =
        text(QStringLiteral("This is experimental: it may change, and anyone who has an invite file can "
                            "join its topic."),
             11, QFont::Normal, whiteAt(0.35), content);
    warning->setWordWrap(true);
    column->addWidget(warning);
    auto* row = new QHBoxLayout;
    // The chip doesn't swap the card itself. That happens when refresh() next runs and finds
    // n2nEnabled set.
    row->addWidget(new Chip(
        QStringLiteral("Turn on n2n"), QStringLiteral("antenna.radiowaves.left.and.right"), true, Theme::blue,
        [this] { n2n_.setEnabled(true); }, content));
    row->addStretch(1);
    column->addLayout(row);
    return new Card(16, content, this);
}

// Shown while n2n is on without topics; the first topic makes refresh() replace it with the
// messenger.
QWidget* N2NView::startCard() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(text(QStringLiteral("Start a topic"), 15, QFont::DemiBold, whiteAt(0.95), content));
    QLabel* explain =
        text(QStringLiteral("A topic is a group: everyone you invite can chat and send notch messages to "
                            "everyone else."),
             12, QFont::Normal, whiteAt(0.55), content);
    explain->setWordWrap(true);
    column->addWidget(explain);
    column->addWidget(new N2NNewTopicField(n2n_, false, {}, content));
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(text(QStringLiteral("Got an invite?"), 11.5, QFont::Normal, whiteAt(0.4), content));
    row->addWidget(new Chip(
        QStringLiteral("Open invite…"), QStringLiteral("envelope.open"), false, Qt::white,
        [this] { n2n_.openInvitePanel(); }, content));
    row->addStretch(1);
    column->addLayout(row);
    return new Card(16, content, this);
}

QWidget* N2NView::messenger() {
    auto* ground = new MessengerGround(this);
    auto* row = new QHBoxLayout(ground);
    // One pixel on each side keeps the panes off the edge line that the ground paints.
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    auto* listGround = new N2NGround(whiteAt(0.04), 0, ground);
    auto* listLayout = new QVBoxLayout(listGround);
    listLayout->setContentsMargins(0, 0, 0, 0);
    list_ = new N2NTopicList(n2n_, listGround);
    listLayout->addWidget(list_);
    // The list and the divider are fixed and the chat takes the rest: a ground 600 wide has 598
    // inside its margins, which leaves 397 for the chat.
    listGround->setFixedWidth(200);
    row->addWidget(listGround);
    auto* divider = new N2NGround(whiteAt(0.08), 0, ground);
    divider->setFixedWidth(1);
    row->addWidget(divider);
    chatSide_ = new QWidget(ground);
    // refreshChat() reaches this layout through chatSide_->layout(), so it must exist before the
    // first chat is added.
    auto* side = new QVBoxLayout(chatSide_);
    side->setContentsMargins(0, 0, 0, 0);
    row->addWidget(chatSide_, 1);
    return ground;
}

// Needs chatSide_, so refresh() calls it only in the messenger state, after the area is built.
void N2NView::refreshChat() {
    const std::optional<N2NTopic> selected = n2n_.topic(n2n_.selectedID());
    // refresh() also runs for changes to topics or settings that leave the selection alone.
    // Returning here keeps the open pane, and with it a half-written draft.
    if (chat_ && selected && chat_->topicID() == selected->id)
        return;
    // Another topic gets a fresh pane, with a fresh draft and confirmation.
    for (QObject* child : chatSide_->children()) {
        // The children include the layout object, which has to survive for the next pane. Since
        // deleteLater() removes nothing yet, the list doesn't change while the loop walks it.
        if (child->isWidgetType()) {
            static_cast<QWidget*>(child)->hide();
            child->deleteLater();
        }
    }
    chat_ = nullptr;
    if (selected) {
        chat_ = new N2NChat(n2n_, selected->id, chatSide_);
        chatSide_->layout()->addWidget(chat_);
    } else {
        QLabel* pick = text(QStringLiteral("Pick a topic"), 12, QFont::Normal, whiteAt(0.35), chatSide_);
        pick->setAlignment(Qt::AlignCenter);
        chatSide_->layout()->addWidget(pick);
    }
}

// Makes up for the width requests that refresh() skipped while the page was hidden.
void N2NView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (setWide_)
        setWide_(wide());
}

// Gives the wide size back, so the next page doesn't inherit it.
void N2NView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (setWide_)
        setWide_(false);
}

void N2NView::paintEvent(QPaintEvent*) {}
