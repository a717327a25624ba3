#pragma once

#include "studio/ScreenRecorder.h"

#include <QPointer>
#include <QWidget>

// The 3-2-1 before a recording: a click-through panel over the recorded
// screen that dims all but the recorded window, with the count in the
// middle. Escape cancels.
class CountdownOverlay : public QObject, public RecorderOverlay {
    Q_OBJECT
public:
    explicit CountdownOverlay(QObject* parent = nullptr);
    ~CountdownOverlay() override;

    void show(const CaptureSource::Target& target, bool hole, std::function<void()> onEscape) override;
    void setCount(int count) override;
    void hide() override;

    int count() const { return count_; }
    QWidget* panel() const { return panel_; }
    // The cut-out in the panel's own coordinates.
    static QRectF holeInView(const QRectF& hole, const QRectF& screen);

private:
    int count_ = 3;
    QPointer<QWidget> panel_;
};
