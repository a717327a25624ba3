#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

// Every way the program ends runs the same quit steps once: the application's
// own quit, SIGTERM, SIGINT and SIGHUP (turned into that quit), the end of
// the desktop session (the session manager's commit, then its quit), and a
// display connection that breaks (the platform then leaves by exit()).
class QuitTriggers : public QObject {
    Q_OBJECT
public:
    struct Steps {
        // Saves what must survive and releases what was changed in the system.
        std::function<void()> quit;
        // The session manager asks to save before the session may end; the
        // user can still cancel, so nothing is stopped here.
        std::function<void()> sessionSave = {};
        // Ends the event loop; QCoreApplication::quit when unset.
        std::function<void()> requestQuit = {};
    };

    // Only one instance may exist at a time.
    explicit QuitTriggers(Steps steps, QObject* parent = nullptr);
    ~QuitTriggers() override;

    // Runs the quit steps; later calls do nothing.
    void runQuitSteps();
    bool quitStepsRan() const { return ran_; }

    // Makes the exit() by which the platform leaves when the display
    // connection breaks run the quit steps first, before anything is torn
    // down. Called on the main thread once everything the steps use exists
    // (after start-up, when the data file was first written).
    void guardExit();

    // The exit()'s turn: the steps of the instance there is, if any.
    static void atExit();

private:
    void signalArrived();

    Steps steps_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool ran_ = false;
};
