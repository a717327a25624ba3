#pragma once

#include "ui/SpringValue.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>

class QPainter;
class QPauseAnimation;
class QRectF;
class QVariantAnimation;
class QWidget;

// A symbol's hop: up and back with a small rebound (springQuick's response
// to a tap), once, or over and over with a pause between hops. It moves only
// while its owner is on screen.
class Bounce : public QObject {
    Q_OBJECT
public:
    Bounce(QWidget* owner, double height);
    // One hop; nothing when the owner is hidden.
    void play();
    // Hops again after every `pauseMs` while on screen; off with a negative pause.
    void setRepeating(int pauseMs);
    bool running() const;
    // How far the symbol stands above its place now, in points.
    double lift() const;
    double height() const { return height_; }
    QVariantAnimation* animation() const { return hop_; }
    QPauseAnimation* pause() const { return pause_; }

    // The hop's lift as a share of its height, `seconds` after it began: 0 at
    // the start, 1 at its highest, dying away to 0.
    static double hop(double seconds);
    // Seconds until the hop has died away.
    static double hopSeconds();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    QWidget* owner_;
    double height_;
    QVariantAnimation* hop_;
    QPauseAnimation* pause_;
    int repeatPauseMs_ = -1;
};
