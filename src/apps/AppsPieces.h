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

// Text another program wrote (a version, an entry's name, a path) made one
// plain line: no control, line-break or direction characters, and no more
// than any row could show.
QString plainLine(const QString& raw);
// `label` shows `raw` as that line, elided to `width`.
void setPlainLine(QLabel* label, const QString& raw, int width, Qt::TextElideMode mode = Qt::ElideRight);

} // namespace appsPieces
