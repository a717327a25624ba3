/*
 * Lays out wrapped text cut to a number of lines, and starts the centred column used for notices.
 * WrappedText does its work in the constructor: it normalises line breaks, places the lines and
 * prepares an elided last line if text is left over. Drawing and reading back the lines then use
 * that stored result, so a new text or width needs a new object.
 */
#include "services/PaneParts.h"

#include "ui/Controls.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// QTextLayout breaks lines only at the line separator; a carriage return
// before a line feed takes no room.
QString withLineSeparators(QString text) {
    // Each character is replaced by exactly one other, so the positions in the caller's format
    // ranges still fit. A "\r\n" becomes a zero-width space and one separator, giving a single
    // break; a lone "\r" becomes a separator itself.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n')
            text[i] = QChar::LineSeparator;
        else if (text[i] == u'\r')
            text[i] = i + 1 < text.size() && text[i + 1] == u'\n' ? QChar(0x200B) : QChar::LineSeparator;
    }
    return text;
}

} // namespace

// The layout is built from text_ and font_, so those members have to stay declared before it. A
// width below 1 is raised to 1.
WrappedText::WrappedText(const QString& text, const QFont& font, double width, int maxLines, bool elide,
                         const QList<QTextLayout::FormatRange>& formats)
    : text_(withLineSeparators(text)), font_(font), width_(std::max(1.0, width)), elide_(elide),
      layout_(text_, font) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout_.setTextOption(option);
    layout_.setFormats(formats);
    layout_.setCacheEnabled(true);
    const double spacing = QFontMetricsF(font).lineSpacing();
    layout_.beginLayout();
    while (true) {
        QTextLine line = layout_.createLine();
        if (!line.isValid())
            break;
        // A valid line beyond the limit proves that text is left over. That extra line stays in
        // the layout, so loops elsewhere must run to lines_ and not to the layout's own line
        // count.
        if (lines_ == maxLines) {
            cut_ = true;
            break;
        }
        line.setLineWidth(width_);
        line.setPosition(QPointF(0, lines_ * spacing));
        ++lines_;
    }
    layout_.endLayout();
    height_ = lines_ * spacing;
    if (cut_ && elide_ && lines_ > 0) {
        const QTextLine last = layout_.lineAt(lines_ - 1);
        // Takes all the text from the last kept line on, not just that line, so the width is
        // filled before the cut. The added "…" shows the cut even when the rest fits: "Milk" with
        // "Eggs" hidden below it becomes "Milk Eggs…".
        const QString rest = text_.mid(last.textStart()).replace(QChar::LineSeparator, u' ');
        elided_ = QFontMetricsF(font_).elidedText(rest + QStringLiteral("…"), Qt::ElideRight, width_);
    }
}

QStringList WrappedText::shownLines() const {
    QStringList out;
    for (int i = 0; i < lines_; ++i) {
        const QTextLine line = layout_.lineAt(i);
        if (i == lines_ - 1 && !elided_.isEmpty())
            out << elided_;
        else
            out << text_.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed();
    }
    return out;
}

void WrappedText::draw(QPainter& painter, const QPointF& origin, const QColor& color) const {
    painter.save();
    painter.setPen(color);
    painter.setFont(font_);
    // The layout still holds the last line in its uncut form, so it is left out here and the
    // elided string is drawn in its place, in the plain font without the format ranges.
    const int plain = elided_.isEmpty() ? lines_ : lines_ - 1;
    for (int i = 0; i < plain; ++i)
        layout_.lineAt(i).draw(&painter, origin);
    if (!elided_.isEmpty()) {
        const QTextLine last = layout_.lineAt(lines_ - 1);
        const QFontMetricsF metrics(font_);
        painter.drawText(origin + QPointF(0, last.y() + metrics.ascent()), elided_);
    }
    painter.restore();
}

QVBoxLayout* centredNotice(QWidget* box, const QString& symbol, double size, double opacity, int spacing) {
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addStretch(1);
    layout->addWidget(new SymbolView(symbol, size, QFont::Normal, whiteAt(opacity), box), 0,
                      Qt::AlignHCenter);
    return layout;
}
