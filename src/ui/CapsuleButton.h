#pragma once

#include "ui/PressButton.h"
#include "ui/Theme.h"

#include <QBrush>

#include <functional>

// A title on a filled capsule, drawn in a CapsuleButtonStyle; the fill may be
// a gradient. A leading symbol gives way to a turning spinner while busy.
class CapsuleButton : public PressButton {
    Q_OBJECT
public:
    CapsuleButton(const QString& text, const Theme::CapsuleButtonStyle& style, std::function<void()> action,
                  QWidget* parent = nullptr);
    const Theme::CapsuleButtonStyle& look() const { return style_; }
    void setFill(const QBrush& fill);
    QBrush fill() const { return fill_; }
    void setInk(const QColor& ink);
    void setSymbol(const QString& symbol);
    QString symbol() const { return symbol_; }
    void setBusy(bool busy);
    bool busy() const { return busy_; }
    // Whether the spinner turns now: busy and on screen.
    bool spinning() const { return spinTimer_ != 0; }
    double drawnOpacity() const { return isEnabled() ? 1.0 : style_.disabledOpacity; }
    // The ink, fill and glow drawn for the current hover, press and enabled
    // state.
    QColor drawnInk() const;
    QBrush drawnFill() const;
    QColor drawnShadow() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    double symbolSize() const;
    double symbolBox() const;
    bool leads() const { return busy_ || !symbol_.isEmpty(); }
    void updateSpinner();

    Theme::CapsuleButtonStyle style_;
    QBrush fill_;
    QString symbol_;
    bool busy_ = false;
    int spinTimer_ = 0;
    int angle_ = 0; // the arc's angle, or the brightest spoke
};

// A capsule that only shows its title: it takes no pointer and no press.
CapsuleButton* capsuleBadge(const QString& text, const Theme::CapsuleButtonStyle& style,
                            QWidget* parent = nullptr);
