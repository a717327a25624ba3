/*
 * Routes an editing shortcut to the text field holding a window's focus. A key press must pass the
 * modifier check, then find an editor, then map to an action name. That name is called as a slot
 * on the editor.
 */
#include "ui/EditKeys.h"

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

QWidget* textEditor(QWidget* focus) {
    if (!focus)
        return nullptr;
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) ||
        qobject_cast<QPlainTextEdit*>(focus))
        return focus;
    // The spin box takes the focus while its text lives in a child line edit.
    if (qobject_cast<QAbstractSpinBox*>(focus))
        return focus->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

const char* editAction(int key, bool shift) {
    switch (key) {
    case Qt::Key_A:
        return "selectAll";
    case Qt::Key_C:
        return "copy";
    case Qt::Key_V:
        return "paste";
    case Qt::Key_X:
        return "cut";
    case Qt::Key_Z:
        return shift ? "redo" : "undo";
    default:
        return nullptr;
    }
}

} // namespace

bool handleEditKeys(QKeyEvent* event, QWidget* window) {
    if (!event || !window || event->type() != QEvent::KeyPress)
        return false;
    // Only Ctrl among the command modifiers; Shift is looked at for redo only.
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Ctrl+Shift+C passes and copies; Ctrl+Alt+C is refused.
    if ((mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != Qt::ControlModifier)
        return false;
    QWidget* editor = textEditor(window->focusWidget());
    if (!editor)
        return false;
    const char* action = editAction(event->key(), mods.testFlag(Qt::ShiftModifier));
    if (!action)
        return false;
    // Called by name, as the three editor classes share these slots but no base declaring them.
    return QMetaObject::invokeMethod(editor, action, Qt::DirectConnection);
}
