#pragma once

#include "apps/AppsPages.h"

#include <QMargins>
#include <QString>

#include <utility>

class QHBoxLayout;
class QIcon;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// What the app manager's pages build their rows and columns from.
namespace appsPieces {

extern const QString dot;

QLabel* iconLabel(const QIcon& icon, int side, QWidget* parent);
QString bytes(const AppsPageHooks& hooks, qint64 value);
QString clockText(const AppsPageHooks& hooks, const QDateTime& at);
std::pair<QScrollArea*, QVBoxLayout*> scrollingColumn(QWidget* parent, int spacing, QMargins margins = {});
QWidget* freshPage(QVBoxLayout* layout, QWidget* owner);
std::pair<AppsPanel*, QHBoxLayout*> rowPanel(double radius, const QColor& fill, int height, int inset,
                                             int spacing, QWidget* parent);

} // namespace appsPieces
