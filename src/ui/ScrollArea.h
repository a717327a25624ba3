#pragma once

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

// A scroll area that draws nothing of its own: no frame, no scroll bars
// (wheel and trackpad still scroll), no background, its content as wide as
// the area.
QScrollArea* quietScrollArea(QWidget* parent);
