#include "BotHarness.h"
#include "remote/AntiTheftConsentSheet.h"
#include "remote/CaptureNotice.h"
#include "remote/RemoteLook.h"
#include "remote/TelegramSection.h"
#include "ui/Controls.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using widgettest::spinUntil;
using Kind = TelegramBot::Status::Kind;

struct SectionHarness : BotHarness {
    TelegramSection section{store, *bot, [this] { return &location; }};

    SectionHarness() {
        section.resize(460, section.sizeHint().height());
        section.show();
    }
    void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        section.resize(460, section.sizeHint().height());
    }
    template <typename T = QWidget>
    T* find(const QString& name) {
        settle();
        for (T* w : section.findChildren<T*>(name))
            if (w->isVisibleTo(&section))
                return w;
        return nullptr;
    }
    QString labelText(const QString& name) {
        QLabel* l = find<QLabel>(name);
        return l ? l->text() : QString();
    }
    // The visible chip with this title.
    Chip* chip(const QString& title) {
        settle();
        for (Chip* c : section.findChildren<Chip*>())
            if (c->title() == title && c->isVisibleTo(&section))
                return c;
        return nullptr;
    }
    QStringList chatNames() {
        QStringList names;
        settle();
        for (QLabel* l : section.findChildren<QLabel*>("chatName"))
            if (l->isVisibleTo(&section))
                names << l->text();
        return names;
    }
    bool showsText(const QString& text) {
        settle();
        for (QLabel* l : section.findChildren<QLabel*>())
            if (l->isVisibleTo(&section) && l->text().contains(text))
                return true;
        return false;
    }
    void render(const QString& name) {
        settle();
        widgettest::render(section, "remote", name);
    }
    void linkWith(const QString& token) {
        section.tokenField()->setText(token);
        widgettest::click(*section.connectChip(), QRectF(section.connectChip()->rect()).center());
    }
};

void click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    widgettest::click(*w, QRectF(w->rect()).center());
}

TEST(TelegramSection, ConnectTakesTheTokenAsTypedAndEmptiesTheField) {
    const struct {
        const char* typed;
        bool enabled;
    } cases[] = {{"", false}, {"   \t ", false}, {"  123456:ABC-def_ghi  ", true}, {"x", true}};
    SectionHarness h;
    for (const auto& c : cases) {
        h.section.tokenField()->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(h.section.connectChip()->isEnabled(), c.enabled) << c.typed;
    }
    EXPECT_EQ(h.section.tokenField()->echoMode(), QLineEdit::Password);
    h.render("section-setup");
    h.linkWith(QStringLiteral("  %1 ").arg(BotServer::token));
    EXPECT_TRUE(h.section.tokenField()->text().isEmpty());
    EXPECT_EQ(h.keychain.item(QString::fromLatin1(TelegramBot::tokenAccount))->data, BotServer::token);
    EXPECT_TRUE(h.section.linkedView()->isVisibleTo(&h.section));
    EXPECT_EQ(h.labelText("status"), "Connecting…");
    ASSERT_TRUE(h.linked());
    EXPECT_EQ(h.labelText("status"), "Connected · @tallyo_test_bot — allow yourself below");
    EXPECT_TRUE(h.showsText("In Telegram, message @tallyo_test_bot (any text), then allow yourself below."));
    EXPECT_TRUE(h.showsText("No one yet."));
    h.render("section-waiting");
}

TEST(TelegramSection, AFailedLinkBringsBackTheFormWithItsNotice) {
    SectionHarness h;
    h.linkWith("999:wrong");
    ASSERT_TRUE(spinUntil([&] { return h.bot->status().kind == Kind::failed; }));
    h.settle();
    EXPECT_TRUE(h.section.setupView()->isVisibleTo(&h.section));
    EXPECT_TRUE(h.section.tokenField()->text().isEmpty());
    EXPECT_TRUE(h.section.failureNotice()->isVisibleTo(&h.section));
    EXPECT_EQ(h.section.failureNotice()->text(), "Couldn't reach Telegram with that token");
    h.render("section-failed");
}

TEST(TelegramSection, ChatsMoveFromPendingToAllowedAndBack) {
    SectionHarness h;
    h.storeToken();
    h.bot->start(false);
    ASSERT_TRUE(h.linked());
    h.server.queueMessage(42, "hi", "Ann");
    ASSERT_TRUE(spinUntil([&] { return h.chatNames() == QStringList{"Ann"}; }));
    EXPECT_FALSE(h.showsText("No one yet."));
    click(h.chip("Allow"));
    ASSERT_TRUE(spinUntil([&] { return h.labelText("status") == u"Listening · @tallyo_test_bot"; }));
    EXPECT_EQ(h.chip("Allow"), nullptr);
    EXPECT_TRUE(h.showsText("id 42 · owner: /snap, /arm, /disarm"));
    EXPECT_FALSE(h.showsText("allow yourself below"));
    h.server.queueMessage(-1001234, "hello all", "Family");
    ASSERT_TRUE(spinUntil([&] { return h.chatNames() == QStringList{"Ann", "Family"}; }));
    h.render("section-active");
    IconButton* remove = nullptr;
    for (IconButton* b : h.section.findChildren<IconButton*>())
        if (b->toolTip() == u"Remove access" && b->isVisibleTo(&h.section))
            remove = b;
    click(remove);
    h.settle();
    EXPECT_EQ(h.chatNames(), (QStringList{"Family", "Ann"}));
    EXPECT_EQ(h.labelText("status"), "Connected · @tallyo_test_bot — allow yourself below");
}

TEST(TelegramSection, TheConsentSheetsThreeWaysOut) {
    const struct {
        const char* button;
        bool consented;
        bool armed;
        int permissionAsks;
        const char* armedText; // nullptr: the set-up chip
    } cases[] = {
        {"cancel", false, false, 0, nullptr},
        {"keep disarmed", true, false, 1, "Disarmed — /snap is blocked"},
        {"arm now", true, true, 1, "Armed — /snap will capture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        SectionHarness h;
        h.storeToken();
        h.bot->start(false);
        ASSERT_TRUE(h.linked());
        click(h.chip("Set up anti-theft…"));
        AntiTheftConsentSheet* sheet = h.section.consentSheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(sheet->isVisible());
        if (QString::fromLatin1(c.button) == u"keep disarmed")
            widgettest::render(*sheet, "remote", "consent-sheet");
        QWidget* button = QString::fromLatin1(c.button) == u"cancel"          ? static_cast<QWidget*>(sheet->cancelButton())
                          : QString::fromLatin1(c.button) == u"keep disarmed" ? sheet->keepDisarmedButton()
                                                                              : sheet->armNowButton();
        click(button);
        ASSERT_TRUE(spinUntil([&] { return h.section.consentSheet() == nullptr; }));
        EXPECT_EQ(h.store.settings().antiTheftConsented, c.consented);
        EXPECT_EQ(h.store.settings().antiTheftArmed, c.armed);
        EXPECT_EQ(h.location.authorizationRequests, c.permissionAsks);
        if (c.armedText) {
            EXPECT_EQ(h.labelText("armedText"), QString::fromUtf8(c.armedText));
            EXPECT_EQ(h.find<ToggleSwitch>("armedSwitch")->isChecked(), c.armed);
        } else {
            EXPECT_NE(h.chip("Set up anti-theft…"), nullptr);
        }
    }
}

TEST(TelegramSection, TurningOffAndSwitching) {
    SectionHarness h;
    h.storeToken();
    h.bot->start(false);
    ASSERT_TRUE(h.linked());
    h.consent(false);
    click(h.find<ToggleSwitch>("armedSwitch"));
    EXPECT_TRUE(h.store.settings().antiTheftArmed);
    EXPECT_EQ(h.labelText("armedText"), "Armed — /snap will capture");
    click(h.find("turnOffAntiTheft"));
    h.settle();
    EXPECT_FALSE(h.store.settings().antiTheftArmed);
    EXPECT_FALSE(h.store.settings().antiTheftConsented);
    EXPECT_NE(h.chip("Set up anti-theft…"), nullptr);
    // Arming again needs the consent: the bot refuses without it.
    h.bot->setArmed(true);
    EXPECT_FALSE(h.store.settings().antiTheftArmed);
}

TEST(TelegramSection, DisconnectReturnsTheFormWithoutTheLastLine) {
    SectionHarness h;
    h.storeToken();
    h.bot->start(false);
    ASSERT_TRUE(h.linked());
    EXPECT_EQ(h.find("lastEvent"), nullptr);
    h.bot->refresh();
    ASSERT_TRUE(h.linked());
    EXPECT_EQ(h.labelText("lastEvent"), "Last: Refreshing…");
    h.consent(true);
    h.render("section-armed");
    click(h.chip("Disconnect"));
    h.settle();
    EXPECT_TRUE(h.section.setupView()->isVisibleTo(&h.section));
    EXPECT_FALSE(h.section.linkedView()->isVisibleTo(&h.section));
    EXPECT_TRUE(h.section.tokenField()->text().isEmpty());
    EXPECT_EQ(h.find("lastEvent"), nullptr);
    EXPECT_FALSE(h.section.failureNotice()->isVisibleTo(&h.section));
}

TEST(CaptureNoticeCard, PulsesOnlyWhileShown) {
    CaptureNoticeCard card;
    EXPECT_FALSE(card.pulsing());
    widgettest::render(card, "remote", "capture-notice");
    card.show();
    EXPECT_TRUE(card.pulsing());
    spinUntil([&] { return card.symbolOpacity() > 0.6; }, 1000);
    EXPECT_GT(card.symbolOpacity(), 0.6);
    card.hide();
    EXPECT_FALSE(card.pulsing());
}

TEST(CaptureNotice, ASecondShowingReplacesTheCard) {
    CaptureNotice notice;
    notice.show();
    ASSERT_TRUE(notice.isShown());
    const QPointer<CaptureNoticeCard> first = notice.card();
    notice.show();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(notice.card()->pulsing());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(notice.window()->geometry(),
              QRect(screen.center().x() - 210, screen.center().y() - 55 - 120, 420, 110));
    EXPECT_TRUE(notice.window()->windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(notice.window()->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(notice.window()->testAttribute(Qt::WA_ShowWithoutActivating));
}

} // namespace

namespace {

// A token the keyring does not keep (refused, its prompt cancelled, or the
// keyring gone meanwhile) never turns the remote on: the section says so,
// and the token typed stays in the field, in a section made again after the
// page went while the keyring asked too.
TEST(TelegramSection, ATokenTheKeyringDoesNotKeepStaysToTryAgain) {
    const struct {
        const char* name;
        bool asks;      // the keyring asks first (its answer: refused)
        bool pageGoes;  // while it asks
    } cases[] = {
        {"refused at once", false, false},
        {"cancelled", true, false},
        {"cancelled, the page gone meanwhile", true, true},
    };
    const QString token = QString::fromLatin1(BotServer::token);
    const QString notKept = QStringLiteral("The keyring didn't keep the token; connect again to retry");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BotHarness h;
        auto section = std::make_unique<TelegramSection>(h.store, *h.bot, [&h] { return &h.location; });
        section->resize(460, section->sizeHint().height());
        section->show();
        if (c.asks)
            h.keychain.setAsks(true);
        else
            h.keychain.setWritable(false);
        section->tokenField()->setText(token);
        widgettest::click(*section->connectChip(), QRectF(section->connectChip()->rect()).center());
        if (c.asks) {
            EXPECT_EQ(section->tokenField()->text(), token);
            EXPECT_FALSE(section->connectChip()->isEnabled()) << "a second store while one waits";
            if (c.pageGoes)
                section.reset();
            h.keychain.setAsks(false);
            h.keychain.answer(false);
        }
        QCoreApplication::processEvents();
        EXPECT_FALSE(h.bot->isLinked());
        EXPECT_EQ(h.bot->status().text, notKept);
        EXPECT_FALSE(h.store.settings().telegramEnabled);
        EXPECT_FALSE(h.keychain.item(QString::fromLatin1(TelegramBot::tokenAccount)));
        if (!section)
            section = std::make_unique<TelegramSection>(h.store, *h.bot, [&h] { return &h.location; });
        EXPECT_EQ(section->tokenField()->text(), token);
        EXPECT_FALSE(section->failureNotice()->isHidden());
        EXPECT_EQ(section->failureNotice()->text(), notKept);
        ASSERT_TRUE(section->connectChip()->isEnabled());

        // Again, with the keyring keeping it: the field empties and the link starts.
        h.keychain.setWritable(true);
        section->show();
        widgettest::click(*section->connectChip(), QRectF(section->connectChip()->rect()).center());
        EXPECT_TRUE(section->tokenField()->text().isEmpty());
        EXPECT_EQ(h.keychain.item(QString::fromLatin1(TelegramBot::tokenAccount))->data, BotServer::token);
        EXPECT_TRUE(h.store.settings().telegramEnabled);
        EXPECT_TRUE(spinUntil([&] { return h.bot->isLinked(); }));
    }
}

} // namespace
