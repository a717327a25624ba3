#pragma once

#include "ui/Controls.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>

#include <functional>

// The small control of the task detail page that the shared set has no
// counterpart for.

// A button drawn as its symbol and text alone, with no frame or background;
// it dims while held down.
class PlainButton : public QAbstractButton {
    Q_OBJECT
public:
    PlainButton(const QString& symbol, double symbolSize, const QString& text, const QFont& font,
                const QColor& color, std::function<void()> action, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr double spacing = 4;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    double symbolSize_;
    QFont font_;
    QColor color_;
};
