#pragma once

#include <QString>

class QAbstractButton;

// Qt reads an "&" in the text of a menu item, a menu or a button as the mark
// of an Alt shortcut, and drops it from what it shows. No text of ours sets
// a shortcut that way: these keep every "&" as typed.

// The text to give a QAction, a QMenu's title or a button Qt draws itself.
QString literalText(const QString& text);

// Sets the text of a button that draws its own text(), without the Alt
// shortcut Qt would take from an "&" in it.
void setLiteralText(QAbstractButton& button, const QString& text);
