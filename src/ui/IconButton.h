#pragma once

#include "ui/PressButton.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QPainter;
class QLabel;
class QScrollArea;
class QVariantAnimation;

// A round symbol button.
class IconButton : public PressButton {
    Q_OBJECT
public:
    IconButton(const QString& symbol, bool active, const QColor& tint, double size, const QString& help,
               double frame, std::function<void()> action, QWidget* parent = nullptr);

    QString symbol() const { return symbol_; }
    bool active() const { return active_; }
    QColor tint() const { return tint_; }
    double symbolSize() const { return size_; }
    double frame() const { return frame_; }
    // A new square frame: the widget's size, its circle and its hit area.
    void setFrame(double frame);
    void setSymbol(const QString& symbol);
    void setActive(bool active);
    void setTint(const QColor& tint);
    void setHelp(const QString& help);
    // The symbol's white opacity at rest; hover brings it to 0.95.
    void setRestOpacity(double opacity);

    // The drawn values for the current hover and active state.
    QColor circleColor() const;
    QColor symbolColor() const;
    double drawScale() const; // hover scale × press scale

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QString symbol_;
    bool active_;
    QColor tint_;
    double size_;
    double frame_;
    double restOpacity_ = 0.55;
};
