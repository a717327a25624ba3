#pragma once

#include "ui/Theme.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QPainter;
class QLabel;
class QScrollArea;
class QVariantAnimation;

// `label` set to show plain text in `font` and `color`; returns it.
QLabel* styledLabel(QLabel* label, const QFont& font, const QColor& color);

// A label in `style`, plain text.
QLabel* textLabel(const QString& text, const Theme::LabelStyle& style, QWidget* parent = nullptr);
