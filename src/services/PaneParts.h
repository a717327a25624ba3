#pragma once

#include "ui/SymbolView.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QString>
#include <QTextLayout>
#include <QWidget>

class QPainter;
class QVBoxLayout;

// Small pieces the desk pages share.

// A text wrapped to a width and cut to a number of lines, for the small
// cards that show a few lines of what they hold. Line breaks in the text
// start new lines.
class WrappedText {
public:
    WrappedText(const QString& text, const QFont& font, double width, int maxLines, bool elide,
                const QList<QTextLayout::FormatRange>& formats = {});

    double height() const { return height_; }
    int lineCount() const { return lines_; }
    // Whether part of the text did not fit the lines.
    bool cut() const { return cut_; }
    // The text of each kept line, as shown (the last one elided when cut).
    QStringList shownLines() const;

    // Drawn from `origin` (the top-left of the first line) in `color`.
    void draw(QPainter& painter, const QPointF& origin, const QColor& color) const;

private:
    QString text_;
    QFont font_;
    double width_;
    bool elide_;
    QTextLayout layout_;
    int lines_ = 0;
    double height_ = 0;
    bool cut_ = false;
    QString elided_; // the last line when cut and elided
};

// A column centred in `box`: a stretch, `symbol` in white at `opacity`, and
// whatever the caller adds; the caller ends it with a stretch.
QVBoxLayout* centredNotice(QWidget* box, const QString& symbol, double size, double opacity, int spacing);
