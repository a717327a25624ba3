#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QRectF>
#include <QTimer>
#include <QWidget>

// A row of rounded bars that bounce in a fixed pattern while music plays and
// rest at a fifth of their height when it does not. It analyses no sound;
// the animation runs only while the bars are on screen.
class Visualizer : public QWidget {
    Q_OBJECT
public:
    Visualizer(int bars, QWidget* parent = nullptr);

    int bars() const { return bars_; }
    bool playing() const { return playing_; }
    bool animating() const { return timer_.isActive(); }
    void update(bool playing, const QColor& color);

    // Bar i of n in a view of the given size.
    static QRectF barRect(int i, int n, QSizeF size);
    // Bar i's height as a fraction, `seconds` into its bounce.
    static double bounceScale(int i, double seconds);
    // What bar i shows now: full height before the first bounce, then
    // bouncing or resting.
    double scale(int i) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void run();

    int bars_;
    bool playing_ = false;
    bool bounced_ = false;
    QColor color_ = Qt::white;
    QTimer timer_;
    QElapsedTimer since_;
};
