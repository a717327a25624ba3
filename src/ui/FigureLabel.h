#pragma once

#include "ui/Theme.h"

class QLabel;
class QWidget;

// A label in `style` whose digits each take the width of the widest one, so
// a running time or percentage keeps its width as it changes (Qt cannot
// switch the rounded face's tabular figures on, and its digits differ).
QLabel* figureLabel(const QString& text, const Theme::LabelStyle& style, QWidget* parent = nullptr);
