#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;

// The symbol images the views name ("sun.max.fill", "chevron.down", ...)
// drawn from the Material Icons font, and the system font (Inter) the views
// use for text.
namespace Symbols {

// Every symbol name a view passes, with the Material Icons glyph name behind
// it ("sun.max.fill" -> "light_mode").
const QHash<QString, QString>& table();

// The glyph of a symbol name as text in the icon font; empty when the name or
// its glyph is unknown, or the icon font is not installed.
QString glyph(const QString& name);

// True once the icon font is loaded (it is loaded on first use).
bool available();

// The icon font at `size` pixels.
QFont iconFont(double size);

// The extent of a symbol drawn at `size`: a square of the glyph's advance.
QSizeF sizeOf(const QString& name, double size);

// Draws `name` centred in `rect` at `size` pixels; heavier weights thicken
// the glyph's outline, since the icon font has a single weight. An unknown
// name draws nothing.
void draw(QPainter& painter, const QRectF& rect, const QString& name, double size, QFont::Weight weight,
          const QColor& color);

// The symbol as a square pixmap, for menus and tooltips.
QPixmap pixmap(const QString& name, double size, QFont::Weight weight, const QColor& color,
               qreal devicePixelRatio = 1.0);

// The system font: Inter at `size` pixels. `rounded` asks for the rounded
// design: the first installed of `roundedFamilies()`, else Inter (which has no
// rounded cut).
QFont systemFont(double size, QFont::Weight weight, bool rounded = false);
// The rounded faces looked for, best first.
const QStringList& roundedFamilies();

// Text with tabular digits: every digit takes the width of the widest one,
// so running numbers do not jitter (Qt 6.4 cannot switch the font's own
// tabular figures on).
double tabularWidth(const QString& text, const QFont& font);
// Draws `text` left-aligned from `origin` (the top-left of its line box).
void drawTabular(QPainter& painter, const QPointF& origin, const QString& text, const QFont& font);
// The same from its `from`-th character on, each where the whole text puts it.
void drawTabular(QPainter& painter, const QPointF& origin, const QString& text, const QFont& font,
                 qsizetype from);

} // namespace Symbols
