// A new user's first minutes on a desktop whose windows openbox manages: the
// program started in this process on the fixture's display.

#include "platform/AccessoryWindow.h"
#include "app/AppDelegate.h"
#include "app/NotchController.h"
#include "tool/NotchModel.h"
#include "app/NotchWindow.h"
#include "settings/OnboardingView.h"
#include "settings/SettingsRows.h"
#include "tasks/AddTaskField.h"
#include "ui/Controls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>

#include <algorithm>

#include "DesktopRun.h"
#include "support/X11Client.h"

namespace {

class X11WmFirstUse : public ::testing::Test, protected DesktopRun {
protected:
    void SetUp() override {
        if (!hasTestDisplay() || !hasTestWindowManager() ||
            QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs the Xvfb and openbox of tests/support/xvfb.sh --wm";
        ASSERT_TRUE(x.display);
    }
    void TearDown() override { delegate.reset(); }

    // A click in the middle of `widget`, as the pointer gives it.
    void clickOn(const QWidget& widget) const {
        const QPoint at = widget.mapToGlobal(widget.rect().center());
        x.click(at.x(), at.y());
    }

    X11Client x;
};

TEST_F(X11WmFirstUse, TheFirstTaskTypedAfterTheOnboardingIsAdded) {
    x.moveTo(960, 1000);
    ASSERT_TRUE(start(desktopServices(Clock::system())));
    OnboardingView* view = delegate->onboarding()->view();
    ASSERT_TRUE(view);
    // The window goes when its fade ends; its id stays to look it up.
    const Window window = Window(view->window()->winId());
    ASSERT_TRUE(waitUntil([&] {
        const auto active = x.longs(x.root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
        return !active.empty() && x.topLevel(active.front()) == x.topLevel(window);
    })) << "the window manager made the onboarding window the active one";
    waitUntil([] { return false; }, 300);

    // The pages' main button, clicked as the user does, to the end.
    for (int step = 0; step < OnboardingView::steps; ++step) {
        SCOPED_TRACE(step);
        const int before = view->step();
        if (step == 0) {
            // The name, typed into its field.
            ASSERT_TRUE(waitUntil([&] { return view->nameField()->hasFocus(); }));
            for (const KeySym key : {XK_a, XK_d, XK_a})
                x.type({key});
            ASSERT_TRUE(waitUntil([&] { return view->canAdvance(); }));
        }
        clickOn(*view->mainButton());
        if (step + 1 < OnboardingView::steps) {
            ASSERT_TRUE(waitUntil([&] { return view->step() == before + 1; }));
        }
    }
    NotchModel& model = *delegate->model();
    ASSERT_TRUE(waitUntil([&] { return !x.viewable(window) && model.expanded(); }, 8000))
        << "the onboarding window went and the panel opened";
    ASSERT_EQ(model.tab(), NotchModel::Tab::today);

    NotchPanel& panel = delegate->notch()->panel();
    AddTaskField* field = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (field = panel.findChild<AddTaskField*>()) && field->isVisible(); }));
    // The pointer comes to the panel and clicks into the field at once,
    // before the panel has looked at where it is.
    const QPoint at = field->mapToGlobal(field->rect().center());
    // Without a compositor the window is cut to what the opening has drawn
    // so far: the user clicks on the field once it is there.
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<QRegion> drawn = drawnRegion(panel);
        return !drawn || drawn->contains(panel.mapFromGlobal(at));
    }));
    x.moveTo(at.x(), at.y());
    x.click(at.x(), at.y());
    waitUntil([] { return false; }, 400);
    for (const KeySym key : {XK_t, XK_e, XK_a, XK_Return})
        x.type({key});

    EXPECT_TRUE(waitUntil([&] {
        const QList<JorvTask> tasks = delegate->store()->tasks();
        return std::any_of(tasks.begin(), tasks.end(), [](const JorvTask& t) { return t.title == u"tea"; });
    })) << "typed: " << field->text().toStdString();
}

} // namespace
