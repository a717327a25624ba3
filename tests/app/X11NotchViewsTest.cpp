/*
 * Runs the notch's model, views and controller together in a real panel and sends pointer and key
 * events through the X server, so hover, click and focus take the path they take for a user. The
 * tests act through movePointer, clickAt and tapKey or call expand on the model, then wait until
 * the model and the widgets show the result. The pointer's place belongs to the server and
 * outlasts a test, so each test moves it before relying on it.
 */
#include "app/NotchController.h"
#include "support/TestModels.h"
#include "tool/NotchModel.h"
#include "app/NotchRootView.h"
#include "app/NotchTools.h"
#include "app/TabButton.h"
#include "app/TabRail.h"
#include "platform/Screens.h"
#include "platform/Workspace.h"

#include "StoreHarness.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include "support/X11Client.h"

#include <X11/keysym.h>

namespace {

// The notch views in the real panel, driven by XTest on the fixture's
// 1920 × 1080 Xvfb screen.
class X11NotchViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!hasTestDisplay() || QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs the Xvfb of tests/support/xvfb.sh";
        ASSERT_TRUE(x.display);
        // Built from the bottom up: the model takes the store, the root view takes both, and the
        // controller takes the model and the root view.
        store = h.makeStore();
        model = std::make_unique<NotchModel>(*store, NotchMetrics{}, Clock::system(),
                                             notchSources({*store, features, Clock::system()}));
        root = new NotchRootView(*store, *model, features, Clock::system());
        // A page with a text field, as the notes page has.
        root->setPageFactory(
            [](NotchModel::Tab tab, QWidget* parent) -> QWidget* {
                // For a tab that gets null here the root view shows a BlankPage, which the tab
                // test looks for.
                if (tab != NotchModel::Tab::notes)
                    return nullptr;
                auto* page = new QWidget(parent);
                auto* field = new QLineEdit(page);
                field->setObjectName(QStringLiteral("field"));
                (new QVBoxLayout(page))->addWidget(field);
                return page;
            });
        controller = std::make_unique<NotchController>(*model, root,
                                                       NotchController::Services{
                                                           .screens = Screens::system(),
                                                           .workspace = Workspace::system(),
                                                           .clock = Clock::system(),
                                                       });
        ASSERT_TRUE(waitUntil([&] { return controller->panel().isVisible(); }));
    }

    void movePointer(int px, int py) {
        XTestFakeMotionEvent(x.display, -1, px, py, CurrentTime);
        // Returns once the server has handled the event, so the next step cannot overtake it.
        XSync(x.display, False);
    }
    void tapKey(KeySym sym) {
        const KeyCode code = XKeysymToKeycode(x.display, sym);
        XTestFakeKeyEvent(x.display, code, True, CurrentTime);
        XTestFakeKeyEvent(x.display, code, False, CurrentTime);
        XSync(x.display, False);
    }
    void clickAt(QPoint global) {
        movePointer(global.x(), global.y());
        // Gives the panel time to react to the pointer's arrival before the press.
        waitUntil([] { return false; }, 400);
        XTestFakeButtonEvent(x.display, 1, True, CurrentTime);
        XTestFakeButtonEvent(x.display, 1, False, CurrentTime);
        XSync(x.display, False);
    }

    X11Client x;
    StoreHarness h;
    TestModels features;
    // Members are destroyed from last to first: the controller goes before the model, and the
    // model before the store it was built on.
    std::unique_ptr<Store> store;
    std::unique_ptr<NotchModel> model;
    NotchRootView* root = nullptr;
    std::unique_ptr<NotchController> controller;
};

} // namespace

TEST_F(X11NotchViewsTest, HoverOpensLeavingClosesAndATabClickSwitchesThePage) {
    // Starts outside, so that the next move counts as entering the notch.
    movePointer(960, 800);
    waitUntil([] { return false; }, 200);
    // Over the notch at the top centre of the screen.
    movePointer(960, 8);
    ASSERT_TRUE(waitUntil([&] { return model->expanded(); }));
    ASSERT_TRUE(waitUntil([&] { return root->expandedView() != nullptr; }));

    // Away from the panel it closes again.
    movePointer(960, 1000);
    ASSERT_TRUE(waitUntil([&] { return !model->expanded(); }));

    model->expand(NotchModel::Tab::today);
    ASSERT_TRUE(waitUntil([&] { return root->expandedView() != nullptr; }));
    TabRail* rail = root->expandedView()->rail();
    ASSERT_TRUE(waitUntil([&] { return rail->isVisible() && !rail->buttons().isEmpty(); }));
    TabButton* target = nullptr;
    for (TabButton* b : rail->buttons()) {
        if (b->tab() == NotchModel::Tab::reminders)
            target = b;
    }
    ASSERT_TRUE(target);
    ASSERT_TRUE(waitUntil([&] { return target->isVisible(); }));
    // With the pointer over the open panel, it stays open and takes the click.
    movePointer(960, 200);
    // Leaves time for an unwanted close to show before the check.
    waitUntil([] { return false; }, 300);
    ASSERT_TRUE(model->expanded());
    clickAt(target->mapToGlobal(target->rect().center()));
    EXPECT_TRUE(waitUntil([&] { return model->tab() == NotchModel::Tab::reminders; }));
    EXPECT_TRUE(waitUntil([&] {
        // The page is awaited as well as the tab; the cast gives null while a page of another kind
        // is shown.
        auto* page = qobject_cast<BlankPage*>(root->expandedView()->page());
        return page && page->tab() == NotchModel::Tab::reminders;
    }));
}

TEST_F(X11NotchViewsTest, EscapeTypedIntoThePanelClosesIt) {
    model->expand(NotchModel::Tab::notes);
    movePointer(960, 200);
    QLineEdit* field = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Looked up again on each try, as the expanded view may not exist yet.
        field = root->expandedView() ? root->expandedView()->findChild<QLineEdit*>("field") : nullptr;
        return field && field->isVisible();
    }));
    // A click into the field gives the panel the keyboard.
    clickAt(field->mapToGlobal(field->rect().center()));
    // Keys go to the window with the focus, so typing must wait for this.
    ASSERT_TRUE(waitUntil([&] { return controller->panel().isTypingInTextField(); }));
    // The letter shows that keys reach the field before Escape is tried.
    tapKey(XK_a);
    EXPECT_TRUE(waitUntil([&] { return field->text() == "a"; }));
    tapKey(XK_Escape);
    EXPECT_TRUE(waitUntil([&] { return !model->expanded(); }, 2000));
    // Closing must also hand the keyboard back.
    EXPECT_FALSE(controller->panel().acceptsKeyboard());
}
