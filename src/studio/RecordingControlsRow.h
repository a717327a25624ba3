#pragma once

#include <QTimer>
#include <QWidget>

class DigitRoll;
class ScreenRecorder;
class SpringValue;

// The compact strip of a running recording under the closed notch: cancel
// the countdown, pause or resume, stop, or discard with a second tap.
class RecordingControlsRow : public QWidget {
    Q_OBJECT
public:
    explicit RecordingControlsRow(ScreenRecorder& recorder, QWidget* parent = nullptr);

    bool confirmDiscard() const { return confirmDiscard_; }
    // The pills' titles as shown now ("" for the bare discard pill).
    QStringList pillTitles() const;
    QString caption() const;
    void discardTapped();
    // How long an armed discard waits for its second tap.
    void setDiscardWindowMs(int ms) { discardWindowMs_ = ms; }
    QSize sizeHint() const override { return {320, 40}; }
    // How far the discard pill has widened to its question (0 ... 1, springing).
    double discardArmed() const;
    const DigitRoll& captionRoll() const { return *caption_; }
    // The help shown over the pill at `at`; empty elsewhere.
    QString toolTipAt(QPointF at) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Pill {
        QString symbol;
        QString title;
        QColor foreground;
        QColor fill;
        std::function<void()> action;
        QRectF rect;
        QString help = {};
    };
    QList<Pill> pills() const;
    QList<Pill> laidOut() const;

    ScreenRecorder& recorder_;
    bool confirmDiscard_ = false;
    int discardWindowMs_ = 3000;
    DigitRoll* caption_;
    SpringValue* armed_;
    bool wasCounting_ = false;
};
