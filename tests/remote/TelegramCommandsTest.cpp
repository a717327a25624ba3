#include "BotHarness.h"

#include <gtest/gtest.h>

namespace {

using widgettest::spinUntil;
using Status = TelegramBot::Status;

const QString unknown = QStringLiteral("Didn't recognise that. Try /help.");
const QString ownerOnly =
    QStringLiteral("🔒 /snap, /arm and /disarm work only from the owner's private chat with this bot.");

enum class AntiTheft { notSetUp, disarmed, armed };

void setAntiTheft(BotHarness& h, AntiTheft state) {
    if (state != AntiTheft::notSetUp)
        h.consent(state == AntiTheft::armed);
}

TEST(TelegramCommands, RepliesOfAnAllowedChat) {
    const struct {
        AntiTheft state;
        const char* text;
        const char* reply; // nullptr: the help text
    } cases[] = {
        {AntiTheft::notSetUp, "/HELP", nullptr},
        {AntiTheft::notSetUp, "  /start\t", nullptr},
        {AntiTheft::notSetUp, "/help me", "Didn't recognise that. Try /help."},
        {AntiTheft::notSetUp, "/start payload", "Didn't recognise that. Try /help."},
        {AntiTheft::notSetUp, "/help\n", "Didn't recognise that. Try /help."},
        {AntiTheft::notSetUp, "hello", "Didn't recognise that. Try /help."},
        {AntiTheft::notSetUp, "/task", "Usage: /task Buy milk #home !! @tomorrow"},
        {AntiTheft::notSetUp, "/task    ", "Usage: /task Buy milk #home !! @tomorrow"},
        {AntiTheft::notSetUp, "/task #home !!", "Couldn't read a task from that. Try: /task Call the bank"},
        {AntiTheft::notSetUp, "/message", "Usage: /message your text here"},
        {AntiTheft::notSetUp, "/message \"\"", "Usage: /message your text here"},
        {AntiTheft::notSetUp, "/message \"Back at 3\"", "📟 Showing on the notch: Back at 3"},
        {AntiTheft::notSetUp, "/message \"\"Quoted\"\"", "📟 Showing on the notch: \"Quoted\""},
        {AntiTheft::notSetUp, "/message  In a meeting — back 3pm ", "📟 Showing on the notch: In a meeting — back 3pm"},
        {AntiTheft::notSetUp, "/snap", "🔒 Anti-theft isn't set up. Open tallyo → Settings → Telegram to enable it."},
        {AntiTheft::notSetUp, "/arm", "Turn on anti-theft in tallyo first (it needs your consent on the computer)."},
        {AntiTheft::notSetUp, "/disarm", "⚪️ Anti-theft disarmed."},
        {AntiTheft::disarmed, "/snapshot", "🔒 Anti-theft is disarmed. Send /arm first (or arm it in tallyo)."},
        {AntiTheft::disarmed, "/ARM", "🔴 Anti-theft armed. /snap will now capture a photo and location."},
        {AntiTheft::disarmed, "/arm now", "Didn't recognise that. Try /help."},
        {AntiTheft::armed, "/disarm", "⚪️ Anti-theft disarmed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        BotHarness h;
        setAntiTheft(h, c.state);
        h.allowChat(42);
        const auto sent = h.handle(42, QString::fromUtf8(c.text));
        ASSERT_EQ(sent.size(), 1);
        const Preferences s = h.store.settings();
        EXPECT_EQ(sent[0].chatID, "42");
        EXPECT_EQ(sent[0].text, c.reply ? QString::fromUtf8(c.reply)
                                        : TelegramBot::helpText(s.antiTheftConsented, s.antiTheftArmed));
    }
}

TEST(TelegramCommands, TheHelpEndsWithTheAntiTheftState) {
    const struct {
        bool consented;
        bool armed;
        const char* ending;
    } cases[] = {
        {false, false, "Anti-theft is not set up (enable it in tallyo first)."},
        {false, true, "Anti-theft is not set up (enable it in tallyo first)."},
        {true, false, "Anti-theft is consented, disarmed ⚪️."},
        {true, true, "Anti-theft is armed 🔴."},
    };
    for (const auto& c : cases) {
        const QString help = TelegramBot::helpText(c.consented, c.armed);
        EXPECT_TRUE(help.startsWith("🐱 Jorv — commands\n\n/task <text>\n"));
        EXPECT_TRUE(help.endsWith("\n\n/help\nShow this list.\n\n" + QString::fromUtf8(c.ending))) << c.ending;
    }
}

TEST(TelegramCommands, ArmingFollowsConsent) {
    BotHarness h;
    h.allowChat(42);
    h.handle(42, "/arm");
    EXPECT_FALSE(h.store.settings().antiTheftArmed);
    h.bot->setArmed(true);
    EXPECT_FALSE(h.store.settings().antiTheftArmed);
    h.consent(false);
    h.handle(42, "/arm");
    EXPECT_TRUE(h.store.settings().antiTheftArmed);
    EXPECT_EQ(h.bot->lastEvent(), "Armed from Telegram");
    h.handle(42, "/disarm");
    EXPECT_FALSE(h.store.settings().antiTheftArmed);
    EXPECT_EQ(h.bot->lastEvent(), "Disarmed from Telegram");
}

TEST(TelegramCommands, ATaskReadsTheQuickEntryGrammar) {
    const struct {
        const char* text;
        const char* reply;
        const char* title;
    } cases[] = {
        {"/task Buy milk #home", "✅ Added: Buy milk · Home · today", "Buy milk"},
        {"/task Buy milk tomorrow", "✅ Added: Buy milk · later", "Buy milk"},
        {"/tasks buy milk", "✅ Added: s buy milk · today", "s buy milk"},
        {"/TASK Call the bank !!", "✅ Added: Call the bank · today", "Call the bank"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        BotHarness h;
        h.allowChat(42);
        const auto sent = h.handle(42, QString::fromUtf8(c.text), "Ann");
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].text, QString::fromUtf8(c.reply));
        ASSERT_EQ(h.store.tasks().size(), 1);
        EXPECT_EQ(h.store.tasks()[0].title, QString::fromUtf8(c.title));
        EXPECT_FALSE(h.store.tasks()[0].isRunning());
        EXPECT_EQ(h.bot->lastEvent(), "Added task · " + QString::fromUtf8(c.title));
        EXPECT_EQ(h.toasts, QStringList{"Task added · " + QString::fromUtf8(c.title)});
    }
}

TEST(TelegramCommands, AMessageGoesOnTheSign) {
    BotHarness h;
    h.allowChat(42);
    h.handle(42, "/message \"Back at 3\"");
    EXPECT_EQ(h.store.settings().messageText, "Back at 3");
    EXPECT_TRUE(h.store.settings().messageOn);
    EXPECT_EQ(h.bot->lastEvent(), "Showed a message on the notch");
    EXPECT_EQ(h.toasts, QStringList{"Telegram · Back at 3"});
}

TEST(TelegramCommands, ChatsThatAreNotAllowedGetOneAnswerAndNothingElse) {
    BotHarness h;
    for (int round = 0; round < 2; ++round) {
        const auto sent = h.handle(7, "/task Steal the laptop", "Ann");
        ASSERT_EQ(sent.size(), 1);
        EXPECT_TRUE(sent[0].text.startsWith("👋 This is Ann? The owner of this computer"));
    }
    EXPECT_TRUE(h.store.tasks().isEmpty());
    EXPECT_EQ(h.bot->pendingContacts(), (QList<TelegramContact>{{"7", "Ann"}}));
    EXPECT_EQ(h.bot->lastEvent(), "Message from Ann");
    // Without text not even a refusal.
    const auto update = TelegramAPI::PollOutcome::fromBody(
                            R"({"ok":true,"result":[{"update_id":1,"message":{"chat":{"id":8,"first_name":"Bo"},"photo":[]}}]})")
                            .updates.value(0);
    bool done = false;
    h.bot->handle(update, BotServer::token, [&] { done = true; });
    ASSERT_TRUE(done);
    EXPECT_EQ(h.bot->seen().value(0), (TelegramContact{"8", "Bo"}));
    EXPECT_EQ(h.bot->lastEvent(), "Message from Bo");
    EXPECT_EQ(h.server.sent.size(), 2);
}

// Only the owner's private chat reaches the camera, the location and the
// arming; everyone allowed keeps the rest.
TEST(TelegramCommands, AllowedChatRules) {
    const struct {
        const char* name;
        qint64 chat;
        const char* text;
        bool reachesArming; // the command ran (not refused as owner-only)
    } cases[] = {
        {"owner /arm", 42, "/arm", true},
        {"owner /disarm", 42, "/disarm", true},
        {"group /snap", -1001234, "/snap", false},
        {"group /arm", -1001234, "/arm", false},
        {"group /disarm", -1001234, "/DISARM", false},
        {"second person /snap", 43, "/snap", false},
        {"second person /arm", 43, "/arm", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BotHarness h;
        h.allowChat(42, "Owner");
        h.allowChat(-1001234, "Family");
        h.allowChat(43, "Partner");
        h.consent(c.chat == 42 && QString::fromUtf8(c.text) == u"/disarm");
        const bool armedBefore = h.store.settings().antiTheftArmed;
        const auto sent = h.handle(c.chat, QString::fromUtf8(c.text));
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].text == ownerOnly, !c.reachesArming) << sent[0].text.toStdString();
        if (!c.reachesArming) {
            EXPECT_EQ(h.store.settings().antiTheftArmed, armedBefore);
            EXPECT_EQ(h.notices, 0);
        }
    }
    // The harmless commands work from every allowed chat.
    BotHarness h;
    h.allowChat(42, "Owner");
    h.allowChat(-1001234, "Family");
    h.consent(true);
    EXPECT_EQ(h.handle(-1001234, "/task Pick up Mia #family").value(0).text, "✅ Added: Pick up Mia · Family · today");
    EXPECT_EQ(h.handle(-1001234, "/message Dinner at 7").value(0).text, "📟 Showing on the notch: Dinner at 7");
    EXPECT_EQ(h.handle(-1001234, "/snap").value(0).text, ownerOnly);
    EXPECT_EQ(h.notices, 0);
}

TEST(TelegramCommands, TheFirstPrivateChatAllowedIsTheOwners) {
    BotHarness h;
    h.allowChat(-1001234, "Family");
    EXPECT_TRUE(h.bot->ownerChatID().isEmpty());
    h.allowChat(42, "Owner");
    h.allowChat(43, "Partner");
    EXPECT_EQ(h.bot->ownerChatID(), "42");
    h.bot->revoke("43");
    EXPECT_EQ(h.bot->ownerChatID(), "42");
    h.bot->revoke("42");
    EXPECT_TRUE(h.bot->ownerChatID().isEmpty());
    // With no owner left, the next private chat allowed is the owner's.
    h.allowChat(42, "Owner");
    EXPECT_EQ(h.bot->ownerChatID(), "42");
}

TEST(TelegramCommands, AllowAndRevoke) {
    BotHarness h;
    h.storeToken();
    h.bot->start(false);
    ASSERT_TRUE(h.linked());
    EXPECT_EQ(h.bot->status(), Status::waiting("@tallyo_test_bot"));
    h.bot->noteSeen("42", "Ann");
    h.allowChat(42);
    EXPECT_EQ(h.bot->status(), Status::active("@tallyo_test_bot"));
    EXPECT_TRUE(h.bot->pendingContacts().isEmpty());
    h.allowChat(42); // no second entry, no second greeting
    ASSERT_TRUE(spinUntil([&] { return h.server.sent.size() == 1; }));
    spinUntil([] { return false; }, 100);
    EXPECT_EQ(h.server.sent, (QList<BotServer::Sent>{
                                 {"sendMessage", "42", "✅ You're now allowed to command this computer. Try /help.", {}}}));
    EXPECT_EQ(h.bot->allowedChats().size(), 1);
    h.bot->revoke("42");
    EXPECT_EQ(h.bot->status(), Status::waiting("@tallyo_test_bot"));
    EXPECT_EQ(h.bot->pendingContacts(), (QList<TelegramContact>{{"42", "Ann"}}));
    EXPECT_EQ(h.server.sent.size(), 1);
}

TEST(TelegramCommands, SeenKeepsTheLatestTwentyNewestFirst) {
    BotHarness h;
    for (int i = 1; i <= 21; ++i)
        h.bot->noteSeen(QString::number(i), QStringLiteral("P%1").arg(i));
    ASSERT_EQ(h.bot->seen().size(), 20);
    EXPECT_EQ(h.bot->seen().first().id, "21");
    EXPECT_EQ(h.bot->seen().last().id, "2");
    h.bot->noteSeen("10", "Renamed");
    EXPECT_EQ(h.bot->seen().size(), 20);
    EXPECT_EQ(h.bot->seen().first(), (TelegramContact{"10", "Renamed"}));
}

TEST(TelegramCommands, ALaterEventReplacesTheMessageFrom) {
    BotHarness h;
    h.allowChat(42);
    QStringList events;
    QObject::connect(h.bot.get(), &TelegramBot::changed, [&] {
        if (h.bot->lastEvent() && (events.isEmpty() || events.last() != *h.bot->lastEvent()))
            events.append(*h.bot->lastEvent());
    });
    h.handle(42, "/task Buy milk", "Ann");
    EXPECT_EQ(events, (QStringList{"Message from Ann", "Added task · Buy milk"}));
}

} // namespace
