#pragma once

#include <QLinearGradient>
#include <QWidget>

class Affirmations;
class DotMatrixView;
class Pulse;
class SpringValue;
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
    // The LED style's display, shown only in that style.
    DotMatrixView* sign() const { return sign_; }
    // The soft style's breathing sparkle.
    Pulse* sparkle() const { return sparkle_; }
    // How far the close mark has faded in: 0 gone, 1 shown.
    double closeMark() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void restyle();
    void placeSign();

    Store& store_;
    Affirmations& affirmations_;
    bool hover_ = false;
    DotMatrixView* sign_;
    Pulse* sparkle_;
    SpringValue* hoverMark_;
};
