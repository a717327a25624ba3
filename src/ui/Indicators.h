#pragma once

#include "ui/Theme.h"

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

// A circular progress indicator filling the largest circle that fits.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    ProgressRing(double progress, const QColor& color, double lineWidth, QWidget* parent = nullptr);
    double progress() const { return progress_; }
    void setProgress(double progress);
    void setColor(const QColor& color);
    // `progress` limited to 0.001 ... 1: the share of the circle drawn.
    static double drawnFraction(double progress);
    // Draws the ring into `rect`; used by views that paint it themselves.
    static void paint(QPainter& painter, const QRectF& rect, double progress, const QColor& color,
                      double lineWidth);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double progress_;
    QColor color_;
    double lineWidth_;
};

// A small filled circle in one colour (a status light).
class Dot : public QWidget {
    Q_OBJECT
public:
    Dot(int diameter, const QColor& color, QWidget* parent = nullptr);
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

// A small turning arc while something is on its way; it turns only while shown.
class Spinner : public QWidget {
public:
    Spinner(int size, const QColor& color, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    QTimer timer_;
    int angle_ = 0;
};
