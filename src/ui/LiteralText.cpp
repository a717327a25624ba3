/*
 * Keeps ampersands visible, by doubling them or by clearing the shortcut that setText has just
 * derived.
 */
#include "ui/LiteralText.h"

#include <QAbstractButton>
#include <QKeySequence>

QString literalText(const QString& text) {
    QString out = text;
    return out.replace(u'&', QStringLiteral("&&"));
}

void setLiteralText(QAbstractButton& button, const QString& text) {
    button.setText(text);
    button.setShortcut(QKeySequence());
}
