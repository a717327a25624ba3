/*
 * Checks the parts that choose and frame what gets captured: the picker model, the step that turns
 * a choice into screen geometry, the picker panel, the countdown overlay and the camera bubble.
 * Fakes stand in for displays, windows and cameras, so the tests can state exact ids and
 * rectangles. The model is loaded first, its lists and selection are read next, and thumbnails are
 * awaited by spinning the event loop. The widget tests drive real panels with keys and menu picks
 * and also render them to pictures.
 */
#include "studio/CameraBubble.h"
#include "studio/CountdownOverlay.h"
#include "studio/SourcePicker.h"

#include "support/FakeCamera.h"
#include "support/FakeWorkspace.h"
#include "support/StoreEnvironment.h"
#include "support/WidgetTesting.h"
#include "ui/Chip.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

using widgettest::spinUntil;
using Item = SourcePickerModel::Item;

// The wide display sits to the left, so its x runs from -2560 to 0 and the two meet at x = 0. List
// order differs from left-to-right order on purpose: sorting and the fallbacks to the first entry
// can then be told apart.
const QList<DisplayInfo> twoDisplays{
    {1, "Built-in", QRectF(0, 0, 1512, 982), QRectF(0, 30, 1512, 952), 2},
    {2, "Wide", QRectF(-2560, 0, 2560, 1440), QRectF(-2560, 0, 2560, 1440), 1},
};

// The defaults describe a window the picker accepts: a foreign process, since the rigs here use
// pid 1 as their own, on the normal layer. A test passes only what makes its window special.
WindowInfo window(quint64 id, QRectF bounds, qint64 pid = 77, QString app = "editor", bool normal = true) {
    WindowInfo w;
    w.id = id;
    w.bounds = bounds;
    w.ownerPid = pid;
    w.ownerIdentifier = std::move(app);
    w.normalLayer = normal;
    return w;
}

// The sources hold a pointer to workspace, and the thumbnail callback captures this, so a rig has
// to stay where it was constructed. Tests set up workspace before calling load().
struct ModelRig {
    FakeWorkspace workspace;
    std::unique_ptr<SourcePickerModel> model;
    QList<QString> thumbed;
    explicit ModelRig(QList<DisplayInfo> displays = twoDisplays) {
        SourcePickerModel::Sources s;
        s.displays = [displays] { return displays; };
        s.workspace = &workspace;
        s.ownPid = 1;
        // Records the order of the requests, so a test can check that thumbnails are asked for in
        // list order.
        s.thumbnail = [this](const Item& item) {
            thumbed << item.id;
            QImage image(160, 100, QImage::Format_RGB32);
            image.fill(item.source.kind == CaptureSource::Kind::display ? QColor(0x30, 0x50, 0x80)
                                                                        : QColor(0x70, 0x70, 0x70));
            return image;
        };
        model = std::make_unique<SourcePickerModel>(s);
    }
    // Ids are "d" or "w" followed by the display or window number, so one list comparison covers
    // both membership and order.
    QStringList ids(const QList<Item>& items) const {
        QStringList list;
        for (const Item& i : items)
            list << i.id;
        return list;
    }
};

TEST(SourcePickerModel, TheDisplayUnderThePointerComesFirstThenLeftToRight) {
    struct Case {
        QPointF pointer;
        QStringList order;
    };
    // The point (100, 100) is on the built-in display, which moves ahead of its left neighbour.
    // The point (9000, 0) is on neither, so plain left-to-right order remains: -2560 comes before
    // 0, giving d2, d1. The selection starts on whichever comes first.
    for (const Case& c : std::vector<Case>{{{100, 100}, {"d1", "d2"}}, {{-100, 100}, {"d2", "d1"}}, {{9000, 0}, {"d2", "d1"}}}) {
        ModelRig rig;
        rig.workspace.pointer = c.pointer;
        rig.model->load();
        EXPECT_EQ(rig.ids(rig.model->screens()), c.order);
        EXPECT_EQ(rig.model->selection(), c.order.first());
    }
    ModelRig rig;
    rig.model->load();
    EXPECT_EQ(rig.model->screens()[0].title, "Built-in");
    EXPECT_EQ(rig.model->screens()[0].subtitle, "1512 × 982");
}

TEST(SourcePickerModel, OffersOrdinaryWindowsOfOthersFrontToBackWithTitles) {
    ModelRig rig;
    // Each rejected window breaks one rule of size, owner or layer, so a failure names the rule
    // that slipped. Window 13 measures exactly 160 by 100 and shows that both limits are
    // inclusive.
    rig.workspace.windowList = QList<WindowInfo>{
        window(10, {0, 0, 800, 600}),
        window(11, {0, 0, 159, 400}),                   // too narrow
        window(12, {0, 0, 400, 99}),                    // too low
        window(13, {0, 0, 160, 100}, 77, "terminal"),   // just enough
        window(14, {0, 0, 800, 600}, 1),                // our own
        window(15, {0, 0, 800, 600}, 77, "dock", false), // a panel
    };
    // Titles are trimmed before use. The three spaces of window 13 trim to nothing, so its owner
    // identifier takes the place of the title.
    rig.workspace.titles = {{10, "  notes.txt\t"}, {13, "   "}};
    rig.model->load();
    ASSERT_EQ(rig.ids(rig.model->windows()), (QStringList{"w10", "w13"}));
    EXPECT_EQ(rig.model->windows()[0].title, "notes.txt");
    EXPECT_EQ(rig.model->windows()[0].subtitle, "editor");
    // A blank title shows the application twice.
    EXPECT_EQ(rig.model->windows()[1].title, "terminal");
    EXPECT_EQ(rig.model->windows()[1].subtitle, "terminal");
    // Thumbnails arrive one after another, after the lists.
    EXPECT_TRUE(rig.model->thumbs().isEmpty());
    // Four thumbnails are two displays plus the two accepted windows; the rejected ones are not
    // requested at all.
    ASSERT_TRUE(spinUntil([&] { return rig.model->thumbs().size() == 4; }));
    EXPECT_EQ(rig.thumbed, (QStringList{"d1", "d2", "w10", "w13"}));
}

TEST(SourcePickerModel, SwitchingModeKeepsOrMovesTheSelection) {
    ModelRig rig;
    rig.workspace.windowList = QList<WindowInfo>{window(10, {0, 0, 800, 600}), window(20, {0, 0, 800, 600})};
    rig.model->load();
    rig.model->select("d2");
    // The selected d2 is not among the windows, so the selection moves to the first window. Going
    // back from w20 lands on d1, not on the earlier d2: the model does not remember a selection
    // per mode.
    rig.model->setMode(SourcePickerModel::Mode::windows);
    EXPECT_EQ(rig.model->selection(), "w10");
    rig.model->select("w20");
    rig.model->setMode(SourcePickerModel::Mode::screens);
    EXPECT_EQ(rig.model->selection(), "d1");
    rig.workspace.windowList = QList<WindowInfo>{};
    ModelRig empty;
    empty.workspace.windowList = QList<WindowInfo>{};
    empty.model->load();
    // With no window to move to, the selection becomes empty instead of keeping a display id that
    // the mode does not list.
    empty.model->setMode(SourcePickerModel::Mode::windows);
    EXPECT_FALSE(empty.model->selection());
    EXPECT_FALSE(empty.model->selectedItem());
}

TEST(SourcePickerModel, WithoutAWindowListTheScreensAreStillOffered) {
    ModelRig rig;
    // A missing list is not the same as an empty one, yet neither counts as an error as long as
    // there are displays to offer.
    rig.workspace.windowList = std::nullopt;
    rig.model->load();
    EXPECT_FALSE(rig.model->error());
    EXPECT_EQ(rig.model->screens().size(), 2);
    EXPECT_TRUE(rig.model->windows().isEmpty());
}

TEST(SourcePickerModel, NoScreenShowsTheErrorAndNothingElse) {
    ModelRig rig(QList<DisplayInfo>{});
    rig.model->load();
    // Loading has to end in the failing case too, with the message in place of the lists.
    EXPECT_FALSE(rig.model->loading());
    EXPECT_EQ(rig.model->error(), "tallyo needs Screen Recording permission to show your screens and windows.");
    EXPECT_TRUE(rig.model->screens().isEmpty());
    EXPECT_FALSE(rig.model->selectedItem());
}

TEST(SourcePickerModel, AWindowResolvesToTheScreenHoldingMostOfItCutToIt) {
    FakeWorkspace workspace;
    workspace.windowList = QList<WindowInfo>{
        window(1, {1000, 100, 800, 400}),  // mostly on the built-in screen
        window(2, {-400, 100, 500, 300}),  // mostly on the wide one
        window(3, {-300, 100, 600, 300}),  // equal parts: the earlier screen
    };
    // The window spans x 1000 to 1800 and the display ends at 1512, so 512 of its 800 units
    // remain. The result stays in global coordinates.
    const auto a = resolveTarget(CaptureSource::window(1), twoDisplays, workspace);
    ASSERT_TRUE(a && a->rect);
    EXPECT_EQ(a->screen, twoDisplays[0].frame);
    EXPECT_EQ(*a->rect, QRectF(1000, 100, 512, 400));
    // From -400 to 100, the window has 400 units on the wide display and 100 on the built-in one.
    // The larger part wins and the rest is cut off.
    const auto b = resolveTarget(CaptureSource::window(2), twoDisplays, workspace);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->screen, twoDisplays[1].frame);
    EXPECT_EQ(*b->rect, QRectF(-400, 100, 400, 300));
    // From -300 to 300, each display holds 300 units. On a tie the display earlier in the list is
    // kept, here the built-in one.
    const auto c = resolveTarget(CaptureSource::window(3), twoDisplays, workspace);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->screen, twoDisplays[0].frame);
    // An unknown window has no target, while an unknown display falls back to the first one. Its
    // rect stays empty because the whole display is meant. With no displays at all, even a display
    // source resolves to nothing.
    EXPECT_FALSE(resolveTarget(CaptureSource::window(99), twoDisplays, workspace));
    const auto d = resolveTarget(CaptureSource::display(42), twoDisplays, workspace);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->screen, twoDisplays[0].frame);
    EXPECT_FALSE(d->rect);
    EXPECT_FALSE(resolveTarget(CaptureSource::display(1), {}, workspace));
}

// With no camera and no microphone the picker's chips for them are off,
// cannot be turned on and say why; the stored choice stays.
TEST(SourcePickerPanel, ChipsForDevicesThatAreNotThereAreOffAndSayWhy) {
    StoreEnvironment env;
    Store store(env.services());
    // Both settings must start out on, otherwise chips that are off would prove nothing about
    // missing devices.
    ASSERT_TRUE(store.settings().recCamera && store.settings().recMic);
    FakeCamera camera;
    camera.list.clear();
    QList<QString> microphones;
    FakeWorkspace workspace;
    SourcePickerModel::Sources s;
    s.displays = [] { return twoDisplays; };
    s.workspace = &workspace;
    s.thumbnail = [](const Item&) {
        QImage image(300, 190, QImage::Format_RGB32);
        image.fill(QColor(0x2a, 0x40, 0x60));
        return image;
    };
    s.cameraPresent = [&camera] { return !camera.devices().isEmpty(); };
    s.microphonePresent = [&microphones] { return !microphones.isEmpty(); };
    SourcePicker picker(store, s);
    picker.show([](CaptureSource) {});
    QWidget* panel = picker.panel();
    ASSERT_TRUE(panel);
    spinUntil([&] { return picker.model()->thumbs().size() == 2; });
    // Finds a chip by its visible title, which changes when the device is missing. Returns null if
    // there is none, so callers assert before using it.
    const auto chip = [&](const QString& title) -> Chip* {
        for (Chip* c : panel->findChildren<Chip*>())
            if (c->title() == title)
                return c;
        return nullptr;
    };
    for (const auto& [title, why] : {std::pair{"No camera", "No camera found"}, {"No mic", "No microphone found"}}) {
        Chip* c = chip(QString::fromLatin1(title));
        ASSERT_TRUE(c) << title;
        EXPECT_FALSE(c->selected()) << title;
        EXPECT_FALSE(c->isEnabled()) << title;
        EXPECT_EQ(c->toolTip(), QString::fromLatin1(why));
    }
    // This chip depends on neither device and has to stay usable.
    ASSERT_TRUE(chip("Computer audio"));
    EXPECT_TRUE(chip("Computer audio")->isEnabled());
    widgettest::render(*panel, "studio", "picker-no-camera-no-microphone");
    EXPECT_TRUE(store.settings().recCamera && store.settings().recMic) << "the stored choice stays";
    picker.finish(std::nullopt);
}

TEST(SourcePickerPanel, ASecondShowKeepsOnePanelAndTheLatestHandlerGetsThePick) {
    StoreEnvironment env;
    Store store(env.services());
    FakeWorkspace workspace;
    workspace.windowList = QList<WindowInfo>{window(10, {0, 0, 800, 600})};
    workspace.titles = {{10, "Quarterly report"}};
    SourcePickerModel::Sources s;
    s.displays = [] { return twoDisplays; };
    s.workspace = &workspace;
    s.thumbnail = [](const Item&) {
        QImage image(300, 190, QImage::Format_RGB32);
        image.fill(QColor(0x2a, 0x40, 0x60));
        return image;
    };
    SourcePicker picker(store, s);
    // The handler runs some time after the key press, so the test spins for it below; a short
    // delay keeps that wait small.
    picker.pickDelayMs = 10;
    QList<int> calls;
    picker.show([&](CaptureSource) { calls << 1; });
    QWidget* panel = picker.panel();
    ASSERT_TRUE(panel);
    // The second call replaces the handler but reuses the panel. The expected list {2} rules out
    // both a call to the first handler and a call to each.
    picker.show([&](CaptureSource source) {
        calls << 2;
        EXPECT_EQ(source, CaptureSource::window(10));
    });
    EXPECT_EQ(picker.panel(), panel);
    spinUntil([&] { return picker.model()->thumbs().size() == 3; });
    widgettest::render(*panel, "studio", "picker-screens");
    // Changing the mode also moves the selection to w10, the only window, which is why Return
    // delivers window 10.
    picker.model()->setMode(SourcePickerModel::Mode::windows);
    QCoreApplication::processEvents();
    widgettest::render(*panel, "studio", "picker-windows");
    // The option chips write the settings even when the picker is cancelled.
    const bool audio = store.settings().recSystemAudio;
    widgettest::key(panel, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return !calls.isEmpty(); }));
    EXPECT_EQ(calls, QList<int>{2});
    EXPECT_FALSE(picker.panel());
    EXPECT_EQ(store.settings().recSystemAudio, audio);
}

TEST(CountdownOverlay, TheHoleIsTheWindowOnItsOwnScreenAndEscapeRunsOnce) {
    // The hole is relative to the screen's own corner: -400 - (-2560) = 2160, while y stays at 100
    // because the screen starts at 0.
    EXPECT_EQ(CountdownOverlay::holeInView({-400, 100, 400, 300}, {-2560, 0, 2560, 1440}),
              QRectF(2160, 100, 400, 300));
    CountdownOverlay overlay;
    int escapes = 0;
    CaptureSource::Target target{QRectF(0, 0, 1280, 800), QRectF(0, 0, 1280, 800), 1, QRectF(300, 200, 640, 400)};
    // The handler hides the overlay from inside its own key event, so the overlay has to survive
    // losing its panel at that moment and must not call the handler again.
    overlay.show(target, true, [&] {
        escapes++;
        overlay.hide();
    });
    EXPECT_EQ(overlay.count(), 3);
    overlay.setCount(2);
    ASSERT_TRUE(overlay.panel());
    QWidget* panel = overlay.panel();
    widgettest::render(*panel, "studio", "countdown-window");
    widgettest::key(panel, Qt::Key_Escape);
    EXPECT_EQ(escapes, 1);
    EXPECT_FALSE(overlay.panel());
    // Without a window rectangle the whole display is the target. This also shows that an overlay
    // can be shown again after hide().
    overlay.show({QRectF(0, 0, 1280, 800), {}, 1, std::nullopt}, false, [] {});
    widgettest::render(*overlay.panel(), "studio", "countdown-display");
    overlay.hide();
}

TEST(CameraBubble, SizesCycleClampAndAreReportedOnce) {
    struct Case {
        double from;
        double next;
    };
    // The presets are 150, 210 and 290. A size of 209.5 counts as 210, so the step goes on to 290
    // instead of growing by half a unit; 560 lies above all presets and wraps to 150.
    for (const Case& c : std::vector<Case>{{150, 210}, {210, 290}, {290, 150}, {209.5, 290}, {560, 150}})
        EXPECT_EQ(CameraBubble::nextPreset(c.from), c.next) << c.from;
    EXPECT_EQ(CameraBubble::clampDiameter(1000), 560);
    EXPECT_EQ(CameraBubble::clampDiameter(20), 110);

    FakeCamera camera;
    camera.image = QImage(320, 240, QImage::Format_RGB32);
    camera.image.fill(QColor(0xC0, 0x90, 0x70));
    CameraBubble bubble(&camera);
    QList<double> sizes;
    int hides = 0;
    bubble.onSize = [&](double d) { sizes << d; };
    bubble.onHide = [&] { hides++; };
    const CaptureSource::Target target{QRectF(0, 0, 1280, 800), QRectF(0, 30, 1280, 770), 1, std::nullopt};
    bubble.show("", target, 209.5);
    ASSERT_TRUE(bubble.panel());
    EXPECT_TRUE(bubble.cameraOpen());
    // A new bubble sits 36 units from the left and bottom edges: 800 - 36 - 209.5 = 554.5 for the
    // top, then rounded to whole pixels.
    EXPECT_EQ(bubble.panel()->geometry(), QRectF(36, 800 - 36 - 209.5, 209.5, 209.5).toRect());
    EXPECT_EQ(bubble.menuTitles(), (QStringList{"Small", "✓ Medium", "Large", "Hide camera"}));
    widgettest::render(*bubble.panel(), "studio", "bubble");
    // Menu entries are picked by index, and 2 is Large. The list holds just 290, so showing the
    // bubble at 209.5 did not report a size.
    bubble.pick(2);
    EXPECT_EQ(sizes, QList<double>{290});
    EXPECT_EQ(bubble.menuTitles()[2], "✓ Large");
    // The index -1 stands for hiding. It has to close the camera stream as well as tell the owner.
    bubble.pick(-1);
    EXPECT_EQ(hides, 1);
    EXPECT_FALSE(bubble.cameraOpen());
    EXPECT_EQ(camera.openStreams, 0);
    // Kept where the user put it while it lies inside the area; else moved.
    EXPECT_EQ(CameraBubble::placement({0, 0, 1000, 800}, 200, QRectF(400, 300, 200, 200)), QRectF(400, 300, 200, 200));
    // The old place lies outside an area that starts at x = 2000, so the bubble moves to the lower
    // left with a gap of 20: 2000 + 20 = 2020 and 800 - 100 - 20 = 680.
    EXPECT_EQ(CameraBubble::placement({2000, 0, 200, 800}, 100, QRectF(400, 300, 200, 200)),
              QRectF(2020, 680, 100, 100));
}

TEST(CameraBubble, NoCameraNoBubble) {
    FakeCamera camera;
    camera.list.clear();
    CameraBubble bubble(&camera);
    // With an empty device list, show() returns without creating a panel.
    bubble.show("", {QRectF(0, 0, 1280, 800), {}, 1, std::nullopt}, 210);
    EXPECT_FALSE(bubble.panel());
}

} // namespace
