/*
 * Builds the messaging pages over a real service and checks what they show and what their controls
 * do. Changes are made in the service or the store while a page is open, and the page is expected
 * to follow without being rebuilt; in the other direction, typing, Enter and clicks must reach the
 * service. Some tests also render the page to an image. The last ones cover the new topic form
 * with a slow keyring, keyboard focus and long names.
 */
#include "n2n/N2NAvatar.h"
#include "n2n/N2NChat.h"
#include "n2n/N2NHarness.h"
#include "n2n/N2NTopicList.h"
#include "n2n/N2NView.h"

#include "platform/AccessoryWindow.h"
#include "ui/Controls.h"
#include "ui/IconButton.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

using Kind = N2NMessage::Kind;
namespace {

// Rows added to a shown page appear at the next turn of the event loop.
QImage render(QWidget& page, const QString& folder, const QString& name) {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    return widgettest::render(page, folder, name);
}

struct PageHarness : N2NHarness {
    // Empty until the page first reports a width, so a test can tell "narrow" from "never asked".
    std::optional<bool> wide;
    explicit PageHarness(bool on = true) : N2NHarness(on) {}
    std::unique_ptr<N2NView> view() {
        // The callback writes into this harness, so the page has to go first. Tests declare it
        // after the harness, which ensures that.
        auto page = std::make_unique<N2NView>(*store, *n2n, [this](bool w) { wide = w; });
        page->resize(680, 420);
        page->show();
        return page;
    }
    // A topic with a peer's lines, a notch line, reactions and a failed line.
    QString busyTopic() {
        const QString id = createTopic("Night Crew");
        Peer bea;
        n2n->apply(bea.payload(Kind::join, {}, id, env.clock.now().addSecs(-900)), id);
        n2n->apply(bea.payload(Kind::chat, "Anyone up for the late shift tonight?", id, env.clock.now().addSecs(-600)), id);
        n2n->send("Count me in, I'll bring coffee.", false, id);
        // Over an hour old, so the line is filed without lighting the sign.
        n2n->apply(bea.payload(Kind::notch, "Standup in 5", id, env.clock.now().addSecs(-4000)), id);
        const N2NMessage mine = n2n->topic(id)->messages[2];
        // Two members with the same emoji, so the line shows one group with a count of two.
        n2n->setReaction("👍", bea.id(), mine.id, id);
        n2n->setReaction("👍", n2n->myID(), mine.id, id);
        QList<N2NTopic> topics = n2n->topics();
        return id;
    }
};

TEST(PagesTest, AvatarTintsAreStable) {
    // Fixed colours pin the mapping from text to tint. Changing it would give members and topics
    // new colours.
    EXPECT_EQ(N2NAvatar::tint(""), QColor(0x74, 0xC0, 0xFC));
    EXPECT_EQ(N2NAvatar::tint("a"), QColor(0x63, 0xE6, 0xBE));
    EXPECT_EQ(N2NAvatar::tint("abc"), QColor(0xFF, 0xA9, 0x4D));
    // The letter is upper-cased as Unicode, so an accented first letter keeps its accent.
    EXPECT_EQ(N2NAvatar("éclair", Qt::red, 28).shownLetter(), "É");
}

TEST(PagesTest, OffShowsTheIntroductionAndTheBannerAboveIt) {
    PageHarness h(false);
    // Imported while messaging is off: the invite must wait in the banner and not be lost.
    const N2NInvite invite{.name = "Night Crew", .key = crypto::randomBytes(32), .from = "Bea"};
    h.n2n->importInvite(h.env.dir.write("crew.n2n", n2n::inviteToJson(invite)));
    auto page = h.view();
    EXPECT_EQ(page->state(), N2NView::State::off);
    ASSERT_TRUE(page->banner());
    EXPECT_FALSE(page->nameField()->isVisibleTo(page.get()));
    // False, not empty: the page reports its width even in the off state.
    EXPECT_EQ(h.wide, false);
    render(*page, "n2n", "page-off-invite");

    // The page that is already open must follow the setting; no new one is made.
    h.store->updateSettings([](Preferences& p) { p.n2nEnabled = true; });
    EXPECT_EQ(page->state(), N2NView::State::empty);
    EXPECT_TRUE(page->nameField()->isVisibleTo(page.get()));
    // The suggestion is the first word of the full name that the harness supplies.
    EXPECT_EQ(page->nameField()->placeholderText(), "Ada");
    h.n2n->declineInvite();
    EXPECT_FALSE(page->banner());
    render(*page, "n2n", "page-start");

    page->nameField()->setText("Ada B");
    // In Qt setText does not emit textEdited, which stands for typing by the user, so the signal
    // is sent by hand.
    Q_EMIT page->nameField()->textEdited("Ada B");
    EXPECT_EQ(h.store->settings().n2nName, "Ada B");
}

TEST(PagesTest, TheMessengerShowsTheSelectedTopic) {
    PageHarness h;
    const QString id = h.busyTopic();
    h.createTopic("Book club");
    // Creating "Book club" selected it, so the busy topic is chosen again before the page opens.
    h.n2n->setSelectedID(id);
    auto page = h.view();
    EXPECT_EQ(page->state(), N2NView::State::messenger);
    ASSERT_TRUE(page->chat());
    EXPECT_EQ(page->chat()->topicID(), id);
    EXPECT_EQ(page->topicList()->rows().size(), 2);
    EXPECT_EQ(h.n2n->topic(id)->unread, 0); // opening the pane reads it
    render(*page, "n2n", "page-messenger");

    // An id that matches no topic leaves the page without a chat pane, and choosing a real one
    // brings it back.
    h.n2n->setSelectedID("n2n-gone");
    EXPECT_FALSE(page->chat());
    h.n2n->setSelectedID(id);
    EXPECT_EQ(page->chat()->topicID(), id);
}

TEST(PagesTest, TheRelayStatusFollowsTheLink) {
    PageHarness h;
    auto page = h.view();
    h.createTopic();
    EXPECT_TRUE(h.settle([&] { return h.n2n->link() == n2n::Link::live; }));
    EXPECT_EQ(page->statusText(), "Live");
    // The refusals are queued before the streams drop. In the other order the first retry could
    // succeed and the offline text might never be seen.
    h.relay.subscribeStatuses = {503, 503, 503};
    h.relay.dropStreams();
    EXPECT_TRUE(h.settle([&] { return page->statusText() == "Offline · retrying"; }));
}

TEST(PagesTest, TopicSummaries) {
    const QString me = "ME==";
    N2NTopic topic{.id = "n2n-1", .name = "Crew", .members = {{me, "Ada"}}};
    struct Case {
        std::function<void(N2NTopic&)> change;
        QString summary;
    };
    // The rows also fix what wins: a removed topic says so even with a workroom, a join line is no
    // preview, and a line of one's own reads "You" whatever name it carries.
    const Case cases[] = {
        {[](N2NTopic&) {}, "Just you"},
        {[](N2NTopic& t) { t.members.clear(); }, "0 people"},
        {[&](N2NTopic& t) { t.messages = {{.id = "1", .kind = Kind::join, .from = "B", .name = "Bea"}}; }, "Just you"},
        {[&](N2NTopic& t) { t.messages = {{.id = "1", .kind = Kind::chat, .from = me, .name = "Old", .text = "hi"}}; },
         "You: hi"},
        {[&](N2NTopic& t) { t.messages = {{.id = "1", .kind = Kind::notch, .from = "B", .name = "Bea", .text = "yo"}}; },
         "Bea: yo"},
        {[](N2NTopic& t) { t.removed = true; t.room = QJsonObject{}; }, "You were removed"},
        {[](N2NTopic& t) { t.room = QJsonObject{}; }, "0/0 done · 0 in progress"},
        {[](N2NTopic& t) { t.room = QJsonObject{{"ended", 1.0}}; }, "Ended · 0 done"},
    };
    for (const Case& c : cases) {
        // Each row changes its own copy, so no row depends on the one before.
        N2NTopic t = topic;
        c.change(t);
        EXPECT_EQ(N2NTopicList::summary(t, me), c.summary);
    }
}

TEST(PagesTest, TheNewTopicFormCreatesAndClosesInline) {
    PageHarness h;
    h.createTopic("First");
    N2NTopicList list(*h.n2n);
    list.setAdding(true);
    auto* form = list.findChild<N2NNewTopicField*>();
    ASSERT_TRUE(form);
    form->field()->setText("   ");
    // A blank name leaves the chip looking like the main choice but disabled. Calling create
    // directly must refuse as well, since Enter does not go through the chip.
    EXPECT_TRUE(form->createChip()->selected());
    EXPECT_FALSE(form->createChip()->isEnabled());
    form->create();
    EXPECT_EQ(h.n2n->topics().size(), 1);
    form->field()->setText("Second");
    Q_EMIT form->field()->returnPressed();
    EXPECT_EQ(h.n2n->topics().size(), 2);
    // The newest topic stands first, and making it closes the form.
    EXPECT_EQ(h.n2n->topics()[0].name, "Second");
    EXPECT_FALSE(list.adding());
}

TEST(PagesTest, ChatPaneTextsAndMenu) {
    PageHarness h;
    const QString id = h.createTopic("Crew");
    Peer bea, old1, old2;
    old1.name = "Cy";
    old2.name = "Di";
    h.n2n->apply(bea.payload(Kind::here, {}, id, h.env.clock.now()), id);
    for (Peer* p : {&old1, &old2}) {
        n2n::Payload here = p->payload(Kind::here, {}, id, h.env.clock.now());
        // Without an agreement key a member cannot be sent the new topic key, so the texts below
        // name Cy and Di as needing an invite. Bea has one and is not named.
        here.ka.reset();
        h.n2n->apply(here, id);
    }
    N2NChat chat(*h.n2n, id);
    EXPECT_EQ(chat.subtitle(), "You, Bea, Cy, Di");
    using C = N2NChat::Confirm;
    EXPECT_EQ(chat.confirmText(C{C::Kind::rotate}),
              "Make a new key? Everyone here moves over on their own, and old invite files stop working. Cy, Di will "
              "need a new invite (older tallyo version).");
    // Members stand in order of arrival after this computer: Bea is 1, Cy 2, Di 3.
    const N2NMember cy = h.n2n->topic(id)->members[2];
    EXPECT_EQ(chat.confirmText(C{C::Kind::remove, cy}),
              "Remove Cy? Everyone else moves to a new key on their own, so Cy can't read anything new. Cy, Di will "
              "also need a new invite (older tallyo version).");
    EXPECT_EQ(chat.confirmText(C{C::Kind::leave}),
              "Leave Crew? Its messages are deleted from this computer, and you'll need a new invite to come back.");
    // A slash marks an entry of a submenu and "-" a separator.
    EXPECT_EQ(chat.menuTitles(), (QStringList{"Save invite file…", "Remove member/Bea", "Remove member/Cy",
                                              "Remove member/Di", "-", "New key…", "Leave topic…"}));
    chat.setConfirm(C{C::Kind::leave});
    chat.resize(480, 400);
    render(chat, "n2n", "chat-confirm-leave");
    // Carries out the confirmation set above, so setConfirm has to come first. Leaving removes the
    // topic from the service while the pane still exists.
    chat.runConfirm();
    EXPECT_FALSE(h.n2n->topic(id));
}

TEST(PagesTest, ARemovedTopicOffersOnlyDeletion) {
    PageHarness h;
    const QString id = h.createTopic("Crew");
    Peer bea;
    h.n2n->apply(bea.payload(Kind::chat, "see you", id, h.env.clock.now()), id);
    N2NChat chat(*h.n2n, id);
    chat.resize(480, 360);
    chat.show();
    // Save, one removable member, the separator, new key and leave.
    EXPECT_EQ(chat.menuTitles().size(), 5);
    n2n::Payload rekey = bea.payload(Kind::rekey, {}, id, h.env.clock.now());
    // A rekey whose drop list holds this computer's id is how it learns of its own removal. The
    // open pane must change at once.
    rekey.drop = QStringList{h.n2n->myID()};
    h.n2n->apply(rekey, id);
    EXPECT_EQ(chat.menuTitles(), QStringList{"Delete topic"});
    EXPECT_FALSE(chat.composer()->isVisibleTo(&chat));
    render(chat, "n2n", "chat-removed");
}

TEST(PagesTest, ComposerModesAndLimits) {
    PageHarness h;
    const QString id = h.createTopic("Crew");
    N2NComposer composer(*h.n2n);
    composer.setTopic(*h.n2n->topic(id));
    EXPECT_EQ(composer.field()->placeholderText(), "Message Crew…");
    EXPECT_EQ(composer.limit(), 4000);
    composer.field()->setText(QString(200, QLatin1Char('x')));
    // Switching modes cuts the text already typed: 200 characters fit the chat limit of 4000 but
    // not the 140 of a notch line.
    composer.setNotch(true);
    EXPECT_EQ(composer.limit(), 140);
    EXPECT_EQ(composer.field()->text().size(), 140);
    EXPECT_EQ(composer.field()->placeholderText(), "Scroll across everyone's notch…");
    composer.field()->setText(" \n ");
    // Whitespace counts as nothing to send.
    EXPECT_TRUE(composer.empty());
    composer.field()->setText("Standup now");
    Q_EMIT composer.field()->returnPressed();
    // Notch mode was still on, so Enter sends that kind; the field is then emptied for the next
    // line.
    EXPECT_EQ(h.n2n->topic(id)->messages.last().kind, Kind::notch);
    EXPECT_TRUE(composer.field()->text().isEmpty());
}

TEST(PagesTest, ReactionGroupsAndSystemLines) {
    N2NMessage line{.id = "1"};
    // Two, two and one. Larger groups come first, and the tie is not settled by who reacted first:
    // 👍 belongs to "a", yet 🎉, with the lower code point, leads.
    line.reactions = QMap<QString, QString>{{"a", "👍"}, {"b", "👍"}, {"c", "🎉"}, {"d", "🎉"}, {"e", "❤️"}};
    const auto groups = N2NMessageList::groups(line);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].first, "🎉");
    EXPECT_EQ(groups[1].first, "👍");
    EXPECT_EQ(groups[2].first, "❤️");

    // "ME" plays this computer's id, so the same kind reads differently for one's own action and
    // for another's. A rekey line shows its text as it came.
    const struct {
        Kind kind;
        QString from, text, expected;
    } cases[] = {
        {Kind::join, "ME", "", "You joined"},
        {Kind::leave, "B", "", "Bea left"},
        {Kind::reset, "ME", "", "You made a new key. Send fresh invites."},
        {Kind::reset, "B", "", "Bea reset the key. Ask them for a new invite."},
        {Kind::rekey, "B", "Bea removed Cy", "Bea removed Cy"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(N2NMessageList::systemText({.id = "x", .kind = c.kind, .from = c.from, .name = "Bea", .text = c.text},
                                             "ME"),
                  c.expected);
}

TEST(PagesTest, AWorkroomWidensThePanelWhileShown) {
    PageHarness h;
    // Created in this order, the workroom ends up first and selected, and the plain topic second.
    h.n2n->createTopic("Plain", false);
    h.n2n->createTopic("Room", true);
    auto page = h.view();
    EXPECT_EQ(h.wide, true);
    h.n2n->setSelectedID(h.n2n->topics()[1].id);
    EXPECT_EQ(h.wide, false);
    h.n2n->setSelectedID(h.n2n->topics()[0].id);
    EXPECT_EQ(h.wide, true);
    // The width belongs to the shown page: hiding it must give the space back, although the
    // workroom is still selected.
    page->hide();
    EXPECT_EQ(h.wide, false);
}

} // namespace

namespace {

// The start card's form of a page, or the inline one of its list.
N2NNewTopicField* shownForm(QWidget& page) {
    // A page can hold hidden forms as well, so the search goes by visibility within the page. The
    // result is null when no form shows.
    for (N2NNewTopicField* form : page.findChildren<N2NNewTopicField*>()) {
        if (form->isVisibleTo(&page))
            return form;
    }
    return nullptr;
}

} // namespace

// The keyring may ask before a topic's key is kept (a new keyring's
// password), and the page may go meanwhile (the panel makes way for the
// prompt): a topic is made only once the key is kept, a name it was not made
// with stays to try again, and nothing of a page that went is touched.
TEST(PagesTest, TheNewTopicFormWaitsForTheKeyringAndKeepsAnUnmadeName) {
    const struct {
        const char* name;
        bool allowed;
        bool pageGoes;
    } cases[] = {
        {"cancelled", false, false},
        {"cancelled, the page gone meanwhile", false, true},
        {"answered", true, false},
        {"answered, the page gone meanwhile", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageHarness h;
        // Set before Enter is pressed, so that the request for the key stays open until answer is
        // called.
        h.keychain.setAsks(true);
        auto page = h.view();
        N2NNewTopicField* form = shownForm(*page);
        ASSERT_TRUE(form);
        form->field()->setText("Team");
        Q_EMIT form->field()->returnPressed();
        // One request is open and no topic exists yet: the key has to be kept first.
        ASSERT_EQ(h.keychain.waiting(), 1);
        EXPECT_TRUE(h.n2n->topics().isEmpty());
        EXPECT_FALSE(form->createChip()->isEnabled());
        Q_EMIT form->field()->returnPressed(); // no second topic
        EXPECT_EQ(h.keychain.waiting(), 1);
        if (c.pageGoes)
            page.reset();
        // Ends the asking for later requests, so the second try further down completes at once.
        // The open request still waits for the answer on the next line.
        h.keychain.setAsks(false);
        h.keychain.answer(c.allowed);
        // Lets whatever the answer has queued run before the result is checked.
        QCoreApplication::processEvents();
        if (c.allowed) {
            ASSERT_EQ(h.n2n->topics().size(), 1);
            EXPECT_EQ(h.n2n->topics()[0].name, "Team");
            EXPECT_EQ(h.toasts.last(), "Created Team · invite people with an invite file");
        } else {
            EXPECT_TRUE(h.n2n->topics().isEmpty());
            EXPECT_EQ(h.toasts.last(), "Couldn't save the topic's key · try again");
            // A refused key leaves no entry behind, so the next try starts clean.
            EXPECT_TRUE(h.keychain.accounts().isEmpty());
        }
        // Where the page went, a new one is opened. Finding "Team" in its form shows that the
        // unmade name outlives the page that took it.
        if (!page)
            page = h.view();
        if (c.allowed)
            continue;
        form = shownForm(*page);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->field()->text(), "Team");
        EXPECT_TRUE(form->createChip()->isEnabled());
        // Tried again, with the keyring answering at once.
        Q_EMIT form->field()->returnPressed();
        ASSERT_EQ(h.n2n->topics().size(), 1);
        EXPECT_EQ(h.n2n->topic(h.n2n->topics()[0].id)->name, "Team");
    }
}

// The panel takes no keyboard until a text field asks for it: the inline
// form opened by "+" asks at once, so what is typed first is not lost.
TEST(PagesTest, TheFormOpenedByPlusTakesTheKeyboard) {
    PageHarness h;
    h.createTopic("First");
    QWidget window;
    window.setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    auto* list = new N2NTopicList(*h.n2n, &window);
    window.resize(240, 360);
    list->resize(240, 360);
    window.show();
    // The starting point has to hold, or the check after the click would prove nothing.
    ASSERT_FALSE(acceptsKeyboard(window));
    IconButton* plus = nullptr;
    for (IconButton* b : list->findChildren<IconButton*>()) {
        if (b->symbol() == "plus")
            plus = b;
    }
    ASSERT_TRUE(plus);
    // A real click on the button, since calling setAdding would skip the path a user takes.
    widgettest::click(*plus, QRectF(plus->rect()).center());
    ASSERT_TRUE(list->adding());
    auto* form = list->findChild<N2NNewTopicField*>();
    ASSERT_TRUE(form);
    EXPECT_TRUE(acceptsKeyboard(window));
    // The window must accept the keyboard and the field must hold the focus; either one alone
    // would still lose the first keys.
    EXPECT_EQ(window.focusWidget(), form->field());
}

// A name wider than its column is cut with "…" inside it, and the row, with
// the selected one's highlight, stays within the column.
TEST(PagesTest, LongTopicAndWorkroomNamesAreCutWithAnEllipsis) {
    PageHarness h;
    h.createTopic("Crew");
    h.n2n->createTopic("Weekly planning with the whole design team", true);
    h.createTopic("Retrospective notes for the spring release");
    N2NTopicList list(*h.n2n);
    list.resize(200, 360);
    list.show();
    render(list, "n2n", "topic-list-long-names");
    ASSERT_EQ(list.rows().size(), 3);
    for (QWidget* row : list.rows()) {
        SCOPED_TRACE(row->accessibleName().toStdString());
        // The row's rectangle in the list's own coordinates, however deeply the row is nested.
        const QRect inList(row->mapTo(&list, QPoint(0, 0)), row->size());
        // QRect::right() is the last pixel inside, so in a list 200 wide it may be at most 199.
        EXPECT_LE(inList.right(), list.width() - 1) << "the row runs past the column";
        auto* name = row->findChild<QLabel*>("topicName");
        ASSERT_TRUE(name);
        // Measures the text actually shown, in the label's own font, so a name clipped by the
        // label without being shortened would fail.
        EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), name->width());
        // A name that fits must stay as it is, without an ellipsis.
        if (row->accessibleName() == "Crew")
            EXPECT_EQ(name->text(), "Crew");
        else
            EXPECT_TRUE(name->text().endsWith(QStringLiteral("…"))) << name->text().toStdString();
    }
}
