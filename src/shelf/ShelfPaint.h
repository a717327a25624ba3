#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include "ui/Controls.h"

class QLabel;
class QPainter;
class QRectF;
class QWidget;

// Small drawing helpers shared by the Shelf page, its cards and panels.
namespace ShelfPaint {

// The system font at a pixel size.
QFont font(double size, QFont::Weight weight = QFont::Normal);
QLabel* label(const QString& text, double size, QFont::Weight weight, const QColor& color, QWidget* parent);
void recolor(QLabel* label, const QColor& color);
// The small spinner drawn while something loads or runs.
void spinner(QPainter& painter, const QRectF& rect, const QColor& color, double width);
// A panel's round close button ("xmark", "Close").
IconButton* closeButton(std::function<void()> action, QWidget* parent);

} // namespace ShelfPaint

// The filled capsule of a panel's main action: a symbol, or a spinner while
// it runs, and its title, in black on the accent.
class ShelfActionButton : public PressButton {
    Q_OBJECT
public:
    ShelfActionButton(std::function<void()> action, QWidget* parent = nullptr);
    void set(const QString& symbol, const QString& text, bool spinner);
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QString text_;
    bool spinner_ = false;
};

// A symbol on its own, drawn at its size.
class ShelfSymbol : public QWidget {
    Q_OBJECT
public:
    ShelfSymbol(const QString& name, double size, QFont::Weight weight, const QColor& color,
                QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    double size_;
    QFont::Weight weight_;
    QColor color_;
};
