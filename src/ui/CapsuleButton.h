#pragma once

#include "ui/PressButton.h"
#include "ui/Theme.h"

#include <QBrush>

#include <functional>

// A title on a filled capsule, drawn in a CapsuleButtonStyle; the fill may be
// a gradient.
class CapsuleButton : public PressButton {
    Q_OBJECT
public:
    CapsuleButton(const QString& text, const Theme::CapsuleButtonStyle& style, std::function<void()> action,
                  QWidget* parent = nullptr);
    const Theme::CapsuleButtonStyle& look() const { return style_; }
    void setFill(const QBrush& fill);
    QBrush fill() const { return fill_; }
    double drawnOpacity() const { return isEnabled() ? 1.0 : style_.disabledOpacity; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Theme::CapsuleButtonStyle style_;
    QBrush fill_;
};
