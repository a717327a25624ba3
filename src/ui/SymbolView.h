#pragma once

#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>
#include <QWidget>

// A symbol by name, drawn centred in one colour: in a square of its size, or
// in a fixed frame of the caller's.
class Bounce;
class Pulse;

class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(const QString& symbol, double size, QFont::Weight weight, const QColor& color,
               QWidget* parent = nullptr);
    SymbolView(const QString& symbol, double size, QFont::Weight weight, const QColor& color, QSize frame,
               QWidget* parent);
    QString symbol() const { return symbol_; }
    // Pulses its opacity while `on` and on screen (work in progress).
    void setPulsing(bool on);
    bool pulsing() const;
    // The pulse, once asked for; none before.
    const Pulse* pulse() const { return pulse_; }
    // Lets the symbol hop `height` points (Bounce); the hop is the view's.
    Bounce* setBounce(double height);
    Bounce* bounce() const { return bounce_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    double size_;
    QFont::Weight weight_;
    QColor color_;
    QSize frame_;
    Pulse* pulse_ = nullptr;
    Bounce* bounce_ = nullptr;
};
