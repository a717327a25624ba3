#pragma once

#include "ui/PressButton.h"
#include "ui/Theme.h"

#include <functional>

// A button that is its text alone, after an optional symbol, drawn in a
// TextButtonStyle.
class TextButton : public PressButton {
    Q_OBJECT
public:
    TextButton(const QString& text, const Theme::TextButtonStyle& style, std::function<void()> action,
               QWidget* parent = nullptr);
    const Theme::TextButtonStyle& look() const { return style_; }
    void setColor(const QColor& color);
    void setSymbol(const QString& symbol);
    QString symbol() const { return symbol_; }
    // The colour drawn for the current hover, press and enabled state.
    QColor drawnColor() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    double symbolSize() const;
    double symbolBox() const;

    Theme::TextButtonStyle style_;
    QString symbol_;
};
