/*
 * Checks the window that carries the notch: a fixed 1440 x 900 panel at the top centre of a
 * screen, which lets the mouse through except in its input region. It refuses the keyboard until a
 * click lands in one of its text fields, and endTextInput() gives the keyboard back. The clicks
 * are synthetic events sent straight to a widget, so their effect can be checked on the next line.
 */
#include "app/NotchWindow.h"
#include "platform/AccessoryWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Sends a press and a release, each handled before sendEvent() returns. The release carries no
// held buttons, because Qt lists there what is still down after the event.
void click(QWidget* widget) {
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

TEST(NotchPanel, IsAFixedTransparentPanelThatIgnoresTheMouseAtFirst) {
    NotchPanel panel;
    EXPECT_EQ(panel.size(), QSize(1440, 900));
    // Equal minimum and maximum sizes are what make the panel impossible to resize.
    EXPECT_EQ(panel.minimumSize(), panel.maximumSize());
    const Qt::WindowFlags flags = panel.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_X11NetWmWindowTypeDock));
    EXPECT_TRUE(panel.ignoresMouseEvents());
    EXPECT_FALSE(panel.acceptsKeyboard());
    EXPECT_EQ(windowLevel(panel), WindowLevel::notch);
}

TEST(NotchPanel, SitsAtTheTopCentreOfItsScreen) {
    // The spare width is split evenly and the top edge is the screen's: (1512 - 1440) / 2 = 36. On
    // the second screen, 1920 + (2560 - 1440) / 2 = 2480, so the screen's own offset counts.
    EXPECT_EQ(NotchPanel::frameFor(QRectF(0, 0, 1512, 982)), QRect(36, 0, 1440, 900));
    EXPECT_EQ(NotchPanel::frameFor(QRectF(1920, 120, 2560, 1440)), QRect(2480, 120, 1440, 900));
    NotchPanel panel;
    panel.place(QRectF(100, 50, 1920, 1080));
    EXPECT_EQ(panel.pos(), QPoint(340, 50));
}

TEST(NotchPanel, TakesThePointerOnlyInsideItsInputRegion) {
    NotchPanel panel;
    const QRegion zone(QRect(616, 0, 208, 38));
    panel.setInputRegion(zone);
    EXPECT_FALSE(panel.ignoresMouseEvents());
    EXPECT_EQ(panel.inputRegion(), zone);
    // An empty region means the panel takes no input at all, the state it starts in.
    panel.setInputRegion(QRegion());
    EXPECT_TRUE(panel.ignoresMouseEvents());
}

TEST(NotchPanel, ContentFillsThePanelWhateverItAsksFor) {
    NotchPanel panel;
    // A label with 400 characters on one line asks for more width than a short one, yet it must
    // take the panel's size.
    auto* view = new QLabel(QString(400, QLatin1Char('x')));
    panel.setContentView(view);
    EXPECT_EQ(panel.contentView(), view);
    EXPECT_EQ(view->parentWidget(), &panel);
    EXPECT_EQ(view->geometry(), panel.rect());
    EXPECT_EQ(panel.size(), QSize(1440, 900));

    // A QPointer turns null when its object is destroyed. No events run before the check, so
    // replacing the content must delete the old view at once.
    QPointer<QLabel> old(view);
    auto* large = new QWidget;
    // Larger than the panel in both directions, so a minimum size passed up to the window would
    // show.
    large->setMinimumSize(2000, 1200);
    panel.setContentView(large);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(panel.size(), QSize(1440, 900));
}

TEST(NotchPanel, AClickIntoATextFieldGivesItTheKeyboard) {
    NotchPanel panel;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* label = new QLabel(QStringLiteral("Today"));
    auto* field = new QLineEdit;
    auto* notes = new QTextEdit;
    layout->addWidget(label);
    layout->addWidget(field);
    layout->addWidget(notes);
    panel.setContentView(content);
    panel.show();

    click(label);
    EXPECT_FALSE(panel.acceptsKeyboard());

    click(field);
    EXPECT_TRUE(panel.acceptsKeyboard());
    // Qt must drop this flag for the window to take focus, and changing window flags normally
    // hides a widget, hence the visibility check below.
    EXPECT_FALSE(panel.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel.isVisible()); // switching does not hide the panel
    EXPECT_EQ(panel.focusWidget(), field);

    // Ending the input also clears the focus widget, so the next click on a field starts afresh.
    panel.endTextInput();
    EXPECT_FALSE(panel.acceptsKeyboard());
    EXPECT_EQ(panel.focusWidget(), nullptr);

    // A click into a text edit lands on its viewport.
    click(notes->viewport());
    EXPECT_TRUE(panel.acceptsKeyboard());
    // Focus goes to the text edit itself, not to the viewport that received the click.
    EXPECT_EQ(panel.focusWidget(), notes);
    panel.endTextInput();
}

TEST(NotchPanel, ClicksOutsideThePanelDoNotTouchIt) {
    NotchPanel panel;
    // A line edit counts as a text field, so being outside the panel is what must keep the
    // keyboard off.
    QLineEdit elsewhere;
    click(&elsewhere);
    EXPECT_FALSE(panel.acceptsKeyboard());
}

TEST(NotchPanel, KnowsTextFields) {
    QLineEdit line;
    QTextEdit text;
    QLabel label;
    QWidget custom;
    EXPECT_TRUE(NotchPanel::isTextField(&line));
    EXPECT_TRUE(NotchPanel::isTextField(&text));
    EXPECT_FALSE(NotchPanel::isTextField(&label));
    EXPECT_FALSE(NotchPanel::isTextField(&custom));
    // A custom widget counts as a text field once it accepts input methods, which is how an editor
    // of another class can qualify.
    custom.setAttribute(Qt::WA_InputMethodEnabled);
    EXPECT_TRUE(NotchPanel::isTextField(&custom));
    EXPECT_FALSE(NotchPanel::isTextField(nullptr));
}

TEST(AccessoryWindows, TheNotchIsStackedAboveTheMascot) {
    // Levels are compared as integers, so the order of their values is the stacking order.
    EXPECT_GT(int(WindowLevel::notch), int(WindowLevel::mascot));
    EXPECT_GT(int(WindowLevel::mascot), int(WindowLevel::floating));
    QWidget mascot;
    makeAccessoryWindow(mascot, WindowLevel::mascot);
    EXPECT_EQ(windowLevel(mascot), WindowLevel::mascot);
    // The level can still be changed after the window has been set up.
    setWindowLevel(mascot, WindowLevel::floating);
    EXPECT_EQ(windowLevel(mascot), WindowLevel::floating);
}

} // namespace
