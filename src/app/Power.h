#pragma once

#include <QObject>

class PowerEvents;

// The power monitor: one flag, `paused`, set while the screens sleep (or the
// machine does) or the user's session is not the active one, and one change
// notification, "app.tallyo.power.changed", also sent when the power-saving
// mode switches. Pollers and animations skip their work while paused; some
// listen to changed() to react at once. The two sources are not combined:
// whichever event came last decides. Main thread only.
class Power : public QObject {
    Q_OBJECT
public:
    static constexpr char changedNotification[] = "app.tallyo.power.changed";

    // The first monitor made becomes the shared one, until it is destroyed.
    explicit Power(PowerEvents& events, QObject* parent = nullptr);
    ~Power() override;

    // Starts listening to the system; later calls do nothing.
    void start();
    // Sets the flag; announces changed() only when the value changes.
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    // The power-saving profile is active (read by listeners of changed()).
    bool lowPowerMode() const;

    // The application's monitor; null before it has made one.
    static Power* shared();
    // The shared monitor's flag; false while there is none.
    static bool isPaused();

Q_SIGNALS:
    // "app.tallyo.power.changed": read paused() and lowPowerMode() afresh.
    void changed();

private:
    PowerEvents& events_;
    bool paused_ = false;
    bool started_ = false;
};
