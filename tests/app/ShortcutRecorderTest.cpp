/*
 * Tests the shortcut recorder from its refusal rule up to its drawn key cap. Starting to record
 * switches the registered hot keys off; a refused combination shows a toast and keeps recording,
 * while an accepted one is stored, ends recording and registers the hot keys again. Cancelling
 * does the same without storing anything. The fixture counts those registrations through the
 * `reload` hook, and a manual driver steps the text's cross-fade by set times.
 */
#include "app/ShortcutRecorder.h"

#include "NotchTesting.h"
#include "tool/NotchModel.h"
#include "services/HotKeys.h"
#include "support/FakeHotKeyCenter.h"
#include "support/ManualAnimationDriver.h"
#include "support/WidgetTesting.h"
#include "ui/SpringValue.h"

#include "StoreHarness.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

// Modifiers are combined by adding, so each may appear only once in a sum.
constexpr qint64 shiftCommand = HotKeyCombo::shift + HotKeyCombo::command;

struct RecorderFixture : ::testing::Test {
    StoreHarness h;
    std::unique_ptr<Store> store = h.makeStore();
    NotchModel model{*store, testNotch(), h.clock};
    FakeHotKeyCenter center;
    HotKeys hotKeys{center};
    int reloads = 0;
    int fired = 0;

    // The hook stands in for the program's own registration and sets up one hot key, whose firing
    // is counted. The first registration is made here and then taken off the count, so `reloads`
    // holds what the test itself causes.
    void SetUp() override {
        hotKeys.reload = [this] {
            ++reloads;
            hotKeys.registerHotKey(49, shiftCommand, [this] { ++fired; });
        };
        hotKeys.reregister();
        reloads = 0;
    }

    // Calls accept() directly, so the recorder needs neither focus nor a shown window.
    static bool press(ShortcutRecorder& r, Qt::Key key, Qt::KeyboardModifiers mods) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        return r.accept(e);
    }
};

} // namespace

TEST(ShortcutRecorderRefusal, Table) {
    const QMap<QString, HotKeyCombo> none;
    QMap<QString, HotKeyCombo> moved;
    // Moves the quick task from its default, key 49 with Shift and Command, to key 49 with
    // Control.
    moved.insert(shortcutActionRaw(ShortcutAction::quickTask), HotKeyCombo{49, HotKeyCombo::control});
    struct Case {
        const char* what;
        HotKeyCombo combo;
        ShortcutAction own;
        QMap<QString, HotKeyCombo> shortcuts;
        std::optional<QString> refusal;
    };
    // Read the rows in pairs: {49, shiftCommand} is refused while nothing is stored, but free once
    // `moved` gives the quick task another combination, and {49, control} is then the one refused.
    // An action's own combination is no clash, and the same key with other modifiers is a
    // different combination.
    const QList<Case> cases{
        {"shift alone does not count",
         {0, HotKeyCombo::shift},
         ShortcutAction::clipboard,
         none,
         QString("Include Super, Alt or Ctrl")},
        {"no modifier", {40, 0}, ShortcutAction::clipboard, none, QString("Include Super, Alt or Ctrl")},
        {"another action's default",
         {49, shiftCommand},
         ShortcutAction::clipboard,
         none,
         QString("Already used for Power tool")},
        {"own current combination", {9, shiftCommand}, ShortcutAction::clipboard, none, std::nullopt},
        {"a default no longer in use", {49, shiftCommand}, ShortcutAction::clipboard, moved, std::nullopt},
        {"another action's stored one",
         {49, HotKeyCombo::control},
         ShortcutAction::clipboard,
         moved,
         QString("Already used for Power tool")},
        {"same key, other modifiers",
         {49, HotKeyCombo::option},
         ShortcutAction::clipboard,
         none,
         std::nullopt},
        {"keep-awake default from record",
         {40, HotKeyCombo::control + HotKeyCombo::option},
         ShortcutAction::record,
         none,
         "Already used for " + shortcutActionTitle(ShortcutAction::keepAwake)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortcutRecorder::refusal(c.combo, c.own, c.shortcuts), c.refusal) << c.what;
}

TEST_F(RecorderFixture, RecordingSwitchesHotKeysOffAndStoresAnAcceptedCombination) {
    ShortcutRecorder r(*store, model, hotKeys, ShortcutAction::clipboard);
    EXPECT_EQ(r.text(), "Shift+Super+V");
    EXPECT_EQ(r.toolTip(), "Click to change");
    EXPECT_EQ(r.height(), 22);
    EXPECT_GE(r.width(), 54);
    widgettest::render(r, "shortcut-recorder", "idle");

    widgettest::click(r);
    EXPECT_TRUE(r.recording());
    EXPECT_TRUE(model.recordingShortcut());
    // The hot keys must be off while recording, or typing a combination in use would set off its
    // action instead of reaching the recorder. `fired` staying 0 below checks the same.
    EXPECT_TRUE(hotKeys.registeredIds().isEmpty());
    EXPECT_EQ(r.text(), "Type shortcut…");
    EXPECT_EQ(r.toolTip(), "Press the new combination, or Esc to cancel");
    widgettest::render(r, "shortcut-recorder", "recording");

    // Shift and a letter: refused, still listening.
    EXPECT_TRUE(press(r, Qt::Key_C, Qt::ShiftModifier));
    EXPECT_EQ(model.toast(), std::optional<QString>("Include Super, Alt or Ctrl"));
    EXPECT_TRUE(r.recording());
    // The quick task's default, though nothing is stored for it.
    EXPECT_TRUE(press(r, Qt::Key_Space, Qt::ShiftModifier | Qt::MetaModifier));
    EXPECT_EQ(model.toast(), std::optional<QString>("Already used for Power tool"));
    EXPECT_TRUE(r.recording());
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(store->settings().shortcuts.isEmpty());

    // Ctrl+Alt+C: Control and Option.
    EXPECT_TRUE(press(r, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier));
    EXPECT_FALSE(r.recording());
    EXPECT_FALSE(model.recordingShortcut());
    // One registration in all: the two refusals left the hot keys off, and the accepted
    // combination brought them back.
    EXPECT_EQ(reloads, 1);
    const HotKeyCombo stored =
        store->settings().shortcuts.value(shortcutActionRaw(ShortcutAction::clipboard));
    EXPECT_EQ(stored.modifiers, HotKeyCombo::control + HotKeyCombo::option);
    EXPECT_EQ(r.text(), "Ctrl+Alt+C");
}

TEST_F(RecorderFixture, EscapeSecondClickAndHidingCancel) {
    ShortcutRecorder r(*store, model, hotKeys, ShortcutAction::passwords);
    const Preferences before = store->settings();

    r.toggle();
    EXPECT_TRUE(press(r, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(r.recording());
    // Compares the whole settings, so a cancel that touched any other preference would fail as
    // well.
    EXPECT_EQ(store->settings(), before);
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(model.recordingShortcut());

    // Shown first because a widget that was never shown gets no hide event, and the last case
    // depends on one.
    r.show();
    widgettest::click(r);
    widgettest::click(r);
    EXPECT_FALSE(r.recording());
    // The count goes 1, 2, 3 over the three ways to cancel: each must bring the hot keys back, and
    // do so once.
    EXPECT_EQ(reloads, 2);

    r.toggle();
    r.hide();
    EXPECT_FALSE(r.recording());
    EXPECT_EQ(reloads, 3);
    EXPECT_EQ(store->settings(), before);
}

TEST_F(RecorderFixture, KeyPressesElsewhereGoToTheRecorder) {
    ShortcutRecorder r(*store, model, hotKeys, ShortcutAction::passwords);
    QWidget other;
    int seen = 0;
    // Watches the key presses that reach `other`. It returns false, so it does not stop them
    // itself.
    struct Counter : QObject {
        int* n;
        explicit Counter(int* count) : n(count) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress)
                ++*n;
            return false;
        }
    } counter(&seen);
    other.installEventFilter(&counter);
    r.startRecording();
    // Control with Super and a free key is acceptable, so this single press both records and ends
    // the recording.
    QKeyEvent e(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier | Qt::MetaModifier);
    QApplication::sendEvent(&other, &e);
    // `other` must not see the press at all: the recorder has to take it before the filters on the
    // receiving object run.
    EXPECT_EQ(seen, 0);
    EXPECT_FALSE(r.recording());
    EXPECT_TRUE(store->settings().shortcuts.contains(shortcutActionRaw(ShortcutAction::passwords)));
    // With recording over, a plain P goes where it was sent, so the recorder no longer takes keys
    // meant for others.
    QKeyEvent after(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier);
    QApplication::sendEvent(&other, &after);
    EXPECT_EQ(seen, 1);
}

// The key cap's text cross-fades on springQuick, its width following from
// the old text's to the new one's; hidden mid-way it takes the new one at once.
TEST_F(RecorderFixture, TheKeyCapCrossFadesToItsNewText) {
    // Declared before the recorder so that it is in place before any fade starts and outlives the
    // widget.
    ManualAnimationDriver driver;
    ShortcutRecorder r(*store, model, hotKeys, ShortcutAction::clipboard);
    r.show();
    driver.advance(0);
    const int idleWidth = r.width();
    EXPECT_FALSE(r.textFade().moving()) << "the first text stands";

    r.startRecording();
    EXPECT_EQ(r.previousText(), "Shift+Super+V");
    ASSERT_TRUE(r.textFade().moving());
    // The width must not jump when the text changes: at the start of the fade it is still that of
    // "Shift+Super+V".
    EXPECT_EQ(r.width(), idleWidth) << "it widens from the old text's width";
    driver.advance(0);
    motiontest::frame(r, "shortcut-recorder-start");
    driver.advance(60);
    // The driver counts in milliseconds and the spring in seconds, so 60 becomes 0.06. The fade's
    // value must be the spring's displacement at that time.
    const double d = springQuick().displacement(0.06);
    EXPECT_NEAR(r.textFade().value(), d, 1e-9);
    motiontest::frame(r, "shortcut-recorder-middle");
    const int middleWidth = r.width();
    // int() cuts off a part of a millisecond; the extra 20 make sure the spring has settled.
    driver.advance(int(springQuick().settleDuration() * 1000) + 20);
    EXPECT_FALSE(r.textFade().moving());
    EXPECT_TRUE(r.previousText().isEmpty());
    motiontest::frame(r, "shortcut-recorder-end");
    const int recordingWidth = r.width();
    // Strictly between the two ends, so the width must move along with the fade and not switch at
    // either end.
    EXPECT_GT(middleWidth, idleWidth);
    EXPECT_LT(middleWidth, recordingWidth);

    EXPECT_TRUE(press(r, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_EQ(r.previousText(), "Type shortcut…");
    ASSERT_TRUE(r.textFade().moving());
    // Hiding in the middle of the fade back must finish it at once: the width is the idle one
    // without another step of the driver.
    r.hide();
    EXPECT_FALSE(r.textFade().moving());
    EXPECT_EQ(r.width(), idleWidth);
}
