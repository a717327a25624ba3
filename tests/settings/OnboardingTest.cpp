/*
 * Walks the onboarding pages from the first step to the last and checks what each page shows,
 * stores and starts. A fixture holds the settings harness, a fake updater and a finish counter; a
 * test puts its starting state into them, builds the view, then moves it with advance(), back(),
 * clicks or keys. Results are read from the view's current page, the store and the fakes. Step 0
 * cannot be left without a name, so a test that walks on either types one or writes userName to
 * the store before the view is built. The controller test at the end runs the same view inside its
 * window.
 */
#include "settings/OnboardingView.h"

#include "SettingsTesting.h"
#include "settings/PermissionViews.h"
#include "support/ManualAnimationDriver.h"
#include "ui/SymbolMotion.h"
#include "ui/SymbolView.h"
#include "ui/Symbols.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>

namespace {

// Members are destroyed in reverse order, so the view goes before the harness and the updater it
// was given. The finish callback captures this, so the struct has to stay where it was built.
struct Onboarding {
    SettingsHarness h;
    FakeUpdater updater;
    int finished = 0;
    std::unique_ptr<OnboardingView> view;

    // Separate from construction so that a test can first change the store, the login item or the
    // updater. Tests that need other links skip this and build the view themselves.
    void make() {
        SettingsLinks links = h.links();
        links.updater = &updater;
        view = std::make_unique<OnboardingView>(*h.store, *h.permissions, links, [this] { ++finished; });
    }
    // Searches the current page alone and gives null when no row there has the label, which is how
    // a test shows that a row is missing.
    ToggleRow* toggle(const QString& label) const {
        return SettingsHarness::find<ToggleRow>(*view->page(), label);
    }
};

// Each case gets a fresh store and view. With nothing but blanks the button is off, Return stays
// on step 0 and no name is stored; "  Ada Lovelace\t" leads to step 1 and is stored as "Ada
// Lovelace".
TEST(Onboarding, TheNameIsTrimmedAndNeededToLeaveTheFirstPage) {
    struct Case {
        QString typed;
        bool canContinue;
        QString stored;
    };
    // The tab and the no-break space U+00A0 count as blanks too, so the last case has to store a
    // bare "Bo".
    const QList<Case> cases{
        {"", false, ""},
        {" \t  ", false, ""},
        {"  Ada Lovelace\t", true, "Ada Lovelace"},
        {QString::fromUtf8("\u00a0Bo\u00a0"), true, "Bo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        Onboarding o;
        o.make();
        o.view->nameField()->setText(c.typed);
        // setText() does not emit textEdited, which Qt keeps for edits by the user, so the signal
        // is sent by hand.
        Q_EMIT o.view->nameField()->textEdited(c.typed);
        EXPECT_EQ(o.view->mainButton()->isEnabled(), c.canContinue);
        // Return in the field is the main button.
        widgettest::key(o.view->nameField(), Qt::Key_Return);
        EXPECT_EQ(o.view->step(), c.canContinue ? 1 : 0);
        EXPECT_EQ(o.h.store->settings().userName, c.stored);
    }
}

// A stored name is shown as it is, blanks included, and trimmed when the page is left: " Ada "
// stays in the field and turns into "Ada" in the store on Continue.
TEST(Onboarding, AnEarlierNameComesBackAndBackThenContinueReplacesIt) {
    Onboarding o;
    o.h.store->updateSettings([](Preferences& s) { s.userName = " Ada "; });
    o.make();
    EXPECT_EQ(o.view->nameField()->text(), " Ada ");
    EXPECT_TRUE(o.view->mainButton()->isEnabled());
    widgettest::click(*o.view->mainButton());
    EXPECT_EQ(o.h.store->settings().userName, "Ada");
    EXPECT_TRUE(o.view->backShown());
    widgettest::click(*o.view->backButton());
    EXPECT_EQ(o.view->step(), 0);
    EXPECT_FALSE(o.view->backShown());
    o.view->nameField()->setText(QStringLiteral("Grace "));
    Q_EMIT o.view->nameField()->textEdited(QStringLiteral("Grace "));
    // Calling advance() directly has to store the name just as the click on the main button did.
    o.view->advance();
    EXPECT_EQ(o.h.store->settings().userName, "Grace");
}

// Return goes to whatever widget has the focus, so each page must focus something that passes the
// key on to the main button. With six pages, five presses lead to step 5 and the sixth finishes.
TEST(Onboarding, ReturnPressesTheMainButtonOnEveryPage) {
    Onboarding o;
    o.make();
    o.view->show();
    o.view->activateWindow();
    // Focus arrives through the event loop. The wait is bounded and its result unused, since the
    // assertion after it decides.
    widgettest::spinUntil([&] { return o.view->nameField()->hasFocus(); }, 1000);
    ASSERT_TRUE(o.view->nameField()->hasFocus()) << "the name field takes the keyboard";
    widgettest::type(o.view->nameField(), QStringLiteral("ada"));
    for (int step = 1; step < OnboardingView::steps; ++step) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        widgettest::key(focused, Qt::Key_Return);
        EXPECT_EQ(o.view->step(), step);
    }
    widgettest::key(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(o.finished, 1);
    EXPECT_EQ(o.h.store->settings().userName, "ada");
}

// The empty name field's caret stands where typing begins, at the start of
// its centred prompt, not across the prompt's middle; a typed name is
// centred with the caret after it.
TEST(Onboarding, TheEmptyNameFieldsCaretStandsBeforeItsPrompt) {
    Onboarding o;
    o.make();
    o.view->show();
    o.view->activateWindow();
    widgettest::spinUntil([&] { return o.view->nameField()->hasFocus(); }, 1000);
    QLineEdit* field = o.view->nameField();
    ASSERT_TRUE(field->text().isEmpty());
    // The field places its text when it paints.
    const auto caretX = [&] {
        // The image itself is thrown away: rendering makes the field place its text, and a caret
        // position asked for earlier could be out of date.
        QImage image(field->size(), QImage::Format_ARGB32_Premultiplied);
        field->render(&image);
        return field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    };
    const auto inkAcross = [&] {
        QImage image(field->size(), QImage::Format_ARGB32_Premultiplied);
        // The ground is black and the render flags leave out the window background, so a pixel
        // with a grey value above 40 counts as ink.
        image.fill(Qt::black);
        field->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Both ends start beyond the opposite edge, so the first inked pixel sets left and right
        // alike.
        int left = image.width();
        int right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) > 40) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return std::pair{left, right};
    };
    const QFontMetricsF metrics(field->font());
    const double prompt = metrics.horizontalAdvance(field->placeholderText());
    // Left edge of a centred text: in a field 300 wide, a prompt 100 wide starts at (300 - 100) /
    // 2 = 100.
    const double promptLeft = (field->width() - prompt) / 2;
    EXPECT_NEAR(caretX(), promptLeft, 4) << "the caret sits inside the prompt";
    const auto [left, right] = inkAcross();
    EXPECT_NEAR((left + right) / 2.0, field->width() / 2.0, 4) << "the prompt is centred";

    widgettest::type(field, QStringLiteral("Ada"));
    // Right edge of a centred text, where the caret now stands: 300 wide with a name of 30 gives
    // (300 + 30) / 2 = 165.
    EXPECT_NEAR(caretX(), (field->width() + metrics.horizontalAdvance(QStringLiteral("Ada"))) / 2, 4);
}

// Page 1's symbol hops once the page has come in (not while it slides), each
// time the page is shown, and nothing moves after the hop or out of sight.
TEST(Onboarding, ThePitchSymbolBouncesOnceAsThePageArrives) {
    // Made first and so destroyed last: the view's animations start and end while the driver is in
    // place, and move by the milliseconds given to advance().
    ManualAnimationDriver driver;
    Onboarding o;
    o.h.store->updateSettings([](Preferences& s) { s.userName = "Ada"; });
    o.make();
    o.view->show();
    driver.advance(0);
    o.view->advance();
    ASSERT_EQ(o.view->step(), 1);
    auto* symbol = o.view->page()->findChild<SymbolView*>(QStringLiteral("pitchSymbol"));
    ASSERT_TRUE(symbol);
    ASSERT_TRUE(symbol->bounce());
    EXPECT_FALSE(symbol->bounce()->running()) << "still while the page slides in";
    // settleDuration() is in seconds. The extra 20 ms carry the slide past its end: 0.5 s would
    // give 520 ms.
    driver.advance(int(springSnappy().settleDuration() * 1000) + 20);
    // The hop is not expected in the same instant as the slide's end, so the event loop gets up to
    // three seconds to start it.
    ASSERT_TRUE(widgettest::spinUntil([&] { return symbol->bounce()->running(); }, 3000));
    QVariantAnimation* hop = symbol->bounce()->animation();
    QWidget* page = o.view.get();
    // The middle frame is taken at a quarter of the hop, where the symbol must be off its resting
    // place; the last one sits exactly on the duration.
    for (const auto& [ms, moment] :
         {std::pair{0, "start"}, {hop->duration() / 4, "middle"}, {hop->duration(), "end"}}) {
        motionframes::at(hop, ms);
        if (ms == hop->duration() / 4) {
            EXPECT_GT(symbol->bounce()->lift(), 0.0);
        }
        motiontest::frame(*page, QStringLiteral("onboarding-bounce-") + QLatin1String(moment));
    }
    driver.advance(20);
    EXPECT_FALSE(symbol->bounce()->running()) << "one hop, no repeat";
    EXPECT_EQ(symbol->bounce()->lift(), 0.0);

    o.view->advance();
    o.view->back();
    // Looked up again after two page changes, so that nothing rests on the earlier page's widget
    // still being there.
    symbol = o.view->page()->findChild<SymbolView*>(QStringLiteral("pitchSymbol"));
    ASSERT_TRUE(symbol);
    ASSERT_TRUE(widgettest::spinUntil([&] { return symbol->bounce()->running(); }, 3000))
        << "back on the page";
    // Hidden in mid-hop: the bounce has to stop at once, without the driver moving on.
    o.view->hide();
    EXPECT_FALSE(symbol->bounce()->running());
}

TEST(Onboarding, TheStepIndicatorAndTheMainButtonFollowTheStep) {
    Onboarding o;
    o.h.store->updateSettings([](Preferences& s) { s.userName = "Ada"; });
    o.make();
    for (int i = 0; i < 3; ++i)
        o.view->advance();
    ASSERT_EQ(o.view->step(), 3);
    // One pair for each of the six pages. At step 3 the pair at index 3 is 18 and 0.9, and the
    // other five are 6 and 0.2.
    const auto dots = o.view->stepDots();
    ASSERT_EQ(dots.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(dots[i].first, i == 3 ? 18 : 6);
        EXPECT_EQ(dots[i].second, i == 3 ? 0.9 : 0.2);
    }
    // Step 3 still says Continue; two more steps reach the last page, where the title changes.
    EXPECT_EQ(o.view->mainTitle(), "Continue");
    o.view->advance();
    o.view->advance();
    EXPECT_EQ(o.view->mainTitle(), "Start using tallyo");
}

TEST(Onboarding, TheHotKeysPageShowsStoredCombinationsOrTheDefaults) {
    Onboarding o;
    o.h.store->updateSettings([](Preferences& s) {
        s.userName = "Ada";
        // One stored combination is enough to tell the two sources apart: its row must show it,
        // while the other five fall back to their defaults.
        s.shortcuts.insert("quickTask", HotKeyCombo{40, HotKeyCombo::control | HotKeyCombo::shift});
    });
    SettingsLinks links = o.h.links();
    // Labels are written as modifiers/key code, so the expected rows hold plain numbers instead of
    // key names. The stored control | shift with key 40 reads 4608/40.
    links.keyLabel = [](const HotKeyCombo& c) {
        return QStringLiteral("%1/%2").arg(c.modifiers).arg(c.keyCode);
    };
    o.view = std::make_unique<OnboardingView>(*o.h.store, *o.h.permissions, links, [] {});
    for (int i = 0; i < 3; ++i)
        o.view->advance();
    QStringList rows;
    // A cap does not know its action; the row around it carries that as its accessible name.
    for (KeyCap* cap : o.view->page()->findChildren<KeyCap*>())
        rows << cap->parentWidget()->accessibleName() + "=" + cap->keys();
    EXPECT_EQ(rows, QStringList({"Capture a task=4608/40", "Start / stop the timer=2304/17",
                                 "Record your screen=6144/15", "Transcribe a meeting=6144/46",
                                 "Clipboard history=768/9", "Keep your computer awake=6144/40"}));
}

// Where the key grabs hear only X11 windows, the page says so and what works
// from every app; where they or the desktop's shortcuts reach every app, it
// says that.
TEST(Onboarding, TheHotKeysPageSaysFromWhichAppsTheKeysWork) {
    const struct {
        HotKeyWay way;
        const char* says;
        const char* saysNot;
    } cases[] = {
        {HotKeyWay::grabs, "These work from any app.", "X11"},
        {HotKeyWay::portal, "These work from any app.", "X11"},
        {HotKeyWay::commands, "tallyo --action NAME", "from any app"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.way));
        Onboarding o;
        o.h.store->updateSettings([](Preferences& s) { s.userName = "Ada"; });
        SettingsLinks links = o.h.links();
        // Copied so that the link owns its value and does not refer to the loop's case.
        const HotKeyWay way = c.way;
        links.hotKeyWay = [way] { return way; };
        o.view = std::make_unique<OnboardingView>(*o.h.store, *o.h.permissions, links, [] {});
        for (int i = 0; i < 3; ++i)
            o.view->advance();
        QString text;
        // The sentence may stand in any label, so the texts of the whole page are joined and
        // searched together.
        for (const QLabel* label : o.view->page()->findChildren<QLabel*>())
            text += label->text() + u'\n';
        EXPECT_TRUE(text.contains(QLatin1StringView(c.says))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1StringView(c.saysNot))) << text.toStdString();
    }
}

TEST(Onboarding, TheLastPageAppliesTheStartDefaultsOnce) {
    Onboarding o;
    o.h.store->updateSettings([](Preferences& s) {
        s.userName = "Ada";
        // Starts as false so that the last page's switching it on can be seen.
        s.showJorv = false;
    });
    o.make();
    for (int i = 0; i < 5; ++i)
        o.view->advance();
    ASSERT_EQ(o.view->step(), 5);
    EXPECT_TRUE(o.view->appliedDefaults());
    // Arriving on the page applies the defaults; no control has been pressed yet.
    EXPECT_EQ(o.h.env.loginItem.registerCalls, 1);
    EXPECT_TRUE(o.h.store->settings().launchAtLogin);
    EXPECT_TRUE(o.h.store->settings().showJorv);
    EXPECT_TRUE(o.updater.checks);
    EXPECT_TRUE(o.updater.downloads);
    ASSERT_TRUE(o.toggle("Launch at login"));
    EXPECT_TRUE(o.toggle("Launch at login")->isOn());
    EXPECT_TRUE(o.toggle("Keep tallyo up to date")->isOn());

    // Switched off there, it stays off through Back and Continue.
    o.toggle("Launch at login")->click();
    EXPECT_FALSE(o.h.store->settings().launchAtLogin);
    o.view->back();
    o.view->advance();
    EXPECT_FALSE(o.h.store->settings().launchAtLogin);
    EXPECT_FALSE(o.toggle("Launch at login")->isOn());
    // The second arrival must not register again, so the count stays at 1.
    EXPECT_EQ(o.h.env.loginItem.registerCalls, 1);

    // Checks off with downloads on reads off; switching it on sets both.
    o.updater.checks = false;
    // The field was set directly, so the fake's signal has to be sent for the row to read it
    // again.
    Q_EMIT o.updater.changed();
    EXPECT_FALSE(o.toggle("Keep tallyo up to date")->isOn());
    o.toggle("Keep tallyo up to date")->click();
    EXPECT_TRUE(o.updater.checks && o.updater.downloads);

    // Continuing from the last page finishes: the flag is stored, the callback runs once and the
    // step stays at 5.
    o.view->advance();
    EXPECT_TRUE(o.h.store->settings().onboarded);
    EXPECT_EQ(o.finished, 1);
    EXPECT_EQ(o.view->step(), 5);
}

// Both start defaults meet an obstacle. An updater that is not running gets no writes and no row;
// a refused login item leaves its switch off and puts up a message.
TEST(Onboarding, WithoutAnUpdaterOrWithAFailingLoginItem) {
    Onboarding o;
    o.updater.running = false;
    o.h.env.loginItem.behaviour = FakeLoginItem::Behaviour::refuse;
    o.h.store->updateSettings([](Preferences& s) { s.userName = "Ada"; });
    o.make();
    for (int i = 0; i < 5; ++i)
        o.view->advance();
    EXPECT_EQ(o.updater.writes, 0);
    EXPECT_FALSE(o.toggle("Keep tallyo up to date"));
    EXPECT_FALSE(o.toggle("Launch at login")->isOn()) << "the switch shows what the system reports";
    EXPECT_TRUE(o.h.toasts.contains("Couldn't update login item"));
}

TEST(Onboarding, ThePermissionsPageShowsTheGrid) {
    Onboarding o;
    o.h.store->updateSettings([](Preferences& s) { s.userName = "Ada"; });
    o.make();
    for (int i = 0; i < 4; ++i)
        o.view->advance();
    EXPECT_TRUE(o.view->page()->findChild<PermissionGrid*>());
}

// Every use of every card shows its whole name inside its capsule, and the
// cards, grown to their lines of uses, keep to their grid.
TEST(Onboarding, EveryPermissionCardShowsItsUsesWhole) {
    Onboarding o;
    o.h.store->updateSettings([](Preferences& s) { s.userName = "Ada"; });
    o.make();
    for (int i = 0; i < 4; ++i)
        o.view->advance();
    o.view->show();
    // Runs the pending layout, without which the card sizes and capsule places below would not be
    // final.
    QCoreApplication::processEvents();
    auto* grid = o.view->page()->findChild<PermissionGrid*>();
    ASSERT_TRUE(grid);
    const QList<PermissionEntry*> cards = grid->entries();
    ASSERT_FALSE(cards.isEmpty());
    // Has to be the font the cards draw their capsules with, or the width check below measures
    // something else.
    const QFontMetricsF metrics(Symbols::systemFont(10, QFont::DemiBold));
    bool wrapped = false;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const PermissionEntry* card = cards[i];
        SCOPED_TRACE(permissionRaw(card->permission()).toStdString());
        const QList<PermissionEntry::Capsule> uses = card->capsules(card->width());
        const QStringList names = permissionInfo(card->permission()).usedBy;
        ASSERT_EQ(uses.size(), names.size());
        for (qsizetype u = 0; u < uses.size(); ++u) {
            EXPECT_EQ(uses[u].text.toStdString(), names[u].toStdString());
            // A name needs its own width plus the padding on both sides; the 0.01 absorbs
            // floating-point rounding.
            EXPECT_LE(metrics.horizontalAdvance(uses[u].text) + 2 * PermissionEntry::capsulePadding,
                      uses[u].rect.width() + 0.01);
            EXPECT_TRUE(QRectF(card->rect()).contains(uses[u].rect)) << names[u].toStdString();
            // A capsule that starts lower than the one before it has moved to a new line.
            if (u > 0 && uses[u].rect.top() > uses[u - 1].rect.top())
                wrapped = true;
        }
        EXPECT_GE(card->height(), card->heightForWidth(card->width()));
        // Comparing with the earlier cards alone covers each pair once.
        for (qsizetype j = 0; j < i; ++j)
            EXPECT_FALSE(card->geometry().intersects(cards[j]->geometry()));
        // Two columns: the cards of one row side by side, as high as each other.
        if (i % 2 == 1) {
            // Odd indexes are the right column, so card 3 is compared with card 2.
            EXPECT_EQ(card->y(), cards[i - 1]->y());
            EXPECT_EQ(card->height(), cards[i - 1]->height());
            EXPECT_GT(card->x(), cards[i - 1]->geometry().right());
        }
    }
    // Some card has more uses than one line holds at this width.
    EXPECT_TRUE(wrapped);
}

TEST(OnboardingController, FinishingFadesTheWindowAndCallsBackOnce) {
    SettingsHarness h;
    h.store->updateSettings([](Preferences& s) { s.userName = "Ada"; });
    OnboardingController controller(*h.permissions, h.links());
    controller.dismiss(); // no window: nothing
    EXPECT_FALSE(controller.window());
    int done = 0;
    controller.show(*h.store, [&] { ++done; });
    ASSERT_TRUE(controller.window());
    EXPECT_EQ(controller.window()->size(), QSize(660, 660));
    OnboardingView* view = controller.view();
    ASSERT_TRUE(view);
    // Five steps lead to the last page and the sixth finishes.
    for (int i = 0; i < 6; ++i)
        view->advance();
    EXPECT_EQ(done, 1) << "called as the fade starts";
    EXPECT_TRUE(controller.window()) << "the window goes when the fade has ended";
    EXPECT_TRUE(widgettest::spinUntil([&] { return !controller.window(); }, 2000));
    EXPECT_EQ(done, 1);
}

} // namespace
