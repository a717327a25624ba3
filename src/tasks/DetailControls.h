#pragma once

#include "ui/Controls.h"

#include <QColor>
#include <QString>

#include <functional>

// The task detail page's plain button: its symbol and text alone, with no
// frame or background; it dims while held down.
TextButton* plainButton(const QString& symbol, double symbolSize, const QString& text, const Theme::TextStyle& style,
                        const QColor& color, std::function<void()> action, QWidget* parent = nullptr);
