/*
 * Builds the small parts the meeting pages share: square symbols, a frameless title field, and
 * buttons with the meetings' look. The helpers in meetingsPieces serve the pages' own layouts, and
 * clear() empties a layout so a page can fill it again. The button functions only map their
 * arguments onto style structs and hand over the action.
 */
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
    // Rounded up so the square is never smaller than 1.3 times the symbol: size 12 gives 15.6, so
    // a side of 16.
    const int side = int(std::ceil(size * 1.3));
    return new SymbolView(name, size, weight, color, QSize(side, side), parent);
}

void clear(QLayout* layout) {
    // takeAt(0) hands over ownership of the item and returns null once the layout is empty, which
    // ends the loop.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Out of the page at once; deleted once the event that asked
            // for it (a click on it, maybe) has run.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // A nested layout is its own item, so it is emptied first and then destroyed by the delete
        // below. For a widget that delete frees only the wrapper, not the widget.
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
    // Copied from the theme on the first call, then returned unchanged.
    static const QColor teal = Theme::teal;
    return teal;
}

// MARK: Buttons

CapsuleButton* meetingButton(const QString& text, const QString& symbol, const QColor& fill, int height,
                             double fontSize, std::function<void()> action, QWidget* parent) {
    Theme::CapsuleButtonStyle style{.text = {fontSize, QFont::Bold},
                                    .ink = Qt::black,
                                    .fill = fill,
                                    .height = height,
                                    .padding = 12,
                                    .disabledFillShare = 0.5};
    style.symbolSize = fontSize;
    style.symbolSpacing = 6;
    auto* button = new CapsuleButton(text, style, std::move(action), parent);
    button->setSymbol(symbol);
    button->setFixedHeight(height);
    return button;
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
