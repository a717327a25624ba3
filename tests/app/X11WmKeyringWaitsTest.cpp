// What waits on the keyring's own prompt, in the running program on a new
// account whose login keyring does not exist yet (openbox on Xvfb, a fresh
// gnome-keyring: tests/support/with-secret-service.sh --fresh). The panel
// makes way for the prompt and its page goes while the user answers; what
// asked must neither crash nor lose what was typed.

#include "app/AppDelegate.h"
#include "app/NotchController.h"
#include "app/NotchWindow.h"
#include "n2n/N2N.h"
#include "n2n/N2NTopicList.h"
#include "platform/Keychain.h"
#include "remote/TelegramBot.h"
#include "remote/TelegramSection.h"
#include "tool/NotchModel.h"
#include "tool/ToolModels.h"
#include "ui/Controls.h"
#include "ui/IconButton.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>

#include <signal.h>

#include "support/KeyringPrompt.h"
#include "support/WidgetTesting.h"

// Last: Xlib's macros clash with what comes before.
#include "DesktopRun.h"

namespace {

class X11WmKeyringWaits : public ::testing::Test, protected DesktopRun {
protected:
    void SetUp() override {
        if (!KeyringPromptAnswer::freshKeyring())
            GTEST_SKIP() << "needs with-secret-service.sh --fresh";
        if (!hasTestDisplay() || !hasTestWindowManager() ||
            QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs the Xvfb and openbox of tests/support/xvfb.sh --wm";
        ASSERT_TRUE(x.display);
        x.moveTo(960, 1000);
        {
            Store earlier(h.services());
            earlier.updateSettings([](Preferences& p) {
                p.onboarded = true;
                p.n2nEnabled = true;
            });
            earlier.saveNow();
        }
        ASSERT_TRUE(start(desktopServices(Clock::system())));
        model = delegate->model();
        panel = &delegate->notch()->panel();
        ASSERT_TRUE(waitUntil([&] { return x.viewable(Window(panel->winId())); }));
        // Every toast, however short its stay.
        QObject::connect(model, &NotchModel::changed, model, [this] {
            if (const std::optional<QString> toast = model->toast(); toast && !toasts.contains(*toast))
                toasts << *toast;
        });
    }
    void TearDown() override { delegate.reset(); }

    void open(NotchModel::Tab tab) {
        model->expand(tab);
        ASSERT_TRUE(waitUntil([&] { return model->expanded(); }));
        waitUntil([] { return false; }, 500);
    }

    template <class T> T* shown() const {
        for (T* w : panel->findChildren<T*>()) {
            if (w->isVisible())
                return w;
        }
        return nullptr;
    }

    // The keyring's prompt up on the display, and the panel out of its way.
    void seePromptMakeWay() {
        EXPECT_TRUE(waitUntil([&] {
            const Window prompt = x.findClass(x.root, "Gcr-prompter");
            return prompt && x.viewable(prompt);
        }, 15000)) << "no prompt was seen";
        EXPECT_TRUE(waitUntil([&] { return !model->expanded(); }, 5000)) << "the panel stayed over the prompt";
    }

    X11Client x;
    NotchModel* model = nullptr;
    NotchPanel* panel = nullptr;
    QStringList toasts;
};

// The first topic on a new account: the keyring's prompt for the topic's key,
// cancelled, then answered after 8 s.
TEST_F(X11WmKeyringWaits, FirstTopicWaitsForTheKeyringsPromptCancelledThenAnswered) {
    N2N* n2n = delegate->models()->find<N2N>();
    ASSERT_TRUE(n2n);
    const auto typeTopicAndReturn = [&](const QString& name) {
        open(NotchModel::Tab::n2n);
        N2NNewTopicField* form = shown<N2NNewTopicField>();
        ASSERT_TRUE(form);
        form->field()->setText(name);
        widgettest::key(form->field(), Qt::Key_Return);
    };
    {
        SCOPED_TRACE("cancelled");
        KeyringPromptAnswer answer(8, KeyringPromptAnswer::cancel());
        ASSERT_TRUE(answer.started());
        typeTopicAndReturn(QStringLiteral("Team"));
        seePromptMakeWay();
        ASSERT_TRUE(waitUntil([&] { return toasts.contains(QStringLiteral("Couldn't save the topic's key · try again")); },
                              20000))
            << toasts.join(u'|').toStdString();
        EXPECT_TRUE(n2n->topics().isEmpty());
        // One clear line: the wait itself is no failure to reach the keyring.
        EXPECT_FALSE(toasts.contains(QStringLiteral("Couldn't reach the keyring · messaging tries again")))
            << toasts.join(u'|').toStdString();
        // Opened again, the name typed is there to try again.
        open(NotchModel::Tab::n2n);
        N2NNewTopicField* form = shown<N2NNewTopicField>();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->field()->text(), QStringLiteral("Team"));
        model->collapse();
        ASSERT_TRUE(waitUntil([&] { return !model->expanded(); }));
    }
    {
        SCOPED_TRACE("answered after 8 s");
        KeyringPromptAnswer answer(8, KeyringPromptAnswer::newPassword());
        ASSERT_TRUE(answer.started());
        typeTopicAndReturn(QStringLiteral("Team"));
        seePromptMakeWay();
        ASSERT_TRUE(waitUntil([&] { return !n2n->topics().isEmpty(); }, 30000));
        EXPECT_EQ(n2n->topics().first().name, QStringLiteral("Team"));
        EXPECT_TRUE(toasts.contains(QStringLiteral("Created Team · invite people with an invite file")));
        EXPECT_FALSE(toasts.contains(QStringLiteral("Couldn't reach the keyring · messaging tries again")))
            << toasts.join(u'|').toStdString();
    }
    // Listed, and the "+" field takes what is typed at once.
    open(NotchModel::Tab::n2n);
    N2NTopicList* list = shown<N2NTopicList>();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->rows().size(), 1);
    EXPECT_EQ(list->rows().first()->accessibleName(), QStringLiteral("Team"));
    IconButton* plus = nullptr;
    for (IconButton* b : list->findChildren<IconButton*>()) {
        if (b->symbol() == QStringLiteral("plus"))
            plus = b;
    }
    ASSERT_TRUE(plus);
    const QPoint at = plus->mapToGlobal(plus->rect().center());
    x.moveTo(at.x(), at.y());
    waitUntil([] { return false; }, 300);
    x.click(at.x(), at.y());
    ASSERT_TRUE(waitUntil([&] { return list->adding(); }));
    waitUntil([] { return false; }, 500);
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                  QStringLiteral("40"), QStringLiteral("Next")});
    N2NNewTopicField* form = list->findChild<N2NNewTopicField*>();
    ASSERT_TRUE(form);
    EXPECT_TRUE(waitUntil([&] { return form->field()->text() == QStringLiteral("Next"); }))
        << "typed: " << form->field()->text().toStdString();
}

// The phone remote's token on a new account: the keyring's prompt cancelled,
// then the keyring's daemon killed while its prompt shows. Neither turns the
// remote on, each says so, and the token typed stays for another try.
TEST_F(X11WmKeyringWaits, RemoteTokenIsKeptInTheFieldWhenTheKeyringDoesNotKeepIt) {
    TelegramBot* bot = delegate->models()->find<TelegramBot>();
    ASSERT_TRUE(bot);
    const QString token = QStringLiteral("123456:ABCdef_ghiJKLmnoPQRstuVWXyz0123456789");
    const QString notKept = QStringLiteral("The keyring didn't keep the token; connect again to retry");
    model->setSettingsPane(QStringLiteral("telegram"));
    // The panel that made way for the prompt may close once more as the
    // prompt goes: opened again, as the user would.
    const auto openTheRemotesSettings = [&] {
        open(NotchModel::Tab::settings);
        TelegramSection* section = nullptr;
        waitUntil(
            [&] {
                if (!model->expanded())
                    model->expand(NotchModel::Tab::settings);
                return (section = shown<TelegramSection>()) != nullptr;
            },
            10000);
        return section;
    };
    const auto connectWith = [&](const QString& typed) {
        TelegramSection* section = openTheRemotesSettings();
        ASSERT_TRUE(section) << "the remote's settings are not shown";
        section->tokenField()->setText(typed);
        ASSERT_TRUE(section->connectChip()->isEnabled());
        widgettest::click(*section->connectChip(), QRectF(section->connectChip()->rect()).center());
    };
    const auto offeredAgain = [&] {
        EXPECT_FALSE(bot->isLinked());
        EXPECT_EQ(bot->status().text, notKept);
        EXPECT_FALSE(delegate->store()->settings().telegramEnabled);
        TelegramSection* section = openTheRemotesSettings();
        ASSERT_TRUE(section) << "the remote's settings are not shown";
        EXPECT_EQ(section->tokenField()->text(), token);
        EXPECT_TRUE(section->failureNotice()->isVisible());
        EXPECT_EQ(section->failureNotice()->text(), notKept);
        model->collapse();
        ASSERT_TRUE(waitUntil([&] { return !model->expanded(); }));
    };
    {
        SCOPED_TRACE("cancelled");
        KeyringPromptAnswer answer(8, KeyringPromptAnswer::cancel());
        ASSERT_TRUE(answer.started());
        connectWith(token);
        seePromptMakeWay();
        ASSERT_TRUE(waitUntil([&] { return bot->status().text == notKept; }, 20000))
            << bot->status().text.toStdString();
        offeredAgain();
    }
    {
        SCOPED_TRACE("the keyring's daemon killed while its prompt shows");
        const pid_t daemon = pid_t(qEnvironmentVariableIntValue("TALLYO_SECRET_SERVICE_PID"));
        ASSERT_GT(daemon, 0);
        connectWith(token);
        seePromptMakeWay();
        ASSERT_EQ(kill(daemon, SIGKILL), 0);
        ASSERT_TRUE(waitUntil([&] { return !bot->storingToken(); }, 20000));
        // The prompt may outlive its daemon, and the panel makes way while it
        // shows: the user closes it.
        if (const Window prompt = x.findClass(x.root, "Gcr-prompter"))
            XKillClient(x.display, prompt);
        XSync(x.display, False);
        ASSERT_TRUE(waitUntil([&] {
            const Window prompt = x.findClass(x.root, "Gcr-prompter");
            return !prompt || !x.viewable(prompt);
        }, 10000)) << "the prompt stays";
        offeredAgain();
    }
}

} // namespace
