#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include "ui/CapsuleButton.h"
#include "ui/Controls.h"

class QLabel;
class QPainter;
class QRectF;
class QWidget;

// Small drawing helpers shared by the Shelf page, its cards and panels.
namespace ShelfPaint {

void recolor(QLabel* label, const QColor& color);
// A panel's round close button ("xmark", "Close").
IconButton* closeButton(std::function<void()> action, QWidget* parent);

// The filled capsule of a panel's main action: a symbol, or a spinner while
// it runs, and its title, in black on the accent.
CapsuleButton* actionButton(std::function<void()> action, QWidget* parent);
void setAction(CapsuleButton* button, const QString& symbol, const QString& text, bool busy);

} // namespace ShelfPaint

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
