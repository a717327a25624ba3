#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class QVariantAnimation;

// Where an owner check stands; the glyph and the unlock prompt colour by it.
enum class OwnerCheckPhase { scanning, success, failure };

// The fingerprint glyph of the owner checks, filling the square it is given.
// While scanning it fills from the bottom in 1.6-second cycles under a
// travelling scan line; on success it shrinks away while a ring and a tick
// draw themselves; on failure it shakes once.
class OwnerCheckGlyph : public QWidget {
    Q_OBJECT
public:
    explicit OwnerCheckGlyph(OwnerCheckPhase phase = OwnerCheckPhase::scanning, QWidget* parent = nullptr);
    OwnerCheckPhase phase() const { return phase_; }
    void setPhase(OwnerCheckPhase phase);
    // The phase's colour: pink while scanning, green, red.
    static QColor color(OwnerCheckPhase phase);

    // The fill of a scan `seconds` into its cycles: rises over 1.2 s, holds 0.4 s.
    static double scanProgress(double seconds);
    // The sideways shift of the shake at `shakes` (three swings per whole step).
    static double shakeOffset(double shakes, double amount);
    // Whole shakes so far plus the running one's progress.
    double shakes() const { return shakes_; }
    // Redraws every frame only while scanning and shown.
    bool animating() const { return frames_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateFrames();

    OwnerCheckPhase phase_;
    QTimer frames_;
    QElapsedTimer clock_;
    double shakes_ = 0;
    double ring_ = 0; // trim of the ring and of the tick
    double tick_ = 0;
    double away_ = 0; // 1: the fingerprint has shrunk and faded
    QVariantAnimation* ringAnimation_;
    QVariantAnimation* tickAnimation_;
    QVariantAnimation* awayAnimation_;
    QVariantAnimation* shakeAnimation_;
    QTimer tickDelay_;
};
