#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>

#include <optional>

class Clock;
class UserDefaults;

// The lifetime totals of what was cleared with the program, with the
// milestone reached and not yet dismissed; kept in the user defaults.
class Cleared : public QObject {
    Q_OBJECT
public:
    Cleared(UserDefaults& defaults, const Clock& clock, QObject* parent = nullptr);

    qint64 bytes() const { return bytes_; }
    int apps() const { return apps_; }
    int items() const { return items_; }
    std::optional<QDateTime> since() const { return since_; }
    std::optional<qint64> milestone() const { return milestone_; }

    // 1, 5, 10, 25, 50, 100, 250 and 500 GB (decimal).
    static const QList<qint64>& milestones();

    // Adds one clearing; the line for the caller's message ("… cleared with
    // tallyo") once there was a total before, else nothing.
    std::optional<QString> record(qint64 bytes, int apps, int items);
    void dismissMilestone();
    QString summary() const;

Q_SIGNALS:
    void changed();

private:
    void save();

    UserDefaults& defaults_;
    const Clock& clock_;
    qint64 bytes_ = 0;
    int apps_ = 0;
    int items_ = 0;
    std::optional<QDateTime> since_;
    std::optional<qint64> milestone_;
};
