#include "n2n/N2NHarness.h"
#include "support/FifoWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <gtest/gtest.h>

using Kind = N2NMessage::Kind;

namespace {

// A keyring that cannot be reached used to count as "no key", so every run
// made a new identity and the member id changed under everyone's feet.
TEST(ServiceKeysTest, OnlyAConfirmedAbsenceMakesANewIdentity) {
    N2NHarness h;
    h.keychain.setAvailable(false);
    int unavailable = 0;
    QObject::connect(h.n2n.get(), &N2N::keysUnavailable, [&] { ++unavailable; });
    EXPECT_TRUE(h.n2n->myID().isEmpty());
    EXPECT_TRUE(h.n2n->myID().isEmpty());
    EXPECT_GE(unavailable, 1);
    EXPECT_EQ(h.toasts, QStringList{"Couldn't reach the keyring · messaging tries again"}); // once
    h.keychain.setAvailable(true);
    EXPECT_TRUE(h.keychain.accounts().isEmpty());

    // The next use asks again and, now that the keyring answers, makes it.
    const QString id = h.n2n->myID();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(QByteArray::fromBase64(id.toLatin1()).size(), 32);
    auto item = h.keychain.item("app.jorv.n2n.identity");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->accessible, KeychainAccessible::afterFirstUnlockThisDeviceOnly);
    h.make();
    EXPECT_EQ(h.n2n->myID(), id);

    // A stored identity survives a keyring that is locked at the next start.
    h.make();
    h.keychain.setAvailable(false);
    EXPECT_TRUE(h.n2n->myID().isEmpty());
    h.keychain.setAvailable(true);
    EXPECT_EQ(h.n2n->myID(), id);
}

TEST(ServiceKeysTest, AnItemThatIsNoKeyIsReplaced) {
    N2NHarness h;
    h.keychain.put("app.jorv.n2n.agreement", "short");
    const QString ka = h.n2n->agreementPublicKey();
    ASSERT_FALSE(ka.isEmpty());
    EXPECT_EQ(h.keychain.item("app.jorv.n2n.agreement")->data.size(), 32);
    h.make();
    EXPECT_EQ(h.n2n->agreementPublicKey(), ka);
}

TEST(ServiceKeysTest, DisplayNameCandidates) {
    struct Case {
        QString n2nName, userName, expected;
    };
    const QString fifty(50, QLatin1Char('a'));
    const Case cases[] = {
        {"  Ada Byron \n", "User", "Ada Byron"},
        {"", fifty, QString(40, QLatin1Char('a'))},
        {" ", "", "Ada"}, // the system's full name, first word
    };
    N2NHarness h;
    for (const Case& c : cases) {
        h.store->updateSettings([&](Preferences& p) {
            p.n2nName = c.n2nName;
            p.userName = c.userName;
        });
        EXPECT_EQ(h.n2n->myName(), c.expected);
    }
}

TEST(ServiceLifecycleTest, CreateLeaveAndDelete) {
    N2NHarness h(false);
    h.n2n->createTopic("   ", false);
    EXPECT_TRUE(h.n2n->topics().isEmpty());

    const QString sixty(60, QLatin1Char('x'));
    h.n2n->createTopic(QStringLiteral("  Night Crew "), false);
    h.n2n->createTopic(sixty, true);
    const QList<N2NTopic> topics = h.n2n->topics();
    ASSERT_EQ(topics.size(), 2);
    EXPECT_EQ(topics[0].name, QString(40, QLatin1Char('x')));
    EXPECT_TRUE(topics[0].room);
    EXPECT_EQ(topics[1].name, "Night Crew");
    EXPECT_EQ(h.n2n->selectedID(), topics[0].id);
    EXPECT_TRUE(h.store->settings().n2nEnabled); // creating turns messaging on
    EXPECT_EQ(h.toasts[0], "Created Night Crew · invite people with an invite file");
    EXPECT_EQ(h.toasts[1], "Created " + sixty + " · invite people with an invite file");
    ASSERT_EQ(topics[0].members.size(), 1);
    EXPECT_EQ(topics[0].members[0].id, h.n2n->myID());
    EXPECT_EQ(topics[0].announced, true);
    EXPECT_EQ(n2n::topicID(h.keyOf(topics[1].id)), topics[1].id);

    h.n2n->leave(topics[0].id);
    EXPECT_EQ(h.n2n->selectedID(), topics[1].id);
    EXPECT_FALSE(h.keychain.item(N2N::topicKeyAccount(topics[0].id)));
    EXPECT_EQ(h.toasts.last(), "Left " + topics[0].name);
    h.n2n->remove(topics[1].id);
    EXPECT_FALSE(h.n2n->selectedID());
    EXPECT_TRUE(h.keychain.item(N2N::topicKeyAccount(topics[1].id))); // deleting keeps the key
    EXPECT_EQ(h.n2n->link(), n2n::Link::off);
}

// While a new keyring still asks for its first password, writes fail. A topic
// whose key was not kept used to stay in the list, and every line sent there
// vanished without a word.
TEST(ServiceLifecycleTest, ATopicWhoseKeyIsNotKeptIsNotMade) {
    N2NHarness h;
    ASSERT_FALSE(h.n2n->myID().isEmpty()); // the identity is older than the prompt
    const QString room = h.createTopic("Kept");
    h.toasts.clear();
    h.keychain.setWritable(false);
    int changes = 0;
    QObject::connect(h.n2n.get(), &N2N::topicsChanged, [&] { ++changes; });

    const QByteArray key = crypto::randomBytes(32);
    const N2NInvite invite{.name = QStringLiteral("Crew"), .key = key, .from = QStringLiteral("Bea")};
    ASSERT_TRUE(h.n2n->importInvite(h.env.dir.write("crew.n2n", n2n::inviteToJson(invite))));
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"create", [&] { h.n2n->createTopic(QStringLiteral("Night Crew"), true); }},
        {"accept", [&] { h.n2n->acceptInvite(); }},
    };
    for (const Case& c : cases) {
        h.toasts.clear();
        c.act();
        EXPECT_EQ(h.toasts, QStringList{"Couldn't save the topic's key · try again"}) << c.what;
        ASSERT_EQ(h.n2n->topics().size(), 1) << c.what;
        EXPECT_EQ(h.n2n->topics()[0].id, room) << c.what;
        EXPECT_EQ(h.n2n->selectedID(), room) << c.what;
    }
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(h.keychain.accounts().size(), 3); // identity, agreement, the first topic
    // The invite waits to be accepted again, and is once the keyring takes writes.
    EXPECT_EQ(h.n2n->pendingInvite(), invite);
    EXPECT_EQ(h.relay.posts, 0);

    h.keychain.setWritable(true);
    h.n2n->acceptInvite();
    ASSERT_EQ(h.n2n->topics().size(), 2);
    EXPECT_EQ(h.n2n->topics()[0].id, n2n::topicID(key));
    EXPECT_EQ(h.keyOf(n2n::topicID(key)), key);
    EXPECT_EQ(h.toasts.last(), "Joined Crew");
}

// A line that cannot be sealed (here: its topic's key is gone from the
// keyring) is filed as not sent, so the text can be sent again.
TEST(ServiceLifecycleTest, ALineThatCannotBeSealedShowsAsNotSent) {
    N2NHarness h;
    const QString id = h.createTopic();
    const QByteArray key = h.keyOf(id);
    h.n2n->flush();
    h.keychain.remove(N2N::topicKeyAccount(id));
    h.make(); // the next run: the topic is in the file, its key is not in the keyring

    h.n2n->send(QStringLiteral("  hello  "), false, id);
    h.n2n->send(QStringLiteral("on the notch"), true, id);
    QList<N2NMessage> lines = h.n2n->topics()[0].messages;
    ASSERT_EQ(lines.size(), 2);
    for (const N2NMessage& line : lines) {
        EXPECT_EQ(line.failed, true) << line.text.toStdString();
        EXPECT_EQ(line.from, h.n2n->myID());
    }
    EXPECT_EQ(lines[0].text, "hello");
    EXPECT_EQ(lines[1].kind, Kind::notch);
    EXPECT_EQ(h.relay.posts, 0);

    // The failed line survives the save, and sending again works once the key is back.
    h.n2n->flush();
    h.make();
    EXPECT_EQ(h.n2n->topics()[0].messages, lines);
    h.keychain.put(N2N::topicKeyAccount(id), key);
    h.n2n->retry(lines[0], id);
    lines = h.n2n->topics()[0].messages;
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.last().text, "hello");
    EXPECT_FALSE(lines.last().failed);
    EXPECT_TRUE(h.settle([&] { return h.relay.messagesFor(id).size() == 1; }));
}

TEST(ServiceInviteTest, FileNamesReplaceSeparators) {
    EXPECT_EQ(N2N::inviteFileName("a/b:c\\d e.f"), "a-b-c-d e.f.n2n");
    EXPECT_EQ(N2N::inviteFileName(""), ".n2n");
    EXPECT_EQ(N2N::inviteFileName("../.."), "..-...n2n");
}

// The file holding the raw topic key was readable by others and outlived
// the program when it quit before the ten minutes were up.
TEST(ServiceInviteTest, TheTemporaryInviteIsPrivateAndGoneAtQuit) {
    N2NHarness h;
    const QString id = h.createTopic("Crew/1");
    const std::optional<QString> path = h.n2n->inviteFile(id);
    ASSERT_TRUE(path);
    EXPECT_EQ(QFileInfo(*path).fileName(), "Crew-1.n2n");
    EXPECT_EQ(QFile::permissions(*path) & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::Permissions());
    const std::optional<N2NInvite> invite = n2n::inviteFromJson(h.env.dir.read("invites/Crew-1.n2n"));
    ASSERT_TRUE(invite);
    EXPECT_EQ(invite->key, h.keyOf(id));
    EXPECT_EQ(invite->kind, "jorv-n2n-invite");
    EXPECT_FALSE(invite->room);
    h.n2n->removeInviteFiles();
    EXPECT_FALSE(QFile::exists(*path));

    ASSERT_TRUE(h.n2n->inviteFile(id));
    h.n2n.reset(); // quitting
    EXPECT_FALSE(QFile::exists(*path));
}

TEST(ServiceInviteTest, TheTemporaryInviteGoesAfterItsLifetime) {
    N2NHarness h; // lifetimes run at a hundredth: six seconds
    const std::optional<QString> path = h.n2n->inviteFile(h.createTopic());
    ASSERT_TRUE(path);
    EXPECT_TRUE(h.settle([&] { return !QFile::exists(*path); }, 10000));
}

TEST(ServiceInviteTest, ImportChecksTheFile) {
    N2NHarness h;
    const QByteArray key = crypto::randomBytes(32);
    const QString key64 = QString::fromLatin1(key.toBase64());
    struct Case {
        const char* file;
        QByteArray content;
        bool handled;
        bool pending;
    };
    const Case cases[] = {
        {"a.N2N", R"({"v":2,"kind":"jorv-n2n-invite","name":"Crew","key":")" + key64.toUtf8() + R"(","from":"Bea"})",
         true, true},
        {"b.json", R"({"v":1,"kind":"jorv-n2n-invite","name":"Crew","key":")" + key64.toUtf8() + R"(","from":"Bea"})",
         false, false},
        {"c.n2n", R"({"v":1,"kind":"jorv-n2n-invite","name":"Crew","key":")" + key.left(31).toBase64() +
                      R"(","from":"Bea"})",
         true, false},
        {"d.n2n", R"({"v":1,"kind":"jorv-n2n-invite","name":"Crew","key":")" + key64.toUtf8() + R"("})", true, false},
        {"e.n2n", R"({"v":1,"kind":"other","name":"Crew","key":")" + key64.toUtf8() + R"(","from":"Bea"})", true,
         false},
        {"f.n2n", "not json", true, false},
    };
    for (const Case& c : cases) {
        h.toasts.clear();
        h.n2n->declineInvite();
        const QString path = h.env.dir.write(QString::fromLatin1(c.file), c.content);
        EXPECT_EQ(h.n2n->importInvite(path), c.handled) << c.file;
        EXPECT_EQ(bool(h.n2n->pendingInvite()), c.pending) << c.file;
        if (c.handled && !c.pending) {
            EXPECT_EQ(h.toasts, QStringList{"That n2n invite couldn't be read"}) << c.file;
        }
        if (!c.handled) {
            EXPECT_TRUE(h.toasts.isEmpty());
        }
    }
    // A FIFO holding a good invite is refused without waiting on it.
    h.toasts.clear();
    h.n2n->declineInvite();
    FifoWriter fifo(h.env.dir.file("g.n2n"), cases[0].content);
    ASSERT_TRUE(fifo.made());
    EXPECT_TRUE(h.n2n->importInvite(h.env.dir.file("g.n2n")));
    EXPECT_FALSE(h.n2n->pendingInvite());
    EXPECT_EQ(h.toasts, QStringList{"That n2n invite couldn't be read"});
}

TEST(ServiceInviteTest, AcceptingJoinsAndAnInviteForAKnownTopicSelectsIt) {
    N2NHarness h;
    const QByteArray key = crypto::randomBytes(32);
    const N2NInvite invite{.name = QStringLiteral("Crew"), .key = key, .from = QStringLiteral("Bea"), .room = true};
    const QString path = h.env.dir.write("crew.n2n", n2n::inviteToJson(invite));
    ASSERT_TRUE(h.n2n->importInvite(path));
    EXPECT_EQ(h.n2n->pendingInvite(), invite);
    EXPECT_EQ(h.expands, 1);
    EXPECT_TRUE(h.n2n->topics().isEmpty());

    h.n2n->acceptInvite();
    EXPECT_FALSE(h.n2n->pendingInvite());
    ASSERT_EQ(h.n2n->topics().size(), 1);
    const N2NTopic topic = h.n2n->topics()[0];
    EXPECT_EQ(topic.id, n2n::topicID(key));
    EXPECT_TRUE(topic.room);
    ASSERT_EQ(topic.messages.size(), 1);
    EXPECT_EQ(topic.messages[0].kind, Kind::join);
    EXPECT_EQ(topic.messages[0].from, h.n2n->myID());
    EXPECT_EQ(h.toasts.last(), "Joined Crew");
    EXPECT_TRUE(h.settle([&] { return !h.relay.messagesFor(topic.id).isEmpty(); }));

    h.n2n->createTopic("Other", false);
    h.n2n->importInvite(path);
    EXPECT_FALSE(h.n2n->pendingInvite());
    EXPECT_EQ(h.n2n->selectedID(), topic.id);
    EXPECT_EQ(h.toasts.last(), "You're already in Crew");
}

TEST(ServiceInviteTest, SavingWarnsThenCopiesOverTheChosenFile) {
    N2NHarness h;
    const QString id = h.createTopic("Crew");
    const QString target = h.env.dir.write("saved.n2n", "old");
    h.env.dialogs.answerConfirm(true);
    h.env.dialogs.answerSave(target);
    h.n2n->saveInvite(id);
    ASSERT_EQ(h.env.dialogs.confirmations.size(), 1u);
    EXPECT_EQ(h.env.dialogs.confirmations[0].text,
              "Anyone with this file can join Crew. Only share it with people you trust.");
    EXPECT_EQ(h.env.dialogs.saveRequests[0].suggestedName, "Crew.n2n");
    EXPECT_EQ(n2n::inviteFromJson(h.env.dir.read("saved.n2n"))->key, h.keyOf(id));

    h.n2n->saveInvite("n2n-missing");
    EXPECT_EQ(h.toasts.last(), "Couldn't make the invite");
}

// Each step of saving and opening waits for its answer; a service gone by
// then (the program quitting under the dialog) is never called back.
TEST(ServiceInviteTest, InviteDialogsGoOnOnlyOnceAnsweredAndNeverForAServiceGone) {
    N2NHarness h;
    const QString id = h.createTopic("Crew");
    const QString target = h.env.dir.file("saved.n2n");
    h.env.dialogs.holdAnswers = true;

    h.n2n->saveInvite(id);
    h.env.dialogs.answerConfirm(true);
    ASSERT_EQ(h.env.dialogs.heldCount(), 1u);
    EXPECT_TRUE(h.env.dialogs.saveRequests.empty()) << "asked where before the warning was answered";
    h.env.dialogs.answerHeld();
    ASSERT_EQ(h.env.dialogs.saveRequests.size(), 1u);
    h.env.dialogs.answerSave(target);
    EXPECT_FALSE(QFile::exists(target));
    h.env.dialogs.answerHeld();
    EXPECT_EQ(n2n::inviteFromJson(h.env.dir.read("saved.n2n"))->key, h.keyOf(id));

    // Gone while warning, gone while asking where, gone while asking what to open.
    QFile::remove(target);
    h.n2n->saveInvite(id);
    h.env.dialogs.answerConfirm(true);
    h.n2n.reset();
    h.env.dialogs.answerHeld();
    EXPECT_EQ(h.env.dialogs.saveRequests.size(), 1u);

    h.make();
    h.n2n->saveInvite(h.createTopic("Again"));
    h.env.dialogs.answerConfirm(true);
    h.env.dialogs.answerHeld();
    ASSERT_EQ(h.env.dialogs.saveRequests.size(), 2u);
    h.env.dialogs.answerSave(target);
    h.n2n.reset();
    h.env.dialogs.answerHeld();
    EXPECT_FALSE(QFile::exists(target));

    h.make();
    h.n2n->openInvitePanel();
    h.env.dialogs.answerOpen(h.env.dir.write("bad.n2n", "not an invite"));
    h.toasts.clear();
    h.n2n.reset();
    h.env.dialogs.answerHeld();
    EXPECT_TRUE(h.toasts.isEmpty());

    // Gone while the warning is up, answered at once after.
    h.env.dialogs.holdAnswers = false;
    h.make();
    const QString again = h.createTopic("Later");
    h.env.dialogs.whileAsking = [&h] { h.n2n.reset(); };
    h.env.dialogs.answerConfirm(true);
    h.n2n->saveInvite(again);
    h.env.dialogs.whileAsking = nullptr;
    EXPECT_EQ(h.env.dialogs.saveRequests.size(), 2u);
}

TEST(ServiceInviteTest, SharingToADeviceUsesTheHook) {
    N2NHarness h;
    const QString id = h.createTopic();
    h.n2n->shareInvite(id);
    EXPECT_EQ(h.toasts.last(), "KDE Connect isn't available right now");
    QString handed;
    h.n2n->shareToDevice = [&](const QString& path) {
        handed = path;
        return true;
    };
    h.n2n->shareInvite(id);
    EXPECT_TRUE(handed.endsWith("Crew.n2n"));
    EXPECT_EQ(h.collapses, 1);
}

} // namespace
