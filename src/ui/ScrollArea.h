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
class QCoreApplication;
class QPainter;
class QLabel;
class QScrollArea;
class QVariantAnimation;

// A scroll area that draws nothing of its own: no frame, no scroll bars
// (wheel and trackpad still scroll), no background, its content as wide as
// the area.
QScrollArea* quietScrollArea(QWidget* parent);

// Every scroll area's content, in `app`, drawn without a ground of its own,
// so it shows the card or page below.
void clearScrollContents(QCoreApplication& app);
