#pragma once

#include "ui/Theme.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

#include <functional>

class QWidget;

// Small pieces the studio's pages share.
namespace studio {

inline const QColor recorderRed = Theme::brightRed;

// A symbol drawn as a label of its own.
QLabel* symbol(const QString& name, double size, const QColor& color, QWidget* parent = nullptr);
// The capsule button "Start recording" and its kin: a symbol and a title in
// white on the recorder's red gradient.
QWidget* redCapsuleButton(const QString& symbolName, const QString& title, double height,
                          std::function<void()> action, QWidget* parent = nullptr);

} // namespace studio
