/*
 * Builds labels that measure and paint their text through the same tabular routines. The size hint
 * reserves the width that painting later uses, so both must keep the same text and font. Painting
 * replaces QLabel's own, so only plain text on one line is drawn.
 */
#include "ui/FigureLabel.h"

#include "ui/Label.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace {

// One line of plain text drawn with Symbols::drawTabular.
class FigureLabel final : public QLabel {
public:
    using QLabel::QLabel;

    // Fractions round up so the last digit is not cut: a text 41.2 wide asks for 42 plus margins.
    QSize sizeHint() const override {
        const QMargins m = contentsMargins();
        const QFontMetricsF metrics(font());
        return {int(std::ceil(Symbols::tabularWidth(text(), font()))) + m.left() + m.right(),
                int(std::ceil(metrics.height())) + m.top() + m.bottom()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(palette().color(foregroundRole()));
        const QRectF r = contentsRect();
        const QFontMetricsF metrics(font());
        const double w = Symbols::tabularWidth(text(), font());
        // Resolves left and right for the layout direction, so a leading alignment lands on the
        // right in right-to-left layouts.
        const Qt::Alignment a = QStyle::visualAlignment(layoutDirection(), alignment());
        double x = r.left();
        if (a & Qt::AlignRight)
            x = r.right() + 1 - w;
        else if (a & Qt::AlignHCenter)
            x = r.left() + (r.width() - w) / 2;
        double y = r.top() + (r.height() - metrics.height()) / 2;
        if (a & Qt::AlignTop)
            y = r.top();
        else if (a & Qt::AlignBottom)
            y = r.bottom() + 1 - metrics.height();
        Symbols::drawTabular(p, QPointF(x, y), text(), font());
    }
};

} // namespace

QLabel* figureLabel(const QString& text, const Theme::LabelStyle& style, QWidget* parent) {
    QLabel* l = styledLabel(new FigureLabel(text, parent), Theme::font(style.text), style.color);
    // A style with no alignment leaves the label's as it is.
    if (style.align)
        l->setAlignment(style.align);
    return l;
}
