#pragma once

#include <QLinearGradient>
#include <QWidget>

class Affirmations;
class Store;

// The accent of the affirmations: pink to peach, top-leading to bottom-trailing,
// over whatever it fills.
QLinearGradient sparkleGradient();

// The line under the closed notch, in the soft or the LED style. A click
// anywhere dismisses it.
class AffirmationBanner : public QWidget {
    Q_OBJECT
public:
    AffirmationBanner(Store& store, Affirmations& affirmations, QWidget* parent = nullptr);
    bool led() const;
    QString text() const;
    bool hovered() const { return hover_; }
    QSize sizeHint() const override;

    // Draws `text` as lit dots `height` points high from `origin`, in `color`.
    static void paintLed(QPainter& painter, const QPointF& origin, double height, const QString& text,
                         const QColor& color, double maxWidth);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Store& store_;
    Affirmations& affirmations_;
    bool hover_ = false;
};
