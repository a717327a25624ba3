#pragma once

#include <QWidget>

// Where an owner check stands; the glyph and the unlock prompt colour by it.
enum class TouchIDPhase { scanning, success, failure };

// The fingerprint glyph of the owner checks, filling the square it is given.
class TouchIDGlyph : public QWidget {
    Q_OBJECT
public:
    explicit TouchIDGlyph(TouchIDPhase phase = TouchIDPhase::scanning, QWidget* parent = nullptr);
    TouchIDPhase phase() const { return phase_; }
    void setPhase(TouchIDPhase phase);
    // The phase's colour: pink while scanning, green, red.
    static QColor color(TouchIDPhase phase);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TouchIDPhase phase_;
};
