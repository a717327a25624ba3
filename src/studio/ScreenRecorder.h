#pragma once

#include <QDateTime>
#include <QObject>

#include <optional>

// The screen recorder as the notch reads it. Inert: the recording engine sets
// the phase and the banked time; until then it stays idle.
class ScreenRecorder : public QObject {
    Q_OBJECT
public:
    struct Phase {
        enum class Kind { countdown, idle, recording, paused, saving };
        Kind kind = Kind::idle;
        int seconds = 0; // countdown only

        static Phase countdown(int seconds) { return {Kind::countdown, seconds}; }
        static Phase idle() { return {}; }
        static Phase recording() { return {Kind::recording, 0}; }
        static Phase paused() { return {Kind::paused, 0}; }
        static Phase saving() { return {Kind::saving, 0}; }
        bool operator==(const Phase&) const = default;
    };

    explicit ScreenRecorder(QObject* parent = nullptr);

    Phase phase() const { return phase_; }
    void setPhase(const Phase& phase);

    // Seconds banked from finished segments, and the start of the open one.
    void setSegments(double banked, std::optional<QDateTime> openSince);
    // Banked seconds plus, while a segment is open, the time since it began.
    double elapsed(const QDateTime& at) const;

Q_SIGNALS:
    void phaseChanged();
    void changed();

private:
    Phase phase_;
    double banked_ = 0;
    std::optional<QDateTime> openSince_;
};
