#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

// Small painted pieces the workroom pages share.
namespace roomlook {

QColor withAlpha(QColor color, double opacity);
QColor hex(const QString& text);
QColor phaseColor(int phase);

// A widget painted by a function, optionally clickable.
class Painted : public QWidget {
public:
    using Paint = std::function<void(QPainter&, const QRectF&)>;
    Painted(QSize size, Paint paint, QWidget* parent = nullptr);
    void setPaint(Paint paint) {
        paint_ = std::move(paint);
        update();
    }
    void setClick(std::function<void()> click) {
        click_ = std::move(click);
        setCursor(click_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    void click() {
        if (click_)
            click_();
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Paint paint_;
    std::function<void()> click_;
};

// A filled circle.
Painted* dot(double size, const QColor& color, QWidget* parent);
// An upper-case caption with letter spacing.
QLabel* caption(const QString& text, double size, const QColor& color, QWidget* parent);
// A rounded ground painted behind its children, with an optional 1-point edge.
void paintGround(QPainter& p, const QRectF& rect, double radius, const QColor& fill, const QColor& edge = {});

// A plain text field on a rounded ground that brightens while it has the
// focus; `ground` receives the ground, whose row holds the field.
QLineEdit* field(const QString& placeholder, double fontSize, int height, double radius, int padding,
                 double rest, QWidget* parent, QWidget** ground);

} // namespace roomlook
