/*
 * Hands key events straight to handleEditKeys with a real window, then checks the returned bool
 * and the state of the text widget. The target is chosen by focus, so a test moves focus first and
 * presses keys afterwards. True means the key was acted on; the tests that expect false also check
 * that the field stayed as it was.
 */
#include "ui/EditKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class EditKeysTest : public ::testing::Test {
protected:
    // Adding the widgets to a layout installed on the window makes them its children, so the
    // window deletes them and the raw pointers own nothing.
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        field = new QLineEdit;
        notes = new QPlainTextEdit;
        spin = new QSpinBox;
        button = new QPushButton("Go");
        layout->addWidget(field);
        layout->addWidget(notes);
        layout->addWidget(spin);
        layout->addWidget(button);
        window.show();
        focus(field);
    }

    // Asks the window for its focus widget, which does not need the window to be active. A failed
    // ASSERT_EQ leaves just this helper, not the calling test.
    void focus(QWidget* w) {
        w->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(window.focusWidget(), w);
    }

    // The event is not sent through Qt, so no widget's own key handling can produce the result.
    bool press(int key, Qt::KeyboardModifiers mods) {
        QKeyEvent event(QEvent::KeyPress, key, mods);
        return handleEditKeys(&event, &window);
    }

    QWidget window;
    QLineEdit* field = nullptr;
    QPlainTextEdit* notes = nullptr;
    QSpinBox* spin = nullptr;
    QPushButton* button = nullptr;
};

TEST_F(EditKeysTest, CtrlASelectsAllOfTheFocusedField) {
    field->setText("hello world");
    field->deselect();
    EXPECT_TRUE(press(Qt::Key_A, Qt::ControlModifier));
    EXPECT_EQ(field->selectedText(), QString("hello world"));
}

TEST_F(EditKeysTest, CtrlZUndoesAndCtrlShiftZRedoes) {
    // Uses insert because setText would clear the undo history and leave Ctrl+Z nothing to undo.
    field->insert("abc");
    EXPECT_TRUE(press(Qt::Key_Z, Qt::ControlModifier));
    EXPECT_EQ(field->text(), QString());
    EXPECT_TRUE(press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(field->text(), QString("abc"));
}

TEST_F(EditKeysTest, CutCopyAndPasteGoThroughTheClipboard) {
    field->setText("carry me");
    field->selectAll();
    EXPECT_TRUE(press(Qt::Key_C, Qt::ControlModifier));
    EXPECT_EQ(QApplication::clipboard()->text(), QString("carry me"));
    EXPECT_EQ(field->text(), QString("carry me"));

    focus(notes);
    EXPECT_TRUE(press(Qt::Key_V, Qt::ControlModifier));
    EXPECT_EQ(notes->toPlainText(), QString("carry me"));

    // Cut takes the selection, so the pasted text has to be selected first.
    EXPECT_TRUE(press(Qt::Key_A, Qt::ControlModifier));
    EXPECT_TRUE(press(Qt::Key_X, Qt::ControlModifier));
    EXPECT_EQ(notes->toPlainText(), QString());
    EXPECT_EQ(QApplication::clipboard()->text(), QString("carry me"));
}

TEST_F(EditKeysTest, SpinBoxEditsItsLineEdit) {
    spin->setValue(42);
    focus(spin);
    EXPECT_TRUE(press(Qt::Key_A, Qt::ControlModifier));
    // Focus stays on the spin box while the selection lives in its inner line edit, so the handler
    // has to get from one to the other.
    auto* edit = spin->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->selectedText(), QString("42"));
}

TEST_F(EditKeysTest, DeclinesOtherModifiersAndKeys) {
    field->setText("hello");
    field->deselect();
    const std::pair<int, Qt::KeyboardModifiers> declined[] = {
        {Qt::Key_C, Qt::ControlModifier | Qt::AltModifier},
        {Qt::Key_A, Qt::ControlModifier | Qt::MetaModifier},
        {Qt::Key_A, Qt::AltModifier},
        {Qt::Key_A, Qt::MetaModifier},
        {Qt::Key_A, Qt::NoModifier},
        {Qt::Key_A, Qt::ShiftModifier},
        {Qt::Key_Q, Qt::ControlModifier},
        {Qt::Key_B, Qt::ControlModifier},
        {Qt::Key_Control, Qt::ControlModifier},
    };
    for (const auto& [key, mods] : declined)
        EXPECT_FALSE(press(key, mods)) << key << " " << mods.toInt();
    EXPECT_EQ(field->selectedText(), QString());
    EXPECT_EQ(field->text(), QString("hello"));
}

TEST_F(EditKeysTest, DeclinesWithoutAFocusedTextField) {
    field->setText("hello");
    field->deselect();
    // The field is still in the window, but without focus it must not be picked as a fallback.
    focus(button);
    EXPECT_FALSE(press(Qt::Key_A, Qt::ControlModifier));
    EXPECT_EQ(field->selectedText(), QString());

    QWidget empty;
    QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(handleEditKeys(&event, &empty));
    EXPECT_FALSE(handleEditKeys(&event, nullptr));
}

TEST_F(EditKeysTest, OnlyKeyDownsAreHandled) {
    field->setText("hello");
    field->deselect();
    // Same key and modifier as the accepted Ctrl+A, so the event type alone decides.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(handleEditKeys(&release, &window));
    EXPECT_EQ(field->selectedText(), QString());
}

} // namespace
