#pragma once

#include <QList>
#include <QObject>

#include <functional>
#include <optional>

// The computer's position, asked for once at a time. Every caller waiting
// when the first answer, failure or time-out comes gets that same outcome.
// Main thread only.
class Location : public QObject {
    Q_OBJECT
public:
    struct Fix {
        double lat = 0;      // degrees
        double lon = 0;      // degrees
        double accuracy = 0; // horizontal, metres
        bool operator==(const Fix&) const = default;
    };
    using Done = std::function<void(std::optional<Fix>)>;

    using QObject::QObject;
    ~Location() override = default;

    // Nothing at once (on the next turn of the event loop) while the
    // location service may not be used; otherwise asks for one position
    // and answers within `timeoutSeconds`.
    void fetch(double timeoutSeconds, Done done);
    // Callers still waiting.
    qsizetype waiting() const { return waiters_.size(); }

    // Whether positions may be asked for now, without asking the user.
    virtual bool authorized() = 0;
    // Lets the service ask the user for permission where it has a prompt.
    virtual void requestAuthorization() = 0;

    // GeoClue2 on the system bus.
    static Location& system();

protected:
    // Asks the service for one position; answers through finish().
    virtual void requestOnce() = 0;
    // Answers every waiting caller, in the order they asked; later answers
    // find nobody waiting and are dropped.
    void finish(std::optional<Fix> fix);

private:
    QList<Done> waiters_;
};
