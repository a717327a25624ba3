#pragma once

#include "ui/Theme.h"

#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>

class QHBoxLayout;
class QLabel;
class QWidget;
class Visualizer;

// Small pieces the media and displays pages share.
namespace mediaparts {

// A symbol as a picture, centred in `width` points when it is above 0.
QLabel* symbol(const QString& name, double size, QFont::Weight weight, const QColor& color, int width,
               QWidget* parent);

// The title over the artist, one line each, beside the bars.
struct TitleRow {
    QHBoxLayout* layout = nullptr;
    QLabel* title = nullptr;
    QLabel* artist = nullptr;
    Visualizer* bars = nullptr;
};
TitleRow titleRow(QWidget* parent, const Theme::TextStyle& title, const Theme::TextStyle& artist,
                  double artistOpacity, int textSpacing, QSize barsSize, int barsTop);

} // namespace mediaparts
