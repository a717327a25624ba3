#include "meetings/MeetingsPages.h"

#include "meetings/MeetingsPieces.h"
#include "ui/Paint.h"
#include "ui/SymbolView.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QLayout>
#include <QLineEdit>
#include <QPainter>

#include <cmath>

namespace meetingsPieces {

// A symbol in a small fixed square.
SymbolView* symbolView(const QString& name, double size, QFont::Weight weight, const QColor& color,
                       QWidget* parent) {
    const int side = int(std::ceil(size * 1.3));
    return new SymbolView(name, size, weight, color, QSize(side, side), parent);
}

void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Out of the page at once; deleted once the event that asked
            // for it (a click on it, maybe) has run.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        if (QLayout* l = item->layout()) {
            clear(l);
        }
        delete item;
    }
}

QLineEdit* titleField(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(QStringLiteral("Meeting"));
    field->setFrame(false);
    field->setFont(Symbols::systemFont(17, QFont::DemiBold));
    QPalette p = field->palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, Theme::text);
    field->setPalette(p);
    return field;
}

} // namespace meetingsPieces

QColor meetingTeal() {
    static const QColor teal = Theme::teal;
    return teal;
}

// MARK: Buttons

MeetingButton::MeetingButton(const QString& text, const QString& symbol, const QColor& fill, double height,
                             double fontSize, std::function<void()> action, QWidget* parent)
    : PressButton(std::move(action), parent), text_(text), symbol_(symbol), fill_(fill), height_(height),
      fontSize_(fontSize) {
    setFixedHeight(int(height));
    setCursor(Qt::PointingHandCursor);
}

void MeetingButton::setText(const QString& text) {
    text_ = text;
    updateGeometry();
    update();
}

QSize MeetingButton::sizeHint() const {
    const QFontMetricsF m(Symbols::systemFont(fontSize_, QFont::Bold));
    const double symbol = symbol_.isEmpty() ? 0 : fontSize_ + 6;
    return {int(std::ceil(m.horizontalAdvance(text_) + symbol + 24)), int(height_)};
}

void MeetingButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = fill_;
    if (!isEnabled())
        fill.setAlphaF(0.5f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    const double scale = pressStyle().scale();
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(scale, scale);
    p.translate(-width() / 2.0, -height() / 2.0);
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    const QFont font = Symbols::systemFont(fontSize_, QFont::Bold);
    const QFontMetricsF m(font);
    const double symbol = symbol_.isEmpty() ? 0 : fontSize_ + 6;
    const double x = (width() - m.horizontalAdvance(text_) - symbol) / 2.0;
    if (!symbol_.isEmpty())
        Symbols::draw(p, QRectF(x, 0, fontSize_, height()), symbol_, fontSize_, QFont::Bold, Qt::black);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRectF(x + symbol, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

TextButton* meetingTextButton(const QString& text, double size, double opacity, std::function<void()> action,
                              QWidget* parent) {
    return new TextButton(text,
                          {.text = {size, QFont::Medium},
                           .color = whiteAt(opacity),
                           .padX = 2,
                           .hoverGain = 0.25,
                           .disabledShare = 1,
                           .scalesWhenDown = false},
                          std::move(action), parent);
}
