/*
 * Drives the open notch panel and the root view around it with synthetic events, then checks the
 * model, the widgets' geometry and rendered pixels. A fixture test has its own store, settable
 * clock, feature doubles and NotchModel; clicks and changed values go into the model, the views
 * follow it, and the tests read both ends. Transitions run in real time, so tests that compare
 * pixels or final places end them with finishAll first. Deferred deletions are flushed by hand
 * where a widget's disappearance is what counts.
 */
#include "app/ExpandedView.h"

#include "NotchTesting.h"
#include "app/CollapsedNotchView.h"
#include "app/HeaderBar.h"
#include "app/HeaderMascot.h"
#include "ui/BatEmblem.h"
#include "app/NotchRootView.h"
#include "app/TabButton.h"
#include "app/TabRail.h"
#include "model/Store.h"
#include "platform/AccessoryWindow.h"
#include "platform/Calendar.h"
#include "platform/Screens.h"
#include "support/TestModels.h"
#include "tool/NotchModel.h"
#include "ui/Symbols.h"
#include "ui/Transition.h"

#include "StoreHarness.h"
#include "support/WidgetTesting.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

using Tab = NotchModel::Tab;

namespace {

// The events go straight to the widget, so the window system's hit test takes no part: the widget
// gets the click even where another one lies over it. A null point means the centre, and as
// QPoint(0, 0) is null in Qt, the top left pixel cannot be asked for.
void sendClick(QWidget* widget, QPoint at = {}) {
    if (at.isNull())
        at = widget->rect().center();
    const QPointF local(at);
    const QPointF global(widget->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // On a release the left button is the cause but no longer held, hence NoButton as the state.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Null means the rail has no button for the tab, which the tests use to check that a tool is
// absent.
TabButton* railButton(TabRail* rail, Tab tab) {
    for (TabButton* b : rail->buttons()) {
        if (b->tab() == tab)
            return b;
    }
    return nullptr;
}

class NotchViewsTest : public ::testing::Test {
protected:
    // The model is built from the store, the features and the clock, so they must stay declared
    // above it: they are constructed earlier and destroyed later.
    StoreHarness h;
    std::unique_ptr<Store> store = h.makeStore();
    TestModels features;
    NotchModel model{*store, testNotch(), h.clock, notchSources({*store, features, h.clock})};

    // Opens the model on the tab it already has and shows the view alone, without the root around
    // it. The size is read after the expand, when the panel has its open size: 760 by 440 on the
    // test notch, so the view becomes 732 by 440, less the 14 the root leaves on either side.
    std::unique_ptr<ExpandedView> makeExpanded(ExpandedView::PageFactory pages = {}) {
        model.expand(model.tab());
        auto view = std::make_unique<ExpandedView>(*store, model, features, h.clock, std::move(pages));
        const QSizeF size = model.panelSize();
        view->resize(int(size.width()) - 28, int(size.height()));
        view->show();
        QApplication::processEvents();
        return view;
    }

    // The open panel as the program lays it out on a screen of `size`
    // without a camera housing.
    std::pair<std::unique_ptr<NotchModel>, std::unique_ptr<ExpandedView>> onScreen(QSize size) {
        ScreenInfo info;
        info.frame = QRectF(QPointF(0, 0), QSizeF(size));
        info.visibleFrame = info.frame;
        // A model of its own on the shared store, with metrics detected from the given screen
        // instead of the test notch's. A test that calls this must act on the returned model,
        // since the fixture's `model` does not drive this view.
        auto screenModel = std::make_unique<NotchModel>(*store, NotchMetrics::detect(info, true), h.clock,
                                                        notchSources({*store, features, h.clock}));
        screenModel->setScreenFrame(info.frame);
        screenModel->expand(NotchModel::Tab::today);
        auto view = std::make_unique<ExpandedView>(*store, *screenModel, features, h.clock);
        const QSizeF panel = screenModel->panelSize();
        view->resize(int(panel.width()) - 28, int(panel.height()));
        view->show();
        QApplication::processEvents();
        // The model stands first because a pair destroys its members in reverse: the view, which
        // was built on the model, goes before it.
        return {std::move(screenModel), std::move(view)};
    }

    // Saves a picture for people to look at and fails when next to nothing was drawn. It samples
    // every second pixel both ways, so a 732 by 440 view gives 366 * 220 = 80520 samples, of which
    // more than 50 must be brighter than grey 40.
    void saveRender(QWidget* widget, const QString& name) {
        const QString dir = QStringLiteral(TALLYO_TEST_OUTPUT_DIR "/expanded");
        QDir().mkpath(dir);
        // Ends the running transitions, so the picture shows the final state and not a half faded
        // one.
        transitions::finishAll();
        QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        // DrawChildren without DrawWindowBackground leaves the black ground in place, which the
        // count below relies on.
        widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // An ASSERT in a helper returns from the helper only; the calling test goes on after the
        // failure is recorded.
        ASSERT_TRUE(image.save(dir + "/" + name + ".png"));
        // Something besides the black ground was drawn.
        int lit = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                lit += qGray(image.pixel(x, y)) > 40 ? 1 : 0;
        EXPECT_GT(lit, 50) << name.toStdString();
    }
};

} // namespace

TEST_F(NotchViewsTest, ClickingARailButtonSelectsItsTab) {
    auto view = makeExpanded();
    TabRail* rail = view->rail();
    ASSERT_TRUE(rail->isVisible());
    TabButton* clipboard = railButton(rail, Tab::clipboard);
    ASSERT_TRUE(clipboard);
    EXPECT_FALSE(clipboard->active());
    sendClick(clipboard);
    EXPECT_EQ(model.tab(), Tab::clipboard);
    // The click changes the model and the buttons follow it, so the new button must light up and
    // the old one go dark without a rebuild by the test.
    EXPECT_TRUE(clipboard->active());
    EXPECT_FALSE(railButton(rail, Tab::today)->active());

    sendClick(rail->settingsButton());
    EXPECT_EQ(model.tab(), Tab::settings);
}

// The same button does two things. The first select comes from the clipboard, so it switches the
// tab and keeps the open task; the second finds Today already showing and closes the detail.
TEST_F(NotchViewsTest, TodayClosesAnOpenDetailOnlyWhenAlreadyOnToday) {
    TabButton today(*store, model, Tab::today);
    const QUuid task = QUuid::createUuid();
    model.setTab(Tab::clipboard);
    model.setDetailTaskID(task);
    today.select();
    EXPECT_EQ(model.tab(), Tab::today);
    EXPECT_EQ(model.detailTaskID(), task);
    today.select();
    EXPECT_EQ(model.detailTaskID(), std::nullopt);
    EXPECT_EQ(model.tab(), Tab::today);
}

TEST_F(NotchViewsTest, HelpLabelAndHotKeyOfButtons) {
    // A rail button names itself by its floating label only; its help and
    // hot key stay its accessible description.
    TabButton record(*store, model, Tab::record, std::nullopt, std::nullopt, true, true);
    EXPECT_TRUE(record.toolTip().isEmpty());
    EXPECT_EQ(record.accessibleDescription(), QString::fromUtf8("Record screen  Ctrl+Alt+R"));
    EXPECT_EQ(record.labelTitle(), "Record");
    // The button exists before the combo changes, so the description has to follow the settings
    // rather than keep what it read when it was made.
    store->updateSettings(
        [](Preferences& p) { p.shortcuts["record"] = HotKeyCombo{.keyCode = 9, .modifiers = 768}; });
    EXPECT_EQ(record.accessibleDescription(), QString::fromUtf8("Record screen  Shift+Super+V"));
    EXPECT_TRUE(record.toolTip().isEmpty());

    TabButton all(*store, model, Tab::today, QStringLiteral("square.grid.2x2"), QStringLiteral("All tools"));
    EXPECT_EQ(all.toolTip(), "All tools");
    EXPECT_EQ(all.symbol(), "square.grid.2x2");
    EXPECT_EQ(all.labelTitle(), "Today");
    EXPECT_TRUE(all.active());
    model.setTab(Tab::media);
    EXPECT_FALSE(all.active());
    EXPECT_EQ(all.frame(), 26);
    // The two trailing flags set this button apart as a rail button, with a frame of 24; the one
    // made without them has 26.
    EXPECT_EQ(record.frame(), 24);

    const double width = TabButton::labelWidth("Now Playing");
    // A number equal to its own ceiling is whole, so a label laid out by this width has no
    // fractional edge.
    EXPECT_EQ(width, std::ceil(width));
    EXPECT_GT(width, 20);
}

TEST_F(NotchViewsTest, RailMenuPinsHidesAndOpensTheSidebarPane) {
    TabButton clipboard(*store, model, Tab::clipboard, std::nullopt, std::nullopt, true, true);
    std::unique_ptr<QMenu> menu(clipboard.buildMenu(nullptr));
    ASSERT_TRUE(menu);
    // The dash stands for the separator, which takes up an index of its own: pinning is action 0,
    // hiding 1 and customizing 3.
    EXPECT_EQ(widgettest::menuTexts(menu.get()),
              (QStringList{"Pin to Top", "Hide from Sidebar", "-", QString::fromUtf8("Customize Sidebar…")}));
    menu->actions()[0]->trigger();
    EXPECT_EQ(store->settings().pinnedTools, QStringList{"clipboard"});

    // The menu is built anew after the pin because its texts are taken from the settings at build
    // time.
    menu.reset(clipboard.buildMenu(nullptr));
    EXPECT_EQ(menu->actions()[0]->text(), "Unpin");
    menu->actions()[3]->trigger();
    EXPECT_EQ(model.settingsPane(), "sidebar");
    EXPECT_EQ(model.tab(), Tab::settings);

    menu.reset(clipboard.buildMenu(nullptr));
    menu->actions()[1]->trigger();
    EXPECT_TRUE(store->settings().hiddenTools.contains("clipboard"));

    TabButton settings(*store, model, Tab::settings, std::nullopt, std::nullopt, true, true);
    // Two ways to no menu: the settings tab, even with both rail flags set, and a tool's button
    // made without those flags.
    EXPECT_EQ(settings.buildMenu(nullptr), nullptr);
    TabButton header(*store, model, Tab::prompter);
    EXPECT_EQ(header.buildMenu(nullptr), nullptr);
}

TEST_F(NotchViewsTest, RailFollowsPinsAndHiddenTools) {
    auto view = makeExpanded();
    TabRail* rail = view->rail();
    store->togglePin("passwords");
    ASSERT_FALSE(rail->shownGroups().isEmpty());
    // A pinned tool moves into a group of its own at the top of the rail.
    EXPECT_EQ(rail->shownGroups().first(), QStringList{"passwords"});
    EXPECT_TRUE(railButton(rail, Tab::passwords));
    // Hiding wins over the pin made just before: the button goes although the tool was pinned.
    store->setHidden("passwords", true);
    EXPECT_FALSE(railButton(rail, Tab::passwords));
    EXPECT_FALSE(railButton(rail, Tab::media)); // no track
    // An empty track is enough; that there is a track, not what it holds, brings the media button.
    features.music.setTrack(NowPlaying::Track{});
    EXPECT_TRUE(railButton(rail, Tab::media));
}

TEST_F(NotchViewsTest, PageSwitchBuildsOnlyTheSelectedPage) {
    // What was built, with the open task the model had then.
    QList<std::pair<Tab, std::optional<QUuid>>> built;
    // The factory answers null for all tabs but notes, and the view must put a BlankPage in place
    // of a null. The list records the calls, so a needless rebuild shows up as a longer list.
    auto view = makeExpanded([&](Tab tab, QWidget* parent) -> QWidget* {
        built.append({tab, model.detailTaskID()});
        return tab == Tab::notes ? new QWidget(parent) : nullptr;
    });
    // Opening and showing the panel together build the first page once.
    ASSERT_EQ(built.size(), 1);
    EXPECT_EQ(built.last(), std::make_pair(Tab::today, std::optional<QUuid>{}));
    ASSERT_TRUE(qobject_cast<BlankPage*>(view->page()));
    EXPECT_EQ(qobject_cast<BlankPage*>(view->page())->tab(), Tab::today);

    // Today builds its page anew for an opened task.
    const QUuid task = QUuid::createUuid();
    // On Today an open task is part of what the page is, so setting it calls the factory again
    // although the tab stays the same.
    model.setDetailTaskID(task);
    EXPECT_EQ(built.last(), std::make_pair(Tab::today, std::optional<QUuid>(task)));
    model.setTab(Tab::notes);
    EXPECT_EQ(built.last().first, Tab::notes);
    EXPECT_FALSE(qobject_cast<BlankPage*>(view->page()));
    // Elsewhere the open task is kept and does not rebuild the page; Today
    // shows it again.
    qsizetype count = built.size();
    model.setDetailTaskID(QUuid::createUuid());
    EXPECT_EQ(built.size(), count);
    // The first task is put back while notes still shows, so the rebuild on returning to Today can
    // be told by its id.
    model.setDetailTaskID(task);
    model.setTab(Tab::today);
    EXPECT_EQ(built.last(), std::make_pair(Tab::today, std::optional<QUuid>(task)));
    count = built.size();
    // A toast changes the model as well, but neither the tab nor the task, so the page must
    // survive it.
    model.toast("Saved");
    EXPECT_EQ(built.size(), count);
}

TEST_F(NotchViewsTest, RoomyAndCompactPanels) {
    auto view = makeExpanded();
    EXPECT_TRUE(model.isRoomy());
    EXPECT_TRUE(view->rail()->isVisible());
    EXPECT_EQ(view->pageLeadingPadding(), 16);
    // The left edge is 12 + 32 + 16 = 60, the last part being the leading padding checked above.
    // With the rail gone, as further down, the padding of 26 is the whole distance.
    EXPECT_EQ(view->pageArea().left(), 12 + 32 + 16);
    EXPECT_EQ(view->pageArea().top(), 32 + 4 + 8);
    EXPECT_TRUE(view->header()->compactButtons().isEmpty());
    EXPECT_EQ(view->header()->height(), 36);
    model.toast("Copied");
    QApplication::processEvents();
    EXPECT_TRUE(view->toastLayer()->isVisible());
    EXPECT_EQ(view->toastLayer()->y(), 40);
    // One pixel of slack for whole-number rounding: a toast 100 wide centred in 732 runs from 316
    // to 415, and its centre reads 365 against 732 / 2 = 366.
    EXPECT_LE(std::abs(view->toastLayer()->geometry().center().x() - view->width() / 2), 1);
    saveRender(view.get(), "roomy");

    model.setTab(Tab::prompter);
    // The view stands alone, so nothing resizes it when the model's size changes; the next line
    // does what the root would, 700 - 28 = 672 wide.
    model.setPrompterSize(QSizeF(700, 300));
    view->resize(700 - 28, 300);
    QApplication::processEvents();
    EXPECT_FALSE(model.isRoomy());
    EXPECT_FALSE(view->rail()->isVisible());
    EXPECT_EQ(view->pageLeadingPadding(), 26);
    EXPECT_EQ(view->pageArea().left(), 26);
    // The compact header takes over the rail's job with two buttons; the second is the way back to
    // all tools.
    ASSERT_EQ(view->header()->compactButtons().size(), 2);
    EXPECT_FALSE(view->header()->showsText());
    saveRender(view.get(), "compact");

    // "All tools" goes back to Today and the full panel.
    sendClick(view->header()->compactButtons()[1]);
    EXPECT_EQ(model.tab(), Tab::today);
    EXPECT_TRUE(model.isRoomy());
    EXPECT_TRUE(view->header()->compactButtons().isEmpty());
}

TEST_F(NotchViewsTest, LayersComeAndGoWithTheirValues) {
    auto view = makeExpanded();
    EXPECT_FALSE(view->reminderLayer()->isVisible());
    EXPECT_FALSE(view->lockLayer()->isVisible());
    // The away layer does not exist yet, while the reminder and lock layers are there and merely
    // hidden; hence the null check here and isVisible above.
    EXPECT_EQ(view->awayLayer(), nullptr);
    features.reminders.setDue(
        Reminders::Due{Reminders::Kind::water, "drop.fill", QColor(0x4D, 0xAB, 0xF7), "Drink some water"});
    features.lock.setLockPrompt(LockPrompt{"app", "Unlock", "Touch the sensor", LockPrompt::Phase::scanning});
    QApplication::processEvents();
    EXPECT_TRUE(view->reminderLayer()->isVisible());
    EXPECT_EQ(view->reminderLayer()->width(), 420);
    EXPECT_TRUE(view->lockLayer()->isVisible());
    saveRender(view.get(), "layers");
    // Taking the values away must hide the layers again, so a layer's visibility follows whether
    // there is a value and not a separate flag.
    features.reminders.setDue(std::nullopt);
    features.lock.setLockPrompt(std::nullopt);
    QApplication::processEvents();
    EXPECT_FALSE(view->reminderLayer()->isVisible());
    EXPECT_FALSE(view->lockLayer()->isVisible());
}

TEST(HeaderGreeting, SalutationByHourAndTrimmedName) {
    // Set before Calendar::current() is read, so the calendar has this zone. The moments below are
    // in UTC too, so the hours in the table are the hours the greeting sees.
    ScopedCalendar zone("UTC", "en_US");
    const Calendar calendar = Calendar::current();
    // The cases sit on both sides of each change: 4:59 is still night and 5:00 morning, 11:59
    // morning and 12:00 afternoon, 16:59 afternoon and 17:00 evening. Spaces and tabs around a
    // name are trimmed, and a name of spaces alone gives no comma, but a line break stays, as the
    // last case shows.
    struct Case {
        int hour;
        int minute;
        const char* name;
        const char* expected;
    } cases[] = {
        {0, 0, "", "Late night"},
        {4, 59, "", "Late night"},
        {5, 0, "", "Good morning"},
        {11, 59, "", "Good morning"},
        {12, 0, "", "Good afternoon"},
        {16, 59, "", "Good afternoon"},
        {17, 0, "", "Good evening"},
        {9, 0, "   ", "Good morning"},
        {9, 0, " \tAda ", "Good morning, Ada"},
        {9, 0, "Ada\n", "Good morning, Ada\n"},
    };
    for (const Case& c : cases) {
        const QDateTime at(QDate(2026, 3, 2), QTime(c.hour, c.minute), Qt::UTC);
        EXPECT_EQ(HeaderBar::greeting(at, QString::fromUtf8(c.name), calendar), QString::fromUtf8(c.expected))
            << c.hour << ":" << c.minute;
    }
}

TEST_F(NotchViewsTest, RootShowsGripsOnlyOnTheOpenTeleprompter) {
    NotchRootView root(*store, model, features, h.clock);
    root.resize(1440, 900);
    EXPECT_EQ(root.shape(), (NotchShape{6, 10}));
    EXPECT_TRUE(root.grips().isEmpty());
    EXPECT_EQ(root.expandedView(), nullptr);

    // A click on the collapsed notch opens it.
    sendClick(&root, root.bodyRect().center().toPoint());
    EXPECT_TRUE(model.expanded());
    ASSERT_TRUE(root.expandedView());
    EXPECT_EQ(root.shape(), (NotchShape{14, 30}));
    EXPECT_TRUE(root.grips().isEmpty());

    model.setTab(Tab::prompter);
    // Index 0 is the leading grip and index 1 the trailing one; the signs of the drags below
    // depend on it.
    ASSERT_EQ(root.grips().size(), 2);
    model.setPrompterSize(QSizeF(800, 500));
    ResizeGrip* trailing = root.grips()[1];
    // Width counts twice and height once, as for a panel that grows to both sides at the same
    // time: 800 + 2 * 10 = 820 and 500 + 20 = 520.
    trailing->dragMoved(QPointF(10, 20));
    EXPECT_TRUE(model.resizing());
    EXPECT_EQ(model.prompterSize(), QSizeF(820, 520));
    trailing->dragEnded();
    EXPECT_FALSE(model.resizing());
    EXPECT_EQ(store->settings().prompterWidth, 820);

    ResizeGrip* leading = root.grips()[0];
    // On the leading side a move to the right goes inward, so 820 - 2 * 10 = 800, while the height
    // stays at 520.
    leading->dragMoved(QPointF(10, 0));
    EXPECT_EQ(model.prompterSize(), QSizeF(800, 520));
    // Clamped on every move.
    leading->dragMoved(QPointF(1000, -1000));
    // A thousand inward and a thousand upward would take both sides below zero; they stop at the
    // smallest size, 520 by 220.
    EXPECT_EQ(model.prompterSize(), QSizeF(520, 220));
    leading->dragEnded();
    leading->resetSize();
    EXPECT_EQ(model.prompterSize(), QSizeF(760, 440));

    model.collapse();
    // Collapsing takes down the grips and the expanded view; the null shows that the view is given
    // up and not just hidden.
    EXPECT_TRUE(root.grips().isEmpty());
    EXPECT_EQ(root.expandedView(), nullptr);
}

TEST_F(NotchViewsTest, HeaderSwitchesToBatmanModeFromOneToFiveWhileTracking) {
    const QDate day = Calendar::current().date(h.clock.now());
    // Moves the harness's clock to a time on one fixed day. The header is asked right after each
    // move without a refresh, so its text has to come from the clock when it is read.
    auto at = [&](int hour, int minute) {
        h.clock.set(Calendar::current().moment(day, QTime(hour, minute)));
    };
    model.expand();
    HeaderBar header(*store, model, h.clock);
    header.resize(732, 36);
    at(0, 30);
    EXPECT_EQ(header.shownText(), "Late night");
    store->start(StoreHarness::addTask(*store, "Write"));
    // Tracking is not enough at 0:30: the mode needs a running task and an hour from one on. At
    // 1:00 exactly both hold.
    EXPECT_FALSE(header.showsLateNight());
    at(1, 0);
    EXPECT_TRUE(header.showsLateNight());
    EXPECT_EQ(header.shownText(), "Batman mode");
    // The emblem is the bat: grey, never the plain white of a lens, and
    // filled where its tail hangs below the wings.
    at(2, 0);
    header.show();
    QImage image(header.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    header.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    widgettest::saved(image, "expanded", "header-bat-emblem");
    const double x = header.textLeft();
    const double top = header.height() / 2.0 - BatEmblem::height(22) / 2;
    int brightest = 0;
    // Looks only at the 22 columns the emblem takes up from the text's left edge, over the
    // header's full height, so the words beside it cannot raise the maximum.
    for (int py = 0; py < header.height(); ++py)
        for (int px = int(x); px < int(x) + 22; ++px)
            brightest = std::max(brightest, qGray(image.pixel(px, py)));
    EXPECT_GT(brightest, 120);
    EXPECT_LT(brightest, 215) << "a grey silhouette, not white";
    // The middle of the 22 wide emblem, four fifths down. The shape has its own origin, so the
    // offset is taken off again before asking it, while the image is read in header coordinates.
    const QPointF tail = QPointF(x, top) + QPointF(11, BatEmblem::height(22) * 0.8);
    EXPECT_TRUE(BatEmblem::shape(22).contains(tail - QPointF(x, top)));
    EXPECT_GT(qGray(image.pixel(tail.toPoint())), 100);
    // The task still runs, yet at five the ordinary greeting is back: the end of the range is not
    // part of it.
    at(5, 0);
    EXPECT_EQ(header.shownText(), "Good morning");
}

TEST_F(NotchViewsTest, RootRendersTheOpenPanelOnTheNotchSurface) {
    NotchRootView root(*store, model, features, h.clock);
    root.resize(1440, 900);
    model.toast("Saved");
    EXPECT_EQ(root.shape(), (NotchShape{6, 18})); // the toast shows under the notch
    model.expand(Tab::today);
    root.show();
    QApplication::processEvents();
    const QRect body = root.bodyRect().toAlignedRect();
    EXPECT_EQ(body.size(), QSize(760, 440));
    // The 14 on either side is where the 28 taken off the panel's width in the other tests comes
    // from.
    EXPECT_EQ(root.expandedView()->geometry(), body.adjusted(14, 0, -14, 0));
    QImage image(root.size(), QImage::Format_ARGB32_Premultiplied);
    // Transparent, so the alpha of a pixel afterwards tells what the root itself painted there.
    image.fill(Qt::transparent);
    root.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QString dir = QStringLiteral(TALLYO_TEST_OUTPUT_DIR "/expanded");
    QDir().mkpath(dir);
    ASSERT_TRUE(image.copy(body.adjusted(-20, 0, 20, 20)).save(dir + "/root.png"));
    // Clear outside the notch; inside, the tinted glass (80 % black) or more.
    EXPECT_EQ(qAlpha(image.pixel(10, 800)), 0);
    // Glass of 80 % black has an alpha of 0.8 * 255 = 204; the floor of 200 leaves a little room
    // for rounding.
    EXPECT_GE(qAlpha(image.pixel(body.center())), 200);

    // The desktop blurs behind the glass below the black band, and nowhere
    // once the panel is closed.
    ASSERT_TRUE(store->settings().liquidGlass);
    // The region may have many parts, so its bounding box is compared: it starts at 32 + 26 = 58
    // and must not reach outside the panel.
    const QRect blur = blurBehind(root).boundingRect();
    EXPECT_EQ(blur.top(), 32 + 26);
    EXPECT_TRUE(body.contains(blur));
    model.collapse();
    EXPECT_TRUE(blurBehind(root).isEmpty());
}

TEST_F(NotchViewsTest, PagesLayersAndTheRailComeAndGoWithTransitions) {
    auto view = makeExpanded();
    // The view's first page arrives with the panel, not by itself.
    EXPECT_EQ(transitions::running(), 0);
    // A QPointer turns null when the page is deleted, which is how the end of the old page is seen
    // further down.
    QPointer<QWidget> today = view->page();
    model.setDetailTaskID(QUuid::createUuid());
    // The list slides out while the detail slides in.
    EXPECT_EQ(transitions::running(), 2);
    EXPECT_TRUE(view->page()->isVisible());
    ASSERT_TRUE(spinUntil([] { return transitions::running() == 0; }));
    // deleteLater waits for control to return to an event loop, which a test body does not do by
    // itself, so the pending deletions are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(today.isNull());
    // The page that arrived must be rid of the effect its transition drew it through.
    EXPECT_EQ(view->page()->graphicsEffect(), nullptr);

    model.toast("Copied");
    EXPECT_EQ(transitions::running(), 1);
    model.toast("Copied again"); // in place: no second arrival
    EXPECT_EQ(transitions::running(), 1);
    transitions::finishAll();

    model.setTab(Tab::prompter);
    model.setPrompterSize(QSizeF(700, 300));
    view->resize(700 - 28, 300);
    // The page blurs away, the rail slides out; the new page arrives.
    EXPECT_GE(transitions::running(), 3);
    // The rail already counts as hidden while its slide is still running: isVisible tells the
    // state being headed for, not what is drawn at the moment.
    EXPECT_FALSE(view->rail()->isVisible());
    transitions::finishAll();
}

TEST_F(NotchViewsTest, TheNotchOutlineFollowsThePanelOnASpring) {
    NotchRootView root(*store, model, features, h.clock);
    root.resize(1440, 900);
    // Unseen, the outline jumps.
    model.expand(Tab::today);
    EXPECT_EQ(root.shownBodyRect(), root.bodyRect());
    model.collapse();
    root.show();
    QApplication::processEvents();
    // Taken once the closed outline is at rest on screen, as the starting point for the bounds
    // below.
    const QSizeF closed = root.shownBodyRect().size();

    model.expand(Tab::today);
    // The first frame is drawn at once, a frame into the spring.
    EXPECT_GT(root.shownBodyRect().width(), closed.width());
    // At most a fifth of the way on the first frame. Were the closed notch 200 wide and the open
    // one 760, the limit would be 200 + 0.2 * 560 = 312.
    EXPECT_LT(root.shownBodyRect().width(), closed.width() + 0.2 * (root.bodyRect().width() - closed.width()));
    EXPECT_NE(root.bodyRect().size(), closed);
    // The spring runs in real time, so this waits 150 milliseconds to catch the outline on its
    // way.
    spinFor(150);
    const QSizeF midway = root.shownBodyRect().size();
    EXPECT_GT(midway.width(), closed.width());
    // Closing in mid-flight starts from what is drawn, not from the end.
    model.collapse();
    // The slack covers the movement between the two readings; a jump to either end would land
    // further off wherever the spring is well under way.
    EXPECT_NEAR(root.shownBodyRect().width(), midway.width(), 60);
    // Exact equality, so the spring has to settle on the target itself and not merely come near
    // it.
    ASSERT_TRUE(spinUntil([&] { return root.shownBodyRect() == root.bodyRect(); }));
    EXPECT_EQ(root.shownShape(), root.shape());
    EXPECT_TRUE(root.collapsedView()->isVisible());
    transitions::finishAll();
}

TEST_F(NotchViewsTest, HeaderMascotTypesWhileTrackingAndWearsTheMaskLateAtNight) {
    const QDate day = Calendar::current().date(h.clock.now());
    h.clock.set(Calendar::current().moment(day, QTime(0, 30)));
    model.expand();
    // Only the mascot's maker is given; the other two parts stay empty. The header calls the maker
    // whenever the mascot is due, so it may run several times in a header's life.
    HeaderBar header(*store, model, h.clock,
                     HeaderBar::Parts{.focusControl = {},
                                      .keepAwakeControl = {},
                                      .mascot = [&](QWidget* parent) -> QWidget* {
                                          return new HeaderMascot(*store, model, h.clock, parent);
                                      }});
    header.resize(732, 36);
    header.show();
    // Looked up anew each time, because the header deletes and remakes the mascot and a kept
    // pointer would dangle.
    auto mascot = [&] { return header.findChild<HeaderMascot*>(); };
    ASSERT_TRUE(mascot());
    EXPECT_EQ(mascot()->toolTip(), "Jorv");
    EXPECT_EQ(mascot()->size(), QSize(38, 28));
    EXPECT_EQ(mascot()->mood(), JorvMood::peeking);
    store->start(StoreHarness::addTask(*store, "Write"));
    EXPECT_EQ(mascot()->mood(), JorvMood::typing);
    // Tracking at 0:30 already sets the mood to typing, but the mask waits for one o'clock, the
    // hour at which the header's own late mode starts.
    EXPECT_FALSE(mascot()->masked());
    h.clock.set(Calendar::current().moment(day, QTime(1, 0)));
    header.refresh(); // what its minute clock does
    EXPECT_TRUE(mascot()->masked());

    // Gone during a focus phase and when switched off.
    store->startFocus();
    // The mascot leaves through a transition and is deleted later, so the transition is ended
    // first and the deletion then flushed; in the other order it could still be found.
    transitions::finishAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(mascot());
    // No flush is needed here: the new mascot is made at once when the phase stops.
    store->stopPomodoro();
    ASSERT_TRUE(mascot());
    store->updateSettings([](Preferences& p) { p.showJorv = false; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(mascot());
    transitions::finishAll();
}

TEST_F(NotchViewsTest, TheClosedNotchFollowsAToolThatStartsWithoutTheModel) {
    // The root is never shown, so its outline jumps instead of springing and the widths can be
    // compared straight after each change.
    NotchRootView root(*store, model, features, h.clock);
    root.resize(1440, 900);
    const double notchOnly = root.shownBodyRect().width();
    // A recording widens the wings; nothing in the notch model changed.
    features.recorder.setPhase(ScreenRecorder::Phase::recording());
    EXPECT_EQ(root.shownBodyRect().width(), model.collapsedSize().width());
    EXPECT_GT(root.shownBodyRect().width(), notchOnly);
    features.recorder.setPhase(ScreenRecorder::Phase::idle());
    // Back to exactly the first width, so no trace of the recording is left in the outline.
    EXPECT_EQ(root.shownBodyRect().width(), notchOnly);
}

TEST_F(NotchViewsTest, APageThatWritesTheModelAsItHidesClosesCleanly) {
    // The messaging page drops its wide flag when it leaves the screen,
    // which makes the root look at the model again while it closes.
    class Writer : public QWidget {
    public:
        Writer(NotchModel& model, QWidget* parent) : QWidget(parent), model_(model) {}

    protected:
        void hideEvent(QHideEvent* event) override {
            // Writes to the model in the middle of the root's own teardown, so the root is called
            // again before its collapse has returned. The root must cope with the view being half
            // gone at that point.
            model_.setN2nWide(false);
            QWidget::hideEvent(event);
        }

    private:
        NotchModel& model_;
    };
    NotchRootView root(*store, model, features, h.clock);
    root.setPageFactory([this](Tab tab, QWidget* parent) -> QWidget* {
        return tab == Tab::n2n ? new Writer(model, parent) : nullptr;
    });
    root.resize(1440, 900);
    root.show();
    model.expand(Tab::n2n);
    model.setN2nWide(true);
    QApplication::processEvents();
    ASSERT_TRUE(root.expandedView());
    model.collapse();
    EXPECT_EQ(root.expandedView(), nullptr);
    // The flag was set above and only the page's hideEvent clears it in this test, so false also
    // shows that the handler ran.
    EXPECT_FALSE(model.n2nWide());
}

TEST_F(NotchViewsTest, TheRailsNameLabelFloatsAbovePagesBuiltWhileItShows) {
    // Pages that paint every point of themselves.
    auto view = makeExpanded([](Tab, QWidget* parent) -> QWidget* {
        auto* page = new QWidget(parent);
        // Fills the page with its Window colour, so red where the label should be means the page
        // lies on top of it.
        page->setAutoFillBackground(true);
        QPalette palette = page->palette();
        palette.setColor(QPalette::Window, Qt::red);
        page->setPalette(palette);
        return page;
    });
    TabRail* rail = view->rail();
    TabButton* clipboard = railButton(rail, Tab::clipboard);
    ASSERT_TRUE(clipboard);
    widgettest::enter(*clipboard);
    ASSERT_EQ(rail->labelTitle(), std::optional<QString>(QStringLiteral("Clipboard")));
    RailLabel* label = view->findChild<RailLabel*>();
    ASSERT_TRUE(label);

    // The hovered button's click builds its page.
    const auto labelCovered = [&](const char* when) {
        transitions::finishAll();
        QApplication::processEvents();
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QRect box = label->geometry();
        // The middle of its right half: over the page, clear of its text.
        const QColor seen = image.pixelColor(box.right() - 6, box.center().y());
        EXPECT_NE(seen, QColor(Qt::red)) << when;
    };
    // In Qt a newly made child stacks above its older siblings, so a page built by this click
    // could cover a label made before it unless the order is put right.
    sendClick(clipboard);
    ASSERT_EQ(model.tab(), Tab::clipboard);
    // The click put the label away; the pointer comes back to it.
    widgettest::leave(*clipboard);
    widgettest::enter(*clipboard);
    ASSERT_TRUE(label->isVisible());
    labelCovered("after the page switch");
    model.toast("Copied");
    labelCovered("with a toast");
}

// On the screens a new user has, the rail keeps its full-size buttons and
// every tool is reached by paging with the down arrow: each button comes
// wholly into sight, clear of the arrows' pills, and the arrow stays until
// the last one does.
TEST_F(NotchViewsTest, EveryToolIsReachedThroughTheRailsArrowOnSmallScreens) {
    // Both screens are run in full; the trace carries the height, so a failure names the screen.
    for (const QSize screen : {QSize(1512, 982), QSize(1280, 720)}) {
        SCOPED_TRACE(screen.height());
        auto [screenModel, shown] = onScreen(screen);
        ExpandedView& view = *shown;
        TabRail* rail = view.rail();
        ASSERT_TRUE(rail && rail->isVisible());
        qsizetype tools = 0;
        for (const QStringList& g : rail->shownGroups())
            tools += g.size();
        EXPECT_GE(tools, 18);
        // One button for each tool in the groups, so walking through the buttons below covers the
        // tools without a gap.
        ASSERT_EQ(rail->buttons().size(), tools);
        auto* area = rail->findChild<QScrollArea*>();
        ASSERT_TRUE(area);
        for (TabButton* button : rail->buttons())
            EXPECT_EQ(button->height(), 24) << NotchModel::tabRaw(button->tab()).toStdString();
        ASSERT_TRUE(rail->arrowShown(false)) << "the tools do not fit: the down arrow shows";

        QSet<TabButton*> reached;
        // Notes the buttons that can be seen whole at the current scroll position. Everything is
        // brought into the rail's coordinates first; a button cut by the viewport's edge, or
        // touched by the pill of an arrow that shows, does not count.
        const auto look = [&] {
            const QRect sight = area->viewport()->rect();
            for (TabButton* button : rail->buttons()) {
                const QRect at(button->mapTo(rail, QPoint(0, 0)), button->size());
                if (!sight.translated(area->pos()).contains(at))
                    continue;
                bool underArrow = false;
                for (const bool up : {true, false}) {
                    RailArrow* arrow = rail->arrow(up);
                    // Rounded outward to whole pixels, so a pill that only grazes a button still
                    // counts as covering it.
                    const QRect pill = arrow->pillRect().translated(arrow->pos()).toAlignedRect();
                    underArrow = underArrow || (rail->arrowShown(up) && pill.intersects(at));
                }
                if (!underArrow)
                    reached.insert(button);
            }
        };
        // The first look comes before any paging, or the tools at the top would be missing once
        // they have scrolled away.
        look();
        // The limit of ten pages keeps the test from running forever if the arrow stayed; the
        // check after the loop then fails instead.
        for (int page = 0; page < 10 && rail->arrowShown(false); ++page) {
            RailArrow* down = rail->arrow(false);
            ASSERT_TRUE(down->isVisible());
            // Worked out before the click, from the edges as they are now; the scrolling that
            // follows would change them.
            const int target = qRound(tabTable::pageScrollTarget(rail->edges(), false));
            ASSERT_GT(target, area->verticalScrollBar()->value());
            // A real click on the pill's middle.
            sendClick(down, down->pillRect().center().toPoint());
            // The bar may need time to get there, so this waits for the exact target before
            // looking again. A look on the way would judge buttons at places where they do not
            // stay.
            EXPECT_TRUE(widgettest::spinUntil([&] { return area->verticalScrollBar()->value() == target; }));
            look();
        }
        EXPECT_FALSE(rail->arrowShown(false));
        EXPECT_TRUE(rail->arrowShown(true));
        EXPECT_TRUE(reached.contains(rail->buttons().last()));
        for (TabButton* button : rail->buttons())
            EXPECT_TRUE(reached.contains(button)) << NotchModel::tabRaw(button->tab()).toStdString();
        widgettest::enter(*rail->buttons().last());
        saveRender(&view, screen.height() == 982 ? "rail-1512x982-last-tool" : "rail-1280x720-last-tool");
    }
}

// Without a camera housing the header's middle is free: the toast stands
// there, over no page content (the Disk tab's own tabs are at the page's
// top) and clear of the greeting and the header's controls.
TEST_F(NotchViewsTest, AToastCoversNoPageContent) {
    auto [screenModel, shown] = onScreen(QSize(1512, 982));
    ExpandedView& view = *shown;
    screenModel->toast(QStringLiteral("Backdrop paused"));
    QApplication::processEvents();
    transitions::finishAll();
    QWidget* toast = view.toastLayer();
    ASSERT_TRUE(toast->isVisible());
    // Only the top 28 of the layer is taken as the toast, at the layer's full width.
    const QRect box(toast->pos(), QSize(toast->width(), 28));
    EXPECT_FALSE(box.intersects(view.pageArea()))
        << "toast at " << box.y() << ", the page from " << view.pageArea().y();
    // Direct children only: a control's inner parts lie within it, and their geometry would be in
    // the control's coordinates, not the header's.
    for (QWidget* child : view.header()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible()) {
            EXPECT_FALSE(box.intersects(child->geometry().translated(view.header()->pos())))
                << child->metaObject()->className();
        }
    }
    saveRender(&view, "toast-in-header");
}

// A toast too long for the header's free middle takes the greeting's end:
// the greeting is cut short before it, neither covers the other, and the
// page's top stays clear. One longer still is cut to the room left, whole
// in its tooltip, rather than laid over the page's first line.
TEST_F(NotchViewsTest, ALongToastAndTheGreetingShareTheHeader) {
    Preferences settings = store->settings();
    settings.userName = QStringLiteral("Batman");
    store->setSettings(settings);
    ScreenInfo info;
    info.frame = QRectF(0, 0, 1512, 982);
    info.visibleFrame = info.frame;
    // Built by hand rather than with onScreen, because the view below needs header parts, which
    // that helper does not take.
    auto screenModel = std::make_unique<NotchModel>(*store, NotchMetrics::detect(info, true), h.clock,
                                                    notchSources({*store, features, h.clock}));
    screenModel->setScreenFrame(info.frame);
    screenModel->expand(Tab::today);
    // The header's controls on the right, as wide as the focus and
    // keep-awake pills.
    HeaderBar::Parts parts;
    parts.focusControl = [](QWidget* parent) {
        auto* w = new QWidget(parent);
        w->setFixedSize(110, 26);
        return w;
    };
    parts.keepAwakeControl = [](QWidget* parent) {
        auto* w = new QWidget(parent);
        w->setFixedSize(44, 26);
        return w;
    };
    ExpandedView view(*store, *screenModel, features, h.clock, {}, parts);
    view.resize(int(screenModel->panelSize().width()) - 28, int(screenModel->panelSize().height()));
    view.show();
    QApplication::processEvents();
    HeaderBar* header = view.header();
    // Measured before the first toast, as the yardstick for whether a toast cuts the greeting and
    // whether it comes back whole.
    const double wholeGreeting = header->drawnTextRight();
    // Three stages of length: a toast that fits beside the greeting, one that takes some of the
    // greeting's room, and one that is itself cut as well.
    const struct {
        const char* text;
        bool cutsGreeting;
        bool cut;
    } cases[] = {
        {"Backdrop paused", false, false},
        {"Set a password for your account first: the vault stays locked", true, false},
        {"Created Weekly planning with the whole design team \u00b7 invite people with an invite file", true,
         true},
    };
    // Finds the left edge of the leftmost visible control in the header's right half, in the
    // view's coordinates. The start value is the view's right edge, so with no such control there
    // the limit would be the panel itself.
    int controlsLeft = view.width();
    for (QWidget* child : header->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible() && child->x() > header->width() / 2)
            controlsLeft = std::min(controlsLeft, header->x() + child->x());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        screenModel->toast(QString::fromUtf8(c.text));
        QApplication::processEvents();
        transitions::finishAll();
        QWidget* toast = view.toastLayer();
        ASSERT_TRUE(toast->isVisible());
        const QRect box(toast->pos(), QSize(toast->width(), 28));
        EXPECT_FALSE(box.intersects(view.pageArea()));
        const double greetingEnd = header->x() + header->drawnTextRight();
        EXPECT_LE(greetingEnd, box.left()) << "greeting to " << greetingEnd << ", toast from " << box.left();
        EXPECT_GT(header->drawnTextRight(), header->textLeft() + 40) << "the greeting keeps a few letters";
        // Compares two truth values, so it fails both ways: when a long toast leaves the greeting
        // whole and when a short one cuts it for nothing.
        EXPECT_EQ(header->drawnTextRight() < wholeGreeting, c.cutsGreeting);
        EXPECT_LE(box.right(), controlsLeft) << "the toast covers the header's controls";
        const QFontMetricsF metrics(Symbols::systemFont(12, QFont::DemiBold));
        // Uncut, the toast is as wide as its text in this font plus 28 around it; anything
        // narrower means the text was shortened.
        const bool narrower = box.width() < metrics.horizontalAdvance(QString::fromUtf8(c.text)) + 28;
        EXPECT_EQ(narrower, c.cut);
        // The tooltip carries the whole text only when the toast shows less of it; otherwise it
        // stays empty.
        EXPECT_EQ(toast->toolTip(), c.cut ? QString::fromUtf8(c.text) : QString());
        saveRender(&view, c.cut            ? "longest-toast-cut-in-header"
                          : c.cutsGreeting ? "long-toast-and-greeting"
                                           : "short-toast-and-greeting");
        // The harness's clock goes one second past the toast's life and the expiry is called by
        // hand. This also clears the way for the next case, which starts from the whole greeting
        // again.
        h.clock.advance(NotchModel::toastSeconds + 1);
        screenModel->expireToast();
        QApplication::processEvents();
        transitions::finishAll();
        EXPECT_EQ(header->drawnTextRight(), wholeGreeting) << "the greeting comes back whole";
    }
}

// A rail label never covers a control of the page: the settings page's
// "Quit tallyo" at the bottom, the meetings page's switches beside its
// button. Beside a free part of the page it stays at its button.
TEST_F(NotchViewsTest, TheRailsNameLabelCoversNoControl) {
    QPointer<QWidget> quit;
    auto view = makeExpanded([&](Tab, QWidget* parent) -> QWidget* {
        auto* page = new QWidget(parent);
        quit = new QPushButton(QStringLiteral("Quit tallyo"), page);
        return page;
    });
    TabRail* rail = view->rail();
    // Hovers the button and returns where the label came up, in the view's coordinates. An empty
    // rectangle stands for a missing label, after the expectation has already failed.
    const auto labelFor = [&](TabButton* button) {
        widgettest::enter(*button);
        QApplication::processEvents();
        RailLabel* label = view->findChild<RailLabel*>();
        EXPECT_TRUE(label && label->isVisible());
        return label ? label->geometry() : QRect();
    };
    // Free page: level with the button.
    const QRect free = labelFor(rail->settingsButton());
    const QPoint settingsAt = rail->settingsButton()->mapTo(view.get(), QPoint(0, 0));
    EXPECT_NEAR(free.center().y(), settingsAt.y() + rail->settingsButton()->height() / 2, 1);
    widgettest::leave(*rail->settingsButton());

    // A control just where the label would float.
    ASSERT_TRUE(quit);
    // Placed on the spot the label has just left: same top and height, 10 further right. A label
    // that did not move would be sure to overlap it. mapFrom turns the view's coordinates into the
    // page's, which setGeometry needs.
    quit->setGeometry(QRect(quit->parentWidget()->mapFrom(view.get(), free.topLeft() + QPoint(10, 0)),
                            QSize(110, free.height())));
    quit->show();
    const QRect moved = labelFor(rail->settingsButton());
    const QRect control(quit->mapTo(view.get(), QPoint(0, 0)), quit->size());
    EXPECT_FALSE(moved.intersects(control)) << "label " << moved.y() << ".." << moved.bottom() << ", control "
                                            << control.y() << ".." << control.bottom();
    // Moving out of the panel would also avoid the control, so the label must stay wholly within
    // the view.
    EXPECT_TRUE(view->rect().contains(moved));
    saveRender(view.get(), "rail-label-clear-of-control");
}

// What the page merely shows counts too: a text beside the settings button
// (the settings page's version line and its "Quit tallyo") is left clear.
TEST_F(NotchViewsTest, TheRailsNameLabelCoversNoTextOfThePage) {
    QPointer<QLabel> text;
    auto view = makeExpanded([&](Tab, QWidget* parent) -> QWidget* {
        auto* page = new QWidget(parent);
        text = new QLabel(QStringLiteral("Quit tallyo"), page);
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        text->setPalette(palette);
        // Hidden at first, so the first hover finds the page free and gives the label's natural
        // place.
        text->hide();
        return page;
    });
    TabRail* rail = view->rail();
    TabButton* settings = rail->settingsButton();
    RailLabel* label = view->findChild<RailLabel*>();
    ASSERT_TRUE(label && text);
    widgettest::enter(*settings);
    const QRect free = label->geometry();
    widgettest::leave(*settings);
    // Set inside the label's natural box, 4 in and 2 down with 4 less height, so the label must
    // give way to clear it.
    text->setGeometry(QRect(text->parentWidget()->mapFrom(view.get(), free.topLeft() + QPoint(4, 2)),
                            QSize(110, free.height() - 4)));
    text->show();
    QApplication::processEvents();
    widgettest::enter(*settings);
    ASSERT_TRUE(label->isVisible());
    // The line of text inside the label's box, centred in it.
    const QRect box(text->mapTo(view.get(), QPoint(0, 0)), text->size());
    const int lineHeight = text->fontMetrics().height();
    // Only the line that is drawn has to stay clear, not the whole widget. A box 20 high from y
    // 100 has its centre at 109; with a line height of 16 the text runs from 101 to 116.
    const QRect shown(box.left(), box.center().y() - lineHeight / 2, box.width(), lineHeight);
    EXPECT_FALSE(label->geometry().intersects(shown))
        << "label " << label->geometry().y() << ".." << label->geometry().bottom() << ", text " << shown.y()
        << ".." << shown.bottom();
    saveRender(view.get(), "rail-label-clear-of-text");
}

// The pointer where a click selects nothing (a corner of the square, where
// two buttons meet) shows no label; over the circle it does, and the click
// that opens the tool's page puts the label away until the pointer returns.
TEST_F(NotchViewsTest, TheRailsLabelShowsWhereAClickSelectsAndGoesWithTheClick) {
    auto view = makeExpanded();
    TabRail* rail = view->rail();
    TabButton* clipboard = railButton(rail, Tab::clipboard);
    ASSERT_TRUE(clipboard);
    // Inside the widget's square but outside its circle: with 24 a side the point is (1, 22),
    // about 14.9 from the centre at (12, 12), while the radius is 12.
    const QPoint corner(1, clipboard->height() - 2);
    const auto moveTo = [&](QPoint at) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), clipboard->mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(clipboard, &move);
    };
    // Entering at the corner must not be enough for a label; the rail has to look at where the
    // pointer is and not just at the enter event.
    QEnterEvent enter(QPointF(corner), clipboard->mapToGlobal(QPointF(corner)),
                      clipboard->mapToGlobal(QPointF(corner)));
    QApplication::sendEvent(clipboard, &enter);
    EXPECT_EQ(rail->labelTitle(), std::nullopt);
    sendClick(clipboard, corner);
    EXPECT_NE(model.tab(), Tab::clipboard) << "a click there selects nothing";

    moveTo(clipboard->rect().center());
    EXPECT_EQ(rail->labelTitle(), std::optional<QString>(QStringLiteral("Clipboard")));
    // The pointer leaves the circle but not the widget, so no leave event comes and the move alone
    // has to take the label away.
    moveTo(corner);
    EXPECT_EQ(rail->labelTitle(), std::nullopt);
    moveTo(clipboard->rect().center());

    sendClick(clipboard);
    EXPECT_EQ(model.tab(), Tab::clipboard);
    EXPECT_EQ(rail->labelTitle(), std::nullopt) << "the click puts the label away";
    // A move within the button would not do: the label comes back only after the pointer has left
    // and entered again.
    widgettest::leave(*clipboard);
    widgettest::enter(*clipboard);
    EXPECT_EQ(rail->labelTitle(), std::optional<QString>(QStringLiteral("Clipboard")));
}
