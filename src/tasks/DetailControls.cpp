/*
 * Builds a button with no padding around its symbol and text, so that it lines up with the content
 * next to it.
 */
#include "tasks/DetailControls.h"

#include "ui/Symbols.h"

TextButton* plainButton(const QString& symbol, double symbolSize, const QString& text, const Theme::TextStyle& style,
                        const QColor& color, std::function<void()> action, QWidget* parent) {
    // The space for the symbol is measured from the same symbol and size that the button then
    // shows, so the two have to change together.
    auto* button = new TextButton(text,
                                  {.text = style,
                                   .color = color,
                                   .padX = 0,
                                   .padY = 0,
                                   .align = Qt::AlignLeft,
                                   .disabledShare = 1,
                                   .scalesWhenDown = false,
                                   .dimsWhenDown = true,
                                   .symbolSize = symbolSize,
                                   .symbolBox = Symbols::sizeOf(symbol, symbolSize).width()},
                                  std::move(action), parent);
    button->setSymbol(symbol);
    return button;
}
